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
    {
        const std::scoped_lock lock(mutex_);
        stopping_ = true;
    }
    for (auto& worker : workers_) {
        if (worker.thread) pthread_join(*std::exchange(worker.thread, std::nullopt), nullptr);
    }
}

void WorkerPool::launch(Worker& worker) {
    worker.done = false;
    worker.ended_in_case = false;
    worker.thread = worker.stack.start(&WorkerPool::thread_main, &worker, context_.signal_mask);
}

bool WorkerPool::any_to_join() const {
    return std::any_of(workers_.begin(), workers_.end(),
                       [](const Worker& worker) { return worker.done && worker.thread; });
}

void WorkerPool::run(std::optional<std::chrono::nanoseconds> notice) {
    std::unique_lock lock(mutex_);
    // Started under the lock: no worker takes a case before all are there,
    // so a failed start leaves nothing half run.
    for (auto& worker : workers_) launch(worker);
    for (;;) {
        bool working = false;
        for (auto& worker : workers_) {
            if (worker.done && worker.thread) {
                lock.unlock();
                pthread_join(*worker.thread, nullptr);
                lock.lock();
                worker.thread.reset();
                if (worker.ended_in_case) {
                    // Its case ended the thread: said here, and another
                    // worker takes its place (and finds no case if none is
                    // left).
                    worker.started.reset();
                    jobs_.finished(worker.slot, std::move(worker.run));
                    launch(worker);
                }
            }
            working = working || worker.thread.has_value();
        }
        if (!working) return;
        std::optional<Clock::time_point> due;
        if (notice) {
            for (const auto& worker : workers_) {
                if (!worker.started || worker.noticed) continue;
                const auto at = *worker.started + *notice;
                if (!due || at < *due) due = at;
            }
        }
        const auto news = [this] { return any_to_join(); };
        if (due) {
            changed_.wait_until(lock, *due, news);
        } else {
            changed_.wait(lock, news);
        }
        if (!notice) continue;
        const auto now = Clock::now();
        for (auto& worker : workers_) {
            if (worker.started && !worker.noticed && now - *worker.started >= *notice) {
                worker.noticed = true;
                jobs_.still_running(worker.slot, *notice);
            }
        }
    }
}

void* WorkerPool::thread_main(void* self) {
    auto& worker = *static_cast<Worker*>(self);
    auto& pool = *worker.pool;
    std::unique_lock lock(pool.mutex_);
    while (!pool.stopping_) {
        const CaseEntry* entry = pool.jobs_.take(worker.slot);
        if (entry == nullptr) break;
        worker.started = Clock::now();
        worker.noticed = false;
        lock.unlock();
        run_one(worker, *entry);
        lock.lock();
        worker.started.reset();
        pool.jobs_.finished(worker.slot, std::move(worker.run));
    }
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
    worker.run = CaseRun();
    try {
        run_case(worker.run, worker.named, entry, pool.context_, worker.slot);
    } catch (const std::exception& error) {
        worker.run = CaseRun();
        worker.run.failed = true;
        worker.run.failures.ending = NotRun{error.what()};
    }
    // The case is over, though the thread goes on: the next case is no
    // longer this one.
    worker.named.reset();
    ended_here.returned = true;
}

}  // namespace testkit::detail
