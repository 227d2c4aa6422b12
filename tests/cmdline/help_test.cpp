/*
 * Checks the exact help screens of the fixture grammar: the root screen, a subcommand's, a command
 * with a trailing list, a command that needs a subcommand, and a screen reached through the help
 * subcommand. help_of runs fixture::parse on the words and returns the message of the error the
 * parse must end in, so each screen is compared whole against one string. render_help,
 * render_usage and render_version are also called on fixture::tool() directly, and their text must
 * match what parsing shows.
 */
#include <gtest/gtest.h>

#include "cmdline/error.hpp"
#include "cmdline/help.hpp"
#include "fixture_grammar.hpp"

namespace {

std::string help_of(std::vector<std::string_view> words) {
    auto result = fixture::parse(std::move(words));
    // A parse that succeeds has no error to read, so the test fails here and the empty string
    // returned next fails the caller's comparison too.
    EXPECT_FALSE(result);
    if (result) return {};
    // Asked for, or shown for a command line with nothing to do.
    EXPECT_TRUE(result.error().is_request() || result.error().kind == cmdline::ErrorKind::help_on_empty);
    return result.error().message;
}

TEST(Help, TopLevelListsVisibleSubcommandsThenHelp) {
    const std::string expected =
        "A tool for tests\n"
        "\n"
        "Usage: tool [COMMAND]\n"
        "\n"
        "Commands:\n"
        "  greet          Greet someone\n"
        "  count          Count to a number\n"
        "  note           Take a note\n"
        "  group          Manage the group\n"
        "  pick           Pick a colour\n"
        "  help           Print this message or the help of the given subcommand(s)\n"
        "\n"
        "Options:\n"
        "  -h, --help     Print help\n"
        "  -V, --version  Print version\n";
    EXPECT_EQ(help_of({"--help"}), expected);
    // No words at all gives the same screen as "--help", through the help_on_empty error that
    // help_of accepts.
    EXPECT_EQ(help_of({}), expected);
    // Rendering without parsing must give the very text that parsing shows.
    EXPECT_EQ(cmdline::render_help(fixture::tool()), expected);
}

TEST(Help, SubcommandShowsArgumentsOptionsAndDefaultsButNotHiddenOnes) {
    EXPECT_EQ(help_of({"greet", "-h"}),
              "Greet someone\n"
              "\n"
              "Usage: tool greet [OPTIONS] <NAME> [GREETING]\n"
              "\n"
              "Arguments:\n"
              "  <NAME>\n"
              "  [GREETING]           [default: hello]\n"
              "\n"
              "Options:\n"
              "      --loud           Shout it\n"
              "      --times <TIMES>  How often [default: 1]\n"
              "  -s, --style <STYLE>  Wording style\n"
              "  -h, --help           Print help\n");
}

TEST(Help, TrailingListsAliasesAndRequiredSubcommands) {
    EXPECT_EQ(help_of({"note", "--help"}),
              "Take a note\n"
              "\n"
              "Usage: tool note [OPTIONS] <ID> [WORDS]...\n"
              "\n"
              "Arguments:\n"
              "  <ID>\n"
              "  [WORDS]...\n"
              "\n"
              "Options:\n"
              "      --file <FILE>  Read the note from a file\n"
              "      --all\n"
              "  -h, --help         Print help\n");
    // "group" given alone shows its help, and its usage marks the subcommand as required with
    // <COMMAND> rather than [COMMAND].
    EXPECT_EQ(help_of({"group"}),
              "Manage the group\n"
              "\n"
              "Usage: tool group <COMMAND>\n"
              "\n"
              "Commands:\n"
              "  add         Add an item\n"
              "  remove      Remove an item\n"
              "  help        Print this message or the help of the given subcommand(s)\n"
              "\n"
              "Options:\n"
              "  -h, --help  Print help\n");
    // "rm" reaches the remove command through the help subcommand, and the usage line names it
    // "remove", not by the word that was typed.
    EXPECT_EQ(help_of({"help", "group", "rm"}),
              "Remove an item\n"
              "\n"
              "Usage: tool group remove [OPTIONS] [ITEM]\n"
              "\n"
              "Arguments:\n"
              "  [ITEM]\n"
              "\n"
              "Options:\n"
              "      --all\n"
              "  -h, --help  Print help\n");
}

TEST(Help, UsageAndVersionOfARootCommand) {
    const cmdline::Command tool = fixture::tool();
    EXPECT_EQ(cmdline::render_usage(tool), "Usage: tool [COMMAND]");
    // The version text ends in a newline; the usage line above does not.
    EXPECT_EQ(cmdline::render_version(tool), "tool 2.0\n");
}

}  // namespace
