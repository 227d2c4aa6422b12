#pragma once
// Messages as styled pieces: what help screens and failure messages are made
// of before they become text.
//
// The help renderer and a failure's data each produce a Document once. The
// plain text (what the parser returns as a message), the coloured and wrapped
// text of a terminal and the roff of the manual page are views of it, so no
// view ever reads the finished text back to find its structure.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cmdline {

// What a piece of text is, which is all a view needs to style it.
enum class Role : std::uint8_t {
    plain,
    heading,      // a section's heading and the "Usage:" lead
    literal,      // typed as it is: names of options and subcommands, quoted words
    placeholder,  // stands for a value: "<ID>", "[OPTIONS]"
    error_label,  // the "error:" lead of a failure
};

struct Span {
    Role role = Role::plain;
    std::string text{};

    bool operator==(const Span&) const = default;
};

// One line of a message: `spans` from column `indent`. When a view wraps it,
// the following lines start at column `hang`. A row of a list ("  LABEL
// TEXT") has its label in `spans`, never wrapped, and its text in `text`,
// from column `column`; a row without text is its label alone. A line break
// in a row's text starts the next line of the text at column `hang`.
struct Line {
    std::size_t indent = 0;
    std::vector<Span> spans{};
    std::size_t hang = 0;
    std::size_t column = 0;
    std::vector<Span> text{};

    bool operator==(const Line&) const = default;
};

// A whole message, line by line; a message that ends with a line break ends
// with an empty line.
using Document = std::vector<Line>;

// The plain views: the spans' texts one after the other, and the lines joined
// by line breaks with their indents and the padding of rows.
[[nodiscard]] std::string plain_text(std::span<const Span> spans);
[[nodiscard]] std::string plain_text(const Line& line);
[[nodiscard]] std::string plain_text(const Document& document);

// `text` as a document of plain lines, one for each line of the text.
[[nodiscard]] Document plain_document(std::string_view text);

}  // namespace cmdline
