/*
 * Reporter turns the suite's events into text in one of four formats: pretty lines, a terse line
 * of marks, one JSON object per line, or a JUnit XML document written only at the end. Each
 * finished or ignored case bumps a counter and appends a Record in finish order; ignored cases are
 * recorded with no result. suite_finished reads these records for the output sections or the XML
 * testcases. Text goes through FdWriters: out_ for the format itself, err_ for failure reports and
 * for slow notices under JUnit, and an optional log that gets one line per case. Batch gathers
 * small pieces into large writes.
 */
#include "testkit/report.hpp"

#include <algorithm>
#include <utility>

#include "testkit/text.hpp"

namespace testkit::detail {
namespace {

constexpr const char* green = "\x1b[32m";
constexpr const char* red = "\x1b[31m";
constexpr const char* yellow = "\x1b[33m";
constexpr std::string_view reset = "\x1b[0m";
constexpr std::size_t terse_line_width = 88;

std::string count_of(std::size_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

std::string json_string(std::string_view text) { return "\"" + json_escaped(text) + "\""; }

std::string xml_attribute(std::string_view name, std::string_view value) {
    return " " + std::string(name) + "=\"" + xml_escaped(value) + "\"";
}

// Whole seconds when the span is whole, else with two decimals.
std::string seconds_phrase(std::chrono::nanoseconds span) {
    const bool whole = span % std::chrono::seconds(1) == std::chrono::nanoseconds::zero();
    const std::string number = seconds_text(span, whole ? 0 : 2);
    return number + (number == "1" ? " second" : " seconds");
}

}  // namespace

// Text for one writer, written in large parts: a short message goes out in
// one write, and a long one, such as megabytes of captured output, is never
// copied whole.
class Batch {
public:
    // Nothing is written on destruction, so each user must end with flush().
    explicit Batch(FdWriter& out) : out_(out) {}
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // A piece is always appended whole and the buffer is written once it reaches part_size. For
    // example, with 250 KiB pending, a 10 KiB piece brings it to 260 KiB, which is written and
    // cleared.
    Batch& operator<<(std::string_view text) {
        pending_ += text;
        if (pending_.size() >= part_size) flush();
        return *this;
    }

