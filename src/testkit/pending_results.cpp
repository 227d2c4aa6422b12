#include "testkit/internal/pending_results.hpp"

#include <ctime>

namespace testkit::detail {
namespace {

// Long enough for a writer held up by a slow reader, short enough that an
// ending process never seems to hang.
constexpr int wait_limit_ms = 10'000;

// Handlers take no context: the run whose results are waited for, and what
// the calling thread is to them.
std::atomic<const PendingResults*> armed{nullptr};
thread_local bool writes_results = false;
thread_local bool own_case_over = false;  // its result may not be written yet

long elapsed_ms(const timespec& since) noexcept {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - since.tv_sec) * 1000 + (now.tv_nsec - since.tv_nsec) / 1'000'000;
}

}  // namespace

PendingResults::PendingResults() noexcept { armed.store(this); }

PendingResults::~PendingResults() { armed.store(nullptr); }

void PendingResults::case_over() noexcept {
    over_.fetch_add(1);
    own_case_over = true;
}

void PendingResults::next_case() noexcept { own_case_over = false; }

void PendingResults::result_added() noexcept { over_.fetch_add(1); }

void PendingResults::written(std::uint64_t count) noexcept { written_.store(count); }

PendingResults::Writer::Writer() noexcept : was_writer_(writes_results) { writes_results = true; }

PendingResults::Writer::~Writer() { writes_results = was_writer_; }

void PendingResults::wait_until_written(std::uint64_t count, int limit_ms) const noexcept {
    timespec started{};
    ::clock_gettime(CLOCK_MONOTONIC, &started);
    while (written_.load() < count && elapsed_ms(started) < limit_ms) {
        const timespec pause{0, 1'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

void wait_for_pending_results() noexcept {
    const PendingResults* pending = armed.load();
    // The thread that writes them cannot wait for itself, nor a case for its
    // own result, which its thread may be about to hand on.
    if (pending == nullptr || writes_results) return;
    const std::uint64_t over = pending->over();
    const std::uint64_t own = own_case_over && over > 0 ? 1 : 0;
    pending->wait_until_written(over - own, wait_limit_ms);
}

}  // namespace testkit::detail
