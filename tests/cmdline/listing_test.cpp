// What help and the manual page say of a command's arguments: the labels
// (one renderer, so that help, the manual page and messages agree), the
// usage line, the notes after a help text, help texts of several lines,
// headings and footers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "cmdline/help.hpp"
#include "cmdline/man_page.hpp"
#include "cmdline/parser.hpp"
#include "cmdline/presentation.hpp"
#include "cmdline/record.hpp"
#include "text_checks.hpp"

namespace {

using text_checks::holds;
using text_checks::holds_in_order;

using cmdline::Argument;
using cmdline::ArgumentGroup;
using cmdline::Arity;
using cmdline::Choice;
using cmdline::Command;
using cmdline::ValueCount;
using cmdline::ValueKind;

// The manual page as it reads: without font changes and escapes.
std::string unroffed(std::string_view page) {
    std::string out;
    for (std::size_t at = 0; at < page.size(); ++at) {
        // A font change is three characters, such as "\fB": adding 2 here and the loop's own
        // increment skip all of them, which holds only for one-letter font names.
        if (page.substr(at).starts_with("\\f")) {
            at += 2;
        } else if (page.substr(at).starts_with("\\-")) {
            out += '-';
            ++at;
        } else if (page.substr(at).starts_with("\\&")) {
            // "\&" prints nothing, so both of its characters are skipped and nothing is appended.
            ++at;
        } else {
            out += page[at];
        }
    }
    return out;
}

// The help of `path` asked for on the command line (so that the help
// subcommand's own screen is reachable too).
std::string help_of(const Command& command, std::vector<std::string_view> words) {
    // The command's name goes first so that the words read as a full command line, with the
    // program's name as the first word.
    words.insert(words.begin(), command.name);
    const auto result = cmdline::parse(command, words);
    EXPECT_FALSE(result);
    // On success there is no message, and the empty string makes the caller's comparison fail
    // rather than reading error() of a result that holds none.
    return result ? std::string() : result.error().message;
}

// Names for each value of an argument that takes several, used in order; the arrays are constexpr
// so that constexpr arguments can point at them.
constexpr std::string_view w_h[] = {"W", "H"};
constexpr std::string_view x_y[] = {"X", "Y"};
constexpr std::string_view from_to[] = {"FROM", "TO"};

TEST(Labels, HelpTheManualPageAndMessagesNameArgumentsAlike) {
    struct Row {
        Argument argument;
        std::string_view message;  // as failures name it
        std::string_view listing;  // as help and the manual page list it
    };
    // Each row is one argument, checked as a failure message names it and as help and the manual
    // page list it; the two differ only in brackets for optional positionals and in the short name
    // and the "[no-]" shown in listings.
    const Row rows[] = {
        {{.id = "file", .value_name = "FILE", .required = true}, "<FILE>", "<FILE>"},
        {{.id = "note", .value_name = "NOTE"}, "<NOTE>", "[NOTE]"},
        {{.id = "words", .value_name = "WORDS", .arity = Arity::trailing_list}, "<WORDS>...", "[WORDS]..."},
        {{.id = "style", .long_name = "style", .short_name = 's', .value_name = "STYLE"},
         "--style <STYLE>",
         "-s, --style <STYLE>"},
        {{.id = "x", .short_name = 'x', .value_name = "X"}, "-x <X>", "-x <X>"},
        {{.id = "all", .long_name = "all", .kind = ValueKind::flag()}, "--all", "--all"},
        {{.id = "cache", .long_name = "cache", .kind = ValueKind::flag(), .negatable = true},
         "--cache",
         "--[no-]cache"},
        {{.id = "color", .long_name = "color", .value_name = "WHEN", .bare_value = "always"},
         "--color[=<WHEN>]",
         "--color[=<WHEN>]"},
        {{.id = "tag", .long_name = "tag", .short_name = 't', .value_name = "TAG", .arity = Arity::repeated},
         "--tag <TAG>...",
         "-t, --tag <TAG>..."},
        {{.id = "verbose", .long_name = "verbose", .short_name = 'v', .kind = ValueKind::flag(), .count = true},
         "--verbose...",
         "-v, --verbose..."},
        // Several values for one occurrence: a placeholder each, those past
        // the least in brackets, "..." after the last that must be given
        // when there is no most.
        {{.id = "size",
          .long_name = "size",
          .short_name = 's',
          .value_name = "N",
          .value_count = ValueCount::exactly(2),
          .value_names = w_h},
         "--size <W> <H>",
         "-s, --size <W> <H>"},
        {{.id = "size", .long_name = "size", .value_name = "SIZE", .value_count = ValueCount::exactly(2)},
         "--size <SIZE> <SIZE>",
         "--size <SIZE> <SIZE>"},
        {{.id = "files", .long_name = "files", .value_name = "FILE", .value_count = ValueCount::at_least(1)},
         "--files <FILE>...",
         "--files <FILE>..."},
        {{.id = "files", .long_name = "files", .value_name = "FILE", .value_count = ValueCount::at_least(2)},
         "--files <FILE> <FILE>...",
         "--files <FILE> <FILE>..."},
        {{.id = "group", .long_name = "group", .value_name = "G", .value_count = ValueCount::between(1, 3)},
         "--group <G> [<G>] [<G>]",
         "--group <G> [<G>] [<G>]"},
        {{.id = "range",
          .long_name = "range",
          .value_name = "R",
          .value_count = ValueCount::between(1, 2),
          .value_names = from_to},
         "--range <FROM> [<TO>]",
         "--range <FROM> [<TO>]"},
        // Given again: "..." once after the values, never doubled.
        {{.id = "point",
          .long_name = "point",
          .value_name = "P",
          .arity = Arity::repeated,
          .value_count = ValueCount::exactly(2),
          .value_names = x_y},
         "--point <X> <Y>...",
         "--point <X> <Y>..."},
        {{.id = "files",
          .long_name = "files",
          .value_name = "FILE",
          .arity = Arity::repeated,
          .value_count = ValueCount::at_least(1)},
         "--files <FILE>...",
         "--files <FILE>..."},
        // Positionals, which brackets mark as optional in listings.
        {{.id = "src", .value_name = "SRC", .required = true, .value_count = ValueCount::at_least(1)},
         "<SRC>...",
         "<SRC>..."},
        {{.id = "src", .value_name = "SRC", .value_count = ValueCount::at_least(1)}, "<SRC>...", "[SRC]..."},
        {{.id = "pair", .value_name = "P", .required = true, .value_count = ValueCount::exactly(2), .value_names = x_y},
         "<X> <Y>",
         "<X> <Y>"},
        {{.id = "pair", .value_name = "P", .value_count = ValueCount::exactly(2), .value_names = x_y},
         "<X> <Y>",
         "[X] [Y]"},
        {{.id = "labels", .value_name = "L", .required = true, .value_count = ValueCount::between(1, 2)},
         "<L> [<L>]",
         "<L> [<L>]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.listing));
        EXPECT_EQ(cmdline::display_name(row.argument), row.message);
        // Each row gets a command of its own holding only that argument, so its listing line
        // cannot be confused with another's.
        const Argument arguments[] = {row.argument};
        const Command tool{.name = "tool", .arguments = arguments};
        // Alone on its line: none of them has a help text. An option
        // without a short name lines up with those that have one.
        const bool padded = !row.argument.is_positional() && row.argument.short_name == '\0';
        const std::string help = cmdline::render_help(tool);
        // The label must stand alone between the indent and the newline; that holds because no row
        // sets a help text, so nothing follows the label.
        EXPECT_TRUE(holds(help, "\n  " + std::string(padded ? "    " : "") + std::string(row.listing) + "\n")) << help;
        // The date string only fills the page's header and plays no part in the entries checked.
        const std::string page = cmdline::man_page(tool, "2024-05-06");
        // A manual page entry is ".TP", the label line, then the help line, which is empty here,
        // hence the second newline.
        EXPECT_TRUE(holds(unroffed(page), ".TP\n" + std::string(row.listing) + "\n\n")) << page;
    }
}

// Group members are named by argument id, not by option name.
constexpr std::string_view colour_members[] = {"red", "blue"};
constexpr std::string_view mode_members[] = {"fast", "safe"};
constexpr std::string_view hidden_members[] = {"secret", "open"};
constexpr std::string_view loose_members[] = {"fast", "user"};
constexpr std::string_view positional_members[] = {"file", "red"};

TEST(Usage, NamesWhatMustBeGivenAndTheAlternatives) {
    // Only blue has a short name and safe has only one, which shows how each member is named
    // inside an alternative.
    const Argument red{.id = "red", .long_name = "red", .kind = ValueKind::flag()};
    const Argument blue{.id = "blue", .long_name = "blue", .short_name = 'b', .kind = ValueKind::flag()};
    const Argument fast{.id = "fast", .long_name = "fast", .kind = ValueKind::flag()};
    const Argument safe{.id = "safe", .short_name = 's', .kind = ValueKind::flag()};
    const Argument user{.id = "user", .long_name = "user", .value_name = "USER", .required = true};
    const Argument secret{.id = "secret", .long_name = "secret", .kind = ValueKind::flag(), .hidden = true};
    const Argument open{.id = "open", .long_name = "open", .kind = ValueKind::flag()};
    const Argument file{.id = "file", .value_name = "FILE", .required = true};
    struct Row {
        std::vector<Argument> arguments;
        std::vector<ArgumentGroup> groups;
        std::string_view usage;
    };
    // Each row pairs the arguments and groups of one command with the usage line that it must
    // produce.
    const Row rows[] = {
        // A required option is named, and the others stay behind [OPTIONS].
        {{user, fast, file}, {}, "Usage: tool [OPTIONS] --user <USER> <FILE>"},
        {{user, file}, {}, "Usage: tool --user <USER> <FILE>"},
        // One of a required group; at most one of an exclusive one.
        {{red, blue},
         {{.id = "colour", .members = colour_members, .multiple = false, .required = true}},
         "Usage: tool <--red | --blue>"},
        {{fast, safe, user},
         {{.id = "mode", .members = mode_members, .multiple = false}},
         "Usage: tool --user <USER> [--fast | -s]"},
        {{red, blue}, {{.id = "colour", .members = colour_members, .required = true}}, "Usage: tool <--red | --blue>"},
        // A group that allows every member and needs none says nothing.
        {{fast, safe}, {{.id = "mode", .members = mode_members}}, "Usage: tool [OPTIONS]"},
        // A hidden member is left out; a required member is named in its group only.
        {{secret, open}, {{.id = "doors", .members = hidden_members, .multiple = false}}, "Usage: tool [--open]"},
        {{fast, user},
         {{.id = "loose", .members = loose_members, .required = true}},
         "Usage: tool <--fast | --user <USER>>"},
        // A group with a positional member keeps to the positional's place.
        {{file, red},
         {{.id = "odd", .members = positional_members, .multiple = false}},
         "Usage: tool [OPTIONS] <FILE>"},
        // A hidden required option is not named.
        {{Argument{.id = "key", .long_name = "key", .value_name = "KEY", .required = true, .hidden = true}},
         {},
         "Usage: tool"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.usage));
        const Command tool{.name = "tool", .arguments = row.arguments, .groups = row.groups};
        // The definition must pass its own check first; ASSERT_EQ ends the whole test at the first
        // row that fails it, so no usage line is compared for a definition the library refuses.
        ASSERT_EQ(cmdline::check_definition(tool), std::nullopt);
        EXPECT_EQ(cmdline::render_usage(tool), row.usage);
    }
}

// The help subcommand takes no option but -h: the global options of the
// command above are not its own, in its usage line, its help and its section
// of the manual page.
TEST(Usage, TheHelpSubcommandTakesNoGlobalOptions) {
    // A global option, which subcommands are expected to take as their own; the help subcommand is
    // the exception checked here.
    static constexpr Argument globals[] = {
        {.id = "verbose", .long_name = "verbose", .kind = ValueKind::flag(), .global = true}};
    static constexpr Command subcommands[] = {{.name = "run", .about = "Run it"}};
    static constexpr Command tool{.name = "tool", .arguments = globals, .subcommands = subcommands};
    // "help help" asks the help subcommand for its own screen, which no other word sequence
    // reaches.
    const std::string help = help_of(tool, {"help", "help"});
    EXPECT_TRUE(
        help.starts_with("Print this message or the help of the given subcommand(s)\n\n"
                         "Usage: tool help [COMMAND]...\n"))
        << help;
    // The global option must not show up anywhere on that screen, neither in the usage line nor in
    // the option list.
    EXPECT_FALSE(holds(help, "--verbose")) << help;
    const std::string page = unroffed(cmdline::man_page(tool, "2024-05-06"));
    // In the manual page the help subcommand's section lists Arguments but, unlike run's section
    // below, no global options.
    EXPECT_TRUE(holds(page,
                      ".SS \"tool help\"\nPrint this message or the help of the given subcommand(s)\n.PP\n"
                      "tool help [COMMAND]...\n.PP\nArguments:\n"))
        << page;
    // The run command takes it, and says so in both.
    EXPECT_TRUE(holds(help_of(tool, {"run", "-h"}), "Usage: tool run [OPTIONS]\n"));
    // run's section shows [OPTIONS] and lists the global "--verbose" under its Options with an
    // empty help line.
    EXPECT_TRUE(holds(page, ".SS \"tool run\"\nRun it\n.PP\ntool run [OPTIONS]\n.PP\nOptions:\n.TP\n--verbose\n"))
        << page;
}

// The text of the help's row for `label`, after the padding.
std::string row_text(std::string_view help, std::string_view label) {
    // Walks the help line by line; a last line without a newline ends at the end of the text, and
    // moving past it ends the loop.
    for (std::size_t at = 0; at < help.size();) {
        const std::size_t end = std::min(help.find('\n', at), help.size());
        std::string_view line = help.substr(at, end - at);
        at = end + 1;
        // Drops the indent; on a line of only spaces find_first_not_of gives npos, and min clamps
        // that to the line's size so the whole line is removed.
        line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
        // The label must be followed by a space or by the end of the line, so that it matches only
        // a whole label, never the start of a longer one.
        if (!line.starts_with(label) || (line.size() > label.size() && line[label.size()] != ' ')) continue;
        line.remove_prefix(label.size());
        // Drops the padding between label and text; a label alone on its line therefore yields an
        // empty string.
        line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
        return std::string(line);
    }
    // A value that no row expects, so a missing row fails the comparison with a readable result.
    return "(no row)";
}

// One choice carries help and one does not, which decides how the possible values are laid out in
// help.
constexpr Choice formats[] = {{"csv", "Comma-separated"}, {"json"}};
constexpr Choice sizes[] = {{"1"}, {"2"}, {"4"}};
constexpr std::string_view needs_user[] = {"user"};
constexpr std::string_view against[] = {"jobs", "password"};
constexpr std::string_view unless_token[] = {"token", "offline"};
// The first rule applies when another argument has a given value, the second when it is merely
// given; the expected text names both cases.
constexpr cmdline::DefaultIf mode_rules[] = {{.other = "user", .equals = "root", .value = "admin"},
                                             {.other = "offline", .value = "local"}};
// Each argument carries one kind of note: required, a shown or an unshown range, choices with an
// environment variable, choices with help, requires, conflicts, required unless, and default
// rules.
constexpr Argument noted_arguments[] = {
    {.id = "user", .long_name = "user", .short_name = 'u', .value_name = "USER", .help = "Who", .required = true},
    {.id = "jobs",
     .long_name = "jobs",
     .value_name = "N",
     .help = "How many at once",
     .default_value = "2",
     .kind = ValueKind::ranged(1, 4),
     .show_range = true},
    {.id = "width", .long_name = "width", .value_name = "W", .kind = ValueKind::ranged(-5, 5)},
    {.id = "size", .long_name = "size", .value_name = "S", .choices = sizes, .env = "TOOL_SIZE"},
    {.id = "format", .long_name = "format", .value_name = "FORMAT", .help = "Output", .choices = formats},
    {.id = "password", .long_name = "password", .value_name = "P", .requires_arguments = needs_user},
    {.id = "offline", .long_name = "offline", .kind = ValueKind::flag(), .conflicts_with = against},
    {.id = "server", .long_name = "server", .value_name = "URL", .required_unless = unless_token},
    {.id = "token", .short_name = 't', .value_name = "T"},
    {.id = "mode", .long_name = "mode", .value_name = "MODE", .default_if = mode_rules},
};
constexpr Command noted_tool{.name = "tool", .arguments = noted_arguments};

// What an entry says after its help text is the same in help and in the
// manual page.
TEST(Notes, SayWhatMustBeGivenTheRangeAndTheRules) {
    struct Row {
        std::string_view label;
        std::string_view text;
    };
    const Row rows[] = {
        {"-u, --user <USER>", "Who [required]"},
        {"--jobs <N>", "How many at once [default: 2] [range: 1..=4]"},
        // A range is shown only where the definition asks.
        {"--width <W>", ""},
        {"--size <S>", "[possible values: 1, 2, 4] [env: TOOL_SIZE]"},
        {"--format <FORMAT>", "Output"},
        {"--password <P>", "[requires: --user]"},
        {"--offline", "[conflicts with: --jobs, --password]"},
        {"--server <URL>", "[required unless: -t, --offline]"},
        {"--mode <MODE>", "[default: admin if --user is root] [default: local if --offline is given]"},
    };
    // A definition the check refuses would make the notes meaningless, so the test stops there.
    ASSERT_EQ(cmdline::check_definition(noted_tool), std::nullopt);
    const std::string help = cmdline::render_help(noted_tool);
    // The manual page is compared with its escapes and font changes removed, so that the same text
    // can be expected in both places.
    const std::string page = unroffed(cmdline::man_page(noted_tool, "2024-05-06"));
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.label));
        // Only the text after the label is compared, so the column width does not matter;
        // "--format" shows only its help because its possible values are listed on lines of their
        // own below, which is checked after the loop.
        EXPECT_EQ(row_text(help, row.label), row.text) << help;
        // The same note must follow the label in the manual page, with an empty line where there
        // is no text, as for "--width".
        const std::string entry = ".TP\n" + std::string(row.label) + "\n" + std::string(row.text) + "\n";
        EXPECT_TRUE(holds(page, entry)) << entry << page;
    }
    // Choices with help are listed one per line, a choice without help without a colon.
    EXPECT_TRUE(holds(help,
                      "\n                         Possible values:\n"
                      "                         - csv:  Comma-separated\n"
                      "                         - json\n"))
        << help;
}

