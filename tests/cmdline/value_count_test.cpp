// Several values for one occurrence of an argument, positionals that share
// out their words, and the reading of delimited words, defaults and negative
// numbers: the Argument tree's side (the record form's is in
// record_values_test.cpp).

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cmdline/command.hpp"
#include "cmdline/parser.hpp"
#include "example_definitions.hpp"
#include "parse_rows.hpp"

namespace {

using namespace rows;

// A bool is shown as true or false. An empty string_view is shown as '' so an empty value stays
// visible in the rendered text. Numbers go through std::to_string, so floating values print with
// six decimals: 0.5 becomes 0.500000.
std::string text_of(const Value& value) {
    return std::visit(
        [](const auto& held) -> std::string {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, bool>) {
                return held ? "true" : "false";
            } else if constexpr (std::is_same_v<Held, std::string_view>) {
                return held.empty() ? "''" : std::string(held);
            } else {
                return std::to_string(held);
            }
        },
        value);
}

// The values of a level argument by argument, in the definition's order,
// each occurrence in brackets ("size=[800 600] files=[a b][c]"), '*' after
// a default; a chosen subcommand follows in parentheses.
std::string render(MatchedValues& values, const Command& command) {
    std::string out;
    for (const Argument& argument : command.arguments) {
        // The source is read before the values are taken out, since taking removes the argument's
        // values.
        const bool from_default = values.source(argument.id) == cmdline::ValueSource::default_value;
        const std::vector<std::vector<Value>> occurrences = values.take_occurrences(argument.id);
        // Arguments with no occurrences are left out, so an unset argument with no default does
        // not appear at all.
        if (occurrences.empty()) continue;
        out += (out.empty() ? "" : " ") + std::string(argument.id) + "=";
        for (const std::vector<Value>& occurrence : occurrences) {
            out += '[';
            // The first value of a group is found by comparing its address with occurrence.data(),
            // so it gets no leading space.
            for (const Value& value : occurrence) out += (&value == occurrence.data() ? "" : " ") + text_of(value);
            out += ']';
        }
        if (from_default) out += '*';
    }
    // A chosen subcommand is rendered recursively against its own definition, found by its name
    // among this level's subcommands.
    if (auto chosen = values.take_subcommand()) {
        out += (out.empty() ? "" : " ") + std::string(chosen->name) + "(" +
               render(chosen->values, *command.find_subcommand(chosen->name)) + ")";
    }
    return out;
}

// outcome and check_rows wrap the shared rows helpers with this render, so every expected string
// in this file is in render's form.
std::string outcome(const Command& command, std::vector<std::string_view> words, const Environment& environment = {}) {
    return rows::outcome(command, std::move(words), environment, render);
}

void check_rows(const Command& command, const std::vector<Row>& table, const Environment& environment = {}) {
    rows::check_rows(command, table, environment, render);
}

// Kinds per value for --pick: the first word is text, the second an unsigned 64-bit number.
constexpr ValueKind name_and_count[] = {ValueKind::text(), ValueKind::unsigned64()};
// Options with fixed, open and bounded counts, one with a kind per value, a short flag and a
// trailing list that catches the words left over.
constexpr Argument option_arguments[] = {
    examples::size_option,
    {.id = "files",
     .long_name = "files",
     .short_name = 'f',
     .value_name = "FILE",
     .arity = Arity::repeated,
     .value_count = ValueCount::at_least(1)},
    {.id = "range",
     .long_name = "range",
     .value_name = "X",
     .kind = ValueKind::floating(),
     .allow_negative_numbers = true,
     .value_count = ValueCount::between(1, 3)},
    {.id = "pick",
     .long_name = "pick",
     .value_name = "ITEM",
     .arity = Arity::repeated,
     .value_count = ValueCount::exactly(2),
     .value_kinds = name_and_count},
    {.id = "verbose", .short_name = 'v', .kind = ValueKind::flag()},
    {.id = "rest", .value_name = "REST", .arity = Arity::trailing_list},
};
constexpr Command option_tool{.name = "tool", .arguments = option_arguments};

