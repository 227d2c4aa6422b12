/*
 * Runs cases on a fixed set of worker threads and watches them from the thread that calls run. The
 * constructor ties each Worker to the pool and its slot; run launches a thread per worker, then
 * loops: it joins threads marked done, relaunches a worker whose case ended its thread, waits on
 * changed_ under mutex_, and reports cases running past the notice time. Each thread, in
 * thread_main, takes cases from jobs_ until none is left or the pool stops, running each through
 * run_one. done and ended_in_case are written under mutex_ and followed by notify_all so that run
 * wakes. started holds a case's start as a clock count, 0 when none runs.
 */
#include "testkit/internal/worker_pool.hpp"

#include <signal.h>

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

namespace testkit::detail {

WorkerPool::WorkerPool(std::size_t workers, const CaseContext& context, PoolJobs& jobs)
    : context_(context), jobs_(jobs), workers_(workers) {
    for (std::size_t slot = 0; slot < workers_.size(); ++slot) {
        workers_[slot].pool = this;
        workers_[slot].slot = slot;
    }
}

WorkerPool::~WorkerPool() {
    // Threads see this between cases and stop taking more; each remaining thread is then joined.
    stopping_.store(true);
    for (auto& worker : workers_) {
        if (worker.thread) pthread_join(*std::exchange(worker.thread, std::nullopt), nullptr);
    }
}

void WorkerPool::launch(Worker& worker) {
    // Cleared first so that the previous thread's end is not taken for this one's.
    worker.done = false;
    worker.ended_in_case = false;
    worker.thread = worker.stack.start(&WorkerPool::thread_main, &worker, context_.signal_mask);
}

bool WorkerPool::any_to_join() const {
    return std::any_of(workers_.begin(), workers_.end(),
                       [](const Worker& worker) { return worker.done && worker.thread; });
}

void WorkerPool::run(std::optional<std::chrono::nanoseconds> notice) {
    notices_.store(notice.has_value());
    std::unique_lock lock(mutex_);
    for (auto& worker : workers_) launch(worker);
    for (;;) {
        bool working = false;
        for (auto& worker : workers_) {
            if (worker.done && worker.thread) {
                // The lock is dropped while waiting for the thread to end, so other workers can
                // still mark themselves done.
                lock.unlock();
                pthread_join(*worker.thread, nullptr);
                lock.lock();
                worker.thread.reset();
                if (worker.ended_in_case) {
                    // Its case ended the thread: said here, and another
                    // worker takes its place (and finds no case if none is
                    // left).
                    worker.started.store(0);
                    jobs_.finished(worker.slot, std::move(worker.run));
                    launch(worker);
                }
            }
            working = working || worker.thread.has_value();
        }
        if (!working) break;
        // The earliest moment an unreported running case reaches the notice time, e.g. a case
        // started at t with a notice of 10 s is due at t + 10 s.
        std::optional<Clock::time_point> due;
        if (notice) {
            for (const auto& worker : workers_) {
                const auto started = worker.started.load();
                // started equal to noticed means this case was already reported; the next case has
                // a new start, so it can be reported again.
                if (started == 0 || started == worker.noticed) continue;
                const auto at = Clock::time_point(Clock::duration(started)) + *notice;
                if (!due || at < *due) due = at;
            }
        }
        // Wakes early only when a thread needs joining; otherwise the timeouts below decide.
        const auto news = [this] { return any_to_join(); };
        if (due) {
            changed_.wait_until(lock, *due, news);
        } else if (notice) {
            // A case that starts meanwhile is due no sooner than that.
            changed_.wait_for(lock, *notice, news);
        } else {
            changed_.wait(lock, news);
        }
        // Without a notice time only joins matter, so the check of running times is skipped.
        if (!notice) continue;
        const auto now = Clock::now();
        for (auto& worker : workers_) {
            const auto started = worker.started.load();
            if (started != 0 && started != worker.noticed &&
                now - Clock::time_point(Clock::duration(started)) >= *notice) {
                // Recorded before the report so that each case is reported at most once; the lock
                // is not held while jobs_ is called.
                worker.noticed = started;
                lock.unlock();
                jobs_.still_running(worker.slot, *notice);
                lock.lock();
            }
        }
    }
    lock.unlock();
    // Called once no worker has a thread left, after the lock is released.
    jobs_.all_finished();
}

void* WorkerPool::thread_main(void* self) {
    auto& worker = *static_cast<Worker*>(self);
    auto& pool = *worker.pool;
    // Also when a case ends the thread, which unwinds through here.
    const CrashGuard::StackKept stack_kept;
    while (!pool.stopping_.load(std::memory_order_relaxed)) {
        const CaseEntry* entry = pool.jobs_.take(worker.slot);
        if (entry == nullptr) break;
        // Without notices started stays 0, so run never reports this case as still running.
        if (pool.notices_.load(std::memory_order_relaxed))
            worker.started.store(Clock::now().time_since_epoch().count());
        run_one(worker, *entry);
        worker.started.store(0, std::memory_order_relaxed);
        pool.jobs_.finished(worker.slot, std::move(worker.run));
    }
    // Under mutex_ so that run's wait predicate cannot miss done between its check and its wait.
    const std::scoped_lock lock(pool.mutex_);
    worker.done = true;
    pool.changed_.notify_all();
    return nullptr;
}

void WorkerPool::run_one(Worker& worker, const CaseEntry& entry) {
    auto& pool = *worker.pool;
    // A case that ends the thread unwinds through here: the pool's thread
    // hears of it, and says what the case did.
    struct EndedHere {
        Worker& worker;
        bool returned = false;
        ~EndedHere() {
            // Runs on both paths, so the pending results hear that the case is over whether it
            // returned or ended the thread.
            if (auto* pending = worker.pool->context_.pending) pending->case_over();
            // A case that returned is reported by thread_main itself; only a thread ended inside
            // the case is left to run to report.
            if (returned) return;
            const std::scoped_lock lock(worker.pool->mutex_);
            worker.ended_in_case = true;
            worker.done = true;
            worker.pool->changed_.notify_all();
        }
    } ended_here{worker};
    // Each case starts with the run's signal mask, whatever the last one
    // left.
    pthread_sigmask(SIG_SETMASK, &pool.context_.signal_mask, nullptr);
    PendingResults::next_case();
    // Reset before each case so that nothing from the previous one carries over.
    worker.run = CaseRun();
    try {
        run_case(worker.run, worker.named, entry, pool.context_, worker.slot);
    } catch (const std::exception& error) {
        // An exception from run_case replaces whatever was recorded with a failed run whose ending
        // carries the message.
        worker.run = CaseRun();
        worker.run.failed = true;
        worker.run.failures.ending = NotRun{error.what()};
    }
    // The case is over, though the thread goes on: the next case is no
    // longer this one.
    worker.named.reset();
    // Set last: if the case ended the thread, this line is never reached and the destructor marks
    // the worker ended_in_case.
    ended_here.returned = true;
}

}  // namespace testkit::detail
