/*
 * Turns one command-line word into a typed Value for a ValueKind, or into a ValueRefusal that
 * names the failure kind and, for validation failures, a detail sentence. The kind-based
 * read_value switches on the value type: integers go through read_decimal, floating numbers
 * through std::from_chars, and the three checked path types query the file system. Ranged kinds
 * first read the number, then check its bounds. The Argument overload reads with the kind for the
 * word's place, then checks the raw word against the argument's choices. not_a_choice turns that
 * refusal into a ParseError that carries a suggestion.
 */
#include "cmdline/internal/value_reading.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "cmdline/help.hpp"
#include "cmdline/internal/text.hpp"
#include "utf8/decimal.hpp"
#include "utf8/internal/utf8.hpp"

namespace cmdline {
namespace {

constexpr std::string_view empty_detail = "cannot parse integer from empty string";
constexpr std::string_view digit_detail = "invalid digit found in string";
constexpr std::string_view too_large_detail = "number too large to fit in target type";
constexpr std::string_view too_small_detail = "number too small to fit in target type";
constexpr std::string_view empty_float_detail = "cannot parse float from empty string";
constexpr std::string_view float_detail = "invalid float literal";
constexpr std::string_view not_finite_detail = "the number is not finite";
constexpr std::string_view no_file_detail = "no such file";
constexpr std::string_view directory_detail = "is a directory";
constexpr std::string_view no_directory_detail = "no such directory";
constexpr std::string_view not_directory_detail = "not a directory";
constexpr std::string_view exists_detail = "already exists";

// Every refusal built here carries value_validation, and the view is copied so the refusal owns
// its detail.
ValueRefusal validation(std::string_view detail) { return {ErrorKind::value_validation, std::string(detail)}; }

// A whole number as the grammar reads it, or why the word is not one.
template <class Number>
std::variant<Value, ValueRefusal> read_integer(std::string_view word) {
    using vesk::utf8::DecimalFault;
    // The reading returns a value together with a fault, and each fault maps to its own detail
    // sentence.
    const auto reading = vesk::utf8::read_decimal<Number>(word);
    switch (reading.fault) {
        case DecimalFault::none:
            return Value{reading.value};
        case DecimalFault::empty:
            return validation(empty_detail);
        case DecimalFault::too_large:
            return validation(too_large_detail);
        case DecimalFault::too_small:
            return validation(too_small_detail);
        case DecimalFault::not_a_digit:
            break;
    }
    // not_a_digit breaks out of the switch to reach this return, which also covers any fault the
    // switch does not list.
    return validation(digit_detail);
}

// A finite decimal number: an optional sign, digits with an optional point,
// an optional exponent. Words that std::from_chars reads as infinity or NaN,
// or whose magnitude a double cannot hold, are refused.
std::variant<Value, ValueRefusal> read_floating(std::string_view word) {
    // An empty word is refused here, before from_chars, so that it gets its own detail rather than
    // the generic literal one.
    if (word.empty()) return validation(empty_float_detail);
    std::string_view number = word;
    // from_chars takes '-' but not '+'; a sign after the '+' is not a number.
    if (number.front() == '+') {
        number.remove_prefix(1);
        if (number.starts_with('-')) return validation(float_detail);
    }
    double value = 0;
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
    // A word such as "1e999" lands here, because its magnitude cannot fit in a double.
    if (error == std::errc::result_out_of_range) return validation(not_finite_detail);
    // A partial read such as "1.5x" stops before the end, so the trailing text makes the word
    // refused.
    if (error != std::errc{} || end != number.data() + number.size()) return validation(float_detail);
    // from_chars reads "inf" and "nan" without error, so only this check refuses them.
    if (!std::isfinite(value)) return validation(not_finite_detail);
    return Value{value};
}

// A number as refusals show a bound: the shortest text that reads back as it.
std::string shortest(double number) {
    std::array<char, 32> text{};
    // With no format given, to_chars writes the shortest form that reads back as the same double,
    // so 0.1 is shown as "0.1".
    const auto written = std::to_chars(text.data(), text.data() + text.size(), number);
    return {text.data(), written.ptr};
}

// A path held to what the file system has at it now. The check follows
// symbolic links, except that a path that must be new is refused for a link
// too, even a dangling one: writing there would write where the link points.
std::variant<Value, ValueRefusal> read_existing(ValueType type, std::string_view word) {
    // An empty path is refused with no detail before the file system is asked about it.
    if (word.empty()) return ValueRefusal{ErrorKind::invalid_value, {}};
    const std::filesystem::path path(word);
    std::error_code error;
    // symlink_status reports the link itself, so a dangling link still counts as existing for a
    // path that must be new.
    const std::filesystem::file_status status = type == ValueType::nonexistent_path
                                                    ? std::filesystem::symlink_status(path, error)
                                                    : std::filesystem::status(path, error);
    const bool missing = status.type() == std::filesystem::file_type::not_found;
    // A missing path also sets the error code, so only errors other than not_found are reported as
    // unable to be checked.
    if (error && !missing) return validation("cannot be checked: " + error.message());
    switch (type) {
        case ValueType::existing_file:
            if (missing) return validation(no_file_detail);
            // Anything that is not a directory passes as a file here, not only regular files.
            if (std::filesystem::is_directory(status)) return validation(directory_detail);
            break;
        case ValueType::existing_directory:
            if (missing) return validation(no_directory_detail);
            if (!std::filesystem::is_directory(status)) return validation(not_directory_detail);
            break;
        // read_value calls this only for the three path types, so this branch handles only
        // nonexistent_path.
        default:
            if (!missing) return validation(exists_detail);
            break;
    }
    return Value{word};
}

}  // namespace

std::optional<bool> read_boolean(std::string_view word) {
    static constexpr std::array<std::string_view, 4> truths{"true", "yes", "on", "1"};
    static constexpr std::array<std::string_view, 4> untruths{"false", "no", "off", "0"};
    // Each list is tested with detail::same_word, and the truths are checked first.
    const auto in = [word](const auto& words) {
        return std::ranges::any_of(words, [word](std::string_view one) { return detail::same_word(one, word, true); });
    };
    if (in(truths)) return true;
    if (in(untruths)) return false;
    return std::nullopt;
}

std::variant<Value, ValueRefusal> read_value(const ValueKind& kind, std::string_view word) {
    switch (kind.type) {
        // A flag ignores its word and always reads as true.
        case ValueType::flag:
            return Value{true};
        case ValueType::text:
            // Text must be valid UTF-8, while a plain path is only refused when it is empty.
            if (!vesk::utf8::is_valid(word)) return ValueRefusal{ErrorKind::invalid_encoding, {}};
            return Value{word};
        case ValueType::path:
            if (word.empty()) return ValueRefusal{ErrorKind::invalid_value, {}};
            return Value{word};
        case ValueType::unsigned64:
            return read_integer<std::uint64_t>(word);
        case ValueType::ranged_signed64: {
            auto read = read_integer<std::int64_t>(word);
            if (const auto* number = std::get_if<Value>(&read)) {
                const std::int64_t value = std::get<std::int64_t>(*number);
                // For example, with the bounds 0..4294967295, the word "4294967296" is refused
                // with the detail "4294967296 is not in 0..=4294967295".
                if (value < kind.minimum || value > kind.maximum) {
                    // One buffer for the whole sentence: a refusal is made for every such word.
                    std::string detail;
                    detail.reserve(80);
                    detail += std::to_string(value);
                    detail += " is not in ";
                    detail += std::to_string(kind.minimum);
                    detail += "..=";
                    detail += std::to_string(kind.maximum);
                    return ValueRefusal{ErrorKind::value_validation, std::move(detail)};
                }
            }
            return read;
        }
        case ValueType::signed64:
            return read_integer<std::int64_t>(word);
        case ValueType::floating:
            return read_floating(word);
        case ValueType::ranged_floating: {
            auto read = read_floating(word);
            if (const auto* number = std::get_if<Value>(&read)) {
                const double value = std::get<double>(*number);
                // Written as a negation, so the word is refused whenever either comparison is
                // false; with bounds 0 and 1, the word "1.5" gives "1.5 is not in 0..=1".
                if (!(value >= kind.real_minimum && value <= kind.real_maximum)) {
                    return validation(shortest(value) + " is not in " + shortest(kind.real_minimum) +
                                      "..=" + shortest(kind.real_maximum));
                }
            }
            return read;
        }
        case ValueType::existing_file:
        case ValueType::existing_directory:
        case ValueType::nonexistent_path:
            return read_existing(kind.type, word);
        case ValueType::custom:
            // Any detail the check returns refuses the word, even an empty one.
            if (auto detail = kind.check(word)) return ValueRefusal{ErrorKind::value_validation, std::move(*detail)};
            return Value{word};
    }
    // Reached only when the type holds a value that none of the cases list.
    return ValueRefusal{ErrorKind::invalid_value, {}};
}

std::variant<Value, ValueRefusal> read_value(const Argument& argument, std::string_view word, std::size_t place) {
    auto read = read_value(argument.kind_at(place), word);
    // The kind reads the word first, so a malformed word gets the kind's refusal rather than a
    // choice refusal.
    if (argument.choices.empty() || std::holds_alternative<ValueRefusal>(read)) return read;
    // The raw word is compared byte for byte with each choice's value.
    const bool chosen =
        std::ranges::any_of(argument.choices, [word](const Choice& choice) { return choice.value == word; });
    // The refusal carries no detail; the not_a_choice mark lets the caller build the error with
    // not_a_choice.
    if (!chosen) return ValueRefusal{.kind = ErrorKind::value_validation, .detail = {}, .not_a_choice = true};
    return read;
}

ParseError not_a_choice(const Argument& argument, std::string_view word) {
    // values holds views for most_alike, and listed holds owned copies that are moved into the
    // error.
    std::vector<std::string_view> values;
    std::vector<std::string> listed;
    for (const Choice& choice : argument.choices) {
        values.push_back(choice.value);
        listed.emplace_back(choice.value);
    }
    // most_alike allows one edit per three letters of the longer text and keeps the first of equal
    // candidates; for "sned" against "send", the limit is 4/3 = 1 and the swap costs 1, so "send"
    // is suggested.
    return ParseError::not_a_choice(word, display_name(argument), std::move(listed), most_alike(word, values));
}

}  // namespace cmdline
