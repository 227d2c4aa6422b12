// The UTF-8 leaf: which sequences are well-formed, how far an ill-formed
// stretch reaches, the escaped form of a text, and decimal numbers.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "utf8/decimal.hpp"
#include "utf8/internal/utf8.hpp"
#include "utf8_encode.hpp"

namespace {

using vesk::utf8::Step;

// Every step of a walk over `bytes`.
std::vector<Step> steps_of(std::string_view bytes) {
    std::vector<Step> steps;
    vesk::utf8::for_each_step(bytes, [&steps](const Step& step, std::string_view) { steps.push_back(step); });
    return steps;
}

Step ok(char32_t code_point, std::size_t length) { return {code_point, length, true}; }
Step bad(std::size_t length) { return {0, length, false}; }

TEST(Utf8, StepsOverWellAndIllFormedSequences) {
    struct Row {
        std::string_view name;
        std::string_view bytes;
        std::vector<Step> steps;
    };
    const std::vector<Row> rows = {
        {"empty", "", {}},
        {"ASCII", "a", {ok('a', 1)}},
        {"NUL is a character", std::string_view("\0", 1), {ok(0, 1)}},
        {"two bytes, smallest", "\xC2\x80", {ok(0x80, 2)}},
        {"two bytes, largest", "\xDF\xBF", {ok(0x7FF, 2)}},
        {"three bytes, smallest", "\xE0\xA0\x80", {ok(0x800, 3)}},
        {"below the surrogates", "\xED\x9F\xBF", {ok(0xD7FF, 3)}},
        {"above the surrogates", "\xEE\x80\x80", {ok(0xE000, 3)}},
        {"three bytes, largest", "\xEF\xBF\xBF", {ok(0xFFFF, 3)}},
        {"four bytes, smallest", "\xF0\x90\x80\x80", {ok(0x10000, 4)}},
        {"last code point", "\xF4\x8F\xBF\xBF", {ok(0x10FFFF, 4)}},
        {"mixed", "a\xE2\x80\x94\xF0\x9F\x98\x80", {ok('a', 1), ok(0x2014, 3), ok(0x1F600, 4)}},
        // Overlong forms: the lead cannot start a sequence, or its second byte is out of range.
        {"overlong two bytes", "\xC0\xAF", {bad(1), bad(1)}},
        {"overlong two bytes, C1", "\xC1\xBF", {bad(1), bad(1)}},
        {"overlong three bytes", "\xE0\x80\xAF", {bad(1), bad(1), bad(1)}},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", {bad(1), bad(1), bad(1), bad(1)}},
        // Surrogates are not characters.
        {"first surrogate", "\xED\xA0\x80", {bad(1), bad(1), bad(1)}},
        {"last surrogate", "\xED\xBF\xBF", {bad(1), bad(1), bad(1)}},
        // Past U+10FFFF.
        {"just past the last", "\xF4\x90\x80\x80", {bad(1), bad(1), bad(1), bad(1)}},
        {"lead F5", "\xF5\x80\x80\x80", {bad(1), bad(1), bad(1), bad(1)}},
        {"lead FF", "\xFF", {bad(1)}},
        // Cut short: the start that could still have become a character is one step.
        {"lone continuation", "\x80", {bad(1)}},
        {"two of three, at the end", "\xE2\x80", {bad(2)}},
        {"three of four, at the end", "\xF0\x9F\x98", {bad(3)}},
        {"cut short by ASCII",
         "\xE2\x80"
         "a",
         {bad(2), ok('a', 1)}},
        {"cut short by a new lead", "\xF0\x9F\xE2\x80\x94", {bad(2), ok(0x2014, 3)}},
        {"lead alone", "\xC3", {bad(1)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name));
        EXPECT_EQ(steps_of(row.bytes), row.steps);
        bool valid = true;
        for (const Step& step : row.steps) valid = valid && step.well_formed;
        EXPECT_EQ(vesk::utf8::is_valid(row.bytes), valid);
        EXPECT_EQ(vesk::utf8::count_steps(row.bytes), row.steps.size());
    }
}

TEST(Utf8, DecodeStartsWhereItIsAsked) {
    EXPECT_EQ(vesk::utf8::decode("a\xC3\xA9", 1), ok(0xE9, 2));
    EXPECT_EQ(vesk::utf8::decode("a\xC3", 1), bad(1));
}

// Every scalar value is written in the form the decoder reads back, and no
// other form of the same length decodes.
TEST(Utf8, EveryCodePointDecodesFromItsShortestForm) {
    for (char32_t code_point = 0; code_point <= vesk::utf8::last_code_point; ++code_point) {
        if (code_point >= 0xD800 && code_point <= 0xDFFF) continue;
        std::string bytes;
        test_support::append_utf8(bytes, code_point);
        const std::size_t expected_length = code_point < 0x80      ? 1
                                            : code_point < 0x800   ? 2
                                            : code_point < 0x10000 ? 3
                                                                   : 4;
        const Step step = vesk::utf8::decode(bytes);
        if (step != ok(code_point, expected_length) || bytes.size() != expected_length) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(code_point);
            return;
        }
    }
}

