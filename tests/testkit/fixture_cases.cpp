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

std::string as_text(int value) { return std::to_string(value); }

struct NotAnException {};

}  // namespace

TESTKIT_CASE(alpha_passes, unit) { TESTKIT_CHECK(1 + 1 == 2); }

TESTKIT_CASE(beta_passes, integration) { TESTKIT_CHECK_EQ(6 * 7, 42, as_text); }

TESTKIT_CASE(check_eq_fails, unit) {
    std::cout << "comparing\n";
    TESTKIT_CHECK_EQ(2 + 2, 5, as_text);
}

TESTKIT_CASE(check_fails, unit) {
    std::cout << "before the check\n";
    TESTKIT_CHECK(1 + 1 == 3);
    std::cout << "after the check\n";
}

TESTKIT_CASE(expected_failure_happens, unit) { TESTKIT_FAIL("this failure is expected"); }

TESTKIT_CASE(expected_failure_missing, unit) {}

TESTKIT_CASE(ignored_with_reason, unit) { TESTKIT_FAIL("an ignored case must not run"); }

int returns_status() {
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

constexpr testkit::CaseEntry expecting_failure(testkit::CaseEntry entry) {
    entry.expects_failure = true;
    return entry;
}

constexpr testkit::CaseEntry ignoring(testkit::CaseEntry entry, std::string_view reason) {
    entry.ignored = true;
    entry.ignore_reason = reason;
    return entry;
}

constexpr testkit::CaseEntry status_entry(
    testkit::SourcePosition where = testkit::SourcePosition::current()) {
    return {.name = "returns_status",
            .ignored = false,
            .ignore_reason = std::nullopt,
            .source = where.file,
            .first_line = where.line,
            .first_column = where.column,
            .last_line = where.line,
            .last_column = where.column,
            .expects_failure = false,
            .kind = testkit::CaseKind::unit,
            .run = &returns_status};
}

constexpr std::array registry{
    alpha_passes_case,
    beta_passes_case,
    check_eq_fails_case,
    check_fails_case,
    expecting_failure(expected_failure_happens_case),
    expecting_failure(expected_failure_missing_case),
    ignoring(ignored_with_reason_case, "needs a network"),
    status_entry(),
    throws_runtime_error_case,
    throws_unknown_case,
    writes_megabytes_case,
    writes_output_case,
};
static_assert(testkit::is_sorted_and_unique(registry));

}  // namespace
}  // namespace fixture

int main(int argc, char** argv) {
    return testkit::run(testkit::arguments(argc, argv), fixture::registry);
}
