// Internal: why a case failed, as data, and the report that words it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "testkit/case.hpp"
#include "testkit/internal/backtrace.hpp"

namespace testkit::detail {

// Where a failed check sits, holding its own copy of the file name: a
// check's name may be made at run time, or read from another process.
struct CheckPosition {
    std::string file;
    std::uint32_t line = 0;
    std::uint32_t column = 0;
};

// The stack of a failed check, innermost first: return addresses in this
// process, resolved only if the trace is shown, or frames already resolved
// where the addresses meant something (a child process of --isolate).
using CheckStack = std::variant<std::vector<void*>, std::vector<Frame>>;

// A failed check, fatal or not.
struct CheckFailed {
    std::string message;
    CheckPosition where;
    CheckStack frames;
    std::vector<std::string> notes;  // the scoped notes in force, outermost first
};

// An exception escaped the case: what was thrown, as thrown_description
// gives it, the last check that passed before it, if any, and the notes in
// force where it was thrown, as far as they are known (outermost first).
struct Threw {
    std::string description;
    std::optional<CheckPosition> last_check = std::nullopt;
    std::vector<std::string> notes = {};
};

// The case returned a status other than 0.
struct ReturnedStatus {
    int status;
};

// The case is expected to fail and did not.
struct DidNotFail {};

// The case ended its own thread (pthread_exit, or cancelling itself) instead
// of returning.
struct EndedItsThread {};

// The harness could not run the case.
struct NotRun {
    std::string reason;
};

// A case run in a process of its own (--isolate) ended that process, or ran
// past the time limit, before it could give its result.
struct ProcessEnded {
    enum class How { signal, status, timeout };
    How how;
    int value;  // the signal, the exit status, or the limit in seconds
};

// A case that must end its process (exits_with, killed_by) ended it
// otherwise, or returned (`actual` empty).
struct WrongEnd {
    ExpectedEnd expected;
    std::optional<ProcessEnded> actual;
};

using Failure =
    std::variant<CheckFailed, Threw, ReturnedStatus, DidNotFail, NotRun, ProcessEnded, EndedItsThread, WrongEnd>;

// Whether the wording of `failure` belongs with the case's output even when
// nothing is captured: a note about the case, not a report of what it did.
[[nodiscard]] bool stays_with_output(const Failure& failure) noexcept;

// `the test was ended by signal 11 (SIGSEGV)` and the like.
[[nodiscard]] std::string process_ended_text(const ProcessEnded& ended);

// `the test was expected to exit with status 3, but it returned` and the like.
[[nodiscard]] std::string wrong_end_text(const WrongEnd& wrong);

struct ReportNotes {
    bool backtrace = false;       // add the stack of a failed check
    bool hint = false;            // name --backtrace (the first failure of a run)
    bool full_backtrace = false;  // every frame, the harness's too
};

// The report of `failure` of the case `entry` on the thread `thread_id`, as
// it is shown after the case's output. It opens with a line break when it
// names the thread, which then ends an unfinished last line of the output.
[[nodiscard]] std::string failure_report(const CaseEntry& entry, int thread_id, const Failure& failure,
                                         ReportNotes notes);

// Everything a case's failures are: its failed non-fatal checks in the order
// they failed, then what ended it, if anything did.
struct CaseFailures {
    std::vector<CheckFailed> checks;
    std::optional<Failure> ending;
    int thread_id = 0;  // of the case's thread, known when there is a failure
    ReportNotes notes;  // set when the run hands the case on

    [[nodiscard]] bool any() const noexcept { return !checks.empty() || ending.has_value(); }
};

// Which reports of a case failure_reports gives: all of them, or, when
// nothing is captured, those that belong with the case's output (see
// stays_with_output) or the others.
enum class ReportPart { all, with_output, apart };

// The reports of `failures`, in order, as failure_report words each; only
// the first failed check takes `notes.hint`.
[[nodiscard]] std::string failure_reports(const CaseEntry& entry, const CaseFailures& failures, ReportPart part);

// One line on why the case failed, for the machine-readable forms: the
// first line of a check's message, `the case threw ...` and the like.
[[nodiscard]] std::string failure_summary(const Failure& failure);

}  // namespace testkit::detail
