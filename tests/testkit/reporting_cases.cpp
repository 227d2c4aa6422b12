// A suite for the tests of what the harness writes: to a closed pipe (where a
// case may write too), and beside a notice of a slow case.
// Its cases register themselves; REPORTING_THREADS=fresh gives each a fresh
// thread (pooled workers otherwise), and REPORTING_NOTICE_MS=N mentions a
// case still running after N milliseconds instead of 60 seconds.
#include <pthread.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <thread>
#include <variant>

#include "testkit/case.hpp"
#include "testkit/check.hpp"
#include "testkit/internal/runner.hpp"
#include "testkit/run.hpp"

namespace reporting {

TESTKIT_CASE(a_passes, unit) {}

TESTKIT_CASE(b_fails, unit) { TESTKIT_CHECK_EQ(1 + 1, 3); }

TESTKIT_CASE(c_naps, unit) { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

// SIGPIPE as the run found it: the harness's own writes never block it.
TESTKIT_CASE(d_has_sigpipe_as_the_run_found_it, unit) {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    TESTKIT_CHECK(sigismember(&mask, SIGPIPE) == 0);
}

// Through std::cout and C stdio, both flushed on the case's thread: shown as
// it happens under --nocapture.
TESTKIT_CASE(f_writes_to_stdout, unit) {
    std::cout << "through std::cout" << std::endl;
    std::printf("through printf\n");
    std::fflush(stdout);
}

}  // namespace reporting

int main(int argc, char** argv) {
    const auto cases = testkit::registered_cases();
    if (!std::holds_alternative<std::vector<testkit::CaseEntry>>(cases)) return 101;
    testkit::detail::RunSettings settings{.environment = testkit::detail::read_environment(), .check_registry = false};
    const char* threads = std::getenv("REPORTING_THREADS");
    settings.threads = threads != nullptr && std::string_view(threads) == "fresh" ? testkit::CaseThreads::fresh
                                                                                  : testkit::CaseThreads::pooled;
    if (const char* notice = std::getenv("REPORTING_NOTICE_MS")) {
        settings.slow_case_notice = std::chrono::milliseconds(std::atoi(notice));
    }
    return testkit::detail::run_with(testkit::arguments(argc, argv), std::get<std::vector<testkit::CaseEntry>>(cases),
                                     settings);
}
