// The check macros: their exact messages, where they say they failed, and
// that a failed check ends the case at once.
// These tests compare the lines and columns where checks are written:
// formatting leaves the file as written.
// clang-format off
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "support.hpp"
#include "testkit/check.hpp"
#include "case_failure.hpp"

namespace testkit_tests {
namespace {

using test_support::failure_of;

// The source text at a reported position: under g++ the macro's name starts
// there, under clang its closing parenthesis.
std::string text_at(const testkit::SourcePosition& where, std::size_t length) {
    const auto lines = lines_of(read_file(std::string(tests_source_dir) + "/checks_test.cpp"));
    // A line of 0 or past the end yields a marker that no macro text equals, so the caller's
    // expectation fails instead of indexing out of bounds.
    if (where.line == 0 || where.line > lines.size()) return "<no such line>";
    const auto& line = lines[where.line - 1];
    // The same guard applies to the column: 0 or past the line's end gives a marker text rather
    // than a bad substr.
    if (where.column == 0 || where.column > line.size()) return "<no such column>";
    return line.substr(where.column - 1, length);
}

// Checks three things: the reported line, the text at the reported column (anchored as the build's
// compiler places it), and the file. Callers pass the macro name with its opening parenthesis, so
// "TESTKIT_CHECK(" is compared over 14 characters and cannot match a longer macro name such as
// TESTKIT_CHECK_EQ.
void expect_points_at_macro(const testkit::CaseFailure& failure, std::string_view macro,
                            std::uint32_t line) {
    EXPECT_EQ(failure.position().line, line);
    // The anchor is known at compile time, so only one of the two expectations is compiled in.
    if constexpr (testkit::detail::macro_anchor == testkit::detail::MacroAnchor::invocation_start) {
        EXPECT_EQ(text_at(failure.position(), macro.size()), macro);
    } else {
        // When the anchor is the closing parenthesis, one character is enough to compare.
        EXPECT_EQ(text_at(failure.position(), 1), ")");
    }
    // Only the suffix is compared, so whatever directory precedes the reported path does not
    // matter.
    EXPECT_TRUE(failure.position().file.ends_with("tests/testkit/checks_test.cpp"))
        << failure.position().file;
}

// A number that failed checks show with its type's name.
struct Int {
    int value;
    bool operator==(const Int&) const = default;
};

// Just enough of an error type, shown in angle brackets.
struct Problem {
    std::string text;
};

}  // namespace
}  // namespace testkit_tests

template <>
struct testkit::Show<testkit_tests::Int> {
    std::string operator()(const testkit_tests::Int& number) const {
        return "int " + std::to_string(number.value);
    }
};

template <>
struct testkit::Show<testkit_tests::Problem> {
    std::string operator()(const testkit_tests::Problem& problem) const {
        return "<" + problem.text + ">";
    }
};

namespace testkit_tests {
namespace {

TEST(Checks, CheckQuotesTheConditionAsWritten) {
    const bool setup = true;
    std::uint32_t line = 0;
    const auto failure = failure_of([&] {
        line = __LINE__; TESTKIT_CHECK(!setup);
    });
    // ASSERT rather than EXPECT: the optional is dereferenced below, and an empty one must end the
    // test first.
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), "assertion failed: !setup");
    expect_points_at_macro(*failure, "TESTKIT_CHECK(", line);
    // A failed check also carries stack frames captured where it failed.
    EXPECT_FALSE(failure->frames().empty());

    // Template commas need no extra parentheses.
    const auto with_commas = failure_of([] { TESTKIT_CHECK(std::is_same_v<int, long>); });
    // The unparenthesised commas inside the template arguments reach the check as one condition,
    // quoted whole in the message.
    ASSERT_TRUE(with_commas);
    EXPECT_EQ(with_commas->message(), "assertion failed: std::is_same_v<int, long>");

    // A check that holds gives no failure, so failure_of returns an empty optional.
    EXPECT_FALSE(failure_of([] { TESTKIT_CHECK(2 > 1); }));
}

