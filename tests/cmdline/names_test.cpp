// The names a command answers to: aliases of options and subcommands, the
// built-in flags and "help" subcommand spelled otherwise or turned off, and
// subcommands named by a start of their name or in either case.

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/command.hpp"
#include "cmdline/help.hpp"
#include "cmdline/man_page.hpp"
#include "cmdline/parser.hpp"
#include "example_definitions.hpp"
#include "parse_rows.hpp"
#include "text_checks.hpp"

namespace {

using text_checks::holds;

using namespace rows;

// The whole message of a refused command line.
std::string message_of(const Command& command, std::vector<std::string_view> words) {
    // On success the result converts to true and only the word "parsed" is returned. Otherwise the
    // full refusal text is returned, including its tip, usage and hint lines.
    auto result = parse_words(command, std::move(words));
    return result ? "parsed" : result.error().message;
}

// Arrays whose names end in "shown" hold visible aliases, which help lists and suggestions may
// offer. Those ending in "kept" hold aliases that are accepted but never shown.
constexpr std::string_view colour_shown[] = {"color"};
constexpr std::string_view colour_kept[] = {"colr"};
constexpr std::string_view cache_kept[] = {"store"};
constexpr std::string_view status_shown[] = {"st"};
constexpr std::string_view status_kept[] = {"stat"};
// "colour" is global and answers to -c, -k, --colour, the visible --color and the hidden --colr.
// "cache" is negatable, so its alias "store" also yields --no-store. "verbose" counts, and its
// visible short alias -d adds to the same count.
constexpr Argument alias_arguments[] = {
    {.id = "colour",
     .long_name = "colour",
     .short_name = 'c',
     .value_name = "WHEN",
     .global = true,
     .aliases = colour_kept,
     .visible_aliases = colour_shown,
     .short_aliases = "k"},
    {.id = "cache", .long_name = "cache", .kind = ValueKind::flag(), .negatable = true, .aliases = cache_kept},
    {.id = "verbose", .short_name = 'v', .kind = ValueKind::flag(), .count = true, .visible_short_aliases = "d"},
};
// "status" also answers to the visible "st" and the hidden "stat".
constexpr Command alias_subcommands[] = {
    {.name = "status", .aliases = status_kept, .visible_aliases = status_shown},
    {.name = "push"},
};
constexpr Command alias_tool{.name = "tool", .arguments = alias_arguments, .subcommands = alias_subcommands};

// In the expected rows, a value marked "*" belongs to an argument that the words did not give. For
// example, "-vdv" counts v, d and v, giving verbose=3, and "--no-store" sets cache=false with no
// mark because the negation was given.
TEST(Aliases, EveryNameGivesTheArgumentsValue) {
    check_rows(alias_tool,
               {
                   {{"--color=never"}, "tool(colour=never cache=false* verbose=0*)"},
                   {{"--colr", "x", "-vdv"}, "tool(colour=x verbose=3 cache=false*)"},
                   {{"-kx", "--store"}, "tool(colour=x cache=true verbose=0*)"},
                   {{"--no-store"}, "tool(cache=false verbose=0*)"},
                   {{"st", "--color", "x"}, "tool(colour=x cache=false* verbose=0* status())"},
                   {{"stat"}, "tool(cache=false* verbose=0* status())"},
                   // Two names of one argument are one argument given twice.
                   {{"-c", "x", "--color", "y"}, "error: the argument '--colour <WHEN>' cannot be used multiple times"},
                   {{"--cache", "--no-store"}, "error: the argument '--cache' cannot be used multiple times"},
               });
}

// A tip may name only a visible alias. A word that is close only to a hidden alias must draw no
// tip at all.
TEST(Aliases, SuggestionsOfferVisibleAliasesOnly) {
    struct Case {
        std::vector<std::string_view> words;
        std::string_view tip;  // empty: no tip at all
    };
    const Case cases[] = {
        {{"--colo"}, "tip: a similar argument exists: '--color'"},
        {{"--colrx"}, ""},  // one edit from the hidden "colr" only
        {{"stt"}, "tip: a similar subcommand exists: 'st'"},
        {{"stax"}, ""},  // one edit from the hidden "stat" only
    };
    // Each case is traced by its first word, so a failure shows which input broke.
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.words.front()));
        const std::string message = message_of(alias_tool, each.words);
        if (each.tip.empty()) {
            EXPECT_EQ(message.find("tip:"), std::string::npos) << message;
        } else {
            EXPECT_NE(message.find(each.tip), std::string::npos) << message;
        }
    }
}

