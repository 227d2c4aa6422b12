// Internal: a fixed set of worker threads that take the run's cases
// themselves, one after another, until none is left.
#pragma once

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

#include "testkit/case.hpp"
#include "testkit/internal/case_runner.hpp"

namespace testkit::detail {

// The run's side of a pool: what its workers ask for and hand back. Called
// from several workers at once, and from the thread that runs the pool: the
// jobs keep their own order.
class PoolJobs {
public:
    // The next case for the worker of `slot`; none when the workers are to
    // stop.
    [[nodiscard]] virtual const CaseEntry* take(std::size_t slot) = 0;
    // What the case that the worker of `slot` took last did.
    virtual void finished(std::size_t slot, CaseRun run) = 0;
    // The case on the worker of `slot` has run for `running_for`.
    virtual void still_running(std::size_t slot, std::chrono::nanoseconds running_for) = 0;
    // Every worker is gone: whatever is still to be said.
    virtual void all_finished() = 0;

protected:
    PoolJobs() = default;
    ~PoolJobs() = default;
    PoolJobs(const PoolJobs&) = default;
    PoolJobs& operator=(const PoolJobs&) = default;
};

// Each worker takes a case, runs it and hands its result over itself, with
// no other thread woken between two cases: the pool's own lock is taken only
// when a worker ends (the jobs take what locks of their own they need).
// Before each case the worker is renamed after it and its signal mask is put
// back to the run's; the case is named for the exit and crash guards and its
// output captured from its start to its return, as on a fresh thread. A case
// that ends the worker's thread itself is reported by the thread that runs the
// pool, which starts another worker in its place.
class WorkerPool {
public:
    // `context` and `jobs` must outlive the pool.
    WorkerPool(std::size_t workers, const CaseContext& context, PoolJobs& jobs);
    // Lets the workers finish the cases they run, takes no more, and waits
    // for them.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Returns once no worker finds another case, after the jobs' last word.
    // With `notice`, a case that has run that long is told to the jobs, once. Throws std::system_error
    // when a worker cannot be started.
    void run(std::optional<std::chrono::nanoseconds> notice);

private:
    using Clock = std::chrono::steady_clock;

    struct Worker {
        WorkerPool* pool = nullptr;
        std::size_t slot = 0;
        std::optional<pthread_t> thread;
        // The worker's own while it runs a case.
        CaseRun run;
        std::optional<CaseNamed> named;  // while a case runs, or its ended thread is going
        // Since when its case runs, in steady-clock ticks; 0 between cases.
        // Kept only when the run mentions slow cases.
        std::atomic<Clock::rep> started{0};
        Clock::rep noticed = 0;  // the start of the case last mentioned; the pool's thread's own
        // Under the pool's lock.
        bool done = false;           // its thread takes no more cases
        bool ended_in_case = false;  // its case ended the thread: its result waits in `run`
        ThreadStack stack;           // destroyed after the thread is joined
    };

    static void* thread_main(void* worker);
    static void run_one(Worker& worker, const CaseEntry& entry);
    void launch(Worker& worker);
    // Under the lock: whether the worker's thread is gone or going.
    [[nodiscard]] bool any_to_join() const;

    const CaseContext& context_;
    PoolJobs& jobs_;
    std::atomic<bool> notices_{false};   // whether the workers keep their start times
    std::atomic<bool> stopping_{false};  // no worker takes another case
    // Between the workers and the pool's thread: which worker is done.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Worker> workers_;
};

}  // namespace testkit::detail
