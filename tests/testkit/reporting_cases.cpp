// A suite for the tests of what the harness writes: to a closed pipe (where a
// case may write too), beside a notice of a slow case, and when a case ends
// the process while other results are still on their way.
// Its cases register themselves; REPORTING_THREADS=fresh gives each a fresh
// thread (pooled workers otherwise), and REPORTING_NOTICE_MS=N mentions a
// case still running after N milliseconds instead of 60 seconds.
#include <pthread.h>

#include <atomic>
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
namespace {

// Threads that ran a marking case and are gone. A thread's thread_local
// objects are destroyed after the run has its case's result.
std::atomic<int> marked_threads_gone{0};

struct GoneWithItsThread {
    GoneWithItsThread() = default;
    GoneWithItsThread(const GoneWithItsThread&) = delete;
    GoneWithItsThread& operator=(const GoneWithItsThread&) = delete;
    ~GoneWithItsThread() { marked_threads_gone.fetch_add(1); }
    void mark() const noexcept {}
};

thread_local GoneWithItsThread marker;

// Until the thread of e_ends_its_thread is gone: its result is then the
// run's, not yet written out; the caller ends the process right after.
void wait_for_the_marked_thread() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (marked_threads_gone.load() < 1 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
}

}  // namespace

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

TESTKIT_CASE(e_ends_its_thread, unit) {
    marker.mark();
    pthread_exit(nullptr);
}

TESTKIT_CASE(z_crashes, unit, testkit::ignored("ends the process")) {
    wait_for_the_marked_thread();
    std::raise(SIGSEGV);
}

TESTKIT_CASE(z_exits, unit, testkit::ignored("ends the process")) {
    wait_for_the_marked_thread();
    std::exit(0);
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
