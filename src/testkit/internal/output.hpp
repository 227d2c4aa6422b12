// Internal: writing to file descriptors so that every failure is seen.
#pragma once

#include <signal.h>

#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>

namespace testkit::detail {

// While it lives, SIGPIPE is blocked for the calling thread only (the
// process's disposition is left alone), so that a write to a closed pipe
// fails with EPIPE instead of ending the process; the one such a write
// raises is swallowed when it ends, unless one was pending already.
class SigpipeHeldBack {
public:
    SigpipeHeldBack() noexcept;
    ~SigpipeHeldBack();
    SigpipeHeldBack(const SigpipeHeldBack&) = delete;
    SigpipeHeldBack& operator=(const SigpipeHeldBack&) = delete;

    // The thread's signal mask as it was before.
    [[nodiscard]] const sigset_t& previous_mask() const noexcept { return previous_mask_; }

private:
    sigset_t pipe_only_{};
    sigset_t previous_mask_{};
    bool was_pending_ = false;
};

// Writes all of `text` to `fd`, going on after an interrupted write: 0 when
// everything was written, else the errno of the write that failed (EIO for
// one that made no progress). Nothing but write(2), so a signal handler may
// call it too; a caller with nothing more to say ignores the result.
int write_whole(int fd, std::string_view text) noexcept;

// Writes whole texts to a descriptor it does not own. SIGPIPE is held back
// during each write (or, given a SigpipeHeldBack of the writing thread, for
// as long as that lives), so a closed pipe shows up as EPIPE instead of
// ending the process. After the first failure it writes nothing more.
class FdWriter {
public:
    explicit FdWriter(int fd) noexcept : fd_(fd) {}
    FdWriter(int fd, const SigpipeHeldBack& /*held_back*/) noexcept : fd_(fd), held_back_(true) {}

    bool write(std::string_view text) noexcept;
    [[nodiscard]] int fd() const noexcept { return fd_; }
    // errno of the first failed write, 0 if none failed.
    [[nodiscard]] int error() const noexcept { return error_; }

private:
    bool write_all(std::string_view text) noexcept {
        error_ = write_whole(fd_, text);
        return error_ == 0;
    }

    int fd_;
    bool held_back_ = false;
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
