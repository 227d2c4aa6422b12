#include "cmdline/completion.hpp"

#include <string_view>
#include <utility>
#include <vector>

#include "cmdline/builtin.hpp"
#include "cmdline/command_tree.hpp"

namespace cmdline {
namespace {

using tree::Node;

// `text` with every "@ID@" replaced by the function prefix and "@NAME@" by the program name.
std::string fill(std::string_view text, std::string_view id, std::string_view name) {
    std::string out;
    out.reserve(text.size() + 512);
    for (std::size_t at = 0; at < text.size();) {
        if (text.substr(at).starts_with("@ID@")) {
            out += id;
            at += 4;
        } else if (text.substr(at).starts_with("@NAME@")) {
            out += name;
            at += 6;
        } else {
            out += text[at++];
        }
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

// Every spelling of an option: the long form first.
template <class Visit>
void for_each_spelling(const tree::Option& option, Visit&& visit) {
    if (!option.long_name.empty()) visit(option_word(option, true));
    if (option.short_name != '\0') visit(option_word(option, false));
}

// One entry of a shell's data table: the node number and a word, as the scripts look them up.
std::string key(std::size_t node, std::string_view word) { return std::to_string(node) + ' ' + std::string(word); }

const Command& command_of(const Node& node) { return *node.path.back(); }

// The visible subcommands of a node with their about texts, then "help" when it has one.
std::vector<std::pair<std::string_view, std::string_view>> offered_subcommands(const std::vector<Node>& nodes,
                                                                               const Node& node) {
    std::vector<std::pair<std::string_view, std::string_view>> offered;
    for (const tree::ChildWord& child : node.children) {
        if (child.offered) offered.emplace_back(child.word, command_of(nodes[child.node]).about);
    }
    if (node.has_help_subcommand) offered.emplace_back(help_subcommand_name, help_subcommand_about);
    return offered;
}

// --- bash -------------------------------------------------------------------

constexpr std::string_view bash_head = R"(# bash completion for @NAME@, generated from its command definition.

# Sets _@ID@_node to the subcommand of node $1 that the word $2 names, hidden
# names and aliases included ("help" for the help subcommand); fails otherwise.
_@ID@_child() {
    case "$1 $2" in
)";

constexpr std::string_view bash_option_head = R"(        *) return 1 ;;
    esac
}

# Sets _@ID@_value to what the option $2 of node $1 takes: "path", "value",
# or nothing for a flag or an unknown option; and _@ID@_name to the name that
# stands for all its spellings, or nothing for an unknown option.
_@ID@_option() {
    case "$1 $2" in
)";

constexpr std::string_view bash_positional_head = R"(        *) _@ID@_value='' _@ID@_name='' ;;
    esac
}

# Sets _@ID@_value ("path" or "value") and _@ID@_trailing (set for a list that
# takes every remaining word) for positional $2, counted from 0, of node $1;
# fails when there is none.
_@ID@_positional() {
    case "$1 $2" in
)";

constexpr std::string_view bash_offers_head = R"(        *) return 1 ;;
    esac
}

# Sets _@ID@_subcommands and _@ID@_options to the words that node $1 offers.
_@ID@_offers() {
    _@ID@_subcommands='' _@ID@_options=''
    case $1 in
)";

constexpr std::string_view bash_tail = R"(    esac
}

_@ID@_words() {
    mapfile -t COMPREPLY < <(compgen -W "$1" -- "$2")
}

