// The JSON form: one object per line for each event.
#include <array>
#include <utility>

#include "testkit/internal/forms.hpp"
#include "testkit/internal/json_writer.hpp"
#include "testkit/internal/overloaded.hpp"
#include "testkit/internal/text.hpp"

namespace testkit::detail {
namespace {

// Each failure type's name in the JSON form; a type without one does not compile.
template <class Kind>
inline constexpr std::string_view failure_kind = [] {
    // The static_assert depends on Kind, so it fires only when this primary template is
    // instantiated, that is, when a failure type has no specialization below; a complete type
    // never has size 0, so the message always shows.
    static_assert(sizeof(Kind) == 0, "a failure type needs its name in the JSON form");
    return std::string_view();
}();
template <>
inline constexpr std::string_view failure_kind<Threw> = "threw";
template <>
inline constexpr std::string_view failure_kind<ReturnedStatus> = "returned_status";
template <>
inline constexpr std::string_view failure_kind<NotRun> = "not_run";
template <>
inline constexpr std::string_view failure_kind<ProcessEnded> = "process_ended";
template <>
inline constexpr std::string_view failure_kind<EndedItsThread> = "ended_its_thread";
template <>
inline constexpr std::string_view failure_kind<WrongEnd> = "wrong_end";

// Every string value in this form goes through here: json_escaped handles the contents and the
// quotes are added around them, so the result can be spliced straight into an object.
std::string quoted_json(std::string_view text) { return "\"" + json_escaped(text) + "\""; }

// Each failure as an object: its kind, its message, where it failed (a
// check: the check; a case that did not fail as expected: the case), and
// the notes in force.
std::string failure_object(const CaseEntry& entry, const Failure& failure) {
    // The object is built as text with "kind" always first; each branch of the visit adds the
    // message and its own fields, and the closing brace is added at the return.
    std::string object = "{ \"kind\": ";
    // Appends the location fields after the message. A failed check gives its own place; a case
    // that did not fail gives the case's first line and column.
    const auto position = [&object](std::string_view file, std::uint32_t line, std::uint32_t column) {
        object += ", \"file\": " + quoted_json(file) + ", \"line\": " + std::to_string(line) +
                  ", \"column\": " + std::to_string(column);
    };
    std::visit(Overloaded{
                   [&](const CheckFailed& check) {
                       object += "\"check\", \"message\": " + quoted_json(check.message);
                       position(check.where.file, check.where.line, check.where.column);
                       // Notes are joined with ", " only between items, so two notes give ["a",
                       // "b"] and none gives [].
                       object += ", \"notes\": [";
                       for (std::size_t i = 0; i < check.notes.size(); ++i) {
                           object += (i == 0 ? "" : ", ") + quoted_json(check.notes[i]);
                       }
                       object += "]";
                   },
                   [&](const DidNotFail&) {
                       object += "\"did_not_fail\", \"message\": " + quoted_json(failure_summary(failure));
                       position(entry.source, entry.first_line, entry.first_column);
                   },
                   [&](const auto& other) {
                       // Every remaining alternative takes its kind name from failure_kind, so a
                       // new failure type without a specialization stops the build instead of
                       // writing an empty kind. These objects carry no position.
                       constexpr std::string_view kind = failure_kind<std::remove_cvref_t<decltype(other)>>;
                       object += quoted_json(kind) + ", \"message\": " + quoted_json(failure_summary(failure));
                   },
               },
               failure);
    return object + " }";
}

std::string failures_array(const CaseEntry& entry, const CaseFailures& failures) {
    std::string array = "[";
    const auto add = [&](const Failure& failure) {
        // The array starts as "[" with size 1, so a separator goes in only once an object is
        // already there.
        if (array.size() > 1) array += ", ";
        array += failure_object(entry, failure);
    };
    // Check failures come first, in their order, then the ending failure if there is one.
    for (const auto& check : failures.checks) add(check);
    if (failures.ending) add(*failures.ending);
    return array + "]";
}

class JsonFormatter final : public Formatter {
public:
    JsonFormatter(FormatSettings settings, Console& console) : settings_(std::move(settings)), console_(console) {}

    void run_started(std::size_t case_count, std::optional<std::uint64_t> shuffle_seed) override {
        JsonLine line(console_);
        line.text("type", "suite").text("event", "started").number("test_count", case_count);
        if (shuffle_seed) line.number("shuffle_seed", *shuffle_seed);
        line.end();
    }

