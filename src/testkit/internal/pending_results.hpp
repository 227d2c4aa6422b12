// Internal: the results a run holds but has not written yet, which a crash or
// an exit waits for.
#pragma once

#include <atomic>
#include <cstdint>

namespace testkit::detail {

// Counts the results of a run from the moment their case is over (it
// returned or ended its thread, or the run left it out) until their text
// has gone to the run's descriptors, so that a crash or an exit
// (wait_for_pending_results) lets every case that finished before it into
// the output. While it lives, it is the one they wait for: one at a time, as
// runs must not overlap anyway.
class PendingResults {
public:
    PendingResults() noexcept;
    ~PendingResults();
    PendingResults(const PendingResults&) = delete;
    PendingResults& operator=(const PendingResults&) = delete;

    // On a case's thread once the case is over, before its result is handed
    // on: also when the case ends its thread.
    void case_over() noexcept;
    // On a pooled worker before it starts its next case: the result of the
    // last one is in the run's hands.
    static void next_case() noexcept;
    // A result that no case's thread gives: a case the run leaves out.
    void result_added() noexcept;
    // The first `count` results handed on are written, or never will be.
    void written(std::uint64_t count) noexcept;

    // While it lives, the calling thread writes the run's results: a crash
    // or an exit on it waits for none.
    class Writer {
    public:
        Writer() noexcept;
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

    private:
        bool was_writer_;
    };

    // Waits until `count` results are written, or `limit_ms` has passed.
    // Atomics, clock_gettime and nanosleep only.
    void wait_until_written(std::uint64_t count, int limit_ms) const noexcept;
    [[nodiscard]] std::uint64_t over() const noexcept { return over_.load(); }

private:
    std::atomic<std::uint64_t> over_{0};
    std::atomic<std::uint64_t> written_{0};
};

// From a crash's signal handler or an exit handler, while cases run: waits,
// for at most 10 seconds, until every result that was pending at the call is
// written, while other threads go on writing them. The calling thread's own
// case is not waited for, nor anything on a thread that writes the results
// itself, or when no run is going. Safe in a signal handler.
void wait_for_pending_results() noexcept;

}  // namespace testkit::detail
