// The record form of aliases, built-in names, subcommand matching, kept words
// and the checks of values: the settings give the definition, and a parse
// fills the record.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "cmdline/record.hpp"

namespace {

// An enumeration read from command-line words through the EnumWords specialisation below.
enum class Level { low, high };

}  // namespace

// Lists each Level with the word that selects it, in order. The definition test checks that this
// array itself, not a copy, becomes the choices of every Level field.
template <>
struct cmdline::EnumWords<Level> {
    static constexpr cmdline::EnumWord<Level> words[] = {{"low", Level::low}, {"high", Level::high, "Loud"}};
};

namespace {

namespace fields = cmdline::fields;
using cmdline::ErrorKind;

// Alias lists at namespace scope as constants, so the constant definitions built from the records
// below can name them.
constexpr std::string_view colour_names[] = {"color"};
constexpr std::string_view old_names[] = {"paint"};
constexpr std::string_view launch_names[] = {"run"};

// Takes one positional program, and collects every word after "--" into passed. That collector
// adds no argument to the definition, which the definition test checks.
struct Launch {
    std::string program{};
    std::vector<std::string> passed{};

    // The visible alias "run" is matched without regard to case, because the wrapper turns on
    // subcommand_ignore_case; "RUN" in the first parse row relies on this.
    static constexpr cmdline::CommandInfo command_info{.name = "launch", .visible_aliases = launch_names};
    static constexpr auto fields() {
        return std::tuple{fields::positional<"program">(&Launch::program),
                          fields::after_escape<"passed">(&Launch::passed)};
    }
    bool operator==(const Launch&) const = default;
};

// The level and also fields are typed by Level, so both take its words as choices. The unknown
// field makes Show keep words it does not recognise ("-z", "--deep=1", "rest") instead of refusing
// them.
struct Show {
    std::optional<Level> level{};
    std::vector<Level> also{};
    std::vector<std::string> extras{};

    static constexpr cmdline::CommandInfo command_info{.name = "show"};
    static constexpr auto fields() {
        return std::tuple{fields::option<"level">(&Show::level), fields::option<"also">(&Show::also),
                          fields::unknown<"extras">(&Show::extras)};
    }
    bool operator==(const Show&) const = default;
};

// The top-level record. Its built-in help has only a long name, which leaves 'h' free for the
// human flag, so "-h" sets human in the first parse row.
struct Wrapper {
    std::string colour{};
    bool human{};
    bool cache{};
    double ratio{};
    std::variant<Launch, Show> command;

