// Internal: running one case on a fresh thread named after it, its output
// captured, whatever escapes it caught, and its status weighed.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testkit/case.hpp"
#include "testkit/internal/capture.hpp"
#include "testkit/internal/captured_text.hpp"
#include "testkit/internal/crash_guard.hpp"
#include "testkit/internal/exit_guard.hpp"
#include "testkit/internal/failure.hpp"
#include "testkit/internal/pending_results.hpp"
#include "testkit/internal/recorded_reports.hpp"
#include "testkit/run.hpp"

namespace testkit::detail {

struct Isolation;  // what the children of one run are given (isolation.hpp)

// Told of each failed non-fatal check of a case as it is recorded, on the
// recording thread with `thread_id` its id, one check at a time: what a case
// that then ends its process has recorded must still be reported.
class FailureListener {
public:
    virtual void recorded(const CheckFailed& check, int thread_id) = 0;

protected:
    FailureListener() = default;
    ~FailureListener() = default;
    FailureListener(const FailureListener&) = default;
    FailureListener& operator=(const FailureListener&) = default;
};

// What every case thread of one run shares.
struct CaseContext {
    StreamStates& streams;
    CaptureRouter* router;                 // null when not capturing
    sigset_t signal_mask;                  // each case thread starts with it
    CrashGuard* crash_guard = nullptr;     // names the running cases in a crash
    const Isolation* isolation = nullptr;  // when each case runs in a child process
    // For the cases that must end their process (exits_with, killed_by),
    // which run in a child process also without --isolate.
    const Isolation* own_process = nullptr;
    // Told on the case's thread when each case is over, if given.
    PendingResults* pending = nullptr;
    // In a child process: where the case's recorded failures go as they are
    // recorded. Elsewhere they are worded for the crash and exit reports.
    FailureListener* recorded_failures = nullptr;
};

// What running a case gave.
struct CaseRun {
    bool failed = false;  // with an expected failure weighed
    CapturedText output;  // what the case wrote, when capturing
    // Why it failed, or how it failed as expected, or that it did not.
    CaseFailures failures;
    std::chrono::nanoseconds elapsed{};
    // The reason, when the case skipped itself (TESTKIT_SKIP): it neither
    // passed nor failed.
    std::optional<std::string> skipped;
};

// Where case threads say that they are done, for a run that waits for
// whichever case finishes first.
class Mailbox {
public:
    void post(std::size_t slot);
    // The slots posted since the last call, waiting for one until `deadline`.
    [[nodiscard]] std::vector<std::size_t> collect(std::optional<std::chrono::steady_clock::time_point> deadline);
    [[nodiscard]] bool empty();

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::vector<std::size_t> slots_;
};

// The stack for the threads of one slot, one after another: made on first
// use, the size glibc gives a thread by default with a guard page below it,
// and kept. glibc then has no stack to look up in its cache at the start of a
// thread, nor to hand back to the kernel at its end, and the pages a case
// touched are still there for the next.
class ThreadStack {
public:
    ThreadStack() = default;
    ~ThreadStack();
    ThreadStack(const ThreadStack&) = delete;
    ThreadStack& operator=(const ThreadStack&) = delete;

    // Sets the stack in `attributes`, made first if need be. Throws
    // std::system_error when it cannot be made.
    void lend(pthread_attr_t& attributes);
    // Starts `main(argument)` on a thread that runs on this stack with
    // `signal_mask` (the one the run found, not the starting thread's; set
    // in the attributes, it costs no system call of its own). Throws
    // std::system_error when the stack or the thread cannot be made.
    [[nodiscard]] pthread_t start(void* (*main)(void*), void* argument, const sigset_t& signal_mask);

private:
    void* mapping_ = nullptr;  // the guard, then the stack
    std::size_t guard_size_ = 0;
    std::size_t stack_size_ = 0;
};

// The case a thread runs, named for the exit and crash guards while it
// lives, with the reports of the failures it has recorded.
class CaseNamed {
public:
    CaseNamed(const CaseEntry& entry, const CaseContext& context, std::size_t slot)
        : exit_names_(entry.name, reports_) {
        if (context.crash_guard != nullptr) crash_names_.emplace(*context.crash_guard, slot, entry.name, reports_);
    }