// A help text with line breaks, so that the default note has to follow its last line rather than
// its first.
constexpr Argument long_text_arguments[] = {
    {.id = "mode",
     .long_name = "mode",
     .value_name = "MODE",
     .help = "How to run:\nfast or safe, whichever suits\nthe task",
     .default_value = "fast"},
    {.id = "name", .value_name = "NAME", .help = "Who"},
};
// An about text with a break, which is checked both in the command list and in the manual page.
constexpr Command long_text_subcommands[] = {{.name = "go", .about = "Go somewhere\nand come back"}};
constexpr Command long_text_tool{
    .name = "tool", .arguments = long_text_arguments, .subcommands = long_text_subcommands};

// A help text's line breaks start its next lines in its column, wherever the
// text goes, and in the manual page they stay breaks.
TEST(HelpText, EveryLineStaysInTheColumn) {
    // The help column starts after the widest label plus two spaces, and every later line of a
    // text is indented to that same column.
    const std::string plain =
        "Usage: tool [OPTIONS] [NAME] [COMMAND]\n"
        "\n"
        "Commands:\n"
        "  go                 Go somewhere\n"
        "                     and come back\n"
        "  help               Print this message or the help of the given subcommand(s)\n"
        "\n"
        "Arguments:\n"
        "  [NAME]             Who\n"
        "\n"
        "Options:\n"
        "      --mode <MODE>  How to run:\n"
        "                     fast or safe, whichever suits\n"
        "                     the task [default: fast]\n"
        "  -h, --help         Print help\n";
    // The path runs from the root to the command whose help is made; here it holds the root alone.
    const Command* const path[] = {&long_text_tool};
    // The document is built once and then rendered in several ways: as plain text and presented at
    // different widths.
    const cmdline::Document help = cmdline::help_document(path, "tool");
    EXPECT_EQ(cmdline::plain_text(help), plain);
    // Without colour and at a width of 200 nothing wraps, so presenting must give exactly the
    // plain text.
    EXPECT_EQ(cmdline::present(help, {.colour = false, .width = 200}), plain);
    // Wrapped at the width, each line under the column.
    EXPECT_TRUE(holds(cmdline::present(help, {.width = 45}),
                      "      --mode <MODE>  How to run:\n"
                      "                     fast or safe, whichever\n"
                      "                     suits\n"
                      "                     the task [default: fast]\n"))
        << cmdline::present(help, {.width = 45});
    // Too narrow for the column: the text goes below the label, every line of it.
    EXPECT_TRUE(holds(cmdline::present(help, {.width = 30}),
                      "      --mode <MODE>\n"
                      "          How to run:\n"
                      "          fast or safe,\n"
                      "          whichever suits\n"
                      "          the task [default:\n"
                      "          fast]\n"))
        << cmdline::present(help, {.width = 30});
    // In the manual page each break in the help text becomes a ".br" request instead of being
    // wrapped or indented.
    const std::string page = cmdline::man_page(long_text_tool, "2024-05-06");
    EXPECT_TRUE(holds(page, "How to run:\n.br\nfast or safe, whichever suits\n.br\nthe task [default: fast]\n"))
        << page;
    // A subcommand's name is set in bold in the page, followed by its about text with the break
    // kept as ".br".
    EXPECT_TRUE(holds(page, "\\fBgo\\fR\nGo somewhere\n.br\nand come back\n")) << page;
}

