// How failed checks show values: containers, optionals, enums and texts of
// several lines need nothing from the suite, and a type of the suite's own is
// shown its way through a specialization of testkit::Show, inside containers
// too. The expected failure below fails as its comment shows; `--exact
// a_failure_shows_where_the_lists_differ --nocapture` prints it.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testkit/case.hpp"
#include "testkit/check.hpp"
#include "words.hpp"

namespace shown {

struct Tally {
    std::string word;
    int times;
    bool operator==(const Tally&) const = default;
};

enum class Mood { calm, busy };

}  // namespace shown

template <>
struct testkit::Show<shown::Tally> {
    std::string operator()(const shown::Tally& tally) const {
        return testkit::show(tally.word) + " x" + std::to_string(tally.times);
    }
};

TESTKIT_CASE(values_show_without_help, unit) {
    TESTKIT_CHECK_EQ(testkit::show(std::vector<int>{1, 2, 3}), "[1, 2, 3]");
    TESTKIT_CHECK_EQ(testkit::show(std::map<std::string, int>{{"one", 1}}), R"({"one": 1})");
    TESTKIT_CHECK_EQ(testkit::show(std::optional<int>()), "nullopt");
    TESTKIT_CHECK_EQ(testkit::show(shown::Mood::busy), "Mood(1)");
    TESTKIT_CHECK_EQ(testkit::show(std::vector<shown::Tally>{{"tea", 2}}), R"(["tea" x2])");
}

// Fails, as expected, with:
//   assertion `left == right` failed
//     left: [1, 2, 2]
//    right: [1, 2, 3, 4]
//     note: first difference at index 2 (lengths 3 and 4)
TESTKIT_CASE(a_failure_shows_where_the_lists_differ, unit, testkit::expects_failure) {
    std::vector<std::size_t> counts;
    for (const char* text : {"one", "one two", "two  words"}) counts.push_back(words::count(text));
    TESTKIT_CHECK_EQ(counts, (std::vector<std::size_t>{1, 2, 3, 4}));
}
