// Colour and width for a descriptor, from one call: the width from COLUMNS or
// the terminal, never wider than is readable, and the environment given by
// the caller.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "cmdline/presentation.hpp"

namespace {

using cmdline::Presentation;

// Each row feeds presentation_for facts directly, so no descriptor or environment is read. The
// rows trace the rules: a usable COLUMNS wins over the terminal's columns, and either is capped at
// 100. A COLUMNS that is not a positive number that fits falls back to the terminal's columns;
// that covers letters, zero, empty, negative and twenty digits. "+060" reads as 60, so a leading
// plus and zeros are accepted. A stream that is not a terminal gets width 0 even with COLUMNS set.
TEST(TerminalWidth, ComesFromColumnsOrTheTerminalAndIsCapped) {
    struct Case {
        std::string_view name;
        cmdline::StreamFacts facts;
        std::size_t width;
    };
    const Case cases[] = {
        {"today's default", {.is_terminal = true, .columns = 80}, 80},
        {"exactly readable", {.is_terminal = true, .columns = 100}, 100},
        {"very wide terminal", {.is_terminal = true, .columns = 300}, 100},
        {"COLUMNS over the terminal", {.is_terminal = true, .columns = 80, .columns_variable = "60"}, 60},
        {"COLUMNS without a known width", {.is_terminal = true, .columns_variable = "70"}, 70},
        {"COLUMNS is capped too", {.is_terminal = true, .columns = 80, .columns_variable = "250"}, 100},
        {"COLUMNS not a number", {.is_terminal = true, .columns = 80, .columns_variable = "wide"}, 80},
        {"COLUMNS zero", {.is_terminal = true, .columns = 80, .columns_variable = "0"}, 80},
        {"COLUMNS empty", {.is_terminal = true, .columns = 80, .columns_variable = ""}, 80},
        {"COLUMNS negative", {.is_terminal = true, .columns = 80, .columns_variable = "-5"}, 80},
        {"COLUMNS absurd", {.is_terminal = true, .columns = 80, .columns_variable = "99999999999999999999"}, 80},
        {"COLUMNS of seven digits is capped too",
         {.is_terminal = true, .columns = 80, .columns_variable = "1000000"},
         100},
        {"COLUMNS read as any number is", {.is_terminal = true, .columns = 80, .columns_variable = "+060"}, 60},
        {"a pipe keeps plain text", {.columns = 80, .columns_variable = "60"}, 0},
    };
    for (const Case& each : cases) {
        // Names the row in any failure, since every row shares one EXPECT.
        SCOPED_TRACE(each.name);
        EXPECT_EQ(cmdline::presentation_for(each.facts).width, each.width);
    }
}

// A pseudo-terminal of a given size, both ends closed at the end.
class PseudoTerminal {
public:
    // Any failing step returns early and leaves side_ at -1, which the tests read as no
    // pseudo-terminal. The window size is set on the side end, the one handed to terminal_style;
    // the tests read only its column count.
    explicit PseudoTerminal(unsigned short columns) {
        // O_NOCTTY keeps the new terminal from becoming the test process's controlling terminal.
        main_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        // Both grantpt and unlockpt must succeed before the side end's name can be opened.
        if (main_ < 0 || ::grantpt(main_) != 0 || ::unlockpt(main_) != 0) return;
        const char* name = ::ptsname(main_);
        if (name == nullptr) return;
        side_ = ::open(name, O_RDWR | O_NOCTTY);
        winsize size{.ws_row = 40, .ws_col = columns, .ws_xpixel = 0, .ws_ypixel = 0};
        // The size is set only when the side end opened, so a failed open leaves descriptor() at
        // -1.
        if (side_ >= 0) ::ioctl(side_, TIOCSWINSZ, &size);
    }
    // Each end is closed only if it was opened, so a partly built object is torn down without
    // closing -1.
    ~PseudoTerminal() {
        if (side_ >= 0) ::close(side_);
        if (main_ >= 0) ::close(main_);
    }
    // Copying is deleted because a copy would close the same two descriptors a second time.
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Returns -1 when any step of construction failed.
    [[nodiscard]] int descriptor() const { return side_; }

private:
    int main_ = -1;
    int side_ = -1;
};

// The lambda owns the map, moved into its capture, so the lookup keeps working after the caller's
// map is gone. The string_view it returns points into that owned map. An absent name gives
// nullopt, so an unset variable differs from one set to an empty string.
cmdline::EnvironmentLookup environment(std::map<std::string, std::string> variables) {
    return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string_view> {
        const auto found = variables.find(std::string(name));
        if (found == variables.end()) return std::nullopt;
        return found->second;
    };
}

// On a 132-column terminal, the width is capped at 100 unless COLUMNS names a smaller one.
// NO_COLOR or TERM=dumb turn colour off but leave the width as it was.
TEST(TerminalStyle, ReadsTheDescriptorAndTheGivenEnvironment) {
    const PseudoTerminal terminal(132);
    // Where no pseudo-terminal can be opened, the test is skipped rather than failed.
    if (terminal.descriptor() < 0) GTEST_SKIP() << "no pseudo-terminal";
    struct Case {
        std::string_view name;
        std::map<std::string, std::string> variables;
        Presentation expected;
    };
    const Case cases[] = {
        {"wide terminal", {{"TERM", "xterm"}}, {true, 100}},
        {"COLUMNS", {{"TERM", "xterm"}, {"COLUMNS", "50"}}, {true, 50}},
        {"NO_COLOR", {{"TERM", "xterm"}, {"NO_COLOR", "1"}}, {false, 100}},
        {"TERM=dumb", {{"TERM", "dumb"}}, {false, 100}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const Presentation chosen = cmdline::terminal_style(terminal.descriptor(), environment(each.variables));
        EXPECT_EQ(chosen.colour, each.expected.colour);
        EXPECT_EQ(chosen.width, each.expected.width);
    }
    // With a 60-column terminal and no variables at all, the width comes from the terminal itself,
    // below the cap.
    const PseudoTerminal narrow(60);
    EXPECT_EQ(cmdline::terminal_style(narrow.descriptor(), environment({})).width, 60U);
}

// A pipe is not a terminal, so the width is 0 and colour is off even with TERM=xterm.
// CLICOLOR_FORCE turns colour on but still gives no width.
TEST(TerminalStyle, APipeIsPlainUnlessColourIsForced) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const Presentation plain = cmdline::terminal_style(ends[1], environment({{"TERM", "xterm"}, {"COLUMNS", "50"}}));
    const Presentation forced = cmdline::terminal_style(ends[1], environment({{"CLICOLOR_FORCE", "1"}}));
    ::close(ends[0]);
    ::close(ends[1]);
    // Both results were taken before the ends were closed; only their fields are checked here.
    EXPECT_FALSE(plain.colour);
    EXPECT_EQ(plain.width, 0U);
    EXPECT_TRUE(forced.colour);
    EXPECT_EQ(forced.width, 0U);
}

}  // namespace
