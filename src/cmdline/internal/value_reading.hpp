#pragma once
// The reading of one word as a value of a kind.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "cmdline/command.hpp"
#include "cmdline/error.hpp"
#include "cmdline/matched_values.hpp"

namespace cmdline {

// Why a word was refused: the failure kind and, for value_validation, the
// detail ("invalid digit found in string", "4294967296 is not in 0..=4294967295").
struct ValueRefusal {
    ErrorKind kind;
    std::string detail;
    bool not_a_choice = false;  // the kind read the word, but it is none of the argument's choices
    bool operator==(const ValueRefusal&) const = default;
};

// Integers: an optional '+' (and '-' for the signed reading) then decimal
// digits; nothing else. A flag kind reads every word as `true`.
[[nodiscard]] std::variant<Value, ValueRefusal> read_value(const ValueKind& kind, std::string_view word);

// A word given to `argument` as the value at `place` of an occurrence: read
// by that place's kind, then, when it has choices, refused unless it is one
// of them (compared byte for byte).
[[nodiscard]] std::variant<Value, ValueRefusal> read_value(const Argument& argument, std::string_view word,
                                                           std::size_t place = 0);

// The word given to a flag that takes a boolean value ("--cache=no"): true
// for "true", "yes", "on" and "1", false for "false", "no", "off" and "0",
// ASCII letters in either case; nothing for any other word.
[[nodiscard]] std::optional<bool> read_boolean(std::string_view word);

// Why read_boolean() refused a word.
inline constexpr std::string_view boolean_refusal = "not one of true, false, yes, no, on, off, 1, 0";

// The failure for a word that is none of the choices of `argument`: the
// choices listed, and the most alike of them offered.
[[nodiscard]] ParseError not_a_choice(const Argument& argument, std::string_view word);

}  // namespace cmdline
