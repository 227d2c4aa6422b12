// End-to-end: cases that crash, exit or never end (crash_cases.cpp), run in
// one process and with --isolate, cases that record failures before they end
// their process (ended_cases.cpp), and the stack traces of failed checks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support.hpp"

namespace testkit_tests {
namespace {

// The in-process crash reports are checked only where no sanitizer catches
// the signal first (see `sanitized`); isolated runs are checked everywhere.

// Whether the programs carry line tables: only then does a trace say where
// each function is.
constexpr bool line_tables = TESTKIT_TESTS_LINE_TABLES;

Finished run_crash(const std::vector<std::string>& args) { return run_program(TESTKIT_CRASH_PROGRAM, args); }

// `tests/testkit/crash_cases.cpp:LINE` of the line holding `marker`.
std::string line_of(std::string_view marker) {
    const std::string position = fixture_position(marker, "crash_cases.cpp");
    return position.substr(0, position.rfind(':'));
}

// The part of a report between `---- NAME stdout ----` and the next
// section, with one line break at its end.
std::string section_of(const std::string& out, const std::string& name) {
    const std::string opening = "---- " + name + " stdout ----\n";
    const auto start = out.find(opening);
    if (start == std::string::npos) return {};
    const auto from = start + opening.size();
    const auto end = std::min(out.find("\n---- ", from), out.find("\nfailures:\n", from));
    std::string section = out.substr(from, end - from);
    while (section.ends_with("\n\n")) section.pop_back();
    return section;
}

// Each run of digits and dots right after `prefix` replaced by `mask`.
std::string number_masked(std::string text, std::string_view prefix, std::string_view mask) {
    for (auto at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + prefix.size())) {
        const auto from = at + prefix.size();
        auto to = from;
        while (to < text.size() && ((text[to] >= '0' && text[to] <= '9') || text[to] == '.')) ++to;
        if (to > from) text.replace(from, to - from, mask);
    }
    return text;
}

// Also the times and thread ids of the JSON and JUnit forms.
std::string all_masked(const std::string& text) {
    std::string result = number_masked(masked(text), "\"exec_time\": ", "T");
    result = number_masked(std::move(result), "time=\"", "T");
    return number_masked(std::move(result), "&apos; (", "TID");
}

// The frames after `stack backtrace:`, up to the first empty line.
std::vector<std::string> trace_of(const std::string& text) {
    std::vector<std::string> frames;
    const auto start = text.find("stack backtrace:\n");
    if (start == std::string::npos) return frames;
    for (const auto& line : lines_of(text.substr(start + 17))) {
        if (line.empty() || line.starts_with("note:")) break;
        frames.push_back(line);
    }
    return frames;
}

// Whether each line of a trace is a frame's (`   N: FUNCTION`), its position
// (`             at FILE:LINE`) or the mark of frames left out.
bool well_formed(const std::vector<std::string>& trace) {
    return std::all_of(trace.begin(), trace.end(), [](const std::string& line) {
        const auto number_end = line.find_first_not_of(' ');
        const auto colon = line.find(": ");
        const bool frame = number_end != std::string::npos && colon != std::string::npos && colon > number_end &&
                           line.find_first_not_of("0123456789", number_end) == colon;
        return frame || line.starts_with("             at ") || line == "   ... (the rest left out)";
    });
}

struct CrashCase {
    std::string name;
    int signal;
    std::string description;
    std::string function;    // a frame of the trace, named in every build type
    std::string crash_line;  // a marker on the line that crashes
};

TEST(Crash, InOneProcessTheCrashNamesTheCaseAndTheProcessEndsByTheSignal) {
    if (sanitized) GTEST_SKIP() << "the sanitizer's own handler reports fatal signals";
    const std::string segv = "SIGSEGV (segmentation fault)";
    const std::vector<CrashCase> table{
        {"derefs_null", SIGSEGV, segv, "crash::(anonymous namespace)::derefs_null()", "*pointer = 1;"},
        {"aborts", SIGABRT, "SIGABRT (abort)", "crash::(anonymous namespace)::aborts()", "std::abort();"},
        // On the alternate signal stack: the thread's own is used up. Which
        // instruction meets the guard page depends on the compiler; the
        // recursive call is in each frame but the innermost.
        {"overflows_the_stack", SIGSEGV, segv, "crash::(anonymous namespace)::recurse(int, int)",
         "return recurse(depth + 1, limit) + frame[0];"},
        // A name far longer than a line is shortened as in a failed check's trace.
        {"crashes_in_a_long_name", SIGSEGV, segv,
         "void crash::(anonymous namespace)::crash_in_a_long_name<...>(std::integer_sequence<...>)",
         "*pointer = sizeof...(Numbers);"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const auto run = run_crash({"--test-threads=1", "--exact", row.name});
        EXPECT_EQ(run.out, "\nrunning 1 test\ntest " + row.name + " ... ");
        EXPECT_TRUE(
            run.err.starts_with("error: test '" + row.name + "' crashed: " + row.description + "\nstack backtrace:\n"))
            << run.err;
        EXPECT_EQ(run.status, 128 + row.signal);
        const auto frames = trace_of(run.err);
        EXPECT_TRUE(well_formed(frames)) << run.err;
        // The function is named (from the symbol table where there are no
        // line tables), and with line tables the crashing line is there too.
        EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [&](const std::string& frame) {
            // A build may run a specialised copy: `NAME [clone .constprop.0]`.
            return frame.ends_with(": " + row.function) ||
                   frame.find(": " + row.function + " [clone ") != std::string::npos;
        })) << run.err;
        if (line_tables) {
            EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [&](const std::string& frame) {
                return frame.ends_with(line_of(row.crash_line));
            })) << run.err;
        }
        // Neither the harness that called the case nor the thread's start-up.
        for (const auto& frame : frames) {
            for (const char* left_out : {"src/testkit/", "testkit::", "start_thread", "clone3"}) {
                EXPECT_EQ(frame.find(left_out), std::string::npos) << frame;
            }
        }
    }
    // =full keeps them.
    const auto full = run_crash({"--test-threads=1", "--backtrace=full", "--exact", "derefs_null"});
    const auto frames = trace_of(full.err);
    EXPECT_TRUE(well_formed(frames)) << full.err;
    for (const char* kept : {": crash::(anonymous namespace)::derefs_null()", "testkit::detail::"}) {
        EXPECT_TRUE(std::any_of(frames.begin(), frames.end(),
                                [&](const std::string& frame) { return frame.find(kept) != std::string::npos; }))
            << kept << "\n"
            << full.err;
    }
}