// Among all two- and three-byte strings, exactly the shortest forms of the
// scalar values decode as one character.
TEST(Utf8, OnlyShortestFormsOfScalarValuesDecode) {
    std::size_t two = 0;
    std::size_t three = 0;
    for (unsigned first = 0x80; first <= 0xFF; ++first) {
        for (unsigned second = 0; second <= 0xFF; ++second) {
            const std::string pair{static_cast<char>(first), static_cast<char>(second)};
            const Step step = vesk::utf8::decode(pair);
            if (step.well_formed && step.length == 2) ++two;
            for (unsigned third = 0x80; third <= 0xBF; ++third) {
                const std::string triple = pair + static_cast<char>(third);
                const Step step = vesk::utf8::decode(triple);
                if (step.well_formed && step.length == 3) ++three;
            }
        }
    }
    EXPECT_EQ(two, 0x800u - 0x80u);
    EXPECT_EQ(three, 0x10000u - 0x800u - 0x800u);  // without the surrogates
}

// Cutting text at a place where a character may begin: the thread name and
// the captured chunks of the harness cut this way.
TEST(Utf8, CutsFallBetweenCharacters) {
    struct Row {
        std::string_view bytes;
        std::size_t at;
        std::size_t start;  // sequence_start(bytes, at)
    };
    const std::vector<Row> starts = {
        {"abc", 1, 1},
        {"a\xC3\xA9", 2, 1},
        {"a\xE2\x82\xAC", 3, 1},
        {"a\xF0\x9F\x98\x80", 4, 1},
        {"a\xF0\x9F\x98\x80", 1, 1},
        // Continuation bytes without a lead: never more than three are passed.
        {"a\x80\x80\x80\x80\x80", 5, 2},
        {"\x80\x80", 1, 0},
    };
    for (const Row& row : starts) {
        EXPECT_EQ(vesk::utf8::sequence_start(row.bytes, row.at), row.start)
            << testing::PrintToString(std::string(row.bytes));
    }
    struct TailRow {
        std::string_view bytes;
        std::size_t tail;
    };
    const std::vector<TailRow> tails = {
        {"", 0},
        {"abc", 0},
        {"a\xC3\xA9", 0},
        {"a\xC3", 1},
        {"a\xE2\x82", 2},
        {"a\xF0\x9F\x98", 3},
        {"a\xF0\x9F\x98\x80", 0},
        // A byte that cannot begin a sequence is left where it is.
        {"a\xC0", 0},
        {"a\xFF", 0},
        {"\x80\x80\x80\x80", 0},
    };
    for (const TailRow& row : tails) {
        EXPECT_EQ(vesk::utf8::unfinished_tail(row.bytes), row.tail) << testing::PrintToString(std::string(row.bytes));
    }
    EXPECT_EQ(vesk::utf8::sequence_length('a'), 1u);
    EXPECT_EQ(vesk::utf8::sequence_length('\xC2'), 2u);
    EXPECT_EQ(vesk::utf8::sequence_length('\xED'), 3u);
    EXPECT_EQ(vesk::utf8::sequence_length('\xF4'), 4u);
    for (const char cannot : {'\x80', '\xBF', '\xC0', '\xC1', '\xF5', '\xFF'})
        EXPECT_EQ(vesk::utf8::sequence_length(cannot), 0u);
}

