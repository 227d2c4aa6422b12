// Several values for one occurrence in a record: std::pair, std::tuple and
// std::array fields, std::vector fields of them or with a count of values,
// and a std::vector positional followed by others.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "cmdline/record.hpp"

namespace {

namespace fields = cmdline::fields;
using cmdline::Arity;
using cmdline::ValueCount;
using cmdline::ValueKind;

// Each field's type sets how many values one occurrence takes: the pair takes two, the tuple three
// and the array three, while a std::vector of arrays or of groups lets the option occur again,
// each occurrence filling one element.
struct Draw {
    std::pair<std::uint32_t, std::uint32_t> size{};
    std::optional<std::tuple<std::string, std::uint16_t, double>> label{};
    std::vector<std::array<std::int32_t, 2>> point{};
    std::vector<std::string> files{};
    std::vector<std::vector<std::string>> group{};
    std::vector<std::string> tags{};
    std::array<std::int64_t, 3> origin{};

    // Both of --size's values are named here, and the test reads the second, "H"; the array is
    // static constexpr so that fields() can refer to it in a constant expression.
    static constexpr std::string_view size_names[] = {"W", "H"};
    static constexpr cmdline::CommandInfo command_info{.name = "draw"};
    // The only positional, origin, comes last, so words that no option's occurrence takes are read
    // as its three values.
    static constexpr auto fields() {
        return std::tuple{
            fields::option<"size">(&Draw::size).with_short('s').with_value_names(size_names),
            fields::option<"label">(&Draw::label).negative_numbers(),
            fields::option<"point">(&Draw::point).negative_numbers(),
            fields::option<"files">(&Draw::files).with_value_count(ValueCount::at_least(1)),
            fields::option<"group">(&Draw::group).with_value_count(ValueCount::between(1, 2)),
            fields::option<"tags">(&Draw::tags).with_delimiter(',').with_default("red,green,"),
            fields::positional<"origin">(&Draw::origin).negative_numbers(),
        };
    }
    // The defaulted comparison lets the parse tests check a whole parsed Draw against one expected
    // value.
    bool operator==(const Draw&) const = default;
};

// The record definition is checked when this file compiles, before any test runs.
static_assert(cmdline::sound_definition<cmdline::record_definition<Draw>>);

TEST(RecordValues, FieldsOfSeveralValuesGiveTheirCounts) {
    const cmdline::Command& draw = cmdline::record_definition<Draw>;
    struct Row {
        std::string_view id;
        ValueCount count;
        Arity arity;
        bool required;
        std::size_t kinds;  // kinds per value: only where the values differ in type
    };
    // Only fields that are neither optional nor std::vector are required. tags still takes one
    // value per occurrence, since the delimiter splits that one word after it is read.
    const Row rows[] = {
        {"size", ValueCount::exactly(2), Arity::one, true, 0},
        {"label", ValueCount::exactly(3), Arity::one, false, 3},
        {"point", ValueCount::exactly(2), Arity::repeated, false, 0},
        {"files", ValueCount::at_least(1), Arity::repeated, false, 0},
        {"group", ValueCount::between(1, 2), Arity::repeated, false, 0},
        {"tags", ValueCount::exactly(1), Arity::repeated, false, 0},
        {"origin", ValueCount::exactly(3), Arity::one, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.id));
        const cmdline::Argument* argument = draw.find_argument(row.id);
        // An ASSERT returns from the whole test, so a missing argument ends the loop before the
        // pointer is dereferenced.
        ASSERT_NE(argument, nullptr);
        EXPECT_EQ(argument->value_count, row.count);
        EXPECT_EQ(argument->arity, row.arity);
        EXPECT_EQ(argument->required, row.required);
        EXPECT_EQ(argument->value_kinds.size(), row.kinds);
    }
    // label's kinds follow the tuple's types: the string is text, the std::uint16_t is ranged over
    // 0..65535, and the double is floating.
    const cmdline::Argument& label = *draw.find_argument("label");
    EXPECT_EQ(label.value_kinds[0], ValueKind::text());
    EXPECT_EQ(label.value_kinds[1], ValueKind::ranged(0, 65535));
    EXPECT_EQ(label.value_kinds[2], ValueKind::floating());
    const cmdline::Argument& size = *draw.find_argument("size");
    ASSERT_EQ(size.value_names.size(), 2u);
    EXPECT_EQ(size.value_names[1], "H");
    // Both of size's values are std::uint32_t, so it has one kind for both and no list of kinds.
    EXPECT_EQ(size.kind, ValueKind::ranged(0, 4294967295));
}

