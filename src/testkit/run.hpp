// The entry point of a suite executable:
//
//     int main(int argc, char** argv) {
//         return testkit::run(testkit::arguments(argc, argv), my_suite::registry);
//     }
//
// or, for a suite whose cases register themselves (no table to keep):
//
//     int main(int argc, char** argv) {
//         return testkit::run_registered(testkit::arguments(argc, argv));
//     }
//
// `run` parses the harness's options (see README.md beside this file or
// `--help`), runs the selected cases each on a fresh thread (or on pooled
// workers: see CaseThreads and SuiteSettings), and returns the
// exit status: 0 when every case passed (or for --list / --help), 101 when a
// case failed, an option was malformed, or writing the list or the results
// failed. It writes to file descriptors 1 and 2. It reads the sharding
// variables TEST_TOTAL_SHARDS, TEST_SHARD_INDEX and TEST_SHARD_STATUS_FILE,
// XML_OUTPUT_FILE, a file to write the junit document to as well, and
// TESTKIT_FAIL_ON_UNMATCHED_FILTER (as --fail-on-unmatched-filter when 1).
// While cases run, a case that calls std::exit or std::quick_exit ends the
// process with status 101 and a line on stderr naming it.
//
// Each case starts with std::cout, std::cerr and std::clog formatted and in
// the error state as the run found them, and the run leaves them so.
//
// Capture: while a case runs, what its own thread writes to std::cout,
// std::cerr and std::clog is kept for the report instead of being shown.
// Output written with printf/puts, straight to the file descriptors, or from
// threads the case starts itself is NOT captured. Because the capture swaps
// the standard streams' buffers for the run, two runs must not overlap in
// one process.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "testkit/case.hpp"

namespace testkit {

// How a suite's cases get their threads. Either way each case runs on a
// thread named after it, its output captured, a crash or an exit in it
// attributed to it.
enum class CaseThreads {
    // A fresh thread per case: nothing of one case's thread lives on into
    // another's.
    fresh,
    // A fixed set of worker threads, one per --test-threads, each renamed
    // after the case it runs: much less to pay per case, but a thread_local
    // object lives on into the next case on the same worker, and thread
    // identifiers repeat.
    pooled,
};

// How the harness words its messages where an earlier wording differs.
enum class Messages {
    // Each says what the run was doing: `error: io error when writing the
    // results: ...`, `... when listing tests: ...`, `... when writing the
    // usage text: ...`, `... when opening the log file: PATH: ...`.
    standard,
    // As in earlier versions, for a suite whose contract fixes them: any
    // failure to write the console or the --logfile is `error: io error when
    // listing tests: ...` (naming the log file, for that); a failed
    // TESTKIT_CHECK(a == b) says `assertion failed: a == b` without the
    // values, and a failed TESTKIT_CHECK_EQ and kin leave out the operands'
    // expressions; a filter that matches no case gets no warning, and
    // TESTKIT_FAIL_ON_UNMATCHED_FILTER is not read.
    classic,
};

// A suite's choices for its run. Each has a default, so a suite names only
// what it changes:
//
//     return testkit::run(testkit::arguments(argc, argv), registry,
//                         {.messages = testkit::Messages::classic});
struct SuiteSettings {
    // Unset: a fresh thread per case for `run`, pooled workers for
    // `run_registered`.
    std::optional<CaseThreads> threads = std::nullopt;
    Messages messages = Messages::standard;
};

// The command line as views; they stay valid as long as argv does.
[[nodiscard]] std::vector<std::string_view> arguments(int argc, char** argv);

// args[0] is the program path; the rest are options and name filters.
[[nodiscard]] int run(std::span<const std::string_view> args, Registry registry,
                      CaseThreads threads = CaseThreads::fresh);
[[nodiscard]] int run(std::span<const std::string_view> args, Registry registry, const SuiteSettings& settings);

// `run` over registered_cases(), on pooled workers unless told otherwise; two
// cases of one name end it with status 101.
[[nodiscard]] int run_registered(std::span<const std::string_view> args, CaseThreads threads = CaseThreads::pooled);
[[nodiscard]] int run_registered(std::span<const std::string_view> args, const SuiteSettings& settings);

}  // namespace testkit