    [[nodiscard]] RecordedReports& reports() noexcept { return reports_; }

private:
    RecordedReports reports_;  // first: the guards' scopes read it until they end
    ExitGuard::CaseScope exit_names_;
    std::optional<CrashGuard::CaseScope> crash_names_;
};

// A case on a thread of its own. It stays in place while the thread runs,
// since the thread writes into it.
class CaseThread {
public:
    CaseThread() = default;
    ~CaseThread();
    CaseThread(const CaseThread&) = delete;
    CaseThread& operator=(const CaseThread&) = delete;

    // Starts `entry` on a fresh thread, which posts `slot` to `mailbox` (if
    // any) when it is done. Throws std::system_error when no thread can be
    // started. `entry`, `context` and `mailbox` must outlive the thread. Not
    // while a thread runs: the threads of one CaseThread share a stack.
    void start(const CaseEntry& entry, const CaseContext& context, Mailbox* mailbox, std::size_t slot);
    [[nodiscard]] bool running() const noexcept { return thread_.has_value(); }
    // Waits for the thread to end and hands over what the case did.
    [[nodiscard]] CaseRun join();
    // What the case did, once the thread has posted its slot: the thread may
    // still be ending (destroying its thread_local objects), and is joined
    // later.
    [[nodiscard]] CaseRun posted_result() { return std::move(run_); }

private:
    static void* thread_main(void* self);

    const CaseEntry* entry_ = nullptr;
    const CaseContext* context_ = nullptr;
    Mailbox* mailbox_ = nullptr;
    std::size_t slot_ = 0;
    std::optional<pthread_t> thread_;
    CaseRun run_;
    std::optional<CaseNamed> named_;  // on the thread, until it is gone
    ThreadStack stack_;               // destroyed after the thread is joined
};

// Runs the case on the calling thread, named after it, into `run`, which the
// thread keeps, so that what the case wrote is kept also when it never
// returns here. `named` holds the case's naming for the exit and crash guards
// until the thread is gone, when it can: a thread that goes on to another
// case must reset it itself.
void run_case(CaseRun& run, std::optional<CaseNamed>& named, const CaseEntry& entry, const CaseContext& context,
              std::size_t slot);

// The failures of non-fatal checks of one case, from any of its threads, in
// the order they were recorded; each is also handed to `listener`, if any,
// as it is recorded.
class FailureSink {
public:
    explicit FailureSink(FailureListener* listener = nullptr) noexcept : listener_(listener) {}
    void add(CaseFailure failure);
    [[nodiscard]] std::vector<CaseFailure> take();

private:
    FailureListener* listener_;
    std::mutex mutex_;
    std::vector<CaseFailure> failures_;
};

// The kernel's id of the calling thread, asked once per thread.
[[nodiscard]] int this_thread_id() noexcept;

// What the checks of a thread report to: the case's sink (none outside a
// case, where a non-fatal check fails as a fatal one does) and the notes the
// thread took over from the one that started it.
struct CheckContext {
    FailureSink* sink = nullptr;
    const std::vector<std::string>* inherited_notes = nullptr;
};

[[nodiscard]] CheckContext current_check_context() noexcept;

// Gives the calling thread `context` for the scope's lifetime, then the one
// it had before.
class CheckScope {
public:
    explicit CheckScope(CheckContext context) noexcept;
    ~CheckScope();
    CheckScope(const CheckScope&) = delete;
    CheckScope& operator=(const CheckScope&) = delete;

private:
    CheckContext outer_;
};

// The name a case's thread gets: the case name cut to the 15 bytes the OS
// keeps, at a character boundary.
[[nodiscard]] std::string thread_name_for(std::string_view case_name);

}  // namespace testkit::detail
