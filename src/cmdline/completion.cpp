#include "cmdline/completion.hpp"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "cmdline/internal/builtin.hpp"
#include "cmdline/internal/command_tree.hpp"
#include "cmdline/internal/completion/scripts.hpp"
#include "cmdline/internal/label.hpp"

namespace cmdline {
namespace {

using tree::Node;

// The names that a shell file uses for the program and for its identifier;
// they are shell words themselves, so that the file is valid as it stands.
constexpr std::string_view id_placeholder = "PROG_ID";
constexpr std::string_view name_placeholder = "PROG_NAME";

// A part of a script that the generator writes: the shell file's line
// "# @name@" is replaced by `lines`.
struct Part {
    std::string_view name;
    std::string lines;
};

// `line` with the placeholders replaced.
void append_filled(std::string& out, std::string_view line, std::string_view id, std::string_view name) {
    for (std::size_t at = 0; at < line.size();) {
        if (line.substr(at).starts_with(name_placeholder)) {
            out += name;
            at += name_placeholder.size();
        } else if (line.substr(at).starts_with(id_placeholder)) {
            out += id;
            at += id_placeholder.size();
        } else {
            out += line[at++];
        }
    }
}

// The name of a line "# @name@" (spaces before it allowed), or nothing.
std::optional<std::string_view> part_name(std::string_view line) {
    const std::size_t start = std::min(line.find_first_not_of(' '), line.size());
    line.remove_prefix(start);
    if (line.size() < 4 || !line.starts_with("# @") || !line.ends_with('@')) return std::nullopt;
    return line.substr(3, line.size() - 4);
}

// A whole script from a shell file: the lines that describe the file ("##")
// left out, the placeholders replaced and each part's line replaced by the
// part. A part's line without its part stays a comment, which a test catches.
std::string script(std::string_view shell_file, std::string_view id, std::string_view name,
                   std::initializer_list<Part> parts) {
    std::string out;
    out.reserve(shell_file.size() + 4096);
    while (!shell_file.empty()) {
        const std::size_t end = std::min(shell_file.find('\n'), shell_file.size());
        const std::string_view line = shell_file.substr(0, end);
        shell_file.remove_prefix(std::min(end + 1, shell_file.size()));
        if (line.starts_with("##")) continue;
        const std::optional<std::string_view> part = part_name(line);
        const auto found =
            std::find_if(parts.begin(), parts.end(), [&](const Part& each) { return each.name == part; });
        if (part && found != parts.end()) {
            out += found->lines;
            continue;
        }
        append_filled(out, line, id, name);
        out += '\n';
    }
    return out;
}

// A word in single quotes for bash and zsh.
std::string sh_quoted(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

// A word in single quotes for fish, where a backslash and a quote are escaped.
// `pattern` also escapes the wildcards that a `case` pattern would expand.
std::string fish_quoted(std::string_view text, bool pattern = false) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\\' || c == '\'' || (pattern && (c == '*' || c == '?'))) out += '\\';
        out += c;
    }
    out += '\'';
    return out;
}

bool upper_case(char c) { return c >= 'A' && c <= 'Z'; }

// Whether the period at `end` closes an abbreviation rather than a sentence:
// its word is single letters joined by periods ("e.g", "i.e", an initial) or
// a known short form.
bool abbreviation(std::string_view text, std::size_t end) {
    const auto space = text.find_last_of(" (", end);
    const std::size_t start = space == std::string_view::npos ? 0 : space + 1;
    const std::string_view word = text.substr(start, end - start);
    for (const std::string_view known : {"cf", "vs", "etc", "approx", "incl"}) {
        if (word == known) return true;
    }
    for (std::size_t at = 0; at < word.size(); at += 2) {
        if (at + 1 < word.size() && word[at + 1] != '.') return false;
    }
    return !word.empty();
}

// The first sentence of a help text, which the shells show beside a
// candidate: a whole paragraph does not fit on the terminal's line. A
// sentence ends at a line break, or at ". ", "! " or "? " before an upper-case
// letter. One that ends inside parentheses takes the text before them, so
// that the description does not stop mid-aside.
std::string summary(std::string_view text) {
    std::size_t open = std::string_view::npos;  // the outermost unclosed '('
    int depth = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\n' || c == '\r') return std::string(text.substr(0, at));
        if (c == '(' && depth++ == 0) open = at;
        if (c == ')' && depth > 0 && --depth == 0) open = std::string_view::npos;
        const bool stop = c == '.' || c == '!' || c == '?';
        if (!stop || at + 2 >= text.size() || text[at + 1] != ' ' || !upper_case(text[at + 2])) continue;
        if (c == '.' && abbreviation(text, at)) continue;
        if (open != std::string_view::npos && open > 0) {
            const auto last = text.find_last_not_of(' ', open - 1);
            if (last != std::string_view::npos) return std::string(text.substr(0, last + 1));
        }
        return std::string(text.substr(0, at + 1));
    }
    return std::string(text);
}