// The checks of names run in a constant expression too.
constexpr std::string_view human_alias[] = {"human"};
// The first argument's visible alias "human" is the same as the second argument's long name.
constexpr Argument clashing_aliases[] = {
    {.id = "size", .long_name = "size", .kind = ValueKind::flag(), .visible_aliases = human_alias},
    {.id = "human", .long_name = "human", .short_name = 'h', .kind = ValueKind::flag()},
};
// Because this is a static_assert, check_definition must run at compile time, and the check
// reports the argument whose long name is repeated.
static_assert(cmdline::check_definition(Command{.name = "tool", .arguments = clashing_aliases})->message() ==
              "tool argument 'human' repeats the long name '--human'");
// Dropping "size" leaves only "human" with -h. That is sound only because these builtins give the
// help flag a long name and no short one, which frees -h.
static_assert(cmdline::check_definition(Command{.name = "tool",
                                                .arguments = std::span<const Argument>(clashing_aliases).subspan(1),
                                                .builtins = BuiltinNames{.help = {.long_name = "help"}}}) ==
              std::nullopt);

// Each case is paired with argument "b", which holds the long name --b, the short name -b, and the
// alias "no-old" (making --no-old taken). Argument "a" is built to collide with one of these, with
// its own names, or with the help flag's default -h/--help.
TEST(Aliases, DefinitionRefusesCollidingAndMalformedNames) {
    static constexpr std::string_view b_name[] = {"b"};
    static constexpr std::string_view a_name[] = {"a"};
    static constexpr std::string_view help_name[] = {"help"};
    static constexpr std::string_view empty_name[] = {""};
    static constexpr std::string_view dashed_name[] = {"--colour"};
    static constexpr std::string_view old_name[] = {"old"};
    struct Case {
        Argument argument;
        std::string_view problem;
    };
    // Beside an argument "b" with the long name "--b", the short name '-b' and the alias "--no-old".
    const Case cases[] = {
        {{.id = "a", .long_name = "a", .visible_aliases = b_name}, "argument 'b' repeats the long name '--b'"},
        {{.id = "a", .long_name = "a", .short_aliases = "b"}, "argument 'b' repeats the short name '-b'"},
        {{.id = "a", .long_name = "a", .aliases = a_name}, "argument 'a' has the long name '--a' twice"},
        {{.id = "a", .short_name = 'x', .visible_short_aliases = "yx"}, "argument 'a' has the short name '-x' twice"},
        {{.id = "a", .long_name = "a", .aliases = help_name}, "argument 'a' takes the name of the help flag"},
        {{.id = "a", .long_name = "a", .short_aliases = "h"}, "argument 'a' takes the name of the help flag"},
        {{.id = "a", .value_name = "A", .aliases = a_name}, "argument 'a' has aliases but is positional"},
        {{.id = "a", .long_name = "a", .aliases = empty_name}, "argument 'a' has an empty alias"},
        {{.id = "a", .long_name = "a", .visible_aliases = dashed_name},
         "argument 'a' has the long name '--colour', which is written without its dashes"},
        {{.id = "a", .long_name = "a", .kind = ValueKind::flag(), .negatable = true, .aliases = old_name},
         "argument 'a' is negatable and its negation repeats the long name '--no-old'"},
    };
    // The fixed argument "b" comes second, so in the first two cases the clash is reported against
    // "b", as the name already taken.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.problem);
        static constexpr std::string_view negation_name[] = {"no-old"};
        const Argument arguments[] = {
            each.argument,
            {.id = "b", .long_name = "b", .short_name = 'b', .kind = ValueKind::flag(), .aliases = negation_name},
        };
        const Command command{.name = "root", .arguments = arguments};
        // The expected message is prefixed with the command's name, "root ".
        EXPECT_EQ(cmdline::check_definition(command), "root " + std::string(each.problem));
    }
}

