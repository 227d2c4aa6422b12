// One case of each shape the harness offers besides a plain case.
#include <array>
#include <csignal>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>

#include "testkit/case.hpp"
#include "testkit/check.hpp"
#include "words.hpp"

namespace {

struct Counted {
    std::string_view text;
    std::size_t words;
};

// Shown in a failed row's report.
std::ostream& operator<<(std::ostream& out, const Counted& counted) {
    return out << '"' << counted.text << "\" has " << counted.words << " words";
}

// Each row is a case of its own: counts_rows/one, counts_rows/two, counts_rows/2.
constexpr std::array counted{testkit::row("one", Counted{"word", 1}), testkit::row("two", Counted{"two words", 2}),
                             testkit::row("", Counted{"", 0})};

// A fixture: made before the case and gone after it, on the case's thread.
struct Sentence {
    std::string text = "the quick brown fox";
    void tear_down() { TESTKIT_CHECK(!text.empty()); }
};

}  // namespace

TESTKIT_TABLE_CASE(counts_rows, unit, counted) { TESTKIT_CHECK_EQ(words::count(row.text), row.words); }

TESTKIT_FIXTURE_CASE(counts_a_fixture, unit, Sentence) { TESTKIT_CHECK_EQ(words::count(fixture.text), 4U); }

TESTKIT_CASE(skips_without_a_dictionary, unit) { TESTKIT_SKIP("no dictionary on this machine"); }

TESTKIT_CASE(ends_its_process, unit, testkit::exits_with(3)) { std::exit(3); }

TESTKIT_CASE(aborts_its_process, unit, testkit::killed_by(SIGABRT)) { std::abort(); }

// Sections: the set-up at the top runs again before each leaf, and each leaf
// is a case of its own: counts_sections/with a word added/at the end, ...
TESTKIT_CASE(counts_sections, unit) {
    std::string text = "two words";
    TESTKIT_SECTION("with a word added") {
        TESTKIT_SECTION("at the end") {
            text += " more";
            TESTKIT_CHECK_EQ(words::count(text), 3U);
        }
        TESTKIT_SECTION("at the start") {
            text.insert(0, "now ");
            TESTKIT_CHECK_EQ(words::count(text), 3U);
        }
    }
    TESTKIT_SECTION("emptied") {
        text.clear();
        TESTKIT_CHECK_EQ(words::count(text), 0U);
    }
}

// A typed case: one case per type, counts_any_text/std::string, ...
TESTKIT_TYPED_CASE(counts_any_text, unit, (std::string, std::string_view)) {
    const TestType text("one two three");
    TESTKIT_CHECK_EQ(words::count(text), 3U);
}

// A description, a suite and tags: `--suite counting`, `--tag fast` and
// `--skip-tag fast` select by them, and ctest labels the case with them.
constexpr auto counting = testkit::suite("counting");

TESTKIT_CASE(counts_tabs, unit, testkit::description("Tabs separate words"), counting, testkit::tags("fast")) {
    TESTKIT_CHECK_EQ(words::count("one\ttwo"), 2U);
}
