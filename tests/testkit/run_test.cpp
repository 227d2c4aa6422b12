// End-to-end: the fixture suite run as a subprocess, its whole console output
// compared with what the harness must print (times and thread ids masked).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "markup.hpp"
#include "support.hpp"

namespace testkit_tests {
namespace {

// Expected after the first failure report of a run, and only that one: check_eq_fails carries it
// in the full run while check_fails does not. in_fixed_order matches it as a line, so it compares
// against this text without its trailing newline.
const std::string hint = "note: run with `--backtrace` to print a stack trace of the failure\n";

// The fixture's full run (writes_megabytes skipped) with one worker.
std::string full_run_text() {
    // Built by concatenation because the failure positions come from fixture_position and
    // fixture_case_position. The counts must agree with the blocks: 11 run (3 ok, 7 failed, 1
    // ignored) plus writes_megabytes filtered out makes the 12 cases that an empty run reports as
    // filtered out. Cases that failed without a report (expected_failure_missing, returns_status)
    // show only their output and note, with no "thread ... failed at" line.
    return "\n"
           "running 11 tests\n"
           "test alpha_passes ... ok\n"
           "test beta_passes ... ok\n"
           "test check_eq_fails ... FAILED\n"
           "test check_fails ... FAILED\n"
           "test expected_failure_happens ... ok\n"
           "test expected_failure_missing ... FAILED\n"
           "test ignored_with_reason ... ignored, needs a network\n"
           "test returns_status ... FAILED\n"
           "test throws_runtime_error ... FAILED\n"
           "test throws_unknown ... FAILED\n"
           "test writes_output ... FAILED\n"
           "\n"
           "failures:\n"
           "\n"
           "---- check_eq_fails stdout ----\n"
           "comparing\n"
           "\n"
           "thread 'check_eq_fails' (TID) failed at " +
           fixture_position("TESTKIT_CHECK_EQ(2 + 2, 5)") +
           ":\n"
           "assertion `left == right` failed\n"
           "  left: 4\n"
           " right: 5\n where: left is `2 + 2`, right is `5`\n" +
           hint +
           "\n"
           "---- check_fails stdout ----\n"
           "before the check\n"
           "\n"
           "thread 'check_fails' (TID) failed at " +
           fixture_position("TESTKIT_CHECK(1 + 1 == 3)") +
           ":\n"
           "assertion failed: 1 + 1 == 3\n  left: 2\n right: 3\n"
           "\n"
           "---- expected_failure_missing stdout ----\n"
           "note: test did not fail as expected at " +
           fixture_case_position("expected_failure_missing") +
           "\n"
           "\n"
           "---- returns_status stdout ----\n"
           "returning 3\n"
           "note: the test returned a termination value with a non-zero status code (3) which "
           "indicates a failure\n"
           "\n"
           "---- throws_runtime_error stdout ----\n"
           "\n"
           "thread 'throws_runtime_error' (TID) failed at " +
           fixture_case_position("throws_runtime_error") +
           ":\n"
           "the case threw std::runtime_error: the disk is on fire\n"
           "\n"
           "---- throws_unknown stdout ----\n"
           "\n"
           "thread 'throws_unknown' (TID) failed at " +
           fixture_case_position("throws_unknown") +
           ":\n"
           "the case threw fixture::(anonymous namespace)::NotAnException\n"
           "\n"
           "---- writes_output stdout ----\n"
           "to stdout \"quoted\" \\ <tag> & done\n"
           "to stderr\t\x01 \xff end\n"
           "to clog\n"
           "thread 'writes_output' (TID) failed at " +
           fixture_position(R"(TESTKIT_FAIL("failing to show the output"))") +
           ":\n"
           "failing to show the output\n"
           "\n"
           "\n"
           "failures:\n"
           "    check_eq_fails\n"
           "    check_fails\n"
           "    expected_failure_missing\n"
           "    returns_status\n"
           "    throws_runtime_error\n"
           "    throws_unknown\n"
           "    writes_output\n"
           "\n"
           "test result: FAILED. 3 passed; 7 failed; 1 ignored; 0 measured; 1 filtered out; "
           "finished in T\n"
           "\n";
}

// Puts what depends on finishing order (result lines, failure blocks) into a
// fixed order, and takes out the hint, which goes to whichever failure came
// first. Returns how many hints there were through `hints`.
std::string in_fixed_order(const std::string& text, int& hints) {
    // Each hint line is erased wherever it falls, and the count is kept. With several workers the
    // hint follows whichever failure is reported first, so its position is not comparable, but its
    // count is: the caller expects exactly one.
    std::vector<std::string> lines = lines_of(text);
    hints = static_cast<int>(std::erase(lines, hint.substr(0, hint.size() - 1)));

    // A result line is "test NAME ... OUTCOME". The summary "test result: ..." also starts with
    // "test " but has no " ... ", so it never counts.
    const auto is_result = [](const std::string& line) {
        return line.starts_with("test ") && line.find(" ... ") != std::string::npos;
    };
    // Result lines form one contiguous run after "running N tests". Sorting that run by text
    // orders it by case name, which for these names is registry order, the order a single worker
    // prints.
    const auto first_result = std::find_if(lines.begin(), lines.end(), is_result);
    const auto past_results = std::find_if_not(first_result, lines.end(), is_result);
    std::sort(first_result, past_results);

    // Blocks run from a `---- NAME stdout ----` line to the next one or to the
    // empty line before the closing `failures:` list, each with the empty
    // lines that end it: a block has one layout wherever it falls.
    const auto opening = std::find(lines.begin(), lines.end(), "failures:");
    // Searching from one past the first "failures:" finds the closing list. When there is no first
    // one, the search starts at end() so it never steps past it.
    const auto closing = std::find(opening == lines.end() ? opening : opening + 1, lines.end(), "failures:");
    // A run with no failures has neither list, and its text is left as it is apart from the
    // results and hints.
    if (opening != lines.end() && closing != lines.end()) {
        std::vector<std::vector<std::string>> blocks;
        // Block lines lie between the empty line that follows the opening "failures:" and the
        // empty line before the closing one. The first of them must be a "---- " header, because
        // each line is appended to blocks.back().
        for (auto line = opening + 2; line != closing - 1; ++line) {
            if (line->starts_with("---- ")) blocks.emplace_back();
            blocks.back().push_back(*line);
        }
        // Vectors of lines compare lexicographically, so blocks sort by their header line, that is
        // by case name. A block's trailing empty lines go with it, so a block gives the same lines
        // wherever it finished.
        std::sort(blocks.begin(), blocks.end());
        // The rebuilt text keeps everything up to the blank after the opening "failures:", then
        // the sorted blocks, then the blank line, closing list and summary.
        std::vector<std::string> reordered(lines.begin(), opening + 2);
        for (const auto& block : blocks) reordered.insert(reordered.end(), block.begin(), block.end());
        reordered.insert(reordered.end(), closing - 1, lines.end());
        lines = std::move(reordered);
    }
    // Both sides of a comparison pass through here, so however lines_of treats the final newline,
    // the joined texts differ only where the runs did.
    std::string joined;
    for (const auto& line : lines) joined += line + "\n";
    return joined;
}

// One worker runs the cases one after another, so the whole console is compared byte for byte
// after masking, with no reordering.
TEST(Console, OneWorkerPrintsEachCaseInRegistryOrderThenFailuresAndSummary) {
    // "--skip megabytes" drops writes_megabytes, the one case counted as filtered out in
    // full_run_text.
    const auto run = run_fixture({"--test-threads", "1", "--skip", "megabytes"});
    EXPECT_EQ(masked(run.out), full_run_text());
    EXPECT_EQ(run.err, "");
    // Status 101 marks a run with at least one failure; stderr stays empty because captured output
    // and reports all go to the failures section.
    EXPECT_EQ(run.status, 101);
}

// With several workers, results and blocks come out in finishing order, so both texts are
// normalised by in_fixed_order before being compared.
TEST(Console, ManyWorkersPrintTheSameResultsInFinishingOrder) {
    for (const char* workers : {"2", "4", "16"}) {
        SCOPED_TRACE(workers);
        // Each count is passed in the "=" spelling, which is also checked here alongside the
        // separate-argument form used elsewhere.
        const auto run = run_fixture({"--test-threads=" + std::string(workers), "--skip", "megabytes"});
        int hints = 0;
        int expected_hints = 0;
        // The expected text is normalised too, so its single hint is taken out the same way as the
        // run's.
        EXPECT_EQ(in_fixed_order(masked(run.out), hints), in_fixed_order(full_run_text(), expected_hints));
        // Exactly one hint, whichever failure came first, never one per worker.
        EXPECT_EQ(hints, 1);
        EXPECT_EQ(run.status, 101);
    }
}

// The filters "alpha" and "beta" are substrings matching alpha_passes and beta_passes; the other
// 10 of the 12 cases are filtered out, and a run with no failure exits with 0.
TEST(Console, AllPassingRunIsExactAndExitsZero) {
    const auto run = run_fixture({"--test-threads", "1", "alpha", "beta"});
    EXPECT_EQ(masked(run.out),
              "\nrunning 2 tests\ntest alpha_passes ... ok\ntest beta_passes ... ok\n\n"
              "test result: ok. 2 passed; 0 failed; 0 ignored; 0 measured; 10 filtered out; "
              "finished in T\n\n");
    EXPECT_EQ(run.status, 0);
}

// One case gives the singular "1 test"; 12 - 1 = 11 filtered out.
TEST(Console, SingularAndEmptyRuns) {
    const auto one = run_fixture({"--exact", "alpha_passes", "--test-threads=1"});
    EXPECT_EQ(masked(one.out),
              "\nrunning 1 test\ntest alpha_passes ... ok\n\n"
              "test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 11 filtered out; "
              "finished in T\n\n");
    // A filter that matches nothing is still a successful run: 0 tests, all 12 filtered out,
    // status 0.
    const auto none = run_fixture({"no_such_case"});
    EXPECT_EQ(masked(none.out),
              "\nrunning 0 tests\n\n"
              "test result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; 12 filtered out; "
              "finished in T\n\n");
    EXPECT_EQ(none.status, 0);
}

// The three exact names run in registry order. lines[0] is the empty line before "running 3 tests"
// in lines[1], so the results are lines[2] to lines[4].
TEST(Console, ReportTimeAppendsEachCaseDuration) {
    const auto run = run_fixture(
        {"--report-time", "--test-threads=1", "--exact", "alpha_passes", "check_fails", "ignored_with_reason"});
    const auto lines = lines_of(masked(run.out));
    ASSERT_GE(lines.size(), 5U);
    // The masked duration follows the outcome after one space. The ignored case never ran, so its
    // line has no duration.
    EXPECT_EQ(lines[2], "test alpha_passes ... ok <T>");
    EXPECT_EQ(lines[3], "test check_fails ... FAILED <T>");
    EXPECT_EQ(lines[4], "test ignored_with_reason ... ignored, needs a network");
}

// Only the words ok, ignored and FAILED are wrapped in escape codes, green (32), yellow (33) and
// red (31), each ended with reset (0). The ignore reason and the summary counts stay plain.
TEST(Console, ColorPaintsOnlyTheOutcomeWords) {
    const auto painted =
        run_fixture({"--color", "always", "--test-threads=1", "--exact", "alpha_passes", "ignored_with_reason"});
    EXPECT_EQ(masked(painted.out),
              "\nrunning 2 tests\ntest alpha_passes ... \x1b[32mok\x1b[0m\n"
              "test ignored_with_reason ... \x1b[33mignored\x1b[0m, needs a network\n\n"
              "test result: \x1b[32mok\x1b[0m. 1 passed; 0 failed; 1 ignored; 0 measured; "
              "10 filtered out; finished in T\n\n");
    // Both spellings of the option are accepted. Without a thread count only the painted words are
    // searched for, not the whole text.
    const auto failed = run_fixture({"--color=always", "--exact", "check_fails"});
    EXPECT_NE(failed.out.find("test check_fails ... \x1b[31mFAILED\x1b[0m\n"), std::string::npos);
    EXPECT_NE(failed.out.find("test result: \x1b[31mFAILED\x1b[0m. "), std::string::npos);
    // Standard output is a pipe here, so auto means no colour.
    for (const char* when : {"auto", "never"}) {
        const auto plain = run_fixture({"--color", when, "alpha"});
        EXPECT_EQ(plain.out.find('\x1b'), std::string::npos) << when;
    }
}

// Nothing is skipped, so all 12 cases are announced and 0 filtered out. After check_eq_fails, the
// third in registry order, fails, no further case starts. The summary counts only the 3 that ran
// (2 passed, 1 failed), and the rest are neither passed nor ignored.
TEST(Console, FailFastStartsNothingAfterTheFirstFailure) {
    const auto run = run_fixture({"--fail-fast", "--test-threads=1"});
    EXPECT_EQ(masked(run.out),
              "\nrunning 12 tests\n"
              "test alpha_passes ... ok\n"
              "test beta_passes ... ok\n"
              "test check_eq_fails ... FAILED\n"
              "\nfailures:\n\n"
              "---- check_eq_fails stdout ----\n"
              "comparing\n\n"
              "thread 'check_eq_fails' (TID) failed at " +
                  fixture_position("TESTKIT_CHECK_EQ(2 + 2, 5)") +
                  ":\n"
                  "assertion `left == right` failed\n  left: 4\n right: 5\n where: left is `2 + 2`, right is `5`\n" +
                  hint +
                  "\n\nfailures:\n    check_eq_fails\n\n"
                  "test result: FAILED. 2 passed; 1 failed; 0 ignored; 0 measured; 0 filtered "
                  "out; finished in T\n\n");
    EXPECT_EQ(run.status, 101);
}

// A passing case with output gets a block in a successes section. expected_failure_happens passed
// because its failure was expected, and its failure report is its output. alpha_passes wrote
// nothing, so it appears only in the successes list. The hint goes to check_fails, the first real
// failure, not to the expected one.
TEST(Console, ShowOutputAddsASuccessesSectionBeforeTheFailures) {
    const auto run = run_fixture(
        {"--show-output", "--test-threads=1", "--exact", "alpha_passes", "expected_failure_happens", "check_fails"});
    EXPECT_EQ(masked(run.out),
              "\nrunning 3 tests\n"
              "test alpha_passes ... ok\n"
              "test check_fails ... FAILED\n"
              "test expected_failure_happens ... ok\n"
              "\nsuccesses:\n\n"
              "---- expected_failure_happens stdout ----\n\n"
              "thread 'expected_failure_happens' (TID) failed at " +
                  fixture_position(R"(TESTKIT_FAIL("this failure is expected"))") +
                  ":\nthis failure is expected\n\n"
                  "\nsuccesses:\n    alpha_passes\n    expected_failure_happens\n"
                  "\nfailures:\n\n"
                  "---- check_fails stdout ----\n"
                  "before the check\n\n"
                  "thread 'check_fails' (TID) failed at " +
                  fixture_position("TESTKIT_CHECK(1 + 1 == 3)") +
                  ":\nassertion failed: 1 + 1 == 3\n  left: 2\n right: 3\n" + hint +
                  "\n\nfailures:\n    check_fails\n\n"
                  "test result: FAILED. 2 passed; 1 failed; 0 ignored; 0 measured; 9 filtered "
                  "out; finished in T\n\n");
}

// The note of a missing failure is a line of the case's output, and its
// block ends as every block does, last or not: with one empty line, then the
// closing list's own.
TEST(Console, TheNoteOfAMissingFailureEndsItsBlockAsAnyOutputDoes) {
    // Shared by both runs below, so the block of this case must be the same whether it is last or
    // followed by another.
    const std::string note =
        "---- expected_failure_missing stdout ----\n"
        "note: test did not fail as expected at " +
        fixture_case_position("expected_failure_missing") + "\n";
    // Alone, the block is followed by one empty line and then the closing list's own empty line:
    // the two "\n" after the note.
    const auto alone = run_fixture({"--test-threads=1", "--exact", "expected_failure_missing"});
    EXPECT_EQ(masked(alone.out),
              "\nrunning 1 test\n"
              "test expected_failure_missing ... FAILED\n"
              "\nfailures:\n\n" +
                  note +
                  "\n"
                  "\nfailures:\n    expected_failure_missing\n\n"
                  "test result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 11 filtered out; "
                  "finished in T\n\n");
    // The note is part of the captured output, not a report, so nothing reaches stderr.
    EXPECT_EQ(alone.err, "");

    // Before the next block, one empty line as after any block.
    const auto followed =
        run_fixture({"--test-threads=1", "--exact", "expected_failure_missing", "throws_runtime_error"});
    // Between the two blocks there is exactly one empty line, the same one that ended the block
    // when it stood alone.
    EXPECT_EQ(masked(followed.out),
              "\nrunning 2 tests\n"
              "test expected_failure_missing ... FAILED\n"
              "test throws_runtime_error ... FAILED\n"
              "\nfailures:\n\n" +
                  note +
                  "\n"
                  "---- throws_runtime_error stdout ----\n"
                  "\n"
                  "thread 'throws_runtime_error' (TID) failed at " +
                  fixture_case_position("throws_runtime_error") +
                  ":\n"
                  "the case threw std::runtime_error: the disk is on fire\n"
                  "\n"
                  "\nfailures:\n    expected_failure_missing\n    throws_runtime_error\n\n"
                  "test result: FAILED. 0 passed; 2 failed; 0 ignored; 0 measured; 10 filtered out; "
                  "finished in T\n\n");
}

// With several workers, whichever of two failures finishes last: the whole
// output, empty lines included, holds each case's block as a run of that case
// alone shows it, in the order they finished.
TEST(Console, SeveralWorkersLayEveryFailureBlockOutAlikeInEveryOrder) {
    // Two failing cases with different block shapes: a note with no report, and a report with no
    // output of the case's own.
    const std::string note = "expected_failure_missing";
    const std::string report = "throws_runtime_error";
    // Cuts the text between the opening "failures:" and the closing list's "failures:" header,
    // giving a block with its trailing empty lines as a run of that case alone prints it.
    const auto block_of = [](const std::string& name) {
        const std::string out = masked(run_fixture({"--test-threads=1", "--exact", name}).out);
        const std::string opening = "\nfailures:\n\n";
        const auto start = out.find(opening) + opening.size();
        return out.substr(start, out.find("\nfailures:\n    ") - start);
    };
    const std::string note_block = block_of(note);
    const std::string report_block = block_of(report);
    // Both orders come up within a few runs.
    for (int attempt = 0; attempt < 12; ++attempt) {
        const std::string out = masked(run_fixture({"--test-threads=2", "--exact", note, report}).out);
        // The result lines are taken from the run itself, since their order varies. Everything
        // around them must match exactly.
        const auto results = out.find("test ");
        const auto sections = out.find("\nfailures:\n\n");
        ASSERT_NE(sections, std::string::npos) << out;
        // The block order is read from the positions of the two headers and decides which
        // concatenation is expected.
        const bool note_first = out.find("---- " + note) < out.find("---- " + report);
        // The closing list is in a fixed order, expected_failure_missing before
        // throws_runtime_error, even when the blocks finished the other way.
        EXPECT_EQ(out, "\nrunning 2 tests\n" + out.substr(results, sections - results) + "\nfailures:\n\n" +
                           (note_first ? note_block + report_block : report_block + note_block) + "\nfailures:\n    " +
                           note + "\n    " + report +
                           "\n\ntest result: FAILED. 0 passed; 2 failed; 0 ignored; 0 measured; 10 filtered out; "
                           "finished in T\n\n");
    }
}

// The two spellings are aliases. Each is tried alone, since giving both is refused as a repeated
// option.
TEST(Console, NoCaptureLetsOutputThroughAndReportsFailuresOnStderr) {
    // Uncaptured, a case's stdout lands on its result line after "... ". returns_status writes
    // "returning 3" with no newline, so FAILED follows it directly. stderr and clog output goes to
    // the process's stderr. 12 - 5 = 7 filtered out.
    for (const char* option : {"--nocapture", "--no-capture"}) {
        SCOPED_TRACE(option);
        const auto run = run_fixture({option, "--test-threads=1", "--exact", "check_fails", "expected_failure_happens",
                                      "expected_failure_missing", "returns_status", "writes_output"});
        // The note of a case that did not fail as expected is no report: it
        // goes into the failures section like captured output.
        EXPECT_EQ(masked(run.out),
                  "\nrunning 5 tests\n"
                  "test check_fails ... before the check\nFAILED\n"
                  "test expected_failure_happens ... ok\n"
                  "test expected_failure_missing ... FAILED\n"
                  "test returns_status ... returning 3FAILED\n"
                  "test writes_output ... to stdout \"quoted\" \\ <tag> & done\nFAILED\n"
                  "\nfailures:\n\n"
                  "---- expected_failure_missing stdout ----\n"
                  "note: test did not fail as expected at " +
                      fixture_case_position("expected_failure_missing") +
                      "\n\n"
                      "\nfailures:\n    check_fails\n    expected_failure_missing\n"
                      "    returns_status\n    writes_output\n\n"
                      "test result: FAILED. 1 passed; 4 failed; 0 ignored; 0 measured; 7 "
                      "filtered out; finished in T\n\n");
        // Every failure report, an expected one too, goes to stderr as it happens.
        EXPECT_EQ(masked(run.err), "\nthread 'check_fails' (TID) failed at " +
                                       fixture_position("TESTKIT_CHECK(1 + 1 == 3)") +
                                       ":\nassertion failed: 1 + 1 == 3\n  left: 2\n right: 3\n" + hint +
                                       "\nthread 'expected_failure_happens' (TID) failed at " +
                                       fixture_position(R"(TESTKIT_FAIL("this failure is expected"))") +
                                       ":\nthis failure is expected\n"
                                       "note: the test returned a termination value with a non-zero status code "
                                       "(3) which indicates a failure\n"
                                       "to stderr\t\x01 \xff end\nto clog"
                                       "\nthread 'writes_output' (TID) failed at " +
                                       fixture_position(R"(TESTKIT_FAIL("failing to show the output"))") +
                                       ":\nfailing to show the output\n");
    }
}

// writes_megabytes writes 65536 lines of 64 bytes each, 63 characters and a newline, 4 MiB in all.
// The substring takes exactly that many bytes after the header.
TEST(Console, CaptureKeepsMegabytesOfOutputWhole) {
    const auto run = run_fixture({"--show-output", "--exact", "writes_megabytes"});
    EXPECT_EQ(run.status, 0);
    const std::string opening = "---- writes_megabytes stdout ----\n";
    const auto start = run.out.find(opening);
    ASSERT_NE(start, std::string::npos);
    // Any byte lost or duplicated in capture shifts the cut, so the count or the first differing
    // line gives it away.
    const auto lines = lines_of(std::string_view(run.out).substr(start + opening.size(), 64 * 65536));
    ASSERT_EQ(lines.size(), 65536U);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = "line " + std::to_string(i);
        line.resize(63, '.');
        ASSERT_EQ(lines[i], line) << "line " << i;
    }
}

// With --backtrace the hint never appears, and "stack backtrace:" follows the check's report
// directly.
TEST(Console, BacktraceReplacesTheHintWithTheStackOfTheCheck) {
    const auto run = run_fixture({"--backtrace", "--exact", "check_fails", "throws_runtime_error"});
    EXPECT_EQ(run.out.find("note: run with"), std::string::npos);
    const auto trace = run.out.find("assertion failed: 1 + 1 == 3\n  left: 2\n right: 3\nstack backtrace:\n");
    ASSERT_NE(trace, std::string::npos) << run.out;
    // The frame of the case function itself, named from the symbol table.
    const auto frames = lines_of(run.out.substr(trace));
    EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [](const std::string& line) {
        return line.find(": fixture::check_fails()") != std::string::npos;
    })) << run.out;
    // The escaping exception in throws_runtime_error gets a note in place of a trace.
    EXPECT_NE(run.out.find("the disk is on fire\nnote: no stack trace is recorded for an "
                           "exception that escapes a case\n"),
              std::string::npos);
}

