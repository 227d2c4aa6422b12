// A suite whose cases register themselves, run on pooled workers
// (run_registered's default), or on a fresh thread each when built with
// FRESH_THREADS. Each case tells its thread's id and how many cases that
// thread has run, and checks that the thread bears its name. The pool's
// tests pick cases with --exact and run them on one worker, so that they
// follow one another on one thread.
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include "testkit/case.hpp"
#include "testkit/check.hpp"
#include "testkit/run.hpp"

namespace pool {
namespace {

// Lives on to the next case on a pooled worker.
thread_local int cases_on_this_thread = 0;

std::string name_of_this_thread() {
    std::ifstream comm("/proc/self/task/" + std::to_string(::gettid()) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

void tell(std::string_view case_name) {
    ++cases_on_this_thread;
    std::cout << case_name << " on thread " << ::gettid() << ", its case " << cases_on_this_thread << '\n';
    // What the OS keeps of the name: 15 bytes.
    TESTKIT_CHECK_EQ(name_of_this_thread(), std::string(case_name.substr(0, 15)));
    std::array<char, 16> name{};
    TESTKIT_CHECK_EQ(pthread_getname_np(pthread_self(), name.data(), name.size()), 0);
    TESTKIT_CHECK_EQ(std::string(name.data()), name_of_this_thread());
}

bool blocked(int signal) {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, signal) == 1;
}

}  // namespace

TESTKIT_CASE(a_first, unit) { tell("a_first"); }

TESTKIT_CASE(b_second_has_a_longer_name, unit) { tell("b_second_has_a_longer_name"); }

TESTKIT_CASE(c_blocks_a_signal, unit) {
    tell("c_blocks_a_signal");
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &usr1, nullptr);
    TESTKIT_CHECK(blocked(SIGUSR1));
}

// After c_blocks_a_signal on the same worker.
TESTKIT_CASE(d_has_the_signals_of_the_run, unit) {
    tell("d_has_the_signals_of_the_run");
    TESTKIT_CHECK(!blocked(SIGUSR1));
}

TESTKIT_CASE(e_ends_its_thread, unit) {
    tell("e_ends_its_thread");
    pthread_exit(nullptr);
}

TESTKIT_CASE(e_then_another, unit) { tell("e_then_another"); }

TESTKIT_CASE(f_crashes, unit) {
    tell("f_crashes");
    // Long enough for a case started beside it to be over.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::raise(SIGSEGV);
}

TESTKIT_CASE(g_exits, unit) {
    tell("g_exits");
    std::exit(3);
}

}  // namespace pool

int main(int argc, char** argv) {
#ifdef FRESH_THREADS
    return testkit::run_registered(testkit::arguments(argc, argv), testkit::CaseThreads::fresh);
#else
    return testkit::run_registered(testkit::arguments(argc, argv));
#endif
}
