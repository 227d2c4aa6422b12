// Internal: a case that ends the process must not pass for a finished run.
#pragma once

#include <string_view>

#include "testkit/internal/recorded_reports.hpp"

namespace testkit::detail {

// The exit status of a run that failed: a case failed, the command line was
// malformed, a result could not be written, or a case ended the process.
inline constexpr int failure_status = 101;

// While it lives, an exit the harness did not ask for (std::exit or
// std::quick_exit from a case) writes `error: test 'NAME' ended the process
// (exit status N)` to `err_fd`, then the reports of the failures the case
// recorded before, and ends the process with status 101 instead,
// so that neither a status of 0 nor a cut-off output can pass for a finished
// run. Crashes (signals) and _exit are not exits it can see, and a child
// process that a case forks exits as it will.
//
// The handlers are the process's, so this state is process-wide: one guard
// at a time, as runs must not overlap anyway.
class ExitGuard {
public:
    explicit ExitGuard(int err_fd) noexcept;
    ~ExitGuard();
    ExitGuard(const ExitGuard&) = delete;
    ExitGuard& operator=(const ExitGuard&) = delete;

    // Names the case the calling thread runs, and its recorded failures,
    // while it lives. `name` (registry names do) and `reports` must outlive
    // it.
    class CaseScope {
    public:
        CaseScope(std::string_view name, const RecordedReports& reports) noexcept;
        ~CaseScope();
        CaseScope(const CaseScope&) = delete;
        CaseScope& operator=(const CaseScope&) = delete;
    };
};

}  // namespace testkit::detail
