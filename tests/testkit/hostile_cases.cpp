// A suite of cases that treat the process badly: they end it or their own
// thread, fork it, leave the standard streams in a state of their own, close
// descriptors they did not open, or leave a process behind. The end-to-end
// tests run it with chosen cases, mostly on one worker. Positions of its
// checks are looked up in this file by the tests, so the check lines below
// each hold one unique marker text.
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "testkit/case.hpp"
#include "testkit/check.hpp"
#include "testkit/run.hpp"

// The cases end processes on purpose, a child forked by a case among them:
// what is still allocated then is no leak, and a leak report would change the
// child's exit status that a case checks. Read only by AddressSanitizer.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace hostile {
namespace {

TESTKIT_CASE(aborts, unit) { std::abort(); }

// Leaves every stream with other flags, precision, fill and width, and
// std::cout and std::cerr failed.
TESTKIT_CASE(breaks_the_streams, unit) {
    for (std::ostream* stream : {&std::cout, &std::cerr, &std::clog}) {
        stream->flags(std::ios::hex | std::ios::showbase | std::ios::uppercase);
        stream->precision(2);
        stream->fill('*');
        stream->width(9);
    }
    std::cout.setstate(std::ios::badbit);
    std::cerr.setstate(std::ios::failbit);
}

TESTKIT_CASE(check_fails, unit) { TESTKIT_CHECK(2 + 2 == 5); }

// As a case that starts a daemon does: every descriptor above the standard
// three closed, those the harness holds included.
TESTKIT_CASE(closes_descriptors_above_2, unit) {
    TESTKIT_CHECK(::close_range(3, ~0U, 0) == 0);
    std::cout << "closed\n";
}

TESTKIT_CASE(closes_descriptors_then_fails, unit) {
    TESTKIT_CHECK(::close_range(3, ~0U, 0) == 0);
    TESTKIT_CHECK(1 + 1 == 3);  // fails after closing
}

// Leaves the case's thread without returning and without a failed check.
TESTKIT_CASE(ends_its_thread, unit) {
    std::cout << "written before the end\n";
    pthread_exit(nullptr);
}

TESTKIT_CASE(exits_from_its_own_thread, unit) {
    std::thread([] { std::exit(0); }).join();
}

TESTKIT_CASE(exits_with_status_0, unit) { std::exit(0); }

TESTKIT_CASE(exits_with_status_7, unit) { std::exit(7); }

// A child process of the case's is its own: its status and what it writes
// to std::cout are not the harness's.
TESTKIT_CASE(forks_children, unit) {
    std::cout.flush();  // nothing of the parent's left for a child to write again
    const pid_t writer = ::fork();
    if (writer == 0) {
        std::cout << "written by the child\n";
        std::exit(3);
    }
    const pid_t crasher = ::fork();
    if (crasher == 0) std::abort();
    int status = 0;
    TESTKIT_CHECK(::waitpid(writer, &status, 0) == writer);
    TESTKIT_CHECK_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 3);  // writer's status
    TESTKIT_CHECK(::waitpid(crasher, &status, 0) == crasher);
    TESTKIT_CHECK_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : -1, SIGABRT);  // crasher's signal
}

// Points std::cout at a buffer that its failed check destroys.
TESTKIT_CASE(leaves_cout_redirected, unit) {
    std::ostringstream own;
    std::streambuf* const previous = std::cout.rdbuf(own.rdbuf());
    TESTKIT_FAIL("failing with std::cout redirected");
    std::cout.rdbuf(previous);
}

// Starts a process that keeps the case's descriptors and outlives the case,
// as a server started by a case would, and writes its pid to the file that
// HOSTILE_PID_FILE names.
TESTKIT_CASE(leaves_a_process_behind, unit) {
    const pid_t child = ::fork();
    TESTKIT_CHECK(child >= 0);
    if (child == 0) {
        // Bounded, so that a run that does not stop it is not left with it for long.
        ::sleep(30);
        ::_exit(0);
    }
    if (const char* path = std::getenv("HOSTILE_PID_FILE")) std::ofstream(path) << child << '\n';
}

TESTKIT_CASE(quick_exits, unit) { std::quick_exit(0); }

// A thread_local whose destructor throws, when the case's thread ends.
struct ThrowsWhenDestroyed {
    ~ThrowsWhenDestroyed() noexcept(false) { throw 1; }
};

TESTKIT_CASE(thread_local_destructor_throws, unit) {
    thread_local ThrowsWhenDestroyed throws;
    static_cast<void>(&throws);
}

TESTKIT_CASE(writes_numbers, unit) {
    std::cout << 255 << ' ' << 3.14159 << '\n';
    std::cerr << -7 << ' ' << 2.5 << '\n';
    std::clog << 'x' << 10 << '\n';
    TESTKIT_FAIL("showing what was written");
}

constexpr std::array registry{
    aborts_case,
    breaks_the_streams_case,
    check_fails_case,
    closes_descriptors_above_2_case,
    closes_descriptors_then_fails_case,
    ends_its_thread_case,
    exits_from_its_own_thread_case,
    exits_with_status_0_case,
    exits_with_status_7_case,
    forks_children_case,
    leaves_a_process_behind_case,
    leaves_cout_redirected_case,
    quick_exits_case,
    thread_local_destructor_throws_case,
    writes_numbers_case,
};
static_assert(testkit::is_sorted_and_unique(registry));

}  // namespace
}  // namespace hostile

int main(int argc, char** argv) { return testkit::run(testkit::arguments(argc, argv), hostile::registry); }
