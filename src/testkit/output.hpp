// Internal: writing to file descriptors so that every failure is seen.
#pragma once

#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>

namespace testkit::detail {

// Writes whole texts to a descriptor it does not own. SIGPIPE is held back
// during each write, so a closed pipe shows up as EPIPE instead of ending the
// process. After the first failure it writes nothing more.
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

// A descriptor this object owns and closes.
class OwnedFd {
public:
    explicit OwnedFd(int fd) noexcept : fd_(fd) {}
    ~OwnedFd();
    OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    OwnedFd& operator=(OwnedFd&&) = delete;
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;

    [[nodiscard]] int get() const noexcept { return fd_; }

private:
    int fd_;
};

// Whether `fd` is an open descriptor; the error (EBADF) when it is not.
std::error_code check_open(int fd) noexcept;

// Opens `path` for writing, created or emptied, on a descriptor above 2: with
// a standard descriptor closed, the file would otherwise take its place and
// receive what is meant for the console.
std::variant<OwnedFd, std::error_code> open_for_writing(const std::string& path);

}  // namespace testkit::detail