// Headings group arguments in sections of their own, after "Options"; a
// global option keeps its heading below. The footer ends the help.
constexpr Argument headed_globals[] = {
    {.id = "proxy",
     .long_name = "proxy",
     .value_name = "URL",
     .help = "Go through a proxy",
     .global = true,
     .heading = "Network"},
    {.id = "quiet", .long_name = "quiet", .short_name = 'q', .kind = ValueKind::flag(), .global = true},
};
// timeout shares the heading of the global "--proxy"; dry_run has a heading of its own, and target
// has none.
constexpr Argument headed_sync_arguments[] = {
    {.id = "timeout", .long_name = "timeout", .value_name = "S", .heading = "Network"},
    {.id = "dry_run", .long_name = "dry-run", .kind = ValueKind::flag(), .heading = "Safety"},
    {.id = "target", .value_name = "TARGET", .required = true},
};
// The subcommand's footer is the one its help ends with; the root's footer does not appear there.
constexpr Command headed_subcommands[] = {
    {.name = "sync", .about = "Sync it", .arguments = headed_sync_arguments, .footer = "Sync never deletes."}};
// The root's footer has a line break and an indented second line, which help keeps as written and
// the manual page breaks with ".br" but does not indent.
constexpr Command headed_tool{.name = "tool",
                              .about = "A tool",
                              .arguments = headed_globals,
                              .subcommands = headed_subcommands,
                              .footer = "See the manual page for more.\n  tool help sync"};