// One mark per case in registry order: "." for ok, "F" for failed, "i" for ignored. The 11 marks
// ..FF.FiFFFF match the result lines of full_run_text one for one. Everything from the failures
// section onward is the same as in the pretty format.
TEST(Console, TerseFormatPrintsOneMarkPerCase) {
    const auto run = run_fixture({"-q", "--test-threads=1", "--skip", "megabytes"});
    const std::string full = full_run_text();
    // The cut starts at the newline that ends the marks' line in the pretty text, so the expected
    // output supplies that newline once.
    const std::string after_results = full.substr(full.find("\nfailures:\n\n"));
    EXPECT_EQ(masked(run.out), "\nrunning 11 tests\n..FF.FiFFFF\n" + after_results);

    // With no section between them, the summary follows the marks' line.
    const auto passing = run_fixture({"-q", "--test-threads=1", "passes", "ignored"});
    EXPECT_EQ(masked(passing.out),
              "\nrunning 3 tests\n..i\n"
              "test result: ok. 2 passed; 0 failed; 1 ignored; 0 measured; 9 filtered out; "
              "finished in T\n\n");
    // With no cases there is no marks line at all, only the blank before the summary.
    const auto none = run_fixture({"-q", "no_such_case"});
    EXPECT_EQ(masked(none.out),
              "\nrunning 0 tests\n\n"
              "test result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; 12 filtered out; "
              "finished in T\n\n");
}