// A worker's thread stack and signal stack serve each of its cases in turn:
// a case that follows another on them still has both, guard page included.
TEST(Crash, AStackOverflowAfterAnotherCaseOnTheSameWorkerIsReported) {
    if (sanitized) GTEST_SKIP() << "the sanitizer's own handler reports fatal signals";
    // Seed 2 puts passes first; the output below says so.
    const auto run = run_crash({"--test-threads=1", "--shuffle-seed", "2", "--exact", "overflows_the_stack", "passes"});
    EXPECT_TRUE(run.out.ends_with("test passes ... ok\ntest overflows_the_stack ... ")) << run.out;
    EXPECT_TRUE(run.err.starts_with(
        "error: test 'overflows_the_stack' crashed: SIGSEGV (segmentation fault)\nstack backtrace:\n"))
        << run.err;
    EXPECT_EQ(run.status, 128 + SIGSEGV);
}

TEST(Crash, EveryCaseStillRunningIsNamed) {
    if (sanitized) GTEST_SKIP() << "the sanitizer's own handler reports fatal signals";
    // Both start at once; derefs_null waits a moment before it crashes. The
    // crashing case is named first, then each other case that was running.
    const auto run = run_crash({"--test-threads=2", "--exact", "never_ends", "derefs_null"});
    EXPECT_TRUE(
        run.err.starts_with("error: test 'derefs_null' crashed: SIGSEGV (segmentation fault)\n"
                            "error: test 'never_ends' crashed: SIGSEGV (segmentation fault)\n"
                            "stack backtrace:\n"))
        << run.err;
    EXPECT_EQ(run.status, 128 + SIGSEGV);
}

struct IsolatedCase {
    std::string name;
    std::string verdict;
    std::string note;  // the end of the case's section; empty for a pass
};

