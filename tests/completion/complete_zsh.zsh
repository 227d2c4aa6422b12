# Types each line into a real interactive zsh (through the zsh/zpty module),
# presses Tab and prints what completion offers for it: a line "<<line>>" and
# the line, then one line per candidate that zsh's matching let through.
#
# Usage: zsh -f complete_zsh.zsh FOLDER LINE...
# FOLDER holds the completion function file (_vesk); the shell runs in the
# current folder, so file candidates are the files there.
zmodload zsh/zpty || exit 2
folder=$1
shift

zpty -b session zsh -f -i
send() { zpty -w -n session "$1"; }
setup=(
    "PS1='' PS2='' RPS1=''"
    "fpath=(${(q)folder} \$fpath)"
    "autoload -Uz compinit && compinit -u -D"
    # Candidates are reported as completion adds them, after zsh's own matching,
    # without the quoting that zsh would insert them with.
    'compadd() {
        local -a head=("${@[1,${@[(i)--]}]}")
        if (( ${head[(I)-[OAD]]} )); then builtin compadd "$@"; return; fi
        local -a found
        local match quote=$compstate[quote]
        builtin compadd -O found "$@"
        for match in $found; do print -r -- "<<candidate>>${(Q)${:-$quote$match$quote}}"; done
        builtin compadd "$@"
    }'
    'capture-tab() { print -r -- "<<begin>>"; zle complete-word; print -r -- "<<end>>"; }'
    'zle -N capture-tab'
    "bindkey '^I' capture-tab"
    "bindkey '^U' kill-whole-line"
    # The prompt tells that the line editor waits for keys, with every
    # setting above in force. Split in two, the marker's own echo cannot match.
    "PS1='<<rea''dy>>'"
)
for command in $setup; do
    send "$command"$'\n'
done
zpty -r -m session output '*<<ready>>*' || exit 3

for line in "$@"; do
    send $'\C-u'"$line"$'\t'
    output=
    zpty -r -m session output '*<<end>>*' || exit 3
    print -r -- "<<line>>$line"
    for row in ${(f)output//$'\r'/}; do
        [[ $row == *'<<candidate>>'* ]] && print -r -- "${row##*<<candidate>>}"
    done
done
send $'\C-u'"exit"$'\n'
zpty -d session
