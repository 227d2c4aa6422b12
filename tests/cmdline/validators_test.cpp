// Checks a word must pass beyond its reading: paths held to the file system,
// floating-point ranges, an enumeration's words and a flag's yes-or-no word.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/command.hpp"
#include "cmdline/completion.hpp"
#include "cmdline/parser.hpp"
#include "parse_rows.hpp"

namespace {

// An enumeration that is read through the words given for it just below.
enum class Format { csv, json };

}  // namespace

// The specialisation pairs each word with a value and an optional help text; "json" has none.
// enum_choices builds the argument's choices from this table.
template <>
struct cmdline::EnumWords<Format> {
    static constexpr cmdline::EnumWord<Format> words[] = {{"csv", Format::csv, "Comma-separated"},
                                                          {"json", Format::json}};
};

namespace {

using namespace rows;

// A directory of its own under the system's temporary one, removed with the
// fixture: a file, a directory, a dangling link and a link to itself.
class FileSystem : public ::testing::Test {
protected:
    // mkdtemp fills in the XXXXXX in place, so afterwards the pattern string holds the new
    // directory's name. If it fails, the ASSERT ends SetUp. "dangling" points at root/nowhere,
    // which is never made, and "loop" points at itself. below_file names a path under a regular
    // file, so it can never exist.
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "cmdline-validators-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // The temporary stream writes "x" and closes at the end of the statement, so the file
        // exists with content before the links are made.
        std::ofstream(root / "file.txt") << "x";
        std::filesystem::create_directory(root / "dir");
        std::filesystem::create_symlink(root / "nowhere", root / "dangling");
        std::filesystem::create_symlink(root / "loop", root / "loop");
        std::filesystem::create_symlink(root / "file.txt", root / "to-file");
        file = (root / "file.txt").string();
        dir = (root / "dir").string();
        fresh = (root / "new.txt").string();
        dangling = (root / "dangling").string();
        loop = (root / "loop").string();
        to_file = (root / "to-file").string();
        below_file = (root / "file.txt" / "x").string();
    }
    // remove_all removes the links themselves without following them, so nothing outside root is
    // touched.
    void TearDown() override { std::filesystem::remove_all(root); }

    std::filesystem::path root;
    std::string file, dir, fresh, dangling, loop, to_file, below_file;
};

// Each row is given as "--option=word". When parsing succeeds, the value must be the word
// unchanged. Otherwise the refusal must be of kind value_validation, and its message must quote
// the word, the argument as messages name it, and the detail. A link to the file passes as a file.
// The dangling link counts as no such file for --input but as existing for --output. The self-loop
// reports the system's own error text.
TEST_F(FileSystem, PathsAreHeldToWhatExistsWhenTheyAreRead) {
    const Argument arguments[] = {
        {.id = "input", .long_name = "input", .value_name = "FILE", .kind = ValueKind::existing_file()},
        {.id = "into", .long_name = "into", .value_name = "DIR", .kind = ValueKind::existing_directory()},
        {.id = "output", .long_name = "output", .value_name = "NEW", .kind = ValueKind::nonexistent_path()},
    };
    const Command tool{.name = "tool", .arguments = arguments};
    struct Case {
        std::string_view argument;  // as messages name it
        std::string word;
        std::string expected;  // the value, or the refusal's detail
    };
    const Case cases[] = {
        {"--input <FILE>", file, file},
        {"--input <FILE>", to_file, to_file},
        {"--input <FILE>", fresh, "no such file"},
        {"--input <FILE>", dangling, "no such file"},
        {"--input <FILE>", below_file, "no such file"},
        {"--input <FILE>", dir, "is a directory"},
        {"--input <FILE>", loop, "cannot be checked: Too many levels of symbolic links"},
        {"--into <DIR>", dir, dir},
        {"--into <DIR>", fresh, "no such directory"},
        {"--into <DIR>", file, "not a directory"},
        {"--output <NEW>", fresh, fresh},
        {"--output <NEW>", file, "already exists"},
        {"--output <NEW>", dir, "already exists"},
        {"--output <NEW>", dangling, "already exists"},  // writing there would write where it points
    };
    for (const Case& each : cases) {
        // Takes the part before the space, e.g. "--input" from "--input <FILE>"; substr(2) then
        // drops the dashes to give the id.
        const std::string_view option = each.argument.substr(0, each.argument.find(' '));
        const std::string given = std::string(option) + "=" + each.word;
        SCOPED_TRACE(given);
        auto result = parse_words(tool, {given});
        if (result) {
            EXPECT_EQ(result->take_as<std::string_view>(option.substr(2)), each.expected);
            continue;
        }
        // A refused path is a validation failure, not a reading failure, of the word.
        EXPECT_EQ(result.error().kind, ErrorKind::value_validation);
        EXPECT_EQ(outcome(tool, {given}), "error: invalid value '" + each.word + "' for '" +
                                              std::string(each.argument) + "': " + each.expected);
    }
    // As for any path, an empty word is no path at all.
    EXPECT_EQ(outcome(tool, {"--input="}), "error: a value is required for '--input <FILE>' but none was supplied");
}

