## The shell part of the zsh completion script. The generator (completion.cpp)
## fills it in: PROG_ID becomes an identifier made from the program's name,
## PROG_NAME the name, and each "# @part@" line the lines of that part, which
## hold the data of the command tree. Lines that begin with "##" are left out.
#compdef PROG_NAME
# zsh completion for PROG_NAME, generated from its command definition.

# Sets _PROG_ID_node to the subcommand of node $1 that the word $2 names, hidden
# names and aliases included ("help" for the help subcommand under its name in
# force: never a node's number); fails otherwise.
_PROG_ID_child() {
    case "$1 $2" in
        # @children@
        (*) return 1 ;;
    esac
}

# Sets _PROG_ID_value to what the option $2 of node $1 takes: "path",
# "choices", "value", or nothing for a flag or an unknown option;
# _PROG_ID_name to the name that stands for all its spellings, or nothing for
# an unknown option; and, where they hold, _PROG_ID_many (it may be given
# again: repeated or counted), _PROG_ID_global (given once, it stays given in
# the subcommands below) and _PROG_ID_bare (its value is optional and only
# ever attached: "--name=value").
_PROG_ID_option() {
    _PROG_ID_many= _PROG_ID_global= _PROG_ID_bare=
    case "$1 $2" in
        # @options@
        (*) _PROG_ID_value= _PROG_ID_name= ;;
    esac
}

# Notes the option that _PROG_ID_option found as given, unless it may be
# given again: it is not offered again here, nor, when global, below.
_PROG_ID_given() {
    if [[ -z $_PROG_ID_many ]]; then
        given+=("$_PROG_ID_name")
        if [[ -n $_PROG_ID_global ]]; then kept+=("$_PROG_ID_name"); fi
    fi
}

# Sets _PROG_ID_value ("path", "choices" or "value") and _PROG_ID_trailing
# (set for a list that takes every remaining word) for positional $2, counted
# from 0, of node $1; fails when there is none.
_PROG_ID_positional() {
    case "$1 $2" in
        # @positionals@
        (*) return 1 ;;
    esac
}

# Sets `subcommand_items` to the visible subcommands of node $1 with their
# about texts, and `help_item` to its help subcommand under the name in force
# (empty when it has none). Not `commands`: zsh keeps the command paths there.
_PROG_ID_subcommands() {
    case $1 in
    # @subcommands@
    esac
}

# Offers the visible options of node $1 with their help texts, but not those
# named in the further arguments (given already, and not to be repeated).
# `keys` holds the name of the option of each item of `names`.
_PROG_ID_options() {
    local -a names keys unused given=("${@[2,-1]}")
    local k
    case $1 in
    # @offers@
    esac
    for ((k = 1; k <= $#names; k++)); do
        ((${given[(Ie)$keys[k]]})) || unused+=("$names[k]")
    done
    _describe -t options option unused
}

# Offers the choices that the option named $2, or the positional at place $2,
# of node $1 accepts, with their help texts.
_PROG_ID_choices() {
    local -a names
    case "$1 $2" in
        # @choices@
    esac
    _describe -t values value names
}

_PROG_ID() {
    local word i j
    local node=0 help=0 escaped=0 trailing= positionals=0 expect= expect_key=
    local -a given kept subcommand_items help_item
    local _PROG_ID_node _PROG_ID_value _PROG_ID_name _PROG_ID_trailing _PROG_ID_many _PROG_ID_global _PROG_ID_bare
    for ((i = 2; i < CURRENT; i++)); do
        word=${words[i]}
        if [[ -n $expect ]]; then
            expect=
            continue
        fi
        if ((help)); then
            _PROG_ID_child "$node" "$word" && [[ $_PROG_ID_node != help ]] && node=$_PROG_ID_node
            continue
        fi
        [[ -n $trailing ]] && continue
        if ((!escaped)); then
            case $word in
            (--) escaped=1; continue ;;
            (--*)
                _PROG_ID_option "$node" "${word%%=*}"
                _PROG_ID_given
                # An optional value is only ever attached: the next word is not it.
                [[ $word == *=* || -n $_PROG_ID_bare ]] || expect=$_PROG_ID_value expect_key=$_PROG_ID_name
                continue ;;
            (-?*)
                # Short options run together: the first that takes a value takes the rest of the word.
                for ((j = 1; j < ${#word}; j++)); do
                    _PROG_ID_option "$node" "-${word:$j:1}"
                    _PROG_ID_given
                    if [[ -n $_PROG_ID_value ]]; then
                        ((j == ${#word} - 1)) && [[ -z $_PROG_ID_bare ]] && expect=$_PROG_ID_value expect_key=$_PROG_ID_name
                        break
                    fi
                done
                continue ;;
            esac
            if ((positionals == 0)) && _PROG_ID_child "$node" "$word"; then
                # Options belong to the command they follow, but global ones stay given.
                if [[ $_PROG_ID_node == help ]]; then help=1; else node=$_PROG_ID_node given=("${kept[@]}"); fi
                continue
            fi
        fi
        if _PROG_ID_positional "$node" "$positionals"; then
            if [[ -n $_PROG_ID_trailing ]]; then trailing=$_PROG_ID_value; else positionals=$((positionals + 1)); fi
        fi
    done

    if [[ -n $expect ]]; then
        [[ $expect == path ]] && _files
        [[ $expect == choices ]] && _PROG_ID_choices "$node" "$expect_key"
        return
    fi
    _PROG_ID_subcommands "$node"
    if ((help)); then
        _describe -t commands 'PROG_NAME command' subcommand_items
        return
    fi
    if [[ -z $trailing && $escaped == 0 && $PREFIX == -* ]]; then
        if [[ $PREFIX == --*=* ]]; then
            _PROG_ID_option "$node" "${PREFIX%%=*}"
            compset -P '*='
            case $_PROG_ID_value in
            (path) _files ;;
            (choices) _PROG_ID_choices "$node" "$_PROG_ID_name" ;;
            (*) return 1 ;;
            esac
            return
        fi
        _PROG_ID_options "$node" $given
        return
    fi
    local hint=$trailing
    if [[ -z $hint ]]; then
        if ((!escaped && positionals == 0 && ${#subcommand_items} + ${#help_item})); then
            subcommand_items+=("${help_item[@]}")
            _describe -t commands 'PROG_NAME command' subcommand_items
            return
        fi
        _PROG_ID_positional "$node" "$positionals" && hint=$_PROG_ID_value
    fi
    case $hint in
    (path) _files ;;
    (choices) _PROG_ID_choices "$node" "$positionals" ;;
    (*) return 1 ;;
    esac
}

_PROG_ID "$@"
