// What the harness writes, however the cases are scheduled: a closed output
// ends the run with an error that says what was being written, and a case
// still running is mentioned once.
#include <gtest/gtest.h>

#include <csignal>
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
}

}  // namespace
}  // namespace testkit_tests::reporting
