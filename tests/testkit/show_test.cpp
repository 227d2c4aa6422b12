// How failed checks show values of every kind, and where a failed equality
// says two ranges or texts first differ.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <limits>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "case_failure.hpp"
#include "support.hpp"
#include "testkit/check.hpp"

namespace testkit_tests {
namespace {

using test_support::failure_of;

// These enumerations have no Show and no `operator<<`, so they are expected to appear as
// "TypeName(value)".
enum class Color { red, green, blue };
enum Plain { plain_zero, plain_one };
// With `std::uint8_t` as the underlying type, 200 must print as the number 200, not as a
// character.
enum class Small : std::uint8_t { big = 200 };
// A negative value of a `short` underlying type keeps its sign: "Negative(-3)".
enum class Negative : short { low = -3 };

// The expected form for the nested enumeration is just "Nested(1)", without "Holder".
struct Holder {
    enum class Nested { first, second };
};

// The enumeration inside a class template is expected as "Inner(7)", with neither the template nor
// its argument in the name.
template <class T>
struct Template {
    enum Inner { value = 7 };
};

// An enum that says its own name through operator<<, which an unscoped enum's
// conversion to int must not hide.
enum Weekday { monday, tuesday };
// `monday` and `tuesday` also convert to int. The expected "tuesday" shows that this operator, not
// that conversion, decides how a Weekday is shown.
std::ostream& operator<<(std::ostream& out, Weekday day) { return out << (day == monday ? "monday" : "tuesday"); }

// One that has a Show of its own (below).
enum class Level { low, high };

// This type has no Show, only an `operator<<`, so it is expected to be streamed, alone and inside
// containers.
struct Streamed {
    int value;
    bool operator==(const Streamed&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Streamed& streamed) { return out << "streamed " << streamed.value; }

// This type has neither a Show nor an `operator<<`, so the row for it expects the text for an
// unshowable value.
struct Opaque {
    bool operator==(const Opaque&) const = default;
};

// Shown by a Show of its own, also as an element of containers.
struct Tagged {
    // Its Show below makes a single value appear as "#1". A `std::list` of them appears as "[#1,
    // #2]".
    int value;
    bool operator==(const Tagged&) const = default;
};

// Values that a suite shows all its own way through a constrained partial
// specialization, as cli_parse does for its grammar's values: optionals of
// them among others, which the harness's own forms must not make ambiguous.
template <class T>
inline constexpr bool custom = false;
// Only these two types are `custom`, so the constrained Show below applies to them alone. A
// `std::list<Tagged>` still uses the harness's range form.
template <>
inline constexpr bool custom<std::optional<Tagged>> = true;
template <>
inline constexpr bool custom<std::vector<Tagged>> = true;

}  // namespace
}  // namespace testkit_tests

// This full specialization is expected to replace the "Level(1)" form that would otherwise apply,
// giving "Level::high".
template <>
struct testkit::Show<testkit_tests::Level> {
    std::string operator()(testkit_tests::Level level) const {
        return level == testkit_tests::Level::low ? "Level::low" : "Level::high";
    }
};

// This is used for a Tagged on its own and, as the list row shows, for each Tagged inside a range.
template <>
struct testkit::Show<testkit_tests::Tagged> {
    std::string operator()(const testkit_tests::Tagged& tagged) const { return "#" + std::to_string(tagged.value); }
};

// For `std::optional<Tagged>` and `std::vector<Tagged>`, the table expects "custom". So this
// specialization must be picked over the harness's own forms for optionals and ranges, and over
// the Show of Tagged for their contents.
template <class T>
requires testkit_tests::custom<T>
struct testkit::Show<T> {
    std::string operator()(const T&) const { return "custom"; }
};

namespace testkit_tests {
namespace {

// Each row pairs what `testkit::show` produced with the text it should be. The produced text is
// stored as `std::string` so that it outlives the row's construction.
struct Shown {
    std::string shown;
    std::string_view expected;
};

void expect_all(std::span<const Shown> table) {
    // The row index goes into the message, because the tables hold many rows with similar text.
    for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].shown, table[i].expected) << "row " << i;
}

TEST(Show, ScalarsBoolsCharactersAndNumbers) {
    const Shown table[] = {
        {testkit::show(true), "true"},
        {testkit::show('x'), "'x'"},
        {testkit::show(0), "0"},
        {testkit::show(-42), "-42"},
        {testkit::show(std::numeric_limits<long long>::min()), "-9223372036854775808"},
        {testkit::show(std::numeric_limits<unsigned long long>::max()), "18446744073709551615"},
        {testkit::show(static_cast<short>(-7)), "-7"},
        // Small integer types are numbers, not characters.
        {testkit::show(static_cast<signed char>(-5)), "-5"},
        {testkit::show(static_cast<unsigned char>(200)), "200"},
        {testkit::show(std::uint8_t{65}), "65"},
        {testkit::show(std::int8_t{65}), "65"},
        {testkit::show(0.5), "0.5"},
        {testkit::show(2.5F), "2.5"},
    };
    // Small integer types such as `int8_t` 65 show as "65", not as a character, unlike `char`,
    // which is quoted.
    expect_all(table);
}

TEST(Show, PointersShowTheirAddressAndCStringsTheirText) {
    int number = 0;
    int* const null_pointer = nullptr;
    const char* const text = "text";
    const Shown table[] = {
        {testkit::show(nullptr), "nullptr"},
        {testkit::show(null_pointer), "nullptr"},
        {testkit::show(static_cast<const void*>(nullptr)), "nullptr"},
        {testkit::show(text), "\"text\""},
    };
    // Null pointers of every type, and `nullptr` itself, show as "nullptr". A `const char*` shows
    // its text in quotes rather than its address.
    expect_all(table);

    const auto shown = testkit::show(&number);
    ASSERT_TRUE(shown.starts_with("0x")) << shown;
    // The digits after "0x" are read back as hexadecimal and must equal the pointer's own value,
    // not just have the right form.
    EXPECT_EQ(std::stoull(shown.substr(2), nullptr, 16), reinterpret_cast<std::uintptr_t>(&number));
    // An `int*` and the same address as `const void*` must show the same way.
    EXPECT_EQ(testkit::show(static_cast<const void*>(&number)), shown);
}

// Out-of-range values such as `Color(9)` are still shown by their number. Enumerations that stream
// a name or have a Show use that instead.
TEST(Show, EnumsShowTheirTypeAndValueUnlessTheySayTheirName) {
    const Shown table[] = {
        {testkit::show(Color::blue), "Color(2)"},
        {testkit::show(plain_one), "Plain(1)"},
        {testkit::show(Small::big), "Small(200)"},
        {testkit::show(Negative::low), "Negative(-3)"},
        {testkit::show(Holder::Nested::second), "Nested(1)"},
        {testkit::show(Template<std::map<int, int>>::value), "Inner(7)"},
        {testkit::show(static_cast<Color>(9)), "Color(9)"},
        {testkit::show(tuesday), "tuesday"},
        {testkit::show(Level::high), "Level::high"},
    };
    expect_all(table);
}

TEST(Show, OptionalsVariantsPairsAndTuples) {
    using Value = std::variant<std::monostate, int, std::string>;
    // An optional shows its contained value with no wrapper, and a variant shows only its active
    // alternative. A pair or tuple shows its elements in parentheses, and the empty tuple shows as
    // "()".
    const Shown table[] = {
        {testkit::show(std::nullopt), "nullopt"},
        {testkit::show(std::optional<int>()), "nullopt"},
        {testkit::show(std::optional<std::string>("a")), "\"a\""},
        {testkit::show(Value()), "monostate"},
        {testkit::show(Value(3)), "3"},
        {testkit::show(Value("3")), "\"3\""},
        {testkit::show(std::pair(1, std::string("one"))), "(1, \"one\")"},
        {testkit::show(std::tuple(1, 'c', 2.5, true)), "(1, 'c', 2.5, true)"},
        {testkit::show(std::tuple<>()), "()"},
        {testkit::show(std::optional<std::pair<Color, std::optional<int>>>({Color::red, std::nullopt})),
         "(Color(0), nullopt)"},
    };
    expect_all(table);
}

TEST(Show, RangesAreListsAndMapsAreEntries) {
    const int c_array[] = {1, 2, 3};
    const std::vector<int> vector{4, 5};
    // Ordered containers show in their own order, so a set given {3, 1, 2} shows as [1, 2, 3].
    // Maps use braces and "key: value". The unordered rows hold one element each, so their order
    // cannot vary.
    const Shown table[] = {
        {testkit::show(std::vector<int>()), "[]"},
        {testkit::show(vector), "[4, 5]"},
        {testkit::show(std::array{1.5, 0.25}), "[1.5, 0.25]"},
        {testkit::show(std::deque<char>{'a', 'b'}), "['a', 'b']"},
        {testkit::show(std::list<std::string>{"x", "y z"}), R"(["x", "y z"])"},
        {testkit::show(std::set<int>{3, 1, 2}), "[1, 2, 3]"},
        {testkit::show(std::span<const int>(vector)), "[4, 5]"},
        {testkit::show(c_array), "[1, 2, 3]"},
        {testkit::show(std::vector<bool>{true, false}), "[true, false]"},
        {testkit::show(std::vector<std::uint8_t>{0, 255}), "[0, 255]"},
        {testkit::show(std::unordered_set<int>{7}), "[7]"},
        {testkit::show(std::map<std::string, int>{{"b", 2}, {"a", 1}}), R"({"a": 1, "b": 2})"},
        {testkit::show(std::unordered_map<int, bool>{{1, true}}), "{1: true}"},
        {testkit::show(std::map<int, std::vector<int>>{{1, {}}, {2, {3}}}), "{1: [], 2: [3]}"},
        {testkit::show(std::vector<std::vector<std::optional<int>>>{{1, std::nullopt}, {}}), "[[1, nullopt], []]"},
        {testkit::show(std::vector<std::pair<int, std::string>>{{1, "a"}}), R"([(1, "a")])"},
        {testkit::show(std::vector<Color>{Color::green}), "[Color(1)]"},
        // A suite's own Show is used for the elements too.
        {testkit::show(std::list<Tagged>{{1}, {2}}), "[#1, #2]"},
        {testkit::show(std::optional<Tagged>(Tagged{1})), "custom"},
        {testkit::show(std::vector<Tagged>{{1}}), "custom"},
    };
    expect_all(table);
}

// Up to 32 elements are shown in full. From the 33rd, the text keeps the first 32 and says how
// many more there are: 33 elements give "(1 more)" and 100 give "(68 more)".
TEST(Show, LongRangesShowTheirFirstElementsAndHowManyMore) {
    std::vector<int> numbers;
    for (int i = 0; i < 32; ++i) numbers.push_back(i);
    std::string first = "[0";
    for (int i = 1; i < 32; ++i) first += ", " + std::to_string(i);
    EXPECT_EQ(testkit::show(numbers), first + "]");
    numbers.push_back(32);
    EXPECT_EQ(testkit::show(numbers), first + ", ... (1 more)]");
    for (int i = 33; i < 100; ++i) numbers.push_back(i);
    EXPECT_EQ(testkit::show(numbers), first + ", ... (68 more)]");

    std::map<int, int> squares;
    for (int i = 0; i < 40; ++i) squares[i] = i * i;
    // A map of 40 entries follows the same limit: keys 0 to 31 are shown, and 40 − 32 leaves "(8
    // more)".
    const auto shown = testkit::show(squares);
    EXPECT_TRUE(shown.starts_with("{0: 0, 1: 1, 2: 4,")) << shown;
    EXPECT_TRUE(shown.ends_with(", 31: 961, ... (8 more)}")) << shown;
}

TEST(Show, PathsAreTextsDurationsHaveUnitsOtherTypesAreStreamedOrSaidUnshowable) {
    using namespace std::chrono_literals;
    using Ticks = std::chrono::duration<int, std::ratio<1, 3>>;
    using Minutes = std::chrono::duration<double, std::ratio<60>>;
    using Weeks = std::chrono::duration<int, std::ratio<604800>>;
    // Paths show as quoted, escaped texts. Durations show with their unit suffix, and a period
    // with no suffix shows as "[num/den]s" or "[num]s": `Ticks(2)` becomes "2[1/3]s".
    const Shown table[] = {
        {testkit::show(std::filesystem::path("/tmp/a b/c.txt")), R"("/tmp/a b/c.txt")"},
        {testkit::show(std::filesystem::path("tab\there")), R"("tab\there")"},
        {testkit::show(std::vector<std::filesystem::path>{"a", "b/c"}), R"(["a", "b/c"])"},
        {testkit::show(150ms), "150ms"},
        {testkit::show(3ns), "3ns"},
        {testkit::show(std::chrono::microseconds(4)), "4\xc2\xb5s"},
        {testkit::show(2s), "2s"},
        {testkit::show(5min), "5min"},
        {testkit::show(-1h), "-1h"},
        {testkit::show(Minutes(1.5)), "1.5min"},
        {testkit::show(Ticks(2)), "2[1/3]s"},
        {testkit::show(Weeks(1)), "1[604800]s"},
        {testkit::show(Streamed{3}), "streamed 3"},
        {testkit::show(std::vector<Streamed>{{1}}), "[streamed 1]"},
        {testkit::show(Opaque{}), "(a value with no way to be shown: specialize testkit::Show for it)"},
    };
    expect_all(table);
}

// `failure` is empty when the check passed.
struct Report {
    std::optional<testkit::CaseFailure> failure;
    std::string message;
};

void expect_reports(std::span<const Report> table) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        // `ASSERT` rather than `EXPECT`, because the next line would dereference an empty
        // optional.
        ASSERT_TRUE(table[i].failure) << "row " << i;
        EXPECT_EQ(table[i].failure->message(), table[i].message) << "row " << i;
    }
}

