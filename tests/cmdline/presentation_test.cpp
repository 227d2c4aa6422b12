// Colour and width of help and failure messages on a terminal.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cmdline/help.hpp"
#include "cmdline/presentation.hpp"
#include "fixture_grammar.hpp"

namespace {

using cmdline::present;
using cmdline::Presentation;

// Runs the fixture grammar on the words and expects it to fail, since help, version and usage
// errors all arrive as failures. It checks that the failure's message string equals the plain
// rendering of its document, then returns the document. A parse that succeeds is reported as a
// test failure and yields an empty Document, so the caller's comparisons still run.
cmdline::Document message_of(std::vector<std::string_view> words) {
    auto result = fixture::parse(std::move(words));
    EXPECT_FALSE(result);
    // Returning here keeps result.error() from being read on a success.
    if (result) return {};
    // Pins the message string a caller would print to the document that present() renders, so the
    // later comparisons against plain_text also cover that string.
    EXPECT_EQ(cmdline::plain_text(result.error().document), result.error().message);
    return result.error().document;
}

// Copies text but drops each run from an escape byte through the next 'm', the form that ends the
// style sequences in these tests. For example, "\x1b[1mtool\x1b[0m" becomes "tool".
std::string without_escapes(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\x1b') {
            // Moving to the 'm' and letting the loop's ++at step past it drops the terminator as
            // well.
            at = text.find('m', at);
            continue;
        }
        out += text[at];
    }
    return out;
}

// Help screens and failures of every layout the parser produces.
const std::vector<std::vector<std::string_view>> command_lines = {
    {},       {"greet", "-h"}, {"note", "--help"}, {"group"}, {"group", "remove", "-h"}, {"help", "help"},
    {"nope"}, {"greet"},       {"count", "x"},     {"pick"},  {"greet", "--lod"},        {"--version"},
};

// With default settings, every help screen and failure in command_lines must come out exactly as
// plain_text gives it. So nothing is styled or wrapped unless a Presentation asks for it.
TEST(Presentation, DefaultLeavesEveryMessageAsItIs) {
    for (const auto& words : command_lines) {
        const cmdline::Document message = message_of(words);
        EXPECT_EQ(present(message, {}), cmdline::plain_text(message));
    }
}

// Colour only adds escape sequences: without them the text is the plain one.
TEST(Presentation, ColourOnlyAddsEscapes) {
    for (const auto& words : command_lines) {
        const cmdline::Document message = message_of(words);
        // Colour is on but width is left at its default. If the stripped string equals the plain
        // text byte for byte, no character was moved, added or wrapped.
        const std::string coloured = present(message, {.colour = true});
        EXPECT_EQ(without_escapes(coloured), cmdline::plain_text(message));
    }
}

TEST(Presentation, StylesHeadingsNamesAndTheErrorLead) {
    // Each fragment carries its own indentation and line end, so the padding is checked too. It
    // comes from the unstyled label widths: "--loud" plus 11 spaces fills 17 columns, the same as
    // "--times <TIMES>" plus 2, even though escape bytes surround "--loud".
    const std::string help = present(message_of({"greet", "-h"}), {.colour = true});
    for (const std::string_view part : {
             "\x1b[1;4mUsage:\x1b[0m \x1b[1mtool\x1b[0m \x1b[1mgreet\x1b[0m [OPTIONS] <NAME> [GREETING]\n",
             "\n\x1b[1;4mArguments:\x1b[0m\n  <NAME>\n",
             "\n\x1b[1;4mOptions:\x1b[0m\n      \x1b[1m--loud\x1b[0m           Shout it\n",
             "      \x1b[1m--times\x1b[0m <TIMES>  How often [default: 1]\n",
             "  \x1b[1m-s\x1b[0m, \x1b[1m--style\x1b[0m <STYLE>  Wording style\n",
         }) {
        // Printing the fragment and the whole help makes a failing check show what was looked for
        // and where.
        EXPECT_NE(help.find(part), std::string::npos) << part << "\n" << help;
    }
    const std::string top = present(message_of({}), {.colour = true});
    // In the top-level listing, subcommand names are styled like option names. They are padded to
    // one column ("greet" plus 10 spaces) measured without the escapes.
    EXPECT_NE(top.find("\n  \x1b[1mgreet\x1b[0m          Greet someone\n"), std::string::npos) << top;

    const std::string failure = present(message_of({"greet", "--lod"}), {.colour = true});
    // The lead "error:" gets its own sequence, distinct from the heading one. The quoted word is
    // styled with its quotes inside the styled span.
    EXPECT_TRUE(failure.starts_with("\x1b[1;31merror:\x1b[0m unexpected argument \x1b[1m'--lod'\x1b[0m found\n"))
        << failure;
    EXPECT_NE(failure.find("try \x1b[1m'--help'\x1b[0m.\n"), std::string::npos) << failure;
}

