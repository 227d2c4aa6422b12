/*
 * Flattens a command definition into a vector of nodes in depth-first preorder, the root at index
 * 0, so that completion scripts can refer to each command reached by its number. Each node records
 * the path of commands from the root, its positionals, the options accepted there (its own, the
 * global ones of the commands above, and the built-in help and version flags), and the words that
 * lead to each child's index. identifier turns a program name into a word usable as a shell
 * identifier.
 */
#include "cmdline/internal/command_tree.hpp"

#include <span>
#include <string>

#include "cmdline/internal/builtin.hpp"

namespace cmdline::tree {
namespace {

// Whether the values of `argument` are paths, which completion offers from
// the file system.
bool completes_files(const Argument& argument) {
    return argument.kind.type == ValueType::path || detail::is_file_system_kind(argument.kind);
}

// An option as completion sees it: what it takes and how often.
Option option_of(const Argument& argument) {
    return {.argument = &argument,
            .long_name = argument.long_name,
            .short_name = argument.short_name,
            .help = argument.help,
            .takes_value = !argument.is_flag(),
            .completes_files = completes_files(argument),
            .hidden = argument.hidden,
            .many = argument.arity == Arity::repeated || argument.count,
            .global = argument.global,
            .bare = argument.bare_value.has_value()};
}

// Recursive preorder step. `path` is taken by value and pushed and popped around each child, so
// every node stores its own full path.
void add(std::vector<Node>& nodes, std::vector<const Command*> path) {
    const Command& command = *path.back();
    // Nodes are reached by index, never by a reference held across the recursion below. A
    // reference would dangle once a deeper emplace_back reallocates the vector.
    const std::size_t index = nodes.size();
    nodes.emplace_back();
    nodes[index].path = path;
    {
        Node& node = nodes[index];
        for (const Argument& argument : command.arguments) {
            if (argument.is_positional()) {
                node.positionals.push_back(
                    {&argument, completes_files(argument), argument.arity == Arity::trailing_list});
            } else {
                node.options.push_back(option_of(argument));
            }
        }
        // The global options of the commands above, which the parser accepts here too.
        for (const Command* above : std::span(path).first(path.size() - 1)) {
            for (const Argument& argument : above->arguments) {
                if (argument.global) node.options.push_back(option_of(argument));
            }
        }
        // The parser's own members, as spelled here; a flag turned off is not there.
        const BuiltinNames builtins = builtin_names(path);
        if (!builtins.help.is_off()) {
            // Built-in options carry no Argument, so their argument pointer is null.
            node.options.push_back({nullptr, builtins.help.long_name, builtins.help.short_name, help_flag.help});
        }
        if (command.version && !builtins.version.is_off()) {
            node.options.push_back(
                {nullptr, builtins.version.long_name, builtins.version.short_name, version_flag.help});
        }
        if (!command.subcommands.empty()) node.help_subcommand = builtins.help_subcommand;
    }
    for (const Command& subcommand : command.subcommands) {
        // The child's own node is emplaced first thing in the call below, so its index is the
        // current size. Example: root 0 and first subcommand 1; if that subcommand has two
        // descendants, the next sibling gets index 4.
        const std::size_t child = nodes.size();
        nodes[index].children.push_back({subcommand.name, child, !subcommand.hidden});
        for (const std::string_view alias : subcommand.visible_aliases) {
            nodes[index].children.push_back({alias, child, !subcommand.hidden});
        }
        // Hidden aliases still lead to the child but are never offered.
        for (const std::string_view alias : subcommand.aliases) nodes[index].children.push_back({alias, child, false});
        path.push_back(&subcommand);
        add(nodes, path);
        path.pop_back();
    }
}

}  // namespace

std::vector<Node> flatten(const Command& root) {
    std::vector<Node> nodes;
    add(nodes, {&root});
    return nodes;
}

// Each byte other than an ASCII letter, digit or underscore becomes '_', so "my-app" gives
// "my_app", a multi-byte character gives one underscore per byte, and an empty name gives an empty
// word.
std::string identifier(std::string_view name) {
    std::string word;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        word += plain ? c : '_';
    }
    return word;
}

}  // namespace cmdline::tree