TEST(FirstDifference, RangesSayAtWhichIndexAndTheirLengthsWhenTheyDiffer) {
    // This range is 40 ones differing only at index 35, past the 32 elements shown. Both sides
    // then print the same, so the note also shows the two differing elements.
    std::vector<int> long_left(40, 1);
    std::vector<int> long_right = long_left;
    long_right[35] = 2;
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // This is 32 ones followed by "(8 more)", which is the shown form of `long_left` and of
    // `long_right` alike.
    const std::string ones =
        "[1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
        "1, 1, 1, ... (8 more)]";
    const Report table[] = {
        {failure_of([] {
             // The sides first differ at position 2, where 3 meets 5, so the note gives index 2
             // without lengths.
             TESTKIT_CHECK_EQ((std::vector<int>{1, 2, 3, 4}), (std::vector<int>{1, 2, 5, 4}));
         }),
         "assertion `left == right` failed\n  left: [1, 2, 3, 4]\n right: [1, 2, 5, 4]\n"
         "  note: first difference at index 2"},
        {failure_of([] {
             // When one range is a prefix of the other, the index is the shorter length. Here that
             // is 2, and the lengths are added because they differ.
             TESTKIT_CHECK_EQ((std::vector<int>{1, 2, 3}), (std::vector<int>{1, 2}));
         }),
         "assertion `left == right` failed\n  left: [1, 2, 3]\n right: [1, 2]\n"
         "  note: first difference at index 2 (lengths 3 and 2)"},
        {failure_of([] { TESTKIT_CHECK_EQ(std::vector<int>{}, (std::vector<int>{7})); }),
         "assertion `left == right` failed\n  left: []\n right: [7]\n"
         "  note: first difference at index 0 (lengths 0 and 1)"},
        {failure_of([] {
             // `std::array` is a range as well, so it gets the same index note.
             TESTKIT_CHECK_EQ((std::array{1, 2}), (std::array{1, 3}));
         }),
         "assertion `left == right` failed\n  left: [1, 2]\n right: [1, 3]\n"
         "  note: first difference at index 1"},
        {failure_of([] {
             // For maps, the index counts entries in the map's order; "b" is entry 1.
             TESTKIT_CHECK_EQ((std::map<std::string, int>{{"a", 1}, {"b", 2}}),
                              (std::map<std::string, int>{{"a", 1}, {"b", 3}}));
         }),
         "assertion `left == right` failed\n  left: {\"a\": 1, \"b\": 2}\n right: {\"a\": 1, \"b\": 3}\n"
         "  note: first difference at index 1"},
        // Nested: the index is the outer one.
        {failure_of([] {
             // The vectors first differ at outer index 1, so that is the index given; the inner
             // position is not reported.
             TESTKIT_CHECK_EQ((std::vector<std::vector<int>>{{1}, {2, 3}}), (std::vector<std::vector<int>>{{1}, {2}}));
         }),
         "assertion `left == right` failed\n  left: [[1], [2, 3]]\n right: [[1], [2]]\n"
         "  note: first difference at index 1"},
        // Past the elements shown, the two elements are shown.
        {failure_of([&] { TESTKIT_CHECK_EQ(long_left, long_right); }),
         "assertion `left == right` failed\n  left: " + ones + "\n right: " + ones +
             "\n  note: first difference at index 35:\n  left: 1\n right: 2\n"
             "  note: the two sides show alike, but `left == right` is false"},
        // Unordered containers have no index to point at, only lengths.
        {failure_of([] {
             // The lengths differ, so the note gives the lengths and no index. The right side is
             // shown by `testkit::show` because its element order is unspecified.
             TESTKIT_CHECK_EQ((std::unordered_set<int>{1}), (std::unordered_set<int>{1, 2}));
         }),
         std::string("assertion `left == right` failed\n  left: [1]\n right: ") +
             testkit::show(std::unordered_set<int>{1, 2}) + "\n  note: lengths 1 and 2"},
        {failure_of([] { TESTKIT_CHECK_EQ((std::unordered_set<int>{1}), (std::unordered_set<int>{2})); }),
         "assertion `left == right` failed\n  left: [1]\n right: [2]"},
        // Elements that show alike: both notes.
        {failure_of([&] {
             // NaN never equals itself, so these vectors are unequal although they print alike.
             // The report is expected to carry both notes.
             TESTKIT_CHECK_EQ((std::vector<double>{0.0, nan}), (std::vector<double>{0.0, nan}));
         }),
         "assertion `left == right` failed\n  left: [0, nan]\n right: [0, nan]\n"
         "  note: first difference at index 1\n"
         "  note: the two sides show alike, but `left == right` is false"},
    };
    // A row whose check unexpectedly passes stops the test at `ASSERT_TRUE` in `expect_reports`.
    expect_reports(table);
}

