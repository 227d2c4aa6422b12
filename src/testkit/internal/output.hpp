// Internal: writing to file descriptors so that every failure is seen.
#pragma once

#include <signal.h>

#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>

namespace testkit::detail {

// While it lives, a write to a closed pipe fails with EPIPE instead of ending
// the process by SIGPIPE, on every thread of the process: the harness's own
// writes, so that the run reports a closed output as an error, and a case's
// alike (its stream then fails, and the run reports the closed output when it
// next writes). No thread's signal mask changes, so case threads keep the
// run's; a program that a case starts (exec) gets the default action back.
// Where SIGPIPE is ignored or handled already (by the suite, or by an outer
// guard), the guard changes nothing. The action is the process's: one guard
// at a time, as runs must not overlap anyway.
class SigpipeGuard {
public:
    SigpipeGuard() noexcept;
    ~SigpipeGuard();
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

private:
    bool installed_ = false;
    struct sigaction previous_ {};
};

// Writes all of `text` to `fd`, going on after an interrupted write: 0 when
// everything was written, else the errno of the write that failed (EIO for
// one that made no progress). Nothing but write(2), so a signal handler may
// call it too; a caller with nothing more to say ignores the result.
int write_whole(int fd, std::string_view text) noexcept;

// Writes whole texts to a descriptor it does not own. While a SigpipeGuard
// lives, a closed pipe shows up as EPIPE instead of ending the process. After
// the first failure it writes nothing more.
class FdWriter {
public:
    explicit FdWriter(int fd) noexcept : fd_(fd) {}

    bool write(std::string_view text) noexcept;
    [[nodiscard]] int fd() const noexcept { return fd_; }
    // errno of the first failed write, 0 if none failed.
    [[nodiscard]] int error() const noexcept { return error_; }

private:
    int fd_;
    int error_ = 0;
};

// A descriptor this object owns and closes; -1 for none.
class OwnedFd {
public:
    OwnedFd() noexcept = default;
    explicit OwnedFd(int fd) noexcept : fd_(fd) {}
    ~OwnedFd() { reset(); }
    OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;

    [[nodiscard]] int get() const noexcept { return fd_; }
    // Lets go of the descriptor without closing it.
    void release() noexcept { fd_ = -1; }
    // Closes the descriptor now.
    void reset() noexcept;

private:
    int fd_ = -1;
};

// Whether `fd` is an open descriptor; the error (EBADF) when it is not.
[[nodiscard]] std::error_code check_open(int fd) noexcept;

// Opens `path` for writing, created or emptied, on a descriptor above 2: with
// a standard descriptor closed, the file would otherwise take its place and
// receive what is meant for the console.
[[nodiscard]] std::variant<OwnedFd, std::error_code> open_for_writing(const std::string& path);

// A file that a reader finds whole or not at all, such as a results
// document. For a regular file, or one not there yet, the text goes to a new
// file in the same directory, which commit() puts in the old one's place in
// one step (a rename); a run that ends before that leaves the old file as it
// was. The new file has no name until then where the file system allows it
// (O_TMPFILE), so an ended run leaves nothing behind either. Anything else,
// such as a device or a pipe, cannot be replaced and is written in place; so
// is a file beside which no new file can be made (a directory that takes
// none, such as /proc), written over from its start and cut to the new
// text's length by commit(). Like open_for_writing, the descriptor is above 2.
class ReplacingFile {
public:
    [[nodiscard]] static std::variant<ReplacingFile, std::error_code> open(const std::string& path);
    ReplacingFile(ReplacingFile&& other) noexcept;
    ReplacingFile& operator=(ReplacingFile&&) = delete;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    // Removes a new file that was not put in place.
    ~ReplacingFile();

    [[nodiscard]] int fd() const noexcept { return fd_.get(); }
    // Puts what was written in place of the old file; the error if it cannot.
    [[nodiscard]] std::error_code commit();

private:
    enum class Way { in_place, overwritten, unnamed, named };
    ReplacingFile(OwnedFd fd, Way way, std::string target, std::string temporary) noexcept;

    OwnedFd fd_;
    Way way_;
    std::string target_;     // the file to replace, symbolic links followed
    std::string temporary_;  // the new file's name, for Way::named
};

}  // namespace testkit::detail
