// Internal: routing what case threads write to the standard streams into
// per-case buffers, and keeping one case's changes to the streams' state
// from reaching the next.
#pragma once

#include <sys/types.h>

#include <array>
#include <ios>
#include <iosfwd>
#include <mutex>
#include <streambuf>

#include "testkit/internal/captured_text.hpp"

namespace testkit::detail {

class CaptureRouter;

// Sends each write to the buffer of the writing thread's case, or, for a
// thread running no case or in a child process that a case forked, to the
// stream's original buffer. It has no put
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
    // buffer is only touched by that thread (and not by a child process it
    // forks, whose copy of it no one would read).
    class Scope {
    public:
        Scope(CaptureRouter& router, CapturedText& buffer);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    [[nodiscard]] CapturedText* buffer_of_this_thread() const;

private:
    struct Redirected {
        std::ostream& stream;
        std::streambuf* original;
    };

    pid_t pid_;  // of the run's process: a child forked by a case writes for itself
    std::array<Redirected, 3> redirected_;
    std::array<RoutingBuffer, 3> routing_;
};

// The buffers, format and error state of std::cout, std::cerr and std::clog
// as the run found them: flags, precision, width, fill, error state and
// exception mask. restore() puts them back, so that a case that leaves a
// stream failed, in hex, or writing into a buffer of its own (gone with the
// case) does not change what later cases write; the destructor puts them back
// for whoever uses the streams after the run.
class StreamStates {
public:
    StreamStates();
    ~StreamStates();
    StreamStates(const StreamStates&) = delete;
    StreamStates& operator=(const StreamStates&) = delete;

    // From now on restore() puts back the buffers the streams hold now (the
    // router's, when capturing) instead of those the run found; the
    // destructor still puts back those.
    void keep_buffers_as_now();

    // Safe to call from several case threads at once.
    void restore();

    // Restores the streams when made and when gone: a case starts and ends
    // with them as the run found them, however it ends.
    class CaseScope {
    public:
        explicit CaseScope(StreamStates& states) : states_(states) { states_.restore(); }
        ~CaseScope() { states_.restore(); }
        CaseScope(const CaseScope&) = delete;
        CaseScope& operator=(const CaseScope&) = delete;

    private:
        StreamStates& states_;
    };

private:
    struct Saved {
        std::ios& stream;
        std::streambuf* buffer;
        std::ios::fmtflags flags;
        std::streamsize precision;
        std::streamsize width;
        char fill;
        std::ios::iostate state;
        std::ios::iostate exceptions;
    };
    static Saved saved_state_of(std::ios& stream);
    void put_back(const std::array<std::streambuf*, 3>& buffers);

    std::mutex mutex_;
    std::array<Saved, 3> saved_;
    std::array<std::streambuf*, 3> case_buffers_;  // what restore() puts back
};

}  // namespace testkit::detail
