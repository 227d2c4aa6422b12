# Completes each line in fish and prints what it offers: a line "<<line>>"
# and the line, then one line per candidate, a tab and its description.
#
# Usage: fish complete_fish.fish LINE...
# fish loads the completions of a command on PATH by its name from the
# vendor_completions.d folders under $XDG_DATA_DIRS, as it does for a user.
for line in $argv
    echo "<<line>>$line"
    complete -C"$line"
end
