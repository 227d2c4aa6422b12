// Internal: the form for people, and what the terse form shares with it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "testkit/internal/format.hpp"

namespace testkit::detail {

// `test NAME has been running for over N seconds`, on a line of its own.
[[nodiscard]] std::string still_running_line(const CaseEntry& entry, std::chrono::nanoseconds running_for);

// `NAME: test` for each case, then the count line.
void write_listing(Console& console, std::span<const CaseEntry* const> cases);

// One line per case (`test NAME ... ok`), then the output of the failed
// cases (and, asked for, of the passing ones) and the summary line.
class PrettyFormatter : public Formatter {
public:
    PrettyFormatter(FormatSettings settings, Console& console);

    void run_started(std::size_t case_count, std::optional<std::uint64_t> shuffle_seed) override;
    void case_started(const CaseEntry& entry) override;
    void case_finished(const CaseEntry& entry, CaseResult result) override;
    void case_still_running(const CaseEntry& entry, std::chrono::nanoseconds running_for) override;
    void run_finished(const RunTotals& totals) override;
    void listing(std::span<const CaseEntry* const> cases) override;

protected:
    static constexpr const char* green = "\x1b[32m";
    static constexpr const char* red = "\x1b[31m";
    static constexpr const char* yellow = "\x1b[33m";

    [[nodiscard]] std::string painted(std::string_view word, const char* color) const;
    // Keeps what the sections at the end show of the case.
    void record(const CaseEntry& entry, CaseResult result);
    // The sections and the summary line. The summary is set off by an empty
    // line unless `joins_marks` and no section comes before it.
    void write_end(const RunTotals& totals, bool joins_marks);
    [[nodiscard]] bool any_recorded() const noexcept { return !records_.empty(); }

    const FormatSettings& settings() const noexcept { return settings_; }
    Console& console() noexcept { return console_; }

private:
    struct Record {
        const CaseEntry* entry;
        Verdict verdict;
        SharedText output;  // null when none is shown
    };
    // Returns whether there was anything to write.
    bool write_output_section(std::string_view title, Verdict verdict);

    FormatSettings settings_;
    Console& console_;
    std::vector<Record> records_;  // in the order the cases finished
};

}  // namespace testkit::detail
