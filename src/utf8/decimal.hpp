#pragma once
// Whole numbers written in decimal, read the one way that the parser, its
// compile-time check of a definition and the harness all read them: an
// optional sign, then the digits 0 to 9 and nothing else. No spaces, base
// prefixes, separators or fractions. Usable in constant expressions.
//
// The one public header of the UTF-8 leaf: cmdline's public headers include
// it for the definition check that runs when a definition is compiled.

#include <concepts>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>

namespace vesk::utf8 {

// Why a text is not a number of the type asked for.
enum class DecimalFault : std::uint8_t {
    none,
    empty,        // the empty text
    not_a_digit,  // a character other than a digit, a lone sign included
    too_large,    // above the type's largest value
    too_small,    // below the type's least value (signed types only)
};

template <class Number>
struct DecimalReading {
    Number value{};  // meaningful only without a fault
    DecimalFault fault = DecimalFault::none;

    constexpr bool operator==(const DecimalReading&) const = default;
};

// Reads `text` as a Number: '+' or, for a signed Number, '-' may come first.
// Left to right, the first fault wins: in "99999999999999999999x" the number
// outgrows 64 bits before the 'x' is reached, so it is too large.
template <std::integral Number>
requires(!std::same_as<Number, bool>)
    [[nodiscard]] constexpr DecimalReading<Number> read_decimal(std::string_view text) {
    using Magnitude = std::make_unsigned_t<Number>;
    if (text.empty()) return {.fault = DecimalFault::empty};
    const bool negative = std::is_signed_v<Number> && text.front() == '-';
    if (negative || text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return {.fault = DecimalFault::not_a_digit};
    // The least value has no positive twin: its magnitude is one above the largest value's.
    const auto most = static_cast<Magnitude>(static_cast<Magnitude>(std::numeric_limits<Number>::max()) + negative);
    Magnitude magnitude = 0;
    for (const char character : text) {
        if (character < '0' || character > '9') return {.fault = DecimalFault::not_a_digit};
        const auto digit = static_cast<Magnitude>(character - '0');
        if (magnitude > (most - digit) / 10) {
            return {.fault = negative ? DecimalFault::too_small : DecimalFault::too_large};
        }
        magnitude = static_cast<Magnitude>(magnitude * 10 + digit);
    }
    // Modular, as conversions to a signed type are since C++20: 2^63 becomes the least int64_t.
    return {.value = static_cast<Number>(negative ? static_cast<Magnitude>(0 - magnitude) : magnitude)};
}

}  // namespace vesk::utf8
