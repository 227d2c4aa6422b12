// A suite whose cases fail each check form, fatal and non-fatal, for the
// end-to-end tests to compare the reports a user sees. Each failing check
// sits alone on its line, written exactly as the tests look it up.
#include <array>
#include <cmath>
#include <iostream>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "testkit/case.hpp"
#include "testkit/check.hpp"
#include "testkit/run.hpp"
#include "testkit/thread.hpp"

namespace check_forms {
namespace {

// A range that shows itself the same way whatever testkit::show makes of
// standard containers.
struct Numbers {
    std::vector<int> items;
    [[nodiscard]] auto begin() const { return items.begin(); }
    [[nodiscard]] auto end() const { return items.end(); }
    friend std::ostream& operator<<(std::ostream& out, const Numbers& numbers) {
        out << "{";
        for (std::size_t i = 0; i < numbers.items.size(); ++i) out << (i == 0 ? "" : ",") << numbers.items[i];
        return out << "}";
    }
};

int parse_digit(char c) {
    if (c < '0' || c > '9') throw std::invalid_argument("not a digit");
    return c - '0';
}

void fails_fatally() { TESTKIT_CHECK_EQ(1, 2); }

void check_in_a_called_function(int value) { TESTKIT_SOFT_CHECK_EQ(value, 7); }

}  // namespace

// Every form passing: none of them may fail when its condition holds.
TESTKIT_CASE(all_forms_pass, unit) {
    TESTKIT_SOFT_CHECK(true);
    TESTKIT_SOFT_CHECK_MSG(true, "never shown");
    TESTKIT_SOFT_CHECK_EQ(std::string("a"), "a");
    TESTKIT_CHECK_NE(1, 2);
    TESTKIT_SOFT_CHECK_NE("abc", "abd");
    TESTKIT_CHECK_LT(1, 2);
    TESTKIT_CHECK_LE(2, 2);
    TESTKIT_CHECK_GT(3, 2);
    TESTKIT_CHECK_GE(3, 3);
    TESTKIT_CHECK_NEAR(0.1 + 0.2, 0.3, 1e-12);
    TESTKIT_CHECK_NEAR(std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), 0.0);
    TESTKIT_CHECK_ULP(0.1 + 0.2, 0.3);
    TESTKIT_CHECK_ULPS(1.0F, std::nextafter(1.0F, 2.0F), 1);
    TESTKIT_CHECK_ULP(0.0, -0.0);
    TESTKIT_CHECK_THROWS_AS(parse_digit('x'), std::invalid_argument);
    TESTKIT_CHECK_THROWS_AS(parse_digit('x'), std::logic_error);
    TESTKIT_CHECK_THROWS_WITH(parse_digit('x'), std::invalid_argument, "not a digit");
    TESTKIT_CHECK_THROWS(parse_digit('x'));
    TESTKIT_CHECK_NOTHROW(parse_digit('4'));
    TESTKIT_CHECK_CONTAINS(std::string("haystack"), "st");
    TESTKIT_CHECK_CONTAINS("haystack", 'y');
    const Numbers one_two_three{{1, 2, 3}};
    TESTKIT_CHECK_CONTAINS(one_two_three, 2);
    TESTKIT_CHECK_STARTS_WITH(std::string_view("prefix-rest"), "prefix");
    TESTKIT_CHECK_ENDS_WITH("file.cpp", ".cpp");
    const Numbers with_twice_two{{1, 2, 2, 3}};
    TESTKIT_CHECK_SAME_ELEMENTS(with_twice_two, std::vector<int>({2, 3, 2, 1}));
}

TESTKIT_CASE(comparisons_fail, unit) {
    TESTKIT_SOFT_CHECK_NE(2 + 2, 4);
    TESTKIT_SOFT_CHECK_LT(std::string("b"), std::string("a"));
    TESTKIT_SOFT_CHECK_LE(3, 2);
    TESTKIT_SOFT_CHECK_GT(1.5, 2.5);
    TESTKIT_CHECK_GE('a', 'b');
}

TESTKIT_CASE(exceptions_fail, unit) {
    TESTKIT_SOFT_CHECK_THROWS_AS(parse_digit('x'), std::out_of_range);
    TESTKIT_SOFT_CHECK_THROWS_AS(parse_digit('5'), std::invalid_argument);
    TESTKIT_SOFT_CHECK_THROWS_WITH(parse_digit('x'), std::invalid_argument, "not a number");
    TESTKIT_SOFT_CHECK_THROWS(parse_digit('6'));
    TESTKIT_CHECK_NOTHROW(parse_digit('y'));
}

