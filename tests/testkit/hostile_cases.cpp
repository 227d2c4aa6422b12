// A suite of cases that treat the process badly: they end it, leave the
// standard streams in a state of their own, close descriptors they did not
// open, or leave a process behind. The end-to-end tests run it with
// one worker and chosen cases. Positions of its checks are looked up in this
// file by the tests, so the check lines below each hold one unique marker text.
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

#include "testkit/case.hpp"
#include "testkit/check.hpp"
#include "testkit/run.hpp"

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

TESTKIT_CASE(exits_from_its_own_thread, unit) {
    std::thread([] { std::exit(0); }).join();
}

TESTKIT_CASE(exits_with_status_0, unit) { std::exit(0); }

TESTKIT_CASE(exits_with_status_7, unit) { std::exit(7); }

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
    exits_from_its_own_thread_case,
    exits_with_status_0_case,
    exits_with_status_7_case,
    leaves_a_process_behind_case,
    quick_exits_case,
    writes_numbers_case,
};
static_assert(testkit::is_sorted_and_unique(registry));

}  // namespace
}  // namespace hostile

int main(int argc, char** argv) { return testkit::run(testkit::arguments(argc, argv), hostile::registry); }
