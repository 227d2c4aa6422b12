// Internal: a crash while cases run names the cases that were running.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace testkit::detail {

// While it lives, a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT)
// writes `error: test 'NAME' crashed: SIGSEGV (segmentation fault)` to
// `err_fd` for each case that was running (the crashing thread's first), then
// the crashing thread's stack, and raises the signal again with its default
// action, so that the process still ends by it.
//
// The handler does only what a signal handler may: the lines are prepared
// before each case starts, the stack is symbolized from tables loaded
// beforehand, and everything is written with write(2). It runs on an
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

    // On a case's thread while the case runs: its line prepared in `slot`,
    // and the slot's alternate signal stack installed for the thread. One
    // thread at a time per slot. `name` must outlive it.
    class CaseScope {
    public:
        CaseScope(CrashGuard& guard, std::size_t slot, std::string_view name);
        ~CaseScope();
        CaseScope(const CaseScope&) = delete;
        CaseScope& operator=(const CaseScope&) = delete;

    private:
        CrashGuard& guard_;
        std::size_t slot_;
    };

    // From the signal handler only.
    void report(int signal, std::uintptr_t interrupted_pc) const noexcept;

private:
    struct Slot {
        std::string line;  // up to the signal's name
        std::atomic<bool> running{false};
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