TESTKIT_CASE(expected_soft_failure, unit, testkit::expects_failure) { TESTKIT_SOFT_CHECK(1 == 2); }

// A failed fatal check inside the expression ends the case: the exception
// check neither takes it for the expression's exception nor reports.
TESTKIT_CASE(fatal_check_inside_throws, unit) {
    TESTKIT_SOFT_CHECK_THROWS(fails_fatally());
    std::cout << "not reached\n";
}

TESTKIT_CASE(floating_point_fails, unit) {
    TESTKIT_SOFT_CHECK_NEAR(1.0, 1.25, 0.125);
    TESTKIT_SOFT_CHECK_ULP(1.0, 1.000000000000002);
    TESTKIT_SOFT_CHECK_ULPS(1.0F, 1.0001F, 2);
    TESTKIT_SOFT_CHECK_NEAR(std::nan(""), 1.0, 1e300);
    TESTKIT_SOFT_CHECK_ULP(std::numeric_limits<double>::infinity(), std::numeric_limits<double>::max());
    TESTKIT_CHECK_NEAR(std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 1e308);
}

TESTKIT_CASE(notes_show_with_failures, unit) {
    const int round = 3;
    TESTKIT_CAPTURE(round);
    {
        TESTKIT_NOTE("reading " + std::string("input.txt"));
        check_in_a_called_function(round);
    }
    TESTKIT_CHECK(round == 4);
}

TESTKIT_CASE(soft_failures_then_fatal, unit) {
    std::cout << "start\n";
    TESTKIT_SOFT_CHECK_EQ(1 + 1, 3);
    TESTKIT_SOFT_CHECK_MSG(false, "a message of its own");
    std::cout << "still running";
    TESTKIT_CHECK(2 < 1);
    std::cout << "not reached\n";
}

TESTKIT_CASE(soft_failures_to_the_end, unit) {
    TESTKIT_SOFT_CHECK(1 > 2);
    TESTKIT_SOFT_FAIL("recorded, and the case goes on");
    std::cout << "reached the end\n";
}

TESTKIT_CASE(texts_and_ranges_fail, unit) {
    TESTKIT_SOFT_CHECK_CONTAINS(std::string("haystack"), "needle");
    TESTKIT_SOFT_CHECK_STARTS_WITH("prefix-rest", "rest");
    TESTKIT_SOFT_CHECK_ENDS_WITH(std::string_view("file.cpp"), ".hpp");
    const Numbers small{{1, 2, 3}};
    TESTKIT_SOFT_CHECK_CONTAINS(small, 4);
    const Numbers twice_two{{1, 2, 2}};
    const Numbers with_three{{2, 1, 3}};
    TESTKIT_CHECK_SAME_ELEMENTS(twice_two, with_three);
}

// Checks in threads the case starts: a non-fatal failure and a fatal one end
// up in the case's report, with the note in force where the thread started;
// the fatal one ends only its thread.
TESTKIT_CASE(threads_fail, unit) {
    TESTKIT_NOTE("in the threads");
    {
        testkit::Thread soft([] { TESTKIT_SOFT_CHECK_EQ(10, 11); });
    }
    {
        testkit::Thread fatal([] {
            TESTKIT_CHECK(false && "fatal in a thread");
            std::cout << "not reached\n";
        });
    }
    std::cout << "after the threads\n";
}

TESTKIT_CASE(thread_throws, unit) {
    testkit::Thread thrower([] { throw std::runtime_error("from a thread"); });
}

}  // namespace check_forms

namespace {

constexpr std::array registry{
    check_forms::all_forms_pass_case,
    check_forms::comparisons_fail_case,
    check_forms::exceptions_fail_case,
    check_forms::expected_soft_failure_case,
    check_forms::fatal_check_inside_throws_case,
    check_forms::floating_point_fails_case,
    check_forms::notes_show_with_failures_case,
    check_forms::soft_failures_then_fatal_case,
    check_forms::soft_failures_to_the_end_case,
    check_forms::texts_and_ranges_fail_case,
    check_forms::thread_throws_case,
    check_forms::threads_fail_case,
};
static_assert(testkit::is_sorted_and_unique(registry));

}  // namespace

int main(int argc, char** argv) { return testkit::run(testkit::arguments(argc, argv), registry); }
