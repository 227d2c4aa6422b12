// What the end-to-end tests share: where the suites are and how their
// output is made comparable.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "process.hpp"
#include "testkit/case.hpp"

namespace testkit_tests {

using Finished = test_support::ProcessResult;

// Whether these tests (and the suites they run) are built with
// AddressSanitizer or ThreadSanitizer, whose runtimes catch fatal signals
// themselves and end the process their own way.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool sanitized = true;
#else
inline constexpr bool sanitized = false;
#endif
#else
inline constexpr bool sanitized = false;
#endif

enum class StdoutTo {
    pipe,         // collected into Finished::out
    dev_full,     // every write fails with ENOSPC
    closed_pipe,  // a pipe whose reading end is already closed
    closed,       // no standard output at all
};

Finished run_program(const std::string& program, const std::vector<std::string>& args,
                     StdoutTo stdout_to = StdoutTo::pipe);

constexpr std::string_view fixture_program = TESTKIT_FIXTURE_PROGRAM;
constexpr std::string_view stress_program = TESTKIT_STRESS_PROGRAM;
constexpr std::string_view hostile_program = TESTKIT_HOSTILE_PROGRAM;
constexpr std::string_view registered_program = TESTKIT_REGISTERED_PROGRAM;
constexpr std::string_view duplicate_program = TESTKIT_DUPLICATE_PROGRAM;
constexpr std::string_view tests_source_dir = TESTKIT_TESTS_SOURCE_DIR;
// What testkit_discover_cases runs, and ctest.
constexpr std::string_view discover_script = TESTKIT_DISCOVER_SCRIPT;
constexpr std::string_view cmake_command = TESTKIT_CMAKE_COMMAND;
constexpr std::string_view ctest_command = TESTKIT_CTEST_COMMAND;

Finished run_fixture(const std::vector<std::string>& args, StdoutTo stdout_to = StdoutTo::pipe);
Finished run_stress(const std::vector<std::string>& args);
Finished run_hostile(const std::vector<std::string>& args);

// `registry` run in this process by the harness with `args` (the program
// name first; by default one thread, so that the output has one order); its
// standard output and error kept apart.
Finished run_in_process(testkit::Registry registry,
                        const std::vector<std::string_view>& args = {"suite", "--test-threads=1"});

// A ctest directory of the tests testkit_discover_cases makes of the cases
// of `program`, each named `prefix` and the case's name; gone with the
// object.
class DiscoveredCases {
public:
    DiscoveredCases(std::string_view program, std::string_view prefix);
    ~DiscoveredCases();
    DiscoveredCases(const DiscoveredCases&) = delete;
    DiscoveredCases& operator=(const DiscoveredCases&) = delete;

    // The discovery script's run.
    [[nodiscard]] const Finished& discovery() const noexcept { return discovery_; }
    // ctest in the directory, with `args`.
    [[nodiscard]] Finished ctest(std::vector<std::string> args) const;
    // The line of ctest's output `output` that gives the verdict on `test`
    // (a whole name), or a note that none does.
    [[nodiscard]] static std::string verdict_line(std::string_view output, std::string_view test);

private:
    std::string directory_;
    Finished discovery_;
};

std::string read_file(const std::string& path);

// Each `opening DIGITS[.DIGITS] closing` replaced with `replacement`.
std::string replace_numbers(std::string_view text, std::string_view opening, std::string_view closing,
                            std::string_view replacement);

// Times and thread ids replaced by fixed text: `finished in T`, `<T>`,
// `(TID)`.
std::string masked(std::string text);

// Where `text` stands in the fixture source `source` (beside this file):
// for each line that holds it, the line's number (from 1) and its offset in
// the line (from 0).
struct SourcePlace {
    std::size_t line = 0;
    std::size_t offset = 0;
};
std::vector<SourcePlace> fixture_places(std::string_view text, std::string_view source);

// `FILE:LINE:COLUMN` of the check whose invocation is `invocation` in a
// fixture's source (beside this file), as the harness reports it for this
// compiler.
std::string fixture_position(std::string_view invocation, std::string_view source = "fixture_cases.cpp");

// `FILE:LINE:COLUMN` of the name of the fixture's case `name` (defined with
// `macro`), as its entry records it.
std::string fixture_case_position(std::string_view name, std::string_view source = "fixture_cases.cpp",
                                  std::string_view macro = "TESTKIT_CASE");

std::vector<std::string> lines_of(std::string_view text);

}  // namespace testkit_tests