// Names are checked across levels as well. A global option's long names and short aliases stay
// taken in every subcommand below it, and subcommand names and visible aliases must not repeat one
// another or the help subcommand.
TEST(Aliases, DefinitionRefusesAliasesThatMeetOtherNames) {
    static constexpr std::string_view color[] = {"color"};
    static constexpr std::string_view one[] = {"one"};
    static constexpr std::string_view help[] = {"help"};
    static constexpr Argument global[] = {
        {.id = "colour", .long_name = "colour", .value_name = "WHEN", .global = true, .visible_aliases = color}};
    static constexpr Argument local[] = {{.id = "paint", .long_name = "color", .value_name = "WHEN"}};
    static constexpr Argument short_local[] = {{.id = "paint", .short_name = 'p', .short_aliases = "c"}};
    static constexpr Argument short_global[] = {
        {.id = "colour", .long_name = "colour", .value_name = "WHEN", .global = true, .short_aliases = "c"}};
    struct Case {
        Command root;
        std::string_view problem;
    };
    static constexpr Command below_local[] = {{.name = "sub", .arguments = local}};
    static constexpr Command below_short[] = {{.name = "sub", .arguments = short_local}};
    static constexpr Command visible_clash[] = {{.name = "one"}, {.name = "two", .visible_aliases = one}};
    static constexpr Command help_alias[] = {{.name = "assist", .visible_aliases = help}};
    // "build" and "Build" collide only where subcommand_ignore_case folds case; the check after
    // the loop shows they pass where case counts.
    static constexpr Command cased[] = {{.name = "build"}, {.name = "Build"}};
    const Case cases[] = {
        {{.name = "root", .arguments = global, .subcommands = below_local},
         "root sub argument 'paint' takes a name of the global option 'colour' above"},
        {{.name = "root", .arguments = short_global, .subcommands = below_short},
         "root sub argument 'paint' takes a name of the global option 'colour' above"},
        {{.name = "root", .subcommands = visible_clash}, "root two repeats a name or alias of one"},
        {{.name = "root", .subcommands = help_alias}, "root assist takes the name of the help subcommand"},
        {{.name = "root", .subcommands = cased, .subcommand_ignore_case = true},
         "root Build repeats a name or alias of build"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.problem);
        // Unlike the names of arguments, a subcommand problem leads with the command path ("root
        // two", "root sub") rather than "root argument".
        EXPECT_EQ(cmdline::check_definition(each.root), std::string(each.problem));
    }
    // Names that differ only in case are two names where case counts.
    EXPECT_EQ(cmdline::check_definition(Command{.name = "root", .subcommands = cased}), std::nullopt);
    // The alias fixture used by the earlier tests must itself pass the definition checks.
    EXPECT_EQ(cmdline::check_definition(alias_tool), std::nullopt);
}