TEST(Checks, CheckMsgUsesTheMessageAloneAndBuildsItOnlyOnFailure) {
    int built = 0;
    // The message is built by a counting lambda, so `built` shows whether and how often the macro
    // evaluates its message argument.
    const auto message = [&] {
        ++built;
        return std::string("custom ") + "text";
    };
    EXPECT_FALSE(failure_of([&] { TESTKIT_CHECK_MSG(true, message()); }));
    // Still 0 after a passing check: the message expression is evaluated only on failure.
    EXPECT_EQ(built, 0);

    std::uint32_t line = 0;
    const auto failure = failure_of([&] {
        line = __LINE__; TESTKIT_CHECK_MSG(1 == 2, message());
    });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), "custom text");
    EXPECT_EQ(built, 1);
    expect_points_at_macro(*failure, "TESTKIT_CHECK_MSG(", line);

    const std::string_view view = "from a view";
    // A std::string_view is accepted as a message as well as a std::string.
    EXPECT_EQ(failure_of([&] { TESTKIT_CHECK_MSG(false, view); })->message(), "from a view");
}

TEST(Checks, CheckEqShowsBothSidesAndEvaluatesEachOnce) {
    int left_calls = 0;
    int right_calls = 0;
    // The comma operator counts the call, then yields the Int, so each side records how many times
    // the macro evaluated it.
    const auto left = [&] { return ++left_calls, Int{4}; };
    const auto right = [&] { return ++right_calls, Int{5}; };
    std::uint32_t line = 0;
    const auto failure = failure_of([&] {
        line = __LINE__; TESTKIT_CHECK_EQ(left(), right());
    });
    ASSERT_TRUE(failure);
    // "left" is indented by two spaces and "right" by one so that their colons line up.
    EXPECT_EQ(failure->message(), "assertion `left == right` failed\n  left: int 4\n right: int 5");
    // Each side is evaluated exactly once, even though its value is both compared and shown.
    EXPECT_EQ(left_calls, 1);
    EXPECT_EQ(right_calls, 1);
    expect_points_at_macro(*failure, "TESTKIT_CHECK_EQ(", line);

    // Different types that compare.
    EXPECT_FALSE(failure_of([&] { TESTKIT_CHECK_EQ(std::string("a"), "a"); }));
    // One more call of left() here, so left_calls goes from 1 to 2 in total.
    EXPECT_FALSE(failure_of([&] { TESTKIT_CHECK_EQ(left(), Int{4}); }));
    EXPECT_EQ(left_calls, 2);
}

// Written with operator<<, which an enum of its own has here.
enum class Colour { red, green };
std::ostream& operator<<(std::ostream& out, Colour colour) {
    return out << (colour == Colour::red ? "red" : "green");
}

struct Opaque {
    bool operator==(const Opaque&) const { return false; }
};

TEST(Checks, ValuesWithoutAShowOfTheirOwnAreStreamedOrSaidToBeUnshowable) {
    EXPECT_EQ(testkit::show(42), "42");
    EXPECT_EQ(testkit::show(std::string("text")), "\"text\"");
    EXPECT_EQ(testkit::show(Colour::green), "green");
    EXPECT_EQ(testkit::show(true), "true");
    EXPECT_EQ(testkit::show(false), "false");
    EXPECT_EQ(testkit::show(Int{7}), "int 7");

    // The failure message streams each enum value through the operator<< above.
    const auto streamed = failure_of([] { TESTKIT_CHECK_EQ(Colour::red, Colour::green); });
    ASSERT_TRUE(streamed);
    EXPECT_EQ(streamed->message(), "assertion `left == right` failed\n  left: red\n right: green");
    const auto opaque = failure_of([] { TESTKIT_CHECK_EQ(Opaque{}, Opaque{}); });
    ASSERT_TRUE(opaque);
    EXPECT_EQ(opaque->message(),
              "assertion `left == right` failed\n"
              "  left: (a value with no way to be shown: specialize testkit::Show for it)\n"
              " right: (a value with no way to be shown: specialize testkit::Show for it)\n"
              "  note: the two sides show alike, but `left == right` is false");
}

// Pairs what testkit::show produced with the expected text; the string_view points at a literal,
// so it stays valid for the test.
struct Shown {
    std::string shown;
    std::string_view expected;
};

