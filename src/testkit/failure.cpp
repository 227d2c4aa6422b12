/*
 * Turns a case's recorded failures into the text a reader sees: multi-line reports for the output,
 * or one-line summaries. failure_reports walks the failed checks and then the case's ending, and
 * hands each one to failure_report, which picks its wording by the failure's variant. Two helpers
 * build shared phrasing: process_ended_text words how a process ended, and wrong_end_text reuses
 * it to set the expected ending against the actual one. stays_with_output chooses which failures
 * are written together with the captured output.
 */
#include "testkit/internal/failure.hpp"

#include <string.h>

#include "testkit/internal/backtrace.hpp"
#include "testkit/internal/overloaded.hpp"

namespace testkit::detail {
namespace {

// The leading line break sets each report apart from whatever text comes before it.
std::string thread_line(std::string_view name, int thread_id) {
    return "\nthread '" + std::string(name) + "' (" + std::to_string(thread_id) + ") failed";
}

std::string position_text(std::string_view file, std::uint32_t line, std::uint32_t column) {
    return std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(column);
}

// Raw return addresses are symbolized here. Frames that were already resolved are only trimmed,
// unless the full trace was asked for.
std::string trace_text(const CheckStack& stack, bool full) {
    return std::visit(
        Overloaded{
            [&](const std::vector<void*>& addresses) { return symbolized(addresses, full); },
            [&](const std::vector<Frame>& frames) { return frame_lines(full ? frames : trimmed(frames)); },
        },
        stack);
}

}  // namespace

// For example, signal 11 gives `the test was ended by signal 11 (SIGSEGV)`.
std::string process_ended_text(const ProcessEnded& ended) {
    switch (ended.how) {
        case ProcessEnded::How::signal: {
            // sigabbrev_np gives the name without its `SIG` prefix, or null for an unknown signal,
            // which then gets no name in parentheses.
            const char* abbreviation = ::sigabbrev_np(ended.value);
            return "the test was ended by signal " + std::to_string(ended.value) +
                   (abbreviation != nullptr ? " (SIG" + std::string(abbreviation) + ")" : std::string());
        }
        case ProcessEnded::How::status:
            return "the test ended the process with status " + std::to_string(ended.value);
        case ProcessEnded::How::timeout:
            return "the test ran past the " + std::to_string(ended.value) + "-second time limit and was stopped";
    }
    // Reached only when `how` holds a value outside the three that are named.
    return {};
}

std::string wrong_end_text(const WrongEnd& wrong) {
    const auto& expected = wrong.expected;
    // For a signal, the number and name are cut out of process_ended_text's wording, so signal 6
    // reads `expected to be ended by signal 6 (SIGABRT)`.
    std::string text = expected.how == ExpectedEnd::How::status
                           ? "the test was expected to exit with status " + std::to_string(expected.value)
                           : "the test was expected to be ended by signal " +
                                 process_ended_text({ProcessEnded::How::signal, expected.value})
                                     .substr(std::string_view("the test was ended by signal ").size());
    // An empty `actual` means the case returned normally instead of ending its process.
    if (!wrong.actual) return text + ", but it returned";
    // `the test ended the process with status 1` reads on as `it ended ...`.
    const std::string actual = process_ended_text(*wrong.actual);
    // 9 is the length of `the test `. A timeout then reads `, but it ran past the 5-second time
    // limit and was stopped`.
    return text + ", but " + (actual.starts_with("the test ") ? "it " + actual.substr(9) : actual);
}

// True for the failures that failure_reports puts in the part written with the captured output.
bool stays_with_output(const Failure& failure) noexcept {
    return std::holds_alternative<DidNotFail>(failure) || std::holds_alternative<NotRun>(failure) ||
           std::holds_alternative<ProcessEnded>(failure) || std::holds_alternative<WrongEnd>(failure);
}

// Only failed checks and exceptions open with the thread line and a position. Every other variant
// is a single `note:` line.
std::string failure_report(const CaseEntry& entry, int thread_id, const Failure& failure, ReportNotes notes) {
    return std::visit(
        Overloaded{
            [&](const CheckFailed& check) {
                std::string report = thread_line(entry.name, thread_id) + " at " +
                                     position_text(check.where.file, check.where.line, check.where.column) + ":\n" +
                                     check.message + "\n";
                for (const auto& note : check.notes) report += "note: " + note + "\n";
                // A backtrace, when asked for, takes the place of the hint.
                if (notes.backtrace) {
                    report += "stack backtrace:\n" + trace_text(check.frames, notes.full_backtrace);
                } else if (notes.hint) {
                    report += "note: run with `--backtrace` to print a stack trace of the failure\n";
                }
                return report;
            },
            [&](const Threw& threw) {
                // An exception has no position of its own, so the case's first line stands in for
                // it.
                std::string report = thread_line(entry.name, thread_id) + " at " +
                                     position_text(entry.source, entry.first_line, entry.first_column) +
                                     ":\nthe case threw " + threw.description + "\n";
                if (threw.last_check) {
                    report += "note: the last check to pass before it was at " + threw.last_check->file + ":" +
                              std::to_string(threw.last_check->line) + "\n";
                }
                for (const auto& note : threw.notes) report += "note: " + note + "\n";
                if (notes.backtrace) {
                    report += "note: no stack trace is recorded for an exception that escapes a case\n";
                }
                return report;
            },
            [](const ReturnedStatus& returned) {
                return "note: the test returned a termination value with a non-zero status code (" +
                       std::to_string(returned.status) + ") which indicates a failure\n";
            },
            [&](const DidNotFail&) {
                return "note: test did not fail as expected at " +
                       position_text(entry.source, entry.first_line, entry.first_column) + "\n";
            },
            [](const NotRun& not_run) { return "the harness could not run the case: " + not_run.reason + "\n"; },
            [](const ProcessEnded& ended) { return "note: " + process_ended_text(ended) + "\n"; },
            [](const EndedItsThread&) {
                return std::string("note: the test ended its own thread without returning\n");
            },
            [](const WrongEnd& wrong) { return "note: " + wrong_end_text(wrong) + "\n"; },
        },
        failure);
}

// Failed checks come first, in the order they were recorded, and the ending follows. The row and
// description lines are added only when at least one report was written.
std::string failure_reports(const CaseEntry& entry, const CaseFailures& failures, ReportPart part) {
    std::string reports;
    ReportNotes notes = failures.notes;
    const auto add = [&](const Failure& failure) {
        const bool with_output = stays_with_output(failure);
        // `all` takes every failure. `with_output` takes those that stays_with_output accepts, and
        // any other part takes the rest.
        if (part == ReportPart::all || (part == ReportPart::with_output) == with_output) {
            reports += failure_report(entry, failures.thread_id, failure, notes);
        }
        // The hint goes only to the first failed check, even when that check's report falls in the
        // part that is not written.
        if (std::holds_alternative<CheckFailed>(failure)) notes.hint = false;
    };
    for (const auto& check : failures.checks) add(check);
    if (failures.ending) add(*failures.ending);
    // A row of a table case: its values, as the checks show values.
    if (!reports.empty() && entry.table != nullptr && entry.table->shown != nullptr &&
        entry.row != CaseEntry::all_rows) {
        reports += "row: " + entry.table->shown(entry.row) + "\n";
    }
    if (!reports.empty() && !entry.description.empty())
        reports += "description: " + std::string(entry.description) + "\n";
    return reports;
}

// One line per failure. For a failed check, this is its message up to the first line break, or the
// whole message when it has none.
std::string failure_summary(const Failure& failure) {
    return std::visit(
        Overloaded{
            [](const CheckFailed& check) { return check.message.substr(0, check.message.find('\n')); },
            [](const Threw& threw) { return "the case threw " + threw.description; },
            [](const ReturnedStatus& returned) { return "returned status " + std::to_string(returned.status); },
            [](const DidNotFail&) { return std::string("did not fail as expected"); },
            [](const NotRun& not_run) { return "the harness could not run the case: " + not_run.reason; },
            [](const ProcessEnded& ended) { return process_ended_text(ended); },
            [](const EndedItsThread&) { return std::string("ended its own thread without returning"); },
            [](const WrongEnd& wrong) { return wrong_end_text(wrong); },
        },
        failure);
}

}  // namespace testkit::detail
