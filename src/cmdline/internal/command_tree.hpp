#pragma once
// A definition flattened into a numbered list of commands, as the completion
// and manual page generators read it: what each command accepts (hidden
// members included, so that a hidden word typed in full still leads somewhere)
// and what it offers (visible members only).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/command.hpp"

namespace cmdline::tree {

struct Option {
    const Argument* argument = nullptr;  // none for the parser's own flags
    std::string_view long_name;          // without "--"; may be empty
    char short_name = '\0';              // may be '\0'
    std::string_view help;
    bool takes_value = false;
    bool completes_files = false;  // its value is a path
    bool hidden = false;
    bool many = false;    // it may be given again: repeated, or counted
    bool global = false;  // declared global here or above: given once, it stays given in the commands below
    bool bare = false;    // its value is optional and only ever attached ("--color=never")
};

struct Positional {
    const Argument* argument = nullptr;
    bool completes_files = false;
    bool trailing = false;  // takes every remaining word
};

// A word that leads from a command to one of its subcommands.
struct ChildWord {
    std::string_view word;  // the name or an alias
    std::size_t node = 0;
    bool offered = false;  // the visible name or a visible alias of a visible subcommand
};

struct Node {
    std::vector<const Command*> path;  // from the root to this command
    std::vector<Option> options;       // the global options of the commands above, then the parser's flags, last
    std::vector<Positional> positionals;
    std::vector<ChildWord> children;     // in definition order
    std::string_view help_subcommand{};  // the name of the help subcommand in force; empty: it has none
};

// Pre-order: the root is node 0, and every command comes before its subcommands.
[[nodiscard]] std::vector<Node> flatten(const Command& root);

// The program name turned into a word that shell function names can hold.
[[nodiscard]] std::string identifier(std::string_view name);

}  // namespace cmdline::tree
