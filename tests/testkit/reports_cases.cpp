// A suite whose cases fail in the ways the reports must show: a comparison
// inside TESTKIT_CHECK with both values, the expressions of a check's two
// operands, an exception that escapes its case. Built twice: with the standard messages and with the classic
// ones (CLASSIC_MESSAGES), which keep the earlier wording. Each failing
// check sits alone on its line, written exactly as the tests look it up.
#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "testkit/case.hpp"
#include "testkit/check.hpp"
#include "testkit/run.hpp"

namespace reports {
namespace {

struct Opaque {  // nothing to show it with
    int value;
    bool operator==(const Opaque&) const = default;
};

int calls = 0;
int counted(int value) {
    ++calls;
    return value;
}

}  // namespace

TESTKIT_CASE(decomposed_comparisons, unit) {
    const int count = 3;
    const unsigned expected = 4U;
    const std::string word = "alpha";
    TESTKIT_SOFT_CHECK(count == expected);
    TESTKIT_SOFT_CHECK(word != "alpha");
    TESTKIT_SOFT_CHECK(-1 > 1U);
    TESTKIT_SOFT_CHECK(count + 1 <= 2);
    TESTKIT_SOFT_CHECK(Opaque{1} == Opaque{2});
    TESTKIT_SOFT_CHECK(counted(5) < counted(5));
    TESTKIT_CHECK_EQ(calls, 2);  // each operand once
    const std::unique_ptr<int> none;
    TESTKIT_SOFT_CHECK(none && *none == 1);
    TESTKIT_SOFT_CHECK(!word.empty() == false);
    TESTKIT_CHECK(word.size() >= 6);
}

TESTKIT_CASE(operand_expressions, unit) {
    const int count = 3;
    const std::vector<int> numbers{1, 2};
    TESTKIT_SOFT_CHECK_NE(count, 3);
    TESTKIT_SOFT_CHECK_SAME_ELEMENTS(numbers, (std::vector<int>{2}));
    TESTKIT_CHECK_EQ(count * 2, 7);
}

namespace {

void reads_the_file(const std::string& name) {
    TESTKIT_NOTE("reading " + name);
    throw std::runtime_error("no such file");
}

}  // namespace

// Escapes where the notes of two scopes are in force, after a check passed.
TESTKIT_CASE(exception_escapes, unit) {
    const int round = 2;
    TESTKIT_CAPTURE(round);
    TESTKIT_CHECK(round > 0);
    reads_the_file("input.txt");
}

// The first exception is caught and the case goes on: the second, which
// escapes, was thrown where no note was in force.
TESTKIT_CASE(exception_escapes_after_one_caught, unit) {
    try {
        TESTKIT_NOTE("in the first attempt");
        throw std::runtime_error("first");
    } catch (const std::runtime_error&) {}
    TESTKIT_CHECK_EQ(1 + 1, 2);
    throw std::logic_error("second");
}

// Before any check, with no note: the report has nothing to add.
TESTKIT_CASE(exception_escapes_at_once, unit) { throw 7; }

namespace {

constexpr std::array registry{
    decomposed_comparisons_case,    exception_escapes_case,   exception_escapes_after_one_caught_case,
    exception_escapes_at_once_case, operand_expressions_case,
};
static_assert(testkit::is_sorted_and_unique(registry));

}  // namespace
}  // namespace reports

int main(int argc, char** argv) {
#ifdef CLASSIC_MESSAGES
    return testkit::run(testkit::arguments(argc, argv), reports::registry, {.messages = testkit::Messages::classic});
#else
    return testkit::run(testkit::arguments(argc, argv), reports::registry);
#endif
}