// An attached value counts as the first of the words taken. In "-vs800", -v is set and 800 is
// attached to -s. Words beyond the count's most go to the positional. --files stops at the next
// option or at "--". --range allows negative numbers, so "-1" and "-.5" are values and the fourth
// word goes to "rest". "-x" is no number and is refused as an unknown option. Each --pick value is
// read by its own kind, so "x" fails the number. --size is not repeated, so a second use is
// refused.
TEST(SeveralValues, AnOptionTakesTheWordsAfterIt) {
    check_rows(
        option_tool,
        {
            {{"--size", "800", "600"}, "size=[800 600] verbose=[false]*"},
            // An attached value is the first of them.
            {{"--size=800", "600"}, "size=[800 600] verbose=[false]*"},
            {{"-vs800", "600"}, "size=[800 600] verbose=[true]"},
            // No more than the count's most: the next word is a positional.
            {{"--size", "1", "2", "3"}, "size=[1 2] verbose=[false]* rest=[3]"},
            // Up to the next option or "--".
            {{"--files", "a", "b", "-v", "c"}, "files=[a b] verbose=[true] rest=[c]"},
            {{"--files", "a", "--", "-b"}, "files=[a] verbose=[false]* rest=[-b]"},
            // Each occurrence of a repeated option is a group of its own.
            {{"-f", "a", "--files", "b", "c"}, "files=[a][b c] verbose=[false]*"},
            {{"--range", "-1", "-.5", "2", "3"}, "range=[-1.000000 -0.500000 2.000000] verbose=[false]* rest=[3]"},
            {{"--range", "1", "-x"}, "error: unexpected argument '-x' found"},
            // A kind per value.
            {{"--pick", "apple", "3", "--pick", "pear", "5"}, "pick=[apple 3][pear 5] verbose=[false]*"},
            {{"--pick", "apple", "x"},
             "error: invalid value 'x' for '--pick <ITEM> <ITEM>...': invalid digit found in string"},
            {{"--size", "1", "2", "--size", "3", "4"},
             "error: the argument '--size <W> <H>' cannot be used multiple times"},
        });
}

// The message states how many values were wanted and how many were given, with "none" for zero. A
// following option such as -v ends the values early.
TEST(SeveralValues, TooFewAreRefusedWithHowManyWereWanted) {
    check_rows(
        option_tool,
        {
            {{"--size", "800"}, "error: the argument '--size <W> <H>' takes 2 values but 1 was supplied"},
            {{"--size", "800", "-v"}, "error: the argument '--size <W> <H>' takes 2 values but 1 was supplied"},
            {{"--size"}, "error: the argument '--size <W> <H>' takes 2 values but none was supplied"},
            {{"--files", "--size"},
             "error: the argument '--files <FILE>...' takes at least 1 value but none was supplied"},
            {{"--range"}, "error: the argument '--range <X> [<X>] [<X>]' takes 1 to 3 values but none was supplied"},
            {{"--pick", "apple"}, "error: the argument '--pick <ITEM> <ITEM>...' takes 2 values but 1 was supplied"},
        });
    // The refusal's details carry the same numbers as the message: least 2, most 2, given 1.
    const auto refused = parse_words(option_tool, {"--size", "1"});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ErrorKind::invalid_value);
    EXPECT_EQ(refused.error().details.problem, cmdline::Problem::too_few_values);
    EXPECT_EQ(refused.error().details.least_values, 2u);
    EXPECT_EQ(refused.error().details.most_values, std::optional<std::size_t>(2));
    EXPECT_EQ(refused.error().details.given_values, 1u);
}

// An open-ended option beside a subcommand, to show where its values end.
constexpr Argument chooser_arguments[] = {
    {.id = "files", .long_name = "files", .value_name = "FILE", .value_count = ValueCount::at_least(1)}};
constexpr Command chooser_subcommands[] = {{.name = "run"}};
constexpr Command chooser_tool{.name = "tool", .arguments = chooser_arguments, .subcommands = chooser_subcommands};

// "run" ends the values of --files and is chosen as the subcommand, which renders as "run()"
// because it has no arguments. "help" likewise ends the values and then requests help.
TEST(SeveralValues, AnOptionStopsAtTheNameOfASubcommand) {
    check_rows(chooser_tool, {{{"--files", "a", "b", "run"}, "files=[a b] run()"}});
    // "help" ends the values too, and then asks for help.
    EXPECT_EQ(parse_words(chooser_tool, {"--files", "a", "help"}).error().kind, ErrorKind::help_requested);
}

