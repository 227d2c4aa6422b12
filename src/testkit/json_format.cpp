// The JSON form: one object per line for each event.
#include <array>
#include <utility>

#include "testkit/forms.hpp"
#include "testkit/json_writer.hpp"
#include "testkit/text.hpp"

namespace testkit::detail {
namespace {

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
        const bool passed = result.verdict == Verdict::passed;
        JsonLine line(console_);
        line.text("type", "test").text("name", entry.name).text("event", passed ? "ok" : "failed");
        if (settings_.report_time) line.number_text("exec_time", seconds_text(result.elapsed, 6));
        if (!passed || (settings_.show_output && !result.output.empty())) {
            line.text("stdout", result.output);
        }
        line.end();
    }

    void case_still_running(const CaseEntry& entry, std::chrono::nanoseconds /*running_for*/) override {
        JsonLine(console_).text("type", "test").text("name", entry.name).text("event", "timeout").end();
    }

    void run_finished(const RunTotals& totals) override {
        JsonLine line(console_);
        line.text("type", "suite")
            .text("event", totals.failed == 0 ? "ok" : "failed")
            .number("passed", totals.passed)
            .number("failed", totals.failed)
            .number("ignored", totals.ignored)
            .number("measured", 0)
            .number("filtered_out", totals.filtered_out);
        if (totals.rounds) line.number("rounds", *totals.rounds);
        line.number_text("exec_time", seconds_text(totals.elapsed, 6)).end();
    }

    void listing(std::span<const CaseEntry* const> cases) override {
        constexpr std::array<std::string_view, 3> kinds{"unit", "integration", "documentation"};
        for (const auto* entry : cases) {
            JsonLine line(console_);
            line.text("type", "test")
                .text("event", "discovered")
                .text("name", entry->name)
                .text("kind", kinds.at(static_cast<std::size_t>(entry->kind)))
                .boolean("ignored", entry->ignored);
            if (entry->ignore_reason) line.text("ignore_message", *entry->ignore_reason);
            line.text("source", entry->source)
                .number("first_line", entry->first_line)
                .number("first_column", entry->first_column)
                .number("last_line", entry->last_line)
                .number("last_column", entry->last_column)
                .end();
        }
        JsonLine(console_).text("type", "suite").text("event", "discovered").number("test_count", cases.size()).end();
    }

private:
    FormatSettings settings_;
    Console& console_;
};

}  // namespace

std::unique_ptr<Formatter> json_formatter(FormatSettings settings, Console& console) {
    return std::make_unique<JsonFormatter>(std::move(settings), console);
}

}  // namespace testkit::detail