    void flush() {
        if (pending_.empty()) return;
        // The write's result is not checked here; the FdWriter keeps its first error for its owner
        // to read.
        out_.write(pending_);
        pending_.clear();
    }

private:
    // 262144 bytes.
    static constexpr std::size_t part_size = std::size_t{256} * 1024;
    FdWriter& out_;
    std::string pending_;
};

namespace {

// The output followed by an empty line, whether or not it ended its last line.
void write_output_block(Batch& batch, std::string_view name, const CapturedText& output) {
    batch << "---- " << name << " stdout ----\n";
    for (const auto& chunk : output.chunks()) batch << chunk;
    // An empty output adds no newline of its own, so the header is followed only by the closing
    // empty line.
    if (!output.empty() && !output.ends_with('\n')) batch << "\n";
    batch << "\n";
}

}  // namespace

Reporter::Reporter(ReportStyle style, FdWriter& out, FdWriter& err, FdWriter* log)
    : style_(std::move(style)), out_(out), err_(err), log_(log) {}

std::string Reporter::painted(std::string_view word, const char* color) const {
    if (!style_.color) return std::string(word);
    return color + std::string(word) + std::string(reset);
}

void Reporter::suite_started(std::size_t case_count, std::optional<std::uint64_t> shuffle_seed) {
    // The count is kept for the terse progress figure, and the seed for the JUnit properties.
    case_count_ = case_count;
    shuffle_seed_ = shuffle_seed;
    switch (style_.format) {
        case OutputFormat::pretty:
        case OutputFormat::terse: {
            out_.write("\n");
            out_.write("running " + count_of(case_count, "test") + "\n");
            if (shuffle_seed) {
                const auto seed = std::to_string(*shuffle_seed);
                out_.write("shuffle seed: " + seed + " (run with --shuffle-seed " + seed +
                           " to repeat this order)\n");
            }
            break;
        }
        case OutputFormat::json: {
            // For example, 3 cases with seed 42 give: { "type": "suite", "event": "started",
            // "test_count": 3, "shuffle_seed": 42 }.
            std::string event = R"({ "type": "suite", "event": "started", "test_count": )" +
                                std::to_string(case_count);
            if (shuffle_seed) event += R"(, "shuffle_seed": )" + std::to_string(*shuffle_seed);
            out_.write(event + " }\n");
            break;
        }
        case OutputFormat::junit: break;  // one document at the end
    }
}

void Reporter::case_started(const CaseEntry& entry) {
    if (style_.format == OutputFormat::json) {
        out_.write(R"({ "type": "test", "event": "started", "name": )" + json_string(entry.name) +
                   " }\n");
    } else if (style_.format == OutputFormat::pretty && style_.one_worker) {
        out_.write("test " + std::string(entry.name) + " ... ");
    }
}

void Reporter::write_terse_mark(char mark, const char* color) {
    // Counters are bumped before this call, so `done` includes this mark. At the 88th mark the
    // line ends with progress such as " 88/200", and the column starts again at 0.
    out_.write(painted(std::string_view(&mark, 1), color));
    ++terse_column_;
    if (terse_column_ == terse_line_width) {
        const std::size_t done = passed_ + failed_ + ignored_;
        out_.write(" " + std::to_string(done) + "/" + std::to_string(case_count_) + "\n");
        terse_column_ = 0;
    }
}

void Reporter::case_ignored(const CaseEntry& entry) {
    ++ignored_;
    // A record without a result means ignored: the output sections skip it and the JUnit document
    // writes it as skipped.
    records_.push_back({&entry, std::nullopt});
    if (log_ != nullptr) log_->write("ignored " + std::string(entry.name) + "\n");
    switch (style_.format) {
        case OutputFormat::pretty: {
            std::string line = "test " + std::string(entry.name) + " ... " + painted("ignored", yellow);
            if (entry.ignore_reason) line += ", " + std::string(*entry.ignore_reason);
            out_.write(line + "\n");
            break;
        }
        case OutputFormat::terse: write_terse_mark('i', yellow); break;
        case OutputFormat::json: {
            // An ignored case under JSON still gets a started event, so every test's events begin
            // with one.
            case_started(entry);
            std::string event =
                R"({ "type": "test", "name": )" + json_string(entry.name) + R"(, "event": "ignored")";
            if (entry.ignore_reason) event += R"(, "message": )" + json_string(*entry.ignore_reason);
            out_.write(event + " }\n");
            break;
        }
        case OutputFormat::junit: break;
    }
}

void Reporter::case_slow(const CaseEntry& entry) {
    // The notice gives the configured threshold, slow_after, not how long the case has actually
    // run.
    const std::string line = "test " + std::string(entry.name) + " has been running for over " +
                             seconds_phrase(style_.slow_after) + "\n";
    switch (style_.format) {
        case OutputFormat::pretty: out_.write(line); break;
        case OutputFormat::terse:
            // A partial line of marks is ended first. The column resets, so the next progress
            // figure comes only after 88 new marks.
            out_.write(terse_column_ > 0 ? "\n" + line : line);
            terse_column_ = 0;
            break;
        case OutputFormat::json:
            out_.write(R"({ "type": "test", "name": )" + json_string(entry.name) +
                       R"(, "event": "timeout" })" + "\n");
            break;
        case OutputFormat::junit: err_.write(line); break;  // stdout holds only the document
    }
}

void Reporter::case_finished(const CaseEntry& entry, CaseResult result) {
    const bool passed = result.verdict == Verdict::passed;
    // Counted before anything is written, because write_terse_mark reads the counters for its
    // progress figure.
    ++(passed ? passed_ : failed_);
    if (log_ != nullptr) {
        log_->write((passed ? "ok " : "failed ") + std::string(entry.name) + "\n");
    }
    // The failure report goes to stderr in every format, before the case's result line.
    if (!result.report.empty()) err_.write(result.report);

    switch (style_.format) {
        case OutputFormat::pretty: {
            // With one worker, case_started already wrote the name, so only the verdict is added.
            std::string line = style_.one_worker ? "" : "test " + std::string(entry.name) + " ... ";
            line += passed ? painted("ok", green) : painted("FAILED", red);
            if (style_.report_time) line += " <" + seconds_text(result.elapsed, 3) + "s>";
            out_.write(line + "\n");
            break;
        }
        case OutputFormat::terse:
            write_terse_mark(passed ? '.' : 'F', passed ? green : red);
            break;
        case OutputFormat::json: {
            // The event is built in a Batch and the output is escaped chunk by chunk, so large
            // captured output is never joined into one string.
            Batch event(out_);
            event << R"({ "type": "test", "name": )" << json_string(entry.name)
                  << R"(, "event": ")" << (passed ? "ok" : "failed") << "\"";
            if (style_.report_time) {
                event << R"(, "exec_time": )" << seconds_text(result.elapsed, 6);
            }
            // Failures always carry a "stdout" field, even an empty one; passes carry it only when
            // output is shown and not empty.
            if (!passed || (style_.show_output && !result.output.empty())) {
                event << R"(, "stdout": ")";
                for (const auto& chunk : result.output.chunks()) event << json_escaped(chunk);
                event << "\"";
            }
            event << " }\n";
            event.flush();
            break;
        }
        case OutputFormat::junit: break;
    }

    // Cleared only after the JSON event has used it, so only output the end sections or document
    // can print stays in memory.
    if (passed && !style_.show_output) result.output.clear();
    records_.push_back({&entry, std::move(result)});
}