// The same tree with the built-in subcommands renamed as given by examples::renamed_builtins.
constexpr Command renamed_chooser{.name = "tool",
                                  .arguments = chooser_arguments,
                                  .subcommands = chooser_subcommands,
                                  .builtins = examples::renamed_builtins};

// The help subcommand ends the values under its name in force: "help" is then
// a word like any other.
TEST(SeveralValues, AnOptionStopsAtTheHelpSubcommandUnderItsNameInForce) {
    // "aide" ends the values and requests help, while "help" is now taken as a plain value of
    // --files.
    EXPECT_EQ(parse_words(renamed_chooser, {"--files", "a", "aide"}).error().kind, ErrorKind::help_requested);
    check_rows(renamed_chooser, {{{"--files", "a", "help"}, "files=[a help]"}});
}

constexpr Command copy_tool{.name = "tool", .arguments = examples::copy_arguments};

// The last positional takes the last word and the list before it takes the rest. Options such as
// -r may stand between the words, and after "--" dashed words are positionals. A lone word goes to
// dest, leaving sources missing; details.missing then names "<SRC>...".
TEST(SharedPositionals, TheLastPositionalsTakeTheLastWords) {
    check_rows(copy_tool, {
                              {{"a", "b", "c", "dir/"}, "sources=[a b c] dest=[dir/] recursive=[false]*"},
                              {{"a", "dir"}, "sources=[a] dest=[dir] recursive=[false]*"},
                              // Options may stand between the words.
                              {{"a", "-r", "b", "dir"}, "sources=[a b] dest=[dir] recursive=[true]"},
                              {{"--", "-a", "-b"}, "sources=[-a] dest=[-b] recursive=[false]*"},
                              {{"dir"}, "error: the following required arguments were not provided:"},
                              {{"a", "--bad", "dir"}, "error: unexpected argument '--bad' found"},
                          });
    EXPECT_EQ(parse_words(copy_tool, {"dir"}).error().details.missing,
              (std::vector<std::vector<std::string>>{{"<SRC>..."}}));
    // The values stay in command-line order, whatever took them.
    auto result = parse_words(copy_tool, {"a", "-r", "b", "dir"});
    ASSERT_TRUE(result);
    std::vector<std::string_view> order;
    // values() keeps command-line order, so "sources" appears twice, once on each side of
    // "recursive".
    for (const cmdline::MatchedValue& value : result->values()) order.push_back(value.id);
    EXPECT_EQ(order, (std::vector<std::string_view>{"sources", "recursive", "sources", "dest"}));
}

// A pair that allows negative numbers, then a list of one or two, then one optional word.
constexpr Argument point_arguments[] = {
    {.id = "point",
     .value_name = "X",
     .required = true,
     .kind = ValueKind::signed64(),
     .allow_negative_numbers = true,
     .value_count = ValueCount::exactly(2)},
    {.id = "labels", .value_name = "LABEL", .value_count = ValueCount::between(1, 2)},
    {.id = "note", .value_name = "NOTE"},
};
constexpr Command point_tool{.name = "tool", .arguments = point_arguments};

// A fixed pair, then a trailing list that takes every word left.
constexpr Argument pair_then_rest[] = {
    {.id = "pair", .value_name = "P", .required = true, .value_count = ValueCount::exactly(2)},
    {.id = "args", .value_name = "ARGS", .arity = Arity::trailing_list},
};
constexpr Command pair_tool{.name = "tool", .arguments = pair_then_rest};

// Positionals fill from the left: "1" and "-2" go to point, the next two words to labels, and the
// fifth to note; a sixth is unexpected. The trailing list takes dashed words only once the pair is
// full. Before that, "-x" is read as an option and refused.
TEST(SharedPositionals, BoundedCountsFillFromTheLeft) {
    check_rows(point_tool, {
                               {{"1", "2"}, "point=[1 2]"},
                               {{"1", "-2", "a", "b", "c"}, "point=[1 -2] labels=[a b] note=[c]"},
                               {{"1", "2", "a"}, "point=[1 2] labels=[a]"},
                               {{"1", "2", "a", "b", "c", "d"}, "error: unexpected argument 'd' found"},
                               {{"1"}, "error: the argument '<X> <X>' takes 2 values but 1 was supplied"},
                               {{"1", "x"}, "error: invalid value 'x' for '<X> <X>': invalid digit found in string"},
                           });
    // A trailing list starts once the positionals before it are full, and
    // then takes every word, dashed ones too.
    check_rows(pair_tool, {
                              {{"a", "b", "c", "-x", "--y"}, "pair=[a b] args=[c -x --y]"},
                              {{"a", "-x"}, "error: unexpected argument '-x' found"},
                          });
}

