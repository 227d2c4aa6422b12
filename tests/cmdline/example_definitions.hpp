#pragma once
// Arguments and settings that the parser's tests and the parse fuzzer both
// declare: an option of two values, a list positional before another, an
// option and a flag known by aliases shown and kept, and the built-in
// members spelled otherwise. A table that needs one more setting takes a
// changed copy (`changed`).

#include <string_view>

#include "cmdline/command.hpp"

namespace examples {

inline constexpr std::string_view size_value_names[] = {"W", "H"};
// "-s, --size <W> <H>": two numbers for one occurrence.
inline constexpr cmdline::Argument size_option{.id = "size",
                                               .long_name = "size",
                                               .short_name = 's',
                                               .value_name = "N",
                                               .kind = cmdline::ValueKind::unsigned64(),
                                               .value_count = cmdline::ValueCount::exactly(2),
                                               .value_names = size_value_names};

// "[-r] <SRC>... <DEST>": a list of positionals, then one that takes the last word.
inline constexpr cmdline::Argument copy_arguments[] = {
    {.id = "sources",
     .value_name = "SRC",
     .required = true,
     .kind = cmdline::ValueKind::path(),
     .value_count = cmdline::ValueCount::at_least(1)},
    {.id = "dest", .value_name = "DEST", .required = true, .kind = cmdline::ValueKind::path()},
    {.id = "recursive", .long_name = "recursive", .short_name = 'r', .kind = cmdline::ValueKind::flag()},
};

inline constexpr std::string_view colour_shown[] = {"color"};
inline constexpr std::string_view colour_kept[] = {"colour-mode"};
// "-c, --colour <WHEN>", also "--color" and "-C" (listed in help) and
// "--colour-mode" and "-k" (accepted, never listed).
inline constexpr cmdline::Argument colour_option{.id = "colour",
                                                 .long_name = "colour",
                                                 .short_name = 'c',
                                                 .value_name = "WHEN",
                                                 .help = "When to use colour",
                                                 .aliases = colour_kept,
                                                 .visible_aliases = colour_shown,
                                                 .short_aliases = "k",
                                                 .visible_short_aliases = "C"};

inline constexpr std::string_view cache_shown[] = {"keep"};
inline constexpr std::string_view cache_kept[] = {"store"};
// "--[no-]cache", also "--[no-]keep" (listed) and "--[no-]store" (accepted).
inline constexpr cmdline::Argument cache_flag{.id = "cache",
                                              .long_name = "cache",
                                              .kind = cmdline::ValueKind::flag(),
                                              .negatable = true,
                                              .aliases = cache_kept,
                                              .visible_aliases = cache_shown};

// "-h" and "-V" are the program's ("--help" and "--version" stay), and the
// help subcommand is "aide".
inline constexpr cmdline::BuiltinNames renamed_builtins{
    .help = {.long_name = "help"}, .version = {"version", '\0'}, .help_subcommand = "aide"};

// `argument` with `change` made to it: changed(colour_option, [](auto& a) { a.global = true; }).
template <class Change>
constexpr cmdline::Argument changed(cmdline::Argument argument, Change change) {
    change(argument);
    return argument;
}

}  // namespace examples
