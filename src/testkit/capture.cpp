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

StreamStates::StreamStates()
    : saved_{{saved_state_of(std::cout), saved_state_of(std::cerr), saved_state_of(std::clog)}},
      case_buffers_{{saved_[0].buffer, saved_[1].buffer, saved_[2].buffer}} {}

StreamStates::Saved StreamStates::saved_state_of(std::ios& stream) {
    return {stream,         stream.rdbuf(), stream.flags(),   stream.precision(),
            stream.width(), stream.fill(),  stream.rdstate(), stream.exceptions()};
}

StreamStates::~StreamStates() { put_back({{saved_[0].buffer, saved_[1].buffer, saved_[2].buffer}}); }

void StreamStates::keep_buffers_as_now() {
    const std::scoped_lock lock(mutex_);
    for (std::size_t i = 0; i < saved_.size(); ++i) case_buffers_[i] = saved_[i].stream.rdbuf();
}

void StreamStates::restore() { put_back(case_buffers_); }

void StreamStates::put_back(const std::array<std::streambuf*, 3>& buffers) {
    const std::scoped_lock lock(mutex_);
    for (std::size_t i = 0; i < saved_.size(); ++i) {
        // Only what differs is written: cases running at the same time use
        // the streams, and most cases change nothing.
        const Saved& saved = saved_[i];
        std::ios& stream = saved.stream;
        // First, as setting a buffer clears the error state.
        if (stream.rdbuf() != buffers[i]) stream.rdbuf(buffers[i]);
        if (stream.flags() != saved.flags) stream.flags(saved.flags);
        if (stream.precision() != saved.precision) stream.precision(saved.precision);
        if (stream.width() != saved.width) stream.width(saved.width);
        if (stream.fill() != saved.fill) stream.fill(saved.fill);
        if (stream.rdstate() == saved.state && stream.exceptions() == saved.exceptions) continue;
        stream.exceptions(std::ios::goodbit);  // so that clearing cannot throw
        stream.clear(saved.state);
        try {
            stream.exceptions(saved.exceptions);
        } catch (const std::ios::failure&) {
            // The run found the stream failed with that failure's exception
            // asked for: the mask is set all the same, as it was found.
        }
    }
}

}  // namespace testkit::detail
