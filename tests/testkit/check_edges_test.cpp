// The edges of the check forms, outside any case: there a non-fatal check
// has no case to record for and fails as a fatal one does, so failure_of
// sees both flavours.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "case_failure.hpp"
#include "testkit/check.hpp"
#include "testkit/internal/case_runner.hpp"
#include "testkit/thread.hpp"

namespace testkit_tests {
namespace {

using test_support::failure_of;

constexpr double infinity = std::numeric_limits<double>::infinity();
const double nan = std::nan("");

TEST(CheckEdges, UlpDistanceCountsRepresentableNumbers) {
    struct Case {
        double left;
        double right;
        std::uint64_t distance;
    };
    const double one_up = std::nextafter(1.0, 2.0);
    const double smallest = std::numeric_limits<double>::denorm_min();
    const std::vector<Case> cases{
        {1.0, 1.0, 0},
        {0.0, -0.0, 0},
        {1.0, one_up, 1},
        {one_up, 1.0, 1},
        {smallest, -smallest, 2},  // across zero
        {1.0, std::nextafter(one_up, 2.0), 2},
        {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), 0xFFDFFFFFFFFFFFFEU},
    };
    for (const auto& [left, right, distance] : cases) {
        EXPECT_EQ(testkit::detail::ulp_distance(left, right), distance) << left << " " << right;
    }
    EXPECT_EQ(testkit::detail::ulp_distance(1.0F, std::nextafter(1.0F, 0.0F)), 1U);
}

// NaN is near nothing, an infinity only itself, whatever the tolerance.
TEST(CheckEdges, NearAndUlpRefuseNanAndOtherInfinities) {
    struct Case {
        double left;
        double right;
        bool near;
    };
    const std::vector<Case> cases{
        {nan, nan, false},
        {nan, 1.0, false},
        {infinity, infinity, true},
        {-infinity, -infinity, true},
        {infinity, -infinity, false},
        {infinity, 1e308, false},
        {1.0, 1.0 + 1e-15, true},
    };
    for (const auto& test : cases) {
        // Not a structured binding: clang 14 cannot capture one.
        const double left = test.left;
        const double right = test.right;
        EXPECT_EQ(!failure_of([&] { TESTKIT_CHECK_NEAR(left, right, infinity); }), test.near) << left << " " << right;
        EXPECT_EQ(!failure_of([&] { TESTKIT_SOFT_CHECK_ULPS(left, right, 1000); }), test.near) << left << " " << right;
    }
    EXPECT_FALSE(failure_of([] { TESTKIT_CHECK_NEAR(1, 3, 2); }));  // whole numbers too
    EXPECT_TRUE(failure_of([] { TESTKIT_CHECK_NEAR(1.0, 1.5, 0.4); }));
}

TEST(CheckEdges, NearRefusesAToleranceThatIsNoLimit) {
    for (const double tolerance : {-1.0, nan}) {
        const auto failure = failure_of([&] { TESTKIT_CHECK_NEAR(1.0, 1.0, tolerance); });
        ASSERT_TRUE(failure);
        EXPECT_TRUE(failure->message().starts_with("the tolerance of TESTKIT_CHECK_NEAR must be a number >= 0"))
            << failure->message();
    }
}

// A C string beside a string literal is compared by its text, never its
// address.
TEST(CheckEdges, ComparisonsOfCStringsWithLiteralsUseTheirTexts) {
    const std::string abc = "abc";
    const char* null_text = nullptr;
    EXPECT_FALSE(failure_of([&] { TESTKIT_CHECK_LT(null_text, ""); }));
    EXPECT_TRUE(failure_of([&] { TESTKIT_CHECK_NE(abc.c_str(), "abc"); }));
    EXPECT_FALSE(failure_of([&] { TESTKIT_CHECK_GE("abd", abc.c_str()); }));
}

TEST(CheckEdges, SameElementsCountsEachElement) {
    const std::vector<int> twice_one{1, 1, 2};
    const std::vector<int> once_one{1, 2, 2};
    const auto failure = failure_of([&] { TESTKIT_SOFT_CHECK_SAME_ELEMENTS(twice_one, once_one); });
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->message().ends_with("\n  only in left: 1\n  only in right: 2")) << failure->message();
    EXPECT_FALSE(failure_of([&] { TESTKIT_CHECK_SAME_ELEMENTS(std::vector<int>{}, std::vector<long>{}); }));
    EXPECT_FALSE(failure_of([&] { TESTKIT_CHECK_SAME_ELEMENTS(twice_one, (std::vector<long>{2, 1, 1})); }));
}

TEST(CheckEdges, TextChecksTakeCharsAndRefuseNullTexts) {
    const char* null_text = nullptr;
    EXPECT_FALSE(failure_of([] { TESTKIT_CHECK_ENDS_WITH("path/", '/'); }));
    EXPECT_TRUE(failure_of([] { TESTKIT_CHECK_STARTS_WITH("path/", '/'); }));
    EXPECT_TRUE(failure_of([&] { TESTKIT_CHECK_CONTAINS(null_text, ""); }));
    EXPECT_FALSE(failure_of([] { TESTKIT_CHECK_CONTAINS("anything", ""); }));
}