// Each occurrence is one group, split at the delimiter. The default "x,y" is a single group, and
// the environment's "1:2" is split at ':' into one group of numbers. The trailing list is one
// group of all its words.
TEST(Occurrences, EachOccurrenceIsAGroup) {
    static constexpr Argument arguments[] = {
        {.id = "tag", .long_name = "tag", .value_name = "T", .arity = Arity::repeated, .delimiter = ','},
        {.id = "dirs",
         .long_name = "dirs",
         .value_name = "D",
         .default_value = "x,y",
         .arity = Arity::repeated,
         .delimiter = ','},
        {.id = "ids",
         .long_name = "ids",
         .value_name = "N",
         .kind = ValueKind::unsigned64(),
         .arity = Arity::repeated,
         .delimiter = ':',
         .env = "TOOL_IDS"},
        {.id = "words", .value_name = "W", .arity = Arity::trailing_list},
    };
    static constexpr Command tool{.name = "tool", .arguments = arguments};
    auto result = parse_words(tool, {"--tag", "a,b", "--tag", "c", "p", "q"}, {{"TOOL_IDS", "1:2"}});
    ASSERT_TRUE(result);
    using Groups = std::vector<std::vector<Value>>;
    // Taking removes the values, so contains is false afterwards and a second take is empty. An id
    // the command lacks throws UnknownArgumentId rather than giving an empty result.
    EXPECT_EQ(result->take_occurrences("tag"), (Groups{{Value{"a"}, Value{"b"}}, {Value{"c"}}}));
    EXPECT_EQ(result->take_occurrences("dirs"), (Groups{{Value{"x"}, Value{"y"}}}));
    EXPECT_EQ(result->take_occurrences_as<std::uint64_t>("ids"), (std::vector<std::vector<std::uint64_t>>{{1, 2}}));
    EXPECT_EQ(result->take_occurrences("words"), (Groups{{Value{"p"}, Value{"q"}}}));
    // Taken: nothing is left, and an id the command lacks is still a fault.
    EXPECT_FALSE(result->contains("tag"));
    EXPECT_EQ(result->take_occurrences("tag"), Groups{});
    EXPECT_THROW((void)result->take_occurrences("nobody"), cmdline::UnknownArgumentId);
}

// --extra gets the default "p,q" when --tag is given, as the row with "--tag a" shows.
constexpr cmdline::DefaultIf extra_defaults[] = {{.other = "tag", .value = "p,q"}};
constexpr Argument list_arguments[] = {
    {.id = "dirs",
     .long_name = "dirs",
     .value_name = "DIR",
     .default_value = "./Src,./Imgs",
     .arity = Arity::repeated,
     .delimiter = ','},
    {.id = "idx",
     .long_name = "idx",
     .value_name = "N",
     .kind = ValueKind::unsigned64(),
     .arity = Arity::repeated,
     .delimiter = ',',
     .env = "TOOL_IDX"},
    {.id = "tag", .long_name = "tag", .value_name = "TAG", .arity = Arity::repeated, .delimiter = ','},
    {.id = "extra",
     .long_name = "extra",
     .value_name = "E",
     .arity = Arity::repeated,
     .delimiter = ',',
     .default_if = extra_defaults},
};
constexpr Command list_tool{.name = "tool", .arguments = list_arguments};