TEST(Headings, GroupArgumentsAndTheFooterEndsTheHelp) {
    ASSERT_EQ(cmdline::check_definition(headed_tool), std::nullopt);
    // "--quiet" is global without a heading, so it stays under Options; "--proxy" moves to a
    // Network section after Options, and the footer ends the screen.
    EXPECT_EQ(cmdline::render_help(headed_tool),
              "A tool\n"
              "\n"
              "Usage: tool [OPTIONS] [COMMAND]\n"
              "\n"
              "Commands:\n"
              "  sync               Sync it\n"
              "  help               Print this message or the help of the given subcommand(s)\n"
              "\n"
              "Options:\n"
              "  -q, --quiet\n"
              "  -h, --help         Print help\n"
              "\n"
              "Network:\n"
              "      --proxy <URL>  Go through a proxy\n"
              "\n"
              "See the manual page for more.\n"
              "  tool help sync\n");
    // In the subcommand's help the global options join its own: "--quiet" under Options, and
    // "--proxy" under Network after sync's own "--timeout".
    EXPECT_EQ(help_of(headed_tool, {"sync", "--help"}),
              "Sync it\n"
              "\n"
              "Usage: tool sync [OPTIONS] <TARGET>\n"
              "\n"
              "Arguments:\n"
              "  <TARGET>\n"
              "\n"
              "Options:\n"
              "  -q, --quiet\n"
              "  -h, --help         Print help\n"
              "\n"
              "Network:\n"
              "      --timeout <S>\n"
              "      --proxy <URL>  Go through a proxy\n"
              "\n"
              "Safety:\n"
              "      --dry-run\n"
              "\n"
              "Sync never deletes.\n");
    const std::string page = unroffed(cmdline::man_page(headed_tool, "2024-05-06"));
    // The pieces must appear in this order: the root's footer right after its description, the
    // root's heading as a section title in capitals, then the subcommand's section with its
    // headings as paragraphs and its footer last.
    EXPECT_TRUE(holds_in_order(
        page, {
                  ".SH DESCRIPTION\nA tool\n",
                  ".PP\nSee the manual page for more.\n.br\ntool help sync\n",
                  ".SH OPTIONS\n.TP\n-q, --quiet\n\n.TP\n-h, --help\n",
                  ".SH \"NETWORK\"\n.TP\n--proxy <URL>\nGo through a proxy\n",
                  ".SS \"tool sync\"\n",
                  ".PP\nOptions:\n.TP\n-q, --quiet\n\n.PP\nNetwork:\n.TP\n--timeout <S>\n\n.TP\n--proxy <URL>\n",
                  ".PP\nSafety:\n.TP\n--dry-run\n\n.PP\nSync never deletes.\n",
              }));
}

