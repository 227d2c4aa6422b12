// Internal: the run's events as console text. One Formatter per output form
// (pretty, terse, json, junit); make_formatter is the one place that picks
// a form.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "testkit/case.hpp"
#include "testkit/internal/captured_text.hpp"
#include "testkit/internal/failure.hpp"
#include "testkit/internal/options.hpp"
#include "testkit/internal/output.hpp"

namespace testkit::detail {

// Standard output, buffered, and standard error. Text for standard output
// is held until flush() or until enough has gathered, and goes out before
// anything written to standard error, so both keep their order on a
// terminal. Megabytes of captured output are never copied whole.
class Console {
public:
    Console(FdWriter& out, FdWriter& err) noexcept : out_(out), err_(err) {}
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    Console& operator<<(std::string_view text);
    void error(std::string_view text);
    void flush();
    // errno of the first failed write to standard output, 0 if none failed.
    [[nodiscard]] int out_error() const noexcept { return out_.error(); }
    [[nodiscard]] int out_fd() const noexcept { return out_.fd(); }

private:
    static constexpr std::size_t part_size = std::size_t{256} * 1024;
    FdWriter& out_;
    FdWriter& err_;
    std::string pending_;
};

enum class Verdict { passed, failed, ignored };

// Text held once, however many forms keep it.
using SharedText = std::shared_ptr<const CapturedText>;

// A finished (or ignored) case as the formatters see it.
struct CaseResult {
    Verdict verdict = Verdict::passed;
    // What the case wrote, followed by the reports of its failures that go
    // with it (see append_reports); null when there is none.
    SharedText output;
    // Why it failed, or how it failed as expected.
    CaseFailures failures;
    std::chrono::nanoseconds elapsed{};
    // Why an ignored case skipped itself (TESTKIT_SKIP): it had started, and
    // case_started was called for it.
    std::optional<std::string> skip_reason;
};

// Why an ignored case was ignored, if it says.
[[nodiscard]] inline std::optional<std::string_view> ignore_reason(const CaseEntry& entry, const CaseResult& result) {
    if (result.skip_reason) return *result.skip_reason;
    return entry.ignore_reason;
}

// Appends `text` so that it starts a line. A report opens with a line break
// of its own, which then ends an unfinished last line of the output.
void append_on_its_own_line(CapturedText& output, std::string_view text);

// The case's output followed by the reports of its failures that go with it:
// all of them when capturing, else only the notes on the case (see
// stays_with_output; the others went to stderr as they happened).
void append_reports(const CaseEntry& entry, const CaseFailures& failures, bool capture, CapturedText& output);

struct RunTotals {
    std::size_t passed = 0;
    std::size_t failed = 0;
    std::size_t ignored = 0;
    std::size_t filtered_out = 0;
    std::chrono::nanoseconds elapsed{};
    // With --repeat or --until-fail: how many rounds of the selection ran
    // (the counts above add up all of them).
    std::optional<std::size_t> rounds;
};

struct FormatSettings {
    bool color = false;  // asked for; the forms for machines ignore it
    bool report_time = false;
    bool one_worker = false;  // a result line is then opened when its case starts
    bool show_output = false;
    bool capture = true;
    std::string suite_name;
};

// The events of a run, in the order they happen. Called by one thread at a
// time: the reporter's, under its lock, whichever thread that is.
class Formatter {
public:
    virtual ~Formatter() = default;
    Formatter() = default;
    Formatter(const Formatter&) = delete;
    Formatter& operator=(const Formatter&) = delete;

    virtual void run_started(std::size_t case_count, std::optional<std::uint64_t> shuffle_seed) = 0;
    // Not for an ignored case: its result comes alone.
    virtual void case_started(const CaseEntry& entry) = 0;
    virtual void case_finished(const CaseEntry& entry, CaseResult result) = 0;
    // The case has been running for `running_for`; said once per case, and
    // only with more than one worker.
    virtual void case_still_running(const CaseEntry& entry, std::chrono::nanoseconds running_for) = 0;
    virtual void run_finished(const RunTotals& totals) = 0;
    // Instead of a run: the selected cases.
    virtual void listing(std::span<const CaseEntry* const> cases) = 0;
};

[[nodiscard]] std::unique_ptr<Formatter> make_formatter(OutputFormat format, FormatSettings settings, Console& console);

}  // namespace testkit::detail