// "-h" is the program's own for --human-readable; "--help" stays.
constexpr Argument sizes[] = {
    {.id = "human", .long_name = "human-readable", .short_name = 'h', .kind = ValueKind::flag()},
    {.id = "version_sort", .short_name = 'V', .kind = ValueKind::flag()},
};
// "du" takes -h for itself as well; that is allowed because the help flag's names in force at "du"
// are inherited from "tool".
constexpr Argument deeper_sizes[] = {{.id = "bytes", .short_name = 'h', .kind = ValueKind::flag()}};
// Setting builtins to a default BuiltinNames at this level restores -h and --help for "restored"
// and anything below it.
constexpr Command restored[] = {{.name = "restored", .builtins = BuiltinNames{}}};
// A subcommand literally named "help" is allowed here only because the renamed builtins move the
// help subcommand away from that name.
constexpr Command size_subcommands[] = {
    {.name = "du", .arguments = deeper_sizes},
    {.name = "help"},  // the "help" subcommand is called "aide" here
    {.name = "again", .subcommands = restored},
};
// As the rows below show, the renamed builtins keep --help without -h, keep --version, and call
// the help subcommand "aide".
constexpr Command size_tool{.name = "tool",
                            .version = "1.0",
                            .arguments = sizes,
                            .subcommands = size_subcommands,
                            .builtins = examples::renamed_builtins};

// "help" now parses as the program's own subcommand, while "aide du" prints the help of "du".
// Under "restored" the default builtins apply again, so -h prints help there.
TEST(Builtins, AProgramMayTakeTheirNamesAndRenameThem) {
    check_rows(size_tool, {
                              {{"-h", "-V"}, "tool(human=true version_sort=true)"},
                              // Inherited below: "-h" is free in "du" too.
                              {{"du", "-h"}, "tool(human=false* version_sort=false* du(bytes=true))"},
                              {{"help"}, "tool(human=false* version_sort=false* help())"},
                              {{"--help"}, "Usage: tool [OPTIONS] [COMMAND]"},
                              {{"du", "--help"}, "Usage: tool du [OPTIONS]"},
                              {{"aide", "du"}, "Usage: tool du [OPTIONS]"},
                              {{"--version"}, "tool 1.0"},
                              {{"again", "restored", "-h"}, "Usage: tool again restored"},
                              // "again" has subcommands, and its "help" subcommand is "aide" too.
                              {{"again", "help"}, "error: unrecognized subcommand 'help'"},
                              {{"again", "aide"}, "Usage: tool again [COMMAND]"},
                          });
    // A request for help comes back as an error result whose kind is help_requested, not as a
    // successful parse.
    auto help = parse_words(size_tool, {"--help"});
    ASSERT_FALSE(help);
    EXPECT_EQ(help.error().kind, ErrorKind::help_requested);
}

// "renamed" turns the help flag into --usage and -?, leaving -h unknown. "silent" turns off the
// help flag, the version flag and the help subcommand.
TEST(Builtins, TurnedOffTheyAreUnknownWordsAndMessagesPointElsewhere) {
    static constexpr Command subcommands[] = {{.name = "run"}};
    static constexpr Command renamed{.name = "tool",
                                     .subcommands = subcommands,
                                     .subcommand_required = true,
                                     .builtins = BuiltinNames{.help = {"usage", '?'}}};
    static constexpr Command silent{.name = "tool",
                                    .version = "1.0",
                                    .subcommands = subcommands,
                                    .subcommand_required = true,
                                    .builtins = BuiltinNames{.help = {}, .version = {}, .help_subcommand = {}}};
    check_rows(renamed, {
                            {{"-?"}, "Usage: tool <COMMAND>"},
                            {{"--usage"}, "Usage: tool <COMMAND>"},
                            {{"-h"}, "error: unexpected argument '-h' found"},
                        });
    check_rows(silent, {
                           {{"-h"}, "error: unexpected argument '-h' found"},
                           {{"--version"}, "error: unexpected argument '--version' found"},
                           {{"help"}, "error: unrecognized subcommand 'help'"},
                       });
    // Both the tip and the closing hint name the help flag under its renamed form.
    EXPECT_EQ(message_of(renamed, {"--usag"}),
              "error: unexpected argument '--usag' found\n"
              "\n"
              "  tip: a similar argument exists: '--usage'\n"
              "\n"
              "Usage: tool <COMMAND>\n"
              "\n"
              "For more information, try '--usage'.\n");
    // Nothing to point to: no help flag, and no "help" among the subcommands offered.
    EXPECT_EQ(message_of(silent, {}),
              "error: 'tool' requires a subcommand but one was not provided\n"
              "  [subcommands: run]\n"
              "\n"
              "Usage: tool <COMMAND>\n");
    // The help subcommand is still on in "renamed", so it is offered among the subcommands even
    // though the help flag was renamed.
    EXPECT_EQ(message_of(renamed, {}),
              "error: 'tool' requires a subcommand but one was not provided\n"
              "  [subcommands: run, help]\n"
              "\n"
              "Usage: tool <COMMAND>\n"
              "\n"
              "For more information, try '--usage'.\n");
}