TEST(RecordValues, EveryOccurrenceFillsItsGroup) {
    // "-.5" and "-2" are read as values because label and point take negative numbers. "--point=3"
    // counts its attached value as the first of two, so "4" completes it. The full group "y z"
    // leaves "0 -1 2" to origin.
    const auto draw =
        cmdline::parse_record<Draw>({"draw",    "-s", "800",       "600", "--label", "tip", "12", "-.5",     "--point",
                                     "1",       "-2", "--point=3", "4",   "--files", "a",   "b",  "--files", "c",
                                     "--group", "x",  "--group",   "y",   "z",       "0",   "-1", "2"});
    ASSERT_TRUE(draw) << draw.error().message;
    // A second --files appends to the first occurrence's values, while each --group occurrence
    // becomes a group of its own.
    const Draw expected{
        .size = {800, 600},
        .label = std::tuple{"tip", std::uint16_t{12}, -0.5},
        .point = {{1, -2}, {3, 4}},
        .files = {"a", "b", "c"},
        .group = {{"x"}, {"y", "z"}},
        .tags = {"red", "green"},  // the default, read as the same word typed is
        .origin = {0, -1, 2},
    };
    EXPECT_EQ(*draw, expected);

    // Only the required fields are given, so the optional label stays empty and point has no
    // elements. The trailing comma in "blue," adds no empty word, just as with the default.
    const auto fewest = cmdline::parse_record<Draw>({"draw", "--size", "1", "2", "--tags=blue,", "7", "8", "9"});
    ASSERT_TRUE(fewest) << fewest.error().message;
    EXPECT_EQ(fewest->label, std::nullopt);
    EXPECT_EQ(fewest->tags, (std::vector<std::string>{"blue"}));
    EXPECT_TRUE(fewest->point.empty());
}

// Each refusal's first line names either the argument whose count fell short, with how many values
// it got, or the value that could not be converted.
TEST(RecordValues, RefusalsNameTheCountAndTheValue) {
    struct Row {
        std::vector<std::string_view> words;
        std::string_view first_line;
    };
    // The first three rows stop an occurrence early at a word that cannot be its value: the next
    // option, or "-2" for size. In the fifth, origin gets two words where it needs three. In the
    // sixth, the group is full after "a b", so "c" goes to origin and fails to read as a number.
    const Row rows[] = {
        {{"--size", "1", "--files", "a"}, "error: the argument '--size <SIZE>' takes 2 values but 1 was supplied"},
        // Not a value of --size, which takes no negative numbers.
        {{"--size", "1", "-2", "0", "0", "0"}, "error: the argument '--size <SIZE>' takes 2 values but 1 was supplied"},
        {{"--size", "1", "2", "--label", "a", "1", "--files", "x", "0", "0", "0"},
         "error: the argument '--label <LABEL>' takes 3 values but 2 were supplied"},
        {{"--size", "1", "2", "--label", "a", "70000", "1", "0", "0", "0"},
         "error: invalid value '70000' for '--label <LABEL>': 70000 is not in 0..=65535"},
        {{"--size", "1", "2", "0", "0"}, "error: the argument '<ORIGIN>' takes 3 values but 2 were supplied"},
        {{"--size", "1", "2", "--group", "a", "b", "c", "0", "0"},
         "error: invalid value 'c' for '<ORIGIN>': invalid digit found in string"},
    };
    for (const Row& row : rows) {
        // The command's name is put first because parse_record reads the first word as the
        // program's name.
        std::vector<std::string_view> words{"draw"};
        words.insert(words.end(), row.words.begin(), row.words.end());
        SCOPED_TRACE(std::string(row.first_line));
        const auto draw = cmdline::parse_record<Draw>(std::span<const std::string_view>(words));
        ASSERT_FALSE(draw);
        const std::string& message = draw.error().message;
        // Only the text before the first line break is compared, which leaves out the usage lines
        // that follow.
        EXPECT_EQ(message.substr(0, message.find('\n')), row.first_line);
    }
}

