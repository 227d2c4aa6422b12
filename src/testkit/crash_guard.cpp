#include "testkit/internal/crash_guard.hpp"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "testkit/internal/backtrace.hpp"
#include "testkit/internal/output.hpp"
#include "testkit/internal/pending_results.hpp"

namespace testkit::detail {
namespace {

constexpr std::array fatal_signals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Room for the handler itself, the unwinder and the demangler, which needs
// some hundred bytes for each character of a mangled name. Only the pages
// a signal touches are ever backed.
constexpr std::size_t signal_stack_size = 1024 * 1024;

// How long the handler waits for the copy that writes the stack.
constexpr int trace_time_limit_ms = 30'000;

// A signal handler takes no context: the armed guard, and the slot of the
// case each thread runs (none outside the cases).
std::atomic<const CrashGuard*> armed_guard{nullptr};
thread_local std::size_t running_slot = static_cast<std::size_t>(-1);
// The slot's signal stack that this thread has installed, if any, and
// whether it keeps it from one case to the next (a pooled worker).
thread_local void* installed_stack = nullptr;
thread_local bool keeps_stack = false;

// A thread lets go of its signal stack before it ends: the sanitizers'
// runtime unmaps whatever signal stack a thread ends with.
void let_go_of_signal_stack() noexcept {
    if (installed_stack == nullptr) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
    installed_stack = nullptr;
}

// Nothing more can be said if a write fails.
void write_all(int fd, std::string_view text) noexcept { static_cast<void>(write_whole(fd, text)); }

std::uintptr_t interrupted_pc(void* context) noexcept {
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.pc);
#else
    static_cast<void>(context);
    return 0;  // the whole stack is shown
#endif
}

void reset_fatal_signals() noexcept {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    for (const int signal : fatal_signals) ::sigaction(signal, &default_action, nullptr);
}

// The stack, written by a copy of this process: the first reading of the
// tables maps memory, and whatever a copy does with memory and locks that
// the crash may have left broken ends with it. Waited for with a bound, as
// a copy made while another thread held a lock that the unwinder takes
// would wait for it forever.
void write_trace_from_a_copy(int fd, std::uintptr_t pc, bool full) noexcept {
    const pid_t copy = ::_Fork();
    if (copy == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        reset_fatal_signals();  // a fault of its own ends it there
        write_crash_trace(fd, pc, full);
        ::_exit(0);
    }
    if (copy < 0) {
        write_all(fd, "note: no stack trace: the process could not be copied to write it\n");
        return;
    }
    for (int waited_ms = 0;; waited_ms += 10) {
        int status = 0;
        const pid_t ended = ::waitpid(copy, &status, WNOHANG);
        if (ended == copy || (ended < 0 && errno != EINTR)) return;
        if (waited_ms >= trace_time_limit_ms) {
            ::kill(copy, SIGKILL);
            ::waitpid(copy, &status, 0);
            write_all(fd, "\nnote: the stack trace took too long and was cut short\n");
            return;
        }
        const timespec pause{0, 10'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

void on_fatal_signal(int signal, siginfo_t* /*info*/, void* context) {
    // Two threads may crash at once: the first reports and ends the process,
    // the other waits for that.
    static std::atomic<bool> reporting{false};
    if (reporting.exchange(true)) {
        for (;;) ::pause();
    }
    if (const CrashGuard* guard = armed_guard.load()) guard->report(signal, interrupted_pc(context));
    // Raised again on return: the faulting instruction runs again, and a
    // raised or sent signal is still pending while this handler blocks it.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(signal, &default_action, nullptr);
    ::raise(signal);
}

// The `index`th stack of `stacks`.
stack_t alternate_stack(char* stacks, std::size_t index) noexcept {
    stack_t stack{};
    stack.ss_sp = stacks + index * signal_stack_size;
    stack.ss_size = signal_stack_size;
    return stack;
}

}  // namespace

std::string_view signal_description(int signal) noexcept {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV (segmentation fault)";
        case SIGBUS:
            return "SIGBUS (bus error)";
        case SIGFPE:
            return "SIGFPE (arithmetic error)";
        case SIGILL:
            return "SIGILL (illegal instruction)";
        case SIGABRT:
            return "SIGABRT (abort)";
        case SIGKILL:
            return "SIGKILL (killed)";
        case SIGTERM:
            return "SIGTERM (terminated)";
        default:
            return {};
    }
}

CrashGuard::CrashGuard(int err_fd, std::size_t slots, bool full_trace)
    : err_fd_(err_fd),
      full_trace_(full_trace),
      slots_(std::make_unique<Slot[]>(slots)),
      slot_count_(slots),
      // Left as it comes: a signal stack needs no zeroes, and its pages are
      // only touched when a signal strikes.
      signal_stacks_(std::make_unique_for_overwrite<char[]>((slots + 1) * signal_stack_size)) {
    prepare_symbolizer();
    const stack_t stack = alternate_stack(signal_stacks_.get(), slot_count_);
    ::sigaltstack(&stack, &previous_stack_);
    armed_guard.store(this);
    struct sigaction action {};
    action.sa_sigaction = &on_fatal_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < fatal_signals.size(); ++i) {
        ::sigaction(fatal_signals[i], &action, &previous_actions_[i]);
    }
}

CrashGuard::~CrashGuard() {
    for (std::size_t i = 0; i < fatal_signals.size(); ++i) {
        ::sigaction(fatal_signals[i], &previous_actions_[i], nullptr);
    }
    armed_guard.store(nullptr);
    ::sigaltstack(&previous_stack_, nullptr);
}

CrashGuard::CaseScope::CaseScope(CrashGuard& guard, std::size_t slot, const std::string_view& name,
                                 const RecordedReports& reports)
    : guard_(guard), slot_(slot) {
    // A pooled worker installs its slot's stack once; no other thread takes
    // the slot until it is joined.
    const stack_t stack = alternate_stack(guard_.signal_stacks_.get(), slot_);
    if (installed_stack != stack.ss_sp && ::sigaltstack(&stack, nullptr) == 0) installed_stack = stack.ss_sp;
    guard_.slots_[slot_].reports.store(&reports, std::memory_order_release);
    guard_.slots_[slot_].running.store(&name, std::memory_order_release);
    running_slot = slot_;
}

CrashGuard::CaseScope::~CaseScope() {
    running_slot = static_cast<std::size_t>(-1);
    guard_.slots_[slot_].running.store(nullptr, std::memory_order_release);
    // A crash that took the reports may still be writing them, and ends the
    // process once done: they must not go before.
    if (guard_.slots_[slot_].reports.exchange(nullptr) == nullptr) {
        for (;;) ::pause();
    }
    if (!keeps_stack) let_go_of_signal_stack();
}

CrashGuard::StackKept::StackKept() noexcept { keeps_stack = true; }

CrashGuard::StackKept::~StackKept() {
    keeps_stack = false;
    let_go_of_signal_stack();
}

void CrashGuard::name_running_cases(int signal) const noexcept {
    const std::string_view description = signal_description(signal);
    const auto say = [&](const std::string_view* name) {
        if (name == nullptr) return;
        write_all(err_fd_, "error: test '");
        write_all(err_fd_, *name);
        write_all(err_fd_, "' crashed: ");
        write_all(err_fd_, description);
        write_all(err_fd_, "\n");
    };
    const std::size_t own = running_slot;
    if (own < slot_count_) say(slots_[own].running.load(std::memory_order_acquire));
    for (std::size_t i = 0; i < slot_count_; ++i) {
        if (i != own) say(slots_[i].running.load(std::memory_order_acquire));
    }
    if (own >= slot_count_) write_all(err_fd_, "note: the signal came from a thread outside the tests\n");
}

void CrashGuard::write_recorded_reports() const noexcept {
    bool any = false;
    const auto write = [&](std::size_t slot) {
        // Taken for good: the case's scope then waits for the process to end.
        const RecordedReports* reports = slots_[slot].reports.exchange(nullptr);
        if (reports == nullptr) return;
        reports->each([&](std::string_view report) {
            write_all(err_fd_, report);
            any = true;
        });
    };
    const std::size_t own = running_slot;
    if (own < slot_count_) write(own);
    for (std::size_t i = 0; i < slot_count_; ++i) {
        if (i != own) write(i);
    }
    if (any) write_all(err_fd_, "\n");
}

void CrashGuard::report(int signal, std::uintptr_t pc) const noexcept {
    if (::getpid() != pid_) return;  // a child process a case forked: its crash is its own
    // The results of the cases that finished go out first.
    wait_for_pending_results();
    name_running_cases(signal);
    write_recorded_reports();
    write_all(err_fd_, "stack backtrace:\n");
    write_trace_from_a_copy(err_fd_, pc, full_trace_);
}

}  // namespace testkit::detail