// The fixture's aliases are not shown in this test, but help is expected to list --color, -C and
// --keep, and the page must not contain "colour-mode" or "store".
constexpr Argument shown_alias_arguments[] = {examples::colour_option, examples::cache_flag};
constexpr std::string_view status_aliases[] = {"st", "stat"};
constexpr std::string_view hidden_status[] = {"state"};
constexpr std::string_view secret_aliases[] = {"sh"};
// "status" mixes visible and hidden aliases. "secret" is hidden, so even its visible alias "sh"
// must appear nowhere.
constexpr Command shown_alias_subcommands[] = {
    {.name = "status", .about = "Show the state", .aliases = hidden_status, .visible_aliases = status_aliases},
    {.name = "sync", .about = "Sync it"},
    {.name = "secret", .hidden = true, .visible_aliases = secret_aliases},
};
constexpr Command shown_alias_tool{
    .name = "tool", .arguments = shown_alias_arguments, .subcommands = shown_alias_subcommands};

// Help and the manual page list the visible aliases after the help text,
// so that the help column stays where the names put it; hidden ones never.
TEST(Aliases, HelpAndTheManualPageListVisibleOnes) {
    // Asserting a sound definition first keeps the rendering checks from running on a broken
    // fixture.
    ASSERT_EQ(cmdline::check_definition(shown_alias_tool), std::nullopt);
    EXPECT_EQ(cmdline::render_help(shown_alias_tool),
              "Usage: tool [OPTIONS] [COMMAND]\n"
              "\n"
              "Commands:\n"
              "  status               Show the state [aliases: st, stat]\n"
              "  sync                 Sync it\n"
              "  help                 Print this message or the help of the given subcommand(s)\n"
              "\n"
              "Options:\n"
              "  -c, --colour <WHEN>  When to use colour [aliases: --color, -C]\n"
              "      --[no-]cache     [aliases: --keep]\n"
              "  -h, --help           Print help\n");
    const std::string page = cmdline::man_page(shown_alias_tool, "2024-05-06");
    for (const std::string_view part : {
             ".TP\n\\fBstatus\\fR\nShow the state [aliases: st, stat]\n.TP\n\\fBsync\\fR\nSync it\n.TP\n\\fBhelp\\fR\n",
             ".SH OPTIONS\n.TP\n\\fB\\-c\\fR, \\fB\\-\\-colour\\fR \\fI<WHEN>\\fR\n"
             "When to use colour [aliases: --color, -C]\n.TP\n\\fB\\-\\-[no\\-]cache\\fR\n[aliases: --keep]\n",
             // One section for the command, none for its aliases.
             ".SH COMMANDS\n.SS \"tool status\"\nShow the state\n.PP\n\\fBtool\\fR \\fBstatus\\fR\n.SS \"tool sync\"\n",
         }) {
        EXPECT_TRUE(holds(page, part)) << part << "\n" << page;
    }
    // None of the hidden names, nor the hidden subcommand or its alias, may leak into the manual
    // page.
    EXPECT_FALSE(holds(page, "state]") || holds(page, "colour-mode") || holds(page, "store") || holds(page, "secret") ||
                 holds(page, "sh]"))
        << page;
}

