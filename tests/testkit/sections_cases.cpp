// A suite of cases with sections (nested leaves run each from the top, a
// leaf that fails beside leaves that pass, a leaf never reached, names with
// the characters that filters and ctest treat specially), typed cases, and
// cases with descriptions, suites and tags. Its cases register themselves.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "testkit/case.hpp"
#include "testkit/check.hpp"
#include "testkit/run.hpp"

namespace sections {

// Each leaf starts from the set-up: a leaf that saw another's changes
// would find the wrong size.
TESTKIT_CASE(stack_grows, unit) {
    std::vector<int> stack{1, 2};
    TESTKIT_SECTION("push") {
        stack.push_back(3);
        TESTKIT_CHECK_EQ(stack.size(), 3U);
        TESTKIT_SECTION("then pop") {
            stack.pop_back();
            TESTKIT_CHECK_EQ(stack.size(), 2U);
        }
        TESTKIT_SECTION("then clear") {
            stack.clear();
            TESTKIT_CHECK(stack.empty());
        }
    }
    TESTKIT_SECTION("pop") {
        stack.pop_back();
        TESTKIT_CHECK_EQ(stack.size(), 1U);
    }
}

// The first leaf fails at once, the second records a failure and goes on,
// the third passes: each is reported as a case of its own.
TESTKIT_CASE(parse, unit) {
    const int parsed = 7;
    TESTKIT_SECTION("empty input") {
        TESTKIT_SECTION("with spaces") { TESTKIT_CHECK_EQ(parsed, 8); }
        TESTKIT_SECTION("with tabs") {
            TESTKIT_SOFT_CHECK_EQ(parsed, 9);
            TESTKIT_CHECK_EQ(parsed, 7);
        }
    }
    TESTKIT_SECTION("sign: -1 * x") { TESTKIT_CHECK_EQ(-parsed, -7); }
}

// A leaf behind a condition that never holds tested nothing. Not a
// constant: code under a constant false condition is dropped by the
// compiler, sections and all.
TESTKIT_CASE(unreached, unit) {
    bool never = false;
    if (never) {
        TESTKIT_SECTION("hidden") { TESTKIT_CHECK(true); }
    }
    TESTKIT_SECTION("shown") { TESTKIT_CHECK(!never); }
}

TESTKIT_CASE(plain, unit) { TESTKIT_CHECK(true); }

struct Widget {
    int size = 0;
};

}  // namespace sections

template <>
inline constexpr std::string_view testkit::type_label<sections::Widget> = "widget";

namespace sections {

// Only std::string's default is empty: the other types pass, each a case.
TESTKIT_TYPED_CASE(defaults, unit, (int, std::string, std::map<int, std::uint8_t>, Widget)) {
    const TestType made{};
    if constexpr (std::is_same_v<TestType, std::string>) {
        TESTKIT_CHECK_EQ(made, "not empty");
    } else {
        TESTKIT_CHECK(sizeof(made) > 0);
    }
}

// Grouped by suite and tags; the first fails, to show its description.
constexpr auto parsing = testkit::suite("parsing");
constexpr auto decimal = testkit::description("Parse a decimal integer argument");

TESTKIT_CASE(grouped_decimal, unit, decimal, parsing, testkit::tags("fast")) { TESTKIT_CHECK_EQ(std::stoi("12"), 13); }

TESTKIT_CASE(grouped_hex, unit, parsing, testkit::tags("fast", "hex")) {
    TESTKIT_CHECK_EQ(std::stoi("ff", nullptr, 16), 255);
}

TESTKIT_CASE(grouped_fetch, unit, testkit::suite("network"), testkit::tags("slow", "net; \"remote\"")) {
    TESTKIT_CHECK(true);
}

TESTKIT_CASE(grouped_alone, unit) { TESTKIT_CHECK(true); }

#if defined(TWO_SECTIONS_OF_ONE_NAME)
// Two leaves of one name would be one case run twice: the suite is refused.
TESTKIT_CASE(twice, unit) {
    TESTKIT_SECTION("same") { TESTKIT_CHECK(true); }
    TESTKIT_SECTION("same") { TESTKIT_CHECK(true); }
}
#endif

}  // namespace sections

int main(int argc, char** argv) { return testkit::run_registered(testkit::arguments(argc, argv)); }
