// Arguments with choices: the words accepted, the refusal with the list and
// the most alike choice, the help, and the definition's checks.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/command.hpp"
#include "cmdline/help.hpp"
#include "cmdline/parser.hpp"

namespace {

using cmdline::Argument;
using cmdline::Choice;
using cmdline::Command;

// Three bare choices with no help text: the help test expects them listed inline in brackets after
// the option's own help.
constexpr Choice colours[] = {{"auto"}, {"always"}, {"never"}};
// Two of the three choices carry a help text, and that is enough to make help list every choice of
// this argument on its own line, "medium" included without any text.
constexpr Choice levels[] = {{"low", "Few messages"}, {"medium"}, {"high", "Every message, the detail too"}};
// Choices written as words for an unsigned64 argument. Each must be one the kind accepts, and a
// given word is read by the kind before it is matched against them.
constexpr Choice numbers[] = {{"1"}, {"10"}};

// "level" has neither a long nor a short name, so it is the positional. It is not required, so
// usage shows it as [LEVEL], and its default "low" is one of its choices, as check_definition
// demands.
constexpr Argument arguments[] = {
    {.id = "colour", .long_name = "colour", .value_name = "WHEN", .help = "When to colour", .choices = colours},
    {.id = "count",
     .long_name = "count",
     .value_name = "N",
     .kind = cmdline::ValueKind::unsigned64(),
     .choices = numbers},
    {.id = "level", .value_name = "LEVEL", .help = "How much to say", .default_value = "low", .choices = levels},
};

const Command tool{.name = "tool", .arguments = arguments};

// Puts the program name "tool" in front, because cmdline::parse takes the whole word list with the
// program's own name first. The vector is taken by value, so the caller's list is untouched.
cmdline::Result<cmdline::MatchedValues> parse(std::vector<std::string_view> words) {
    words.insert(words.begin(), "tool");
    return cmdline::parse(tool, words);
}

// Matching is exact. The second loop shows that a capitalised word, an empty word, a trailing
// space and a bare prefix are each refused as value_validation, never folded, trimmed or
// completed.
TEST(Choices, AcceptsEachChoiceAndNothingElse) {
    for (const std::string_view word : {"auto", "always", "never"}) {
        auto parsed = parse({"--colour", word});
        ASSERT_TRUE(parsed) << parsed.error().message;
        EXPECT_EQ(parsed->take_one("colour"), cmdline::Value{word});
    }
    // A bare word goes to the positional "level" and is held to its choices just as an option's
    // value is.
    auto positional = parse({"high"});
    ASSERT_TRUE(positional) << positional.error().message;
    EXPECT_EQ(positional->take_one("level"), cmdline::Value{std::string_view("high")});
    for (const std::string_view word : {"Auto", "", "auto ", "nev"}) {
        const auto parsed = parse({"--colour", word});
        ASSERT_FALSE(parsed) << word;
        EXPECT_EQ(parsed.error().kind, cmdline::ErrorKind::value_validation) << word;
    }
}

// A refusal gives the word, the argument as usage spells it and the list of choices. A tip follows
// only when some choice is alike enough: "allways" gets 'always', "hihg" gets 'high', "blue" gets
// none.
TEST(Choices, RefusalListsTheChoicesAndOffersTheMostAlike) {
    struct Case {
        std::vector<std::string_view> words;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--colour", "allways"},
         "error: invalid value 'allways' for '--colour <WHEN>'\n"
         "  [possible values: auto, always, never]\n\n"
         "  tip: a similar value exists: 'always'\n\n"
         "Usage: tool [OPTIONS] [LEVEL]\n\nFor more information, try '--help'.\n"},
        {{"--colour=blue"},
         "error: invalid value 'blue' for '--colour <WHEN>'\n"
         "  [possible values: auto, always, never]\n\n"
         "Usage: tool [OPTIONS] [LEVEL]\n\nFor more information, try '--help'.\n"},
        {{"hihg"},
         "error: invalid value 'hihg' for '<LEVEL>'\n"
         "  [possible values: low, medium, high]\n\n"
         "  tip: a similar value exists: 'high'\n\n"
         "Usage: tool [OPTIONS] [LEVEL]\n\nFor more information, try '--help'.\n"},
        // The kind reads the word first: a number that is not a choice, then a word that is no number.
        {{"--count", "100"},
         "error: invalid value '100' for '--count <N>'\n"
         "  [possible values: 1, 10]\n\n"
         "  tip: a similar value exists: '10'\n\n"
         "Usage: tool [OPTIONS] [LEVEL]\n\nFor more information, try '--help'.\n"},
        {{"--count", "x"},
         "error: invalid value 'x' for '--count <N>': invalid digit found in string\n\n"
         "Usage: tool [OPTIONS] [LEVEL]\n\nFor more information, try '--help'.\n"},
    };
    // On failure, each case is told apart by its first word.
    for (const Case& each : cases) {
        const auto parsed = parse(each.words);
        ASSERT_FALSE(parsed) << each.words.front();
        EXPECT_EQ(parsed.error().message, each.message);
    }
}