    void case_started(const CaseEntry& entry) override {
        JsonLine(console_).text("type", "test").text("event", "started").text("name", entry.name).end();
    }

    void case_finished(const CaseEntry& entry, CaseResult result) override {
        if (result.verdict == Verdict::ignored) {
            // An ignored case starts and ends at once; one that skipped
            // itself has started already.
            if (!result.skip_reason) case_started(entry);
            JsonLine line(console_);
            line.text("type", "test").text("name", entry.name).text("event", "ignored");
            if (const auto reason = ignore_reason(entry, result)) line.text("message", *reason);
            line.end();
            return;
        }
        // Any verdict other than passed or ignored is reported as "failed".
        const bool passed = result.verdict == Verdict::passed;
        JsonLine line(console_);
        line.text("type", "test").text("name", entry.name).text("event", passed ? "ok" : "failed");
        // exec_time is written with number_text, as a number with six decimal places from
        // seconds_text rather than as a quoted string.
        if (settings_.report_time) line.number_text("exec_time", seconds_text(result.elapsed, 6));
        // A failed case always gets a stdout field, empty when nothing was captured. A passed case
        // gets one only when show_output is set and output was captured.
        if (!passed || (settings_.show_output && result.output)) {
            line.text("stdout", result.output ? *result.output : CapturedText());
        }
        if (result.failures.any()) line.raw("failures", failures_array(entry, result.failures));
        line.end();
    }

    // The time the case has been running is not written; the event only names the case.
    void case_still_running(const CaseEntry& entry, std::chrono::nanoseconds /*running_for*/) override {
        JsonLine(console_).text("type", "test").text("name", entry.name).text("event", "timeout").end();
    }

    void run_finished(const RunTotals& totals) override {
        JsonLine line(console_);
        // The suite is "ok" only when no case failed; ignored and filtered-out cases do not change
        // it. "measured" is always 0.
        line.text("type", "suite")
            .text("event", totals.failed == 0 ? "ok" : "failed")
            .number("passed", totals.passed)
            .number("failed", totals.failed)
            .number("ignored", totals.ignored)
            .number("measured", 0)
            .number("filtered_out", totals.filtered_out);
        // rounds is written only when the totals carry a count.
        if (totals.rounds) line.number("rounds", *totals.rounds);
        line.number_text("exec_time", seconds_text(totals.elapsed, 6)).end();
    }

    void listing(std::span<const CaseEntry* const> cases) override {
        // entry->kind is used as an index into these three names. at() throws std::out_of_range
        // for any value past 2 rather than reading out of bounds.
        constexpr std::array<std::string_view, 3> kinds{"unit", "integration", "documentation"};
        for (const auto* entry : cases) {
            JsonLine line(console_);
            line.text("type", "test")
                .text("event", "discovered")
                .text("name", entry->name)
                .text("kind", kinds.at(static_cast<std::size_t>(entry->kind)))
                .boolean("ignored", entry->ignored);
            if (entry->ignore_reason) line.text("ignore_message", *entry->ignore_reason);
            if (!entry->description.empty()) line.text("description", entry->description);
            if (!entry->suite.empty()) line.text("suite", entry->suite);
            if (entry->tags.count > 0) {
                std::string tags = "[";
                // The tags are joined the same way as notes: a separator goes in once the text
                // holds more than "[".
                for (const auto tag : entry->tags.list()) tags += (tags.size() > 1 ? ", " : "") + quoted_json(tag);
                line.raw("tags", tags + "]");
            }
            line.text("source", entry->source)
                .number("first_line", entry->first_line)
                .number("first_column", entry->first_column)
                .number("last_line", entry->last_line)
                .number("last_column", entry->last_column)
                .end();
        }
        // One suite line follows all the per-case lines, giving the number of cases listed.
        JsonLine(console_).text("type", "suite").text("event", "discovered").number("test_count", cases.size()).end();
    }

private:
    FormatSettings settings_;
    Console& console_;
};

}  // namespace

// The formatter keeps a reference to console, so the console must outlive the returned object.
std::unique_ptr<Formatter> json_formatter(FormatSettings settings, Console& console) {
    return std::make_unique<JsonFormatter>(std::move(settings), console);
}

}  // namespace testkit::detail