TEST(Checks, TextsAndCharactersAreShownQuotedWithWhatIsInvisibleEscaped) {
    // No NUL inside the array, so showing it must stop at the array's bound; the row below expects
    // "abc".
    const char unterminated[3] = {'a', 'b', 'c'};
    const char* const null_text = nullptr;
    const Shown table[] = {
        {testkit::show(std::string("x ")), R"("x ")"},
        {testkit::show(std::string()), R"("")"},
        {testkit::show(std::string_view("say \"hi\" \\ bye")), R"("say \"hi\" \\ bye")"},
        {testkit::show("tab\tcr\rlf\n"), R"("tab\tcr\rlf\n")"},
        {testkit::show(std::string("nul\0in", 6)), R"("nul\0in")"},
        {testkit::show(std::string_view("\x1b[1m\x7f")), R"("\u{1b}[1m\u{7f}")"},
        {testkit::show(std::string("C1 \xc2\x85 end")), R"("C1 \u{85} end")"},
        {testkit::show(std::string("caf\xc3\xa9 \xe2\x82\xac")), "\"caf\xc3\xa9 \xe2\x82\xac\""},
        {testkit::show(std::string("\xff\xc3(")), R"("\xFF\xC3(")"},
        {testkit::show(static_cast<const char*>("pointer")), R"("pointer")"},
        {testkit::show(unterminated), R"("abc")"},
        {testkit::show(null_text), "nullptr"},
        {testkit::show('a'), "'a'"},
        {testkit::show('\''), R"('\'')"},
        {testkit::show('"'), R"('"')"},
        {testkit::show('\\'), R"('\\')"},
        {testkit::show('\n'), R"('\n')"},
        {testkit::show('\0'), R"('\0')"},
        {testkit::show('\x01'), R"('\u{1}')"},
        {testkit::show('\xe9'), R"('\xE9')"},
    };
    // Each row is checked on its own, so one wrong row does not hide the others.
    for (const auto& [shown, expected] : table) EXPECT_EQ(shown, expected);

    // A trailing space, the fault that quoting shows.
    const auto spaced = failure_of([] { TESTKIT_CHECK_EQ(std::string("x "), std::string("x")); });
    ASSERT_TRUE(spaced);
    // The quotes make the trailing space visible: without them both sides would read x.
    EXPECT_EQ(spaced->message(), "assertion `left == right` failed\n  left: \"x \"\n right: \"x\"");
}

// Bytes with no NUL among them, followed by bytes that a read past them
// would take in.
struct Bytes {
    // No NUL among these three bytes, so anything that read buffer as a C string would run on into
    // `after`.
    char buffer[3] = {'a', 'b', 'c'};
    // Ends in a NUL, so an over-read of buffer would stop at "abcxyz" and show up in the compared
    // or shown text.
    char after[4] = {'x', 'y', 'z', '\0'};
};

// As `operator<<` writes a pointer.
std::string address_of(const void* pointer) {
    // Streams the pointer as operator<< writes it, which the expected messages below use as the
    // form of an address.
    std::ostringstream out;
    out << pointer;
    return out.str();
}

struct Unequal {
    std::optional<testkit::CaseFailure> failure;
    std::string message;
};

// A char pointer is compared as an address, as `==` does: a pointer into
// bytes that hold no NUL is an iterator, and is never read as a text. Beside
// an array that holds a C string, such as a string literal, it is taken to
// be one, and read no further than the two differ.
TEST(Checks, CharPointersCompareAsAddressesUnlessBesideAText) {
    const Bytes bytes;
    const char* const begin = bytes.buffer;
    const char* const end = bytes.buffer + 3;
    const char* const null_text = nullptr;
    const std::string text = "abc";
    const std::string other = "abc";
    const char array[] = "abc";
    // Exactly three bytes, so that a read past them is out of bounds.
    const auto heap = std::make_unique<char[]>(3);
    std::copy_n("abc", 3, heap.get());
    // Both sides point into bytes with no NUL, so they compare as addresses; begin and
    // bytes.buffer are the same address.
    EXPECT_FALSE(failure_of([&] { TESTKIT_CHECK_EQ(begin, bytes.buffer); }));
    EXPECT_FALSE(failure_of([&] { TESTKIT_CHECK_NE(begin + 1, bytes.buffer); }));
    EXPECT_FALSE(failure_of([&] { TESTKIT_CHECK_LT(begin, end); }));
    EXPECT_FALSE(failure_of([&] { TESTKIT_CHECK_GE(end, bytes.buffer); }));
    // Texts: two arrays, up to a NUL within their bounds; a pointer beside a
    // literal; a C string beside std::string or std::string_view, as its
    // operator== compares.
    EXPECT_FALSE(failure_of([&] { TESTKIT_CHECK_EQ(array, "abc"); }));
    // Beside a literal, the NUL-less buffer is compared as a text. The comparison reads no further
    // than the three bytes that match "abc", never into `after`.
    EXPECT_FALSE(failure_of([&] { TESTKIT_CHECK_EQ(bytes.buffer, "abc"); }));
    EXPECT_FALSE(failure_of([&] { TESTKIT_CHECK_LT("abc", "abd"); }));
    EXPECT_FALSE(failure_of([&] { TESTKIT_CHECK_EQ(text.c_str(), "abc"); }));
    EXPECT_FALSE(failure_of([&] { TESTKIT_CHECK_EQ(array, other.c_str()); }));
    EXPECT_FALSE(failure_of([&] { TESTKIT_CHECK_GT(text.c_str(), "ab"); }));
    // Compared as texts, the two differ at the third byte ('c' against 'd'), so the read ends
    // within the three heap bytes.
    EXPECT_FALSE(failure_of([&] { TESTKIT_CHECK_NE(heap.get(), "abd"); }));
    EXPECT_FALSE(failure_of([&] { TESTKIT_CHECK_LT(heap.get(), "abd"); }));
    // The extra parentheses keep the comma of the braced vector from splitting the macro's
    // arguments.
    EXPECT_FALSE(failure_of([&] { TESTKIT_CHECK_CONTAINS((std::vector<const char*>{"-v", "--help"}), "--help"); }));
    EXPECT_FALSE(failure_of([&] { TESTKIT_CHECK_EQ(text, "abc"); }));
    EXPECT_FALSE(failure_of([&] { TESTKIT_CHECK_EQ(std::string_view(text), other.c_str()); }));

    // Pointers compared as addresses are shown so, with a note on comparing
    // the texts when both may point at one.
    const std::string note =
        "\n  note: `char` pointers compare as addresses; to compare the texts they point to, compare "
        "`std::string_view`s";
    // Each row holds a failing comparison and its exact message. The note is added only where both
    // sides could be texts compared as addresses, not beside nullptr or when they were compared as
    // texts.
    const Unequal table[] = {
        {failure_of([&] { TESTKIT_CHECK_EQ(text.c_str(), other.c_str()); }),
         "assertion `left == right` failed\n  left: " + address_of(text.c_str()) +
             "\n right: " + address_of(other.c_str()) + note},
        {failure_of([&] { TESTKIT_CHECK_EQ(end, bytes.buffer); }),
         "assertion `left == right` failed\n  left: " + address_of(end) + "\n right: " + address_of(begin) + note},
        {failure_of([&] { TESTKIT_CHECK_GT(begin, end); }),
         "assertion `left > right` failed\n  left: " + address_of(begin) + "\n right: " + address_of(end) + note},
        {failure_of([&] { TESTKIT_CHECK_EQ(begin, nullptr); }),
         "assertion `left == right` failed\n  left: " + address_of(begin) + "\n right: nullptr"},
        {failure_of([&] { TESTKIT_CHECK_CONTAINS(std::vector<const char*>{text.c_str()}, other.c_str()); }),
         "assertion `range contains element` failed\n  range: [\"abc\"]\n  element: \"abc\"" + note},
        {failure_of([&] { TESTKIT_CHECK_EQ(text.c_str(), "abd"); }),
         "assertion `left == right` failed\n  left: \"abc\"\n right: \"abd\""},
        {failure_of([&] { TESTKIT_CHECK_GE(null_text, ""); }),
         "assertion `left >= right` failed\n  left: nullptr\n right: \"\""},
        {failure_of([&] { TESTKIT_CHECK_EQ(array, "ab"); }),
         "assertion `left == right` failed\n  left: \"abc\"\n right: \"ab\""},
    };
    // ASSERT inside the loop ends the test at the first row without a failure, before that row's
    // optional would be dereferenced.
    for (const auto& [failure, message] : table) {
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message(), message);
    }
}

// By value, whatever their signedness: the built-in operators would turn -1
// into the largest unsigned number first.
constexpr unsigned largest = std::numeric_limits<unsigned>::max();

TEST(Checks, IntegersCompareByValue) {
    // `fails` is the expected outcome; the failure's presence is compared with it row by row.
    struct Comparison {
        std::optional<testkit::CaseFailure> failure;
        bool fails;
    };
    // largest and -1 differ by value, so EQ fails and NE holds. CONTAINS and SAME_ELEMENTS
    // likewise find no -1 among unsigned values.
    const Comparison table[] = {
        {failure_of([] { TESTKIT_CHECK_LT(-1, 1U); }), false},
        {failure_of([] { TESTKIT_CHECK_LE(-1, 0U); }), false},
        {failure_of([] { TESTKIT_CHECK_GT(std::size_t{0}, -1LL); }), false},
        {failure_of([] { TESTKIT_CHECK_GE(0U, -5); }), false},
        {failure_of([] { TESTKIT_CHECK_NE(largest, -1); }), false},
        {failure_of([] { TESTKIT_CHECK_EQ(largest, -1); }), true},
        {failure_of([] { TESTKIT_CHECK_EQ(std::uint64_t{7}, 7); }), false},
        {failure_of([] { TESTKIT_CHECK_CONTAINS((std::vector<unsigned>{1, largest}), -1); }), true},
        {failure_of([] { TESTKIT_CHECK_SAME_ELEMENTS((std::vector<int>{-1}), (std::vector<unsigned>{largest})); }),
         true},
    };
    for (std::size_t row = 0; row < std::size(table); ++row) {
        // The row index is streamed so that a wrong row can be identified.
        EXPECT_EQ(table[row].failure.has_value(), table[row].fails) << "row " << row;
    }
    const auto shown = failure_of([] { TESTKIT_CHECK_LT(1U, -1); });
    ASSERT_TRUE(shown);
    // Each side is shown with its own value and signedness: -1 is not turned into an unsigned
    // number.
    EXPECT_EQ(shown->message(), "assertion `left < right` failed\n  left: 1\n right: -1");
}

TEST(Checks, UnequalValuesThatShowAlikeAreSaidToDiffer) {
    // Numbers are shown in full, so that these two differ where they do.
    const auto sum = failure_of([] { TESTKIT_CHECK_EQ(0.1 + 0.2, 0.3); });
    ASSERT_TRUE(sum);
    EXPECT_EQ(sum->message(), "assertion `left == right` failed\n  left: 0.30000000000000004\n right: 0.3");
    EXPECT_EQ(testkit::show(0.1F), "0.1");
    EXPECT_EQ(testkit::show(1e300), "1e+300");

    // A NaN equals nothing, not even a NaN that shows the same.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN == NaN is false, so the check fails although both sides show as nan, and the same note
    // as for Opaque is added.
    const auto not_a_number = failure_of([&] { TESTKIT_CHECK_EQ(nan, nan); });
    ASSERT_TRUE(not_a_number);
    EXPECT_EQ(not_a_number->message(),
              "assertion `left == right` failed\n  left: nan\n right: nan\n"
              "  note: the two sides show alike, but `left == right` is false");
}

// Just enough of an expected-like type.
template <class Value, class Error>
class Result {
public:
    // Implicit, so a Value converts to a success result.
    Result(Value value) : content_(std::move(value)) {}
    // The in_place_index tag selects the error alternative.
    Result(std::in_place_index_t<1>, Error error) : content_(std::in_place_index<1>, std::move(error)) {}
    // Alternative 0 is the value, 1 the error.
    [[nodiscard]] bool has_value() const { return content_.index() == 0; }
    // A non-const reference, so the macro can move a move-only value, such as unique_ptr, out of
    // the result.
    Value& operator*() { return std::get<0>(content_); }
    const Error& error() const { return std::get<1>(content_); }

private:
    std::variant<Value, Error> content_;
};

TEST(Checks, ExpectSuccessMovesTheValueOutOrShowsTheError) {
    using Parsed = Result<std::unique_ptr<int>, Problem>;
    std::unique_ptr<int> value;
    EXPECT_FALSE(failure_of([&] {
        value = TESTKIT_EXPECT_SUCCESS(Parsed(std::make_unique<int>(7)));
    }));
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, 7);

    std::uint32_t line = 0;
    bool went_on = false;
    const auto failure = failure_of([&] {
        // On an error the macro ends the case right there, so went_on stays false and the
        // assignment never happens.
        line = __LINE__; [[maybe_unused]] auto moved = TESTKIT_EXPECT_SUCCESS(Parsed(std::in_place_index<1>, Problem{"bad input"}));
        went_on = true;
    });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), "expected a success, but the result holds an error: <bad input>");
    EXPECT_FALSE(went_on);
    expect_points_at_macro(*failure, "TESTKIT_EXPECT_SUCCESS(", line);
}