// Help and the manual page list the built-in members under the names in
// force, and leave out those turned off.
TEST(Builtins, HelpAndTheManualPageListTheNamesInForce) {
    // The help column is placed after the longest entry, --human-readable. "aide" is listed last,
    // after the program's own subcommands, and -h is absent from the help flag's line.
    EXPECT_EQ(message_of(size_tool, {"--help"}),
              "Usage: tool [OPTIONS] [COMMAND]\n"
              "\n"
              "Commands:\n"
              "  du\n"
              "  help\n"
              "  again\n"
              "  aide                  Print this message or the help of the given subcommand(s)\n"
              "\n"
              "Options:\n"
              "  -h, --human-readable\n"
              "  -V\n"
              "      --help            Print help\n"
              "      --version         Print version\n");
    // "again" sets no builtins of its own, so it inherits the renamed ones: the help subcommand is
    // listed as "aide" and the help flag as --help alone.
    EXPECT_EQ(message_of(size_tool, {"again", "--help"}),
              "Usage: tool again [COMMAND]\n"
              "\n"
              "Commands:\n"
              "  restored\n"
              "  aide        Print this message or the help of the given subcommand(s)\n"
              "\n"
              "Options:\n"
              "      --help  Print help\n");
    static constexpr Argument quiet[] = {{.id = "quiet", .long_name = "quiet", .kind = ValueKind::flag()}};
    static constexpr Command subcommands[] = {{.name = "run", .about = "Run it"}};
    // With every builtin off, neither help nor a help subcommand nor version appears, leaving only
    // the program's own entries.
    static constexpr Command silent{.name = "tool",
                                    .version = "1.0",
                                    .arguments = quiet,
                                    .subcommands = subcommands,
                                    .builtins = BuiltinNames{.help = {}, .version = {}, .help_subcommand = {}}};
    EXPECT_EQ(cmdline::render_help(silent),
              "Usage: tool [OPTIONS] [COMMAND]\n"
              "\n"
              "Commands:\n"
              "  run          Run it\n"
              "\n"
              "Options:\n"
              "      --quiet\n");
    // In the manual page the help flag is described once at the top, marked as taken by every
    // command. A command with no help text, such as -V, gets an empty "\&" line.
    const std::string page = cmdline::man_page(size_tool, "2024-05-06");
    for (const std::string_view part : {
             ".TP\n\\fBaide\\fR\nPrint this message or the help of the given subcommand(s)\n.SH OPTIONS\n",
             ".TP\n\\fB\\-V\\fR\n\\&\n.TP\n\\fB\\-\\-help\\fR\nPrint help; every command takes it\n.TP\n"
             "\\fB\\-\\-version\\fR\nPrint version\n.SH COMMANDS\n",
             ".SS \"tool again aide\"\n",
             ".SS \"tool aide\"\nPrint this message or the help of the given subcommand(s)\n.PP\n"
             "\\fBtool\\fR \\fBaide\\fR \\fI[COMMAND]...\\fR\n",
         }) {
        EXPECT_TRUE(holds(page, part)) << part << "\n" << page;
    }
    const std::string silent_page = cmdline::man_page(silent, "2024-05-06");
    EXPECT_TRUE(holds(silent_page,
                      ".TP\n\\fBrun\\fR\nRun it\n.SH OPTIONS\n.TP\n\\fB\\-\\-quiet\\fR\n\\&\n.SH COMMANDS\n"
                      ".SS \"tool run\"\nRun it\n.PP\n\\fBtool\\fR \\fBrun\\fR\n.SH ENVIRONMENT\n"))
        << silent_page;
}

