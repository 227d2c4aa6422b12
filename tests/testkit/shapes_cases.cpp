// A suite of every case shape: table cases, fixtures, cases that skip
// themselves, cases that must end their process, and one that fails only on
// its third round. Its cases register themselves.
#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <ostream>
#include <stdexcept>

#include "testkit/case.hpp"
#include "testkit/check.hpp"
#include "testkit/run.hpp"

// Some cases end their process on purpose: what is still allocated then is
// no leak, and a leak report would change the exit status they expect. Read
// only by AddressSanitizer.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace shapes {

struct Sum {
    int left;
    int right;
    int total;
};

std::ostream& operator<<(std::ostream& out, const Sum& sum) {
    return out << sum.left << " + " << sum.right << " = " << sum.total;
}

// The second row is wrong on purpose; the third has no label.
constexpr std::array sums{testkit::row("small", Sum{1, 2, 3}), testkit::row("wrong", Sum{2, 2, 5}),
                          testkit::row("", Sum{0, 0, 0})};

TESTKIT_TABLE_CASE(adds, unit, sums) { TESTKIT_CHECK_EQ(row.left + row.right, row.total); }

constexpr std::array squares{0, 1, 4};

TESTKIT_TABLE_CASE(square_roots, unit, squares, testkit::ignored("slow")) { TESTKIT_CHECK(row >= 0); }

// Says where it is in its life, on the thread that makes and ends it.
struct Journal {
    int value = 41;
    Journal() { std::cout << "set up\n"; }
    void tear_down() { std::cout << "tear down\n"; }
    ~Journal() { std::cout << "destroyed\n"; }
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;
};

TESTKIT_FIXTURE_CASE(fixture_body_fails, unit, Journal) {
    std::cout << "body\n";
    TESTKIT_CHECK_EQ(fixture.value, 42);
}

TESTKIT_FIXTURE_CASE(fixture_passes, unit, Journal) {
    std::cout << "body\n";
    TESTKIT_CHECK_EQ(fixture.value + 1, 42);
}

struct CheckInSetUp {
    CheckInSetUp() { TESTKIT_CHECK_EQ(1 + 1, 3); }
};

TESTKIT_FIXTURE_CASE(fixture_set_up_fails, unit, CheckInSetUp) { std::cout << "the body ran\n"; }

struct ThrowInSetUp {
    ThrowInSetUp() { throw std::runtime_error("no scratch space"); }
};

TESTKIT_FIXTURE_CASE(fixture_set_up_throws, unit, ThrowInSetUp) { std::cout << "the body ran\n"; }

struct CheckInTearDown {
    void tear_down() { TESTKIT_FAIL("left a file behind"); }
};

TESTKIT_FIXTURE_CASE(fixture_tear_down_fails, unit, CheckInTearDown) { std::cout << "body\n"; }

TESTKIT_CASE(skips_itself, unit) {
    std::cout << "looked for a network\n";
    TESTKIT_SKIP("no network here");
    TESTKIT_FAIL("ran past its skip");
}

TESTKIT_CASE(skips_though_expected_to_fail, unit, testkit::expects_failure) { TESTKIT_SKIP("not today"); }

// A case that failed a check before it skipped itself failed: the skip
// does not hide the failure.
TESTKIT_CASE(failed_then_skipped, unit) {
    TESTKIT_SOFT_CHECK_EQ(1 + 1, 3);
    TESTKIT_SKIP("too late");
}

TESTKIT_CASE(end_aborts, unit, testkit::killed_by(SIGABRT)) { std::abort(); }

TESTKIT_CASE(end_exits_3, unit, testkit::exits_with(3)) { std::exit(3); }

TESTKIT_CASE(end_wanted_3_got_4, unit, testkit::exits_with(3)) { std::exit(4); }

TESTKIT_CASE(end_wanted_3_got_abort, unit, testkit::exits_with(3)) { std::abort(); }

TESTKIT_CASE(end_wanted_3_returned, unit, testkit::exits_with(3)) {}

TESTKIT_CASE(end_wanted_abort_check_failed, unit, testkit::killed_by(SIGABRT)) { TESTKIT_CHECK_EQ(1, 2); }

TESTKIT_CASE(end_wanted_abort_got_3, unit, testkit::killed_by(SIGABRT)) { std::exit(3); }

TESTKIT_CASE(end_wanted_abort_skipped, unit, testkit::killed_by(SIGABRT)) { TESTKIT_SKIP("no abort today"); }

// Passes twice, then fails: state kept across the rounds of one run.
TESTKIT_CASE(round_three_fails, unit) {
    static std::atomic<int> rounds{0};
    TESTKIT_CHECK(++rounds < 3);
}

}  // namespace shapes

int main(int argc, char** argv) { return testkit::run_registered(testkit::arguments(argc, argv)); }
