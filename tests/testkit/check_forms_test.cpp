// End-to-end: each check form failing in the check-forms suite, as the user
// sees it (whole console, times and thread ids masked), and the failures as
// the JSON and JUnit forms carry them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markup.hpp"
#include "support.hpp"

namespace testkit_tests {
namespace {

// Only the file name is given: fixture_position finds each invocation's text in this file, and the
// JSON test below shows the result has the form file:line:column.
constexpr std::string_view source = "check_forms_cases.cpp";

// In every expected text the hint comes once per run, right after the first failed check's report.
// It is not repeated for later checks or later cases.
const std::string hint = "note: run with `--backtrace` to print a stack trace of the failure\n";

// Each call starts a fresh process of the check-forms program and returns its stdout, stderr and
// exit status.
Finished run_forms(std::vector<std::string> args) {
    // Goes in front of the caller's arguments so the filters and flags come after it. With one
    // test thread, the cases and their blocks come out in the fixed order the expected strings
    // spell out.
    args.insert(args.begin(), {"--test-threads", "1"});
    return run_program(TESTKIT_CHECK_FORMS_PROGRAM, args);
}

// Example: at("TESTKIT_CHECK(2 < 1)") gives the file:line:column where that text stands in the
// cases file, which is the form reports print after "failed at".
std::string at(std::string_view invocation) { return fixture_position(invocation, source); }

// One failed check's report, as it follows the case's output.
std::string report(std::string_view name, std::string_view invocation, std::string_view message) {
    // Opens with a newline, so a case whose output lacks a final newline ("still running") still
    // gets its report on a line of its own. The thread id is expected as TID because the console
    // is masked before comparing.
    return "\nthread '" + std::string(name) + "' (TID) failed at " + at(invocation) + ":\n" + std::string(message) +
           "\n";
}

// The whole console of a run of the one failing case `name` whose block
// (output and reports) is `block`.
std::string one_failure(std::string_view name, const std::string& block) {
    // Each name appears three times, so it is copied once.
    const std::string case_name(name);
    // The registry holds 12 cases and --exact keeps one, hence "11 filtered out". The block sits
    // between the case's stdout header and the second failures list.
    return "\nrunning 1 test\n"
           "test " +
           case_name +
           " ... FAILED\n"
           "\n"
           "failures:\n"
           "\n"
           "---- " +
           case_name + " stdout ----\n" + block +
           "\n"
           "\n"
           "failures:\n"
           "    " +
           case_name +
           "\n"
           "\n"
           "test result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 11 filtered out; finished in T\n"
           "\n";
}

// Stderr must be empty because captured reports go into the stdout block. 101 is the exit status
// of a run with a failed case.
void expect_one_failure(std::string_view name, const std::string& block) {
    // --exact selects only the case with exactly this name, which is what one_failure's summary
    // counts on.
    const auto run = run_forms({"--exact", std::string(name)});
    // masked replaces the times and thread ids with T and TID before the compare.
    EXPECT_EQ(masked(run.out), one_failure(name, block));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 101);
}

// Non-fatal failures let the case go on; each is reported in order with its
// position, a fatal one after them too, and the case fails once. The hint
// goes to the first failed check of the run.
TEST(CheckForms, NonFatalFailuresAreEachReportedInOrderAndTheCaseGoesOn) {
    // Filter example: "soft_failure" is a substring of three names, so 12 - 3 = 9 are filtered
    // out. expected_soft_failure counts as passed because it is marked to expect a failure.
    const auto run = run_forms({"soft_failure"});
    // The fatal TESTKIT_CHECK(2 < 1) shows its two sides but no "where" line, unlike the _EQ form.
    // Its report comes after both soft reports, and "not reached" never shows.
    const std::string expected =
        "\nrunning 3 tests\n"
        "test expected_soft_failure ... ok\n"
        "test soft_failures_then_fatal ... FAILED\n"
        "test soft_failures_to_the_end ... FAILED\n"
        "\n"
        "failures:\n"
        "\n"
        "---- soft_failures_then_fatal stdout ----\n"
        "start\n"
        "still running" +
        report("soft_failures_then_fatal", "TESTKIT_SOFT_CHECK_EQ(1 + 1, 3)",
               "assertion `left == right` failed\n  left: 2\n right: 3\n"
               " where: left is `1 + 1`, right is `3`") +
        hint +
        report("soft_failures_then_fatal", R"(TESTKIT_SOFT_CHECK_MSG(false, "a message of its own"))",
               "a message of its own") +
        report("soft_failures_then_fatal", "TESTKIT_CHECK(2 < 1)", "assertion failed: 2 < 1\n  left: 2\n right: 1") +
        "\n"
        "---- soft_failures_to_the_end stdout ----\n"
        "reached the end\n" +
        report("soft_failures_to_the_end", "TESTKIT_SOFT_CHECK(1 > 2)",
               "assertion failed: 1 > 2\n  left: 1\n right: 2") +
        report("soft_failures_to_the_end", R"(TESTKIT_SOFT_FAIL("recorded, and the case goes on"))",
               "recorded, and the case goes on") +
        "\n"
        "\n"
        "failures:\n"
        "    soft_failures_then_fatal\n"
        "    soft_failures_to_the_end\n"
        "\n"
        "test result: FAILED. 1 passed; 2 failed; 0 ignored; 0 measured; 9 filtered out; finished in T\n"
        "\n";
    // The whole stdout must match, so any change to order, spacing or the hint's place fails this.
    EXPECT_EQ(masked(run.out), expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 101);

    // The same cases in a process each: the failures travel back whole.
    const auto isolated = run_forms({"--isolate", "soft_failure"});
    EXPECT_EQ(masked(isolated.out), expected);
    EXPECT_EQ(isolated.status, 101);
}

// Without capture the reports go to stderr, in order, after the case's own
// output.
TEST(CheckForms, NonFatalFailuresGoToStderrWithoutCapture) {
    // --nocapture leaves the case's output on the real stdout, so the reports have no block to go
    // into.
    const auto run = run_forms({"--nocapture", "--exact", "soft_failures_to_the_end"});
    // Stderr holds just the two reports, with the hint after the first, because nothing else is
    // written there for this case.
    EXPECT_EQ(masked(run.err),
              report("soft_failures_to_the_end", "TESTKIT_SOFT_CHECK(1 > 2)",
                     "assertion failed: 1 > 2\n  left: 1\n right: 2") +
                  hint +
                  report("soft_failures_to_the_end", R"(TESTKIT_SOFT_FAIL("recorded, and the case goes on"))",
                         "recorded, and the case goes on"));
    // Only a search, because stdout also holds the run's header and summary.
    EXPECT_NE(run.out.find("reached the end\n"), std::string::npos);
    EXPECT_EQ(run.status, 101);
}

// Each comparison report prints both values and the source text of each side. Strings come out
// double-quoted and chars single-quoted.
TEST(CheckForms, ComparisonsShowBothSides) {
    // The fatal _GE check is last, so the four soft checks before it all still report.
    expect_one_failure("comparisons_fail",
                       report("comparisons_fail", "TESTKIT_SOFT_CHECK_NE(2 + 2, 4)",
                              "assertion `left != right` failed\n  left: 4\n right: 4\n"
                              " where: left is `2 + 2`, right is `4`") +
                           hint +
                           report("comparisons_fail", R"(TESTKIT_SOFT_CHECK_LT(std::string("b"), std::string("a")))",
                                  "assertion `left < right` failed\n  left: \"b\"\n right: \"a\"\n"
                                  " where: left is `std::string(\"b\")`, right is `std::string(\"a\")`") +
                           report("comparisons_fail", "TESTKIT_SOFT_CHECK_LE(3, 2)",
                                  "assertion `left <= right` failed\n  left: 3\n right: 2\n"
                                  " where: left is `3`, right is `2`") +
                           report("comparisons_fail", "TESTKIT_SOFT_CHECK_GT(1.5, 2.5)",
                                  "assertion `left > right` failed\n  left: 1.5\n right: 2.5\n"
                                  " where: left is `1.5`, right is `2.5`") +
                           report("comparisons_fail", "TESTKIT_CHECK_GE('a', 'b')",
                                  "assertion `left >= right` failed\n  left: 'a'\n right: 'b'\n"
                                  " where: left is `'a'`, right is `'b'`"));
}

// Worked numbers: 1.0 vs 1.25 gives difference -0.25 (left minus right), and |−0.25| > 0.125. For
// 1.0 vs 1.000000000000002 the gap is 9 steps of 2.22e-16, over the default of 4. For floats,
// 0.000100016594 / 1.19e-7 ≈ 839 steps. NaN fails even with a 1e300 tolerance.
TEST(CheckForms, FloatingPointChecksShowTheDifferenceAndTheLimit) {
    const std::string name = "floating_point_fails";
    expect_one_failure(name,
                       report(name, "TESTKIT_SOFT_CHECK_NEAR(1.0, 1.25, 0.125)",
                              "assertion `|left - right| <= tolerance` failed\n"
                              "  left: 1\n right: 1.25\n  difference: -0.25\n  tolerance: 0.125\n"
                              " where: left is `1.0`, right is `1.25`") +
                           hint +
                           report(name, "TESTKIT_SOFT_CHECK_ULP(1.0, 1.000000000000002)",
                                  "assertion `left and right within 4 ULPs` failed\n"
                                  "  left: 1\n right: 1.000000000000002\n  difference: -1.9984014443252818e-15\n"
                                  "  ULP distance: 9\n"
                                  " where: left is `1.0`, right is `1.000000000000002`") +
                           report(name, "TESTKIT_SOFT_CHECK_ULPS(1.0F, 1.0001F, 2)",
                                  "assertion `left and right within 2 ULPs` failed\n"
                                  "  left: 1\n right: 1.0001\n  difference: -0.000100016594\n  ULP distance: 839\n"
                                  " where: left is `1.0F`, right is `1.0001F`") +
                           report(name, R"(TESTKIT_SOFT_CHECK_NEAR(std::nan(""), 1.0, 1e300))",
                                  "assertion `|left - right| <= tolerance` failed\n"
                                  "  left: nan\n right: 1\n  difference: nan\n  tolerance: 1e+300\n"
                                  " where: left is `std::nan(\"\")`, right is `1.0`") +
                           report(name,
                                  "TESTKIT_SOFT_CHECK_ULP(std::numeric_limits<double>::infinity(), "
                                  "std::numeric_limits<double>::max())",
                                  "assertion `left and right within 4 ULPs` failed\n"
                                  "  left: inf\n right: 1.7976931348623157e+308\n  difference: inf\n"
                                  "  ULP distance: none: an infinity is near only itself\n"
                                  " where: left is `std::numeric_limits<double>::infinity()`, right is "
                                  "`std::numeric_limits<double>::max()`") +
                           report(name,
                                  "TESTKIT_CHECK_NEAR(std::numeric_limits<double>::infinity(), "
                                  "-std::numeric_limits<double>::infinity(), 1e308)",
                                  "assertion `|left - right| <= tolerance` failed\n"
                                  "  left: inf\n right: -inf\n  difference: inf\n  tolerance: 1e+308\n"
                                  " where: left is `std::numeric_limits<double>::infinity()`, right is "
                                  "`-std::numeric_limits<double>::infinity()`"));
}

// A wrong type names the type actually thrown and its what() text. A mismatched message quotes
// both messages. A missing throw says nothing was thrown.
TEST(CheckForms, ExceptionChecksNameWhatWasThrownInstead) {
    const std::string name = "exceptions_fail";
    expect_one_failure(
        name,
        report(name, "TESTKIT_SOFT_CHECK_THROWS_AS(parse_digit('x'), std::out_of_range)",
               "expected `parse_digit('x')` to throw std::out_of_range, but it threw "
               "std::invalid_argument: not a digit") +
            hint +
            report(name, "TESTKIT_SOFT_CHECK_THROWS_AS(parse_digit('5'), std::invalid_argument)",
                   "expected `parse_digit('5')` to throw std::invalid_argument, but nothing was thrown") +
            report(name, R"(TESTKIT_SOFT_CHECK_THROWS_WITH(parse_digit('x'), std::invalid_argument, "not a number"))",
                   "expected `parse_digit('x')` to throw std::invalid_argument with message \"not a "
                   "number\", but its message was \"not a digit\"") +
            report(name, "TESTKIT_SOFT_CHECK_THROWS(parse_digit('6'))",
                   "expected `parse_digit('6')` to throw, but nothing was thrown") +
            report(name, "TESTKIT_CHECK_NOTHROW(parse_digit('y'))",
                   "expected `parse_digit('y')` not to throw, but it threw std::invalid_argument: not a digit"));
}

// A failed fatal check inside an exception check's expression ends the case
// with its own report; the exception check reports nothing.
TEST(CheckForms, FatalCheckInsideAnExceptionCheckEndsTheCase) {
    // Only the inner fatal check reports, plus the hint as the run's first failure. No report from
    // SOFT_CHECK_THROWS and no "not reached" line may appear.
    const std::string name = "fatal_check_inside_throws";
    expect_one_failure(name, report(name, "TESTKIT_CHECK_EQ(1, 2)",
                                    "assertion `left == right` failed\n  left: 1\n right: 2\n"
                                    " where: left is `1`, right is `2`") +
                                 hint);
}

// SAME_ELEMENTS compares counts: {1,2,2} vs {2,1,3} matches 1 and one 2, leaving an extra 2 in
// left and a 3 in right. Numbers prints through its own operator<< as {1,2,3}.
TEST(CheckForms, TextAndRangeChecksShowTheValues) {
    const std::string name = "texts_and_ranges_fail";
    expect_one_failure(
        name, report(name, R"(TESTKIT_SOFT_CHECK_CONTAINS(std::string("haystack"), "needle"))",
                     "assertion `text contains part` failed\n  text: \"haystack\"\n  part: \"needle\"") +
                  hint +
                  report(name, R"(TESTKIT_SOFT_CHECK_STARTS_WITH("prefix-rest", "rest"))",
                         "assertion `text starts with prefix` failed\n  text: \"prefix-rest\"\n  prefix: \"rest\"") +
                  report(name, R"(TESTKIT_SOFT_CHECK_ENDS_WITH(std::string_view("file.cpp"), ".hpp"))",
                         "assertion `text ends with suffix` failed\n  text: \"file.cpp\"\n  suffix: \".hpp\"") +
                  report(name, "TESTKIT_SOFT_CHECK_CONTAINS(small, 4)",
                         "assertion `range contains element` failed\n  range: {1,2,3}\n  element: 4") +
                  report(name, "TESTKIT_CHECK_SAME_ELEMENTS(twice_two, with_three)",
                         "assertion `left and right hold the same elements` failed\n"
                         "  left: {1,2,2}\n right: {2,1,3}\n  only in left: 2\n  only in right: 3\n"
                         " where: left is `twice_two`, right is `with_three`"));
}

// Notes show with every failure inside their scope, also in called
// functions, outermost first, and no longer once the scope has ended.
TEST(CheckForms, NotesShowWithFailuresInsideTheirScope) {
    // The soft check in the called function carries the capture and then the inner note, outermost
    // first. The later fatal check, outside the note's block, carries only "round := 3".
    const std::string name = "notes_show_with_failures";
    expect_one_failure(name, report(name, "TESTKIT_SOFT_CHECK_EQ(value, 7)",
                                    "assertion `left == right` failed\n  left: 3\n right: 7\n"
                                    " where: left is `value`, right is `7`\n"
                                    "note: round := 3\n"
                                    "note: reading input.txt") +
                                 hint +
                                 report(name, "TESTKIT_CHECK(round == 4)",
                                        "assertion failed: round == 4\n  left: 3\n right: 4\n"
                                        "note: round := 3"));
}

// Checks in a testkit::Thread fail the case; a fatal one ends only its
// thread, and the notes of the starting scope come along.
TEST(CheckForms, ChecksInTheCasesThreadsFailTheCase) {
    // "after the threads" comes before both reports, since reports follow the case's own output.
    // The fatal check prints no left/right lines and leaves no "not reached", while the note from
    // the starting scope shows on both.
    const std::string name = "threads_fail";
    expect_one_failure(name, "after the threads\n" +
                                 report(name, "TESTKIT_SOFT_CHECK_EQ(10, 11)",
                                        "assertion `left == right` failed\n  left: 10\n right: 11\n"
                                        " where: left is `10`, right is `11`\n"
                                        "note: in the threads") +
                                 hint +
                                 report(name, R"(TESTKIT_CHECK(false && "fatal in a thread"))",
                                        "assertion failed: false && \"fatal in a thread\"\n"
                                        "note: in the threads"));

    // An exception that escapes the thread fails the case where the thread
    // was started.
    const auto threw = run_forms({"--exact", "thread_throws"});
    // The failure is expected where the Thread object is made, not where the lambda throws.
    const std::string where = at("testkit::Thread thrower(");
    // Cuts the column: "file:L:C" becomes "file:L:", so only file and line are pinned.
    const std::string line = where.substr(0, where.rfind(':') + 1);
    // Output is masked here for the TID. The message search below needs no masking, since it holds
    // no time or id.
    EXPECT_NE(masked(threw.out).find("thread 'thread_throws' (TID) failed at " + line), std::string::npos) << threw.out;
    EXPECT_NE(threw.out.find(":\na thread of the case threw std::runtime_error: from a thread\n"), std::string::npos)
        << threw.out;
    // An exception escaping a thread fails the run like a failed check does.
    EXPECT_EQ(threw.status, 101);
}

// Returns a reference, so the fallback is static to outlive the call. A missing key yields a null
// value that the std::get after it rejects, rather than a dereference of end().
const Json& field(const JsonObject& object, const std::string& key) {
    static const Json missing{nullptr};
    const auto found = object.find(key);
    return found == object.end() ? missing : found->second;
}

// The JSON form carries each failure with its kind, message, position and
// notes, beside the stdout text, which still holds the reports.
TEST(CheckForms, JsonEventsCarryEachFailureAsData) {
    // In JSON format each stdout line is one JSON object.
    const auto run = run_forms({"--format", "json", "--exact", "notes_show_with_failures"});
    std::optional<JsonObject> event;
    for (const auto& line : lines_of(run.out)) {
        const auto parsed = parse_json(line);
        // Every line must parse; the first one that does not stops the test and is printed.
        ASSERT_TRUE(parsed) << line;
        const auto& object = std::get<JsonObject>(parsed->value);
        // Every event needs string "type" and "event" fields. If more than one failed event
        // matched, the last would be kept.
        if (std::get<std::string>(field(object, "type").value) == "test" &&
            std::get<std::string>(field(object, "event").value) == "failed") {
            event = object;
        }
    }
    ASSERT_TRUE(event);
    // The stdout field holds the same reports and hint as the console block, since the reports are
    // captured output.
    const auto& stdout_text = std::get<std::string>(field(*event, "stdout").value);
    EXPECT_EQ(masked(stdout_text), report("notes_show_with_failures", "TESTKIT_SOFT_CHECK_EQ(value, 7)",
                                          "assertion `left == right` failed\n  left: 3\n right: 7\n"
                                          " where: left is `value`, right is `7`\n"
                                          "note: round := 3\nnote: reading input.txt") +
                                       hint +
                                       report("notes_show_with_failures", "TESTKIT_CHECK(round == 4)",
                                              "assertion failed: round == 4\n  left: 3\n right: 4\nnote: round := 3"));

    // Failures come in the order they happened: the soft check first, then the fatal one.
    const auto& failures = std::get<JsonArray>(field(*event, "failures").value);
    ASSERT_EQ(failures.size(), 2U);
    struct Expected {
        std::string invocation;
        std::string message;
        std::vector<std::string> notes;
    };
    // The JSON message leaves out the note lines that the text report appends; the notes arrive as
    // a separate list, outermost first.
    const std::vector<Expected> expected{
        {"TESTKIT_SOFT_CHECK_EQ(value, 7)",
         "assertion `left == right` failed\n  left: 3\n right: 7\n where: left is `value`, right is `7`",
         {"round := 3", "reading input.txt"}},
        {"TESTKIT_CHECK(round == 4)", "assertion failed: round == 4\n  left: 3\n right: 4", {"round := 3"}},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& failure = std::get<JsonObject>(failures[i].value);
        EXPECT_EQ(std::get<std::string>(field(failure, "kind").value), "check");
        EXPECT_EQ(std::get<std::string>(field(failure, "message").value), expected[i].message);
        // Line and column are JSON numbers read as doubles. They are cast to int and joined into
        // the same file:line:column form that at() gives.
        const auto position = std::get<std::string>(field(failure, "file").value) + ":" +
                              std::to_string(static_cast<int>(std::get<double>(field(failure, "line").value))) + ":" +
                              std::to_string(static_cast<int>(std::get<double>(field(failure, "column").value)));
        EXPECT_EQ(position, at(expected[i].invocation));
        std::vector<std::string> notes;
        for (const auto& note : std::get<JsonArray>(field(failure, "notes").value)) {
            notes.push_back(std::get<std::string>(note.value));
        }
        EXPECT_EQ(notes, expected[i].notes);
    }
}

// A case that failed as expected passes; its failure is still data.
TEST(CheckForms, ExpectedFailurePassesOnANonFatalFailure) {
    // Exit status 0: the expected failure makes the case pass.
    const auto run = run_forms({"--format", "json", "--exact", "expected_soft_failure"});
    EXPECT_EQ(run.status, 0);
    // The raw string pins the writer's exact spacing and key order. Event "ok" still comes with a
    // failures list whose first entry has kind "check".
    EXPECT_NE(run.out.find(R"("name": "expected_soft_failure", "event": "ok", "failures": [{ "kind": "check")"),
              std::string::npos)
        << run.out;
}

// The JUnit form gives each failure an element of its own: the first holds
// the output with every report, the others where they failed.
TEST(CheckForms, JunitCarriesEachFailure) {
    // soft_failures_to_the_end has two failures, so two failure elements are expected.
    const auto run = run_forms({"--format", "junit", "--exact", "soft_failures_to_the_end"});
    // xml_defect returns an empty string when the output is well-formed XML.
    EXPECT_EQ(xml_defect(run.out), "");
    // The first element's message escapes > as &gt;, and its body starts with the case's own
    // output, "reached the end".
    const auto first = run.out.find("<failure message=\"assertion failed: 1 &gt; 2\" type=\"failure\">reached the end");
    EXPECT_NE(first, std::string::npos) << run.out;
    // The second element's body is only its position, and it closes the testcase, so no third
    // element may follow.
    EXPECT_NE(run.out.find("</failure><failure message=\"recorded, and the case goes on\" type=\"failure\">" +
                           at(R"(TESTKIT_SOFT_FAIL("recorded, and the case goes on"))") + "</failure></testcase>"),
              std::string::npos)
        << run.out;
}

}  // namespace
}  // namespace testkit_tests