// A default is split at the delimiter like a typed word and marked '*', while the same words typed
// show no '*'. --extra appears only when --tag is given. In the environment, "3,4," is accepted
// because the trailing delimiter ends the list. "3,,4" is refused and names piece 2, counted from
// 1.
TEST(Delimiters, DefaultsAndTheEnvironmentReadAsTypedWords) {
    check_rows(list_tool, {
                              {{}, "dirs=[./Src ./Imgs]*"},
                              {{"--dirs", "./Src,./Imgs"}, "dirs=[./Src ./Imgs]"},
                              {{"--tag", "a"}, "dirs=[./Src ./Imgs]* tag=[a] extra=[p q]*"},
                          });
    check_rows(list_tool, {{{}, "dirs=[./Src ./Imgs]* idx=[3 4]"}}, {{"TOOL_IDX", "3,4,"}});
    EXPECT_EQ(outcome(list_tool, {}, {{"TOOL_IDX", "3,,4"}}),
              "error: invalid value '3,,4' in the environment variable 'TOOL_IDX' for '--idx <N>...': value 2 of the "
              "list is empty");
}

// Only the final delimiter may have nothing after it. ",1" and "," are refused with an empty piece
// 1. In "1,2,,", the last delimiter ends the list and the empty piece 3 is refused. A word with no
// delimiter, such as "", is read by the kind directly. A bad piece is quoted alone ('x'), not the
// whole word. For text, an empty piece inside is a value, while the trailing delimiter still ends
// the list.
TEST(Delimiters, ATrailingDelimiterEndsTheListAndOtherEmptyPiecesAreReadAsTyped) {
    check_rows(
        list_tool,
        {
            {{"--idx", "1,2,"}, "dirs=[./Src ./Imgs]* idx=[1 2]"},
            {{"--idx", "1,,2"}, "error: invalid value '1,,2' for '--idx <N>...': value 2 of the list is empty"},
            {{"--idx", ",1"}, "error: invalid value ',1' for '--idx <N>...': value 1 of the list is empty"},
            {{"--idx", ","}, "error: invalid value ',' for '--idx <N>...': value 1 of the list is empty"},
            {{"--idx", "1,2,,"}, "error: invalid value '1,2,,' for '--idx <N>...': value 3 of the list is empty"},
            // A word that is no list is read as it always was, and a bad piece is named.
            {{"--idx", ""}, "error: invalid value '' for '--idx <N>...': cannot parse integer from empty string"},
            {{"--idx", "1,x"}, "error: invalid value 'x' for '--idx <N>...': invalid digit found in string"},
            // Text may be empty, so an empty piece inside is a value.
            {{"--tag", "a,,b,"}, "dirs=[./Src ./Imgs]* tag=[a '' b] extra=[p q]*"},
        });
}

// --shift and the positional delta allow negative numbers, --strict does not, and '.' is a short
// flag, so a word such as "-.5" can be read either way.
constexpr Argument negative_arguments[] = {
    {.id = "shift",
     .long_name = "shift",
     .value_name = "N",
     .kind = ValueKind::floating(),
     .allow_negative_numbers = true},
    {.id = "strict", .long_name = "strict", .value_name = "N", .kind = ValueKind::floating()},
    {.id = "dot", .short_name = '.', .kind = ValueKind::flag()},
    {.id = "delta", .value_name = "DELTA", .kind = ValueKind::floating(), .allow_negative_numbers = true},
};
constexpr Command negative_tool{.name = "tool", .arguments = negative_arguments};

// Where allowed, "-.5" and "-.71e-3" read as numbers with no leading digit. "-.25" goes to delta
// rather than setting the '.' flag, and "-." alone is that flag. --strict does not allow
// negatives, so "-.5" is not its value. After "1" fills delta, "-.5" is refused as unexpected.
TEST(NegativeNumbers, WithoutALeadingDigit) {
    check_rows(negative_tool,
               {
                   {{"--shift", "-.5"}, "shift=[-0.500000] dot=[false]*"},
                   {{"--shift=-.71e-3"}, "shift=[-0.000710] dot=[false]*"},
                   // Where the positional allows them, a number wins over the short option '.', as over a digit.
                   {{"-.25"}, "dot=[false]* delta=[-0.250000]"},
                   {{"-."}, "dot=[true]"},
                   // Elsewhere "-.5" is still a cluster of short options.
                   {{"--strict", "-.5"}, "error: a value is required for '--strict <N>' but none was supplied"},
                   {{"1", "-.5"}, "error: unexpected argument '-.5' found"},
               });
}

