# Completes each line in bash and prints what it offers: a line "<<line>>"
# and the line, then one line per candidate in COMPREPLY.
#
# Usage: bash --norc --noprofile complete_bash.bash SHARE LINE...
# SHARE is an installed share/ folder. With the bash-completion package the
# script is found there by its loader, as an interactive shell finds it;
# without it the script is sourced directly. Each line is split into
# COMP_WORDS as bash splits it: at blanks outside quotes, with "=" and ":"
# words of their own, and quotes and backslashes kept as typed. A "|" in a
# line marks the cursor (it is taken out); otherwise the cursor is at the end,
# and a line that ends with a blank completes an empty word.
share=$1
shift
if [[ -r /usr/share/bash-completion/bash_completion ]]; then
    export XDG_DATA_DIRS=$share
    # shellcheck source=/dev/null
    source /usr/share/bash-completion/bash_completion
    __load_completion vesk || exit 3
else
    # shellcheck source=/dev/null
    source "$share/bash-completion/completions/vesk" || exit 3
fi
function=$(complete -p vesk) || exit 3
function=${function#*-F }
function=${function%% *}

# Sets COMP_WORDS and COMP_CWORD from COMP_LINE and COMP_POINT.
split_line() {
    local c i word= quote= started=0
    local -a ends=()
    COMP_WORDS=()
    end_word() {
        if ((started)); then
            COMP_WORDS+=("$word")
            ends+=("$i")
        fi
        word= started=0
    }
    for ((i = 0; i < ${#COMP_LINE}; i++)); do
        c=${COMP_LINE:i:1}
        if [[ -n $quote ]]; then
            word+=$c
            if [[ $quote == '"' && $c == '\' ]]; then
                i=$((i + 1))
                word+=${COMP_LINE:i:1}
            elif [[ $c == "$quote" ]]; then
                quote=
            fi
            continue
        fi
        case $c in
        ' ') end_word ;;
        = | :)
            end_word
            word=$c started=1
            i=$((i + 1))
            end_word
            i=$((i - 1))
            ;;
        \\)
            word+=$c${COMP_LINE:i+1:1} started=1
            i=$((i + 1))
            ;;
        \' | \")
            word+=$c quote=$c started=1
            ;;
        *) word+=$c started=1 ;;
        esac
    done
    end_word
    # The cursor's word is the first that ends at or after it.
    for ((COMP_CWORD = 0; COMP_CWORD < ${#ends[@]}; COMP_CWORD++)); do
        ((ends[COMP_CWORD] >= COMP_POINT)) && return
    done
    COMP_WORDS+=("")
}

for line in "$@"; do
    COMP_LINE=${line/|/}
    before_cursor=${line%%|*}
    COMP_POINT=${#before_cursor}
    split_line
    COMPREPLY=()
    "$function" vesk "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '<<line>>%s\n' "$line"
    ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}"
done
exit 0
