// One line of each check form, all passing. Every TESTKIT_CHECK_* form
// ends the case when it fails; its TESTKIT_SOFT_CHECK_* twin records the
// failure and lets the case go on.
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "testkit/case.hpp"
#include "testkit/check.hpp"
#include "testkit/thread.hpp"
#include "words.hpp"

TESTKIT_CASE(each_check_form, unit) {
    const std::string text = "one two three";
    const std::vector<int> counts{3, 1, 2};

    TESTKIT_CHECK(words::count(text) == 3U);  // a failure shows both values
    TESTKIT_SOFT_CHECK_MSG(!text.empty(), "the text is empty");
    TESTKIT_SOFT_CHECK_EQ(words::count(text), 3U);
    TESTKIT_CHECK_NE(words::count(text), 0U);
    TESTKIT_CHECK_LT(words::count("one"), words::count(text));
    TESTKIT_CHECK_LE(words::count(""), 0U);
    TESTKIT_SOFT_CHECK_GT(text.size(), 3U);
    TESTKIT_SOFT_CHECK_GE(counts.size(), 3U);

    TESTKIT_CHECK_NEAR(std::sqrt(2.0) * std::sqrt(2.0), 2.0, 1e-12);
    TESTKIT_CHECK_ULP(0.1 + 0.2, 0.3);
    TESTKIT_SOFT_CHECK_ULPS(1.0F / 3.0F * 3.0F, 1.0F, 1);

    TESTKIT_CHECK_THROWS_AS(std::vector<int>().at(1), std::out_of_range);
    TESTKIT_CHECK_THROWS_WITH(throw std::runtime_error("no words"), std::runtime_error, "no words");
    TESTKIT_SOFT_CHECK_THROWS(throw 1);
    TESTKIT_CHECK_NOTHROW(words::count(text));

    TESTKIT_CHECK_CONTAINS(text, "two");
    TESTKIT_CHECK_STARTS_WITH(text, "one");
    TESTKIT_SOFT_CHECK_ENDS_WITH(text, 'e');
    TESTKIT_CHECK_CONTAINS(counts, 2);
    TESTKIT_CHECK_SAME_ELEMENTS(counts, (std::vector<int>{1, 2, 3}));
}

// A failed check inside the scope also shows `note: counting "a b"` and
// `note: expected := 2`, here as in the functions it calls.
TESTKIT_CASE(notes_for_failures, unit) {
    const std::string text = "a b";
    const unsigned expected = 2;
    TESTKIT_NOTE("counting \"" + text + "\"");
    TESTKIT_CAPTURE(expected);
    TESTKIT_CHECK_EQ(words::count(text), expected);
}

// Checks in a testkit::Thread count for the case that started it.
TESTKIT_CASE(checks_in_a_thread, unit) {
    testkit::Thread worker([] { TESTKIT_SOFT_CHECK_EQ(words::count("in a thread"), 3U); });
    worker.join();
}
