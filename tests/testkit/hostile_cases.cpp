// A suite of cases that treat the process badly: they end it, or leave the
// standard streams in a state of their own. The end-to-end tests run it with
// one worker and chosen cases. Positions of its checks are looked up in this
// file by the tests, so the check lines below each hold one unique marker text.
#include <array>
#include <cstdlib>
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

TESTKIT_CASE(exits_from_its_own_thread, unit) {
    std::thread([] { std::exit(0); }).join();
}

TESTKIT_CASE(exits_with_status_0, unit) { std::exit(0); }

TESTKIT_CASE(exits_with_status_7, unit) { std::exit(7); }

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
    exits_from_its_own_thread_case,
    exits_with_status_0_case,
    exits_with_status_7_case,
    quick_exits_case,
    writes_numbers_case,
};
static_assert(testkit::is_sorted_and_unique(registry));

}  // namespace
}  // namespace hostile

int main(int argc, char** argv) { return testkit::run(testkit::arguments(argc, argv), hostile::registry); }