// One option whose help is ten words, long enough to wrap at 50 columns, and one required
// positional. Both the wrapping test and the structure test use these.
constexpr cmdline::Argument wrap_arguments[] = {
    {.id = "mode",
     .long_name = "mode",
     .value_name = "MODE",
     .help = "one two three four five six seven eight nine ten"},
    {.id = "name", .value_name = "NAME", .required = true},
};

TEST(Presentation, WrapsUnderTheColumnOrBelowTheLabelWhenNarrow) {
    const cmdline::Command command{.name = "wrap",
                                   .about = "Wraps its help texts under their column when the terminal is narrow",
                                   .arguments = wrap_arguments};
    const cmdline::Command* const path[] = {&command};
    // The path runs from the root to the shown command; here it has only the one table-defined
    // command, which also gives the usage name.
    const cmdline::Document help = cmdline::help_document(path, command.name);
    // At width 50 the label column is 21 wide (6 spaces, "--mode <MODE>", 2 spaces), leaving 29.
    // "one two three four five six" is 27 characters, and adding " seven" would make 33, so the
    // rest moves to a line indented 21. The about text breaks after "when the" at 48 characters,
    // since " terminal" would reach 57.
    EXPECT_EQ(present(help, {.width = 50}),
              "Wraps its help texts under their column when the\n"
              "terminal is narrow\n"
              "\n"
              "Usage: wrap [OPTIONS] <NAME>\n"
              "\n"
              "Arguments:\n"
              "  <NAME>\n"
              "\n"
              "Options:\n"
              "      --mode <MODE>  one two three four five six\n"
              "                     seven eight nine ten\n"
              "  -h, --help         Print help\n");
    // 21 columns of labels leave fewer than 20 for the text.
    EXPECT_EQ(present(help, {.width = 40}),
              "Wraps its help texts under their column\n"
              "when the terminal is narrow\n"
              "\n"
              "Usage: wrap [OPTIONS] <NAME>\n"
              "\n"
              "Arguments:\n"
              "  <NAME>\n"
              "\n"
              "Options:\n"
              "      --mode <MODE>\n"
              "          one two three four five six\n"
              "          seven eight nine ten\n"
              "  -h, --help\n"
              "          Print help\n");
    // Wide enough: nothing changes.
    EXPECT_EQ(present(help, {.width = 200}), cmdline::render_help(command));
}

