// Internal: turning the run's events into console text in each format.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testkit/captured_text.hpp"
#include "testkit/case.hpp"
#include "testkit/options.hpp"
#include "testkit/output.hpp"

namespace testkit::detail {

enum class Verdict { passed, failed };

struct CaseResult {
    Verdict verdict = Verdict::passed;
    // What the case wrote; when capturing, its failure report follows.
    CapturedText output;
    // The report of a failure, expected or not, when not capturing (it then
    // goes to stderr).
    std::string report;
    // One line on why it failed, for the JUnit failure message.
    std::string summary;
    std::chrono::nanoseconds elapsed{};
};

struct ReportStyle {
    OutputFormat format = OutputFormat::pretty;
    bool color = false;
    bool report_time = false;
    bool one_worker = false;  // a result line is then opened when its case starts
    bool show_output = false;
    bool capture = true;
    std::chrono::nanoseconds slow_after = std::chrono::seconds(60);
    std::string suite_name;
};

class Batch;

// Lives on the thread that runs the suite; not thread-safe.
class Reporter {
public:
    // `log` (may be null) receives one plain line per case.
    Reporter(ReportStyle style, FdWriter& out, FdWriter& err, FdWriter* log);

    void suite_started(std::size_t case_count, std::optional<std::uint64_t> shuffle_seed);
    void case_started(const CaseEntry& entry);
    void case_ignored(const CaseEntry& entry);
    void case_slow(const CaseEntry& entry);
    void case_finished(const CaseEntry& entry, CaseResult result);
    void suite_finished(std::size_t filtered_out, std::chrono::nanoseconds elapsed);

    [[nodiscard]] bool any_failed() const noexcept { return failed_ > 0; }

private:
    struct Record {
        const CaseEntry* entry;
        std::optional<CaseResult> result;  // none: ignored
    };

    void write_terse_mark(char mark, const char* color);
    [[nodiscard]] std::string painted(std::string_view word, const char* color) const;
    // Returns whether there was anything to write.
    bool write_output_section(Batch& batch, std::string_view title, Verdict verdict) const;
    void write_junit_document(Batch& batch, std::chrono::nanoseconds elapsed) const;

    ReportStyle style_;
    FdWriter& out_;
    FdWriter& err_;
    FdWriter* log_;
    std::size_t case_count_ = 0;
    std::optional<std::uint64_t> shuffle_seed_;
    std::size_t passed_ = 0;
    std::size_t failed_ = 0;
    std::size_t ignored_ = 0;
    std::size_t terse_column_ = 0;
    std::vector<Record> records_;  // in the order the cases finished
};

}  // namespace testkit::detail
