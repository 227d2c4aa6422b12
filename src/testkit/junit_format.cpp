// The JUnit form: one XML document at the end of the run, with standard
// output holding nothing else.
#include <utility>
#include <vector>

#include "testkit/forms.hpp"
#include "testkit/overloaded.hpp"
#include "testkit/pretty_format.hpp"
#include "testkit/text.hpp"

namespace testkit::detail {
namespace {

std::string xml_attribute(std::string_view name, std::string_view value) {
    return " " + std::string(name) + "=\"" + xml_escaped(value) + "\"";
}

// The failure's `message` attribute: one line on why the case failed.
std::string failure_message(const Failure& failure) {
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

class JunitFormatter final : public Formatter {
public:
    JunitFormatter(FormatSettings settings, Console& console) : settings_(std::move(settings)), console_(console) {}

    void run_started(std::size_t /*case_count*/, std::optional<std::uint64_t> shuffle_seed) override {
        shuffle_seed_ = shuffle_seed;
    }

    void case_started(const CaseEntry& /*entry*/) override {}

    void case_finished(const CaseEntry& entry, CaseResult result) override {
        if (result.verdict == Verdict::passed && !settings_.show_output) result.output.clear();
        records_.push_back({&entry, std::move(result)});
    }

    // Standard output holds only the document.
    void case_still_running(const CaseEntry& entry, std::chrono::nanoseconds running_for) override {
        console_.error(still_running_line(entry, running_for));
    }

    void run_finished(const RunTotals& totals) override {
        console_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n";
        console_ << "  <testsuite" << xml_attribute("name", settings_.suite_name)
                 << xml_attribute("tests", std::to_string(records_.size()))
                 << xml_attribute("failures", std::to_string(totals.failed)) << xml_attribute("errors", "0")
                 << xml_attribute("skipped", std::to_string(totals.ignored))
                 << xml_attribute("time", seconds_text(totals.elapsed, 6)) << ">\n";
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
    struct Record {
        const CaseEntry* entry;
        CaseResult result;
    };

    void write_escaped(const CapturedText& output) {
        for (const auto& chunk : output.chunks()) console_ << xml_escaped(chunk);
    }

    void write_case(const CaseEntry& entry, const CaseResult& result) {
        const bool ignored = result.verdict == Verdict::ignored;
        console_ << "    <testcase" << xml_attribute("classname", settings_.suite_name)
                 << xml_attribute("name", entry.name)
                 << xml_attribute("time", ignored ? "0" : seconds_text(result.elapsed, 6));
        if (ignored) {
            console_ << "><skipped";
            if (const auto reason = ignore_reason(entry, result)) console_ << xml_attribute("message", *reason);
            console_ << "/></testcase>\n";
        } else if (result.verdict == Verdict::failed) {
            const std::string message = result.failure ? failure_message(*result.failure) : "";
            console_ << "><failure" << xml_attribute("message", message) << xml_attribute("type", "failure") << ">";
            write_escaped(result.output);
            console_ << "</failure></testcase>\n";
        } else if (!result.output.empty()) {
            console_ << "><system-out>";
            write_escaped(result.output);
            console_ << "</system-out></testcase>\n";
        } else {
            console_ << "/>\n";
        }
    }

    FormatSettings settings_;
    Console& console_;
    std::optional<std::uint64_t> shuffle_seed_;
    std::vector<Record> records_;  // in the order the cases finished
};

}  // namespace

std::unique_ptr<Formatter> junit_formatter(FormatSettings settings, Console& console) {
    return std::make_unique<JunitFormatter>(std::move(settings), console);
}

}  // namespace testkit::detail
