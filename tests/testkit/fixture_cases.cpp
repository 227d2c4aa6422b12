// A small suite whose console output the end-to-end tests compare whole.
// Positions of its checks are looked up in this file by the tests, so the
// check lines below each hold one unique marker text.
#include <array>
#include <iostream>
#include <stdexcept>
#include <string>

#include "testkit/case.hpp"
#include "testkit/check.hpp"
#include "testkit/run.hpp"

namespace fixture {
namespace {

struct NotAnException {};

}  // namespace

TESTKIT_CASE(alpha_passes, unit) { TESTKIT_CHECK(1 + 1 == 2); }

TESTKIT_CASE(beta_passes, integration) { TESTKIT_CHECK_EQ(6 * 7, 42); }

TESTKIT_CASE(check_eq_fails, unit) {
    std::cout << "comparing\n";
    TESTKIT_CHECK_EQ(2 + 2, 5);
}

TESTKIT_CASE(check_fails, unit) {
    std::cout << "before the check\n";
    TESTKIT_CHECK(1 + 1 == 3);
    std::cout << "after the check\n";
}

TESTKIT_CASE(expected_failure_happens, unit, testkit::expects_failure) { TESTKIT_FAIL("this failure is expected"); }

TESTKIT_CASE(expected_failure_missing, unit, testkit::expects_failure) {}

TESTKIT_CASE(ignored_with_reason, unit, testkit::ignored("needs a network")) {
    TESTKIT_FAIL("an ignored case must not run");
}

TESTKIT_STATUS_CASE(returns_status, unit) {
    std::cout << "returning 3";
    return 3;
}

TESTKIT_CASE(throws_runtime_error, unit) { throw std::runtime_error("the disk is on fire"); }

TESTKIT_CASE(throws_unknown, unit) { throw NotAnException{}; }

// Exactly 4 MiB: 65536 lines of 64 bytes, numbered so that a loss shows.
TESTKIT_CASE(writes_megabytes, unit) {
    for (int i = 0; i < 65536; ++i) {
        std::string line = "line " + std::to_string(i);
        line.resize(63, '.');
        std::cout << line << '\n';
    }
}

// Bytes that JSON and XML must escape: quote, backslash, markup, a control
// character, a tab, and a byte that is not UTF-8.
TESTKIT_CASE(writes_output, unit) {
    std::cout << "to stdout \"quoted\" \\ <tag> & done\n";
    std::cerr << "to stderr\t\x01 \xff end\n";
    std::clog << "to clog";
    TESTKIT_FAIL("failing to show the output");
}

namespace {

constexpr std::array registry{
    alpha_passes_case,
    beta_passes_case,
    check_eq_fails_case,
    check_fails_case,
    expected_failure_happens_case,
    expected_failure_missing_case,
    ignored_with_reason_case,
    returns_status_case,
    throws_runtime_error_case,
    throws_unknown_case,
    writes_megabytes_case,
    writes_output_case,
};
static_assert(testkit::is_sorted_and_unique(registry));

}  // namespace
}  // namespace fixture

int main(int argc, char** argv) { return testkit::run(testkit::arguments(argc, argv), fixture::registry); }