// A description on one line: the shells show one line per candidate.
std::string one_line_summary(std::string_view text) {
    std::string out = summary(text);
    for (char& c : out) {
        if (c == '\t') c = ' ';
    }
    return out;
}

std::string option_word(const tree::Option& option, bool long_form) {
    return long_form ? "--" + std::string(option.long_name) : std::string{'-', option.short_name};
}

// The one spelling that stands for all of an option's spellings, as the
// scripts name the options given so far.
std::string option_name(const tree::Option& option) { return option_word(option, !option.long_name.empty()); }

// Calls visit(word, description) for every spelling of an option, as the
// labels of help name them: the long form first, the negation last. A hidden
// alias is accepted but never offered: it is visited only when `all` holds.
template <class Visit>
void for_each_spelling(const tree::Option& option, bool all, Visit&& visit) {
    if (option.argument == nullptr) {
        if (!option.long_name.empty()) visit(option_word(option, true), option.help);
        if (option.short_name != '\0') visit(option_word(option, false), option.help);
        return;
    }
    label::for_each_spelling(*option.argument, [&](const std::string& word, label::Spelling spelling) {
        if (!spelling.shown && !all) return;
        if (!spelling.negation) return visit(word, option.help);
        const std::string negates = "Negates " + label::name(*option.argument);
        visit(word, std::string_view(negates));
    });
}

// What the scripts are told of an option beyond its value and name, each
// only where it holds, so that a plain option's entry stays short.
std::string option_traits(const tree::Option& option, std::string_view before, std::string_view after) {
    std::string traits;
    for (const auto& [holds, trait] : {std::pair{option.many, "many"}, std::pair{option.global, "global"},
                                       std::pair{option.bare && option.takes_value, "bare"}}) {
        if (!holds) continue;
        traits += before;
        traits += trait;
        traits += after;
    }
    return traits;
}

// One entry of a shell's data table: the node number and a word, as the scripts look them up.
std::string key(std::size_t node, std::string_view word) { return std::to_string(node) + ' ' + std::string(word); }

const Command& command_of(const Node& node) { return *node.path.back(); }

// The visible subcommands of a node with their about texts; the help
// subcommand is not among them, as it does not offer itself.
std::vector<std::pair<std::string_view, std::string_view>> offered_subcommands(const std::vector<Node>& nodes,
                                                                               const Node& node) {
    std::vector<std::pair<std::string_view, std::string_view>> offered;
    for (const tree::ChildWord& child : node.children) {
        if (child.offered) offered.emplace_back(child.word, command_of(nodes[child.node]).about);
    }
    return offered;
}

// --- bash -------------------------------------------------------------------

// What a value is to the scripts: a file name, one of the argument's
// choices, or anything.
std::string hint_word(const Argument* argument, bool files) {
    if (argument != nullptr && !argument->choices.empty()) return "choices";
    return files ? "path" : "value";
}

// Calls visit(key word, choices) for every argument of the node with choices:
// an option by the name that stands for all its spellings, a positional by its place.
template <class Visit>
void for_each_choice_list(const Node& node, Visit&& visit) {
    for (const tree::Option& option : node.options) {
        if (option.argument != nullptr && !option.argument->choices.empty()) {
            visit(option_name(option), option.argument->choices);
        }
    }
    for (std::size_t place = 0; place < node.positionals.size(); ++place) {
        const Argument& argument = *node.positionals[place].argument;
        if (!argument.choices.empty()) visit(std::to_string(place), argument.choices);
    }
}

// --- zsh --------------------------------------------------------------------

// A candidate for zsh's _describe: the word, a colon and the description.
std::string describe_item(std::string_view word, std::string_view description) {
    std::string item;
    for (const char c : word) {
        if (c == ':' || c == '\\') item += '\\';
        item += c;
    }
    if (!description.empty()) {
        item += ':';
        item += one_line_summary(description);
    }
    return sh_quoted(item);
}

// --- fish -------------------------------------------------------------------

// One line of fish output: the candidate, a tab and its description.
std::string fish_item(std::string_view word, std::string_view description) {
    return "            printf '%s\\t%s\\n' " + fish_quoted(word) + ' ' + fish_quoted(one_line_summary(description)) +
           '\n';
}

