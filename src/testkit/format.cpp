/*
 * Buffers the console output and joins failure reports to a case's captured text, each on a line
 * of its own. make_formatter picks the formatter for the chosen output form.
 */
#include "testkit/internal/format.hpp"

#include <utility>

#include "testkit/internal/forms.hpp"

namespace testkit::detail {

Console& Console::operator<<(std::string_view text) {
    pending_ += text;
    // Text builds up in the buffer and goes out once it reaches part_size bytes.
    if (pending_.size() >= part_size) flush();
    return *this;
}

void Console::error(std::string_view text) {
    // Flushing first keeps the buffered output ahead of the error text.
    flush();
    err_.write(text);
}

void Console::flush() {
    if (pending_.empty()) return;
    out_.write(pending_);
    pending_.clear();
}

void append_on_its_own_line(CapturedText& output, std::string_view text) {
    if (text.empty()) return;
    // For example, output `abc` and text `x` become `abc\nx`. Reports open with a line break of
    // their own, so they get no extra one.
    if (!output.empty() && !output.ends_with('\n') && !text.starts_with('\n')) {
        output.append("\n");
    }
    output.append(text);
}

void append_reports(const CaseEntry& entry, const CaseFailures& failures, bool capture, CapturedText& output) {
    // When the output is captured, every report goes into it. Otherwise only the reports that stay
    // with the output do.
    append_on_its_own_line(output,
                           failure_reports(entry, failures, capture ? ReportPart::all : ReportPart::with_output));
}

std::unique_ptr<Formatter> make_formatter(OutputFormat format, FormatSettings settings, Console& console) {
    switch (format) {
        case OutputFormat::pretty:
            return pretty_formatter(std::move(settings), console);
        case OutputFormat::terse:
            return terse_formatter(std::move(settings), console);
        case OutputFormat::json:
            return json_formatter(std::move(settings), console);
        case OutputFormat::junit:
            return junit_formatter(std::move(settings), console);
    }
    // Reached only for a value outside the named forms, which then gets the pretty form.
    return pretty_formatter(std::move(settings), console);  // not reached: every form is named
}

}  // namespace testkit::detail