// builtin_names takes the chain of commands from the root down to the current one. The nearest
// command that sets builtins decides: "du" inherits tool's, and "restored" gets the defaults back.
// A path whose only command sets none also gets the defaults.
TEST(Builtins, NamesInForceAreTheNearestCommandsOwn) {
    const Command* const du[] = {&size_tool, &size_subcommands[0]};
    const Command* const again_restored[] = {&size_tool, &size_subcommands[2], &restored[0]};
    const Command plain{.name = "plain"};
    const Command* const alone[] = {&plain};
    EXPECT_EQ(cmdline::builtin_names(du), *size_tool.builtins);
    EXPECT_EQ(cmdline::builtin_names(again_restored), BuiltinNames{});
    EXPECT_EQ(cmdline::builtin_names(alone), BuiltinNames{});
    // help_hint gives the spelling that messages point to: the long name if there is one,
    // otherwise the short name, and empty when the help flag is off.
    EXPECT_EQ(BuiltinNames{}.help_hint(), "--help");
    EXPECT_EQ((BuiltinNames{.help = {.short_name = '?'}}.help_hint()), "-?");
    EXPECT_EQ((BuiltinNames{.help = {}}.help_hint()), "");
}

// Collisions are judged against the builtins in force at each command. -h is free once the help
// flag drops it, and a help flag may share -V only when there is no version flag.
TEST(Builtins, DefinitionRefusesCollisionsWithTheNamesInForce) {
    static constexpr Argument human[] = {{.id = "human", .short_name = 'h', .kind = ValueKind::flag()}};
    static constexpr Argument global_human[] = {
        {.id = "human", .short_name = 'h', .kind = ValueKind::flag(), .global = true}};
    static constexpr Argument question[] = {{.id = "query", .short_name = '?', .kind = ValueKind::flag()}};
    static constexpr Command restoring[] = {{.name = "sub", .builtins = BuiltinNames{}}};
    static constexpr Command plain_help[] = {{.name = "help"}};
    static constexpr BuiltinNames free_h{.help = {.long_name = "help"}};
    struct Case {
        Command root;
        std::optional<std::string> problem;
    };
    const Case cases[] = {
        {{.name = "root", .arguments = human}, "root argument 'human' takes the name of the help flag"},
        {{.name = "root", .arguments = human, .builtins = free_h}, std::nullopt},
        {{.name = "root", .arguments = question, .builtins = BuiltinNames{.help = {"help", '?'}}},
         "root argument 'query' takes the name of the help flag"},
        {{.name = "root", .version = "1", .builtins = BuiltinNames{.help = {"help", 'V'}}},
         "root: the help flag and the version flag share a name"},
        {{.name = "root", .builtins = BuiltinNames{.help = {"help", 'V'}}}, std::nullopt},  // no version flag
        // A global "-h" above a command that takes "-h" back for help.
        {{.name = "root", .arguments = global_human, .subcommands = restoring, .builtins = free_h},
         "root sub: a built-in flag takes a name of the global option 'human' above"},
        {{.name = "root", .subcommands = plain_help}, "root help takes the name of the help subcommand"},
        {{.name = "root", .subcommands = plain_help, .builtins = BuiltinNames{.help_subcommand = {}}}, std::nullopt},
    };
    for (const Case& each : cases) {
        // Cases that expect no problem are traced as "sound".
        SCOPED_TRACE(each.problem.value_or("sound"));
        const auto fault = cmdline::check_definition(each.root);
        // The fault is turned into its message, so a missing fault and an expected std::nullopt
        // compare equal.
        EXPECT_EQ(fault ? std::optional<std::string>(fault->message()) : std::nullopt, each.problem);
    }
}

constexpr Command matched_deep[] = {{.name = "apply"}, {.name = "amend"}};
constexpr std::string_view stat_shown[] = {"st"};
constexpr Command matched_subcommands[] = {
    {.name = "start"},
    {.name = "status", .visible_aliases = stat_shown},
    {.name = "stop"},
    {.name = "Build"},
    {.name = "secret", .hidden = true},
    {.name = "patch", .subcommands = matched_deep},
};
// The three tools share the same subcommands and differ only in whether prefixes and case folding
// are allowed.
constexpr Command loose_tool{
    .name = "tool", .subcommands = matched_subcommands, .subcommand_prefixes = true, .subcommand_ignore_case = true};