// The stress suite has 200 cases. A full line holds 88 marks then " 88/200". The second ends with
// " 176/200". The remainder of 200 - 176 = 24 marks makes a last line with no count. lines[0] is
// the leading empty line.
TEST(Console, TerseFormatBreaksLinesEvery88MarksWithACount) {
    const auto run = run_stress({"--format=terse", "--test-threads=1"});
    const auto lines = lines_of(run.out);
    ASSERT_GE(lines.size(), 5U);
    EXPECT_EQ(lines[1], "running 200 tests");
    EXPECT_EQ(lines[2].size(), 88U + std::string(" 88/200").size());
    EXPECT_TRUE(lines[2].ends_with(" 88/200"));
    EXPECT_TRUE(lines[3].ends_with(" 176/200"));
    EXPECT_EQ(lines[4].size(), 24U);
    // The last line is marks only: dots, F and i, and no other character.
    EXPECT_EQ(lines[4].find_first_not_of(".Fi"), std::string::npos);
}

// One row of the listing table: arguments after --list, the expected stdout, and the expected
// stderr.
struct ListCase {
    std::vector<std::string> args;
    std::string out;
    std::string err{};  // a filter that matches no case is named there
};

// Rows show the filter rules. Plain filters match substrings. --exact makes both filters and skips
// whole names, so "--skip check" removes nothing when only alpha_passes and check_fails are named.
// Repeated skips add up: "writes" and "e" leave only throws_unknown, the one name without an "e".
// After "--", "-x" is a filter, not an option. Terse listing drops the blank line and the count.
TEST(Listing, ShowsTheSelectedCasesAndTheirCount) {
    const std::vector<ListCase> table{
        {{"check"}, "check_eq_fails: test\ncheck_fails: test\n\n2 tests, 0 benchmarks\n"},
        {{"--exact", "check_fails"}, "check_fails: test\n\n1 test, 0 benchmarks\n"},
        {{"--exact", "check"}, "0 tests, 0 benchmarks\n", "warning: no test matches the filter 'check'\n"},
        {{"passes", "--skip", "beta"}, "alpha_passes: test\n\n1 test, 0 benchmarks\n"},
        {{"--exact", "--skip", "check", "alpha_passes", "check_fails"},
         "alpha_passes: test\ncheck_fails: test\n\n2 tests, 0 benchmarks\n"},
        {{"--skip=writes", "--skip", "e"}, "throws_unknown: test\n\n1 test, 0 benchmarks\n"},
        {{"--ignored"}, "ignored_with_reason: test\n\n1 test, 0 benchmarks\n"},
        {{"--exclude-should-panic", "expected"}, "0 tests, 0 benchmarks\n"},
        {{"--bench"}, "0 tests, 0 benchmarks\n"},
        {{"--bench", "--test", "alpha"}, "alpha_passes: test\n\n1 test, 0 benchmarks\n"},
        {{"--format", "terse", "check"}, "check_eq_fails: test\ncheck_fails: test\n"},
        {{"--", "-x"}, "0 tests, 0 benchmarks\n", "warning: no test matches the filter '-x'\n"},
    };
    // Each row runs as its own process with --list prepended. A filter that matches nothing only
    // warns, so the status is 0 in every row.
    for (const auto& row : table) {
        std::vector<std::string> args{"--list"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const auto run = run_fixture(args);
        EXPECT_EQ(run.out, row.out) << testing::PrintToString(row.args);
        EXPECT_EQ(run.err, row.err) << testing::PrintToString(row.args);
        EXPECT_EQ(run.status, 0);
    }
}

// The listing has one JSON object per selected case, then a suite "discovered" event with the
// count. The case's first_line must be the line of its TESTKIT_CASE.
TEST(Listing, JsonListsEachCaseWithItsPosition) {
    const auto run = run_fixture({"--list", "--format=json", "check_fails"});
    const auto lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 2U);
    const auto entry = parse_json(lines[0]);
    ASSERT_TRUE(entry) << lines[0];
    const auto& object = std::get<JsonObject>(entry->value);
    EXPECT_EQ(std::get<std::string>(object.at("name").value), "check_fails");
    EXPECT_EQ(std::get<std::string>(object.at("kind").value), "unit");
    const auto where = fixture_position("TESTKIT_CASE(check_fails, unit)");
    // The position reads "path:line:..."; std::stod parses the digits after the first colon and
    // stops at the next one. This assumes the path part holds no colon.
    const auto line = std::stod(where.substr(where.find(':') + 1));
    EXPECT_EQ(std::get<double>(object.at("first_line").value), line);
    EXPECT_EQ(lines[1], R"({ "type": "suite", "event": "discovered", "test_count": 1 })");
    // A case that is not ignored carries no ignore_message key at all, not an empty one.
    EXPECT_FALSE(object.contains("ignore_message"));

    // An ignored case carries its reason, as the run's own events do.
    const auto ignored = run_fixture({"--list", "--format=json", "ignored_with_reason"});
    // at(0) throws if the listing is empty, so a missing entry fails the test instead of reading
    // past the end.
    const auto listed = parse_json(lines_of(ignored.out).at(0));
    ASSERT_TRUE(listed) << ignored.out;
    const auto& fields = std::get<JsonObject>(listed->value);
    EXPECT_EQ(std::get<bool>(fields.at("ignored").value), true);
    EXPECT_EQ(std::get<std::string>(fields.at("ignore_message").value), "needs a network");
}

