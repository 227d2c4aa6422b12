// End-to-end: a filter that matches no case is named on stderr, or, when
// asked, fails the run; a suite that keeps the classic messages passes
// such a run quietly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.hpp"

namespace testkit_tests {
namespace {

// `program` run with `variables` set and TESTKIT_FAIL_ON_UNMATCHED_FILTER
// only if among them.
Finished run_with_variables(const std::string& program, const std::vector<std::string>& variables,
                            const std::vector<std::string>& args) {
    std::vector<std::string> command{"-u", "TESTKIT_FAIL_ON_UNMATCHED_FILTER"};
    command.insert(command.end(), variables.begin(), variables.end());
    command.push_back(program);
    command.insert(command.end(), args.begin(), args.end());
    return run_program("/usr/bin/env", command);
}

struct UnmatchedRow {
    std::vector<std::string> variables;
    std::vector<std::string> args;
    std::string err;
    int status;
    std::string running;  // the run's first line, or empty when nothing runs
};

TEST(UnmatchedFilter, IsNamedOnStderrOrFailsTheRunWhenAsked) {
    const std::string warning = "warning: no test matches the filter 'data.txt'\n";
    const std::string error = "error: no test matches the filter 'data.txt'\n";
    const UnmatchedRow rows[] = {
        // A stray word alone: nothing runs, said on stderr, still a pass.
        {{}, {"data.txt"}, warning, 0, "running 0 tests"},
        // Beside a filter that matches: that one's cases run.
        {{}, {"alpha", "data.txt", "data.txt"}, warning, 0, "running 1 test"},
        {{}, {"--exact", "alpha"}, "warning: no test matches the filter 'alpha'\n", 0, "running 0 tests"},
        {{}, {"--list", "data.txt"}, warning, 0, ""},
        // Every filter matches a case (one that --skip leaves out too).
        {{}, {"alpha", "beta", "--skip", "beta"}, "", 0, "running 1 test"},
        // Asked to fail: an error for each, nothing run.
        {{},
         {"--fail-on-unmatched-filter", "alpha", "data.txt", "other"},
         error + "error: no test matches the filter 'other'\n",
         101,
         ""},
        {{"TESTKIT_FAIL_ON_UNMATCHED_FILTER=1"}, {"data.txt"}, error, 101, ""},
        {{"TESTKIT_FAIL_ON_UNMATCHED_FILTER=1"}, {"--list", "data.txt"}, error, 101, ""},
        {{"TESTKIT_FAIL_ON_UNMATCHED_FILTER=1"}, {"alpha"}, "", 0, "running 1 test"},
        {{"TESTKIT_FAIL_ON_UNMATCHED_FILTER=0"}, {"data.txt"}, warning, 0, "running 0 tests"},
        {{"TESTKIT_FAIL_ON_UNMATCHED_FILTER="}, {"data.txt"}, warning, 0, "running 0 tests"},
        {{"TESTKIT_FAIL_ON_UNMATCHED_FILTER=yes"},
         {"alpha"},
         "error: TESTKIT_FAIL_ON_UNMATCHED_FILTER takes 1 or 0, not 'yes'\n",
         101,
         ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.variables) + " " + testing::PrintToString(row.args));
        const auto run = run_with_variables(std::string(fixture_program), row.variables, row.args);
        EXPECT_EQ(run.err, row.err);
        EXPECT_EQ(run.status, row.status);
        const auto lines = lines_of(run.out);
        if (row.running.empty()) {
            EXPECT_TRUE(lines.size() < 2 || !lines[1].starts_with("running ")) << run.out;
        } else {
            ASSERT_GE(lines.size(), 2U) << run.out;
            EXPECT_EQ(lines[1], row.running);
        }
        if (row.status == 101) {
            EXPECT_EQ(run.out, "");
        }
    }
}

// A suite that keeps the classic messages says nothing of a filter that
// matches no case, whatever the environment says; only the option, on its
// own command line, makes it an error.
TEST(UnmatchedFilter, AClassicSuiteRunsNoneQuietlyUnlessTheOptionAsks) {
    for (const auto& variables :
         {std::vector<std::string>{}, std::vector<std::string>{"TESTKIT_FAIL_ON_UNMATCHED_FILTER=1"}}) {
        SCOPED_TRACE(testing::PrintToString(variables));
        const auto run = run_with_variables(TESTKIT_REPORTS_CLASSIC_PROGRAM, variables, {"--exact", "operand"});
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.out.find("running 0 tests\n"), std::string::npos) << run.out;
    }
    const auto asked =
        run_with_variables(TESTKIT_REPORTS_CLASSIC_PROGRAM, {}, {"--fail-on-unmatched-filter", "--exact", "operand"});
    EXPECT_EQ(asked.err, "error: no test matches the filter 'operand'\n");
    EXPECT_EQ(asked.status, 101);
}

}  // namespace
}  // namespace testkit_tests
