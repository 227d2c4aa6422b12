// TESTKIT_CASE records where the case's name is, and registries are checked
// for order at compile time.
// These tests compare the lines and columns where checks are written:
// formatting leaves the file as written.
// clang-format off
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "support.hpp"
#include "testkit/case.hpp"
#include "testkit/check.hpp"
#include "testkit/internal/runner.hpp"

namespace testkit_tests {

// The body fails on purpose so RunsTheDefinedBody can tell from the message that this body ran.
TESTKIT_CASE(documented_behaviour, documentation) { TESTKIT_FAIL("the body ran"); }

namespace indented {
    // Indented four spaces: with "TESTKIT_CASE(" being 13 characters, the x lands in column 4 + 13
    // + 1 = 18, which the first test checks.
    TESTKIT_CASE(x, unit) {}
}  // namespace indented

// A second case named x, in a namespace of its own.
namespace twin {
// Shares its name with indented::x; the registry tests tell the two apart by address and by
// first_line.
TESTKIT_CASE(x, unit) {}
}  // namespace twin

TESTKIT_CASE(skipped_for_now, unit, testkit::ignored()) {}

TESTKIT_CASE(skipped_with_reason, unit, testkit::ignored("needs a network")) {}

TESTKIT_CASE(fails_on_purpose, integration, testkit::expects_failure) {}

// A status case's body returns an int, so its entry's run holds int (*)() instead of void (*)().
TESTKIT_STATUS_CASE(returns_seven, unit) { return 7; }

TESTKIT_STATUS_CASE(both_modifiers, unit, testkit::ignored("later"), testkit::expects_failure) { return 0; }

namespace {

// The source text an entry's columns cover, read back from this file.
std::string named_text(const testkit::CaseEntry& entry) {
    const auto lines = lines_of(read_file(std::string(tests_source_dir) + "/case_test.cpp"));
    // Lines are numbered from 1, hence the - 1; at throws if the recorded line lies past the end
    // of the file.
    const auto& line = lines.at(entry.first_line - 1);
    // Columns count from 1 and last_column points one past the name: for indented::x, 18 and 19
    // give the one character "x".
    return line.substr(entry.first_column - 1, entry.last_column - entry.first_column);
}

TEST(CaseMacro, RecordsTheNameKindAndWhereTheNameIs) {
    // A constexpr reference compiles only if the entry is an object with static storage.
    constexpr const testkit::CaseEntry& entry = documented_behaviour_case;
    EXPECT_EQ(entry.name, "documented_behaviour");
    EXPECT_EQ(entry.kind, testkit::CaseKind::documentation);
    EXPECT_FALSE(entry.ignored);
    EXPECT_FALSE(entry.ignore_reason);
    EXPECT_FALSE(entry.expects_failure);
    EXPECT_EQ(entry.source, "tests/testkit/case_test.cpp");
    // The name, and so its recorded span, lies on a single line.
    EXPECT_EQ(entry.first_line, entry.last_line);
    EXPECT_EQ(named_text(entry), "documented_behaviour");

    EXPECT_EQ(named_text(indented::x_case), "x");
    EXPECT_EQ(indented::x_case.first_column, 18U);
}

TEST(CaseMacro, RunsTheDefinedBody) {
    // std::get throws std::bad_variant_access if run holds the status form instead.
    const auto run = std::get<void (*)()>(documented_behaviour_case.run);
    try {
        run();
        // Reached only when run returned instead of throwing the body's failure.
        ADD_FAILURE() << "the body did not run";
    } catch (const testkit::CaseFailure& failure) {
        EXPECT_EQ(failure.message(), "the body ran");
    }
}

struct ModifierCase {
    const testkit::CaseEntry& entry;
    std::string_view name;
    bool ignored;
    std::optional<std::string_view> reason;
    bool expects_failure;
    bool returns_status;
};

TEST(CaseMacro, ModifiersMarkTheEntryAndKeepTheNamesPosition) {
    const std::array table{
        ModifierCase{documented_behaviour_case, "documented_behaviour", false, std::nullopt, false, false},
        ModifierCase{skipped_for_now_case, "skipped_for_now", true, std::nullopt, false, false},
        ModifierCase{skipped_with_reason_case, "skipped_with_reason", true, "needs a network", false, false},
        ModifierCase{fails_on_purpose_case, "fails_on_purpose", false, std::nullopt, true, false},
        ModifierCase{returns_seven_case, "returns_seven", false, std::nullopt, false, true},
        ModifierCase{both_modifiers_case, "both_modifiers", true, "later", true, true},
    };
    // Each row also checks that the recorded columns still cover the name when modifiers follow it
    // in the macro.
    for (const auto& row : table) {
        SCOPED_TRACE(std::string(row.name));
        EXPECT_EQ(row.entry.name, row.name);
        EXPECT_EQ(row.entry.ignored, row.ignored);
        EXPECT_EQ(row.entry.ignore_reason, row.reason);
        EXPECT_EQ(row.entry.expects_failure, row.expects_failure);
        EXPECT_EQ(std::holds_alternative<int (*)()>(row.entry.run), row.returns_status);
        EXPECT_EQ(named_text(row.entry), row.name);
    }
    EXPECT_EQ(std::get<int (*)()>(returns_seven_case.run)(), 7);
}

// Every case this file defines, by name.
std::vector<std::string_view> defined_here() {
    // "x" is listed twice, once for indented and once for twin.
    return {"documented_behaviour", "x", "x", "skipped_for_now", "skipped_with_reason",
            "fails_on_purpose", "returns_seven", "both_modifiers"};
}

std::vector<std::string_view> names_of(const std::vector<const testkit::CaseEntry*>& entries) {
    std::vector<std::string_view> names;
    for (const auto* entry : entries) names.push_back(entry->name);
    // Sorted so the tests compare names regardless of entry order; duplicates are kept.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Registry, ACaseLeftOutOfItsRegistryIsFound) {
    // A registry drawing on this file must hold every case defined in it.
    auto all_but_documented = defined_here();
    // std::erase removes the one documented_behaviour and leaves both "x" entries.
    std::erase(all_but_documented, "documented_behaviour");
    std::sort(all_but_documented.begin(), all_but_documented.end());
    // With only documented_behaviour registered, all seven other cases of this file, both x among
    // them, are expected back.
    EXPECT_EQ(names_of(testkit::unregistered_cases(std::array{documented_behaviour_case})),
              all_but_documented);

    const std::array complete{both_modifiers_case, documented_behaviour_case, fails_on_purpose_case,
                              returns_seven_case, skipped_for_now_case, skipped_with_reason_case,
                              indented::x_case, twin::x_case};
    EXPECT_TRUE(testkit::unregistered_cases(complete).empty());

    // Of two cases of one name, the one left out is found, whichever it is.
    for (const auto* left_out : {&indented::x_case, &twin::x_case}) {
        const auto* kept = left_out == &twin::x_case ? &indented::x_case : &twin::x_case;
        const std::array one_x{both_modifiers_case, documented_behaviour_case, fails_on_purpose_case,
                               returns_seven_case, skipped_for_now_case, skipped_with_reason_case, *kept};
        // The expected vector holds the left-out entry's address, so a result matching by name
        // alone would not equal it.
        EXPECT_EQ(testkit::unregistered_cases(one_x), std::vector{left_out});
    }

    // Cases of other files are another registry's business.
    testkit::CaseEntry elsewhere = documented_behaviour_case;
    elsewhere.source = "elsewhere.cpp";
    EXPECT_TRUE(testkit::unregistered_cases(std::array{elsewhere}).empty());
    // An empty registry draws on no file, so nothing is expected missing.
    EXPECT_TRUE(testkit::unregistered_cases({}).empty());
}

// A run refuses a suite that would silently leave cases out, whatever it is asked.
TEST(Registry, RunRefusesASuiteWithUnregisteredCases) {
    for (const std::string_view option : {"--list", "--exact", "--format=json"}) {
        SCOPED_TRACE(std::string(option));
        // memfd_create gives in-memory files whose descriptors run_with writes to, so the output
        // can be read back afterwards.
        const int out = ::memfd_create("testkit-out", MFD_CLOEXEC);
        const int err = ::memfd_create("testkit-err", MFD_CLOEXEC);
        const std::array<std::string_view, 2> args{"suite", option};
        // The registry holds three of this file's eight cases, so five are missing: four by name
        // and twin's x.
        const int status = testkit::detail::run_with(
            args, std::array{documented_behaviour_case, indented::x_case, skipped_for_now_case},
            {.out_fd = out, .err_fd = err});
        // The test expects exit status 101 for a refused suite.
        EXPECT_EQ(status, 101);
        const auto text_of = [](int fd) {
            // The offset run_with's writes left is the length written; pread reads from 0 without
            // moving it.
            std::string text(static_cast<std::size_t>(::lseek(fd, 0, SEEK_CUR)), '\0');
            EXPECT_EQ(::pread(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
            ::close(fd);
            return text;
        };
        // Not even --list writes anything to standard output once the suite is refused.
        EXPECT_EQ(text_of(out), "");
        const auto errors = text_of(err);
        for (const std::string_view name :
             {"skipped_with_reason", "fails_on_purpose", "returns_seven", "both_modifiers"}) {
            EXPECT_NE(errors.find("error: test '" + std::string(name) + "' at tests/testkit/case_test.cpp:"),
                      std::string::npos)
                << errors;
        }
        // The x of the registry is indented's: twin's is missing.
        EXPECT_NE(errors.find("error: test 'x' at tests/testkit/case_test.cpp:" +
                              std::to_string(twin::x_case.first_line) + ":"),
                  std::string::npos)
            << errors;
        // Five lines, one per missing case, and nothing else.
        EXPECT_EQ(lines_of(errors).size(), 5U) << errors;
        EXPECT_NE(errors.find(" is defined but missing from the suite's registry\n"), std::string::npos);
    }
}

// constexpr so the built entries can feed the static_assert below.
constexpr testkit::CaseEntry named(std::string_view name) {
    testkit::CaseEntry entry = documented_behaviour_case;
    entry.name = name;
    return entry;
}

TEST(Registry, SortedAndUniqueMeansStrictByteOrder) {
    // In strict byte order "a" comes before "ab" because a prefix sorts first, "ab" before "b",
    // and "b" before a name whose first byte is above 0x7F.
    constexpr std::array sorted{named("a"), named("ab"), named("b"), named("\xc3\xa9")};
    static_assert(testkit::is_sorted_and_unique(sorted), "usable where suites need it");
    // Bytes compare unsigned: 'z' comes before a UTF-8 lead byte.
    EXPECT_TRUE(testkit::is_sorted_and_unique(std::array{named("z"), named("\xc3\xa9")}));
    // Were char compared signed, 0xC3 would sort before 'z' and this pair would pass; the test
    // expects it refused.
    EXPECT_FALSE(testkit::is_sorted_and_unique(std::array{named("\xc3\xa9"), named("z")}));
    EXPECT_FALSE(testkit::is_sorted_and_unique(std::array{named("b"), named("a")}));
    // Equal neighbours are refused: unique as well as sorted.
    EXPECT_FALSE(testkit::is_sorted_and_unique(std::array{named("a"), named("a")}));
    // "B" before "a" holds ('B' is 0x42, 'a' 0x61), but "a" before "A" does not, so the only
    // failure is in the second pair.
    EXPECT_FALSE(testkit::is_sorted_and_unique(std::array{named("B"), named("a"), named("A")}));
    // An empty registry counts as sorted and unique.
    EXPECT_TRUE(testkit::is_sorted_and_unique(testkit::Registry{}));
}

}  // namespace
}  // namespace testkit_tests