// The same command declared as a struct: its settings give the same help.
struct Sync {
    std::string target;
    std::optional<std::string> timeout;
    // The flag gets the option name "--dry-run" from the id "dry_run", as the expected help shows.
    bool dry_run;
    // A bounded range is given with in_range, and help shows it the way show_range does for a
    // plain argument.
    std::uint16_t retries;
    // With a default and no in_range, help notes only the default and no range.
    std::int32_t level;

    // The command's name, about text and footer; the name heads the usage line because the record
    // is rendered as a root.
    static constexpr cmdline::CommandInfo command_info{
        .name = "sync", .about = "Sync it", .footer = "Sync never deletes."};
    static constexpr auto fields() {
        namespace fields = cmdline::fields;
        // Fields without a value name get the upper-cased id, such as <RETRIES>; timeout is given
        // "S" instead, and each heading works as it does for a plain argument.
        return std::tuple{
            fields::positional<"target">(&Sync::target),
            fields::option<"timeout">(&Sync::timeout).with_value_name("S").with_heading("Network"),
            fields::flag<"dry_run">(&Sync::dry_run).with_heading("Safety"),
            fields::option<"retries">(&Sync::retries).with_default("3").in_range<0, 9>(),
            fields::option<"level">(&Sync::level).with_default("0"),
        };
    }
};

