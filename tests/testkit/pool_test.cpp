// Cases on pooled workers: named, captured and attributed as on fresh
// threads, with what a case leaves on its worker put back before the next;
// and cli_parse, which keeps a fresh thread per case.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support.hpp"

namespace testkit_tests {
namespace {

Finished run_pool(const std::vector<std::string>& args) { return run_program(TESTKIT_POOL_PROGRAM, args); }
Finished run_fresh(const std::vector<std::string>& args) { return run_program(TESTKIT_FRESH_PROGRAM, args); }

struct Told {
    std::string thread;   // its id
    int cases_on_it = 0;  // the cases its thread has run, this one included
};

// What each case told of its thread, by the case's name, from its
// `NAME on thread TID, its case N` line.
std::map<std::string, Told> threads_told(const std::string& out) {
    std::map<std::string, Told> told;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // A report line may come before the case's own on the same line.
        const auto on = line.find(" on thread ");
        const auto its = line.find(", its case ", on);
        if (on == std::string::npos || its == std::string::npos) continue;
        const auto name_start = line.find_last_of(" \n", on - 1);
        const std::string name = line.substr(name_start == std::string::npos ? 0 : name_start + 1,
                                             on - (name_start == std::string::npos ? 0 : name_start + 1));
        const std::string thread = line.substr(on + 11, its - on - 11);
        told[name] = {thread, std::stoi(line.substr(its + 11))};
    }
    return told;
}

// One worker, the given cases in turn, what passing cases wrote shown.
std::vector<std::string> on_one_worker(std::vector<std::string> names) {
    std::vector<std::string> args{"--test-threads=1", "--show-output", "--exact"};
    args.insert(args.end(), names.begin(), names.end());
    return args;
}

TEST(Pool, CasesFollowOneAnotherOnOneWorkerEachNamedAfterItsCaseAndCaptured) {
    const auto run = run_pool(on_one_worker({"a_first", "b_second_has_a_longer_name"}));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // The names are checked inside the cases; their lines are captured, so
    // shown in the successes section only.
    EXPECT_NE(run.out.find("---- a_first stdout ----\na_first on thread "), std::string::npos) << run.out;
    auto told = threads_told(run.out);
    ASSERT_EQ(told.size(), 2U) << run.out;
    EXPECT_EQ(told["a_first"].thread, told["b_second_has_a_longer_name"].thread) << run.out;
    EXPECT_EQ(told["b_second_has_a_longer_name"].cases_on_it, 2) << run.out;  // its thread_local lived on
}

TEST(Pool, FreshThreadsAreTheSuitesOtherChoice) {
    const auto run = run_fresh(on_one_worker({"a_first", "b_second_has_a_longer_name"}));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    auto told = threads_told(run.out);
    ASSERT_EQ(told.size(), 2U) << run.out;
    EXPECT_NE(told["a_first"].thread, told["b_second_has_a_longer_name"].thread) << run.out;
    EXPECT_EQ(told["b_second_has_a_longer_name"].cases_on_it, 1) << run.out;
}

TEST(Pool, EachCaseStartsWithTheSignalMaskOfTheRun) {
    const auto run = run_pool(on_one_worker({"c_blocks_a_signal", "d_has_the_signals_of_the_run"}));
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    auto told = threads_told(run.out);
    ASSERT_EQ(told.size(), 2U) << run.out;
    EXPECT_EQ(told["c_blocks_a_signal"].thread, told["d_has_the_signals_of_the_run"].thread) << run.out;
}

// The case's end of the worker is its failure; the next case gets a new worker.
TEST(Pool, ACaseThatEndsItsWorkerFailsAndTheRunGoesOnOnAnother) {
    const auto run = run_pool(on_one_worker({"a_first", "e_ends_its_thread", "e_then_another"}));
    EXPECT_EQ(run.status, 101) << run.out << run.err;
    EXPECT_NE(run.out.find("test e_ends_its_thread ... FAILED"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("note: the test ended its own thread without returning"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("test e_then_another ... ok"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("2 passed; 1 failed"), std::string::npos) << run.out;
    auto told = threads_told(run.out);
    ASSERT_EQ(told.size(), 3U) << run.out;
    EXPECT_EQ(told["a_first"].thread, told["e_ends_its_thread"].thread) << run.out;
    EXPECT_NE(told["e_ends_its_thread"].thread, told["e_then_another"].thread) << run.out;
    EXPECT_EQ(told["e_then_another"].cases_on_it, 1) << run.out;
}

// Several workers take the cases themselves and say them through one queue:
// each case is said once, started before finished, also the one that ends
// its worker (which the run's own thread says) and those of the worker that
// replaces it; the totals count them all.
TEST(Pool, SeveralWorkersSayEveryCaseOnceAndInOrder) {
    for (const char* workers : {"2", "3", "8"}) {
        SCOPED_TRACE(workers);
        const auto run = run_pool(
            {std::string("--test-threads=") + workers, "--format", "json", "--skip", "f_crashes", "--skip", "g_exits"});
        EXPECT_EQ(run.status, 101) << run.out << run.err;
        for (const std::string name : {"a_first", "b_second_has_a_longer_name", "c_blocks_a_signal",
                                       "d_has_the_signals_of_the_run", "e_ends_its_thread", "e_then_another"}) {
            const std::string started = R"({ "type": "test", "event": "started", "name": ")" + name + "\" }\n";
            const std::string finished = R"({ "type": "test", "name": ")" + name + R"(", "event": ")";
            const auto start = run.out.find(started);
            ASSERT_NE(start, std::string::npos) << name << "\n" << run.out;
            EXPECT_EQ(run.out.find(started, start + 1), std::string::npos) << name << "\n" << run.out;
            const auto end = run.out.find(finished);
            ASSERT_NE(end, std::string::npos) << name << "\n" << run.out;
            EXPECT_LT(start, end) << name << "\n" << run.out;
            EXPECT_EQ(run.out.find(finished, end + 1), std::string::npos) << name << "\n" << run.out;
        }
        EXPECT_NE(run.out.find(R"("event": "failed", "passed": 5, "failed": 1,)"), std::string::npos) << run.out;
    }
}

// With --fail-fast, no case starts once a failure is said: on one worker
// the case after the failing one never starts.
TEST(Pool, AFailureStopsTheWorkersWithFailFast) {
    const auto run =
        run_pool({"--test-threads=1", "--fail-fast", "--exact", "a_first", "e_ends_its_thread", "e_then_another"});
    EXPECT_EQ(run.status, 101) << run.out << run.err;
    EXPECT_NE(run.out.find("test e_ends_its_thread ... FAILED"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("e_then_another"), std::string::npos) << run.out;
}

// A crash or an exit names the case that runs on the worker, not one that
// ran there before; a worker between cases runs none.
TEST(Pool, ACrashOrAnExitIsTheCaseOnTheWorkerNow) {
    const auto crashed = run_pool({"--test-threads=2", "--exact", "a_first", "f_crashes"});
    EXPECT_EQ(crashed.status, 128 + SIGSEGV) << crashed.err;
    EXPECT_NE(crashed.err.find("error: test 'f_crashes' crashed: SIGSEGV"), std::string::npos) << crashed.err;
    EXPECT_EQ(crashed.err.find("a_first"), std::string::npos) << crashed.err;
    EXPECT_EQ(crashed.err.find("outside the tests"), std::string::npos) << crashed.err;

    const auto exited = run_pool(on_one_worker({"a_first", "g_exits"}));
    EXPECT_EQ(exited.status, 101) << exited.err;
    EXPECT_NE(exited.err.find("error: test 'g_exits' ended the process (exit status 3)"), std::string::npos)
        << exited.err;
}

// The last process id the kernel gave out in this namespace (threads take
// them too).
long last_pid() {
    std::ifstream loadavg("/proc/loadavg");
    std::string field;
    for (int i = 0; i < 5; ++i) loadavg >> field;
    return std::stol(field);
}

long pid_max() {
    std::ifstream file("/proc/sys/kernel/pid_max");
    long max = 0;
    file >> max;
    return max;
}

// cli_parse starts a fresh thread per case: each takes an id of its own. Other
// processes on the machine can only add to the count.
TEST(Pool, CliParseStartsAFreshThreadPerCase) {
    const long before = last_pid();
    const auto run = run_program(CLI_PARSE_PROGRAM, {"--test-threads=1"});
    const long after = last_pid();
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    ASSERT_NE(run.out.find("test result: ok. 43 passed"), std::string::npos) << run.out;
    const long given = (after - before + pid_max()) % pid_max();
    EXPECT_GE(given, 1 + 43) << "ids given out while cli_parse ran its 43 cases";
}

}  // namespace
}  // namespace testkit_tests
