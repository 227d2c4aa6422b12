// Internal: a crash while cases run names the cases that were running.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <string_view>

#include "testkit/internal/recorded_reports.hpp"

namespace testkit::detail {

// While it lives, a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT)
// writes `error: test 'NAME' crashed: SIGSEGV (segmentation fault)` to
// `err_fd` for each case that was running (the crashing thread's first),
// then the reports of the failures they recorded before, then the crashing
// thread's stack, and raises the signal again with its default
// action, so that the process still ends by it.
//
// The handler does only what a signal handler may: it reads the names of
// the running cases through atomics (each published name is immutable),
// writes with write(2), and allocates nothing and takes no lock. The stack
// is written by a copy of the process (see write_crash_trace) that the
// handler waits for, with a bound: a copy may read the symbol and line
// tables, which maps memory, and is gone right after. So a run that does
// not crash never pays for reading the tables. The handler runs on an
// alternate stack, so a stack overflow is reported too.
//
// The handlers are the process's, so one guard at a time, as runs must not
// overlap anyway.
class CrashGuard {
public:
    // `slots`: how many cases can run at once. `full_trace`: every frame.
    CrashGuard(int err_fd, std::size_t slots, bool full_trace);
    ~CrashGuard();
    CrashGuard(const CrashGuard&) = delete;
    CrashGuard& operator=(const CrashGuard&) = delete;

    // On a case's thread while the case runs: its name and the reports of
    // its recorded failures published in `slot`, and the slot's alternate
    // signal stack installed for the thread. One thread at a time per slot.
    // `name` (the case's entry's own) must outlive the guard: a crashing
    // thread may still be reading it as the scope ends. `reports` must
    // outlive the scope, which does not end while a crash reads them.
    class CaseScope {
    public:
        CaseScope(CrashGuard& guard, std::size_t slot, const std::string_view& name, const RecordedReports& reports);
        CaseScope(CrashGuard& guard, std::size_t slot, std::string_view&& name,
                  const RecordedReports& reports) = delete;
        ~CaseScope();
        CaseScope(const CaseScope&) = delete;
        CaseScope& operator=(const CaseScope&) = delete;

    private:
        CrashGuard& guard_;
        std::size_t slot_;
    };

    // While it lives, the calling thread keeps the signal stack of a slot
    // from one case to the next instead of installing it for each; it lets
    // go of it when this ends, before the thread does. For a thread that
    // runs case after case.
    class StackKept {
    public:
        StackKept() noexcept;
        ~StackKept();
        StackKept(const StackKept&) = delete;
        StackKept& operator=(const StackKept&) = delete;
    };

    // From the signal handler only.
    void report(int signal, std::uintptr_t interrupted_pc) const noexcept;

    // The report's first lines: each case that is running, the calling
    // thread's first. Safe while other threads start and end cases.
    void name_running_cases(int signal) const noexcept;

private:
    // After the names: the reports of the failures that the running cases
    // recorded, the crashing thread's case's first.
    void write_recorded_reports() const noexcept;

    struct Slot {
        std::atomic<const std::string_view*> running{nullptr};  // the name of the case that runs
        // Its recorded failures, until the case ends or a crash takes them.
        std::atomic<const RecordedReports*> reports{nullptr};
    };

    int err_fd_;
    pid_t pid_ = ::getpid();  // of the run's process
    bool full_trace_;
    std::unique_ptr<Slot[]> slots_;
    std::size_t slot_count_;
    std::array<struct sigaction, 5> previous_actions_{};
    // One alternate signal stack per slot, then the one of the thread that
    // runs the run: made once, since a case thread is fresh for every case.
    std::unique_ptr<char[]> signal_stacks_;
    stack_t previous_stack_{};
};

// `SIGSEGV (segmentation fault)`, or `signal N` for another signal.
[[nodiscard]] std::string_view signal_description(int signal) noexcept;

}  // namespace testkit::detail
