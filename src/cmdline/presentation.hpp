#pragma once
// How help and failure messages are shown on a terminal: colour and width.
//
// The parser and the help renderer produce plain text, the same everywhere,
// so that scripts and tests see stable text. A front end that writes to a
// terminal passes that text through present(), which reads the layout that
// help.hpp produces (headings, rows with their text column, usage lines,
// "error:" leads) and styles and wraps it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cmdline {

struct Presentation {
    bool colour = false;
    std::size_t width = 0;  // wrap at this many columns; 0 never wraps
};

// What a front end knows about the stream it writes to and about its
// environment (each variable absent when unset).
struct StreamFacts {
    bool is_terminal = false;
    std::size_t columns = 0;  // the terminal's width, 0 when unknown
    std::optional<std::string_view> no_color{};
    std::optional<std::string_view> term{};
    std::optional<std::string_view> clicolor_force{};
};

// Colour on a terminal unless NO_COLOR is non-empty or TERM is "dumb";
// CLICOLOR_FORCE (non-empty, not "0") asks for colour anywhere, but a
// non-empty NO_COLOR still wins. Wrapping only on a terminal of known width.
[[nodiscard]] Presentation presentation_for(const StreamFacts& facts);

// `message` (a help screen, a failure message or a version line) styled and
// wrapped; unchanged with the default Presentation. Section headings are bold
// and underlined, option names, subcommand names and other literals bold,
// "error:" bold red. Help texts wrap with their continuation lines under
// their column, or, when the column leaves too little room, on lines of their
// own below the label.
[[nodiscard]] std::string present(std::string_view message, const Presentation& presentation);

}  // namespace cmdline
