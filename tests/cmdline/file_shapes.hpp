#pragma once
// A command whose options take several values per occurrence, for the tests
// of configuration files: the parser's hook (file_values_test.cpp) and the
// TOML reader (tests/cmdline_toml) read the same options.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cmdline/command.hpp"
#include "cmdline/file_values.hpp"
#include "cmdline/parser.hpp"

namespace fixture {

inline constexpr std::string_view w_h[] = {"W", "H"};
inline constexpr std::string_view name_n[] = {"NAME", "N"};
inline constexpr cmdline::ValueKind text_number[] = {cmdline::ValueKind::text(), cmdline::ValueKind::unsigned64()};
// A repeated pair of numbers, a name and a number, one to three files, and
// options of one value.
inline constexpr cmdline::Argument shape_arguments[] = {
    {.id = "size",
     .long_name = "size",
     .kind = cmdline::ValueKind::unsigned64(),
     .arity = cmdline::Arity::repeated,
     .value_count = cmdline::ValueCount::exactly(2),
     .value_names = w_h},
    {.id = "weight",
     .long_name = "weight",
     .value_count = cmdline::ValueCount::exactly(2),
     .value_names = name_n,
     .value_kinds = text_number},
    {.id = "files", .long_name = "files", .value_name = "FILE", .value_count = cmdline::ValueCount::between(1, 3)},
    {.id = "name", .long_name = "name", .value_name = "NAME"},
    {.id = "ratio", .long_name = "ratio", .value_name = "R", .kind = cmdline::ValueKind::ranged_floating(0, 1)},
};
inline constexpr cmdline::Command shapes{.name = "shapes", .arguments = shape_arguments};

// Parses `words` after "shapes" with the file that `config` reads and no
// environment. The outcome is each option's values, one group per
// occurrence, "=" where the file gave them and ":=" where the command line
// did ("size=[1 2][3 4] name:=[\"n\"] "); or the failure's first line.
inline std::string shapes_outcome(const cmdline::ConfigSource& config, std::vector<std::string_view> words) {
    words.insert(words.begin(), "shapes");
    auto parsed = cmdline::parse(
        shapes, words, [](std::string_view) { return std::optional<std::string_view>(); }, config);
    if (!parsed) return parsed.error().message.substr(0, parsed.error().message.find('\n'));
    std::string out;
    for (const cmdline::Argument& argument : shape_arguments) {
        if (!parsed->contains(argument.id)) continue;
        const bool from_file = parsed->source(argument.id) == cmdline::ValueSource::config_file;
        out += std::string(argument.id) + (from_file ? "=" : ":=");
        for (const std::vector<cmdline::Value>& group : parsed->take_occurrences(argument.id)) {
            std::string values;
            for (const cmdline::Value& value : group) {
                values += values.empty() ? "" : " ";
                std::visit([&](const auto& held) { values += testing::PrintToString(held); }, value);
            }
            out += "[" + values + "]";
        }
        out += " ";
    }
    return out;
}

}  // namespace fixture
