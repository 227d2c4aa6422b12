/*
 * Checks how single command-line words are read into typed values and how the bounded edit
 * distance is counted. Each table row pairs a value kind and a word with either the expected
 * `Value` or the expected `ValueRefusal`, and the whole variant is compared, so both the error
 * kind and the detail text must match. The integer rows show two stages: a 64-bit parse that can
 * fail on digits or overflow, then a range check that reports "X is not in lo..=hi". The distance
 * tests pin fixed cases first, then hold the limited walk against a plain full-table version over
 * every short word.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/internal/text.hpp"
#include "cmdline/internal/value_reading.hpp"

namespace {

using cmdline::ErrorKind;
using cmdline::Value;
using cmdline::ValueKind;
using cmdline::ValueRefusal;

// Every integer failure in these tables has the value_validation kind, so only the detail text
// differs from row to row.
std::variant<Value, ValueRefusal> refused(std::string detail) {
    return ValueRefusal{ErrorKind::value_validation, std::move(detail)};
}

// `expected` holds either outcome, so one loop checks successes and refusals alike.
struct Row {
    ValueKind kind;
    std::string_view word;
    std::variant<Value, ValueRefusal> expected;
};

TEST(ValueReading, IntegersInTwoStages) {
    // A ranged kind reads back as int64_t even with unsigned bounds, so "4294967295" is expected
    // as `Value{std::int64_t{4294967295}}`.
    constexpr auto u32 = ValueKind::ranged(0, std::numeric_limits<std::uint32_t>::max());
    constexpr auto u64 = ValueKind::unsigned64();
    // This detail is shared by every malformed word: a lone sign, any minus for the unsigned kind,
    // surrounding spaces, underscores, a hex prefix and a non-ASCII byte.
    const std::string_view digit = "invalid digit found in string";
    // "-0" is refused for u64 but gives 0 for u32, because the ranged kind's first stage is
    // signed; "9223372036854775808" fits u64 but overflows that signed stage, while
    // 9223372036854775807 gets through it and only fails the range check.
    const Row rows[] = {
        {u64, "0", Value{std::uint64_t{0}}},
        {u64, "+5", Value{std::uint64_t{5}}},
        {u64, "007", Value{std::uint64_t{7}}},
        {u64, "18446744073709551615", Value{std::numeric_limits<std::uint64_t>::max()}},
        {u64, "18446744073709551616", refused("number too large to fit in target type")},
        {u64, "99999999999999999999999", refused("number too large to fit in target type")},
        {u64, "", refused("cannot parse integer from empty string")},
        {u64, "+", refused(std::string(digit))},
        {u64, "-0", refused(std::string(digit))},
        {u64, "-1", refused(std::string(digit))},
        {u64, "1.5", refused(std::string(digit))},
        {u64, " 5", refused(std::string(digit))},
        {u64, "5 ", refused(std::string(digit))},
        {u64, "1_000", refused(std::string(digit))},
        {u64, "0x1F", refused(std::string(digit))},
        {u64, "++1", refused(std::string(digit))},
        {u64, "\xff", refused(std::string(digit))},
        {u32, "0", Value{std::int64_t{0}}},
        {u32, "-0", Value{std::int64_t{0}}},
        {u32, "+7", Value{std::int64_t{7}}},
        {u32, "4294967295", Value{std::int64_t{4294967295}}},
        {u32, "4294967296", refused("4294967296 is not in 0..=4294967295")},
        {u32, "-1", refused("-1 is not in 0..=4294967295")},
        {u32, "9223372036854775807", refused("9223372036854775807 is not in 0..=4294967295")},
        {u32, "9223372036854775808", refused("number too large to fit in target type")},
        {u32, "-9223372036854775808", refused("-9223372036854775808 is not in 0..=4294967295")},
        {u32, "-9223372036854775809", refused("number too small to fit in target type")},
        {u32, "-", refused(std::string(digit))},
        {u32, "", refused("cannot parse integer from empty string")},
    };
    for (const Row& row : rows) {
        // The trace names the word, so a failing row can be found among the others.
        SCOPED_TRACE(std::string(row.word));
        EXPECT_EQ(cmdline::read_value(row.kind, row.word), row.expected);
    }
}

TEST(ValueReading, TextPathAndFlag) {
    using Read = std::variant<Value, ValueRefusal>;
    // Text refuses the lone byte 0x80 as an invalid encoding but takes an empty word; a path takes
    // raw bytes but refuses an empty word; a flag gives true whatever the word is.
    const Row rows[] = {
        {ValueKind::text(), "", Read{Value{std::string_view()}}},
        {ValueKind::text(), "\x80", Read{ValueRefusal{ErrorKind::invalid_encoding, {}}}},
        {ValueKind::path(), "\x80", Read{Value{std::string_view("\x80")}}},
        {ValueKind::path(), "", Read{ValueRefusal{ErrorKind::invalid_value, {}}}},
        {ValueKind::flag(), "anything", Read{Value{true}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.word));
        EXPECT_EQ(cmdline::read_value(row.kind, row.word), row.expected);
    }
}

TEST(Text, EditDistanceCountsEditsUpToALimit) {
    // The result is the count when it is at most the limit, else nullopt.
    EXPECT_EQ(cmdline::edit_distance("send", "send", 4), 0u);
    EXPECT_EQ(cmdline::edit_distance("sned", "send", 4), 1u);  // a swap of neighbours is one edit
    EXPECT_EQ(cmdline::edit_distance("seup", "setup", 4), 1u);
    // Case counts: 'S' against 's' is one substitution.
    EXPECT_EQ(cmdline::edit_distance("Setup", "setup", 4), 1u);
    EXPECT_EQ(cmdline::edit_distance("kitten", "sitting", 4), 3u);
    EXPECT_EQ(cmdline::edit_distance("foobar", "doctor", 6), 4u);
    EXPECT_EQ(cmdline::edit_distance("", "x", 4), 1u);
    // The same pair as above is 4 apart, which is over a limit of 3, so it is refused.
    EXPECT_EQ(cmdline::edit_distance("foobar", "doctor", 3), std::nullopt);
    // A distance equal to the limit is still counted, however early the walk may stop.
    EXPECT_EQ(cmdline::edit_distance("kitten", "sitting", 3), 3u);
    EXPECT_EQ(cmdline::edit_distance("kitten", "sitting", 2), std::nullopt);
    // Names longer than the usual ones are measured the same way.
    const std::string long_name = std::string(40, 'a') + "xy";
    // The neighbour swap sits at the end of 42-letter names and still costs only 1.
    EXPECT_EQ(cmdline::edit_distance(long_name, std::string(40, 'a') + "yx", 1), 1u);
    EXPECT_EQ(cmdline::edit_distance(long_name, std::string(40, 'b') + "xy", 45), 40u);
    // Past the limit by length alone, without the quadratic walk.
    EXPECT_EQ(cmdline::edit_distance(std::string(100000, 'a'), "a", 10), std::nullopt);
    // Only what follows the last slash is kept; a word with no slash comes back whole.
    EXPECT_EQ(cmdline::file_name_part("/usr/bin/vesk"), "vesk");
    EXPECT_EQ(cmdline::file_name_part("vesk"), "vesk");
}

// The restricted swap distance over the whole table, as plainly as it can be
// written, to hold the limited walk against.
std::size_t full_table_distance(std::string_view a, std::string_view b) {
    // d[i][j] is the distance between the first i letters of a and the first j letters of b; row
    // and column 0 count pure deletions and insertions.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // Swapped neighbours cost one edit from d[i-2][j-2]; for "sned" against "send",
            // d[3][3] = d[1][1] + 1 = 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// Every pair of words of up to five letters over a three-letter alphabet,
// at every limit that matters: the limited walk counts exactly what the full
// table does whenever that is within the limit, and refuses otherwise.
TEST(Text, EditDistanceAgreesWithTheFullTableWithinTheLimit) {
    // Words are grown breadth-first as the vector fills, which gives 1 + 3 + 9 + 27 + 81 + 243 =
    // 364 words; indexing avoids iterators that push_back would invalidate.
    std::vector<std::string> words{""};
    for (std::size_t next = 0; next < words.size(); ++next) {
        // Five-letter words are not extended, so the vector stops growing and the loop ends.
        if (words[next].size() == 5) continue;
        for (const char letter : {'a', 'b', 'c'}) words.push_back(words[next] + letter);
    }
    for (const std::string& first : words) {
        for (const std::string& second : words) {
            const std::size_t exact = full_table_distance(first, second);
            // No two of these words are more than 5 apart, so a limit of 6 always includes the
            // exact distance.
            for (std::size_t limit = 0; limit <= 6; ++limit) {
                const auto expected = exact <= limit ? std::optional<std::size_t>(exact) : std::nullopt;
                // ASSERT stops at the first mismatch out of the 364 × 364 × 7 = 927,472 checks.
                ASSERT_EQ(cmdline::edit_distance(first, second, limit), expected)
                    << "'" << first << "' and '" << second << "' within " << limit;
            }
        }
    }
}

}  // namespace
