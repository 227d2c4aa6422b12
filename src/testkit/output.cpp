#include "testkit/output.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace testkit::detail {

SigpipeHeldBack::SigpipeHeldBack() noexcept {
    sigemptyset(&pipe_only_);
    sigaddset(&pipe_only_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only_, &previous_mask_);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
}

SigpipeHeldBack::~SigpipeHeldBack() {
    if (!was_pending_) {
        // Swallows the SIGPIPE a failed write raised, if one did.
        const timespec no_wait{};
        while (sigtimedwait(&pipe_only_, nullptr, &no_wait) == -1 && errno == EINTR) {}
    }
    pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
}

bool FdWriter::write(std::string_view text) noexcept {
    if (error_ != 0) return false;
    // What went through C stdio (printf, or std::cout when not captured) must
    // come out before the harness's own text.
    if (fd_ == STDOUT_FILENO) std::fflush(stdout);
    if (fd_ == STDERR_FILENO) std::fflush(stderr);
    if (held_back_) return write_all(text);
    const SigpipeHeldBack held_back;
    return write_all(text);
}

bool FdWriter::write_all(std::string_view text) noexcept {
    while (!text.empty()) {
        const ssize_t written = ::write(fd_, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return false;
        }
        if (written == 0) {  // no progress and no reason given
            error_ = EIO;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

OwnedFd::~OwnedFd() {
    if (fd_ >= 0) ::close(fd_);
}

std::error_code check_open(int fd) noexcept {
    if (::fcntl(fd, F_GETFD) == -1) return {errno, std::generic_category()};
    return {};
}

std::variant<OwnedFd, std::error_code> open_for_writing(const std::string& path) {
    OwnedFd opened(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (opened.get() < 0) return std::error_code(errno, std::generic_category());
    if (opened.get() > STDERR_FILENO) return opened;
    OwnedFd moved(::fcntl(opened.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
    if (moved.get() < 0) return std::error_code(errno, std::generic_category());
    return moved;  // and the low descriptor is closed again
}

}  // namespace testkit::detail
