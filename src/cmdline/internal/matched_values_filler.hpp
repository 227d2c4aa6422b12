#pragma once
// The filling side of MatchedValues: the parser's alone, and that of tests
// that build matched values by hand. A program only reads them.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "cmdline/command.hpp"
#include "cmdline/matched_values.hpp"

namespace cmdline::detail {

struct MatchedValuesFiller {
    static void add(MatchedValues& values, MatchedValue value) { values.values_.push_back(value); }
    static void reserve(MatchedValues& values, std::size_t count) { values.values_.reserve(count); }
    static void set_subcommand(MatchedValues& values, std::string_view name, MatchedValues chosen) {
        add_subcommand(values, name) = std::move(chosen);
    }
    // The values of a subcommand chosen by the name `name`, empty, to be filled where they stay.
    static MatchedValues& add_subcommand(MatchedValues& values, std::string_view name);
    static void keep_unknown(MatchedValues& values, std::string_view word);
    static void keep_after_escape(MatchedValues& values, std::span<const std::string_view> words);
    // The level's arguments, which reading checks ids against, and its name.
    static void set_definition(MatchedValues& values, std::span<const Argument> arguments, std::string_view command) {
        values.arguments_ = arguments;
        values.command_ = command;
        values.defined_ = true;
    }
    // The value at `index` in command-line order, to change in place.
    [[nodiscard]] static MatchedValue& at(MatchedValues& values, std::size_t index) { return values.values_[index]; }
    // Makes every level, from `values` down, keep `texts` alive.
    static void keep(MatchedValues& values, const std::shared_ptr<const void>& texts);
    // A value to add to, such as a counted flag's count, or nullptr.
    [[nodiscard]] static MatchedValue* find(MatchedValues& values, std::string_view id) {
        const auto found = std::find_if(values.values_.begin(), values.values_.end(),
                                        [id](const MatchedValue& value) { return value.id == id; });
        return found == values.values_.end() ? nullptr : &*found;
    }
};

}  // namespace cmdline::detail
