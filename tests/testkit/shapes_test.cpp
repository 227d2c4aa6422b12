// End-to-end: the case shapes (table cases, fixtures, skips at run time,
// expected process ends, rounds), run as the suite in shapes_cases.cpp.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support.hpp"
#include "testkit/case.hpp"
#include "testkit/check.hpp"

namespace fixed_table {

// Of the two rows, "even" holds 4 and passes; "odd" holds 3, so `row % 2` is 1 against 0 and
// fails, which gives the `left: 1`, `right: 0` lines checked further down.
constexpr std::array halves{testkit::row("even", 4), testkit::row("odd", 3)};

// The table's own entry, `halves_evenly_case`, is what the fixed registry below holds, so the rows
// run inside one case instead of being listed apart.
TESTKIT_TABLE_CASE(halves_evenly, unit, halves) { TESTKIT_CHECK_EQ(row % 2, 0); }

}  // namespace fixed_table

namespace testkit_tests {
namespace {

// Each call starts the shapes suite as a separate program with `args` and returns its status,
// stdout and stderr, so no state carries from one call to the next.
Finished run_shapes(const std::vector<std::string>& args) { return run_program(TESTKIT_SHAPES_PROGRAM, args); }

// Gives the place of `invocation` in shapes_cases.cpp in the form the reports print after "failed
// at", so the expected text follows the source as it is edited.
std::string at(std::string_view invocation) { return fixture_position(invocation, "shapes_cases.cpp"); }

// The line of `text` that starts with `start`, or a note that none does.
std::string line_starting(std::string_view text, std::string_view start) {
    // Returns the first match only; a later line with the same start is never looked at.
    for (const auto& line : lines_of(text)) {
        if (line.starts_with(start)) return line;
    }
    // A note is returned instead of an empty string, so a vector comparison that fails shows which
    // start was missing.
    return "(no line starts with " + std::string(start) + ")";
}

TEST(TableCases, EachRowIsACaseOfItsOwnWhereverCasesAreNamed) {
    // Named by label, or by index where the row has none; sorted as names.
    const auto listed = run_shapes({"--list", "--include-ignored", "adds", "square_roots/"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out,
              "adds/2: test\nadds/small: test\nadds/wrong: test\n"
              "square_roots/0: test\nsquare_roots/1: test\nsquare_roots/2: test\n\n6 tests, 0 benchmarks\n");

    const auto json = run_shapes({"--list", "--format", "json", "adds/small"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find(R"({ "type": "test", "event": "discovered", "name": "adds/small", "kind": "unit", )"
                            R"("ignored": false, "source": "tests/testkit/shapes_cases.cpp")"),
              std::string::npos)
        << json.out;
    // A row shares its table's modifiers.
    const auto ignored = run_shapes({"--list", "--format", "json", "--exact", "square_roots/1"});
    // The row's own JSON carries the table's `ignored("slow")` modifier as `ignore_message`.
    EXPECT_NE(ignored.out.find(R"("ignored": true, "ignore_message": "slow")"), std::string::npos) << ignored.out;

    // --exact takes the whole row name; the table's name alone is no case.
    const auto exact = run_shapes({"--exact", "adds/small", "adds"});
    EXPECT_EQ(exact.status, 0) << exact.out;
    EXPECT_NE(masked(exact.out).find("test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 22 filtered out"),
              std::string::npos)
        << exact.out;

    // Rows are shared out over shards like any cases: the second of three.
    const auto shard = run_shapes({"--list", "--shard-count", "2", "--shard-index", "1", "adds"});
    // Of the three sorted rows, only "adds/small" falls in shard index 1 of 2.
    EXPECT_EQ(shard.out, "adds/small: test\n\n1 test, 0 benchmarks\n");
}

// In a fixed registry, which holds the table's own entry, that one case
// runs every row: here the second fails it.
TEST(TableCases, InAFixedRegistryTheTablesEntryRunsEveryRow) {
    // A registry of exactly one entry, run in this process: both rows run under the single name,
    // so the summary counts one case, not two.
    constexpr std::array registry{fixed_table::halves_evenly_case};
    const auto run = run_in_process(registry);
    const std::string& text = run.out;
    EXPECT_EQ(run.status, 101);
    EXPECT_NE(text.find("test halves_evenly ... FAILED\n"), std::string::npos) << text;
    // Only the "odd" row produces these values; the passing "even" row adds nothing to the report.
    EXPECT_NE(text.find("  left: 1\n right: 0\n"), std::string::npos) << text;
    EXPECT_NE(masked(text).find("test result: FAILED. 0 passed; 1 failed;"), std::string::npos) << text;
}

// `"first_line": L, "first_column": C` of case `name` defined by `macro`
// (`TESTKIT_CASE(`) in shapes_cases.cpp, as a listing should record it
// under either compiler.
std::string name_position(std::string_view macro, std::string_view name) {
    // For `TESTKIT_CASE(` and "end_exits_3" the opening is "TESTKIT_CASE(end_exits_3,". The name
    // starts at column 13 + 1 = 14, and the last column is 14 + 11 = 25, one past the name's last
    // character.
    const std::string opening = std::string(macro) + std::string(name) + ",";
    for (const SourcePlace& place : fixture_places(opening, "shapes_cases.cpp")) {
        // The columns are computed from the macro's length, which is only right when the macro
        // opens the line; matches elsewhere on a line are passed over.
        if (place.offset != 0) continue;  // the macro starts its line
        const std::string line = std::to_string(place.line);
        return "\"first_line\": " + line + ", \"first_column\": " + std::to_string(macro.size() + 1) +
               ", \"last_line\": " + line + ", \"last_column\": " + std::to_string(macro.size() + 1 + name.size());
    }
    // A note that no JSON output can contain, so the `find` below fails and shows what was looked
    // for.
    return "(no line starts with " + opening + ")";
}

TEST(CaseShapes, TheNewMacrosRecordWhereTheNameIs) {
    for (const auto& [name, macro] : std::vector<std::pair<std::string, std::string_view>>{
             {"adds/small", "TESTKIT_TABLE_CASE("},
             {"square_roots/0", "TESTKIT_TABLE_CASE("},
             {"fixture_passes", "TESTKIT_FIXTURE_CASE("},
             {"end_exits_3", "TESTKIT_CASE("},
         }) {
        const auto listed = run_shapes({"--list", "--format", "json", "--include-ignored", "--exact", name});
        // A row's place is its table's name: "adds/small" is cut to "adds", while "end_exits_3"
        // has no `/`, so `find` gives `npos` and `substr` keeps the whole name.
        EXPECT_NE(listed.out.find(name_position(macro, name.substr(0, name.find('/')))), std::string::npos)
            << name << "\n"
            << listed.out;
    }
}

TEST(TableCases, AFailedRowShowsItsValues) {
    // The "row:" line comes from `operator<<` on `Sum`, printing the failing row as 2 + 2 = 5. The
    // check's values are 4 and 5.
    const std::string expected =
        "\nrunning 1 test\ntest adds/wrong ... FAILED\n\nfailures:\n\n---- adds/wrong stdout ----\n\n"
        "thread 'adds/wrong' (TID) failed at " +
        at("TESTKIT_CHECK_EQ(row.left + row.right, row.total)") +
        ":\nassertion `left == right` failed\n  left: 4\n right: 5\n"
        " where: left is `row.left + row.right`, right is `row.total`\n"
        "note: run with `--backtrace` to print a stack trace of the failure\n"
        "row: 2 + 2 = 5\n\n\nfailures:\n    adds/wrong\n\n"
        "test result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 22 filtered out; finished in T\n\n";
    // In its own process too, where the report is put together by the parent.
    for (const auto& isolate : {std::vector<std::string>{}, {"--isolate"}}) {
        auto args = isolate;
        args.insert(args.end(), {"--exact", "adds/wrong"});
        const auto run = run_shapes(args);
        EXPECT_EQ(run.status, 101);
        EXPECT_EQ(masked(run.out), expected) << run.out;
    }
    const auto junit = run_shapes({"--format", "junit", "--exact", "adds/wrong"});
    EXPECT_NE(junit.out.find(R"(<testcase classname="testkit_shapes" name="adds/wrong")"), std::string::npos)
        << junit.out;
    EXPECT_NE(junit.out.find("row: 2 + 2 = 5"), std::string::npos) << junit.out;
}

TEST(Fixtures, SetUpAndTearDownSurroundTheBodyAndTheirFailuresAreNamed) {
    // The fixture's words are captured, so they were said on the case's
    // thread; the tear-down runs after a failed body too.
    const auto run = run_shapes({"--test-threads=1", "--show-output", "fixture_"});
    EXPECT_EQ(run.status, 101);
    // The order set up, body, tear down, destroyed shows that `tear_down` runs before the
    // destructor. A failing set-up prints nothing and its body never runs. `CheckInTearDown` has
    // no constructor output, so only "body" appears.
    EXPECT_EQ(masked(run.out),
              "\nrunning 5 tests\n"
              "test fixture_body_fails ... FAILED\n"
              "test fixture_passes ... ok\n"
              "test fixture_set_up_fails ... FAILED\n"
              "test fixture_set_up_throws ... FAILED\n"
              "test fixture_tear_down_fails ... FAILED\n"
              "\nsuccesses:\n\n---- fixture_passes stdout ----\nset up\nbody\ntear down\ndestroyed\n\n"
              "\nsuccesses:\n    fixture_passes\n"
              "\nfailures:\n\n"
              "---- fixture_body_fails stdout ----\nset up\nbody\ntear down\ndestroyed\n\n"
              "thread 'fixture_body_fails' (TID) failed at " +
                  at("TESTKIT_CHECK_EQ(fixture.value, 42)") +
                  ":\nassertion `left == right` failed\n  left: 41\n right: 42\n"
                  " where: left is `fixture.value`, right is `42`\n"
                  "note: run with `--backtrace` to print a stack trace of the failure\n\n"
                  "---- fixture_set_up_fails stdout ----\n\n"
                  "thread 'fixture_set_up_fails' (TID) failed at " +
                  at("TESTKIT_CHECK_EQ(1 + 1, 3)") +
                  ":\nin the fixture's set-up: assertion `left == right` failed\n  left: 2\n right: 3\n"
                  " where: left is `1 + 1`, right is `3`\n\n"
                  "---- fixture_set_up_throws stdout ----\n\n"
                  "thread 'fixture_set_up_throws' (TID) failed at " +
                  fixture_case_position("fixture_set_up_throws", "shapes_cases.cpp", "TESTKIT_FIXTURE_CASE") +
                  ":\n"
                  "the case threw in the fixture's set-up: std::runtime_error: no scratch space\n\n"
                  "---- fixture_tear_down_fails stdout ----\nbody\n\n"
                  "thread 'fixture_tear_down_fails' (TID) failed at " +
                  at("TESTKIT_FAIL(\"left a file behind\")") +
                  ":\nin the fixture's tear-down: left a file behind\n\n"
                  "\nfailures:\n    fixture_body_fails\n    fixture_set_up_fails\n    fixture_set_up_throws\n"
                  "    fixture_tear_down_fails\n\n"
                  "test result: FAILED. 1 passed; 4 failed; 0 ignored; 0 measured; 18 filtered out; finished in T\n\n")
        << run.out;
}

TEST(Skips, ACaseThatSkipsItselfIsIgnoredWithItsReasonInEveryForm) {
    // Not passed, and not failed even when it was expected to fail; a run
    // of it alone succeeds.
    for (const auto& isolate : {std::vector<std::string>{}, {"--isolate"}}) {
        auto args = isolate;
        args.insert(args.end(), {"--test-threads=1", "skips_"});
        // A skipped case counts as ignored, so a run of only skips exits 0, even for the case
        // marked `expects_failure`.
        const auto run = run_shapes(args);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(masked(run.out),
                  "\nrunning 2 tests\n"
                  "test skips_itself ... ignored, no network here\n"
                  "test skips_though_expected_to_fail ... ignored, not today\n"
                  "\ntest result: ok. 0 passed; 0 failed; 2 ignored; 0 measured; 21 filtered out; finished in T\n\n");
    }
    // In the `-q` form a skip is shown by the single letter "i".
    const auto terse = run_shapes({"-q", "skips_itself"});
    EXPECT_EQ(masked(terse.out),
              "\nrunning 1 test\ni\ntest result: ok. 0 passed; 0 failed; 1 ignored; 0 measured; 22 filtered out; "
              "finished in T\n\n");

    // One start and one end, as any case.
    const auto json = run_shapes({"--format", "json", "--exact", "skips_itself"});
    // The final suite line holds a varying `exec_time`, so it is taken from the output itself and
    // only its fixed prefix is checked.
    EXPECT_EQ(lines_of(json.out),
              (std::vector<std::string>{
                  R"({ "type": "suite", "event": "started", "test_count": 1 })",
                  R"({ "type": "test", "event": "started", "name": "skips_itself" })",
                  R"({ "type": "test", "name": "skips_itself", "event": "ignored", "message": "no network here" })",
                  line_starting(json.out, R"({ "type": "suite", "event": "ok", "passed": 0, "failed": 0, )"
                                          R"("ignored": 1, "measured": 0, "filtered_out": 22, "exec_time": )"),
              }))
        << json.out;

    const auto junit = run_shapes({"--format", "junit", "--exact", "skips_itself"});
    // A skipped case reports a time of 0 and a `skipped` element carrying the skip's message.
    EXPECT_NE(junit.out.find(R"(name="skips_itself" time="0"><skipped message="no network here"/></testcase>)"),
              std::string::npos)
        << junit.out;
    EXPECT_NE(junit.out.find(R"(tests="1" failures="0" errors="0" skipped="1")"), std::string::npos) << junit.out;

    // A case that must end its process and skips instead is skipped too.
    const auto ended = run_shapes({"--exact", "end_wanted_abort_skipped"});
    // A skip overrides the expectation that the case ends its process, so nothing is failed and
    // the run exits 0.
    EXPECT_EQ(ended.status, 0);
    EXPECT_NE(ended.out.find("test end_wanted_abort_skipped ... ignored, no abort today\n"), std::string::npos)
        << ended.out;
}

TEST(ExpectedEnds, ACaseMustEndItsProcessAsItSaysAndTheReportSaysHowItDidNot) {
    // Each in a process of its own with or without --isolate, alike.
    for (const auto& isolate : {std::vector<std::string>{}, {"--isolate"}}) {
        auto args = isolate;
        args.insert(args.end(), {"--test-threads=1", "end_"});
        // "end_" selects eight cases: two end as declared, five fail, one skips, and 15 are
        // filtered out.
        const auto run = run_shapes(args);
        EXPECT_EQ(run.status, 101);
        const auto results = [&] {
            std::vector<std::string> lines;
            for (const auto& line : lines_of(run.out)) {
                // The summary line also starts with "test ", so it is excluded by name.
                const bool result = line.starts_with("test ") && !line.starts_with("test result");
                if (result || line.starts_with("note: the test")) lines.push_back(line);
            }
            return lines;
        }();
        // Results come before notes because lines are kept in output order. Only four notes appear
        // for five failures: the case whose check failed is reported by that check instead.
        EXPECT_EQ(results,
                  (std::vector<std::string>{
                      "test end_aborts ... ok",
                      "test end_exits_3 ... ok",
                      "test end_wanted_3_got_4 ... FAILED",
                      "test end_wanted_3_got_abort ... FAILED",
                      "test end_wanted_3_returned ... FAILED",
                      "test end_wanted_abort_check_failed ... FAILED",
                      "test end_wanted_abort_got_3 ... FAILED",
                      "test end_wanted_abort_skipped ... ignored, no abort today",
                      "note: the test was expected to exit with status 3, but it ended the process with status 4",
                      "note: the test was expected to exit with status 3, but it was ended by signal 6 (SIGABRT)",
                      "note: the test was expected to exit with status 3, but it returned",
                      "note: the test was expected to be ended by signal 6 (SIGABRT), but it ended the process with "
                      "status 3",
                  }))
            << run.out;
        // A failed check says more than that the process went on.
        EXPECT_NE(masked(run.out).find("thread 'end_wanted_abort_check_failed' (TID) failed at " +
                                       at("TESTKIT_CHECK_EQ(1, 2)") + ":\nassertion `left == right` failed\n"),
                  std::string::npos)
            << run.out;
        EXPECT_NE(
            masked(run.out).find("test result: FAILED. 2 passed; 5 failed; 1 ignored; 0 measured; 15 filtered out"),
            std::string::npos)
            << run.out;
    }
    const auto junit = run_shapes({"--format", "junit", "--exact", "end_wanted_3_returned"});
    // The JUnit failure message carries the same wording as the note in the plain report.
    EXPECT_NE(junit.out.find(R"(<failure message="the test was expected to exit with status 3, but it returned")"),
              std::string::npos)
        << junit.out;
}

TEST(Repeat, RoundsRunTheSelectionAgainAndTheSummaryCountsThem) {
    // Each round prints the case again, and the counts add up over rounds: two passes for one
    // case.
    const auto repeated = run_shapes({"--repeat", "2", "--test-threads=1", "adds/small"});
    EXPECT_EQ(repeated.status, 0) << repeated.err;
    EXPECT_EQ(masked(repeated.out),
              "\nrunning 1 test\ntest adds/small ... ok\ntest adds/small ... ok\n"
              "\ntest result: ok. 2 passed; 0 failed; 0 ignored; 0 measured; 22 filtered out; 2 rounds; "
              "finished in T\n\n");

    // --until-fail stops after the round with a failure; --repeat bounds it.
    const auto until = run_shapes({"--until-fail", "-q", "--exact", "round_three_fails"});
    EXPECT_EQ(until.status, 101);
    EXPECT_NE(masked(until.out).find("\n..F\n"), std::string::npos) << until.out;
    EXPECT_NE(masked(until.out).find("test result: FAILED. 2 passed; 1 failed; 0 ignored; 0 measured; 22 filtered "
                                     "out; 3 rounds; finished in T\n"),
              std::string::npos)
        << until.out;
    // `--repeat 2` stops the run before the third round can fail, so it exits 0.
    const auto bounded = run_shapes({"--until-fail", "--repeat", "2", "-q", "--exact", "round_three_fails"});
    EXPECT_EQ(bounded.status, 0);
    EXPECT_NE(masked(bounded.out).find("2 passed; 0 failed; 0 ignored; 0 measured; 22 filtered out; 2 rounds;"),
              std::string::npos)
        << bounded.out;

    const auto json = run_shapes({"--repeat", "3", "--format", "json", "--exact", "adds/small"});
    EXPECT_NE(json.out.find(R"("passed": 3, "failed": 0, "ignored": 0, "measured": 0, "filtered_out": 22, )"
                            R"("rounds": 3, "exec_time": )"),
              std::string::npos)
        << json.out;

    for (const auto& [args, error] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--repeat", "0"}, "error: option '--repeat' takes a whole number greater than 0, not '0'\n"},
             {{"--repeat=x"}, "error: option '--repeat' takes a whole number greater than 0, not 'x'\n"},
             {{"--repeat"}, "error: option '--repeat' needs a value\n"},
             {{"--until-fail=5"}, "error: option '--until-fail' takes no value\n"},
             {{"--repeat", "2", "--repeat", "3"}, "error: option '--repeat' is given more than once\n"},
         }) {
        // Each bad option is refused before any case runs: status 101, nothing on stdout, and the
        // one error line on stderr.
        const auto refused = run_shapes(args);
        EXPECT_EQ(refused.status, 101);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err, error);
    }
}

// Under ctest: one test per row, found by a filter with the `/`; a case
// that skips itself comes out skipped.
TEST(ShapesUnderCtest, RowsAreTestsAndARunTimeSkipIsSkipped) {
    // Test names are the case names prefixed with "shapes."; `discovery()` reports how finding
    // them went.
    const DiscoveredCases discovered(TESTKIT_SHAPES_PROGRAM, "shapes.");
    ASSERT_EQ(discovered.discovery().status, 0) << discovered.discovery().err;
    // The pattern selects the three `adds/` rows and exactly `skips_itself`, four tests in all.
    const auto run = discovered.ctest({"-R", "^shapes\\.(adds/|skips_itself$)"});
    EXPECT_NE(run.status, 0) << run.out;  // adds/wrong fails
    const auto line_of = [&](std::string_view name) { return DiscoveredCases::verdict_line(run.out, name); };
    EXPECT_NE(line_of("shapes.adds/2").find("Passed"), std::string::npos) << run.out;
    EXPECT_NE(line_of("shapes.adds/small").find("Passed"), std::string::npos) << run.out;
    EXPECT_NE(line_of("shapes.adds/wrong").find("Failed"), std::string::npos) << run.out;
    EXPECT_NE(line_of("shapes.skips_itself").find("Skipped"), std::string::npos) << run.out;
    // Three of the four tests did not fail, since the skipped one counts as neither: 75%, with
    // only adds/wrong failing.
    EXPECT_NE(run.out.find("75% tests passed, 1 tests failed out of 4"), std::string::npos) << run.out;
}

TEST(Skips, ASkipAfterAFailedCheckIsAFailure) {
    for (const auto& isolate : {std::vector<std::string>{}, {"--isolate"}}) {
        auto args = isolate;
        args.insert(args.end(), {"--exact", "failed_then_skipped"});
        // The soft check fails first and the skip comes after it, so the case is counted as failed
        // and not as ignored, in either process arrangement.
        const auto run = run_shapes(args);
        EXPECT_EQ(run.status, 101) << run.out << run.err;
        EXPECT_NE(run.out.find("test failed_then_skipped ... FAILED\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("1 failed; 0 ignored"), std::string::npos) << run.out;
    }
}

}  // namespace
}  // namespace testkit_tests