bool escapes_non_ascii(char32_t code_point) { return code_point >= 0x80; }

// One escaper serves the parser's messages (no quotes), the harness's quoted
// values and the grammar's textual form (its own choice of what to escape).
TEST(Utf8, EscapedFormShowsEveryByte) {
    using vesk::utf8::Escaping;
    struct Row {
        std::string_view bytes;
        Escaping escaping;
        std::string_view escaped;
    };
    const Escaping bare{};
    const Escaping double_quoted{.quote = '"'};
    const Escaping single_quoted{.quote = '\''};
    const std::vector<Row> rows = {
        {"", bare, ""},
        {"", double_quoted, R"("")"},
        {"plain ascii", bare, "plain ascii"},
        {"\xe2\x80\x94 em dash, \xf0\x9f\x98\x80", bare, "\xe2\x80\x94 em dash, \xf0\x9f\x98\x80"},
        // Bytes that are not UTF-8, one \xHH each, whatever the stretch.
        {"a\xff"
         "b\xe2\x80\x94",
         bare, "a\\xFFb\xe2\x80\x94"},
        {"\xe2\x80", bare, "\\xE2\\x80"},
        {"\xed\xa0\x80", bare, "\\xED\\xA0\\x80"},
        {"\xf4\x90\x80\x80", double_quoted, R"("\xF4\x90\x80\x80")"},
        // Control characters: the four with names, the rest by code point,
        // C1 and DEL included.
        {std::string_view("a\0b\tc\rd\ne", 9), bare, "a\\0b\\tc\\rd\\ne"},
        {"\x1b[31m\x7f\xc2\x85", bare, "\\u{1b}[31m\\u{7f}\\u{85}"},
        // Quotes and backslashes: escaped inside quotes only, and only the quote used.
        {R"(a\b"c'd)", bare, R"(a\b"c'd)"},
        {R"(a\b"c'd)", double_quoted, R"("a\\b\"c'd")"},
        {R"(a\b"c'd)", single_quoted, R"('a\\b"c\'d')"},
        // The caller's choice beyond ASCII; tab and the like stay named.
        {"\xc3\xa9\t~", Escaping{.quote = '"', .escaped = escapes_non_ascii}, R"("\u{e9}\t~")"},
        {"\xf0\x9f\x98\x80", Escaping{.escaped = escapes_non_ascii}, R"(\u{1f600})"},
    };
    for (const Row& row : rows) {
        std::string out = "kept:";
        vesk::utf8::append_escaped(out, row.bytes, row.escaping);
        EXPECT_EQ(out, "kept:" + std::string(row.escaped)) << testing::PrintToString(std::string(row.bytes));
    }
}

TEST(Utf8, HexDigitsInEitherCaseAndPadded) {
    using vesk::utf8::HexCase;
    struct Row {
        std::uint32_t number;
        std::size_t least_digits;
        HexCase letters;
        std::string_view hex;
    };
    const std::vector<Row> rows = {
        {0, 1, HexCase::lower, "0"},
        {0, 4, HexCase::upper, "0000"},
        {0xAB, 1, HexCase::lower, "ab"},
        {0xAB, 2, HexCase::upper, "AB"},
        {0xE9, 4, HexCase::upper, "00E9"},
        {0x1F600, 4, HexCase::upper, "1F600"},
        {0xFFFFFFFF, 1, HexCase::lower, "ffffffff"},
    };
    for (const Row& row : rows) {
        std::string out;
        vesk::utf8::append_hex(out, row.number, row.least_digits, row.letters);
        EXPECT_EQ(out, row.hex) << row.number;
    }
}

