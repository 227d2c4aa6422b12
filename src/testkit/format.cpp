#include "testkit/format.hpp"

#include <utility>

#include "testkit/forms.hpp"

namespace testkit::detail {

Console& Console::operator<<(std::string_view text) {
    pending_ += text;
    if (pending_.size() >= part_size) flush();
    return *this;
}

void Console::error(std::string_view text) {
    flush();
    err_.write(text);
}

void Console::flush() {
    if (pending_.empty()) return;
    out_.write(pending_);
    pending_.clear();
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
    return pretty_formatter(std::move(settings), console);  // not reached: every form is named
}

}  // namespace testkit::detail
