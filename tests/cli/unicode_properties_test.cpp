// The generated Unicode table of the textual form against ICU, its source.

#include "cli/internal/unicode_properties.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "rules.hpp"

namespace {

using cli::unicode::Properties;
using cli::unicode::properties_of;

Properties from_icu(char32_t code_point) {
    const auto icu_code_point = static_cast<UChar32>(code_point);
    return {unicode_rules::printable(icu_code_point), unicode_rules::extends_previous(icu_code_point)};
}

std::string describe(char32_t code_point, Properties properties) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code_point));
    return std::string(hex) + " printable=" + std::to_string(properties.printable) +
           " extends_previous=" + std::to_string(properties.extends_previous);
}

TEST(UnicodeTable, AgreesWithIcuOnEveryCodePoint) {
    std::vector<std::string> mismatches;
    for (char32_t code_point = 0; code_point <= 0x10FFFF; ++code_point) {
        const Properties table = properties_of(code_point);
        const Properties icu = from_icu(code_point);
        if (table != icu && mismatches.size() < 10) {
            mismatches.push_back("table " + describe(code_point, table) + ", ICU " + describe(code_point, icu));
        }
    }
    EXPECT_EQ(mismatches, std::vector<std::string>{});
}

// The reference itself must see ICU's data: a missing or empty data library
// would make every code point unassigned, and the comparison meaningless.
TEST(UnicodeTable, ReferenceSeesIcuData) {
    struct Row {
        char32_t code_point;
        Properties expected;
    };
    const Row rows[] = {
        {U'a', {true, false}},       {U' ', {true, false}},
        {U'\u00e9', {true, false}},  {U'\u0301', {true, true}},  // combining acute accent
        {U'\u200c', {false, true}},                            // zero-width non-joiner: a format character that extends
        {U'\u00a0', {false, false}}, {0x378, {false, false}},  // unassigned
        {0x1F600, {true, false}},                              // emoji
        {0xE0100, {true, true}},                               // variation selector supplement
    };
    for (const Row& row : rows) {
        EXPECT_EQ(from_icu(row.code_point), row.expected) << describe(row.code_point, row.expected);
        EXPECT_EQ(properties_of(row.code_point), row.expected) << describe(row.code_point, row.expected);
    }
}

TEST(UnicodeTable, PastTheLastCodePointNothingHolds) {
    // 0x40000041 would wrap onto 'A' in a lookup that shifts it without a bound.
    for (const char32_t value :
         {char32_t{0x110000}, char32_t{0x3FFFFFFF}, char32_t{0x40000041}, char32_t{0xFFFFFFFF}}) {
        EXPECT_EQ(properties_of(value), Properties{}) << static_cast<std::uint32_t>(value);
    }
}

}  // namespace