TEST(Isolation, EveryCaseGetsItsResultAndTheRunGoesOn) {
    // The failures at other files are checked on their own below. The limit
    // leaves the cases that crash time to write their backtraces on a loaded
    // machine; never_ends alone runs into it, and the run ending at all shows
    // that it was stopped rather than waited for.
    const auto run = run_crash({"--isolate", "--timeout", "5", "--test-threads=2", "--skip", "fails_"});

    const std::vector<IsolatedCase> table{
        {"aborts", "FAILED", "note: the test was ended by signal 6 (SIGABRT)\n"},
        {"crashes_in_a_long_name", "FAILED", "note: the test was ended by signal 11 (SIGSEGV)\n"},
        {"derefs_null", "FAILED", "note: the test was ended by signal 11 (SIGSEGV)\n"},
        {"exits_with_status_3", "FAILED", "note: the test ended the process with status 3\n"},
        {"never_ends", "FAILED", "note: the test ran past the 5-second time limit and was stopped\n"},
        {"overflows_the_stack", "FAILED", "note: the test was ended by signal 11 (SIGSEGV)\n"},
        {"passes", "ok", ""},
        // The child's printf output is captured, and the report follows it.
        {"printf_then_fails", "FAILED",
         "written with printf\n\nthread 'printf_then_fails' (TID) failed at " +
             fixture_position("TESTKIT_CHECK(value > 0)", "crash_cases.cpp") +
             ":\nassertion failed: value > 0\n  left: -1\n right: 0\nnote: run with `--backtrace` to print a stack "
             "trace of the failure\n"},
    };
    const std::string out = masked(run.out);
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_NE(out.find("test " + row.name + " ... " + row.verdict + "\n"), std::string::npos) << out;
        const std::string section = section_of(out, row.name);
        // The sanitizers end a process that faults their own way (status 1).
        const bool sanitizer_ends_it = sanitized && (row.name == "derefs_null" || row.name == "overflows_the_stack" ||
                                                     row.name == "crashes_in_a_long_name");
        EXPECT_TRUE(sanitizer_ends_it ? section.find("\nnote: the test ") != std::string::npos
                                      : section.ends_with(row.note))
            << section;
        if (row.note.empty()) {
            EXPECT_EQ(out.find("---- " + row.name + " stdout"), std::string::npos);
        }
    }
    // A crash inside a child is reported there, naming the case.
    EXPECT_TRUE(section_of(out, "derefs_null")
                    .starts_with("error: test 'derefs_null' crashed: SIGSEGV (segmentation fault)\n") ||
                sanitized)
        << out;
    EXPECT_NE(out.find("test result: FAILED. 1 passed; 7 failed; 0 ignored; 0 measured; 2 filtered out;"),
              std::string::npos);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 101);
}

// Isolation changes where a case runs, not what the run prints: for cases
// that neither crash nor write past the streams, every form, the list and
// the filters give what the in-process run gives.
TEST(Isolation, OutputFormsListsAndFiltersAreAsWithoutIt) {
    const std::vector<std::vector<std::string>> table{
        {"--test-threads=1", "--skip", "megabytes"},
        {"--test-threads=1", "--skip", "megabytes", "--format", "terse"},
        {"--test-threads=1", "--skip", "megabytes", "--format", "json"},
        {"--test-threads=1", "--skip", "megabytes", "--format", "junit"},
        {"--test-threads=1", "--list", "--skip", "megabytes"},
        {"--test-threads=1", "--shuffle-seed", "7", "passes", "fails"},
        {"--test-threads=1", "--include-ignored", "--exact", "ignored_with_reason", "check_fails"},
        {"--test-threads=1", "--nocapture", "--exact", "check_fails", "alpha_passes"},
        {"--test-threads=1", "--show-output", "--exact", "writes_output", "beta_passes"},
    };
    for (const auto& args : table) {
        SCOPED_TRACE(testing::PrintToString(args));
        const auto in_process = run_fixture(args);
        auto isolated_args = args;
        isolated_args.emplace_back("--isolate");
        const auto isolated = run_fixture(isolated_args);
        EXPECT_EQ(all_masked(isolated.out), all_masked(in_process.out));
        EXPECT_EQ(all_masked(isolated.err), all_masked(in_process.err));
        EXPECT_EQ(isolated.status, in_process.status);
    }
}

// What a child sends its parent is data: a file name made at run time or
// held in a shared library arrives as text, in or out of a child.
TEST(Isolation, AFailureAtAFileOutsideTheExecutableArrivesWhole) {
    const std::vector<std::pair<std::string, std::string>> table{
        {"fails_at_a_file_named_at_run_time",
         "failed at generated/while/the/case/runs/position.cpp:3:1:\nfailed at a file made at run time\n"},
        {"fails_in_a_library", "failed at library/held/in/the/library.cpp:5:2:\nfailed in a library\n"},
    };
    for (const auto& [name, report] : table) {
        for (const bool isolated : {false, true}) {
            SCOPED_TRACE(name + (isolated ? " --isolate" : ""));
            std::vector<std::string> args{"--exact", name};
            if (isolated) args.emplace_back("--isolate");
            const auto run = run_crash(args);
            EXPECT_NE(masked(run.out).find("\nthread '" + name + "' (TID) " + report), std::string::npos) << run.out;
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(run.status, 101);
        }
    }
}