bool Reporter::write_output_section(Batch& batch, std::string_view title,
                                    Verdict verdict) const {
    std::vector<const Record*> shown;
    std::vector<std::string_view> names;
    for (const auto& record : records_) {
        // Ignored records, which have no result, are never listed.
        if (!record.result || record.result->verdict != verdict) continue;
        names.push_back(record.entry->name);
        // A failed case's block is shown even when empty, as long as output
        // was captured; a passing case's only when it wrote something.
        const bool has_output = !record.result->output.empty();
        if (has_output || (style_.capture && verdict == Verdict::failed)) {
            shown.push_back(&record);
        }
    }
    if (names.empty()) return false;
    if (!shown.empty()) {
        batch << "\n" << title << ":\n\n";
        for (const auto* record : shown) {
            write_output_block(batch, record->entry->name, record->result->output);
        }
    }
    batch << "\n" << title << ":\n";
    std::sort(names.begin(), names.end());
    for (const auto name : names) batch << "    " << name << "\n";
    return true;
}

void Reporter::suite_finished(std::size_t filtered_out, std::chrono::nanoseconds elapsed) {
    const bool ok = failed_ == 0;
    switch (style_.format) {
        case OutputFormat::pretty:
        case OutputFormat::terse: {
            // Only terse output leaves a partial line of marks, which is ended here; for pretty
            // the column is always 0.
            if (terse_column_ > 0) {
                out_.write("\n");
                terse_column_ = 0;
            }
            Batch batch(out_);
            bool sections = false;
            if (style_.show_output && style_.capture) {
                sections = write_output_section(batch, "successes", Verdict::passed);
            }
            sections = write_output_section(batch, "failures", Verdict::failed) || sections;
            // The terse summary follows its line of marks directly.
            const bool after_marks = style_.format == OutputFormat::terse && !records_.empty();
            // For terse output with records, the summary follows the newline that ended the marks,
            // with no blank line between them.
            if (sections || !after_marks) batch << "\n";
            // For example: "test result: ok. 3 passed; 0 failed; 1 ignored; 0 measured; 2 filtered
            // out; finished in " followed by the elapsed seconds with two decimals.
            batch << "test result: " << (ok ? painted("ok", green) : painted("FAILED", red))
                  << ". " << std::to_string(passed_) << " passed; " << std::to_string(failed_)
                  << " failed; " << std::to_string(ignored_) << " ignored; 0 measured; "
                  << std::to_string(filtered_out) << " filtered out; finished in "
                  << seconds_text(elapsed, 2) << "s\n\n";
            batch.flush();
            break;
        }
        case OutputFormat::json:
            out_.write(R"({ "type": "suite", "event": ")" + std::string(ok ? "ok" : "failed") +
                       R"(", "passed": )" + std::to_string(passed_) +
                       R"(, "failed": )" + std::to_string(failed_) +
                       R"(, "ignored": )" + std::to_string(ignored_) +
                       R"(, "measured": 0, "filtered_out": )" + std::to_string(filtered_out) +
                       R"(, "exec_time": )" + seconds_text(elapsed, 6) + " }\n");
            break;
        case OutputFormat::junit: {
            Batch batch(out_);
            write_junit_document(batch, elapsed);
            batch.flush();
            break;
        }
    }
}

// "tests" counts every record, ignored cases included. "failures" and "skipped" come from the
// counters, and "errors" is always 0.
void Reporter::write_junit_document(Batch& batch, std::chrono::nanoseconds elapsed) const {
    batch << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n";
    batch << "  <testsuite" << xml_attribute("name", style_.suite_name)
          << xml_attribute("tests", std::to_string(records_.size()))
          << xml_attribute("failures", std::to_string(failed_)) << xml_attribute("errors", "0")
          << xml_attribute("skipped", std::to_string(ignored_))
          << xml_attribute("time", seconds_text(elapsed, 6)) << ">\n";
    if (shuffle_seed_) {
        batch << "    <properties><property" << xml_attribute("name", "shuffle_seed")
              << xml_attribute("value", std::to_string(*shuffle_seed_)) << "/></properties>\n";
    }
    // Output is escaped chunk by chunk as it is written, never joined first.
    const auto write_escaped = [&batch](const CapturedText& output) {
        for (const auto& chunk : output.chunks()) batch << xml_escaped(chunk);
    };
    for (const auto& record : records_) {
        const auto& result = record.result;
        batch << "    <testcase" << xml_attribute("classname", style_.suite_name)
              << xml_attribute("name", record.entry->name)
              << xml_attribute("time", result ? seconds_text(result->elapsed, 6) : "0");
        if (!result) {
            batch << "><skipped";
            if (record.entry->ignore_reason) {
                batch << xml_attribute("message", *record.entry->ignore_reason);
            }
            batch << "/></testcase>\n";
        } else if (result->verdict == Verdict::failed) {
            // The failure's message attribute is the one-line summary, and the element's body is
            // the escaped output.
            batch << "><failure" << xml_attribute("message", result->summary)
                  << xml_attribute("type", "failure") << ">";
            write_escaped(result->output);
            batch << "</failure></testcase>\n";
        } else if (!result->output.empty()) {
            batch << "><system-out>";
            write_escaped(result->output);
            batch << "</system-out></testcase>\n";
        } else {
            batch << "/>\n";
        }
    }
    batch << "  </testsuite>\n</testsuites>\n";
}

}  // namespace testkit::detail
