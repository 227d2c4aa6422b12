#include "testkit/internal/capture.hpp"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <mutex>

namespace testkit::detail {
namespace {

// The calling process's id for the price of a load, as every captured write
// asks (glibc no longer keeps it, so getpid() is a system call). A fork
// handler takes no context, so the id it refreshes in a child lives here.
std::atomic<pid_t> known_pid{0};

void learn_pid() noexcept { known_pid.store(::getpid(), std::memory_order_relaxed); }

pid_t current_pid() noexcept {
    [[maybe_unused]] static const bool registered = [] {
        learn_pid();
        ::pthread_atfork(nullptr, nullptr, &learn_pid);
        return true;
    }();
    return known_pid.load(std::memory_order_relaxed);
}

}  // namespace

RoutingBuffer::int_type RoutingBuffer::overflow(int_type ch) {
    if (traits_type::eq_int_type(ch, traits_type::eof())) {
        return traits_type::not_eof(ch);
    }
    if (CapturedText* buffer = router_.buffer_of_this_thread()) {
        const char c = traits_type::to_char_type(ch);
        buffer->append(std::string_view(&c, 1));
        return ch;
    }
    return original_ != nullptr ? original_->sputc(traits_type::to_char_type(ch)) : traits_type::eof();
}

std::streamsize RoutingBuffer::xsputn(const char* text, std::streamsize count) {
    if (CapturedText* buffer = router_.buffer_of_this_thread()) {
        buffer->append(std::string_view(text, static_cast<std::size_t>(count)));
        return count;
    }
    return original_ != nullptr ? original_->sputn(text, count) : 0;
}

int RoutingBuffer::sync() {
    if (router_.buffer_of_this_thread() != nullptr) {
        return 0;
    }
    return original_ != nullptr ? original_->pubsync() : -1;
}

CaptureRouter::CaptureRouter()
    : pid_(current_pid()),
      redirected_{{{std::cout, std::cout.rdbuf()}, {std::cerr, std::cerr.rdbuf()}, {std::clog, std::clog.rdbuf()}}},
      routing_{{{*this, redirected_[0].original}, {*this, redirected_[1].original}, {*this, redirected_[2].original}}} {
    std::cout.flush();
    for (std::size_t i = 0; i < redirected_.size(); ++i) {
        redirected_[i].stream.rdbuf(&routing_[i]);
    }
}

CaptureRouter::~CaptureRouter() {
    for (auto& redirected : redirected_) {
        redirected.stream.rdbuf(redirected.original);
    }
}

namespace {

// The router and buffer of the calling thread's case, while it has one. One
// router lives at a time, but a thread's own record is no other's, so the
// lookup of every captured write takes no lock.
thread_local const CaptureRouter* routing_router = nullptr;
thread_local CapturedText* routing_buffer = nullptr;

}  // namespace

CaptureRouter::Scope::Scope(CaptureRouter& router, CapturedText& buffer) {
    routing_router = &router;
    routing_buffer = &buffer;
}

CaptureRouter::Scope::~Scope() {
    routing_router = nullptr;
    routing_buffer = nullptr;
}

CapturedText* CaptureRouter::buffer_of_this_thread() const {
    if (routing_router != this || current_pid() != pid_) return nullptr;
    return routing_buffer;
}

namespace {

StreamStates::Kept kept_state_of(const std::ios& stream) {
    return {stream.rdbuf(), stream.flags(), stream.precision(), stream.fill(), stream.rdstate(), stream.exceptions()};
}

}  // namespace

StreamStates::StreamStates()
    : streams_{&std::cout, &std::cerr, &std::clog},
      found_{kept_state_of(std::cout), kept_state_of(std::cerr), kept_state_of(std::clog)},
      found_widths_{std::cout.width(), std::cerr.width(), std::clog.width()},
      case_buffers_{found_[0].buffer, found_[1].buffer, found_[2].buffer} {}

StreamStates::~StreamStates() { put_back({found_[0].buffer, found_[1].buffer, found_[2].buffer}, nullptr, true); }

void StreamStates::keep_buffers_as_now() {
    const std::scoped_lock lock(mutex_);
    for (std::size_t i = 0; i < streams_.size(); ++i) case_buffers_[i] = streams_[i]->rdbuf();
}

void StreamStates::case_started(Seen& seen) {
    const std::scoped_lock lock(mutex_);
    if (running_++ == 0) put_back(case_buffers_, nullptr, true);
    for (std::size_t i = 0; i < streams_.size(); ++i) seen[i] = kept_state_of(*streams_[i]);
}

void StreamStates::case_ended(const Seen& seen) {
    const std::scoped_lock lock(mutex_);
    const bool alone = --running_ == 0;
    put_back(case_buffers_, alone ? nullptr : &seen, alone);
}

void StreamStates::put_back(const std::array<std::streambuf*, 3>& buffers, const Seen* since, bool width) {
    for (std::size_t i = 0; i < streams_.size(); ++i) {
        // Only what differs is written: cases running at the same time use
        // the streams, and most cases change nothing.
        std::ios& stream = *streams_[i];
        const Kept& found = found_[i];
        const Kept now = kept_state_of(stream);
        const Kept& reference = since != nullptr ? (*since)[i] : Kept{buffers[i], found.flags, found.precision,
                                                                      found.fill, found.state, found.exceptions};
        // First, as setting a buffer clears the error state.
        const bool buffer_put_back = now.buffer != reference.buffer;
        if (buffer_put_back) stream.rdbuf(buffers[i]);
        if (now.flags != reference.flags) stream.flags(found.flags);
        if (now.precision != reference.precision) stream.precision(found.precision);
        if (now.fill != reference.fill) stream.fill(found.fill);
        if (width && stream.width() != found_widths_[i]) stream.width(found_widths_[i]);
        if (!buffer_put_back && now.state == reference.state && now.exceptions == reference.exceptions) continue;
        stream.exceptions(std::ios::goodbit);  // so that clearing cannot throw
        stream.clear(found.state);
        try {
            stream.exceptions(found.exceptions);
        } catch (const std::ios::failure&) {
            // The run found the stream failed with that failure's exception
            // asked for: the mask is set all the same, as it was found.
        }
    }
}

}  // namespace testkit::detail
