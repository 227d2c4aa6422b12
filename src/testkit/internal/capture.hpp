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
// exception mask. Each case's scope puts back what changed while the case
// ran, so that a case that leaves a stream failed, in hex, or writing into a
// buffer of its own (gone with the case) does not change what later cases
// write; the destructor puts them back for whoever uses the streams after
// the run.
//
// Cases running at the same time write through the same streams, and every
// formatted write sets the stream's width. So while other cases run, the
// state is only read (never the width) and only what differs is written;
// the width is read and put back when a case starts or ends with no other
// case running.
class StreamStates {
public:
    StreamStates();
    ~StreamStates();
    StreamStates(const StreamStates&) = delete;
    StreamStates& operator=(const StreamStates&) = delete;

    // From now on the cases are given back the buffers the streams hold now
    // (the router's, when capturing) instead of those the run found; the
    // destructor still puts back those.
    void keep_buffers_as_now();

    // The parts of a stream's state that a formatted write leaves alone.
    struct Kept {
        std::streambuf* buffer;
        std::ios::fmtflags flags;
        std::streamsize precision;
        char fill;
        std::ios::iostate state;
        std::ios::iostate exceptions;
    };
    using Seen = std::array<Kept, 3>;

    // A case's time with the streams, on its thread, however the case ends.
    // It starts with the streams as the run found them when no other case
    // runs; it ends with what changed while it ran put back (everything,
    // width included, when no other case runs).
    class CaseScope {
    public:
        explicit CaseScope(StreamStates& states) : states_(states) { states_.case_started(seen_); }
        ~CaseScope() { states_.case_ended(seen_); }
        CaseScope(const CaseScope&) = delete;
        CaseScope& operator=(const CaseScope&) = delete;

    private:
        StreamStates& states_;
        Seen seen_{};  // when the case started
    };

private:
    void case_started(Seen& seen);
    void case_ended(const Seen& seen);
    // Puts back as found each part of the streams' state that differs from
    // `since` (from the run's, when null), the width too when `width`.
    void put_back(const std::array<std::streambuf*, 3>& buffers, const Seen* since, bool width);

    std::mutex mutex_;
    std::array<std::ios*, 3> streams_;
    std::array<Kept, 3> found_;
    std::array<std::streamsize, 3> found_widths_;
    std::array<std::streambuf*, 3> case_buffers_;  // what the cases are given
    std::size_t running_ = 0;                      // cases inside their scope
};

}  // namespace testkit::detail
