# Completes each line in bash and prints what it offers: a line "<<line>>"
# and the line, then one line per candidate in COMPREPLY.
#
# Usage: bash --norc --noprofile complete_bash.bash SHARE LINE...
# SHARE is an installed share/ folder. With the bash-completion package the
# script is found there by its loader, as an interactive shell finds it;
# without it the script is sourced directly. Each line is split at spaces
# into COMP_WORDS; a line that ends with a space completes an empty word.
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

for line in "$@"; do
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    "$function" vesk "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '<<line>>%s\n' "$line"
    ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}"
done
exit 0