# Offers the file names that the word $1, as typed, begins: its quotes and
# backslashes are removed first, and readline quotes what it inserts.
_@ID@_files() {
    local text='' quote='' c i
    for ((i = 0; i < ${#1}; i++)); do
        c=${1:i:1}
        if [[ $quote == "'" ]]; then
            if [[ $c == "'" ]]; then quote=''; else text+=$c; fi
        elif [[ $c == \\ ]]; then
            i=$((i + 1))
            # Inside double quotes a backslash escapes only these.
            [[ $quote == '"' && ${1:i:1} != [\$\`\"\\] ]] && text+=$c
            text+=${1:i:1}
        elif [[ -z $quote && ($c == "'" || $c == '"') ]]; then
            quote=$c
        elif [[ $quote == '"' && $c == '"' ]]; then
            quote=''
        else
            text+=$c
        fi
    done
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$text")
}

# Sets _@ID@_cur to the current word up to the cursor, as readline replaces
# only that part: its start is found by walking the words over the line.
_@ID@_before_cursor() {
    local rest=$COMP_LINE k
    for ((k = 0; k <= COMP_CWORD; k++)); do
        rest=${rest#"${rest%%[![:space:]]*}"}
        ((k < COMP_CWORD)) && rest=${rest:${#COMP_WORDS[k]}}
    done
    k=$((COMP_POINT - ${#COMP_LINE} + ${#rest}))
    ((k < 0)) && k=0
    _@ID@_cur=${COMP_WORDS[COMP_CWORD]:0:k}
}

_@ID@() {
    local word i j _@ID@_cur
    local node=0 help=0 escaped=0 trailing='' positionals=0 expect='' given=' '
    local _@ID@_node _@ID@_value _@ID@_name _@ID@_trailing _@ID@_subcommands _@ID@_options
    COMPREPLY=()
    _@ID@_before_cursor
    local cur=$_@ID@_cur
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ -n $expect ]]; then
            # bash splits "--name=value" at "=", which joins the option to its value.
            [[ $word == = ]] || expect=''
            continue
        fi
        if ((help)); then
            _@ID@_child "$node" "$word" && [[ $_@ID@_node != help ]] && node=$_@ID@_node
            continue
        fi
        [[ -n $trailing ]] && continue
        if ((!escaped)); then
            case $word in
            --) escaped=1; continue ;;
            --*)
                _@ID@_option "$node" "${word%%=*}"
                given+="$_@ID@_name "
                [[ $word == *=* ]] || expect=$_@ID@_value
                continue ;;
            -?*)
                # Short options run together: the first that takes a value takes the rest of the word.
                for ((j = 1; j < ${#word}; j++)); do
                    _@ID@_option "$node" "-${word:j:1}"
                    given+="$_@ID@_name "
                    if [[ -n $_@ID@_value ]]; then
                        ((j == ${#word} - 1)) && expect=$_@ID@_value
                        break
                    fi
                done
                continue ;;
            esac
            if ((positionals == 0)) && _@ID@_child "$node" "$word"; then
                # Options belong to the command they follow.
                if [[ $_@ID@_node == help ]]; then help=1; else node=$_@ID@_node given=' '; fi
                continue
            fi
        fi
        if _@ID@_positional "$node" "$positionals"; then
            if [[ -n $_@ID@_trailing ]]; then trailing=$_@ID@_value; else positionals=$((positionals + 1)); fi
        fi
    done

    if [[ -n $expect ]]; then
        [[ $cur == = ]] && cur=
        [[ $expect == path ]] && _@ID@_files "$cur"
        return 0
    fi
    _@ID@_offers "$node"
    if ((help)); then
        _@ID@_words "$_@ID@_subcommands" "$cur"
        return 0
    fi
    if [[ -z $trailing && $escaped == 0 && $cur == -* ]]; then
        # An option given once is refused the second time, so it is not offered again.
        local unused=''
        for word in $_@ID@_options; do
            _@ID@_option "$node" "$word"
            [[ $given == *" $_@ID@_name "* ]] || unused+=" $word"
        done
        _@ID@_words "$unused" "$cur"
        return 0
    fi
    local hint=$trailing
    if [[ -z $hint ]]; then
        if ((!escaped && positionals == 0)) && _@ID@_child "$node" help; then
            _@ID@_words "$_@ID@_subcommands help" "$cur"
            return 0
        fi
        _@ID@_positional "$node" "$positionals" && hint=$_@ID@_value
    fi
    [[ $hint == path ]] && _@ID@_files "$cur"
    return 0
}

complete -F _@ID@ @NAME@
)";

std::string hint_word(bool files) { return files ? "path" : "value"; }

// --- zsh --------------------------------------------------------------------

constexpr std::string_view zsh_head = R"(#compdef @NAME@
# zsh completion for @NAME@, generated from its command definition.

# Sets _@ID@_node to the subcommand of node $1 that the word $2 names, hidden
# names and aliases included ("help" for the help subcommand); fails otherwise.
_@ID@_child() {
    case "$1 $2" in
)";

constexpr std::string_view zsh_option_head = R"(        (*) return 1 ;;
    esac
}

# Sets _@ID@_value to what the option $2 of node $1 takes: "path", "value",
# or nothing for a flag or an unknown option; and _@ID@_name to the name that
# stands for all its spellings, or nothing for an unknown option.
_@ID@_option() {
    case "$1 $2" in
)";

constexpr std::string_view zsh_positional_head = R"(        (*) _@ID@_value= _@ID@_name= ;;
    esac
}

# Sets _@ID@_value ("path" or "value") and _@ID@_trailing (set for a list that
# takes every remaining word) for positional $2, counted from 0, of node $1;
# fails when there is none.
_@ID@_positional() {
    case "$1 $2" in
)";

constexpr std::string_view zsh_subcommands_head = R"(        (*) return 1 ;;
    esac
}

# Offers the visible subcommands of node $1 with their about texts, and
# "help" unless $2 is set.
_@ID@_subcommands() {
    local -a names
    case $1 in
)";

constexpr std::string_view zsh_options_head = R"(    esac
    [[ -n $2 ]] && names=(${names:#help:*})
    _describe -t commands '@NAME@ command' names
}

# Offers the visible options of node $1 with their help texts, but not those
# named in the further arguments (given already). `keys` holds the name of
# the option of each item of `names`.
_@ID@_options() {
    local -a names keys unused given=("${@[2,-1]}")
    local k
    case $1 in
)";

constexpr std::string_view zsh_tail = R"(    esac
    for ((k = 1; k <= $#names; k++)); do
        ((${given[(Ie)$keys[k]]})) || unused+=("$names[k]")
    done
    _describe -t options option unused
}

_@ID@() {
    local word i j
    local node=0 help=0 escaped=0 trailing= positionals=0 expect=
    local -a given
    local _@ID@_node _@ID@_value _@ID@_name _@ID@_trailing
    for ((i = 2; i < CURRENT; i++)); do
        word=${words[i]}
        if [[ -n $expect ]]; then
            expect=
            continue
        fi
        if ((help)); then
            _@ID@_child "$node" "$word" && [[ $_@ID@_node != help ]] && node=$_@ID@_node
            continue
        fi
        [[ -n $trailing ]] && continue
        if ((!escaped)); then
            case $word in
            (--) escaped=1; continue ;;
            (--*)
                _@ID@_option "$node" "${word%%=*}"
                given+=("$_@ID@_name")
                [[ $word == *=* ]] || expect=$_@ID@_value
                continue ;;
            (-?*)
                # Short options run together: the first that takes a value takes the rest of the word.
                for ((j = 1; j < ${#word}; j++)); do
                    _@ID@_option "$node" "-${word:$j:1}"
                    given+=("$_@ID@_name")
                    if [[ -n $_@ID@_value ]]; then
                        ((j == ${#word} - 1)) && expect=$_@ID@_value
                        break
                    fi
                done
                continue ;;
            esac
            if ((positionals == 0)) && _@ID@_child "$node" "$word"; then
                # Options belong to the command they follow.
                if [[ $_@ID@_node == help ]]; then help=1; else node=$_@ID@_node given=(); fi
                continue
            fi
        fi
        if _@ID@_positional "$node" "$positionals"; then
            if [[ -n $_@ID@_trailing ]]; then trailing=$_@ID@_value; else positionals=$((positionals + 1)); fi
        fi
    done

    if [[ -n $expect ]]; then
        [[ $expect == path ]] && _files
        return
    fi
    if ((help)); then
        _@ID@_subcommands "$node" no-help
        return
    fi
    if [[ -z $trailing && $escaped == 0 && $PREFIX == -* ]]; then
        if [[ $PREFIX == --*=* ]]; then
            _@ID@_option "$node" "${PREFIX%%=*}"
            [[ $_@ID@_value == path ]] || return 1
            compset -P '*='
            _files
            return
        fi
        _@ID@_options "$node" $given
        return
    fi
    local hint=$trailing
    if [[ -z $hint ]]; then
        if ((!escaped && positionals == 0)) && _@ID@_child "$node" help; then
            _@ID@_subcommands "$node"
            return
        fi
        _@ID@_positional "$node" "$positionals" && hint=$_@ID@_value
    fi
    [[ $hint == path ]] || return 1
    _files
}

_@ID@ "$@"
)";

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

constexpr std::string_view fish_head = R"(# fish completion for @NAME@, generated from its command definition.

# Prints the subcommand of node $argv[1] that the word $argv[2] names, hidden
# names and aliases included ("help" for the help subcommand); fails otherwise.
function __@ID@_child
    switch "$argv[1] $argv[2]"
)";

constexpr std::string_view fish_option_head = R"(        case '*'
            return 1
    end
end

# Prints what the option $argv[2] of node $argv[1] takes ("path", "value", or
# "flag"), then the name that stands for all its spellings; nothing for an
# unknown option.
function __@ID@_option
    switch "$argv[1] $argv[2]"
)";

constexpr std::string_view fish_positional_head = R"(    end
end

# Prints, for positional $argv[2] (counted from 0) of node $argv[1], "path"
# or "value", then "trailing" for a list that takes every remaining word;
# fails when there is none.
function __@ID@_positional
    switch "$argv[1] $argv[2]"
)";

constexpr std::string_view fish_subcommands_head = R"(        case '*'
            return 1
    end
end

# Prints the visible subcommands of node $argv[1] with their about texts.
function __@ID@_subcommands
    switch $argv[1]
)";

constexpr std::string_view fish_options_head = R"(    end
end

# Prints the visible options of node $argv[1] with their help texts.
function __@ID@_options
    switch $argv[1]
)";

constexpr std::string_view fish_tail = R"(    end
end

# Prints the candidates for the word at the cursor. With "--path" it prints
# nothing and succeeds when that word is a file name instead, which fish's own
# file completion then offers: it reads quotes, escapes and "~" as typed.
function __@ID@_complete
    set -l words (commandline -opc)
    set -l cur (commandline -ct)
    set -l node 0
    set -l help 0
    set -l escaped 0
    set -l trailing
    set -l positionals 0
    set -l expect
    set -l given
    set -l found
    for word in $words[2..-1]
        if test -n "$expect"
            set expect
            continue
        end
        if test $help = 1
            if set found (__@ID@_child $node $word); and test $found != help
                set node $found
            end
            continue
        end
        test -n "$trailing"; and continue
        if test $escaped = 0
            if test "x$word" = x--
                set escaped 1
                continue
            end
            if string match -q -- '--*' $word
                set found (__@ID@_option $node (string replace -r -- '=.*' '' $word))
                set -a given $found[2]
                if not string match -q -- '*=*' $word; and test "$found[1]" != flag
                    set expect $found[1]
                end
                continue
            end
            if string match -q -- '-?*' $word
                # Short options run together: the first that takes a value takes the rest of the word.
                set -l length (string length -- $word)
                for j in (seq 2 $length)
                    set found (__@ID@_option $node -(string sub -s $j -l 1 -- $word))
                    set -a given $found[2]
                    if test -n "$found[1]"; and test "$found[1]" != flag
                        test $j = $length; and set expect $found[1]
                        break
                    end
                end
                continue
            end
            if test $positionals = 0; and set found (__@ID@_child $node $word)
                if test $found = help
                    set help 1
                else
                    # Options belong to the command they follow.
                    set node $found
                    set given
                end
                continue
            end
        end
        if set found (__@ID@_positional $node $positionals)
            if test "$found[2]" = trailing
                set trailing $found[1]
            else
                set positionals (math $positionals + 1)
            end
        end
    end

    # What the word at the cursor is: a path, a value, an option or a subcommand.
    set -l offer
    if test -n "$expect"
        set offer $expect
    else if test $help = 1
        set offer help
    else if test -z "$trailing"; and test $escaped = 0; and string match -q -- '-*' $cur
        set offer options
        if string match -q -- '--*=*' $cur
            set found (__@ID@_option $node (string replace -r -- '=.*' '' $cur))
            set offer $found[1]
        end
    else if test -n "$trailing"
        set offer $trailing
    else if test $escaped = 0; and test $positionals = 0; and __@ID@_child $node help >/dev/null
        set offer subcommands
    else if set found (__@ID@_positional $node $positionals)
        set offer $found[1]
    end

    if test "$argv[1]" = --path
        test "$offer" = path
        return
    end
    switch "$offer"
        case help
            __@ID@_subcommands $node
        case subcommands
            __@ID@_subcommands $node
            printf '%s\t%s\n' help @HELP_ABOUT@
        case options
            # An option given once is refused the second time, so it is not offered again.
            for line in (__@ID@_options $node)
                set found (__@ID@_option $node (string split -m 1 \t -- $line)[1])
                contains -- "$found[2]" $given; or printf '%s\n' $line
            end
    end
end

complete -c @NAME@ -f -a '(__@ID@_complete)'
complete -c @NAME@ -n '__@ID@_complete --path' -F
)";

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
        if (node.has_help_subcommand) {
            cases.children += line(key(index, help_subcommand_name), node_var + "help");
        }
        for (const tree::Option& option : node.options) {
            const std::string value = option.takes_value ? hint_word(option.completes_files) : "";
            for_each_spelling(option, [&](const std::string& word) {
                cases.options +=
                    line(key(index, word), value_var + sh_quoted(value) + name_var + sh_quoted(option_name(option)));
            });
        }
        for (std::size_t place = 0; place < node.positionals.size(); ++place) {
            const tree::Positional& positional = node.positionals[place];
            cases.positionals += line(key(index, std::to_string(place)),
                                      value_var + hint_word(positional.completes_files) + " _" + std::string(id) +
                                          "_trailing=" + (positional.trailing ? "1" : "''"));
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
        for (const tree::ChildWord& child : node.children) {
            if (!child.offered) continue;
            subcommands += subcommands.empty() ? "" : " ";
            subcommands += child.word;
        }
        std::string options;
        for (const tree::Option& option : node.options) {
            if (option.hidden) continue;
            for_each_spelling(option, [&](const std::string& word) {
                options += options.empty() ? "" : " ";
                options += word;
            });
        }
        offer_cases += "        " + std::to_string(index) + ") _" + id + "_subcommands=" + sh_quoted(subcommands) +
                       " _" + id + "_options=" + sh_quoted(options) + " ;;\n";
    }
    return fill(bash_head, id, root.name) + lookups.children + fill(bash_option_head, id, root.name) + lookups.options +
           fill(bash_positional_head, id, root.name) + lookups.positionals + fill(bash_offers_head, id, root.name) +
           offer_cases + fill(bash_tail, id, root.name);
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
        if (!subcommands.empty()) {
            subcommand_cases += "    (" + std::to_string(index) + ") names=(\n";
            for (const auto& [name, about] : subcommands)
                subcommand_cases += "        " + describe_item(name, about) + '\n';
            subcommand_cases += "    ) ;;\n";
        }
        offer_cases += "    (" + std::to_string(index) + ") names=(\n";
        std::string keys;
        for (const tree::Option& option : node.options) {
            if (option.hidden) continue;
            for_each_spelling(option, [&](const std::string& word) {
                offer_cases += "        " + describe_item(word, option.help) + '\n';
                keys += (keys.empty() ? "" : " ") + sh_quoted(option_name(option));
            });
        }
        offer_cases += "    ) keys=(" + keys + ") ;;\n";
    }
    return fill(zsh_head, id, root.name) + lookups.children + fill(zsh_option_head, id, root.name) + lookups.options +
           fill(zsh_positional_head, id, root.name) + lookups.positionals + fill(zsh_subcommands_head, id, root.name) +
           subcommand_cases + fill(zsh_options_head, id, root.name) + offer_cases + fill(zsh_tail, id, root.name);
}

std::string fish_completion(const Command& root) {
    const std::vector<Node> nodes = tree::flatten(root);
    const std::string id = tree::identifier(root.name);
    std::string child_cases;
    std::string option_cases;
    std::string positional_cases;
    std::string subcommand_cases;
    std::string offer_cases;
    for (std::size_t index = 0; index < nodes.size(); ++index) {
        const Node& node = nodes[index];
        for (const tree::ChildWord& child : node.children) {
            child_cases += fish_case(key(index, child.word)) + "            echo " + std::to_string(child.node) + '\n';
        }
        if (node.has_help_subcommand) {
            child_cases += fish_case(key(index, help_subcommand_name)) + "            echo help\n";
        }
        for (const tree::Option& option : node.options) {
            const std::string value = option.takes_value ? hint_word(option.completes_files) : "flag";
            for_each_spelling(option, [&](const std::string& word) {
                option_cases += fish_case(key(index, word)) + "            echo " + value + '\n' + "            echo " +
                                fish_quoted(option_name(option)) + '\n';
            });
        }
        for (std::size_t place = 0; place < node.positionals.size(); ++place) {
            const tree::Positional& positional = node.positionals[place];
            positional_cases += fish_case(key(index, std::to_string(place))) + "            echo " +
                                hint_word(positional.completes_files) + '\n';
            if (positional.trailing) positional_cases += "            echo trailing\n";
        }
        // "help" is added by the caller: the help subcommand does not offer itself.
        std::string listed;
        for (const tree::ChildWord& child : node.children) {
            if (child.offered) listed += fish_item(child.word, command_of(nodes[child.node]).about);
        }
        if (!listed.empty()) subcommand_cases += fish_case(std::to_string(index)) + listed;
        std::string options;
        for (const tree::Option& option : node.options) {
            if (option.hidden) continue;
            for_each_spelling(option, [&](const std::string& word) { options += fish_item(word, option.help); });
        }
        offer_cases += fish_case(std::to_string(index)) + options;
    }
    std::string tail = fill(fish_tail, id, root.name);
    const std::string help_about = fish_quoted(help_subcommand_about);
    tail.replace(tail.find("@HELP_ABOUT@"), 12, help_about);
    return fill(fish_head, id, root.name) + child_cases + fill(fish_option_head, id, root.name) + option_cases +
           fill(fish_positional_head, id, root.name) + positional_cases + fill(fish_subcommands_head, id, root.name) +
           subcommand_cases + fill(fish_options_head, id, root.name) + offer_cases + tail;
}

}  // namespace cmdline
