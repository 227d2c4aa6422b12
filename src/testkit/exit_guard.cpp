#include "testkit/internal/exit_guard.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "testkit/internal/output.hpp"
#include "testkit/internal/pending_results.hpp"

namespace testkit::detail {
namespace {

// Exit handlers take no context, so what they need lives here: the
// descriptor of the armed guard (-1 when none is), the process it guards,
// and each case thread's case.
std::atomic<int> guarded_err_fd{-1};
std::atomic<pid_t> guarded_pid{0};
thread_local std::string_view running_case;
thread_local const RecordedReports* running_case_reports = nullptr;

// A child process that a case forked inherits the handlers, but its exit is
// its own: there the guard steps aside.
bool armed_here() noexcept { return guarded_err_fd.load() >= 0 && guarded_pid.load() == ::getpid(); }

[[noreturn]] void end_unasked_exit(std::string_view how) {
    // The results of the cases that finished go out first.
    wait_for_pending_results();
    const std::string line =
        running_case.empty()
            ? "error: a thread outside the tests ended the process (" + std::string(how) + ")\n"
            : "error: test '" + std::string(running_case) + "' ended the process (" + std::string(how) + ")\n";
    // Nothing more can be said if a write fails.
    const int fd = guarded_err_fd.load();
    static_cast<void>(write_whole(fd, line));
    if (running_case_reports != nullptr && !running_case_reports->empty()) {
        running_case_reports->each([fd](std::string_view report) { static_cast<void>(write_whole(fd, report)); });
        static_cast<void>(write_whole(fd, "\n"));
    }
    ::_exit(failure_status);
}

// Two threads may exit at once: both then end with 101, neither lets the
// exit go on.
void on_exit_while_armed(int status, void* /*unused*/) {
    if (armed_here()) end_unasked_exit("exit status " + std::to_string(status));
}

void on_quick_exit_while_armed() {
    if (armed_here()) end_unasked_exit("quick_exit");
}

void register_handlers_once() {
    [[maybe_unused]] static const bool registered = [] {
        // on_exit (glibc) passes the status on; atexit would not.
        ::on_exit(&on_exit_while_armed, nullptr);
        std::at_quick_exit(&on_quick_exit_while_armed);
        return true;
    }();
}

}  // namespace

ExitGuard::ExitGuard(int err_fd) noexcept {
    register_handlers_once();
    guarded_pid.store(::getpid());
    guarded_err_fd.store(err_fd);
}

ExitGuard::~ExitGuard() { guarded_err_fd.store(-1); }

ExitGuard::CaseScope::CaseScope(std::string_view name, const RecordedReports& reports) noexcept {
    running_case = name;
    running_case_reports = &reports;
}

ExitGuard::CaseScope::~CaseScope() {
    running_case = {};
    running_case_reports = nullptr;
}

}  // namespace testkit::detail