// Each row is the only argument of a command named "root", and the fault must read "root argument
// 'a' " followed by the row's problem. The rows cover the rules on counts of values. A count
// cannot be zero or have its bounds reversed. Flags and trailing lists take no count. Several
// values at once rule out a delimiter, a default, an environment variable and a bare value. Value
// names and kinds per value need a fixed count that matches their number. Delimited defaults are
// checked piece by piece.
TEST(Definition, CountsOfValuesAreChecked) {
    static constexpr std::string_view two_names[] = {"A", "B"};
    static constexpr std::string_view empty_name[] = {"A", ""};
    static constexpr ValueKind two_kinds[] = {ValueKind::text(), ValueKind::unsigned64()};
    static constexpr ValueKind flag_kind[] = {ValueKind::text(), ValueKind::flag()};
    static constexpr cmdline::Choice choices[] = {{"x"}, {"y"}};
    struct Row {
        Argument argument;
        std::string_view problem;
    };
    const Row rows[] = {
        {{.id = "a", .long_name = "a", .value_name = "A", .value_count = ValueCount::exactly(0)},
         "may take no values (a count of values starts at 1)"},
        {{.id = "a", .long_name = "a", .value_name = "A", .value_count = ValueCount::between(3, 2)},
         "takes at least more values than at most"},
        {{.id = "a", .long_name = "a", .kind = ValueKind::flag(), .value_count = ValueCount::exactly(2)},
         "is a flag that takes values"},
        {{.id = "a", .value_name = "A", .arity = Arity::trailing_list, .value_count = ValueCount::exactly(2)},
         "is a trailing list with a count of values"},
        {{.id = "a",
          .long_name = "a",
          .value_name = "A",
          .arity = Arity::repeated,
          .delimiter = ',',
          .value_count = ValueCount::exactly(2)},
         "has a delimiter and takes several values at once"},
        {{.id = "a", .long_name = "a", .value_name = "A", .default_value = "x", .value_count = ValueCount::exactly(2)},
         "takes several values at once and has a default"},
        {{.id = "a", .long_name = "a", .value_name = "A", .env = "A", .value_count = ValueCount::exactly(2)},
         "takes several values at once and has an environment variable"},
        {{.id = "a", .long_name = "a", .value_name = "A", .bare_value = "x", .value_count = ValueCount::exactly(2)},
         "has a bare value but is not single"},
        {{.id = "a", .long_name = "a", .value_count = ValueCount::at_least(2), .value_names = two_names},
         "has value names but takes any number of values"},
        {{.id = "a", .long_name = "a", .value_count = ValueCount::exactly(3), .value_names = two_names},
         "has another number of value names than it takes values"},
        {{.id = "a", .long_name = "a", .value_count = ValueCount::exactly(2), .value_names = empty_name},
         "has an empty value name"},
        {{.id = "a", .long_name = "a", .value_count = ValueCount::between(1, 2), .value_kinds = two_kinds},
         "has kinds per value but no fixed count of values"},
        {{.id = "a", .long_name = "a", .value_count = ValueCount::exactly(3), .value_kinds = two_kinds},
         "has another number of kinds per value than it takes values"},
        {{.id = "a",
          .long_name = "a",
          .choices = choices,
          .value_count = ValueCount::exactly(2),
          .value_kinds = two_kinds},
         "has choices and kinds per value"},
        {{.id = "a", .long_name = "a", .value_count = ValueCount::exactly(2), .value_kinds = flag_kind},
         "has a flag among its kinds per value"},
        // A delimited default, conditional or not, is read piece by piece, as typed.
        {{.id = "a",
          .long_name = "a",
          .value_name = "A",
          .default_value = "1,x",
          .kind = ValueKind::unsigned64(),
          .arity = Arity::repeated,
          .delimiter = ','},
         "has a default that its kind refuses"},
        {{.id = "a",
          .long_name = "a",
          .value_name = "A",
          .default_value = "x,z",
          .arity = Arity::repeated,
          .choices = choices,
          .delimiter = ','},
         "has a default that is none of its choices"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.problem);
        const Argument arguments[] = {row.argument};
        const Command command{.name = "root", .arguments = arguments};
        // The problem is compared as the whole message, so a change of wording in check_definition
        // fails here.
        EXPECT_EQ(cmdline::check_definition(command), "root argument 'a' " + std::string(row.problem));
    }
    // Sound: delimited defaults whose pieces are numbers, or choices, with a delimiter at the end.
    static constexpr Argument pieces[] = {
        {.id = "a",
         .long_name = "a",
         .default_value = "x,y,",
         .arity = Arity::repeated,
         .choices = choices,
         .delimiter = ','},
        {.id = "b",
         .long_name = "b",
         .default_value = "1,2",
         .kind = ValueKind::unsigned64(),
         .arity = Arity::repeated,
         .delimiter = ','},
    };
    // A default ending in a delimiter is sound, both for choices and for numbers.
    EXPECT_EQ(cmdline::check_definition(Command{.name = "root", .arguments = pieces}), std::nullopt);
}

