// What the harness writes, however the cases are scheduled: a closed output
// ends the run with an error that says what was being written, a case still
// running is mentioned once, and a case that ends the process leaves the
// results of the cases that finished before it in the output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support.hpp"

namespace testkit_tests::reporting {
namespace {

// A way of scheduling the cases: the suite's choice of threads and the
// options that shape the run.
struct Scheduling {
    std::string threads;  // fresh or pooled
    std::vector<std::string> options;
};

std::string described(const Scheduling& scheduling) {
    std::string text = scheduling.threads;
    for (const auto& option : scheduling.options) text += " " + option;
    return text;
}

// Fresh threads and the pool, with one worker and several, capturing or not,
// and each case in a child process.
std::vector<Scheduling> every_scheduling() {
    std::vector<Scheduling> all;
    for (const std::string threads : {"fresh", "pooled"}) {
        for (const std::string workers : {"1", "2", "4"}) {
            all.push_back({threads, {"--test-threads=" + workers}});
            all.push_back({threads, {"--test-threads=" + workers, "--nocapture"}});
        }
        all.push_back({threads, {"--test-threads=2", "--isolate"}});
        all.push_back({threads, {"--test-threads=1", "--isolate", "--nocapture"}});
    }
    return all;
}

Finished run_reporting(const std::vector<std::string>& variables, const std::vector<std::string>& args,
                       StdoutTo stdout_to = StdoutTo::pipe) {
    std::vector<std::string> command{"-u", "XML_OUTPUT_FILE", "-u", "REPORTING_NOTICE_MS"};
    command.insert(command.end(), variables.begin(), variables.end());
    command.emplace_back(TESTKIT_REPORTING_PROGRAM);
    command.insert(command.end(), args.begin(), args.end());
    return run_program("/usr/bin/env", command, stdout_to);
}

// A results file of the test's own, removed at the end.
struct TemporaryResults {
    std::string path =
        (std::filesystem::temp_directory_path() / ("testkit-reporting-" + std::to_string(::getpid()) + ".xml"))
            .string();
    TemporaryResults() = default;
    TemporaryResults(const TemporaryResults&) = delete;
    TemporaryResults& operator=(const TemporaryResults&) = delete;
    ~TemporaryResults() { std::filesystem::remove(path); }
};

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

TEST(Reporting, AClosedOutputEndsTheRunWithAnErrorSayingWhatWasWritten) {
    // The run starts no case after a failed write: alone, the case that
    // writes to standard output itself (under --nocapture, to the closed pipe)
    // runs in every way of scheduling.
    for (const std::vector<std::string>& cases :
         {std::vector<std::string>{"a_passes", "b_fails", "c_naps"}, std::vector<std::string>{"f_writes_to_stdout"}}) {
        for (const auto& scheduling : every_scheduling()) {
            SCOPED_TRACE(described(scheduling) + " " + cases.front());
            std::vector<std::string> args = scheduling.options;
            args.emplace_back("--exact");
            args.insert(args.end(), cases.begin(), cases.end());
            const auto run = run_reporting({"REPORTING_THREADS=" + scheduling.threads}, args, StdoutTo::closed_pipe);
            EXPECT_EQ(run.status, 101) << run.err;
            EXPECT_EQ(occurrences(run.err, "error: io error when writing the results: Broken pipe\n"), 1U) << run.err;
            EXPECT_EQ(run.err.find("listing tests"), std::string::npos) << run.err;
        }
    }
}

TEST(Reporting, EveryCaseStartsWithTheSignalMaskOfTheRun) {
    for (const auto& scheduling : every_scheduling()) {
        SCOPED_TRACE(described(scheduling));
        std::vector<std::string> args = scheduling.options;
        args.insert(args.end(), {"--exact", "a_passes", "d_has_sigpipe_as_the_run_found_it"});
        const auto run = run_reporting({"REPORTING_THREADS=" + scheduling.threads}, args);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
    }
}

// With one case selected there is one slot, but several workers: the notice
// comes from another thread than the results.
TEST(Reporting, ACaseStillRunningIsMentionedOnceInEveryWayOfScheduling) {
    const std::string notice = "test c_naps has been running for over 0.00 seconds\n";
    for (const std::string threads : {"fresh", "pooled"}) {
        for (const std::vector<std::string>& cases :
             {std::vector<std::string>{"c_naps"}, std::vector<std::string>{"a_passes", "b_fails", "c_naps"}}) {
            std::vector<std::string> args{"--test-threads=4", "--exact"};
            args.insert(args.end(), cases.begin(), cases.end());
            SCOPED_TRACE(threads + " " + std::to_string(cases.size()));
            const auto run = run_reporting({"REPORTING_THREADS=" + threads, "REPORTING_NOTICE_MS=1"}, args);
            EXPECT_EQ(run.status, cases.size() == 1 ? 0 : 101) << run.out << run.err;
            EXPECT_EQ(occurrences(run.out, notice), 1U) << run.out;
            EXPECT_LT(run.out.find(notice), run.out.find("test c_naps ... ok\n")) << run.out;
        }
    }

    // The document of XML_OUTPUT_FILE holds results only: the notice is the
    // console's alone.
    const TemporaryResults results;
    const auto with_file =
        run_reporting({"REPORTING_THREADS=pooled", "REPORTING_NOTICE_MS=1", "XML_OUTPUT_FILE=" + results.path},
                      {"--test-threads=4", "--exact", "c_naps"});
    EXPECT_EQ(with_file.status, 0) << with_file.err;
    EXPECT_EQ(occurrences(with_file.out, notice), 1U) << with_file.out;
    EXPECT_EQ(with_file.err, "");
    EXPECT_EQ(read_file(results.path).find("has been running"), std::string::npos);
}

// What each form shows of e_ends_its_thread's result.
struct ResultShown {
    std::string form;
    std::string result;
};

const std::vector<ResultShown> result_in_each_form{
    {"pretty", "test e_ends_its_thread ... FAILED\n"},
    {"json", R"({ "type": "test", "name": "e_ends_its_thread", "event": "failed", )"},
    // Its mark alone on the line of marks.
    {"terse", "running 2 tests\nF"},
};

// A case that ends the process waits until e_ends_its_thread's thread is
// gone, its result on its way to the output (on fresh threads, in the run's
// hands; on the pool, queued by the run's own thread for the workers), and
// ends the process at once: the result is written first, in every form.
TEST(Reporting, ACaseThatEndsTheProcessLeavesTheFinishedCasesInTheOutput) {
    const TemporaryResults results;
    for (const std::string threads : {"fresh", "pooled"}) {
        for (const std::string ending : {"z_exits", "z_crashes"}) {
            if (ending == "z_crashes" && sanitized) continue;
            const std::vector<std::string> selected{"--test-threads=2", "--include-ignored", "--exact",
                                                    "e_ends_its_thread", ending};
            const auto check_ending = [&](const Finished& run) {
                if (ending == "z_exits") {
                    EXPECT_EQ(run.status, 101);
                    EXPECT_NE(run.err.find("error: test 'z_exits' ended the process (exit status 0)\n"),
                              std::string::npos)
                        << run.err;
                } else {
                    EXPECT_EQ(run.status, 128 + SIGSEGV);
                    EXPECT_TRUE(run.err.starts_with("error: test 'z_crashes' crashed: SIGSEGV")) << run.err;
                }
            };
            const std::vector<std::string> variables{"REPORTING_THREADS=" + threads};
            for (const auto& [form, result] : result_in_each_form) {
                SCOPED_TRACE(threads + " " + ending + " " + form);
                std::vector<std::string> args = selected;
                args.push_back("--format=" + form);
                const auto run = run_reporting(variables, args);
                check_ending(run);
                EXPECT_NE(run.out.find(result), std::string::npos) << run.out;
            }

            // The document of XML_OUTPUT_FILE is written whole or not at
            // all: the console shows the result, the file keeps the last
            // document.
            SCOPED_TRACE(threads + " " + ending + " XML_OUTPUT_FILE");
            const std::string previous = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites/>\n";
            std::ofstream(results.path) << previous;
            const auto with_file =
                run_reporting({"REPORTING_THREADS=" + threads, "XML_OUTPUT_FILE=" + results.path}, selected);
            check_ending(with_file);
            EXPECT_NE(with_file.out.find(result_in_each_form.front().result), std::string::npos) << with_file.out;
            EXPECT_EQ(read_file(results.path), previous);
        }
    }
}

}  // namespace
}  // namespace testkit_tests::reporting
