#include "testkit/internal/worker_pool.hpp"

#include <signal.h>

#include <exception>
#include <system_error>
#include <utility>

namespace testkit::detail {

PooledWorker::~PooledWorker() { stop(); }

void PooledWorker::stop() noexcept {
    if (!thread_) return;
    {
        const std::scoped_lock lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    pthread_join(*std::exchange(thread_, std::nullopt), nullptr);
}

void PooledWorker::launch(const sigset_t& signal_mask) {
    stopping_ = false;
    ended_ = false;
    thread_ = stack_.start(&PooledWorker::thread_main, this, signal_mask);
}

void PooledWorker::start(const CaseEntry& entry, const CaseContext& context, Mailbox* mailbox, std::size_t slot) {
    if (!thread_) launch(context.signal_mask);
    {
        const std::scoped_lock lock(mutex_);
        entry_ = &entry;
        context_ = &context;
        mailbox_ = mailbox;
        slot_ = slot;
        run_ = CaseRun();
        done_ = false;
        job_ = true;
    }
    busy_ = true;
    changed_.notify_all();
}

CaseRun PooledWorker::join() {
    if (!busy_) return std::move(run_);
    bool ended = false;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return done_; });
        ended = ended_;
    }
    busy_ = false;
    // The thread is still going (its thread_local objects, the case's naming):
    // the slot is its until it is gone.
    if (ended && thread_) pthread_join(*std::exchange(thread_, std::nullopt), nullptr);
    return std::move(run_);
}

void* PooledWorker::thread_main(void* self) {
    auto& worker = *static_cast<PooledWorker*>(self);
    for (;;) {
        {
            std::unique_lock lock(worker.mutex_);
            worker.changed_.wait(lock, [&worker] { return worker.job_ || worker.stopping_; });
            if (!worker.job_) return nullptr;
            worker.job_ = false;
        }
        // The run hears of the case however it ends, also when the case ends
        // the thread (the unwinding passes through here, and the worker is
        // gone with it).
        struct Finished {
            PooledWorker& worker;
            bool returned = false;
            ~Finished() {
                if (worker.mailbox_ != nullptr) worker.mailbox_->post(worker.slot_);
                {
                    const std::scoped_lock lock(worker.mutex_);
                    worker.ended_ = !returned;
                    worker.done_ = true;
                }
                worker.changed_.notify_all();
            }
        } finished{worker};
        // Each case starts with the run's signal mask, whatever the last one
        // left.
        pthread_sigmask(SIG_SETMASK, &worker.context_->signal_mask, nullptr);
        try {
            run_case(worker.run_, worker.named_, *worker.entry_, *worker.context_, worker.slot_);
        } catch (const std::exception& error) {
            worker.run_ = CaseRun();
            worker.run_.failed = true;
            worker.run_.failures.ending = NotRun{error.what()};
        }
        // The case is over, though the thread goes on: the next case is no
        // longer this one.
        worker.named_.reset();
        finished.returned = true;
    }
}

void CaseWorker::start(const CaseEntry& entry, const CaseContext& context, Mailbox* mailbox, std::size_t slot) {
    if (context.threads == CaseThreads::pooled && !pooled_) pooled_.emplace();
    if (pooled_) {
        pooled_->start(entry, context, mailbox, slot);
    } else {
        fresh_.start(entry, context, mailbox, slot);
    }
}

}  // namespace testkit::detail
