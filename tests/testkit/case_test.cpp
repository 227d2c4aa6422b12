// TESTKIT_CASE records where the case's name is, and registries are checked
// for order at compile time.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support.hpp"
#include "testkit/case.hpp"
#include "testkit/check.hpp"

namespace testkit_tests {

TESTKIT_CASE(documented_behaviour, documentation) { TESTKIT_FAIL("the body ran"); }

namespace indented {
    TESTKIT_CASE(x, unit) {}
}  // namespace indented

namespace {

// The source text an entry's columns cover, read back from this file.
std::string named_text(const testkit::CaseEntry& entry) {
    const auto lines = lines_of(read_file(std::string(tests_source_dir) + "/case_test.cpp"));
    const auto& line = lines.at(entry.first_line - 1);
    return line.substr(entry.first_column - 1, entry.last_column - entry.first_column);
}

TEST(CaseMacro, RecordsTheNameKindAndWhereTheNameIs) {
    constexpr const testkit::CaseEntry& entry = documented_behaviour_case;
    EXPECT_EQ(entry.name, "documented_behaviour");
    EXPECT_EQ(entry.kind, testkit::CaseKind::documentation);
    EXPECT_FALSE(entry.ignored);
    EXPECT_FALSE(entry.ignore_reason);
    EXPECT_FALSE(entry.expects_failure);
    EXPECT_EQ(entry.source, "tests/testkit/case_test.cpp");
    EXPECT_EQ(entry.first_line, entry.last_line);
    EXPECT_EQ(named_text(entry), "documented_behaviour");

    EXPECT_EQ(named_text(indented::x_case), "x");
    EXPECT_EQ(indented::x_case.first_column, 18U);
}

TEST(CaseMacro, RunsTheDefinedBody) {
    const auto run = std::get<void (*)()>(documented_behaviour_case.run);
    try {
        run();
        ADD_FAILURE() << "the body did not run";
    } catch (const testkit::CaseFailure& failure) {
        EXPECT_EQ(failure.message(), "the body ran");
    }
}

constexpr testkit::CaseEntry named(std::string_view name) {
    testkit::CaseEntry entry = documented_behaviour_case;
    entry.name = name;
    return entry;
}

TEST(Registry, SortedAndUniqueMeansStrictByteOrder) {
    constexpr std::array sorted{named("a"), named("ab"), named("b"), named("\xc3\xa9")};
    static_assert(testkit::is_sorted_and_unique(sorted), "usable where suites need it");
    // Bytes compare unsigned: 'z' comes before a UTF-8 lead byte.
    EXPECT_TRUE(testkit::is_sorted_and_unique(std::array{named("z"), named("\xc3\xa9")}));
    EXPECT_FALSE(testkit::is_sorted_and_unique(std::array{named("\xc3\xa9"), named("z")}));
    EXPECT_FALSE(testkit::is_sorted_and_unique(std::array{named("b"), named("a")}));
    EXPECT_FALSE(testkit::is_sorted_and_unique(std::array{named("a"), named("a")}));
    EXPECT_FALSE(testkit::is_sorted_and_unique(std::array{named("B"), named("a"), named("A")}));
    EXPECT_TRUE(testkit::is_sorted_and_unique(testkit::Registry{}));
}

}  // namespace
}  // namespace testkit_tests