// A failed fatal check inside the expression is the check's failure, not an
// exception of the expression's, for every exception check.
TEST(CheckEdges, ExceptionChecksLetAFailedCheckThrough) {
    const auto fails = [] { TESTKIT_FAIL("the inner check"); };
    const std::vector<std::optional<testkit::CaseFailure>> failures{
        failure_of([&] { TESTKIT_SOFT_CHECK_THROWS(fails()); }),
        failure_of([&] { TESTKIT_SOFT_CHECK_NOTHROW(fails()); }),
        failure_of([&] { TESTKIT_SOFT_CHECK_THROWS_AS(fails(), std::exception); }),
        failure_of([&] { TESTKIT_SOFT_CHECK_THROWS_WITH(fails(), std::exception, "x"); }),
    };
    for (const auto& failure : failures) {
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message(), "the inner check");
    }
}

TEST(CheckEdges, ExceptionChecksNameThrownTypesThatAreNoStdException) {
    struct Odd {};
    const auto failure = failure_of([] { TESTKIT_CHECK_NOTHROW(throw Odd{}); });
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->message().starts_with("expected `throw Odd{}` not to throw, but it threw testkit_tests::"))
        << failure->message();
    EXPECT_TRUE(failure->message().ends_with("Odd")) << failure->message();
    const auto text = failure_of([] { TESTKIT_CHECK_THROWS_AS(throw std::string("words"), int); });
    ASSERT_TRUE(text);
    EXPECT_EQ(text->message(), "expected `throw std::string(\"words\")` to throw int, but it threw std::string: words");
}

// A note's message is made only when a failure shows it, and then as its
// variables are at the failure.
TEST(CheckEdges, NotesAreBuiltOnlyForAFailure) {
    int built = 0;
    int step = 1;
    const auto note_text = [&] {
        ++built;
        return "step " + std::to_string(step);
    };
    TESTKIT_NOTE(note_text());
    TESTKIT_CHECK(step == 1);
    TESTKIT_SOFT_CHECK_EQ(step, 1);
    EXPECT_EQ(built, 0);
    step = 2;
    const auto failure = failure_of([] { TESTKIT_FAIL("failed"); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->notes(), std::vector<std::string>{"step 2"});
    EXPECT_EQ(built, 1);
}

TEST(CheckEdges, NotesNestAndEndWithTheirScope) {
    const std::string name = "in";
    TESTKIT_CAPTURE(name);
    {
        TESTKIT_NOTE("inner");
        TESTKIT_NOTE("innermost");
        EXPECT_EQ(failure_of([] { TESTKIT_FAIL("x"); })->notes(),
                  (std::vector<std::string>{"name := \"in\"", "inner", "innermost"}));
    }
    EXPECT_EQ(failure_of([] { TESTKIT_FAIL("x"); })->notes(), std::vector<std::string>{"name := \"in\""});
}

// Another thread has notes of its own: a std::thread none of this one's, a
// testkit::Thread those in force where it was started.
TEST(CheckEdges, ThreadsTakeOverNotesOnlyThroughTestkitThread) {
    TESTKIT_NOTE("outer");
    std::vector<std::string> plain;
    std::thread([&] {
        TESTKIT_NOTE("own");
        plain = testkit::detail::current_notes();
    }).join();
    EXPECT_EQ(plain, std::vector<std::string>{"own"});
    std::vector<std::string> inherited;
    {
        testkit::Thread thread([&] {
            TESTKIT_NOTE("own");
            inherited = testkit::detail::current_notes();
        });
    }
    EXPECT_EQ(inherited, (std::vector<std::string>{"outer", "own"}));
}

// Inside a case's context, a non-fatal check records and returns; a
// testkit::Thread stops a fatal one at its top and records it too.
TEST(CheckEdges, NonFatalChecksRecordIntoTheCasesSink) {
    testkit::detail::FailureSink sink;
    {
        const testkit::detail::CheckScope scope({.sink = &sink, .inherited_notes = nullptr});
        TESTKIT_SOFT_CHECK(1 == 2);
        TESTKIT_SOFT_CHECK_GT(1, 2);
        testkit::Thread thread([] {
            TESTKIT_CHECK_EQ(3, 4);
            ADD_FAILURE() << "a failed fatal check must end the thread";
        });
    }
    const auto failures = sink.take();
    ASSERT_EQ(failures.size(), 3U);
    EXPECT_EQ(failures[0].message(), "assertion failed: 1 == 2");
    EXPECT_EQ(failures[1].message(), "assertion `left > right` failed\n  left: 1\n right: 2");
    EXPECT_EQ(failures[2].message(), "assertion `left == right` failed\n  left: 3\n right: 4");
    // Outside the scope a non-fatal check has no case again.
    EXPECT_TRUE(failure_of([] { TESTKIT_SOFT_CHECK(false); }));
}

}  // namespace
}  // namespace testkit_tests