// Styles come from what a piece is, never from what the text looks like: a
// definition's text that reads like a heading, a usage line or a failure
// stays plain, and the real ones keep their styles.
TEST(Presentation, StylesFollowTheStructureNotTheText) {
    // The about text holds lines shaped like an error lead, a heading and a usage line. Styling by
    // text shape would wrongly colour them.
    const cmdline::Command command{
        .name = "odd", .about = "error: 'quoted' words\nNotes:\nUsage: as you like", .arguments = wrap_arguments};
    const cmdline::Command* const path[] = {&command};
    // The document gets colour with no width, so only styling can differ from the plain help.
    const std::string help = present(cmdline::help_document(path, "odd"), {.colour = true});
    // The about lines come out with no escape bytes at all. The real usage line after the blank
    // line still gets its heading and name styles.
    EXPECT_TRUE(
        help.starts_with("error: 'quoted' words\nNotes:\nUsage: as you like\n\n"
                         "\x1b[1;4mUsage:\x1b[0m \x1b[1modd\x1b[0m [OPTIONS] <NAME>\n"))
        << help;
    // The option labels from wrap_arguments stay styled, so plain about text does not switch
    // styling off for what follows.
    EXPECT_NE(help.find("\n\x1b[1;4mOptions:\x1b[0m\n      \x1b[1m--mode\x1b[0m <MODE>  one two"), std::string::npos)
        << help;
}

// A failure wraps under the text after "error:", its usage line under the
// program's name.
TEST(Presentation, WrapsFailuresUnderTheirLead) {
    // At width 30, "error: unexpected argument" is 26 characters, and " '--lod'" would reach 34.
    // So "'--lod' found" goes to column 7, under the text after "error: ". The usage continues
    // under column 7 after "Usage: tool". "For more information, try '--help'." would be 35
    // characters, and its second line starts at column 0.
    EXPECT_EQ(present(message_of({"greet", "--lod"}), {.width = 30}),
              "error: unexpected argument\n"
              "       '--lod' found\n"
              "\n"
              "  tip: a similar argument\n"
              "  exists: '--loud'\n"
              "\n"
              "Usage: tool greet [OPTIONS]\n"
              "       <NAME> [GREETING]\n"
              "\n"
              "For more information, try\n"
              "'--help'.\n");
}

// presentation_for turns facts about the output stream and the environment into a Presentation of
// colour and width.
TEST(Presentation, ChosenFromTheStreamAndTheEnvironment) {
    struct Case {
        std::string_view name;
        cmdline::StreamFacts facts;
        Presentation expected;
    };
    // What these cases require is as follows. Colour needs a terminal unless CLICOLOR_FORCE is set
    // to something other than "0", and that setting beats TERM=dumb. TERM=dumb alone turns colour
    // off. A non-empty NO_COLOR turns it off and beats CLICOLOR_FORCE, while an empty NO_COLOR is
    // ignored. Width is the reported columns only on a terminal; a pipe gets 0 even when columns
    // are known.
    const std::vector<Case> cases = {
        {"terminal", {.is_terminal = true, .columns = 90, .term = "xterm"}, {true, 90}},
        {"terminal without TERM", {.is_terminal = true, .columns = 90}, {true, 90}},
        {"terminal of unknown width", {.is_terminal = true, .term = "xterm"}, {true, 0}},
        {"pipe", {.columns = 90, .term = "xterm"}, {false, 0}},
        {"NO_COLOR", {.is_terminal = true, .columns = 90, .no_color = "1", .term = "xterm"}, {false, 90}},
        {"NO_COLOR empty", {.is_terminal = true, .columns = 90, .no_color = "", .term = "xterm"}, {true, 90}},
        {"TERM=dumb", {.is_terminal = true, .columns = 90, .term = "dumb"}, {false, 90}},
        {"CLICOLOR_FORCE through a pipe", {.term = "dumb", .clicolor_force = "1"}, {true, 0}},
        {"CLICOLOR_FORCE=0", {.term = "xterm", .clicolor_force = "0"}, {false, 0}},
        {"NO_COLOR beats CLICOLOR_FORCE", {.is_terminal = true, .no_color = "1", .clicolor_force = "1"}, {false, 0}},
    };
    for (const Case& c : cases) {
        // Names the case in any failure, since the checks themselves are the same for all cases.
        SCOPED_TRACE(c.name);
        const Presentation chosen = cmdline::presentation_for(c.facts);
        EXPECT_EQ(chosen.colour, c.expected.colour);
        EXPECT_EQ(chosen.width, c.expected.width);
    }
}

}  // namespace