// cp SRC... DEST: the std::vector positional takes the words that the last
// positional leaves, with options read between them.
struct Copy {
    // sources is a positional before dest, so it takes the words dest leaves. It is not required,
    // so "cp dir" gives no sources at all.
    std::vector<std::filesystem::path> sources{};
    std::filesystem::path dest{};
    bool recursive{};

    static constexpr cmdline::CommandInfo command_info{.name = "cp"};
    static constexpr auto fields() {
        // The -r flag may come among the positionals without ending the list of sources.
        return std::tuple{fields::positional<"sources">(&Copy::sources), fields::positional<"dest">(&Copy::dest),
                          fields::flag<"recursive">(&Copy::recursive).with_short('r')};
    }
    bool operator==(const Copy&) const = default;
};

// A std::vector positional of a count of its own, before an optional one.
struct Pick {
    // names takes at most two words, so the third goes to note and a fourth has nowhere to go.
    std::vector<std::string> names{};
    std::optional<std::string> note{};

    static constexpr cmdline::CommandInfo command_info{.name = "pick"};
    static constexpr auto fields() {
        return std::tuple{fields::positional<"names">(&Pick::names).with_value_count(ValueCount::between(1, 2)),
                          fields::positional<"note">(&Pick::note)};
    }
    bool operator==(const Pick&) const = default;
};

TEST(RecordValues, AListPositionalBeforeOthers) {
    const cmdline::Argument& sources = *cmdline::record_definition<Copy>.find_argument("sources");
    // Arity one here means a single occurrence that gathers every source word, not an option given
    // again.
    EXPECT_EQ(sources.arity, Arity::one);
    EXPECT_EQ(sources.value_count, ValueCount::at_least(1));
    EXPECT_FALSE(sources.required);

    struct Row {
        std::vector<std::string_view> words;
        Copy expected;
    };
    const Row rows[] = {
        {{"a", "b", "c", "dir/"}, {.sources = {"a", "b", "c"}, .dest = "dir/"}},
        {{"a", "-r", "b", "dir"}, {.sources = {"a", "b"}, .dest = "dir", .recursive = true}},
        {{"dir"}, {.dest = "dir"}},
    };
    for (const Row& row : rows) {
        std::vector<std::string_view> words{"cp"};
        words.insert(words.end(), row.words.begin(), row.words.end());
        const auto copy = cmdline::parse_record<Copy>(std::span<const std::string_view>(words));
        ASSERT_TRUE(copy) << copy.error().message;
        EXPECT_EQ(*copy, row.expected);
    }
    // With no positional words, dest cannot be filled, and the error is reported by its kind.
    const auto missing = cmdline::parse_record<Copy>({"cp", "-r"});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, cmdline::ErrorKind::missing_required_argument);

    // Trace: names takes "a" and "b", its upper bound, and "c" becomes the note.
    const auto picked = cmdline::parse_record<Pick>({"pick", "a", "b", "c"});
    ASSERT_TRUE(picked) << picked.error().message;
    EXPECT_EQ(*picked, (Pick{.names = {"a", "b"}, .note = "c"}));
    // "d" has no positional left, so the first line reports it as unexpected.
    const auto surplus = cmdline::parse_record<Pick>({"pick", "a", "b", "c", "d"});
    ASSERT_FALSE(surplus);
    EXPECT_EQ(surplus.error().message.substr(0, surplus.error().message.find('\n')),
              "error: unexpected argument 'd' found");
}

}  // namespace
