// Colour and width of vesk's help and failure messages: on a real
// pseudo-terminal (made by script(1)) and through a pipe.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support.hpp"
#include "utf8/internal/utf8.hpp"

namespace {

// Exact escape-wrapped texts the colour cases look for, compared byte for byte.
constexpr std::string_view heading_options = "\x1b[1;4mOptions:\x1b[0m";
constexpr std::string_view bold_timeout = "\x1b[1m--timeout\x1b[0m";
constexpr std::string_view red_error = "\x1b[1;31merror:\x1b[0m";

// Runs vesk with `arguments`, on a terminal `columns` wide or through a pipe;
// returns what it wrote to standard output and standard error together.
std::string vesk_output(const std::vector<std::string>& arguments, bool terminal,
                        const std::vector<std::string>& environment) {
    // Clears the variables that steer colour and width so the outer environment cannot leak in,
    // and sets a TERM that allows colour; env applies its arguments in order, so each case's own
    // settings, appended after, take effect.
    std::vector<std::string> settings = {"-NO_COLOR", "-CLICOLOR_FORCE", "-COLUMNS", "TERM=xterm"};
    settings.insert(settings.end(), environment.begin(), environment.end());
    if (!terminal) {
        const test_support::ProcessResult result = shell_tests::run(VESK_PROGRAM, arguments, {.environment = settings});
        // Through a pipe the two streams arrive apart and are joined, output first.
        return result.out + result.err;
    }
    const auto script = shell_tests::find_program("script");
    // Empty when script is missing; both tests check for it before calling.
    if (!script) return {};
    // stty sizes the pseudo-terminal to 40 columns before exec, which is the width the wrapped
    // cases check against.
    std::string command = "stty cols 40 rows 60; exec " + std::string(VESK_PROGRAM);
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    const test_support::ProcessResult result =
        shell_tests::run(*script, {"-qec", command, "/dev/null"}, {.environment = settings});
    // On the terminal both streams share the pseudo-terminal, so out already holds them together.
    return result.out;
}

std::size_t widest_line(std::string_view text) {
    std::size_t widest = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto end = std::min(text.find('\n', at), text.size());
        // Widths come from vesk::utf8::count_steps over each line, not from byte counts.
        widest = std::max(widest, vesk::utf8::count_steps(text.substr(at, end - at)));
        at = end + 1;
    }
    return widest;
}

std::string words_of(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const bool space = c == ' ' || c == '\n';
        // Runs of spaces and newlines become one space and leading ones vanish, so "a\n  b" gives
        // "a b" and rewrapped help compares equal to the unwrapped help.
        if (space && (out.empty() || out.back() == ' ')) continue;
        out += space ? ' ' : c;
    }
    return out;
}

TEST(Terminal, ColourAndWidthFollowTheStreamAndTheEnvironment) {
    if (!shell_tests::find_program("script")) SHELL_TESTS_MISSING("script");
    const std::string plain = vesk_output({"poll", "--help"}, false, {});
    ASSERT_NE(plain.find("\nOptions:\n"), std::string::npos) << plain;
    // Help no wider than 40 would pass the wrapping checks without any wrapping.
    ASSERT_GT(widest_line(plain), 40U) << "the case needs a help wider than the terminal";

    struct Case {
        std::string_view name;
        bool terminal;
        std::vector<std::string> environment;
        bool colour;
        bool wrapped;
    };
    const std::vector<Case> cases = {
        {"a terminal", true, {}, true, true},
        {"a pipe", false, {}, false, false},
        {"NO_COLOR set", true, {"NO_COLOR=1"}, false, true},
        {"NO_COLOR empty", true, {"NO_COLOR="}, true, true},
        {"TERM=dumb", true, {"TERM=dumb"}, false, true},
        {"CLICOLOR_FORCE=1 through a pipe", false, {"CLICOLOR_FORCE=1"}, true, false},
        {"CLICOLOR_FORCE=0 through a pipe", false, {"CLICOLOR_FORCE=0"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shown = vesk_output({"poll", "--help"}, c.terminal, c.environment);
        // Colour is judged only by whether ESC '[' appears anywhere.
        EXPECT_EQ(shown.find("\x1b[") != std::string::npos, c.colour) << shown;
        if (c.colour) {
            EXPECT_NE(shown.find(heading_options), std::string::npos) << shown;
            EXPECT_NE(shown.find(bold_timeout), std::string::npos) << shown;
        }
        const std::string text = shell_tests::without_escapes(shown);
        if (c.wrapped) {
            EXPECT_LE(widest_line(text), 40U) << text;
            // Line breaks differ once the text is wrapped, so only the width and the word sequence
            // are compared.
            EXPECT_EQ(words_of(text), words_of(plain));
        } else {
            EXPECT_EQ(text, plain);
        }
    }
}

// A refused command line: "error:" in red on a terminal, plain through a pipe.
TEST(Terminal, ErrorLeadIsRedOnATerminalOnly) {
    if (!shell_tests::find_program("script")) SHELL_TESTS_MISSING("script");
    const std::string on_terminal = vesk_output({"foobar"}, true, {});
    EXPECT_TRUE(on_terminal.starts_with(red_error)) << on_terminal;
    EXPECT_NE(on_terminal.find("\x1b[1m'foobar'\x1b[0m"), std::string::npos) << on_terminal;
    const std::string through_pipe = vesk_output({"foobar"}, false, {});
    EXPECT_TRUE(through_pipe.starts_with("error: unrecognized subcommand 'foobar'\n")) << through_pipe;
    // Stripping also removes the carriage returns the pseudo-terminal puts before newlines, which
    // leaves exactly the pipe's text.
    EXPECT_EQ(shell_tests::without_escapes(on_terminal), through_pipe);
}

}  // namespace