// check_definition does not look for a default's file. The default is checked only when it is
// used, so a given word means the missing default is never looked at. A value from the environment
// is checked like a typed word, and its message names the variable.
TEST_F(FileSystem, TheDefinitionCheckLeavesTheFileSystemAlone) {
    // A default is read like a typed word when it is used, and only then is the file looked for.
    const Argument arguments[] = {{.id = "config",
                                   .long_name = "config",
                                   .value_name = "FILE",
                                   .default_value = "no/such/file",
                                   .kind = ValueKind::existing_file()}};
    const Command tool{.name = "tool", .arguments = arguments};
    EXPECT_EQ(cmdline::check_definition(tool), std::nullopt);
    EXPECT_EQ(outcome(tool, {"--config", file}), "tool(config=" + file + ")");
    EXPECT_EQ(outcome(tool, {}), "error: the default 'no/such/file' of '--config <FILE>' is not a valid value");
    // The environment's value is checked like a typed word.
    const Argument from_environment[] = {{.id = "config",
                                          .long_name = "config",
                                          .value_name = "FILE",
                                          .kind = ValueKind::existing_file(),
                                          .env = "CFG"}};
    const Command reading{.name = "tool", .arguments = from_environment};
    EXPECT_EQ(
        outcome(reading, {}, {{"CFG", dir}}),
        "error: invalid value '" + dir + "' in the environment variable 'CFG' for '--config <FILE>': is a directory");
}

// Completion offers paths for every kind that reads one.
TEST(FileSystemKinds, CompletionOffersPaths) {
    // Each of the three path kinds must lead the bash script to the same 'path' case line for
    // --input.
    for (const ValueKind kind :
         {ValueKind::existing_file(), ValueKind::existing_directory(), ValueKind::nonexistent_path()}) {
        const Argument arguments[] = {{.id = "input", .long_name = "input", .value_name = "FILE", .kind = kind}};
        const std::string script = cmdline::bash_completion(Command{.name = "tool", .arguments = arguments});
        EXPECT_NE(script.find("'0 --input') _tool_value='path'"), std::string::npos) << script;
    }
}

// Ranges with fractional and negative bounds, used to show that both ends are inclusive.
constexpr Argument ratio_arguments[] = {
    {.id = "ratio", .long_name = "ratio", .value_name = "R", .kind = ValueKind::ranged_floating(0.5, 2)},
    {.id = "gain", .long_name = "gain", .value_name = "G", .kind = ValueKind::ranged_floating(-1e-3, 1e-3)},
};
constexpr Command ratio_tool{.name = "tool", .arguments = ratio_arguments};

// 0.5 and -0.001 sit exactly on a bound and are accepted, and 2e0 is read as 2. Values just
// outside, such as 2.000001 and 0.49, are refused with the bounds printed as "0.5..=2". Infinity
// and non-numbers are refused by the reading itself, before the range is checked, so their
// messages do not mention the range.
TEST(FloatingRange, BoundsAreInclusive) {
    check_rows(
        ratio_tool,
        {
            {{"--ratio=0.5", "--gain=-0.001"}, "tool(ratio=0.500000 gain=-0.001000)"},
            {{"--ratio=2e0"}, "tool(ratio=2.000000)"},
            {{"--ratio=2.000001"}, "error: invalid value '2.000001' for '--ratio <R>': 2.000001 is not in 0.5..=2"},
            {{"--ratio=0.49"}, "error: invalid value '0.49' for '--ratio <R>': 0.49 is not in 0.5..=2"},
            {{"--gain=1"}, "error: invalid value '1' for '--gain <G>': 1 is not in -0.001..=0.001"},
            // The reading's own refusals come first.
            {{"--ratio=inf"}, "error: invalid value 'inf' for '--ratio <R>': the number is not finite"},
            {{"--ratio=x"}, "error: invalid value 'x' for '--ratio <R>': invalid float literal"},
        });
    // A value out of range is a validation failure, the same kind as a refused path.
    EXPECT_EQ(parse_words(ratio_tool, {"--ratio=3"}).error().kind, ErrorKind::value_validation);
}

// Reversed bounds, or NaN on either side, get one message from the definition check. The same
// message applies to the integer range (3, -3). Equal bounds make a one-value range and are sound.
TEST(FloatingRange, DefinitionRefusesBoundsOutOfOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ValueKind kinds[] = {ValueKind::ranged_floating(2, 1), ValueKind::ranged_floating(nan, 1),
                               ValueKind::ranged_floating(0, nan), ValueKind::ranged(3, -3)};
    for (const ValueKind& kind : kinds) {
        const Argument arguments[] = {{.id = "r", .long_name = "r", .value_name = "R", .kind = kind}};
        EXPECT_EQ(cmdline::check_definition(Command{.name = "tool", .arguments = arguments}),
                  "tool argument 'r' has a range whose bounds are not in order");
    }
    // One number is a range too.
    const Argument single[] = {
        {.id = "r", .long_name = "r", .value_name = "R", .kind = ValueKind::ranged_floating(1, 1)}};
    EXPECT_EQ(cmdline::check_definition(Command{.name = "tool", .arguments = single}), std::nullopt);
}

