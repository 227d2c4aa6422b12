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
//   value        " <STYLE>", "[=<WHEN>]" (optional, only ever attached), none for a flag
//   repetition   "..." for an option given any number of times or counted
//
// A positional is its value alone: "<ID>" in messages; "<ID>" or "[ID]" as
// the usage line and listings show whether it is required; "..." after a list.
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

// Appends the label of `argument` in `form` to `out`, literals and placeholders apart.
void append(std::vector<Span>& out, const Argument& argument, Form form);

[[nodiscard]] std::vector<Span> spans(const Argument& argument, Form form);

// The plain text of a label.
[[nodiscard]] std::string text(const Argument& argument, Form form);

// The one word that stands for an argument where a rule names it: "--user",
// "-u" for an option with a short name only, "<ID>" for a positional.
[[nodiscard]] std::string name(const Argument& argument);

// Calls visit(word, negation) for every word that gives an option: its long
// name, its short name, then "--no-NAME" for a negatable flag (with
// `negation` true).
template <class Visit>
void for_each_spelling(const Argument& argument, Visit&& visit) {
    if (!argument.long_name.empty()) visit("--" + std::string(argument.long_name), false);
    if (argument.short_name != '\0') visit(std::string{'-', argument.short_name}, false);
    if (argument.negatable) visit("--no-" + std::string(argument.long_name), true);
}

}  // namespace cmdline::label
