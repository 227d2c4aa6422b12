// Internal: routing what case threads write to the standard streams into
// per-case buffers.
#pragma once

#include <array>
#include <iosfwd>
#include <shared_mutex>
#include <streambuf>
#include <thread>
#include <utility>
#include <vector>

#include "testkit/captured_text.hpp"

namespace testkit::detail {

class CaptureRouter;

// Sends each write to the buffer of the writing thread's case, or, for a
// thread running no case, to the stream's original buffer. It has no put
// area of its own, so concurrent writers only meet in the router's lookup.
class RoutingBuffer final : public std::streambuf {
public:
    RoutingBuffer(const CaptureRouter& router, std::streambuf* original) noexcept
        : router_(router), original_(original) {}

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    const CaptureRouter& router_;
    std::streambuf* original_;
};

// While it lives, std::cout, std::cerr and std::clog write through routing
// buffers; its destruction puts the original buffers back.
class CaptureRouter {
public:
    CaptureRouter();
    ~CaptureRouter();
    CaptureRouter(const CaptureRouter&) = delete;
    CaptureRouter& operator=(const CaptureRouter&) = delete;

    // Routes the calling thread's writes into `buffer` while it lives. The
    // buffer is only touched by that thread.
    class Scope {
    public:
        Scope(CaptureRouter& router, CapturedText& buffer);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        CaptureRouter& router_;
    };

    [[nodiscard]] CapturedText* buffer_of_this_thread() const;

private:
    struct Redirected {
        std::ostream& stream;
        std::streambuf* original;
    };

    mutable std::shared_mutex mutex_;
    std::vector<std::pair<std::thread::id, CapturedText*>> buffers_;
    std::array<Redirected, 3> redirected_;
    std::array<RoutingBuffer, 3> routing_;
};

}  // namespace testkit::detail