// One row of the malformed-option table: the arguments and the exact error text on stderr.
struct MalformedCase {
    std::vector<std::string> args;
    std::string err;
};

// Every row is refused before anything runs: the error goes to stderr, stdout stays empty, and the
// status is 101. The bounds come from the value widths: 18446744073709551615 is 2^64 - 1 and 2^64
// is refused, while --timeout stops at 2^32 - 1 = 4294967295. Aliases count as one option, so
// "--nocapture --no-capture" is a repeat named by its second spelling. Clusters like "-qq" repeat
// -q, and "-qx" is refused whole.
TEST(Options, MalformedOnesAreRefusedWithStatus101) {
    const std::vector<MalformedCase> table{
        {{"--test-threads", "0"}, "error: option '--test-threads' takes a whole number greater than 0, not '0'\n"},
        {{"--test-threads=many"}, "error: option '--test-threads' takes a whole number greater than 0, not 'many'\n"},
        {{"--test-threads", "-3"}, "error: option '--test-threads' takes a whole number greater than 0, not '-3'\n"},
        {{"--test-threads"}, "error: option '--test-threads' needs a value\n"},
        {{"--skip"}, "error: option '--skip' needs a value\n"},
        {{"--format", "xml"}, "error: option '--format' takes pretty, terse, json or junit, not 'xml'\n"},
        {{"--color=blue"}, "error: option '--color' takes auto, always or never, not 'blue'\n"},
        {{"--shuffle-seed", "soon"}, "error: option '--shuffle-seed' takes a whole number, not 'soon'\n"},
        {{"--frobnicate"}, "error: unrecognized option '--frobnicate' (see --help)\n"},
        {{"-x"}, "error: unrecognized option '-x' (see --help)\n"},
        {{"--exact=yes"}, "error: option '--exact' takes no value\n"},
        // A second value would silently replace the first; only --skip adds up.
        {{"--exact", "--exact"}, "error: option '--exact' is given more than once\n"},
        {{"--test-threads=1", "--test-threads=2"}, "error: option '--test-threads' is given more than once\n"},
        {{"--format", "json", "--format", "terse"}, "error: option '--format' is given more than once\n"},
        {{"--nocapture", "--no-capture"}, "error: option '--no-capture' is given more than once\n"},
        {{"-q", "--quiet"}, "error: option '--quiet' is given more than once\n"},
        {{"-qq"}, "error: option '-q' is given more than once\n"},
        {{"-qx"}, "error: unrecognized option '-qx' (see --help)\n"},
        {{"--test-threads=+0"}, "error: option '--test-threads' takes a whole number greater than 0, not '+0'\n"},
        {{"--shuffle-seed=+"}, "error: option '--shuffle-seed' takes a whole number, not '+'\n"},
        {{"--shuffle-seed=++5"}, "error: option '--shuffle-seed' takes a whole number, not '++5'\n"},
        // A number that the option cannot hold is one, but too large.
        {{"--test-threads=99999999999999999999"},
         "error: option '--test-threads' takes a whole number greater than 0, not '99999999999999999999', which is "
         "too large (at most 18446744073709551615)\n"},
        {{"--shuffle-seed=18446744073709551616"},
         "error: option '--shuffle-seed' takes a whole number, not '18446744073709551616', which is too large (at "
         "most 18446744073709551615)\n"},
        {{"--isolate", "--timeout=4294967296"},
         "error: option '--timeout' takes a whole number of seconds greater than 0, not '4294967296', which is too "
         "large (at most 4294967295)\n"},
        {{"--backtrace=fully"}, "error: option '--backtrace' takes only =full, not 'fully'\n"},
        {{"--backtrace", "--backtrace=full"}, "error: option '--backtrace' is given more than once\n"},
        {{"--isolate", "--timeout", "0"},
         "error: option '--timeout' takes a whole number of seconds greater than 0, not '0'\n"},
        {{"--isolate", "--timeout=soon"},
         "error: option '--timeout' takes a whole number of seconds greater than 0, not 'soon'\n"},
        {{"--timeout", "2"}, "error: option '--timeout' needs '--isolate': only a process of its own can be stopped\n"},
        {{"--isolate=yes"}, "error: option '--isolate' takes no value\n"},
    };
    // Each row runs its own process, so one refusal cannot affect the next.
    for (const auto& row : table) {
        const auto run = run_fixture(row.args);
        EXPECT_EQ(run.err, row.err) << testing::PrintToString(row.args);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.status, 101);
    }
}

