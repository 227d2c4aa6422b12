/*
 * Checks the cmdline parser against the fixture grammar through tables that pair the words after
 * the program name with an expected outcome. A success is the fixture's description of the matched
 * values, where a trailing "*" marks a default; a failure is "!" and the kind's name. Other tests
 * compare whole messages or their first lines, the tip lines, and the help that the help
 * subcommand gives. They also check how MatchedValues hands out its values by taking them. A few
 * tests build small definitions inline to reach cases the fixture cannot, such as a missing
 * subcommand or a refused default.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cmdline/help.hpp"
#include "cmdline/parser.hpp"
#include "fixture_grammar.hpp"
#include "tip_lines.hpp"

namespace {

using cmdline::ErrorKind;

// The matched values as described by the fixture, or "!" and the failure kind.
std::string outcome(std::vector<std::string_view> words) {
    // A failure is reduced to its kind, so these tables do not depend on message wording; the
    // tests further down check the wording.
    auto result = fixture::parse(std::move(words));
    if (!result) return "!" + std::string(cmdline::kind_name(result.error().kind));
    return fixture::describe(*result);
}

// Each word is put in brackets so that empty words and spaces show in the trace: {"greet", ""}
// becomes "[greet][]".
std::string joined(const std::vector<std::string_view>& words) {
    std::string line;
    for (const auto word : words) line += "[" + std::string(word) + "]";
    return line;
}

// expected holds either the fixture's description or "!" followed by a kind name such as
// "value-validation".
struct Row {
    std::vector<std::string_view> words;
    std::string expected;
};

// Unlike rows::check_rows, this does not check the definition first; the trace names the row whose
// expectation fails.
void check_rows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(joined(row.words));
        EXPECT_EQ(outcome(row.words), row.expected);
    }
}

// The given values come first in command-line order, then the defaults marked "*". The forms
// "-sformal", "-s=formal", "--times=0" and separate words all give the same value. An empty word
// after "=" or as a positional is kept as an empty value, a lone "-" is a value, and the word "rm"
// reaches the subcommand described as "remove".
TEST(Parse, MatchesValuesDefaultsAndSubcommands) {
    check_rows({
        {{"greet", "Ann"}, "tool(greet(name=Ann greeting=hello* loud=false* times=1*))"},
        {{"greet", "Ann", "hi", "--loud", "--times", "3", "-s", "formal"},
         "tool(greet(name=Ann greeting=hi loud=true times=3 style=formal))"},
        {{"greet", "--times=0", "Ann"}, "tool(greet(times=0 name=Ann greeting=hello* loud=false*))"},
        {{"greet", "Ann", "-sformal"}, "tool(greet(name=Ann style=formal greeting=hello* loud=false* times=1*))"},
        {{"greet", "Ann", "-s=formal"}, "tool(greet(name=Ann style=formal greeting=hello* loud=false* times=1*))"},
        {{"greet", "Ann", "--style="}, "tool(greet(name=Ann style= greeting=hello* loud=false* times=1*))"},
        {{"greet", ""}, "tool(greet(name= greeting=hello* loud=false* times=1*))"},
        {{"greet", "Ann", "--secret", "x"}, "tool(greet(name=Ann secret=x greeting=hello* loud=false* times=1*))"},
        {{"greet", "Ann", "-s", "-"}, "tool(greet(name=Ann style=- greeting=hello* loud=false* times=1*))"},
        {{"secret", "x"}, "tool(secret(x=x))"},
        {{"group", "add", "pen"}, "tool(group(add(item=pen)))"},
        {{"group", "rm", "--all"}, "tool(group(remove(all=true)))"},
        {{"pick", "--red"}, "tool(pick(red=true blue=false*))"},
    });
}

// number takes the whole unsigned 64-bit range, up to 18446744073709551615, and one more fails.
// limit stops at 4294967295. A leading "+" is accepted, but a space, a fraction or a "0x" prefix
// is refused. A dashed word such as "-0" is an option word until "--" turns it into a value, so "1
// -- -0" gives limit=0. --step does not take a following dashed word or "--" as its value; only
// "--step=-1" hands it "-1", which then fails validation.
TEST(Parse, IntegerReadingOfPositionalsAndOptions) {
    check_rows({
        {{"count", "0"}, "tool(count(number=0))"},
        {{"count", "+5"}, "tool(count(number=5))"},
        {{"count", "18446744073709551615"}, "tool(count(number=18446744073709551615))"},
        {{"count", "18446744073709551616"}, "!value-validation"},
        {{"count", ""}, "!value-validation"},
        {{"count", "1.5"}, "!value-validation"},
        {{"count", " 5"}, "!value-validation"},
        {{"count", "0x10"}, "!value-validation"},
        {{"count", "1", "4294967295"}, "tool(count(number=1 limit=4294967295))"},
        {{"count", "1", "-0"}, "!unexpected-argument"},
        {{"count", "1", "--", "-0"}, "tool(count(number=1 limit=0))"},
        {{"count", "1", "4294967296"}, "!value-validation"},
        // A dashed word is an option until "--" makes it a value.
        {{"count", "-1"}, "!unexpected-argument"},
        {{"count", "--", "-1"}, "!value-validation"},
        {{"count", "1", "--", "-1"}, "!value-validation"},
        {{"count", "1", "--step", "-1"}, "!invalid-value"},
        {{"count", "1", "--step"}, "!invalid-value"},
        {{"count", "1", "--step", "--", "2"}, "!invalid-value"},
        {{"count", "1", "--step=-1"}, "!value-validation"},
        {{"count", "1", "--step="}, "!value-validation"},
    });
}

// The first line names the word, the argument's display form and the reason. The limit messages
// show a signed 64-bit reading before the range check: 4294967296 and -1 fit that reading and fail
// "0..=4294967295", while 9223372036854775808 and -9223372036854775809 fail the reading itself as
// too large and too small.
TEST(Parse, IntegerFailuresCarryTheDetail) {
    const std::vector<std::pair<std::vector<std::string_view>, std::string>> rows = {
        {{"count", "18446744073709551616"},
         "error: invalid value '18446744073709551616' for '<NUMBER>': number too large to fit in target type"},
        {{"count", ""}, "error: invalid value '' for '<NUMBER>': cannot parse integer from empty string"},
        {{"count", "+"}, "error: invalid value '+' for '<NUMBER>': invalid digit found in string"},
        {{"count", "--", "-1"}, "error: invalid value '-1' for '<NUMBER>': invalid digit found in string"},
        {{"count", "1", "4294967296"},
         "error: invalid value '4294967296' for '<LIMIT>': 4294967296 is not in 0..=4294967295"},
        {{"count", "1", "--", "-1"}, "error: invalid value '-1' for '<LIMIT>': -1 is not in 0..=4294967295"},
        {{"count", "1", "9223372036854775808"},
         "error: invalid value '9223372036854775808' for '<LIMIT>': number too large to fit in target type"},
        {{"count", "1", "--", "-9223372036854775809"},
         "error: invalid value '-9223372036854775809' for '<LIMIT>': number too small to fit in target type"},
        {{"count", "1", "--step", "x"}, "error: invalid value 'x' for '--step <STEP>': invalid digit found in string"},
    };
    // Every row must fail, and always with value_validation; only the message's first line is
    // compared, because the usage text follows it.
    for (const auto& [words, first_line] : rows) {
        SCOPED_TRACE(joined(words));
        auto result = fixture::parse(words);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, ErrorKind::value_validation);
        EXPECT_EQ(result.error().message.substr(0, result.error().message.find('\n')), first_line);
    }
}

// Once the list has taken its first word, every later word is a value, including "--", "-m",
// "--file" and "--help". Before that word, options such as --file and --all still apply in any
// position, an unknown dashed word still fails, and "--" lets a dashed word begin the list.
TEST(Parse, TrailingListTakesEveryWordAfterItsFirst) {
    check_rows({
        {{"note", "n1"}, "tool(note(id=n1 all=false*))"},
        {{"note", "n1", "a", "b"}, "tool(note(id=n1 words=a words=b all=false*))"},
        {{"note", "n1", "a", "--all", "-m", "--file", "x", "--", "-h"},
         "tool(note(id=n1 words=a words=--all words=-m words=--file words=x words=-- words=-h all=false*))"},
        {{"note", "--file", "f.txt", "n1", "a"}, "tool(note(file=f.txt id=n1 words=a all=false*))"},
        {{"note", "n1", "--file", "f.txt", "a"}, "tool(note(id=n1 file=f.txt words=a all=false*))"},
        {{"note", "n1", "--all", "a"}, "tool(note(id=n1 all=true words=a))"},
        {{"note", "n1", "--", "-x", "y"}, "tool(note(id=n1 words=-x words=y all=false*))"},
        // Before the first list word a dashed word is still an option.
        {{"note", "n1", "-x"}, "!unexpected-argument"},
        {{"note", "n1", "--help"}, "!help-requested"},
        {{"note", "n1", "a", "--help"}, "tool(note(id=n1 words=a words=--help all=false*))"},
    });
}

// A text value must be valid UTF-8: a lone 0xff byte, a broken continuation byte, an encoded
// surrogate and an overlong form each fail, while "Zoë ☃" passes. The --file path takes any bytes
// but refuses an empty word, in both its separate and its "=" form; the id positional is text, so
// 0xff fails there.
TEST(Parse, TextAndPathEncoding) {
    check_rows({
        {{"greet", "\xff"}, "!invalid-encoding"},
        {{"greet", "Ann", "-s", "\xc3\x28"}, "!invalid-encoding"},
        {{"greet", "\xed\xa0\x80"}, "!invalid-encoding"},  // an encoded surrogate
        {{"greet", "\xc0\xaf"}, "!invalid-encoding"},      // an overlong form
        {{"greet", "Zoë ☃"}, "tool(greet(name=Zoë ☃ greeting=hello* loud=false* times=1*))"},
        {{"note", "n1", "--file", "\xff/x"}, "tool(note(id=n1 file=\xff/x all=false*))"},
        {{"note", "n1", "--file", ""}, "!invalid-value"},
        {{"note", "n1", "--file="}, "!invalid-value"},
        {{"note", "n1", "\xff"}, "!invalid-encoding"},
    });
}

// An empty line, a lone "--" and "group" without a subcommand all give help-on-empty. -V and
// --version are known only at the top level, so under greet they are unexpected. Subcommand names
// must match exactly: no prefixes, and case counts. A flag given a value by "=" is unexpected.
// Giving a single-value argument twice is a conflict, even when its short and long names are used
// once each.
TEST(Parse, EveryFailureKind) {
    check_rows({
        {{}, "!help-on-empty"},
        {{"--"}, "!help-on-empty"},
        {{"group"}, "!help-on-empty"},
        {{"-h"}, "!help-requested"},
        {{"--help"}, "!help-requested"},
        {{"greet", "-h"}, "!help-requested"},
        {{"help"}, "!help-requested"},
        {{"help", "group", "add"}, "!help-requested"},
        {{"-V"}, "!version-requested"},
        {{"--version"}, "!version-requested"},
        {{"greet", "Ann", "-V"}, "!unexpected-argument"},
        {{"greet", "Ann", "--version"}, "!unexpected-argument"},
        {{"gree"}, "!unknown-subcommand"},
        {{"Greet"}, "!unknown-subcommand"},
        {{"group", "ad"}, "!unknown-subcommand"},
        {{"help", "nothing"}, "!unknown-subcommand"},
        {{"--nothing"}, "!unexpected-argument"},
        {{"greet", "Ann", "hi", "extra"}, "!unexpected-argument"},
        {{"greet", "Ann", "--loud=yes"}, "!unexpected-argument"},
        {{"--", "greet"}, "!unexpected-argument"},
        {{"greet"}, "!missing-required-argument"},
        {{"pick"}, "!missing-required-argument"},
        {{"greet", "Ann", "--times"}, "!invalid-value"},
        {{"greet", "Ann", "--times", "x"}, "!value-validation"},
        {{"greet", "\xfe"}, "!invalid-encoding"},
        {{"group", "--"}, "!help-on-empty"},
        {{"pick", "--red", "--blue"}, "!argument-conflict"},
        {{"greet", "Ann", "--loud", "--loud"}, "!argument-conflict"},
        {{"greet", "Ann", "--times", "1", "--times", "2"}, "!argument-conflict"},
        {{"greet", "Ann", "-s", "a", "--style", "b"}, "!argument-conflict"},
    });
}

// For the same words the fixture's group gives help-on-empty, but this group has only
// subcommand_required set, and the failure is missing_subcommand. The list in the message shows
// "help" beside the one declared subcommand.
TEST(Parse, MissingSubcommandWhenOnlyOptionsReachTheCommand) {
    static constexpr cmdline::Command group_subcommands[] = {{.name = "add"}};
    static constexpr cmdline::Command root_subcommands[] = {
        {.name = "group", .subcommands = group_subcommands, .subcommand_required = true}};
    // cmdline::parse is called directly here, so args carries the program name "tool" as its first
    // word.
    const cmdline::Command root{.name = "tool", .subcommands = root_subcommands};
    const std::vector<std::string_view> args = {"tool", "group", "--"};
    auto result = cmdline::parse(root, args);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::missing_subcommand);
    EXPECT_EQ(result.error().message,
              "error: 'tool group' requires a subcommand but one was not provided\n"
              "  [subcommands: add, help]\n\n"
              "Usage: tool group <COMMAND>\n\n"
              "For more information, try '--help'.\n");
}

// The parse stops at the first faulty word, so a help flag wins only if it comes before the fault.
// A required argument that is missing can be found only after the last word, so in "greet --times
// x" the bad value of --times is reported rather than the missing NAME.
TEST(Parse, FirstFaultInCommandLineOrderWins) {
    check_rows({
        // A help flag before a faulty word wins; after it, the fault does.
        {{"greet", "-h", "--times", "x"}, "!help-requested"},
        {{"greet", "--times", "x", "-h"}, "!value-validation"},
        {{"greet", "--nope", "--help"}, "!unexpected-argument"},
        {{"greet", "--help", "--nope"}, "!help-requested"},
        {{"count", "x", "--nope"}, "!value-validation"},
        {{"count", "--nope", "x"}, "!unexpected-argument"},
        // A missing required argument is known only at the end.
        {{"greet", "--times", "x"}, "!value-validation"},
        {{"greet", "--loud", "--nope"}, "!unexpected-argument"},
    });
}

// A message has an error line, an optional tip block and the usage of the command reached, then
// ends with the hint to try --help. Bytes that are not valid UTF-8 are shown escaped, as in
// 'A\xFF'. The mutually exclusive required pair of pick shows in the usage as "<--red | --blue>".
TEST(Parse, FailureMessagesNameTheArgumentAndTheWord) {
    const std::vector<std::pair<std::vector<std::string_view>, std::string>> rows = {
        {{"gree"},
         "error: unrecognized subcommand 'gree'\n\n"
         "  tip: a similar subcommand exists: 'greet'\n\n"
         "Usage: tool [COMMAND]\n\n"
         "For more information, try '--help'.\n"},
        {{"foobar"},
         "error: unrecognized subcommand 'foobar'\n\n"
         "Usage: tool [COMMAND]\n\n"
         "For more information, try '--help'.\n"},
        // Hidden subcommands are never suggested.
        {{"secre"},
         "error: unrecognized subcommand 'secre'\n\n"
         "Usage: tool [COMMAND]\n\n"
         "For more information, try '--help'.\n"},
        {{"greet", "Ann", "--lout"},
         "error: unexpected argument '--lout' found\n\n"
         "  tip: a similar argument exists: '--loud'\n\n"
         "Usage: tool greet [OPTIONS] <NAME> [GREETING]\n\n"
         "For more information, try '--help'.\n"},
        {{"count", "1", "-0"},
         "error: unexpected argument '-0' found\n\n"
         "  tip: to pass '-0' as a value, use '-- -0'\n\n"
         "Usage: tool count [OPTIONS] <NUMBER> [LIMIT]\n\n"
         "For more information, try '--help'.\n"},
        {{"greet"},
         "error: the following required arguments were not provided:\n  <NAME>\n\n"
         "Usage: tool greet [OPTIONS] <NAME> [GREETING]\n\n"
         "For more information, try '--help'.\n"},
        {{"greet", "Ann", "--times"},
         "error: a value is required for '--times <TIMES>' but none was supplied\n\n"
         "Usage: tool greet [OPTIONS] <NAME> [GREETING]\n\n"
         "For more information, try '--help'.\n"},
        {{"greet", "Ann", "--loud=yes"},
         "error: unexpected value 'yes' for '--loud' found; no more were expected\n\n"
         "Usage: tool greet [OPTIONS] <NAME> [GREETING]\n\n"
         "For more information, try '--help'.\n"},
        {{"greet", "A\xff"},
         "error: invalid UTF-8 in the value 'A\\xFF' for '<NAME>'\n\n"
         "Usage: tool greet [OPTIONS] <NAME> [GREETING]\n\n"
         "For more information, try '--help'.\n"},
        {{"group", "add", "a", "b"},
         "error: unexpected argument 'b' found\n\n"
         "Usage: tool group add <ITEM>\n\n"
         "For more information, try '--help'.\n"},
        {{"greet", "Ann", "--loud", "--loud"},
         "error: the argument '--loud' cannot be used multiple times\n\n"
         "Usage: tool greet [OPTIONS] <NAME> [GREETING]\n\n"
         "For more information, try '--help'.\n"},
        {{"pick", "--red", "--blue"},
         "error: the argument '--red' cannot be used with '--blue'\n\n"
         "Usage: tool pick <--red | --blue>\n\n"
         "For more information, try '--help'.\n"},
        {{"pick"},
         "error: the following required arguments were not provided:\n  --red|--blue\n\n"
         "Usage: tool pick <--red | --blue>\n\n"
         "For more information, try '--help'.\n"},
        {{"count", "x"},
         "error: invalid value 'x' for '<NUMBER>': invalid digit found in string\n\n"
         "Usage: tool count [OPTIONS] <NUMBER> [LIMIT]\n\n"
         "For more information, try '--help'.\n"},
        {{"--help=x"},
         "error: unexpected value 'x' for '--help' found; no more were expected\n\n"
         "Usage: tool [COMMAND]\n\n"
         "For more information, try '--help'.\n"},
        // After "help" the words name commands; a fault is told against the command reached.
        {{"help", "gret"},
         "error: unrecognized subcommand 'gret'\n\n"
         "  tip: a similar subcommand exists: 'greet'\n\n"
         "Usage: tool [COMMAND]\n\n"
         "For more information, try '--help'.\n"},
        {{"help", "group", "ad"},
         "error: unrecognized subcommand 'ad'\n\n"
         "  tip: a similar subcommand exists: 'add'\n\n"
         "Usage: tool group <COMMAND>\n\n"
         "For more information, try '--help'.\n"},
        {{"help", "greet", "x"},
         "error: unexpected argument 'x' found\n\n"
         "Usage: tool greet [OPTIONS] <NAME> [GREETING]\n\n"
         "For more information, try '--help'.\n"},
        {{"help", "-x"},
         "error: unexpected argument '-x' found\n\n"
         "Usage: tool help [COMMAND]...\n\n"
         "For more information, try '--help'.\n"},
    };
    // Each message is compared in full, so newlines and blank lines count.
    for (const auto& [words, message] : rows) {
        SCOPED_TRACE(joined(words));
        auto result = fixture::parse(words);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message, message);
    }
}

// An option word is looked up among the options only: an empty long name or
// a short letter that no option has (the NUL byte included) names no
// positional, on every level.
TEST(Parse, OptionWordsNeverReachPositionals) {
    // The explicit length keeps the NUL byte inside the view; substr(0, 2) leaves "-" and the NUL.
    // Messages show that byte as \0.
    const std::string_view nul_word("-\0x", 3);
    const std::vector<std::pair<std::vector<std::string_view>, std::string>> rows = {
        {{"--="}, "error: unexpected argument '--=' found"},
        {{"greet", "--=x", "y"}, "error: unexpected argument '--=x' found"},
        {{"greet", "Ann", "--="}, "error: unexpected argument '--=' found"},
        {{"greet", "--=\xff"}, "error: unexpected argument '--=\\xFF' found"},
        {{"count", "--=5"}, "error: unexpected argument '--=5' found"},
        {{"note", "n1", "--=x", "a"}, "error: unexpected argument '--=x' found"},
        {{"group", "add", "--=x"}, "error: unexpected argument '--=x' found"},
        {{"greet", nul_word}, "error: unexpected argument '-\\0x' found"},
        {{"group", "add", nul_word.substr(0, 2), "x"}, "error: unexpected argument '-\\0' found"},
    };
    for (const auto& [words, first_line] : rows) {
        SCOPED_TRACE(joined(words));
        auto result = fixture::parse(words);
        // gtest evaluates the streamed text only when the assertion fails, which is when the parse
        // succeeded, so *result is valid there and shows what was wrongly matched.
        ASSERT_FALSE(result) << fixture::describe(*result);
        EXPECT_EQ(result.error().kind, ErrorKind::unexpected_argument);
        EXPECT_EQ(result.error().message.substr(0, result.error().message.find('\n')), first_line);
    }
}

// The safety net under the option lookup: even a definition that the check
// refuses (an option and a positional that share an identifier) cannot make
// the parser keep one value of a single-value argument and drop another.
TEST(Parse, ASingleValueArgumentIsNeverFilledTwice) {
    // Both entries use the id "name": the first is a positional, the second the option --name.
    static constexpr cmdline::Argument arguments[] = {
        {.id = "name", .value_name = "NAME"},
        {.id = "name", .long_name = "name", .value_name = "NAME"},
    };
    const cmdline::Command root{.name = "tool", .arguments = arguments};
    // check_definition yields nullopt for a sound definition, so true here means it reported a
    // problem, which this test relies on.
    ASSERT_TRUE(cmdline::check_definition(root));
    // Both orders must be a conflict, whether the option or the positional fills the shared id
    // first.
    for (const std::vector<std::string_view>& args :
         {std::vector<std::string_view>{"tool", "--name", "a", "b"}, {"tool", "b", "--name", "a"}}) {
        SCOPED_TRACE(joined(args));
        auto result = cmdline::parse(root, args);
        ASSERT_FALSE(result) << fixture::describe(*result);
        EXPECT_EQ(result.error().kind, ErrorKind::argument_conflict);
        EXPECT_TRUE(result.error().message.starts_with("error: the argument ")) << result.error().message;
    }
}

using test_support::tips_of;

// A tip is given only where following it can work: a name is suggested only
// for a word close to it, and "--" only when a positional still has a slot
// that takes the word.
TEST(Parse, TipsLeadSomewhere) {
    // Each expected string is the tip line the message must contain, or empty where no tip may
    // appear.
    const std::vector<std::pair<std::vector<std::string_view>, std::string>> rows = {
        {{"gret"}, "  tip: a similar subcommand exists: 'greet'\n"},
        {{"cuont"}, "  tip: a similar subcommand exists: 'count'\n"},
        {{"group", "ad"}, "  tip: a similar subcommand exists: 'add'\n"},
        {{"group", "rmove"}, "  tip: a similar subcommand exists: 'remove'\n"},
        {{"greet", "Ann", "--tims"}, "  tip: a similar argument exists: '--times'\n"},
        // One letter shared with a longer name is no likeness.
        {{"g"}, ""},
        {{"n"}, ""},
        {{"greet", "Ann", "--l"}, ""},
        {{"greet", "Ann", "--secre"}, ""},  // hidden
        {{"greet", "Ann", "-x"}, "  tip: to pass '-x' as a value, use '-- -x'\n"},
        {{"note", "n1", "-x"}, "  tip: to pass '-x' as a value, use '-- -x'\n"},
        {{"count", "1", "-0"}, "  tip: to pass '-0' as a value, use '-- -0'\n"},
        // No slot left, or the slot's kind refuses the word.
        {{"greet", "Ann", "hi", "-x"}, ""},
        {{"group", "add", "a", "-y"}, ""},
        {{"pick", "-x"}, ""},
        {{"count", "-1"}, ""},
        {{"count", "1", "-1"}, ""},
        {{"greet", "-\xff"}, ""},
    };
    // tips_of picks the tip lines out of the message; printing the whole message on failure shows
    // the context.
    for (const auto& [words, tips] : rows) {
        SCOPED_TRACE(joined(words));
        auto result = fixture::parse(words);
        ASSERT_FALSE(result) << fixture::describe(*result);
        EXPECT_EQ(tips_of(result.error().message), tips) << result.error().message;
    }
}

// Nothing to do is not a request: the help comes as the failure's message.
TEST(Parse, NothingToDoIsNoRequest) {
    // All four word lists give help_on_empty, and is_request is false for it, so a caller that
    // exits successfully on a request still treats these as failures.
    for (const std::vector<std::string_view>& words :
         {std::vector<std::string_view>{}, {"--"}, {"group"}, {"group", "--"}}) {
        SCOPED_TRACE(joined(words));
        auto result = fixture::parse(words);
        ASSERT_FALSE(result) << fixture::describe(*result);
        EXPECT_EQ(result.error().kind, ErrorKind::help_on_empty);
        EXPECT_FALSE(result.error().is_request());
    }
}

// Only the part after the last "/" of the first word names the program in messages:
// "/usr/local/bin/tool-x" gives "tool-x". The version output keeps the command's own name, "tool
// 2.0".
TEST(Parse, ProgramNameIsTheFileNamePartOfTheFirstWord) {
    const cmdline::Command definition = fixture::tool();
    const std::vector<std::string_view> args = {"/usr/local/bin/tool-x", "greet"};
    auto result = cmdline::parse(definition, args);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().message.find("Usage: tool-x greet [OPTIONS]"), std::string::npos)
        << result.error().message;

    const std::vector<std::string_view> version = {"./tool-x", "-V"};
    EXPECT_EQ(cmdline::parse(definition, version).error().message, "tool 2.0\n");

    // The caller chose that name: its control characters are shown escaped, in failures and help alike.
    for (const std::string_view last : {"greet", "-h"}) {
        const std::vector<std::string_view> hostile = {"/bin/t\x1b[2Jx", last};
        const std::string message = cmdline::parse(definition, hostile).error().message;
        EXPECT_NE(message.find("Usage: t\\u{1b}[2Jx "), std::string::npos) << message;
        EXPECT_EQ(message.find('\x1b'), std::string::npos) << message;
    }
}

TEST(Parse, HelpSubcommandShowsTheNamedCommand) {
    const cmdline::Command definition = fixture::tool();
    // Prepends "tool" and returns the message of the expected failure; if the parse succeeds,
    // EXPECT_FALSE records it and an empty string is returned instead.
    const auto help_of = [&](std::vector<std::string_view> words) {
        words.insert(words.begin(), "tool");
        auto result = cmdline::parse(definition, words);
        EXPECT_FALSE(result);
        return result ? std::string() : result.error().message;
    };
    // "help" followed by names gives the same help as -h on the named command: "rm" resolves like
    // "remove", help also works under group, and "help help" equals "help --help".
    EXPECT_EQ(help_of({"help"}), help_of({"-h"}));
    EXPECT_EQ(help_of({"help", "group", "rm"}), help_of({"group", "remove", "--help"}));
    EXPECT_EQ(help_of({"group", "help", "add"}), help_of({"group", "add", "-h"}));
    EXPECT_EQ(help_of({"help", "secret"}), help_of({"secret", "-h"}));  // hidden, yet it has its own help
    EXPECT_TRUE(help_of({"help", "help"})
                    .starts_with("Print this message or the help of the given subcommand(s)\n\n"
                                 "Usage: tool help [COMMAND]...\n"));
    EXPECT_EQ(help_of({"help", "help"}), help_of({"help", "--help"}));
}

// Reading takes values out: take_subcommand moves the subcommand, after which subcommand_name is
// empty, and a second take_all or take_one finds nothing. "file" was neither given nor has a
// default, so contains is false.
TEST(MatchedValues, ReadingTakesTheValuesOut) {
    auto result = fixture::parse({"note", "n1", "a", "b"});
    ASSERT_TRUE(result);
    auto subcommand = result->take_subcommand();
    ASSERT_TRUE(subcommand);
    EXPECT_FALSE(result->subcommand_name());
    EXPECT_EQ(subcommand->name, "note");
    cmdline::MatchedValues& values = subcommand->values;
    EXPECT_EQ(values.source("all"), cmdline::ValueSource::default_value);
    EXPECT_EQ(values.source("id"), cmdline::ValueSource::command_line);
    const auto words = values.take_all("words");
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(std::get<std::string_view>(words[0]), "a");
    EXPECT_EQ(std::get<std::string_view>(words[1]), "b");
    EXPECT_TRUE(values.take_all("words").empty());
    EXPECT_EQ(values.take_one("id"), cmdline::Value{std::string_view("n1")});
    EXPECT_FALSE(values.take_one("id"));
    EXPECT_FALSE(values.contains("file"));
}

// A flag or option that only received its default has a value, yet was not
// given: a caller that acts on "given" must not act on a default.
TEST(MatchedValues, GivenTellsTheCommandLineFromADefault) {
    // Local to this test: id names the argument to look up, and given is the expected answer of
    // given() for that word list.
    struct Row {
        std::vector<std::string_view> words;
        std::string_view id;
        bool given;
    };
    const std::vector<Row> rows = {
        {{"greet", "Ann"}, "loud", false},     {{"greet", "Ann", "--loud"}, "loud", true},
        {{"greet", "Ann"}, "times", false},    {{"greet", "Ann", "--times", "1"}, "times", true},
        {{"greet", "Ann"}, "greeting", false}, {{"greet", "Ann", "hello"}, "greeting", true},
        {{"greet", "Ann"}, "name", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.words));
        auto result = fixture::parse(row.words);
        ASSERT_TRUE(result);
        const cmdline::MatchedValues& values = result->subcommand()->values;
        // A default makes contains true but given false, and source separates the command line
        // from a default in the same way.
        EXPECT_TRUE(values.contains(row.id));  // a default is a value all the same
        EXPECT_EQ(values.given(row.id), row.given);
        EXPECT_EQ(values.source(row.id),
                  row.given ? cmdline::ValueSource::command_line : cmdline::ValueSource::default_value);
    }
    auto result = fixture::parse({"greet", "Ann"});
    ASSERT_TRUE(result);
    // style has no default, so without it on the command line given is false as well.
    EXPECT_FALSE(result->subcommand()->values.given("style"));  // no value, no default
}

// Parsing assumes a sound definition, but a default that its kind refuses is
// still named rather than matched.
TEST(Parse, RefusedDefaultIsNamed) {
    // The default "five" cannot be read as unsigned64; the parse reports value_validation and
    // names the default, because no word from the command line is at fault.
    static constexpr cmdline::Argument arguments[] = {{.id = "n",
                                                       .long_name = "n",
                                                       .value_name = "N",
                                                       .default_value = "five",
                                                       .kind = cmdline::ValueKind::unsigned64()}};
    const cmdline::Command definition{.name = "root", .arguments = arguments};
    const std::vector<std::string_view> words = {"root"};
    auto result = cmdline::parse(definition, words);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::value_validation);
    EXPECT_EQ(result.error().message,
              "error: the default 'five' of '--n <N>' is not a valid value\n\n"
              "Usage: root [OPTIONS]\n\n"
              "For more information, try '--help'.\n");
}

// The vector is empty, with no program name at all; the parse still gives help_on_empty, and the
// usage falls back to the command's own name "tool".
TEST(Parse, EmptyArgumentVectorIsHandled) {
    const cmdline::Command definition = fixture::tool();
    auto result = cmdline::parse(definition, {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, ErrorKind::help_on_empty);
    EXPECT_NE(result.error().message.find("Usage: tool [COMMAND]"), std::string::npos);
}

}  // namespace
