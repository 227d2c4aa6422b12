#pragma once
// How help and failure messages are shown on a terminal: colour and width.
//
// The parser and the help renderer produce plain text, the same everywhere,
// so that scripts and tests see stable text, and the same message as styled
// pieces (ParseError::document). A front end that writes to a terminal shows
// the pieces through present(), which styles each by its role and wraps the
// lines as their structure says.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cmdline/environment.hpp"
#include "cmdline/styled.hpp"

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
    std::optional<std::string_view> columns_variable{};  // COLUMNS
};

// Help wraps at most this wide, however wide the terminal: longer lines are
// hard to read.
inline constexpr std::size_t readable_width = 100;

// Colour on a terminal unless NO_COLOR is non-empty or TERM is "dumb";
// CLICOLOR_FORCE (non-empty, not "0") asks for colour anywhere, but a
// non-empty NO_COLOR still wins. Wrapping only on a terminal: at COLUMNS when
// it is a positive number, else at the terminal's width when known, and never
// wider than readable_width.
[[nodiscard]] Presentation presentation_for(const StreamFacts& facts);

// The Presentation for writing to descriptor `fd`, from what the system says
// of it (whether it is a terminal, and its width) and from `environment`
// (NO_COLOR, CLICOLOR_FORCE, TERM, COLUMNS). The second form reads the
// process's environment. This is the one call a front end needs.
[[nodiscard]] Presentation terminal_style(int fd, const EnvironmentLookup& environment);
[[nodiscard]] Presentation terminal_style(int fd);

// `message` (a help screen, a failure message or a version line) styled and
// wrapped; its plain text with the default Presentation. Section headings are bold
// and underlined, option names, subcommand names and other literals bold,
// "error:" bold red. Help texts wrap with their continuation lines under
// their column, or, when the column leaves too little room, on lines of their
// own below the label.
[[nodiscard]] std::string present(const Document& message, const Presentation& presentation);

}  // namespace cmdline