// Help wins inside a cluster with -q in either order and still exits with 0. Only the presence of
// each option's name in stdout is checked, not the layout.
TEST(Options, HelpNamesEveryOptionAndExitsZero) {
    for (const char* option : {"-h", "--help", "-hq", "-qh"}) {
        SCOPED_TRACE(option);
        const auto run = run_fixture({option});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        // The short and long forms are expected together on one line as "-q, --quiet" and "-h,
        // --help".
        for (const char* name : {"--exact",
                                 "--skip",
                                 "--test-threads",
                                 "--list",
                                 "--ignored",
                                 "--include-ignored",
                                 "--test",
                                 "--bench",
                                 "--nocapture",
                                 "--no-capture",
                                 "--show-output",
                                 "--format",
                                 "-q, --quiet",
                                 "--color",
                                 "--report-time",
                                 "--shuffle",
                                 "--shuffle-seed",
                                 "--fail-fast",
                                 "--exclude-should-panic",
                                 "--logfile",
                                 "--backtrace",
                                 "-h, --help"}) {
            EXPECT_NE(run.out.find(name), std::string::npos) << name;
        }
    }
}

// Either option makes ignored_with_reason run. The case fails with its own message, which shows
// that it really ran and was not merely reported.
TEST(Options, IgnoredCasesRunWhenAskedFor) {
    for (const char* option : {"--ignored", "--include-ignored"}) {
        const auto run = run_fixture({option, "--exact", "ignored_with_reason"});
        EXPECT_NE(run.out.find("test ignored_with_reason ... FAILED\n"), std::string::npos) << option;
        EXPECT_NE(run.out.find("an ignored case must not run"), std::string::npos);
    }
}

