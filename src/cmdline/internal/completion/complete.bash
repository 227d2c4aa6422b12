## The shell part of the bash completion script. The generator (completion.cpp)
## fills it in: PROG_ID becomes an identifier made from the program's name,
## PROG_NAME the name, and each "# @part@" line the lines of that part, which
## hold the data of the command tree. Lines that begin with "##" are left out.
# bash completion for PROG_NAME, generated from its command definition.

# Sets _PROG_ID_node to the subcommand of node $1 that the word $2 names, hidden
# names and aliases included ("help" for the help subcommand under its name in
# force: never a node's number); fails otherwise.
_PROG_ID_child() {
    case "$1 $2" in
        # @children@
        *) return 1 ;;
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
    _PROG_ID_many='' _PROG_ID_global='' _PROG_ID_bare=''
    case "$1 $2" in
        # @options@
        *) _PROG_ID_value='' _PROG_ID_name='' ;;
    esac
}

# Notes the option that _PROG_ID_option found as given, unless it may be
# given again: it is not offered again here, nor, when global, below.
_PROG_ID_given() {
    if [[ -z $_PROG_ID_many ]]; then
        given+="$_PROG_ID_name "
        if [[ -n $_PROG_ID_global ]]; then kept+="$_PROG_ID_name "; fi
    fi
}

# Sets _PROG_ID_value ("path", "choices" or "value") and _PROG_ID_trailing
# (set for a list that takes every remaining word) for positional $2, counted
# from 0, of node $1; fails when there is none.
_PROG_ID_positional() {
    case "$1 $2" in
        # @positionals@
        *) return 1 ;;
    esac
}

# Sets _PROG_ID_subcommands, _PROG_ID_help and _PROG_ID_options to the words
# that node $1 offers: its visible subcommands, its help subcommand under the
# name in force (nothing when it has none) and its visible options.
_PROG_ID_offers() {
    _PROG_ID_subcommands='' _PROG_ID_help='' _PROG_ID_options=''
    case $1 in
    # @offers@
    esac
}

# Offers the choices that the option named $2, or the positional at place $2,
# of node $1 accepts, as far as the word $3 begins them.
_PROG_ID_choices() {
    case "$1 $2" in
        # @choices@
    esac
}

_PROG_ID_words() {
    mapfile -t COMPREPLY < <(compgen -W "$1" -- "$2")
}

# Offers the file names that the word $1, as typed, begins: its quotes and
# backslashes are removed first, and readline quotes what it inserts.
_PROG_ID_files() {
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

# Sets _PROG_ID_cur to the current word up to the cursor, as readline replaces
# only that part: its start is found by walking the words over the line.
_PROG_ID_before_cursor() {
    local rest=$COMP_LINE k
    for ((k = 0; k <= COMP_CWORD; k++)); do
        rest=${rest#"${rest%%[![:space:]]*}"}
        ((k < COMP_CWORD)) && rest=${rest:${#COMP_WORDS[k]}}
    done
    k=$((COMP_POINT - ${#COMP_LINE} + ${#rest}))
    ((k < 0)) && k=0
    _PROG_ID_cur=${COMP_WORDS[COMP_CWORD]:0:k}
}

_PROG_ID() {
    local word i j _PROG_ID_cur
    local node=0 help=0 escaped=0 trailing='' positionals=0 expect='' expect_key='' bare='' joined='' given=' ' kept=' '
    local _PROG_ID_node _PROG_ID_value _PROG_ID_name _PROG_ID_trailing _PROG_ID_subcommands _PROG_ID_help _PROG_ID_options
    local _PROG_ID_many _PROG_ID_global _PROG_ID_bare
    COMPREPLY=()
    _PROG_ID_before_cursor
    local cur=$_PROG_ID_cur
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ -n $expect ]]; then
            # bash splits "--name=value" at "=", which joins the option to its value.
            if [[ $word == = ]]; then
                joined=1
                continue
            fi
            expect=''
            # An optional value is only ever attached: a word of its own is not it.
            [[ -z $bare || -n $joined ]] && continue
        fi
        if ((help)); then
            _PROG_ID_child "$node" "$word" && [[ $_PROG_ID_node != help ]] && node=$_PROG_ID_node
            continue
        fi
        [[ -n $trailing ]] && continue
        if ((!escaped)); then
            case $word in
            --) escaped=1; continue ;;
            --*)
                _PROG_ID_option "$node" "${word%%=*}"
                _PROG_ID_given
                [[ $word == *=* ]] || expect=$_PROG_ID_value expect_key=$_PROG_ID_name bare=$_PROG_ID_bare joined=''
                continue ;;
            -?*)
                # Short options run together: the first that takes a value takes the rest of the word.
                for ((j = 1; j < ${#word}; j++)); do
                    _PROG_ID_option "$node" "-${word:j:1}"
                    _PROG_ID_given
                    if [[ -n $_PROG_ID_value ]]; then
                        ((j == ${#word} - 1)) && expect=$_PROG_ID_value expect_key=$_PROG_ID_name bare=$_PROG_ID_bare joined=''
                        break
                    fi
                done
                continue ;;
            esac
            if ((positionals == 0)) && _PROG_ID_child "$node" "$word"; then
                # Options belong to the command they follow, but global ones stay given.
                if [[ $_PROG_ID_node == help ]]; then help=1; else node=$_PROG_ID_node given=$kept; fi
                continue
            fi
        fi
        if _PROG_ID_positional "$node" "$positionals"; then
            if [[ -n $_PROG_ID_trailing ]]; then trailing=$_PROG_ID_value; else positionals=$((positionals + 1)); fi
        fi
    done

    # An optional value is completed only after the "=" that attaches it.
    [[ -n $bare && -z $joined && $cur != = ]] && expect=''
    if [[ -n $expect ]]; then
        [[ $cur == = ]] && cur=
        [[ $expect == path ]] && _PROG_ID_files "$cur"
        [[ $expect == choices ]] && _PROG_ID_choices "$node" "$expect_key" "$cur"
        return 0
    fi
    _PROG_ID_offers "$node"
    if ((help)); then
        _PROG_ID_words "$_PROG_ID_subcommands" "$cur"
        return 0
    fi
    if [[ -z $trailing && $escaped == 0 && $cur == -* ]]; then
        # An option given once is refused the second time, so it is not offered
        # again; one that may be repeated or counted is.
        local unused=''
        for word in $_PROG_ID_options; do
            _PROG_ID_option "$node" "$word"
            [[ $given == *" $_PROG_ID_name "* ]] || unused+=" $word"
        done
        _PROG_ID_words "$unused" "$cur"
        return 0
    fi
    local hint=$trailing
    if [[ -z $hint ]]; then
        if ((!escaped && positionals == 0)) && [[ -n $_PROG_ID_subcommands$_PROG_ID_help ]]; then
            _PROG_ID_words "$_PROG_ID_subcommands $_PROG_ID_help" "$cur"
            return 0
        fi
        _PROG_ID_positional "$node" "$positionals" && hint=$_PROG_ID_value
    fi
    [[ $hint == path ]] && _PROG_ID_files "$cur"
    [[ $hint == choices ]] && _PROG_ID_choices "$node" "$positionals" "$cur"
    return 0
}

complete -F _PROG_ID PROG_NAME