// What a case leaves running (a daemon, a server) holds the case's
// descriptors: the case is still over when its process ends, within its
// time limit, and what it left is stopped with it.
TEST(Isolation, AProcessLeftBehindByACaseNeitherHoldsTheRunNorOutlivesIt) {
    const std::string pid_file =
        (std::filesystem::temp_directory_path() / ("testkit-left-" + std::to_string(::getpid()))).string();
    for (const auto& more : std::vector<std::vector<std::string>>{{}, {"--timeout", "2"}, {"--nocapture"}}) {
        SCOPED_TRACE(testing::PrintToString(more));
        std::vector<std::string> args{"HOSTILE_PID_FILE=" + pid_file, std::string(hostile_program), "--isolate",
                                      "--test-threads=1"};
        args.insert(args.end(), more.begin(), more.end());
        args.insert(args.end(), {"--exact", "leaves_a_process_behind"});
        const auto started = std::chrono::steady_clock::now();
        const auto run = run_program("/usr/bin/env", args);
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_NE(run.out.find("test leaves_a_process_behind ... ok\n"), std::string::npos) << run.out;
        EXPECT_EQ(run.status, 0) << run.err;
        // What it left sleeps for 30 s.
        EXPECT_LT(took, std::chrono::seconds(10));

        const int pid = std::stoi(read_file(pid_file));
        std::filesystem::remove(pid_file);
        // Gone, or a zombie left for whoever adopted it to reap.
        const auto gone = [pid] {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string text;
            std::getline(stat, text);
            const auto close = text.rfind(')');
            return !stat || (close != std::string::npos && text.substr(close + 2, 1) == "Z");
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!gone() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(gone()) << "process " << pid << " is still running";
        if (!gone()) ::kill(pid, SIGKILL);
    }
}

// A case may close any descriptor it did not open, the harness's own
// included: under --isolate its result still arrives, as it would without.
TEST(Isolation, ACaseThatClosesTheDescriptorsAbove2StillGivesItsResult) {
    for (const std::string name : {"closes_descriptors_above_2", "closes_descriptors_then_fails"}) {
        SCOPED_TRACE(name);
        const auto in_process = run_hostile({"--test-threads=1", "--exact", name});
        const auto isolated = run_hostile({"--isolate", "--test-threads=1", "--exact", name});
        EXPECT_EQ(all_masked(isolated.out), all_masked(in_process.out));
        EXPECT_EQ(isolated.err, in_process.err);
        EXPECT_EQ(isolated.status, in_process.status);
    }
    const auto passes = run_hostile({"--isolate", "--test-threads=1", "--exact", "closes_descriptors_above_2"});
    EXPECT_NE(passes.out.find("test closes_descriptors_above_2 ... ok\n"), std::string::npos) << passes.out;
    const auto fails = run_hostile({"--isolate", "--test-threads=1", "--exact", "closes_descriptors_then_fails"});
    EXPECT_NE(masked(fails.out).find("\nthread 'closes_descriptors_then_fails' (TID) failed at " +
                                     fixture_position("TESTKIT_CHECK(1 + 1 == 3)", "hostile_cases.cpp") +
                                     ":\nassertion failed: 1 + 1 == 3\n  left: 2\n right: 3\n"),
              std::string::npos)
        << fails.out;
}

Finished run_ended(const std::vector<std::string>& args) { return run_program(TESTKIT_ENDED_PROGRAM, args); }

const std::string hint = "note: run with `--backtrace` to print a stack trace of the failure\n";

// The report of the failed check `invocation` of ended_cases.cpp, as it
// follows a case's output.
std::string ended_report(const std::string& name, std::string_view invocation, std::string_view message) {
    return "\nthread '" + name + "' (TID) failed at " + fixture_position(invocation, "ended_cases.cpp") + ":\n" +
           std::string(message) + "\n";
}

// What a case that fails twice (ended_cases.cpp's fail_twice) records, the
// hint after the first when `with_hint`.
std::string failed_twice(const std::string& name, std::string_view second, bool with_hint) {
    return ended_report(name, "TESTKIT_SOFT_CHECK_EQ(1 + 1, 3)",
                        "assertion `left == right` failed\n  left: 2\n right: 3\n"
                        " where: left is `1 + 1`, right is `3`") +
           (with_hint ? hint : "") + ended_report(name, "TESTKIT_SOFT_FAIL(what)", second);
}

// In one process, the error that a case ended the process is followed by
// the failures the case recorded first, on its own thread or another of its
// threads; a crash's signal handler writes them as they were worded when
// they were recorded.
TEST(EndedProcess, InOneProcessACrashOrAnExitShowsTheFailuresRecordedFirst) {
    struct Ending {
        std::string name;
        std::string error;
        std::string second;
        int status;
    };
    const std::vector<Ending> table{
        {"crashes_after_soft_failures", "error: test 'crashes_after_soft_failures' crashed: SIGABRT (abort)\n",
         "soft failure before the crash", 128 + SIGABRT},
        {"exits_after_soft_failures", "error: test 'exits_after_soft_failures' ended the process (exit status 3)\n",
         "soft failure before the exit", 101},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const bool crashes = row.status != 101;
        if (crashes && sanitized) continue;  // the sanitizer's own handler reports fatal signals
        const auto run = run_ended({"--test-threads=1", "--exact", row.name});
        const std::string reports = row.error + failed_twice(row.name, row.second, false) + "\n";
        if (crashes) {
            EXPECT_TRUE(masked(run.err).starts_with(reports + "stack backtrace:\n")) << run.err;
        } else {
            EXPECT_EQ(masked(run.err), reports);
        }
        EXPECT_EQ(run.status, row.status);
    }
}

struct EndedCase {
    std::string name;
    std::string failures;  // the reports of the recorded failures
    std::string end;       // what the report says of the end; empty when it was as expected
    bool own_process;      // runs in a child process also without --isolate
};

// In a child process, each failure goes to the run as it is recorded: the
// case's report shows it before what ended the process, once, and a case
// that must end its process and does so after a failed check fails with it.
TEST(EndedProcess, TheFailuresAChildRecordedReachTheRunBeforeItsEnd) {
    const auto once = [](const std::string& name, std::string_view message) {
        return ended_report(name, "TESTKIT_SOFT_FAIL(\"" + std::string(message) + "\")", message) + hint;
    };
    const std::vector<EndedCase> table{
        {"crashes_after_soft_failures",
         failed_twice("crashes_after_soft_failures", "soft failure before the crash", true),
         "note: the test was ended by signal 6 (SIGABRT)\n", false},
        {"exits_after_soft_failures", failed_twice("exits_after_soft_failures", "soft failure before the exit", true),
         "note: the test ended the process with status 3\n", false},
        {"exits_as_expected_after_a_soft_failure",
         once("exits_as_expected_after_a_soft_failure", "soft failure before the expected exit"), "", true},
        {"aborts_as_expected_after_a_soft_failure",
         once("aborts_as_expected_after_a_soft_failure", "soft failure before the expected abort"), "", true},
        {"exits_otherwise_after_a_soft_failure",
         once("exits_otherwise_after_a_soft_failure", "soft failure before the other exit"),
         "note: the test was expected to exit with status 3, but it ended the process with status 4\n", true},
    };
    for (const auto& row : table) {
        for (const bool isolate : {false, true}) {
            if (!isolate && !row.own_process) continue;
            SCOPED_TRACE(row.name + (isolate ? " --isolate" : ""));
            std::vector<std::string> args{"--exact", row.name};
            if (isolate) args.emplace_back("--isolate");
            const auto run = run_ended(args);
            const std::string out = masked(run.out);
            EXPECT_NE(out.find("test " + row.name + " ... FAILED\n"), std::string::npos) << out;
            // A crash's report in the child names the case alone.
            const std::string section = section_of(out, row.name);
            EXPECT_TRUE(section.ends_with(row.failures + row.end)) << section;
            EXPECT_EQ(section.find(row.failures), section.rfind(row.failures)) << section;
            EXPECT_EQ(run.status, 101);
        }
    }
}

// `"file": ..., "line": ..., "column": ...` of a check of ended_cases.cpp.
std::string json_position(std::string_view invocation) {
    const std::string position = fixture_position(invocation, "ended_cases.cpp");
    const auto column_at = position.rfind(':');
    const auto line_at = position.rfind(':', column_at - 1);
    return "\"file\": \"" + position.substr(0, line_at) +
           "\", \"line\": " + position.substr(line_at + 1, column_at - line_at - 1) +
           ", \"column\": " + position.substr(column_at + 1);
}

TEST(EndedProcess, TheJsonFormListsTheRecordedFailuresBeforeTheEnd) {
    const auto check = [](std::string_view message, std::string_view invocation) {
        return R"({ "kind": "check", "message": ")" + std::string(message) + "\", " + json_position(invocation) +
               R"(, "notes": [] })";
    };
    const auto soft_fail = [&](std::string_view message) {
        return check(message, "TESTKIT_SOFT_FAIL(\"" + std::string(message) + "\")");
    };
    const std::vector<std::pair<std::string, std::string>> table{
        {"crashes_after_soft_failures",
         check(
             R"(assertion `left == right` failed\u000a  left: 2\u000a right: 3\u000a where: left is `1 + 1`, right is `3`)",
             "TESTKIT_SOFT_CHECK_EQ(1 + 1, 3)") +
             ", " + check("soft failure before the crash", "TESTKIT_SOFT_FAIL(what)") +
             R"json(, { "kind": "process_ended", "message": "the test was ended by signal 6 (SIGABRT)" })json"},
        {"exits_as_expected_after_a_soft_failure", soft_fail("soft failure before the expected exit")},
        {"exits_otherwise_after_a_soft_failure",
         soft_fail("soft failure before the other exit") +
             R"(, { "kind": "wrong_end", "message": "the test was expected to exit with status 3, but it ended )"
             R"(the process with status 4" })"},
    };
    for (const auto& [name, failures] : table) {
        SCOPED_TRACE(name);
        const auto run = run_ended({"--isolate", "--format", "json", "--exact", name});
        EXPECT_NE(run.out.find(R"("event": "failed", )"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(R"("failures": [)" + failures + "]"), std::string::npos) << run.out;
    }
}

