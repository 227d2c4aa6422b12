// A suite of cases that record failures of non-fatal checks and then end
// their process: by a crash or an exit the harness did not ask for, or as
// they must (exits_with, killed_by), or otherwise. The end-to-end tests run
// it in one process and with --isolate. Each failing check's line holds a
// unique marker text, which the tests look up.
#include <array>
#include <csignal>
#include <cstdlib>

#include "testkit/case.hpp"
#include "testkit/check.hpp"
#include "testkit/run.hpp"
#include "testkit/thread.hpp"

// The cases end their process on purpose: what is still allocated then is
// no leak, and a leak report would change the exit status a case expects.
// Read only by AddressSanitizer.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace ended {
namespace {

// Two failures, the second on a thread of the case's own.
void fail_twice(const char* what) {
    TESTKIT_SOFT_CHECK_EQ(1 + 1, 3);  // the first recorded failure
    testkit::Thread([what] { TESTKIT_SOFT_FAIL(what); }).join();
}

TESTKIT_CASE(aborts_as_expected_after_a_soft_failure, unit, testkit::killed_by(SIGABRT)) {
    TESTKIT_SOFT_FAIL("soft failure before the expected abort");
    std::abort();
}

TESTKIT_CASE(crashes_after_soft_failures, unit) {
    fail_twice("soft failure before the crash");
    std::abort();
}

TESTKIT_CASE(exits_after_soft_failures, unit) {
    fail_twice("soft failure before the exit");
    std::exit(3);
}

TESTKIT_CASE(exits_as_expected_after_a_soft_failure, unit, testkit::exits_with(3)) {
    TESTKIT_SOFT_FAIL("soft failure before the expected exit");
    std::exit(3);
}

TESTKIT_CASE(exits_otherwise_after_a_soft_failure, unit, testkit::exits_with(3)) {
    TESTKIT_SOFT_FAIL("soft failure before the other exit");
    std::exit(4);
}

constexpr std::array registry{aborts_as_expected_after_a_soft_failure_case, crashes_after_soft_failures_case,
                              exits_after_soft_failures_case, exits_as_expected_after_a_soft_failure_case,
                              exits_otherwise_after_a_soft_failure_case};
static_assert(testkit::is_sorted_and_unique(registry));

}  // namespace
}  // namespace ended

int main(int argc, char** argv) { return testkit::run(testkit::arguments(argc, argv), ended::registry); }