TEST(Headings, RecordsDeclareHeadingsFootersAndShownRanges) {
    // Options keep the order of the fields, followed by "-h, --help"; the heading sections follow
    // in the order their headings first appear, then the footer.
    EXPECT_EQ(cmdline::render_help(cmdline::record_definition<Sync>),
              "Sync it\n"
              "\n"
              "Usage: sync [OPTIONS] <TARGET>\n"
              "\n"
              "Arguments:\n"
              "  <TARGET>\n"
              "\n"
              "Options:\n"
              "      --retries <RETRIES>  [default: 3] [range: 0..=9]\n"
              "      --level <LEVEL>      [default: 0]\n"
              "  -h, --help               Print help\n"
              "\n"
              "Network:\n"
              "      --timeout <S>\n"
              "\n"
              "Safety:\n"
              "      --dry-run\n"
              "\n"
              "Sync never deletes.\n");
}

// Several values in the usage line, the lists and a refusal, alike: a list
// positional before another, an option of a fixed count with names, one of
// at least one value and one of one or two.
TEST(Labels, SeveralValuesReadAlikeInHelpTheManualPageAndMessages) {
    // A list positional comes before a single one, so the list cannot take every word; the options
    // take a fixed count with names, at least one value, and one or two values.
    static constexpr Argument arguments[] = {
        {.id = "sources",
         .value_name = "SRC",
         .help = "What to copy",
         .required = true,
         .value_count = ValueCount::at_least(1)},
        {.id = "dest", .value_name = "DEST", .help = "Where to", .required = true},
        {.id = "size",
         .long_name = "size",
         .value_name = "N",
         .help = "Width and height",
         .required = true,
         .value_count = ValueCount::exactly(2),
         .value_names = w_h},
        {.id = "tags",
         .long_name = "tags",
         .short_name = 't',
         .value_name = "TAG",
         .help = "Tags",
         .value_count = ValueCount::at_least(1)},
        {.id = "group",
         .long_name = "group",
         .value_name = "G",
         .help = "One or two",
         .value_count = ValueCount::between(1, 2)},
    };
    static constexpr Command tool{.name = "tool", .arguments = arguments};
    ASSERT_EQ(cmdline::check_definition(tool), std::nullopt);
    // The required "--size" is named in the usage line ahead of the positionals and also carries a
    // [required] note in the list, while the other options stay behind [OPTIONS].
    EXPECT_EQ(cmdline::render_help(tool),
              "Usage: tool [OPTIONS] --size <W> <H> <SRC>... <DEST>\n"
              "\n"
              "Arguments:\n"
              "  <SRC>...               What to copy\n"
              "  <DEST>                 Where to\n"
              "\n"
              "Options:\n"
              "      --size <W> <H>     Width and height [required]\n"
              "  -t, --tags <TAG>...    Tags\n"
              "      --group <G> [<G>]  One or two\n"
              "  -h, --help             Print help\n");
    // The synopsis is the usage line without its "Usage: " prefix.
    EXPECT_TRUE(holds(unroffed(cmdline::man_page(tool, "2024-05-06")),
                      ".SH SYNOPSIS\ntool [OPTIONS] --size <W> <H> <SRC>... <DEST>\n"))
        << cmdline::man_page(tool, "2024-05-06");
    // Here "--size" gets only "1" before the words run out; the error names it with the same label
    // as help, then repeats the usage line and a hint, so help_of returns an error's message as
    // well as help.
    EXPECT_EQ(help_of(tool, {"a", "b", "--size", "1"}),
              "error: the argument '--size <W> <H>' takes 2 values but 1 was supplied\n"
              "\n"
              "Usage: tool [OPTIONS] --size <W> <H> <SRC>... <DEST>\n"
              "\n"
              "For more information, try '--help'.\n");
}