TEST(FirstDifference, TextsOfSeveralLinesSayTheLineAndColumnAndShowBothLines) {
    // The text is 70 'a's with byte 64 (0-based) changed to 'b'. Columns count from 1, so the note
    // says column 65. With no line feed, no lines are quoted.
    const std::string long_left(70, 'a');
    const std::string long_right = long_left.substr(0, 64) + "b" + long_left.substr(65);
    // Texts containing line feeds get a "line L, column C" note followed by both offending lines,
    // each with its own line feed when it has one.
    const Report table[] = {
        {failure_of([] { TESTKIT_CHECK_EQ(std::string("one\ntwo\nthree"), "one\ntwo\nthrice"); }),
         "assertion `left == right` failed\n  left: \"one\\ntwo\\nthree\"\n right: \"one\\ntwo\\nthrice\"\n"
         "  note: first difference at line 3, column 4:\n  left: \"three\"\n right: \"thrice\""},
        // A line's own line feed belongs to it, so that a missing one shows.
        {failure_of([] { TESTKIT_CHECK_EQ(std::string_view("a\nb\n"), std::string_view("a\nb")); }),
         "assertion `left == right` failed\n  left: \"a\\nb\\n\"\n right: \"a\\nb\"\n"
         "  note: first difference at line 2, column 2:\n  left: \"b\\n\"\n right: \"b\""},
        {failure_of([] { TESTKIT_CHECK_EQ("x\n", "x\ny"); }),
         "assertion `left == right` failed\n  left: \"x\\n\"\n right: \"x\\ny\"\n"
         "  note: first difference at line 2, column 1:\n  left: \"\"\n right: \"y\""},
        // Columns count characters, not bytes.
        {failure_of(
             [] { TESTKIT_CHECK_EQ(std::string("\xc3\xa9t\xc3\xa9\nno"), std::string("\xc3\xa9t\xc3\xa9!\nno")); }),
         "assertion `left == right` failed\n  left: \"\xc3\xa9t\xc3\xa9\\nno\"\n right: \"\xc3\xa9t\xc3\xa9!\\nno\"\n"
         "  note: first difference at line 1, column 4:\n  left: \"\xc3\xa9t\xc3\xa9\\n\"\n right: "
         "\"\xc3\xa9t\xc3\xa9!\\n\""},
        // A difference inside a character is at that character's column; a
        // byte that is not UTF-8 takes a column of its own.
        {failure_of([] { TESTKIT_CHECK_EQ(std::string("caf\xc3\xa9\nx"), std::string("caf\xc3\xa8\nx")); }),
         "assertion `left == right` failed\n  left: \"caf\xc3\xa9\\nx\"\n right: \"caf\xc3\xa8\\nx\"\n"
         "  note: first difference at line 1, column 4:\n  left: \"caf\xc3\xa9\\n\"\n right: \"caf\xc3\xa8\\n\""},
        {failure_of([] { TESTKIT_CHECK_EQ(std::string("\x80\x80x\nno"), std::string("\x80\x80y\nno")); }),
         "assertion `left == right` failed\n  left: \"\\x80\\x80x\\nno\"\n right: \"\\x80\\x80y\\nno\"\n"
         "  note: first difference at line 1, column 3:\n  left: \"\\x80\\x80x\\n\"\n right: \"\\x80\\x80y\\n\""},
        // A long text of one line: the column alone.
        {failure_of([&] { TESTKIT_CHECK_EQ(long_left, long_right); }), "assertion `left == right` failed\n  left: \"" +
                                                                           long_left + "\"\n right: \"" + long_right +
                                                                           "\"\n  note: first difference at column 65"},
    };
    expect_reports(table);
}

