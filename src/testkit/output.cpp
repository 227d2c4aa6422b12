#include "testkit/internal/output.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testkit::detail {

namespace {

// Leaves the write that raised it to fail with EPIPE.
void set_aside(int /*signal*/) {}

}  // namespace

SigpipeGuard::SigpipeGuard() noexcept {
    if (::sigaction(SIGPIPE, nullptr, &previous_) != 0 || previous_.sa_handler != SIG_DFL ||
        (previous_.sa_flags & SA_SIGINFO) != 0) {
        return;  // ignored, or handled by the suite or an outer guard
    }
    // A handler rather than SIG_IGN, which a program started by a case would
    // inherit: exec gives it the default action back.
    struct sigaction action {};
    action.sa_handler = &set_aside;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    installed_ = ::sigaction(SIGPIPE, &action, nullptr) == 0;
}

SigpipeGuard::~SigpipeGuard() {
    if (installed_) ::sigaction(SIGPIPE, &previous_, nullptr);
}

bool FdWriter::write(std::string_view text) noexcept {
    if (error_ != 0) return false;
    // What went through C stdio (printf, or std::cout when not captured) must
    // come out before the harness's own text.
    if (fd_ == STDOUT_FILENO) std::fflush(stdout);
    if (fd_ == STDERR_FILENO) std::fflush(stderr);
    error_ = write_whole(fd_, text);
    return error_ == 0;
}

int write_whole(int fd, std::string_view text) noexcept {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (written == 0) return EIO;  // no progress and no reason given
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

void OwnedFd::reset() noexcept {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

std::error_code check_open(int fd) noexcept {
    if (::fcntl(fd, F_GETFD) == -1) return {errno, std::generic_category()};
    return {};
}

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

struct FreeDeleter {
    void operator()(char* text) const noexcept { std::free(text); }
};

// `opened` moved above the standard descriptors if need be.
std::variant<OwnedFd, std::error_code> above_standard(OwnedFd opened) {
    if (opened.get() < 0) return last_error();
    if (opened.get() > STDERR_FILENO) return opened;
    OwnedFd moved(::fcntl(opened.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
    if (moved.get() < 0) return last_error();
    return moved;  // and the low descriptor is closed again
}

std::string directory_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

std::variant<OwnedFd, std::error_code> open_for_writing(const std::string& path) {
    return above_standard(OwnedFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)));
}

std::variant<ReplacingFile, std::error_code> ReplacingFile::open(const std::string& path) {
    struct stat status {};
    const bool exists = ::stat(path.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode)) {
        auto opened = open_for_writing(path);
        if (auto* error = std::get_if<std::error_code>(&opened)) return *error;
        return ReplacingFile(std::move(std::get<OwnedFd>(opened)), Way::in_place, path, {});
    }
    // A symbolic link stays one: the file it leads to is replaced.
    std::string target = path;
    if (exists) {
        const std::unique_ptr<char, FreeDeleter> real(::realpath(path.c_str(), nullptr));
        if (real) target = real.get();
    }
    const mode_t mode = exists ? status.st_mode & 07777 : 0644;
    auto unnamed =
        above_standard(OwnedFd(::open(directory_of(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode)));
    if (auto* fd = std::get_if<OwnedFd>(&unnamed)) {
        if (exists) ::fchmod(fd->get(), mode);  // as the old file had it, whatever the umask
        return ReplacingFile(std::move(*fd), Way::unnamed, target, {});
    }
    // A file system without unnamed files: a named one, removed if not used.
    const std::error_code unnamed_error = std::get<std::error_code>(unnamed);
    if (unnamed_error == std::errc::operation_not_supported || unnamed_error == std::errc::is_a_directory ||
        unnamed_error == std::errc::invalid_argument) {
        std::string temporary = target + ".XXXXXX";
        const int made = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (made >= 0) ::fchmod(made, mode);  // mkostemp makes it private
        auto named = above_standard(OwnedFd(made));
        if (auto* fd = std::get_if<OwnedFd>(&named)) {
            return ReplacingFile(std::move(*fd), Way::named, target, temporary);
        }
        if (made >= 0) ::unlink(temporary.c_str());
    }
    // No new file can be made beside it (a directory that takes none, such
    // as /proc): the file itself, written over at the end. Opening it says
    // now whether that can be done, and why not.
    auto in_place = above_standard(OwnedFd(::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, mode)));
    if (auto* error = std::get_if<std::error_code>(&in_place)) return *error;
    return ReplacingFile(std::move(std::get<OwnedFd>(in_place)), Way::overwritten, target, {});
}

ReplacingFile::ReplacingFile(OwnedFd fd, Way way, std::string target, std::string temporary) noexcept
    : fd_(std::move(fd)), way_(way), target_(std::move(target)), temporary_(std::move(temporary)) {}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : fd_(std::move(other.fd_)),
      way_(other.way_),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})) {}

ReplacingFile::~ReplacingFile() {
    if (way_ == Way::named && !temporary_.empty()) ::unlink(temporary_.c_str());
}

std::error_code ReplacingFile::commit() {
    switch (way_) {
        case Way::in_place:
            return {};
        case Way::overwritten: {
            // Written from its start: what the old file held past the new
            // text goes.
            const off_t written = ::lseek(fd_.get(), 0, SEEK_CUR);
            if (written < 0 || ::ftruncate(fd_.get(), written) != 0) return last_error();
            return {};
        }
        case Way::named:
            if (::rename(temporary_.c_str(), target_.c_str()) != 0) return last_error();
            temporary_.clear();
            return {};
        case Way::unnamed:
            break;
    }
    // A name of its own first (a link cannot replace a file), then renamed
    // over the old one.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
    const std::string prefix = target_ + "." + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = prefix + std::to_string(attempt);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST) continue;
            return last_error();
        }
        if (::rename(name.c_str(), target_.c_str()) != 0) {
            const std::error_code error = last_error();
            ::unlink(name.c_str());
            return error;
        }
        return {};
    }
    return std::make_error_code(std::errc::file_exists);
}

}  // namespace testkit::detail