TEST(Options, ShuffleSeedReplaysTheSameOrder) {
    // Collects the case names from result lines, the eight characters after "test ", and the
    // printed seed line, so two runs can be compared by order alone.
    const auto order_of = [](const std::vector<std::string>& args) {
        std::vector<std::string> names;
        std::string seed_line;
        for (const auto& line : lines_of(run_stress(args).out)) {
            if (line.starts_with("test case_")) names.push_back(line.substr(5, 8));
            if (line.starts_with("shuffle seed: ")) seed_line = line;
        }
        return std::pair(names, seed_line);
    };
    // The "=" form and the two-argument form of the same seed must give the same order and the
    // same seed line.
    const auto [first, first_seed] = order_of({"--shuffle-seed=12345", "--test-threads=1"});
    const auto [again, again_seed] = order_of({"--shuffle-seed", "12345", "--test-threads=1"});
    EXPECT_EQ(first, again);
    EXPECT_EQ(first_seed, "shuffle seed: 12345 (run with --shuffle-seed 12345 to repeat this order)");
    // A shuffled order that happened to be sorted would prove nothing, and with seed 12345 it is
    // not sorted. Sorting a copy and finding no neighbours equal, with 200 names, shows each case
    // ran once.
    EXPECT_FALSE(std::is_sorted(first.begin(), first.end()));
    auto sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_EQ(sorted.size(), 200U);

    // A random seed is printed, and giving it back replays that order.
    const auto [random, random_seed] = order_of({"--shuffle", "--test-threads=1"});
    ASSERT_TRUE(random_seed.starts_with("shuffle seed: "));
    // The seed starts after "shuffle seed: ", 14 characters, and ends at the next space.
    const std::string seed = random_seed.substr(14, random_seed.find(' ', 14) - 14);
    EXPECT_EQ(order_of({"--shuffle-seed", seed, "--test-threads=1"}).first, random);
}

// Three workers and --report-time, so the events interleave and each finished test carries
// exec_time.
TEST(Formats, JsonIsOneWellFormedEventPerLine) {
    const auto run = run_fixture({"--format", "json", "--test-threads=3", "--report-time", "--skip", "megabytes"});
    EXPECT_EQ(run.status, 101);
    std::vector<JsonObject> events;
    for (const auto& line : lines_of(run.out)) {
        const auto value = parse_json(line);
        ASSERT_TRUE(value) << "not JSON: " << line;
        events.push_back(std::get<JsonObject>(value->value));
    }
    const auto text = [](const JsonObject& event, const char* key) {
        return std::get<std::string>(event.at(key).value);
    };
    const auto number = [](const JsonObject& event, const char* key) { return std::get<double>(event.at(key).value); };
    // One suite "started" event, a "started" and a finishing event for each of the 11 cases, and
    // one suite result: 1 + 22 + 1 = 24 events.
    ASSERT_EQ(events.size(), 1U + 11U * 2U + 1U);
    EXPECT_EQ(text(events.front(), "type"), "suite");
    EXPECT_EQ(text(events.front(), "event"), "started");
    EXPECT_EQ(number(events.front(), "test_count"), 11);

    std::map<std::string, std::string> outcomes;
    std::set<std::string> started;
    std::string captured;
    // The first and last events are the suite's. Every event between is a test event, whose name
    // is started once and finished only after it started.
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
        const auto& event = events[i];
        EXPECT_EQ(text(event, "type"), "test");
        const auto name = text(event, "name");
        if (text(event, "event") == "started") {
            EXPECT_TRUE(started.insert(name).second) << name;
            continue;
        }
        EXPECT_TRUE(started.count(name)) << name << " ended before it started";
        outcomes[name] = text(event, "event");
        // An ignored case never ran, so only the others are checked for a non-negative exec_time.
        if (outcomes[name] != "ignored") {
            EXPECT_GE(number(event, "exec_time"), 0.0);
        }
        if (name == "writes_output") captured = text(event, "stdout");
    }
    // The outcomes per case match the console's verdicts, with "failed" in place of FAILED.
    EXPECT_EQ(outcomes, (std::map<std::string, std::string>{
                            {"alpha_passes", "ok"},
                            {"beta_passes", "ok"},
                            {"check_eq_fails", "failed"},
                            {"check_fails", "failed"},
                            {"expected_failure_happens", "ok"},
                            {"expected_failure_missing", "failed"},
                            {"ignored_with_reason", "ignored"},
                            {"returns_status", "failed"},
                            {"throws_runtime_error", "failed"},
                            {"throws_unknown", "failed"},
                            {"writes_output", "failed"},
                        }));
    // The byte that is not UTF-8 arrives as U+FFFD; everything else as written.
    EXPECT_TRUE(
        captured.starts_with("to stdout \"quoted\" \\ <tag> & done\n"
                             "to stderr\t\x01 \xEF\xBF\xBD end\nto clog\n"))
        << captured;

    // The suite's closing event repeats the console summary: 3 passed, 7 failed, 1 ignored, 1
    // filtered out.
    const auto& last = events.back();
    EXPECT_EQ(text(last, "event"), "failed");
    EXPECT_EQ(number(last, "passed"), 3);
    EXPECT_EQ(number(last, "failed"), 7);
    EXPECT_EQ(number(last, "ignored"), 1);
    EXPECT_EQ(number(last, "measured"), 0);
    EXPECT_EQ(number(last, "filtered_out"), 1);
    EXPECT_GE(number(last, "exec_time"), 0.0);
}

// The document must pass the harness's own check, xml_defect, which returns an empty string for no
// defect. The counts match the console's, with the ignored case as skipped.
TEST(Formats, JunitIsOneWellFormedDocument) {
    const auto run = run_fixture({"--format=junit", "--skip", "megabytes"});
    EXPECT_EQ(run.status, 101);
    EXPECT_EQ(xml_defect(run.out), "");
    EXPECT_NE(run.out.find(R"(<testsuite name="testkit_fixture" tests="11" failures="7" )"
                           R"(errors="0" skipped="1" time=")"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(R"(name="ignored_with_reason" time="0"><skipped )"
                           R"(message="needs a network"/></testcase>)"),
              std::string::npos);
    EXPECT_NE(run.out.find(R"(<failure message="assertion failed: 1 + 1 == 3" type="failure">)"), std::string::npos);
    // Quotes, angle brackets and ampersands become entities, and a newline becomes &#10; inside
    // the attribute or text.
    EXPECT_NE(run.out.find("to stdout &quot;quoted&quot; \\ &lt;tag&gt; &amp; done&#10;"), std::string::npos);

    // A second opinion where the machine has one.
    if (::access("/usr/bin/xmllint", X_OK) == 0) {
        // The process id in the name keeps concurrent test processes from sharing the file.
        const auto path =
            std::filesystem::temp_directory_path() / ("testkit-junit-" + std::to_string(::getpid()) + ".xml");
        {
            // The file is closed in its own scope before xmllint reads it, so everything written
            // is on disk.
            std::FILE* file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr);
            std::fwrite(run.out.data(), 1, run.out.size(), file);
            std::fclose(file);
        }
        const auto lint = run_program("/usr/bin/xmllint", {"--noout", path.string()});
        // Removed before the status is checked, so a lint failure leaves no file behind.
        std::filesystem::remove(path);
        EXPECT_EQ(lint.status, 0) << lint.err;
    }
}

