// The terse form: one mark per case, in lines of a fixed width that end with
// a count; otherwise as the pretty form.
#include <utility>

#include "testkit/internal/forms.hpp"
#include "testkit/internal/pretty_format.hpp"

namespace testkit::detail {
namespace {

// After this many marks a line ends with the count so far, e.g. " 88/200" with 200 cases, then "
// 176/200", and the last 24 marks stay on an open line.
constexpr std::size_t line_width = 88;

// Only the output per case and the listing differ; the header and the summary of recorded results
// come from PrettyFormatter.
class TerseFormatter final : public PrettyFormatter {
public:
    using PrettyFormatter::PrettyFormatter;

    void run_started(std::size_t case_count, std::optional<std::uint64_t> shuffle_seed) override {
        case_count_ = case_count;
        PrettyFormatter::run_started(case_count, shuffle_seed);
    }

    // Writes nothing, so a line of marks is not broken when a case starts.
    void case_started(const CaseEntry& /*entry*/) override {}

    void case_finished(const CaseEntry& entry, CaseResult result) override {
        switch (result.verdict) {
            case Verdict::passed:
                mark('.', green);
                break;
            case Verdict::failed:
                mark('F', red);
                break;
            case Verdict::ignored:
                mark('i', yellow);
                break;
        }
        record(entry, std::move(result));
    }

    // The notice needs a line of its own, so an open line of marks is ended first; marks_ keeps
    // counting, so the next count still covers every case.
    void case_still_running(const CaseEntry& entry, std::chrono::nanoseconds running_for) override {
        end_marks_line();
        console() << still_running_line(entry, running_for);
    }

    void run_finished(const RunTotals& totals) override {
        // Ends a partial line so the summary starts on a fresh one.
        end_marks_line();
        // The summary follows its line of marks directly.
        write_end(totals, any_recorded());
    }

    // Names only, for scripts.
    void listing(std::span<const CaseEntry* const> cases) override {
        for (const auto* entry : cases) console() << entry->name << ": test\n";
    }

private:
    // column_ counts marks on the current line, marks_ all marks so far.
    void mark(char mark, const char* color) {
        console() << painted(std::string_view(&mark, 1), color);
        ++marks_;
        ++column_;
        if (column_ == line_width) {
            console() << " " << std::to_string(marks_) << "/" << std::to_string(case_count_) << "\n";
            column_ = 0;
        }
    }

    void end_marks_line() {
        // Nothing to end at column 0, which keeps this from writing a blank line.
        if (column_ == 0) return;
        console() << "\n";
        column_ = 0;
    }

private:
    std::size_t case_count_ = 0;
    std::size_t marks_ = 0;
    std::size_t column_ = 0;
};

}  // namespace

std::unique_ptr<Formatter> terse_formatter(FormatSettings settings, Console& console) {
    return std::make_unique<TerseFormatter>(std::move(settings), console);
}

}  // namespace testkit::detail
