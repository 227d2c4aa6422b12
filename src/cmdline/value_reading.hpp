#pragma once
// The reading of one word as a value of a kind.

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
    bool operator==(const ValueRefusal&) const = default;
};

// Integers: an optional '+' (and '-' for the signed reading) then decimal
// digits; nothing else. A flag kind reads every word as `true`.
[[nodiscard]] std::variant<Value, ValueRefusal> read_value(const ValueKind& kind, std::string_view word);

}  // namespace cmdline
