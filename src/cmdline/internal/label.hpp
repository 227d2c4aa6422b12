#pragma once
// How an argument is named wherever it is shown: in failure messages and the
// usage line, in the lists of help and of the manual page, and among the
// words that completion offers. Every form is built here from the argument's
// data (its names, its value, whether that value is optional, whether the
// argument repeats, whether it may be negated), so that no view tells a
// different story.
//
// A label is names, then a value, then a mark of repetition:
//
//   names        "--style", "-s, --style" (listing), "--[no-]cache" (listing)
//   value        " <STYLE>", "[=<WHEN>]" (optional, only ever attached), none for a flag;
//                several values a placeholder each: " <W> <H>" (a fixed count),
//                " <G> [<G>]" (one or two), " <FILE>..." (at least one)
//   repetition   "..." for an option given any number of times or counted,
//                unless its values already end in "..."
//
// A positional is its values alone: "<ID>" in messages; "<ID>" or "[ID]" as
// the usage line and listings show whether it is required; "..." after a
// list ("<SRC>...", "[FILE]...").
// A new way of naming (another name) or of taking values (several words) is a
// change to one of these pieces, and every view follows.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/command.hpp"
#include "cmdline/styled.hpp"

namespace cmdline::label {

enum class Form : std::uint8_t {
    message,  // "--period <PERIOD>", "<ID>": failures, rules and the options named in the usage line
    listing,  // "-s, --style <STYLE>", "--[no-]cache", "[NOTE]": the lists of help and of the manual page
};

// Appends the label of `argument` in `form` to the last line of `out`, literals and placeholders apart.
void append(Document& out, const Argument& argument, Form form);

// The plain text of a label.
[[nodiscard]] std::string text(const Argument& argument, Form form);

// The one word that stands for an argument where a rule names it: "--user",
// "-u" for an option with a short name only, "<ID>" for a positional.
[[nodiscard]] std::string name(const Argument& argument);

// How a spelling of an option is known: by its own names and visible
// aliases, offered; by a hidden alias, accepted only.
struct Spelling {
    bool negation = false;  // "--no-NAME", which sets a negatable flag to false
    bool shown = true;      // offered by completion, listed by help
};

// Calls visit(word, spelling) for every word that gives an option: its long
// name, its short name, its visible aliases (long, then short), its hidden
// ones, then "--no-NAME" for each long name of a negatable flag, in the same
// order.
template <class Visit>
void for_each_spelling(const Argument& argument, Visit&& visit) {
    const auto longs = [&](auto&& each) {
        if (!argument.long_name.empty()) each(argument.long_name, true);
        for (const std::string_view alias : argument.visible_aliases) each(alias, true);
        for (const std::string_view alias : argument.aliases) each(alias, false);
    };
    longs([&](std::string_view name, bool shown) { visit("--" + std::string(name), Spelling{false, shown}); });
    if (argument.short_name != '\0') visit(std::string{'-', argument.short_name}, Spelling{});
    for (const char letter : argument.visible_short_aliases) visit(std::string{'-', letter}, Spelling{});
    for (const char letter : argument.short_aliases) visit(std::string{'-', letter}, Spelling{false, false});
    if (!argument.negatable) return;
    longs([&](std::string_view name, bool shown) { visit("--no-" + std::string(name), Spelling{true, shown}); });
}

// The visible aliases of an option as help lists them: "--color, -C"; empty when it has none.
[[nodiscard]] std::string visible_aliases(const Argument& argument);

}  // namespace cmdline::label