TEST(Checks, ExpectPresentGivesAReferenceIntoAnLvalue) {
    std::optional<std::string> name = "old";
    // Assigning through the macro changes `name`, so for an lvalue it yields a reference into the
    // optional.
    EXPECT_FALSE(failure_of([&] { TESTKIT_EXPECT_PRESENT(name) = "new"; }));
    EXPECT_EQ(name, "new");

    // From a temporary, the value itself, so nothing dangles.
    std::string copied;
    EXPECT_FALSE(failure_of([&] {
        // From a temporary the macro gives the value itself; binding it to a const reference
        // extends its life, so `held` is still valid when it is copied.
        const auto& held = TESTKIT_EXPECT_PRESENT(std::optional<std::string>("kept"));
        copied = held;
    }));
    EXPECT_EQ(copied, "kept");

    const std::optional<int> empty;
    std::uint32_t line = 0;
    const auto failure = failure_of([&] {
        // An empty optional fails with a message of its own, at the position of this macro.
        line = __LINE__; [[maybe_unused]] const int& value = TESTKIT_EXPECT_PRESENT(empty);
    });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), "expected a value to be present, but it was empty");
    expect_points_at_macro(*failure, "TESTKIT_EXPECT_PRESENT(", line);
}

struct Send {
    std::string reply_to;
};
struct Ring {
    int times;
};
using Command = std::variant<Send, Ring>;

}  // namespace
}  // namespace testkit_tests