// One row: arguments, and the words that name in the error what was being written.
struct UnwritableCase {
    std::vector<std::string> args;
    std::string doing;  // what the error says was being written
};

// Each kind of output is written to a full device and to a pipe whose reader is gone. The error
// names the activity and the system's message, and status 101 shows that the process ended through
// its own error path.
TEST(Errors, UnwritableOutputIsAnIoErrorThatSaysWhatWasWritten) {
    const std::vector<UnwritableCase> table{
        {{"--list"}, "listing tests"},
        {{"alpha"}, "writing the results"},
        {{"--help"}, "writing the usage text"},
    };
    for (const auto& [args, doing] : table) {
        SCOPED_TRACE(testing::PrintToString(args));
        const auto full = run_fixture(args, StdoutTo::dev_full);
        EXPECT_EQ(full.err, "error: io error when " + doing + ": No space left on device\n");
        EXPECT_EQ(full.status, 101);
        const auto closed = run_fixture(args, StdoutTo::closed_pipe);
        EXPECT_EQ(closed.err, "error: io error when " + doing + ": Broken pipe\n");
        EXPECT_EQ(closed.status, 101);
    }
}

// Three runs with stdout closed. Each must report a bad descriptor and never create the log file.
TEST(Errors, NoFileOfTheRunTakesAClosedConsoleDescriptor) {
    const auto path =
        std::filesystem::temp_directory_path() / ("testkit-closed-" + std::to_string(::getpid()) + ".txt");
    // With standard output closed, the log file would become it and take the
    // console's text; a closed standard output is an io error, log or not.
    for (const auto& [args, doing] :
         std::vector<UnwritableCase>{{{"--logfile", path.string(), "--exact", "alpha_passes"}, "writing the results"},
                                     {{"--exact", "alpha_passes"}, "writing the results"},
                                     {{"--list"}, "listing tests"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const auto run = run_fixture(args, StdoutTo::closed);
        EXPECT_EQ(run.err, "error: io error when " + doing + ": Bad file descriptor\n");
        EXPECT_EQ(run.status, 101);
        EXPECT_FALSE(std::filesystem::exists(path));
    }

    // With standard error closed, what a case writes to it uncaptured would
    // land in the log file.
    const auto run = test_support::run_process(std::string(fixture_program),
                                               {"--nocapture", "--logfile", path.string(), "--exact", "writes_output"},
                                               {.close_stderr = true});
    EXPECT_EQ(run.status, 101);
    // With stderr closed, the log file holds only its line for the case, not the case's stderr
    // text.
    EXPECT_EQ(read_file(path.string()), "failed writes_output\n");
    std::filesystem::remove(path);
}

// --logfile still works after its warning: one "outcome name" line per case, in the order they ran
// with one worker.
TEST(Errors, LogfileIsDeprecatedButWritesOneLinePerCase) {
    const auto path = std::filesystem::temp_directory_path() / ("testkit-log-" + std::to_string(::getpid()) + ".txt");
    const auto run = run_fixture({"--logfile", path.string(), "--test-threads=1", "--exact", "alpha_passes",
                                  "check_fails", "ignored_with_reason"});
    EXPECT_EQ(run.status, 101);
    EXPECT_TRUE(run.err.starts_with("warning: option '--logfile' is deprecated")) << run.err;
    EXPECT_EQ(read_file(path.string()), "ok alpha_passes\nfailed check_fails\nignored ignored_with_reason\n");
    std::filesystem::remove(path);

    // A log file that cannot be opened fails the run before any output, with the path in the
    // error.
    const auto unopenable = run_fixture({"--logfile=/nonexistent-dir/log.txt", "alpha"});
    EXPECT_EQ(unopenable.status, 101);
    EXPECT_NE(unopenable.err.find("error: io error when opening the log file: /nonexistent-dir/log.txt: "
                                  "No such file or directory\n"),
              std::string::npos)
        << unopenable.err;
    EXPECT_EQ(unopenable.out, "");

    // A failed write names the file too.
    const auto unwritable = run_fixture({"--logfile=/dev/full", "--exact", "alpha_passes"});
    EXPECT_EQ(unwritable.status, 101);
    EXPECT_NE(unwritable.err.find("error: io error when writing the log file: /dev/full: No space left on device\n"),
              std::string::npos)
        << unwritable.err;
}

// One row of the ending table. err_is says how `err` is matched: whole is equality, start is a
// prefix, part is any substring. Crash reports need the looser forms because a stack trace or the
// runtime's own message surrounds them.
struct EndingCase {
    enum class Err { whole, start, part };
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
    Err err_is = Err::whole;  // what `err` is of the standard error
};

// A case that ends the process leaves stdout cut off after "test NAME ... ", since no verdict is
// printed. Every row fails the run, even an exit with status 0, so an early exit is never taken
// for success.
TEST(Ending, ACaseThatEndsTheProcessFailsTheRun) {
    const std::vector<EndingCase> table{
        // Exiting with 0 after another case failed must not pass for success.
        {{"--test-threads=1", "--exact", "check_fails", "exits_with_status_0"},
         "\nrunning 2 tests\ntest check_fails ... FAILED\ntest exits_with_status_0 ... ",
         "error: test 'exits_with_status_0' ended the process (exit status 0)\n",
         101},
        {{"--test-threads=1", "--exact", "exits_with_status_7"},
         "\nrunning 1 test\ntest exits_with_status_7 ... ",
         "error: test 'exits_with_status_7' ended the process (exit status 7)\n",
         101},
        {{"--test-threads=4", "--nocapture", "--exact", "exits_with_status_0"},
         "\nrunning 1 test\n",
         "error: test 'exits_with_status_0' ended the process (exit status 0)\n",
         101},
        {{"--test-threads=1", "--exact", "quick_exits"},
         "\nrunning 1 test\ntest quick_exits ... ",
         "error: test 'quick_exits' ended the process (quick_exit)\n",
         101},
        {{"--test-threads=1", "--exact", "exits_from_its_own_thread"},
         "\nrunning 1 test\ntest exits_from_its_own_thread ... ",
         "error: a thread outside the tests ended the process (exit status 0)\n",
         101},
        // A crash names the case (its stack follows) and still ends the
        // process by its signal.
        {{"--test-threads=1", "--exact", "aborts"},
         "\nrunning 1 test\ntest aborts ... ",
         "error: test 'aborts' crashed: SIGABRT (abort)\nstack backtrace:\n",
         128 + SIGABRT,
         EndingCase::Err::start},
        // A thread_local of the case's is destroyed after the case returns,
        // still on its thread: a throwing destructor is the case's crash
        // (after the C++ runtime's own word on the exception).
        {{"--test-threads=1", "--exact", "thread_local_destructor_throws"},
         "\nrunning 1 test\ntest thread_local_destructor_throws ... ",
         "\nerror: test 'thread_local_destructor_throws' crashed: SIGABRT (abort)\nstack backtrace:\n",
         128 + SIGABRT,
         EndingCase::Err::part},
    };
    // The hostile suite runs once per row, and its output is matched as the row's err_is demands.
    for (const auto& row : table) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        const auto run = run_hostile(row.args);
        EXPECT_EQ(run.out, row.out);
        switch (row.err_is) {
            case EndingCase::Err::whole:
                EXPECT_EQ(run.err, row.err);
                break;
            case EndingCase::Err::start:
                EXPECT_TRUE(run.err.starts_with(row.err)) << run.err;
                break;
            case EndingCase::Err::part:
                EXPECT_NE(run.err.find(row.err), std::string::npos) << run.err;
                break;
        }
        // A crash reports 128 plus the signal number, so SIGABRT rows expect 128 + SIGABRT.
        EXPECT_EQ(run.status, row.status);
    }
}

// One row: arguments, the pieces that must each appear in stdout, and the status.
struct GoingOnCase {
    std::vector<std::string> args;
    std::vector<std::string> out_parts;  // each found in the standard output
    int status;
};

// Cases that leave their thread, fork, or leave a stream writing into a
// buffer of theirs are judged as any other, and the cases after them run.
TEST(Ending, ACaseThatMistreatsItsThreadOrTheStreamsLetsTheRunGoOn) {
    // The ended thread's block keeps what it wrote, adds the note, and ends with the usual empty
    // line.
    const std::string ended_thread =
        "---- ends_its_thread stdout ----\n"
        "written before the end\nnote: the test ended its own thread without returning\n\n";
    // In each row the run finishes with a full summary, and stderr stays empty throughout.
    const std::vector<GoingOnCase> table{
        {{"--test-threads=1", "--exact", "ends_its_thread", "writes_numbers"},
         {"test ends_its_thread ... FAILED\ntest writes_numbers ... FAILED\n", ended_thread,
          "test result: FAILED. 0 passed; 2 failed;"},
         101},
        // With two workers the run waits for the case as for any other.
        {{"--test-threads=2", "--exact", "ends_its_thread", "writes_numbers"},
         {"test ends_its_thread ... FAILED\n", ended_thread, "test result: FAILED. 0 passed; 2 failed;"},
         101},
        {{"--isolate", "--exact", "ends_its_thread"},
         {"test ends_its_thread ... FAILED\n", ended_thread, "test result: FAILED. 0 passed; 1 failed;"},
         101},
        // The children's statuses are checked by the case; what the child
        // writes to std::cout is its own, not captured in a copy.
        {{"--test-threads=1", "--exact", "forks_children"},
         {"test forks_children ... written by the child\nok\n", "test result: ok. 1 passed; 0 failed;"},
         0},
        // std::cout is put back before writes_numbers writes to it.
        {{"--test-threads=1", "--exact", "leaves_cout_redirected", "writes_numbers"},
         {"test leaves_cout_redirected ... FAILED\ntest writes_numbers ... FAILED\n",
          "---- writes_numbers stdout ----\n255 3.14159\n-7 2.5\nx10\n", "test result: FAILED. 0 passed; 2 failed;"},
         101},
    };
    // Only the listed pieces are searched for, so the order of results between workers does not
    // matter.
    for (const auto& row : table) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        const auto run = run_hostile(row.args);
        for (const auto& part : row.out_parts) EXPECT_NE(run.out.find(part), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, row.status);
    }
}