// Short single-line texts, integers, enums, optionals and paths are expected to give only the two
// values, with no note.
TEST(FirstDifference, ShortTextsAndOtherValuesKeepTheReportAsItWas) {
    const Report table[] = {
        {failure_of([] { TESTKIT_CHECK_EQ(std::string("x "), "x"); }),
         "assertion `left == right` failed\n  left: \"x \"\n right: \"x\""},
        {failure_of([] { TESTKIT_CHECK_EQ(2 + 2, 5); }), "assertion `left == right` failed\n  left: 4\n right: 5"},
        {failure_of([] { TESTKIT_CHECK_EQ(Color::red, Color::green); }),
         "assertion `left == right` failed\n  left: Color(0)\n right: Color(1)"},
        {failure_of([] { TESTKIT_CHECK_EQ(std::optional<int>(), std::optional<int>(1)); }),
         "assertion `left == right` failed\n  left: nullopt\n right: 1"},
        {failure_of([] { TESTKIT_CHECK_EQ(std::filesystem::path("a/b"), std::filesystem::path("a/c")); }),
         "assertion `left == right` failed\n  left: \"a/b\"\n right: \"a/c\""},
    };
    expect_reports(table);
}

// What the user sees for a failed equality of ranges and of texts of several
// lines: the whole console output of a suite.
TEST(FirstDifference, TheSuiteReportShowsWhereValuesDiffer) {
    // This runs the show_cases suite on one thread, so the three cases appear in a fixed order.
    const auto run = run_program(TESTKIT_SHOW_PROGRAM, {"--test-threads", "1"});
    EXPECT_EQ(run.status, 101);
    // The text goes through `masked` before comparing, which is what makes the thread id "(TID)"
    // and the time "T" in the expected output stable.
    EXPECT_EQ(
        masked(run.out),
        "\n"
        "running 3 tests\n"
        "test lines_differ ... FAILED\n"
        "test maps_differ ... FAILED\n"
        "test vectors_differ ... FAILED\n"
        "\n"
        "failures:\n"
        "\n"
        "---- lines_differ stdout ----\n"
        "\n"
        "thread 'lines_differ' (TID) failed at " +
            fixture_position(R"(TESTKIT_CHECK_EQ(report, "name: vesk\nversion: 3\nstatus: ok\n"))", "show_cases.cpp") +
            ":\n"
            "assertion `left == right` failed\n"
            "  left: \"name: vesk\\nversion: 2\\nstatus: ok\\n\"\n"
            " right: \"name: vesk\\nversion: 3\\nstatus: ok\\n\"\n"
            "  note: first difference at line 2, column 10:\n"
            "  left: \"version: 2\\n\"\n"
            " right: \"version: 3\\n\"\n"
            " where: left is `report`, right is `\"name: vesk\\nversion: 3\\nstatus: ok\\n\"`\n"
            "note: run with `--backtrace` to print a stack trace of the failure\n"
            "\n"
            "---- maps_differ stdout ----\n"
            "\n"
            "thread 'maps_differ' (TID) failed at " +
            fixture_position(R"(TESTKIT_CHECK_EQ(counts, (std::map<std::string, int>{{"alpha", 1}, {"beta", 3}})))",
                             "show_cases.cpp") +
            ":\n"
            "assertion `left == right` failed\n"
            "  left: {\"alpha\": 1, \"beta\": 2}\n"
            " right: {\"alpha\": 1, \"beta\": 3}\n"
            "  note: first difference at index 1\n"
            " where: left is `counts`, right is `(std::map<std::string, int>{{\"alpha\", 1}, {\"beta\", 3}})`\n"
            "\n"
            "---- vectors_differ stdout ----\n"
            "\n"
            "thread 'vectors_differ' (TID) failed at " +
            fixture_position("TESTKIT_CHECK_EQ(squares, (std::vector<int>{0, 1, 4, 8}))", "show_cases.cpp") +
            ":\n"
            "assertion `left == right` failed\n"
            "  left: [0, 1, 4, 9, 16]\n"
            " right: [0, 1, 4, 8]\n"
            "  note: first difference at index 3 (lengths 5 and 4)\n"
            " where: left is `squares`, right is `(std::vector<int>{0, 1, 4, 8})`\n"
            "\n"
            "\n"
            "failures:\n"
            "    lines_differ\n"
            "    maps_differ\n"
            "    vectors_differ\n"
            "\n"
            "test result: FAILED. 0 passed; 3 failed; 0 ignored; 0 measured; 0 filtered out; finished in T\n"
            "\n");
}