// An empty problem marks a sound layout. The rules make each positional's share of the words
// follow from the number of words. There can be at most one list of any length, and what follows
// it must be required with a fixed count.
TEST(Definition, PositionalsAfterAListMustFollowFromTheNumberOfWords) {
    struct Row {
        std::vector<Argument> arguments;
        std::string_view problem;  // empty: sound
    };
    // A required list of one or more words, set before the positional under test.
    const Argument any_list{.id = "a", .value_name = "A", .required = true, .value_count = ValueCount::at_least(1)};
    const Row rows[] = {
        {{any_list, {.id = "b", .value_name = "B", .required = true, .value_count = ValueCount::at_least(1)}},
         "root argument 'b' is a second list of any length among the positionals"},
        {{any_list, {.id = "b", .value_name = "B", .arity = Arity::trailing_list}},
         "root argument 'b' is a second list of any length among the positionals"},
        {{any_list, {.id = "b", .value_name = "B"}}, "root argument 'b' is optional after a list of any length"},
        {{any_list, {.id = "b", .value_name = "B", .required = true, .value_count = ValueCount::between(1, 2)}},
         "root argument 'b' takes a varying count of values after a list of any length"},
        {{{.id = "a", .value_name = "A"},
          {.id = "b", .value_name = "B", .required = true, .value_count = ValueCount::at_least(1)}},
         "root argument 'b' is required after an optional positional"},
        {{{.id = "a", .value_name = "A", .arity = Arity::trailing_list},
          {.id = "b", .value_name = "B", .required = true}},
         "root argument 'b' follows a trailing list"},
        // Sound: fixed counts after a list; an optional list before required
        // positionals; bounded lists with optional ones after them.
        {{any_list,
          {.id = "b", .value_name = "B", .required = true, .value_count = ValueCount::exactly(2)},
          {.id = "c", .value_name = "C", .required = true}},
         ""},
        {{{.id = "a", .value_name = "A", .value_count = ValueCount::at_least(1)},
          {.id = "b", .value_name = "B", .required = true}},
         ""},
        {{{.id = "a", .value_name = "A", .value_count = ValueCount::between(1, 3)},
          {.id = "b", .value_name = "B", .value_count = ValueCount::between(1, 2)},
          {.id = "c", .value_name = "C"}},
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.problem);
        const Command command{.name = "root", .arguments = row.arguments};
        const auto fault = cmdline::check_definition(command);
        // A sound row expects no fault at all, not merely a different message.
        if (row.problem.empty()) {
            EXPECT_EQ(fault, std::nullopt);
        } else {
            EXPECT_EQ(fault, row.problem);
        }
    }
}

// The same checks in a constant expression, where a constant tree is checked.
constexpr Argument unbounded_twice[] = {
    {.id = "a", .value_name = "A", .required = true, .value_count = ValueCount::at_least(1)},
    {.id = "b", .value_name = "B", .arity = Arity::trailing_list},
};
// The same check runs in a constant expression on a constexpr tree.
constexpr Command unbounded_tree{.name = "tool", .arguments = unbounded_twice};
// check_definition gives the fault at compile time, and message() yields the same text as at run
// time.
static_assert(cmdline::check_definition(unbounded_tree)->message() ==
              "tool argument 'b' is a second list of any length among the positionals");
// sound_definition makes a faulty definition of these two tools fail the build.
static_assert(cmdline::sound_definition<option_tool>);
static_assert(cmdline::sound_definition<list_tool>);

}  // namespace