    // Prefix matching lets "lau" choose launch. Ignoring case lets "RUN" and "SH" match too, "SH"
    // being a prefix of "show".
    static constexpr cmdline::CommandInfo command_info{.name = "wrapper",
                                                       .builtins = cmdline::BuiltinNames{.help = {.long_name = "help"}},
                                                       .subcommand_prefixes = true,
                                                       .subcommand_ignore_case = true};
    static constexpr auto fields() {
        // The colour option has four kinds of other names: visible "--color", hidden "--paint",
        // hidden "-C" and visible "-k". The rows reach it through each: "--color never", "-Cx"
        // with the value attached, "--paint=y" and "-k z".
        return std::tuple{
            fields::option<"colour">(&Wrapper::colour)
                .with_default("auto")
                .with_visible_aliases(colour_names)
                .with_aliases(old_names)
                .with_short_aliases("C")
                .with_visible_short_aliases("k"),
            fields::flag<"human">(&Wrapper::human).with_short('h'),
            fields::flag<"cache">(&Wrapper::cache).boolean_value(),
            fields::option<"ratio">(&Wrapper::ratio).with_default("1").in_range(0.5, 2),
            fields::subcommands<"command">(&Wrapper::command),
        };
    }
    bool operator==(const Wrapper&) const = default;
};

// The definition is checked at compile time, so an unsound field list fails the build instead of a
// test.
static_assert(cmdline::sound_definition<cmdline::record_definition<Wrapper>>);

TEST(RecordNames, SettingsGiveTheDefinition) {
    const cmdline::Command& wrapper = cmdline::record_definition<Wrapper>;
    EXPECT_TRUE(wrapper.subcommand_prefixes);
    EXPECT_TRUE(wrapper.subcommand_ignore_case);
    // Only Show has an unknown field, so the top level keeps unknown words off.
    EXPECT_FALSE(wrapper.keep_unknown);
    EXPECT_EQ(wrapper.builtins, (cmdline::BuiltinNames{.help = {.long_name = "help"}}));
    const cmdline::Argument& colour = *wrapper.find_argument("colour");
    EXPECT_EQ(std::vector(colour.visible_aliases.begin(), colour.visible_aliases.end()),
              std::vector<std::string_view>{"color"});
    EXPECT_EQ(std::vector(colour.aliases.begin(), colour.aliases.end()), std::vector<std::string_view>{"paint"});
    EXPECT_EQ(colour.short_aliases, "C");
    EXPECT_EQ(colour.visible_short_aliases, "k");
    EXPECT_TRUE(wrapper.find_argument("cache")->boolean_value);
    EXPECT_EQ(wrapper.find_argument("ratio")->kind, cmdline::ValueKind::ranged_floating(0.5, 2));

    // Subcommands follow the variant's order, so Launch is index 0 and Show is 1.
    const cmdline::Command& launch = wrapper.subcommands[0];
    EXPECT_TRUE(launch.keep_after_escape);
    EXPECT_FALSE(launch.keep_unknown);
    EXPECT_EQ(launch.arguments.size(), 1u);  // the kept words fill no argument
    EXPECT_EQ(std::vector(launch.visible_aliases.begin(), launch.visible_aliases.end()),
              std::vector<std::string_view>{"run"});
    const cmdline::Command& show = wrapper.subcommands[1];
    EXPECT_TRUE(show.keep_unknown);
    // An enumeration's words are its field's choices, through std::optional and std::vector too.
    for (const std::string_view id : {"level", "also"}) {
        const cmdline::Argument& level = *show.find_argument(id);
        // Comparing data() pointers checks that both fields share the enumeration's one choices
        // array.
        EXPECT_EQ(level.choices.data(), cmdline::enum_choices<Level>.data()) << id;
        EXPECT_EQ(level.choices.size(), 2u) << id;
    }
}

TEST(RecordNames, AParseFillsTheRecord) {
    struct Row {
        std::vector<std::string_view> words;
        Wrapper expected;
    };
    // The first row reaches human with "-h", matches "RUN" to the alias "run", and keeps "-c x.c"
    // after "--". The second uses a value attached to a short alias and "--cache=off", and chooses
    // launch by prefix. The third uses the hidden alias, the bare boolean flag and repeated
    // "--also", and collects the unknown tail. The fourth leaves every field but colour at its
    // default.
    const Row rows[] = {
        {{"wrapper", "--color", "never", "-h", "RUN", "cc", "--", "-c", "x.c"},
         {.colour = "never", .human = true, .ratio = 1, .command = Launch{.program = "cc", .passed = {"-c", "x.c"}}}},
        {{"wrapper", "-Cx", "--cache=off", "--ratio=0.5", "lau", "cc"},
         {.colour = "x", .ratio = 0.5, .command = Launch{.program = "cc"}}},
        {{"wrapper", "--paint=y", "--cache", "SH", "--level", "high", "--also", "low", "--also", "high", "-z",
          "--deep=1", "rest"},
         {.colour = "y",
          .cache = true,
          .ratio = 1,
          .command =
              Show{.level = Level::high, .also = {Level::low, Level::high}, .extras = {"-z", "--deep=1", "rest"}}}},
        {{"wrapper", "-k", "z", "show"}, {.colour = "z", .ratio = 1, .command = Show{}}},
    };
    for (const Row& row : rows) {
        // The second word differs in every row, so it names the failing row.
        SCOPED_TRACE(std::string(row.words[1]));
        auto parsed = cmdline::parse_record<Wrapper>(std::span<const std::string_view>(row.words));
        ASSERT_TRUE(parsed) << parsed.error().message;
        EXPECT_TRUE(*parsed == row.expected);
    }
}

TEST(RecordNames, RefusalsAreTheParsersOwn) {
    struct Row {
        std::vector<std::string_view> words;
        std::string_view first_line;
    };
    const Row rows[] = {
        {{"wrapper", "--ratio=3", "show"}, "error: invalid value '3' for '--ratio <RATIO>': 3 is not in 0.5..=2"},
        {{"wrapper", "show", "--level=medium"}, "error: invalid value 'medium' for '--level <LEVEL>'"},
        {{"wrapper", "--cache=perhaps", "show"},
         "error: invalid value 'perhaps' for '--cache': not one of true, false, yes, no, on, off, 1, 0"},
        {{"wrapper", "--zz", "show"}, "error: unexpected argument '--zz' found"},
        {{"wrapper", "launch", "cc", "-x"}, "error: unexpected argument '-x' found"},
        {{"wrapper", "--help"}, "Usage: wrapper [OPTIONS] <COMMAND>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.words[1]));
        auto parsed = cmdline::parse_record<Wrapper>(std::span<const std::string_view>(row.words));
        ASSERT_FALSE(parsed);
        const std::string& message = parsed.error().message;
        // Only the first line is compared. When there is no newline, find gives npos and substr
        // keeps the whole message.
        EXPECT_EQ(message.substr(0, message.find('\n')), row.first_line);
    }
}

// A path field that must exist when it is read.
struct Files {
    // Each path field names a file-system check, which becomes its kind in the definition.
    std::filesystem::path input{};
    std::optional<std::filesystem::path> output{};
    std::vector<std::filesystem::path> into{};

    static constexpr cmdline::CommandInfo command_info{.name = "reader"};
    static constexpr auto fields() {
        return std::tuple{fields::positional<"input">(&Files::input).existing_file(),
                          fields::option<"output">(&Files::output).nonexistent_path(),
                          fields::option<"into">(&Files::into).existing_directory()};
    }
};

TEST(RecordNames, PathFieldsCheckTheFileSystem) {
    const cmdline::Command& reader = cmdline::record_definition<Files>;
    EXPECT_EQ(reader.find_argument("input")->kind, cmdline::ValueKind::existing_file());
    EXPECT_EQ(reader.find_argument("output")->kind, cmdline::ValueKind::nonexistent_path());
    EXPECT_EQ(reader.find_argument("into")->kind, cmdline::ValueKind::existing_directory());
    // A file of its own in a directory of its own; a name under the file cannot exist.
    std::string directory = (std::filesystem::temp_directory_path() / "cmdline-record-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in the string's own buffer, so directory then holds the
    // created name.
    ASSERT_NE(mkdtemp(directory.data()), nullptr);
    const std::string here = directory + "/input.txt";
    // Writing one byte creates input.txt as a regular file for the existing_file check.
    std::ofstream(here) << "x";
    const std::string under = here + "/x";
    const std::string parent = directory;
    // The same path under the file is accepted here as output, because it does not exist, and
    // refused below as input.
    auto parsed = cmdline::parse_record<Files>({"reader", here, "--output", under, "--into", parent});
    ASSERT_TRUE(parsed) << parsed.error().message;
    EXPECT_EQ(parsed->input, here);
    EXPECT_EQ(parsed->into, std::vector<std::filesystem::path>{parent});
    // Read as the input positional, the path fails existing_file with a validation error, not a
    // parse error.
    parsed = cmdline::parse_record<Files>({"reader", under});
    // Removing the directory before the assertions keeps a failed ASSERT, which leaves the test at
    // once, from leaving it behind.
    std::filesystem::remove_all(directory);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().kind, ErrorKind::value_validation);
}

}  // namespace