// Characters of the wider types as code points, with the character where it
// draws one; a char8_t beyond ASCII is a code unit, not a character.
TEST(ShowCharacters, CodePointsWithTheCharacterWhereItDrawsOne) {
    // Wider characters show as "U+" and at least four hex digits. A quoted character is added only
    // where one is drawn; controls, surrogates, private use, noncharacters, invisible characters
    // and values past the Unicode range get the number alone.
    const std::pair<std::string, std::string> table[] = {
        {testkit::show(U'\U00010046'), "U+10046 '\xF0\x90\x81\x86'"},
        {testkit::show(U'A'), "U+0041 'A'"},
        {testkit::show(U'\''), "U+0027 '\\''"},
        {testkit::show(u'\u00e9'), "U+00E9 '\xC3\xA9'"},
        {testkit::show(u8'a'), "U+0061 'a'"},
        {testkit::show(static_cast<char8_t>(0xC3)), "0xC3 (a UTF-8 code unit)"},
        // Controls, surrogates, private use, noncharacters and what draws
        // nothing: the number alone.
        {testkit::show(U'\u0007'), "U+0007"},
        {testkit::show(U'\u0085'), "U+0085"},
        {testkit::show(static_cast<char16_t>(0xD800)), "U+D800"},
        {testkit::show(U'\uE000'), "U+E000"},
        {testkit::show(U'\uFFFF'), "U+FFFF"},
        {testkit::show(U'\u200B'), "U+200B"},
        {testkit::show(static_cast<char32_t>(0x110000)), "U+110000"},
        {testkit::show(std::vector<char32_t>{U'a', U'\n'}), "[U+0061 'a', U+000A]"},
    };
    // The table holds `std::pair` rows, not `Shown`, so it is checked here instead of with
    // `expect_all`.
    for (const auto& [shown, expected] : table) EXPECT_EQ(shown, expected);
}

