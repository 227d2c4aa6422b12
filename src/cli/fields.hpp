#pragma once
// The records of the vesk grammar are records of cmdline (see
// cmdline/record.hpp): each lists its fields once, and that list gives the
// definition, the reading of matched values, equality and the textual form.
// What vesk adds is how a record presents itself: as a subcommand, with the
// name that its textual form shows.

#include <concepts>
#include <span>
#include <string_view>

#include "cmdline/record.hpp"

namespace cli {

namespace fields {

using cmdline::fields::flag;
using cmdline::fields::option;
using cmdline::fields::positional;
using cmdline::fields::subcommands;

// How a record appears as a subcommand.
struct Subcommand {
    std::string_view display_name;  // the record's name in its textual form
    std::string_view name;          // the subcommand's name on the command line
    std::string_view about;
    bool hidden = false;
    std::span<const std::string_view> aliases{};
};

}  // namespace fields

// A record of the vesk grammar.
template <class T>
concept Record = cmdline::Record<T> && requires {
    { T::subcommand } -> std::convertible_to<fields::Subcommand>;
};

}  // namespace cli

// A vesk record describes its command in its `subcommand`.
template <class T>
requires requires {
    { T::subcommand } -> std::convertible_to<cli::fields::Subcommand>;
}
struct cmdline::CommandInfoOf<T> {
    static constexpr cmdline::CommandInfo value{
        .name = T::subcommand.name,
        .about = T::subcommand.about,
        .hidden = T::subcommand.hidden,
        .aliases = T::subcommand.aliases,
    };
};
