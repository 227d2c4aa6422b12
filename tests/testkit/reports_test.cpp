// End-to-end: the reports of the reports suite, whole console, with the
// standard messages and with the classic ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.hpp"

namespace testkit_tests {
namespace {

constexpr std::string_view reports_source = "reports_cases.cpp";
constexpr std::size_t reports_case_count = 5;

const std::string reports_hint = "note: run with `--backtrace` to print a stack trace of the failure\n";

Finished run_reports(const std::string& program, std::vector<std::string> args) {
    args.insert(args.begin(), {"--test-threads", "1"});
    return run_program(program, args);
}

// One failed check: where, its message, and what the standard messages add.
struct FailedCheck {
    std::string_view invocation;
    std::string message;
    std::string details;
};

// The console of a run of the one case `name` that failed `checks`, with
// the details or without.
std::string reports_console(std::string_view name, const std::vector<FailedCheck>& checks, bool details) {
    const std::string case_name(name);
    std::string text =
        "\nrunning 1 test\ntest " + case_name + " ... FAILED\n\nfailures:\n\n---- " + case_name + " stdout ----\n";
    bool first = true;
    for (const auto& check : checks) {
        text += "\nthread '" + case_name + "' (TID) failed at " + fixture_position(check.invocation, reports_source) +
                ":\n" + check.message + "\n";
        if (details && !check.details.empty()) text += check.details + "\n";
        if (first) text += reports_hint;
        first = false;
    }
    return text + "\n\nfailures:\n    " + case_name +
           "\n\ntest result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; " +
           std::to_string(reports_case_count - 1) + " filtered out; finished in T\n\n";
}

void expect_reports(std::string_view name, const std::vector<FailedCheck>& checks) {
    const std::vector<std::string> args{"--exact", std::string(name)};
    const auto standard = run_reports(TESTKIT_REPORTS_PROGRAM, args);
    EXPECT_EQ(masked(standard.out), reports_console(name, checks, true));
    EXPECT_EQ(standard.err, "");
    EXPECT_EQ(standard.status, 101);
    // The same failures in a process of their own: the details travel too.
    auto isolated_args = args;
    isolated_args.insert(isolated_args.begin(), "--isolate");
    EXPECT_EQ(masked(run_reports(TESTKIT_REPORTS_PROGRAM, isolated_args).out), reports_console(name, checks, true));
    // A suite that keeps the classic messages shows the message alone.
    const auto classic = run_reports(TESTKIT_REPORTS_CLASSIC_PROGRAM, args);
    EXPECT_EQ(masked(classic.out), reports_console(name, checks, false));
    EXPECT_EQ(classic.status, 101);
}

// A comparison inside TESTKIT_CHECK shows both values, compared as
// TESTKIT_CHECK_EQ and kin compare them, each operand evaluated once (the
// case checks that itself); a lone value and `&&` keep the condition alone.
TEST(Reports, AComparisonInACheckShowsBothValues) {
    const std::string unshown = "(a value with no way to be shown: specialize testkit::Show for it)";
    expect_reports(
        "decomposed_comparisons",
        {
            {"TESTKIT_SOFT_CHECK(count == expected)", "assertion failed: count == expected", "  left: 3\n right: 4"},
            {R"(TESTKIT_SOFT_CHECK(word != "alpha"))", R"(assertion failed: word != "alpha")",
             "  left: \"alpha\"\n right: \"alpha\""},
            {"TESTKIT_SOFT_CHECK(-1 > 1U)", "assertion failed: -1 > 1U", "  left: -1\n right: 1"},
            {"TESTKIT_SOFT_CHECK(count + 1 <= 2)", "assertion failed: count + 1 <= 2", "  left: 4\n right: 2"},
            {"TESTKIT_SOFT_CHECK(Opaque{1} == Opaque{2})", "assertion failed: Opaque{1} == Opaque{2}",
             "  left: " + unshown + "\n right: " + unshown +
                 "\n  note: the two sides show alike, but `left == right` is false"},
            {"TESTKIT_SOFT_CHECK(counted(5) < counted(5))", "assertion failed: counted(5) < counted(5)",
             "  left: 5\n right: 5"},
            {"TESTKIT_SOFT_CHECK(none && *none == 1)", "assertion failed: none && *none == 1", ""},
            {"TESTKIT_SOFT_CHECK(!word.empty() == false)", "assertion failed: !word.empty() == false",
             "  left: true\n right: false"},
            {"TESTKIT_CHECK(word.size() >= 6)", "assertion failed: word.size() >= 6", "  left: 5\n right: 6"},
        });
}

// A failed check of two operands names them as written.
TEST(Reports, ACheckOfTwoOperandsNamesTheirExpressions) {
    expect_reports("operand_expressions",
                   {
                       {"TESTKIT_SOFT_CHECK_NE(count, 3)", "assertion `left != right` failed\n  left: 3\n right: 3",
                        " where: left is `count`, right is `3`"},
                       {"TESTKIT_SOFT_CHECK_SAME_ELEMENTS(numbers, (std::vector<int>{2}))",
                        "assertion `left and right hold the same elements` failed\n  left: [1, 2]\n right: [2]\n"
                        "  only in left: 1",
                        " where: left is `numbers`, right is `(std::vector<int>{2})`"},
                       {"TESTKIT_CHECK_EQ(count * 2, 7)", "assertion `left == right` failed\n  left: 6\n right: 7",
                        " where: left is `count * 2`, right is `7`"},
                   });
}

// An exception that escapes a case is reported at the case, with the last
// check that passed before it and the notes in force where it was thrown;
// one that the case caught leaves nothing behind, and a case that checked
// nothing has nothing to add. The same from a process of its own.
TEST(Reports, AnEscapingExceptionNamesTheCaseTheLastCheckAndTheNotes) {
    const auto line_of = [](std::string_view invocation) {
        const auto where = fixture_position(invocation, reports_source);
        return where.substr(0, where.rfind(':'));
    };
    struct Row {
        std::string name;
        std::string report;
    };
    const Row rows[] = {
        {"exception_escapes",
         "the case threw std::runtime_error: no such file\n"
         "note: the last check to pass before it was at " +
             line_of("TESTKIT_CHECK(round > 0)") + "\nnote: round := 2\nnote: reading input.txt\n"},
        {"exception_escapes_after_one_caught",
         "the case threw std::logic_error: second\nnote: the last check to pass before it was at " +
             line_of("TESTKIT_CHECK_EQ(1 + 1, 2)") + "\n"},
        {"exception_escapes_at_once", "the case threw int\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string block = "\nthread '" + row.name + "' (TID) failed at " +
                                  fixture_case_position(row.name, reports_source) + ":\n" + row.report;
        for (const auto& isolate : {false, true}) {
            std::vector<std::string> args{"--exact", row.name};
            if (isolate) args.insert(args.begin(), "--isolate");
            const auto run = run_reports(TESTKIT_REPORTS_PROGRAM, args);
            EXPECT_NE(masked(run.out).find("---- " + row.name + " stdout ----\n" + block + "\n\nfailures:"),
                      std::string::npos)
                << run.out;
            EXPECT_EQ(run.status, 101);
        }
    }
}

}  // namespace
}  // namespace testkit_tests