// Two texts of UTF-8 that may look alike where they differ are also shown
// as bytes; texts that plainly differ are not.
TEST(ShowCharacters, TextsThatMayLookAlikeAreAlsoShownAsBytes) {
    // `composed` and `decomposed` differ in their bytes. Their report is expected to end with the
    // "as bytes" note built by `note`.
    const std::string composed = "caf\xC3\xA9";
    const std::string decomposed = "cafe\xCC\x81";
    // This builds the expected ending: both sides again, written as escaped bytes.
    const auto note = [](std::string_view left, std::string_view right) {
        return "\n  note: the texts may look alike where they differ; as bytes:\n  left: " + std::string(left) +
               "\n right: " + std::string(right);
    };
    // A passing check gives "<passed>", so the comparison fails with a readable message instead of
    // dereferencing an empty optional.
    const auto message_of = [](const std::optional<testkit::CaseFailure>& failure) {
        return failure ? failure->message() : std::string("<passed>");
    };
    EXPECT_EQ(message_of(failure_of([&] { TESTKIT_CHECK_EQ(composed, decomposed); })),
              "assertion `left == right` failed\n  left: \"caf\xC3\xA9\"\n right: \"cafe\xCC\x81\"" +
                  note(R"("caf\xC3\xA9")", R"("cafe\xCC\x81")"));
    // The string is split into two literals so that the escape does not swallow the following "b"
    // as another hex digit.
    const std::string spaced =
        "a\xC2\xA0"
        "b";
    // `spaced` against "a b" is also expected to get the byte note.
    EXPECT_EQ(message_of(failure_of([&] { TESTKIT_CHECK_EQ(spaced, "a b"); })),
              "assertion `left == right` failed\n  left: \"" + spaced + "\"\n right: \"a b\"" +
                  note(R"("a\xC2\xA0b")", R"("a b")"));
    // A Latin `a` beside a Cyrillic one.
    EXPECT_NE(message_of(failure_of([] {
                  // Only the right side's escaped form is looked for here, not the whole message.
                  TESTKIT_CHECK_EQ(std::string_view("a"), "\xD0\xB0");
              })).find(R"(right: "\xD0\xB0")"),
              std::string::npos);
    // Plainly different: no bytes.
    for (const auto& failure : {failure_of([] { TESTKIT_CHECK_EQ(std::string("caf\xC3\xA9"), "caf\xC3\xA8"); }),
                                failure_of([] { TESTKIT_CHECK_EQ(std::string("abc"), "abd"); }),
                                failure_of([] { TESTKIT_CHECK_EQ(std::string("\xFF"), "\xFE"); })}) {
        // Each of these checks must fail, so every entry of the list must hold a failure.
        ASSERT_TRUE(failure);
        // These texts differ plainly, in a letter or in bytes that are not UTF-8, so no byte note
        // is expected.
        EXPECT_EQ(failure->message().find("as bytes"), std::string::npos) << failure->message();
    }
}

}  // namespace
}  // namespace testkit_tests