std::string fish_case(std::string_view pattern) { return "        case " + fish_quoted(pattern, true) + '\n'; }

// The three lookup tables that the bash and zsh scripts share: the child
// reached by a word, what an option's value is, and what a positional place
// holds. zsh writes a case pattern in parentheses, bash without.
struct LookupCases {
    std::string children;
    std::string options;
    std::string positionals;
};

LookupCases lookup_cases(const std::vector<Node>& nodes, std::string_view id, bool zsh) {
    const auto line = [zsh](const std::string& pattern, const std::string& body) {
        return std::string("        ") + (zsh ? "(" : "") + sh_quoted(pattern) + ") " + body + " ;;\n";
    };
    const std::string node_var = "_" + std::string(id) + "_node=";
    const std::string value_var = "_" + std::string(id) + "_value=";
    const std::string name_var = " _" + std::string(id) + "_name=";
    LookupCases cases;
    for (std::size_t index = 0; index < nodes.size(); ++index) {
        const Node& node = nodes[index];
        for (const tree::ChildWord& child : node.children) {
            cases.children += line(key(index, child.word), node_var + std::to_string(child.node));
        }
        // The help subcommand under its name in force only: the scripts learn
        // whether a node has one from its offers, never from a word.
        if (!node.help_subcommand.empty()) cases.children += line(key(index, node.help_subcommand), node_var + "help");
        for (const tree::Option& option : node.options) {
            const std::string value = option.takes_value ? hint_word(option.argument, option.completes_files) : "";
            const std::string traits = option_traits(option, " _" + std::string(id) + "_", "=1");
            for_each_spelling(option, true, [&](const std::string& word, std::string_view) {
                cases.options += line(key(index, word), value_var + sh_quoted(value) + name_var +
                                                            sh_quoted(option_name(option)) + traits);
            });
        }
        for (std::size_t place = 0; place < node.positionals.size(); ++place) {
            const tree::Positional& positional = node.positionals[place];
            cases.positionals += line(key(index, std::to_string(place)),
                                      value_var + hint_word(positional.argument, positional.completes_files) + " _" +
                                          std::string(id) + "_trailing=" + (positional.trailing ? "1" : "''"));
        }
    }
    return cases;
}

}  // namespace

std::string bash_completion(const Command& root) {
    const std::vector<Node> nodes = tree::flatten(root);
    const std::string id = tree::identifier(root.name);
    const LookupCases lookups = lookup_cases(nodes, id, false);
    std::string offer_cases;
    for (std::size_t index = 0; index < nodes.size(); ++index) {
        const Node& node = nodes[index];
        std::string subcommands;
        for (const auto& [name, about] : offered_subcommands(nodes, node)) {
            subcommands += subcommands.empty() ? "" : " ";
            subcommands += name;
        }
        const std::string help =
            node.help_subcommand.empty() ? "" : " _" + id + "_help=" + sh_quoted(node.help_subcommand);
        std::string options;
        for (const tree::Option& option : node.options) {
            if (option.hidden) continue;
            for_each_spelling(option, false, [&](const std::string& word, std::string_view) {
                options += options.empty() ? "" : " ";
                options += word;
            });
        }
        offer_cases += "        " + std::to_string(index) + ") _" + id + "_subcommands=" + sh_quoted(subcommands) +
                       help + " _" + id + "_options=" + sh_quoted(options) + " ;;\n";
    }
    std::string choice_cases;
    for (std::size_t index = 0; index < nodes.size(); ++index) {
        for_each_choice_list(nodes[index], [&](const std::string& name, std::span<const Choice> choices) {
            std::string words;
            for (const Choice& choice : choices) words += (words.empty() ? "" : " ") + std::string(choice.value);
            choice_cases +=
                "        " + sh_quoted(key(index, name)) + ") _" + id + "_words " + sh_quoted(words) + " \"$3\" ;;\n";
        });
    }
    return script(scripts::bash, id, root.name,
                  {{"children", lookups.children},
                   {"choices", choice_cases},
                   {"options", lookups.options},
                   {"positionals", lookups.positionals},
                   {"offers", offer_cases}});
}