TEST(Backtrace, AFailedCheckShowsTheCasesFunctionWithItsLineAndNoHarnessFrame) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--backtrace", "--exact", "printf_then_fails"},
             {"--backtrace", "--isolate", "--exact", "printf_then_fails"},
         }) {
        SCOPED_TRACE(testing::PrintToString(args));
        const auto run = run_crash(args);
        const auto frames = trace_of(run.out);
        // The helper that holds the check, then the case; with line tables
        // each with its line. Inlined (where a build inlines it) the helper
        // would have its short name only.
        ASSERT_EQ(frames.size(), line_tables ? 4U : 2U) << run.out;
        EXPECT_TRUE(frames[0].starts_with("   0: ") && frames[0].find("check_positive") != std::string::npos)
            << frames[0];
        const std::size_t case_frame = line_tables ? 2 : 1;
        EXPECT_EQ(frames[case_frame], "   1: crash::(anonymous namespace)::printf_then_fails()");
        if (line_tables) {
            EXPECT_TRUE(frames[1].ends_with(line_of("TESTKIT_CHECK(value > 0)"))) << frames[1];
            EXPECT_TRUE(frames[3].starts_with("             at ")) << frames[3];
            // Sanitizer instrumentation can move a call's return address to
            // another line of the case.
            EXPECT_TRUE(sanitized ? frames[3].find("tests/testkit/crash_cases.cpp:") != std::string::npos
                                  : frames[3].ends_with(line_of("check_positive(value);")))
                << frames[3];
        }
    }
    // =full keeps what was left out: the harness that threw and called.
    const auto full = run_crash({"--backtrace=full", "--exact", "printf_then_fails"});
    const auto frames = trace_of(full.out);
    EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [](const std::string& frame) {
        return frame.find(": testkit::detail::fail_with_details(") != std::string::npos;
    })) << full.out;
    EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [](const std::string& frame) {
        return frame.find("testkit::detail::CaseThread::thread_main") != std::string::npos;
    })) << full.out;
}

// A child resolves its own frames, shared libraries' included: its full
// trace is the one the same case shows in one process.
TEST(Backtrace, AnIsolatedTraceNamesTheFramesAsInOneProcess) {
    const auto in_process = trace_of(run_crash({"--backtrace=full", "--exact", "fails_in_a_library"}).out);
    const auto isolated = trace_of(run_crash({"--backtrace=full", "--isolate", "--exact", "fails_in_a_library"}).out);
    EXPECT_TRUE(std::any_of(in_process.begin(), in_process.end(), [](const std::string& frame) {
        return frame.find(": crash_library::call_through(") != std::string::npos;
    })) << testing::PrintToString(in_process);
    EXPECT_EQ(isolated, in_process);
}

}  // namespace
}  // namespace testkit_tests