// The expected "255 3.14159" shows decimal output and default precision, with no fill or width,
// after breaks_the_streams left hex, precision 2, fill '*', width 9 and failed streams. The
// hostile suite has 15 cases: 2 run, 13 filtered out.
TEST(Streams, EachCaseStartsWithTheStreamsAsTheRunFoundThem) {
    // breaks_the_streams leaves hex, precision 2, fill '*', width 9, and
    // std::cout and std::cerr failed.
    const auto run = run_hostile({"--test-threads=1", "--exact", "breaks_the_streams", "writes_numbers"});
    EXPECT_EQ(masked(run.out),
              "\nrunning 2 tests\n"
              "test breaks_the_streams ... ok\n"
              "test writes_numbers ... FAILED\n"
              "\nfailures:\n\n"
              "---- writes_numbers stdout ----\n"
              "255 3.14159\n-7 2.5\nx10\n\n"
              "thread 'writes_numbers' (TID) failed at " +
                  fixture_position(R"(TESTKIT_FAIL("showing what was written"))", "hostile_cases.cpp") +
                  ":\nshowing what was written\n" + hint +
                  "\n\nfailures:\n    writes_numbers\n\n"
                  "test result: FAILED. 1 passed; 1 failed; 0 ignored; 0 measured; 13 filtered "
                  "out; finished in T\n\n");

    // Uncaptured, the same streams write to the console.
    const auto through =
        run_hostile({"--nocapture", "--test-threads=1", "--exact", "breaks_the_streams", "writes_numbers"});
    // Uncaptured, the first line goes to stdout on the result line and the other two to stderr,
    // all formatted as on fresh streams.
    EXPECT_NE(through.out.find("test writes_numbers ... 255 3.14159\nFAILED\n"), std::string::npos) << through.out;
    EXPECT_TRUE(through.err.starts_with("-7 2.5\nx10\n")) << through.err;
}

// Sixteen workers on 200 cases; only the summary is checked, computed from the same rules the
// stress cases follow.
TEST(Stress, ManyCasesOnManyWorkersAllReport) {
    const auto run = run_stress({"--test-threads=16"});
    // 200 cases: every 17th from 1 ignored (12), failing ones: i%7==3 or i%11==5.
    std::size_t ignored = 0, failed = 0;
    // Ignoring wins over failing, which is why the failure test is an else: a case with i % 17 ==
    // 1 counts as ignored even when i % 7 == 3. Ignored cases are 1, 18, ..., 188, twelve in all.
    for (std::size_t i = 0; i < 200; ++i) {
        if (i % 17 == 1)
            ++ignored;
        else if (i % 7 == 3 || i % 11 == 5)
            ++failed;
    }
    const std::string summary = "test result: FAILED. " + std::to_string(200 - ignored - failed) + " passed; " +
                                std::to_string(failed) + " failed; " + std::to_string(ignored) +
                                " ignored; 0 measured; 0 filtered out";
    // On a mismatch, only the last 300 characters of the output are shown, where the summary lies.
    EXPECT_NE(run.out.find(summary), std::string::npos) << run.out.substr(run.out.size() - 300);
    EXPECT_EQ(run.status, 101);
}

}  // namespace
}  // namespace testkit_tests

namespace testkit_tests {
namespace {

// testkit_discover_cases registers each case with ctest; an ignored case
// must come out skipped, with its reason at hand, not passed.
TEST(Ctest, AnIgnoredCaseIsSkippedWithItsReason) {
    // Discovery registers each case of the fixture with ctest under the "fixture." prefix and must
    // succeed before anything is run.
    const DiscoveredCases discovered(fixture_program, "fixture.");
    ASSERT_EQ(discovered.discovery().status, 0) << discovered.discovery().err;
    // The anchored pattern selects exactly the two cases. ctest exits with 0 because a skipped
    // test is not a failure.
    const auto run = discovered.ctest({"--output-on-failure", "-R", "^fixture\\.(alpha_passes|ignored_with_reason)$"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const auto line_of = [&](std::string_view name) { return DiscoveredCases::verdict_line(run.out, name); };
    EXPECT_NE(line_of("fixture.alpha_passes").find("Passed"), std::string::npos) << run.out;
    const auto ignored = line_of("fixture.ignored_with_reason");
    // The ignored case's verdict line says Skipped and never Passed, and its reason appears in
    // ctest's output.
    EXPECT_NE(ignored.find("Skipped"), std::string::npos) << run.out;
    EXPECT_EQ(ignored.find("Passed"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("needs a network"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace testkit_tests