template <>
struct testkit::Show<testkit_tests::Command> {
    std::string operator()(const testkit_tests::Command& command) const {
        // Only two alternatives exist, so anything that is not a Ring is treated as a Send.
        if (const auto* ring = std::get_if<testkit_tests::Ring>(&command)) {
            return "Ring { " + std::to_string(ring->times) + " }";
        }
        return "Send { " + std::get<testkit_tests::Send>(command).reply_to + " }";
    }
};

namespace testkit_tests {
namespace {

TEST(Checks, ExpectVariantGivesTheHeldAlternativeOrNamesWhatWasThere) {
    const Command send = Send{"alice"};
    const Send* seen = nullptr;
    EXPECT_FALSE(failure_of([&] {
        seen = &TESTKIT_EXPECT_VARIANT(Send, send, "Send with --reply-to");
    }));
    EXPECT_EQ(seen, std::get_if<Send>(&send));

    const Command ring = Ring{3};
    std::uint32_t line = 0;
    const auto failure = failure_of([&] {
        line = __LINE__; [[maybe_unused]] const auto& held = TESTKIT_EXPECT_VARIANT(Send, ring, "Send with --reply-to");
    });
    ASSERT_TRUE(failure);
    // The third macro argument names what was expected, and Show<Command> describes what was
    // actually held.
    EXPECT_EQ(failure->message(), "expected Send with --reply-to, got Ring { 3 }");
    expect_points_at_macro(*failure, "TESTKIT_EXPECT_VARIANT(", line);
}

TEST(Checks, FailEndsTheCaseAtOnce) {
    bool went_on = false;
    std::uint32_t line = 0;
    const auto failure = failure_of([&] {
        // TESTKIT_FAIL takes a built string as its message and ends the case at once: went_on
        // stays false.
        line = __LINE__; TESTKIT_FAIL(std::string("stop ") + "here");
        went_on = true;
    });
    ASSERT_TRUE(failure);
    EXPECT_FALSE(went_on);
    EXPECT_EQ(failure->message(), "stop here");
    expect_points_at_macro(*failure, "TESTKIT_FAIL(", line);

    // A case's own catch of std::exception does not swallow a failed check.
    bool swallowed = false;
    // The failed check passes through the case's own std::exception handler, so it reaches
    // failure_of and swallowed stays false.
    EXPECT_TRUE(failure_of([&] {
        try {
            TESTKIT_CHECK(false);
        } catch (const std::exception&) {
            swallowed = true;
        }
    }));
    EXPECT_FALSE(swallowed);
}

}  // namespace
}  // namespace testkit_tests
