// Internal: the cases of one slot on one worker thread that runs case after
// case, or on a fresh thread each, as the suite chose.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>

#include "testkit/case.hpp"
#include "testkit/internal/case_runner.hpp"

namespace testkit::detail {

// A worker thread that runs the cases handed to it one after another. Before
// each case it is renamed after it and its signal mask is put back to the
// run's; the case is named for the exit and crash guards and its output
// captured from its start to its return, as on a fresh thread. A case that
// ends the thread itself ends the worker: the next case gets a new one.
class PooledWorker {
public:
    PooledWorker() = default;
    // Stops the worker after its case, if one runs, and waits for it.
    ~PooledWorker();
    PooledWorker(const PooledWorker&) = delete;
    PooledWorker& operator=(const PooledWorker&) = delete;

    // As CaseThread::start; the worker is started first if there is none.
    void start(const CaseEntry& entry, const CaseContext& context, Mailbox* mailbox, std::size_t slot);
    [[nodiscard]] bool running() const noexcept { return busy_; }
    // Waits for the case to finish and hands over what it did.
    [[nodiscard]] CaseRun join();

private:
    static void* thread_main(void* self);
    void launch(const sigset_t& signal_mask);
    void stop() noexcept;

    // Between the run and the worker, under mutex_.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool job_ = false;       // a case waits to be run
    bool done_ = false;      // the case handed over has finished
    bool stopping_ = false;  // the worker is to end
    bool ended_ = false;     // the case ended the worker's thread

    // The case handed over; the worker reads them once told of a job.
    const CaseEntry* entry_ = nullptr;
    const CaseContext* context_ = nullptr;
    Mailbox* mailbox_ = nullptr;
    std::size_t slot_ = 0;
    CaseRun run_;
    std::optional<CaseNamed> named_;  // while a case runs, or its ended thread is going

    bool busy_ = false;  // the run's view: a case was started and not joined
    std::optional<pthread_t> thread_;
    ThreadStack stack_;  // destroyed after the thread is joined
};

// One slot's cases, on a fresh thread each or on a pooled worker, as the
// context of the first case says (a run never changes it).
class CaseWorker {
public:
    void start(const CaseEntry& entry, const CaseContext& context, Mailbox* mailbox, std::size_t slot);
    [[nodiscard]] bool running() const noexcept { return pooled_ ? pooled_->running() : fresh_.running(); }
    [[nodiscard]] CaseRun join() { return pooled_ ? pooled_->join() : fresh_.join(); }

private:
    CaseThread fresh_;
    std::optional<PooledWorker> pooled_;
};

}  // namespace testkit::detail
