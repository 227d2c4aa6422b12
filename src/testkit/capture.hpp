// Internal: routing what case threads write to the standard streams into
// per-case buffers, and keeping one case's changes to the streams' state
// from reaching the next.
#pragma once

#include <array>
#include <ios>
#include <iosfwd>
#include <mutex>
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

// The format and error state of std::cout, std::cerr and std::clog as the
// run found them: flags, precision, width, fill, error state and exception
// mask. restore() puts it back, so that a case that leaves a stream failed,
// or in hex, does not change what later cases write; the destructor puts it
// back for whoever uses the streams after the run.
class StreamStates {
public:
    StreamStates();
    ~StreamStates();
    StreamStates(const StreamStates&) = delete;
    StreamStates& operator=(const StreamStates&) = delete;

    // Safe to call from several case threads at once.
    void restore();

private:
    struct Saved {
        std::ios& stream;
        std::ios::fmtflags flags;
        std::streamsize precision;
        std::streamsize width;
        char fill;
        std::ios::iostate state;
        std::ios::iostate exceptions;
    };
    static Saved saved_state_of(std::ios& stream);

    std::mutex mutex_;
    std::array<Saved, 3> saved_;
};

}  // namespace testkit::detail