std::string zsh_completion(const Command& root) {
    const std::vector<Node> nodes = tree::flatten(root);
    const std::string id = tree::identifier(root.name);
    const LookupCases lookups = lookup_cases(nodes, id, true);
    std::string subcommand_cases;
    std::string offer_cases;
    for (std::size_t index = 0; index < nodes.size(); ++index) {
        const Node& node = nodes[index];
        const auto subcommands = offered_subcommands(nodes, node);
        if (!subcommands.empty() || !node.help_subcommand.empty()) {
            subcommand_cases += "    (" + std::to_string(index) + ") subcommand_items=(\n";
            for (const auto& [name, about] : subcommands)
                subcommand_cases += "        " + describe_item(name, about) + '\n';
            subcommand_cases += "    )";
            if (!node.help_subcommand.empty()) {
                subcommand_cases +=
                    " help_item=(\n        " + describe_item(node.help_subcommand, help_subcommand_about) + "\n    )";
            }
            subcommand_cases += " ;;\n";
        }
        offer_cases += "    (" + std::to_string(index) + ") names=(\n";
        std::string keys;
        for (const tree::Option& option : node.options) {
            if (option.hidden) continue;
            for_each_spelling(option, false, [&](const std::string& word, std::string_view description) {
                offer_cases += "        " + describe_item(word, description) + '\n';
                keys += (keys.empty() ? "" : " ") + sh_quoted(option_name(option));
            });
        }
        offer_cases += "    ) keys=(" + keys + ") ;;\n";
    }
    std::string choice_cases;
    for (std::size_t index = 0; index < nodes.size(); ++index) {
        for_each_choice_list(nodes[index], [&](const std::string& name, std::span<const Choice> choices) {
            choice_cases += "        (" + sh_quoted(key(index, name)) + ") names=(\n";
            for (const Choice& choice : choices) {
                choice_cases += "            " + describe_item(choice.value, choice.help) + '\n';
            }
            choice_cases += "        ) ;;\n";
        });
    }
    return script(scripts::zsh, id, root.name,
                  {{"children", lookups.children},
                   {"choices", choice_cases},
                   {"options", lookups.options},
                   {"positionals", lookups.positionals},
                   {"subcommands", subcommand_cases},
                   {"offers", offer_cases}});
}

std::string fish_completion(const Command& root) {
    const std::vector<Node> nodes = tree::flatten(root);
    const std::string id = tree::identifier(root.name);
    std::string child_cases;
    std::string option_cases;
    std::string positional_cases;
    std::string subcommand_cases;
    std::string help_cases;
    std::string offer_cases;
    for (std::size_t index = 0; index < nodes.size(); ++index) {
        const Node& node = nodes[index];
        for (const tree::ChildWord& child : node.children) {
            child_cases += fish_case(key(index, child.word)) + "            echo " + std::to_string(child.node) + '\n';
        }
        if (!node.help_subcommand.empty()) {
            child_cases += fish_case(key(index, node.help_subcommand)) + "            echo help\n";
            help_cases += fish_case(std::to_string(index)) + fish_item(node.help_subcommand, help_subcommand_about);
        }
        for (const tree::Option& option : node.options) {
            const std::string value = option.takes_value ? hint_word(option.argument, option.completes_files) : "flag";
            const std::string traits = option_traits(option, "            echo ", "\n");
            for_each_spelling(option, true, [&](const std::string& word, std::string_view) {
                option_cases += fish_case(key(index, word)) + "            echo " + value + '\n' + "            echo " +
                                fish_quoted(option_name(option)) + '\n' + traits;
            });
        }
        for (std::size_t place = 0; place < node.positionals.size(); ++place) {
            const tree::Positional& positional = node.positionals[place];
            positional_cases += fish_case(key(index, std::to_string(place))) + "            echo " +
                                hint_word(positional.argument, positional.completes_files) + '\n';
            if (positional.trailing) positional_cases += "            echo trailing\n";
        }
        std::string listed;
        for (const auto& [name, about] : offered_subcommands(nodes, node)) listed += fish_item(name, about);
        if (!listed.empty()) subcommand_cases += fish_case(std::to_string(index)) + listed;
        std::string options;
        for (const tree::Option& option : node.options) {
            if (option.hidden) continue;
            for_each_spelling(option, false, [&](const std::string& word, std::string_view description) {
                options += fish_item(word, description);
            });
        }
        offer_cases += fish_case(std::to_string(index)) + options;
    }
    std::string choice_cases;
    for (std::size_t index = 0; index < nodes.size(); ++index) {
        for_each_choice_list(nodes[index], [&](const std::string& name, std::span<const Choice> choices) {
            choice_cases += fish_case(key(index, name));
            for (const Choice& choice : choices) choice_cases += fish_item(choice.value, choice.help);
        });
    }
    return script(scripts::fish, id, root.name,
                  {{"children", child_cases},
                   {"choices", choice_cases},
                   {"options", option_cases},
                   {"positionals", positional_cases},
                   {"subcommands", subcommand_cases},
                   {"offers", offer_cases},
                   {"help", help_cases}});
}

}  // namespace cmdline
