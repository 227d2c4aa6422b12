// End-to-end: suites whose cases register themselves, run as subprocesses.
#include <gtest/gtest.h>

#include <string>

#include "support.hpp"

namespace testkit_tests {
namespace {

TEST(Registration, CasesFromEveryFileAreSortedByName) {
    const auto listed = run_program(std::string(registered_program), {"--list"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out,
              "Upper_before_lower: test\n"
              "alpha_first: test\n"
              "fails_on_purpose: test\n"
              "ignored_here: test\n"
              "middle_returns_status: test\n"
              "zeta_last: test\n"
              "\n"
              "6 tests, 0 benchmarks\n");

    // They run as a table's cases do: results, ignored cases and failures.
    const auto run = run_program(std::string(registered_program), {"--test-threads=1", "--format=terse"});
    EXPECT_EQ(run.status, 101);
    EXPECT_NE(run.out.find("registered and run"), std::string::npos) << run.out;
    EXPECT_NE(masked(run.out).find("test result: FAILED. 4 passed; 1 failed; 1 ignored; 0 measured; 0 filtered out"),
              std::string::npos)
        << run.out;
}

TEST(Registration, TwoCasesOfOneNameAreRefused) {
    for (const auto& args : {std::vector<std::string>{}, {"--list"}, {"alpha"}}) {
        const auto run = run_program(std::string(duplicate_program), args);
        EXPECT_EQ(run.status, 101);
        EXPECT_EQ(run.out, "");
        // Both places, in a fixed order; the columns depend on the compiler.
        const std::string first = "error: test 'zeta_last' is defined twice, at tests/testkit/duplicate_case.cpp:8:";
        const std::string second = " and at tests/testkit/registered_cases.cpp:9:";
        EXPECT_TRUE(run.err.starts_with(first)) << run.err;
        EXPECT_NE(run.err.find(second, first.size()), std::string::npos) << run.err;
        EXPECT_TRUE(run.err.ends_with("\n")) << run.err;
        EXPECT_EQ(lines_of(run.err).size(), 1U) << run.err;
    }
}

}  // namespace
}  // namespace testkit_tests