// A number in decimal, or the first fault from the left.
TEST(Decimal, ReadsSignsAndDigitsAndSaysWhyNot) {
    using vesk::utf8::DecimalFault;
    using vesk::utf8::read_decimal;
    using U64 = vesk::utf8::DecimalReading<std::uint64_t>;
    using I64 = vesk::utf8::DecimalReading<std::int64_t>;
    const auto fault = [](DecimalFault why) { return U64{.fault = why}; };
    const auto signed_fault = [](DecimalFault why) { return I64{.fault = why}; };
    constexpr auto most = std::numeric_limits<std::uint64_t>::max();
    constexpr auto least = std::numeric_limits<std::int64_t>::min();
    const std::vector<std::pair<std::string_view, U64>> unsigned_rows = {
        {"0", {0}},
        {"+5", {5}},
        {"007", {7}},
        {"18446744073709551615", {most}},
        {"18446744073709551616", fault(DecimalFault::too_large)},
        {"99999999999999999999x", fault(DecimalFault::too_large)},  // too large before the 'x'
        {"9x999999999999999999999", fault(DecimalFault::not_a_digit)},
        {"", fault(DecimalFault::empty)},
        {"+", fault(DecimalFault::not_a_digit)},
        {"++1", fault(DecimalFault::not_a_digit)},
        {"-0", fault(DecimalFault::not_a_digit)},  // no '-' for an unsigned number
        {" 5", fault(DecimalFault::not_a_digit)},
        {"5 ", fault(DecimalFault::not_a_digit)},
        {"1_000", fault(DecimalFault::not_a_digit)},
        {"0x1F", fault(DecimalFault::not_a_digit)},
        {"\xef\xbc\x95", fault(DecimalFault::not_a_digit)},  // a fullwidth five is no digit
    };
    for (const auto& [text, expected] : unsigned_rows) {
        const U64 read = read_decimal<std::uint64_t>(text);
        EXPECT_TRUE(read == expected) << text << ": " << read.value << ", fault " << static_cast<int>(read.fault);
    }
    const std::vector<std::pair<std::string_view, I64>> signed_rows = {
        {"-0", {0}},
        {"-5", {-5}},
        {"+5", {5}},
        {"9223372036854775807", {std::numeric_limits<std::int64_t>::max()}},
        {"9223372036854775808", signed_fault(DecimalFault::too_large)},
        {"-9223372036854775808", {least}},
        {"-9223372036854775809", signed_fault(DecimalFault::too_small)},
        {"-", signed_fault(DecimalFault::not_a_digit)},
        {"+-1", signed_fault(DecimalFault::not_a_digit)},
    };
    for (const auto& [text, expected] : signed_rows) {
        const I64 read = read_decimal<std::int64_t>(text);
        EXPECT_TRUE(read == expected) << text << ": " << read.value << ", fault " << static_cast<int>(read.fault);
    }
    // Narrower types end at their own limits.
    EXPECT_EQ(read_decimal<std::uint32_t>("4294967295").value, 4294967295U);
    EXPECT_EQ(read_decimal<std::uint32_t>("4294967296").fault, DecimalFault::too_large);
    EXPECT_EQ(read_decimal<std::int8_t>("-128").value, -128);
    EXPECT_EQ(read_decimal<std::int8_t>("-129").fault, DecimalFault::too_small);
    EXPECT_EQ(read_decimal<std::uint8_t>("256").fault, DecimalFault::too_large);
    // In a constant expression too, where the parser checks a definition's defaults.
    static_assert(read_decimal<std::int64_t>("-42").value == -42);
    static_assert(read_decimal<std::uint64_t>("18446744073709551616").fault == DecimalFault::too_large);
}

}  // namespace