// The default "csv" is held to the choices built from the enumeration's words.
constexpr Argument format_arguments[] = {
    {.id = "format",
     .long_name = "format",
     .value_name = "FORMAT",
     .default_value = "csv",
     .choices = cmdline::enum_choices<Format>},
};
constexpr Command format_tool{.name = "tool", .arguments = format_arguments};

// The choice count is checked at compile time. "json" is read as Format::json, and with no words
// the default "csv" is read through the same table. A misspelt word gets the possible values and a
// nearest-word tip; the message is cut where its usage part begins. For a word that is not a
// choice, the reader's result is at index 1.
TEST(EnumWords, AnEnumerationIsReadThroughItsWords) {
    static_assert(cmdline::enum_choices<Format>.size() == 2);
    EXPECT_EQ(cmdline::enum_choices<Format>[0].help, "Comma-separated");
    auto result = parse_words(format_tool, {"--format", "json"});
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(result->take_as<Format>("format"), Format::json);
    result = parse_words(format_tool, {});
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(result->take_as<Format>("format"), Format::csv);
    const std::string message = parse_words(format_tool, {"--format", "jsno"}).error().message;
    EXPECT_EQ(message.substr(0, message.find("\n\nUsage")),
              "error: invalid value 'jsno' for '--format <FORMAT>'\n"
              "  [possible values: csv, json]\n"
              "\n"
              "  tip: a similar value exists: 'json'");
    EXPECT_EQ(cmdline::Reader<Format>::read("xml").index(), 1u);
}

// "cache" is a negatable flag that takes a yes-or-no word; "rest" catches a following word to show
// it is not taken by the flag.
constexpr Argument boolean_arguments[] = {
    {.id = "cache",
     .long_name = "cache",
     .short_name = 'c',
     .kind = ValueKind::flag(),
     .negatable = true,
     .boolean_value = true},
    {.id = "rest", .value_name = "REST"},
};
constexpr Command boolean_tool{.name = "tool", .arguments = boolean_arguments};

// Attached words are matched without regard to case among true, false, yes, no, on, off, 1 and 0.
// A detached word goes to "rest", and an empty attached word is refused. The negated form takes no
// value. A second use is refused even when the first set false, because -c is the same argument.
TEST(BooleanValue, AFlagTakesAYesOrNoWordWhereAllowed) {
    check_rows(
        boolean_tool,
        {
            {{"--cache"}, "tool(cache=true)"},
            {{"--cache=no"}, "tool(cache=false)"},
            {{"--cache=False"}, "tool(cache=false)"},
            {{"--cache=OFF"}, "tool(cache=false)"},
            {{"--cache=0"}, "tool(cache=false)"},
            {{"--cache=yes"}, "tool(cache=true)"},
            {{"--cache=On"}, "tool(cache=true)"},
            {{"--cache=1"}, "tool(cache=true)"},
            {{"--cache=TRUE"}, "tool(cache=true)"},
            // Only attached: the next word is never the flag's.
            {{"--cache", "no"}, "tool(cache=true rest=no)"},
            {{"--cache=maybe"},
             "error: invalid value 'maybe' for '--cache': not one of true, false, yes, no, on, "
             "off, 1, 0"},
            {{"--cache="}, "error: invalid value '' for '--cache': not one of true, false, yes, no, on, off, 1, 0"},
            {{"--no-cache=yes"}, "error: unexpected value 'yes' for '--no-cache' found; no more were expected"},
            {{"--cache=no", "-c"}, "error: the argument '--cache' cannot be used multiple times"},
        });
    // Where it is not allowed, a value is refused as before.
    const Argument plain[] = {{.id = "cache", .long_name = "cache", .kind = ValueKind::flag()}};
    // Without boolean_value, an attached word on a flag is refused as an unexpected value.
    EXPECT_EQ(outcome(Command{.name = "tool", .arguments = plain}, {"--cache=no"}),
              "error: unexpected value 'no' for '--cache' found; no more were expected");
}

// boolean_value needs a plain flag with a long name. An option that takes a value, a flag with
// only a short name, and a counting flag are each refused with the same message.
TEST(BooleanValue, DefinitionRefusesItOffAPlainFlag) {
    const Argument cases[][1] = {
        {{.id = "a", .long_name = "a", .value_name = "A", .boolean_value = true}},
        {{.id = "a", .short_name = 'a', .kind = ValueKind::flag(), .boolean_value = true}},
        {{.id = "a", .long_name = "a", .kind = ValueKind::flag(), .count = true, .boolean_value = true}},
    };
    // Each row is its own one-element argument array, so every case is a whole command definition.
    for (const auto& arguments : cases) {
        EXPECT_EQ(cmdline::check_definition(Command{.name = "tool", .arguments = arguments}),
                  "tool argument 'a' takes a boolean value but is not a plain flag with a long name");
    }
}

}  // namespace
