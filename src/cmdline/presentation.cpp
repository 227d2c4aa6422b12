#include "cmdline/presentation.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "utf8/decimal.hpp"
#include "utf8/internal/utf8.hpp"

namespace cmdline {
namespace {

constexpr std::string_view reset_style = "\x1b[0m";

// A help text given less room than this beside its label goes below it instead,
// indented this far.
constexpr std::size_t least_text_width = 20;
constexpr std::size_t text_below_indent = 10;

std::string_view style_of(Role role) {
    switch (role) {
        case Role::plain:
        case Role::placeholder:
            return {};
        case Role::heading:
            return "\x1b[1;4m";
        case Role::literal:
            return "\x1b[1m";
        case Role::error_label:
            return "\x1b[1;31m";
    }
    return {};
}

// Columns taken on a terminal: one per character. The texts shown are
// well-formed, since messages show users' words escaped.
std::size_t columns_of(std::string_view text) { return vesk::utf8::count_steps(text); }

// Part of a span that belongs to one word.
struct Piece {
    Role role;
    std::string_view text;
};

// The text between two spaces, possibly across spans.
struct Word {
    std::vector<Piece> pieces;
    std::size_t width = 0;
    bool starts_line = false;  // it follows a line break of a row's text
};

// The words of `spans`; with `breaks`, a line break ends a word too, and
// the next one starts a line.
std::vector<Word> words_of(const SpanRange& spans, bool breaks) {
    std::vector<Word> words(1);
    const std::string_view ends = breaks ? std::string_view(" \n") : std::string_view(" ");
    for (const Span span : spans) {
        std::string_view text = span.text;
        while (true) {
            const std::size_t end = text.find_first_of(ends);
            const std::string_view part = text.substr(0, end);
            if (!part.empty()) {
                words.back().pieces.push_back({span.role, part});
                words.back().width += columns_of(part);
            }
            if (end == std::string_view::npos) break;
            words.emplace_back().starts_line = text[end] == '\n';
            text.remove_prefix(end + 1);
        }
    }
    return words;
}

class Presenter {
public:
    explicit Presenter(const Presentation& presentation) : presentation_(presentation) {}

    std::string run(const Document& document) {
        for (std::size_t at = 0; at < document.size(); ++at) {
            if (at != 0) out_ += '\n';
            line(document[at]);
        }
        return std::move(out_);
    }

private:
    const Presentation& presentation_;
    std::string out_;
    std::size_t column_ = 0;

    void line(const Line& line) {
        out_.append(line.indent, ' ');
        if (line.column == 0 && line.text.empty()) {
            flow(line.spans, line.indent, line.hang, false);
            return;
        }
        // A row: the label as it is, the text wrapped under its column or below the label.
        for (const Span span : line.spans) styled(span.role, span.text);
        if (line.text.empty()) return;
        if (presentation_.width != 0 && line.column + least_text_width > presentation_.width) {
            out_ += '\n';
            out_.append(text_below_indent, ' ');
            flow(line.text, text_below_indent, text_below_indent, true);
            return;
        }
        // The column counts bytes, as the plain text pads the label.
        const std::size_t label_end = line.indent + line.spans.text_size();
        out_.append(line.column > label_end ? line.column - label_end : 0, ' ');
        flow(line.text, line.column, line.hang, true);
    }

    // Each non-space run of a span styled on its own, so that a line break
    // or a space never carries a style.
    void styled(Role role, std::string_view text) {
        const std::string_view style = presentation_.colour ? style_of(role) : std::string_view();
        while (true) {
            const std::size_t space = text.find(' ');
            const std::string_view part = text.substr(0, space);
            if (!style.empty() && !part.empty()) {
                out_ += style;
                out_ += part;
                out_ += reset_style;
            } else {
                out_ += part;
            }
            if (space == std::string_view::npos) break;
            out_ += ' ';
            text.remove_prefix(space + 1);
        }
    }

    // Appends the spans word by word from `column`, one space between words
    // as in the text; a word that would pass the width starts a new line
    // indented by `hang`, and so does one after a line break of a row's text
    // (`breaks`).
    void flow(const SpanRange& spans, std::size_t column, std::size_t hang, bool breaks) {
        column_ = column;
        bool first = true;
        for (const Word& word : words_of(spans, breaks)) {
            if (word.starts_line) {
                out_ += '\n';
                out_.append(hang, ' ');
                column_ = hang;
            } else if (!first) {
                if (presentation_.width != 0 && column_ + 1 + word.width > presentation_.width && column_ > hang) {
                    out_ += '\n';
                    out_.append(hang, ' ');
                    column_ = hang;
                } else {
                    out_ += ' ';
                    ++column_;
                }
            }
            first = false;
            for (const Piece& piece : word.pieces) styled(piece.role, piece.text);
            column_ += word.width;
        }
    }
};

}  // namespace

Presentation presentation_for(const StreamFacts& facts) {
    const auto set = [](const std::optional<std::string_view>& value) { return value && !value->empty(); };
    Presentation presentation;
    if (set(facts.no_color)) {
        presentation.colour = false;
    } else if (set(facts.clicolor_force) && *facts.clicolor_force != "0") {
        presentation.colour = true;
    } else {
        presentation.colour = facts.is_terminal && facts.term != "dumb";
    }
    std::size_t width = facts.columns;
    if (facts.columns_variable) {
        // A positive decimal number; anything else leaves the terminal's width.
        const auto number = vesk::utf8::read_decimal<std::size_t>(*facts.columns_variable);
        if (number.fault == vesk::utf8::DecimalFault::none && number.value > 0) width = number.value;
    }
    presentation.width = facts.is_terminal ? std::min(width, readable_width) : 0;
    return presentation;
}

Presentation terminal_style(int fd, const EnvironmentLookup& environment) {
    StreamFacts facts{.is_terminal = ::isatty(fd) == 1,
                      .no_color = environment("NO_COLOR"),
                      .term = environment("TERM"),
                      .clicolor_force = environment("CLICOLOR_FORCE"),
                      .columns_variable = environment("COLUMNS")};
    winsize size{};
    if (facts.is_terminal && ::ioctl(fd, TIOCGWINSZ, &size) == 0) facts.columns = size.ws_col;
    return presentation_for(facts);
}

Presentation terminal_style(int fd) { return terminal_style(fd, process_environment); }

std::string present(const Document& message, const Presentation& presentation) {
    if (!presentation.colour && presentation.width == 0) return plain_text(message);
    return Presenter(presentation).run(message);
}

}  // namespace cmdline