// Global options are described in the section of every command below, as
// help lists them, with their environment variable.
TEST(ManPage, ListsGlobalOptionsBelowWithTheirEnvironment) {
    // The global option has an environment variable, whose note must follow it wherever it is
    // listed.
    static constexpr Argument globals[] = {
        {.id = "dir", .long_name = "dir", .value_name = "DIR", .help = "Where", .global = true, .env = "TOOL_DIR"}};
    static constexpr Argument run_arguments[] = {{.id = "fast", .long_name = "fast", .kind = ValueKind::flag()}};
    static constexpr Command subcommands[] = {{.name = "run", .about = "Run it", .arguments = run_arguments}};
    static constexpr Command tool{.name = "tool", .arguments = globals, .subcommands = subcommands};
    const std::string page = unroffed(cmdline::man_page(tool, "2024-05-06"));
    // The root's own section lists it with its help and the environment note.
    EXPECT_TRUE(holds(page, ".SH OPTIONS\n.TP\n--dir <DIR>\nWhere [env: TOOL_DIR]\n")) << page;
    // The run section lists its own "--fast" first and then the global option with the same note,
    // as its help lists them.
    EXPECT_TRUE(holds(page, ".PP\nOptions:\n.TP\n--fast\n\n.TP\n--dir <DIR>\nWhere [env: TOOL_DIR]\n")) << page;
}

}  // namespace