// Choice names in the one-per-line list are padded so that their texts start at one column. "low:"
// and "high:" both reach 8 characters, two past the longest name, "medium".
TEST(Choices, HelpListsBareChoicesInlineAndExplainedOnesOnePerLine) {
    EXPECT_EQ(cmdline::render_help(tool),
              "Usage: tool [OPTIONS] [LEVEL]\n"
              "\n"
              "Arguments:\n"
              "  [LEVEL]              How much to say [default: low]\n"
              "                       Possible values:\n"
              "                       - low:    Few messages\n"
              "                       - medium\n"
              "                       - high:   Every message, the detail too\n"
              "\n"
              "Options:\n"
              "      --colour <WHEN>  When to colour [possible values: auto, always, never]\n"
              "      --count <N>      [possible values: 1, 10]\n"
              "  -h, --help           Print help\n");
}

// Each case pairs one argument with the fault expected, or std::nullopt when the definition
// passes. The first two show that choices alone, and a default among them, are accepted.
TEST(Choices, DefinitionRefusesEmptyRepeatedOrUnreadableChoicesAndAStrayDefault) {
    // Static storage keeps these arrays alive for as long as the spans in the Argument fields
    // refer to them.
    static constexpr Choice empty[] = {{"a"}, {""}};
    static constexpr Choice twice[] = {{"a"}, {"b"}, {"a"}};
    static constexpr Choice not_numbers[] = {{"1"}, {"one"}};
    struct Case {
        Argument argument;
        std::optional<std::string> problem;
    };
    const Case cases[] = {
        {{.id = "x", .long_name = "x", .value_name = "X", .choices = colours}, std::nullopt},
        {{.id = "x", .long_name = "x", .value_name = "X", .default_value = "never", .choices = colours}, std::nullopt},
        {{.id = "x", .long_name = "x", .value_name = "X", .choices = empty}, "t argument 'x' has an empty choice"},
        {{.id = "x", .long_name = "x", .value_name = "X", .choices = twice}, "t argument 'x' has the choice 'a' twice"},
        {{.id = "x",
          .long_name = "x",
          .value_name = "X",
          .kind = cmdline::ValueKind::unsigned64(),
          .choices = not_numbers},
         "t argument 'x' has the choice 'one' that its kind refuses"},
        {{.id = "x", .long_name = "x", .value_name = "X", .default_value = "sometimes", .choices = colours},
         "t argument 'x' has a default that is none of its choices"},
        {{.id = "x", .long_name = "x", .kind = cmdline::ValueKind::flag(), .choices = colours},
         "t argument 'x' is a flag with choices"},
    };
    for (const Case& each : cases) {
        // Each argument sits alone in a command named "t", which is why every expected message
        // starts with "t argument".
        const Command command{.name = "t", .arguments = std::span(&each.argument, 1)};
        EXPECT_EQ(cmdline::check_definition(command), each.problem);
    }
}

}  // namespace
