// The JUnit form: one XML document at the end of the run, with standard
// output holding nothing else.
#include <utility>
#include <vector>

#include "testkit/internal/forms.hpp"
#include "testkit/internal/overloaded.hpp"
#include "testkit/internal/pretty_format.hpp"
#include "testkit/internal/text.hpp"

namespace testkit::detail {
namespace {

// Yields ` name="value"`, with a leading space so attributes can be streamed one after another.
// Only the value is escaped; the name must already be a valid XML name.
std::string xml_attribute(std::string_view name, std::string_view value) {
    return " " + std::string(name) + "=\"" + xml_escaped(value) + "\"";
}

class JunitFormatter final : public Formatter {
public:
    JunitFormatter(FormatSettings settings, Console& console) : settings_(std::move(settings)), console_(console) {}

    // Only the seed is kept, for the properties element written in run_finished; the case count is
    // not needed because the records are counted instead.
    void run_started(std::size_t /*case_count*/, std::optional<std::uint64_t> shuffle_seed) override {
        shuffle_seed_ = shuffle_seed;
    }

    void case_started(const CaseEntry& /*entry*/) override {}

    void case_finished(const CaseEntry& entry, CaseResult result) override {
        // `result` is this call's own copy, so dropping a passing case's output here affects only
        // the record. Without --show-output, that case's testcase element is written self-closed.
        if (result.verdict == Verdict::passed && !settings_.show_output) result.output.reset();
        // The record keeps a pointer to the entry, which run_finished dereferences. Each entry
        // must therefore stay alive until the run has finished.
        records_.push_back({&entry, std::move(result)});
    }

    // Standard output holds only the document.
    void case_still_running(const CaseEntry& entry, std::chrono::nanoseconds running_for) override {
        console_.error(still_running_line(entry, running_for));
    }

    // Everything is written at once here, so standard output holds one complete document. "tests"
    // counts the recorded cases, failures and skips come from the totals, and "errors" is always
    // 0.
    void run_finished(const RunTotals& totals) override {
        console_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n";
        console_ << "  <testsuite" << xml_attribute("name", settings_.suite_name)
                 << xml_attribute("tests", std::to_string(records_.size()))
                 << xml_attribute("failures", std::to_string(totals.failed)) << xml_attribute("errors", "0")
                 << xml_attribute("skipped", std::to_string(totals.ignored))
                 << xml_attribute("time", seconds_text(totals.elapsed, 6)) << ">\n";
        // The seed property appears only for a shuffled run, so that run's order can be repeated.
        if (shuffle_seed_) {
            console_ << "    <properties><property" << xml_attribute("name", "shuffle_seed")
                     << xml_attribute("value", std::to_string(*shuffle_seed_)) << "/></properties>\n";
        }
        for (const auto& [entry, result] : records_) write_case(*entry, result);
        console_ << "  </testsuite>\n</testsuites>\n";
    }

    // As the pretty form lists.
    void listing(std::span<const CaseEntry* const> cases) override { write_listing(console_, cases); }

private:
    // One finished case: its entry and its result, as trimmed by case_finished.
    struct Record {
        const CaseEntry* entry;
        CaseResult result;
    };

    // A null output writes nothing, which leaves an empty element body.
    void write_escaped(const SharedText& output) {
        if (!output) return;
        for (const auto& chunk : output->chunks()) console_ << xml_escaped(chunk);
    }

    void write_case(const CaseEntry& entry, const CaseResult& result) {
        const bool ignored = result.verdict == Verdict::ignored;
        // A case's own suite is its class, as GoogleTest's suite is.
        const std::string_view classname = entry.suite.empty() ? std::string_view(settings_.suite_name) : entry.suite;
        console_ << "    <testcase" << xml_attribute("classname", classname) << xml_attribute("name", entry.name)
                 << xml_attribute("time", ignored ? "0" : seconds_text(result.elapsed, 6));
        if (ignored) {
            console_ << "><skipped";
            // The message attribute is added only when ignore_reason yields a reason; otherwise
            // the element is a bare `<skipped/>`.
            if (const auto reason = ignore_reason(entry, result)) console_ << xml_attribute("message", *reason);
            console_ << "/></testcase>\n";
        } else if (result.verdict == Verdict::failed) {
            // One element per failure, in order; the first holds the output
            // with every report, the others say where they failed.
            const auto& failures = result.failures;
            std::vector<const Failure*> each;
            // The checks are copied into a local vector whose elements live until the end of this
            // branch, which keeps the pointers in `each` valid while they are used.
            std::vector<Failure> checks(failures.checks.begin(), failures.checks.end());
            for (const auto& check : checks) each.push_back(&check);
            // The ending failure, if any, comes after every check, so it is reported last.
            if (failures.ending) each.push_back(&*failures.ending);
            // A failed case with neither checks nor an ending still gets one failure element, with
            // an empty message.
            const std::string message = each.empty() ? "" : failure_summary(*each.front());
            console_ << "><failure" << xml_attribute("message", message) << xml_attribute("type", "failure") << ">";
            write_escaped(result.output);
            console_ << "</failure>";
            for (std::size_t i = 1; i < each.size(); ++i) {
                console_ << "<failure" << xml_attribute("message", failure_summary(*each[i]))
                         << xml_attribute("type", "failure") << ">";
                // Only a failed check carries a place. Its body reads, for example,
                // `src/a.cpp:12:5`; any other kind of failure leaves the body empty.
                if (const auto* check = std::get_if<CheckFailed>(each[i])) {
                    console_ << xml_escaped(check->where.file + ":" + std::to_string(check->where.line) + ":" +
                                            std::to_string(check->where.column));
                }
                console_ << "</failure>";
            }
            console_ << "</testcase>\n";
        } else if (result.output) {
            console_ << "><system-out>";
            write_escaped(result.output);
            console_ << "</system-out></testcase>\n";
        } else {
            // A passing case with no output kept is a self-closed testcase.
            console_ << "/>\n";
        }
    }

    FormatSettings settings_;
    Console& console_;
    std::optional<std::uint64_t> shuffle_seed_;
    std::vector<Record> records_;  // in the order the cases finished
};

}  // namespace

// Hands back the formatter by its base type. The console must outlive the formatter, which keeps
// only a reference to it.
std::unique_ptr<Formatter> junit_formatter(FormatSettings settings, Console& console) {
    return std::make_unique<JunitFormatter>(std::move(settings), console);
}

}  // namespace testkit::detail
