/*
 * Writes the pretty console form of a run: a header with the case count and any shuffle seed, one
 * result line per case, and at the end the captured-output sections and a totals line.
 * case_finished prints a case's line and then hands the result to record, which keeps the verdict
 * and output for write_end to read back. With one worker, case_started opens a line that
 * case_finished completes; otherwise case_finished writes the whole line itself. All text goes to
 * the Console passed to the constructor, which the formatter holds by reference.
 */
#include "testkit/internal/pretty_format.hpp"

#include <algorithm>
#include <utility>

#include "testkit/internal/forms.hpp"
#include "testkit/internal/text.hpp"

namespace testkit::detail {
namespace {

constexpr std::string_view reset = "\x1b[0m";

// Adds an s for every count but one: 0 tests, 1 test, 2 tests.
std::string count_of(std::size_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

// Whole seconds when the span is whole, else with two decimals.
std::string seconds_phrase(std::chrono::nanoseconds span) {
    // A span of exactly 3 s gives "3 seconds"; a span of 2.5 s is not whole and so is written with
    // two decimals.
    const bool whole = span % std::chrono::seconds(1) == std::chrono::nanoseconds::zero();
    const std::string number = seconds_text(span, whole ? 0 : 2);
    // Singular only when the text is exactly "1", which happens only for a whole one-second span;
    // any number written with decimals stays plural.
    return number + (number == "1" ? " second" : " seconds");
}

}  // namespace

PrettyFormatter::PrettyFormatter(FormatSettings settings, Console& console)
    : settings_(std::move(settings)), console_(console) {}

std::string PrettyFormatter::painted(std::string_view word, const char* color) const {
    // Without color the word comes back unchanged; with it, the color's code goes before the word
    // and the reset code after.
    if (!settings_.color) return std::string(word);
    return color + std::string(word) + std::string(reset);
}

std::string still_running_line(const CaseEntry& entry, std::chrono::nanoseconds running_for) {
    return "test " + std::string(entry.name) + " has been running for over " + seconds_phrase(running_for) + "\n";
}

void PrettyFormatter::run_started(std::size_t case_count, std::optional<std::uint64_t> shuffle_seed) {
    console_ << "\nrunning " << count_of(case_count, "test") << "\n";
    if (shuffle_seed) {
        const auto seed = std::to_string(*shuffle_seed);
        // The seed appears twice: once to report it and once inside the flag that repeats this
        // order.
        console_ << "shuffle seed: " << seed << " (run with --shuffle-seed " << seed << " to repeat this order)\n";
    }
}

void PrettyFormatter::case_started(const CaseEntry& entry) {
    // With one worker, this case's line is left open, and case_finished appends only the verdict;
    // with more workers, case_finished writes the whole line.
    if (settings_.one_worker) console_ << "test " << entry.name << " ... ";
}

void PrettyFormatter::case_finished(const CaseEntry& entry, CaseResult result) {
    // Ignored covers a case left out, which never got case_started and so has no line yet, and a
    // case that skipped itself after starting, which carries a skip_reason.
    if (result.verdict == Verdict::ignored) {
        // A case that skipped itself has its line opened already.
        if (!settings_.one_worker || !result.skip_reason) console_ << "test " << entry.name << " ... ";
        console_ << painted("ignored", yellow);
        if (const auto reason = ignore_reason(entry, result)) console_ << ", " << *reason;
        console_ << "\n";
    } else {
        if (!settings_.one_worker) console_ << "test " << entry.name << " ... ";
        const bool passed = result.verdict == Verdict::passed;
        console_ << (passed ? painted("ok", green) : painted("FAILED", red));
        // The elapsed time goes in angle brackets with three decimals, after the verdict word.
        if (settings_.report_time) console_ << " <" << seconds_text(result.elapsed, 3) << "s>";
        console_ << "\n";
    }
    // Recorded after the line is written, taking the result by move, so the output sections can
    // use it at the end.
    record(entry, std::move(result));
}

void PrettyFormatter::case_still_running(const CaseEntry& entry, std::chrono::nanoseconds running_for) {
    console_ << still_running_line(entry, running_for);
}

void PrettyFormatter::run_finished(const RunTotals& totals) { write_end(totals, false); }

// Each case is written as "name: test", with its description after a comma when it has one. A
// blank line then separates the list from the count line, which is written even when the list is
// empty, as "0 tests, 0 benchmarks".
void write_listing(Console& console, std::span<const CaseEntry* const> cases) {
    for (const auto* entry : cases) {
        console << entry->name << ": test";
        if (!entry->description.empty()) console << ", " << entry->description;
        console << "\n";
    }
    if (!cases.empty()) console << "\n";
    console << count_of(cases.size(), "test") << ", 0 benchmarks\n";
}

void PrettyFormatter::listing(std::span<const CaseEntry* const> cases) { write_listing(console_, cases); }

void PrettyFormatter::record(const CaseEntry& entry, CaseResult result) {
    // A passed case's output is dropped unless output is shown, so only text the end sections can
    // print is kept until then.
    if (result.verdict == Verdict::passed && !settings_.show_output) result.output.reset();
    records_.push_back({&entry, result.verdict, std::move(result.output)});
}

// Collects two lists: the names of every record with this verdict, and the records whose output
// block is printed. Returns false, writing nothing, when no case has the verdict.
bool PrettyFormatter::write_output_section(std::string_view title, Verdict verdict) {
    std::vector<const Record*> shown;
    std::vector<std::string_view> names;
    for (const auto& record : records_) {
        if (record.verdict != verdict) continue;
        names.push_back(record.entry->name);
        // A failed case's block is shown even when empty, as long as output
        // was captured; a passing case's only when it wrote something.
        if (record.output || (settings_.capture && verdict == Verdict::failed)) {
            shown.push_back(&record);
        }
    }
    if (names.empty()) return false;
    // The title is written twice: above the output blocks when there are any, and always above the
    // sorted list of names.
    if (!shown.empty()) {
        console_ << "\n" << title << ":\n\n";
        for (const auto* record : shown) {
            // The output followed by an empty line, whether or not it ended
            // its last line, wherever the block falls: the last one is then
            // set off from the closing list by two (this one and the list's).
            console_ << "---- " << record->entry->name << " stdout ----\n";
            if (record->output) {
                for (const auto& chunk : record->output->chunks()) console_ << chunk;
                if (!record->output->ends_with('\n')) console_ << "\n";
            }
            console_ << "\n";
        }
    }
    console_ << "\n" << title << ":\n";
    // Names are sorted, while the blocks above follow the order in which the cases finished.
    std::sort(names.begin(), names.end());
    for (const auto name : names) console_ << "    " << name << "\n";
    return true;
}

void PrettyFormatter::write_end(const RunTotals& totals, bool joins_marks) {
    bool sections = false;
    // Passed cases get a section only when output is both shown and captured.
    if (settings_.show_output && settings_.capture) {
        sections = write_output_section("successes", Verdict::passed);
    }
    // The failures call comes first in the || so it always runs; with the operands swapped, a true
    // `sections` would skip writing the failures.
    sections = write_output_section("failures", Verdict::failed) || sections;
    // run_finished passes false, so this blank line is always written before the totals.
    if (sections || !joins_marks) console_ << "\n";
    const bool ok = totals.failed == 0;
    console_ << "test result: " << (ok ? painted("ok", green) : painted("FAILED", red)) << ". "
             << std::to_string(totals.passed) << " passed; " << std::to_string(totals.failed) << " failed; "
             << std::to_string(totals.ignored) << " ignored; 0 measured; " << std::to_string(totals.filtered_out)
             << " filtered out; ";
    // The rounds part appears only when the totals carry a rounds count.
    if (totals.rounds) console_ << count_of(*totals.rounds, "round") << "; ";
    console_ << "finished in " << seconds_text(totals.elapsed, 2) << "s\n\n";
}

std::unique_ptr<Formatter> pretty_formatter(FormatSettings settings, Console& console) {
    return std::make_unique<PrettyFormatter>(std::move(settings), console);
}

}  // namespace testkit::detail