constexpr Command prefix_tool{.name = "tool", .subcommands = matched_subcommands, .subcommand_prefixes = true};
constexpr Command exact_tool{.name = "tool", .subcommands = matched_subcommands};

// "sta" starts both "start" and "status", so it is ambiguous, while "st" matches the visible alias
// in full before any prefix is tried. "b" reaches "Build" only through case folding. Hidden
// "secret" needs its full name, and "HE" reaches the help subcommand. "patch" sets neither option,
// so "app" fails there.
TEST(SubcommandMatching, PrefixesAndCaseWhereTheCommandAllows) {
    check_rows(loose_tool, {
                               {{"stat"}, "tool(status())"},
                               {{"sto"}, "tool(stop())"},
                               {{"st"}, "tool(status())"},  // a visible alias in full beats the starts
                               {{"STATUS"}, "tool(status())"},
                               {{"b"}, "tool(Build())"},
                               {{"SECRET"}, "tool(secret())"},  // hidden: in full only, in either case
                               {{"sec"}, "error: unrecognized subcommand 'sec'"},
                               {{"sta"}, "error: ambiguous subcommand 'sta'"},
                               {{"HE"}, "Usage: tool [COMMAND]"},  // the "help" subcommand takes part
                               // Each level decides for itself: "patch" matches exactly.
                               {{"pa", "apply"}, "tool(patch(apply()))"},
                               {{"pa", "app"}, "error: unrecognized subcommand 'app'"},
                           });
    // Without case folding, a prefix must match the case exactly, so "Bu" matches "Build" but "bu"
    // and "Sto" do not.
    check_rows(prefix_tool, {
                                {{"Sto"}, "error: unrecognized subcommand 'Sto'"},
                                {{"bu"}, "error: unrecognized subcommand 'bu'"},
                                {{"Bu"}, "tool(Build())"},
                            });
    check_rows(exact_tool, {
                               {{"stat"}, "error: unrecognized subcommand 'stat'"},
                               {{"status"}, "tool(status())"},
                               {{"build"}, "error: unrecognized subcommand 'build'"},
                           });
}

// An ambiguous start lists every visible candidate in definition order and is reported with the
// same kind as an unknown subcommand.
TEST(SubcommandMatching, AnAmbiguousStartNamesTheCandidates) {
    EXPECT_EQ(message_of(loose_tool, {"s"}),
              "error: ambiguous subcommand 's'\n"
              "  [matching subcommands: start, status, stop]\n"
              "\n"
              "Usage: tool [COMMAND]\n"
              "\n"
              "For more information, try '--help'.\n");
    auto result = parse_words(loose_tool, {"s"});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::unknown_subcommand);
    // The "help" subcommand matches the same way, and lists "help" among the candidates.
    static constexpr Command helping[] = {{.name = "hello"}};
    static constexpr Command greeter{.name = "tool", .subcommands = helping, .subcommand_prefixes = true};
    EXPECT_EQ(outcome(greeter, {"hel"}), "error: ambiguous subcommand 'hel'");
    EXPECT_NE(message_of(greeter, {"hel"}).find("[matching subcommands: hello, help]"), std::string::npos);
    // "help" followed by a prefix resolves it exactly as a direct subcommand would, so the help it
    // prints matches that of "stop --help".
    EXPECT_EQ(message_of(loose_tool, {"help", "sto"}), message_of(loose_tool, {"stop", "--help"}));
    EXPECT_EQ(outcome(loose_tool, {"help", "sta"}), "error: ambiguous subcommand 'sta'");
}

}  // namespace
