## The shell part of the fish completion script. The generator (completion.cpp)
## fills it in: PROG_ID becomes an identifier made from the program's name,
## PROG_NAME the name, and each "# @part@" line the lines of that part, which
## hold the data of the command tree. Lines that begin with "##" are left out.
# fish completion for PROG_NAME, generated from its command definition.

# Prints the subcommand of node $argv[1] that the word $argv[2] names, hidden
# names and aliases included ("help" for the help subcommand under its name in
# force: never a node's number); fails otherwise.
function __PROG_ID_child
    switch "$argv[1] $argv[2]"
        # @children@
        case '*'
            return 1
    end
end

# Prints what the option $argv[2] of node $argv[1] takes ("path",
# "choices", "value", or "flag"), then the name that stands for all its
# spellings, then, where they hold, "many" (it may be given again: repeated
# or counted), "global" (given once, it stays given in the subcommands below)
# and "bare" (its value is optional and only ever attached: "--name=value");
# nothing for an unknown option.
function __PROG_ID_option
    switch "$argv[1] $argv[2]"
        # @options@
    end
end

# Prints, for positional $argv[2] (counted from 0) of node $argv[1], "path",
# "choices" or "value", then "trailing" for a list that takes every
# remaining word; fails when there is none.
function __PROG_ID_positional
    switch "$argv[1] $argv[2]"
        # @positionals@
        case '*'
            return 1
    end
end

# Prints the visible subcommands of node $argv[1] with their about texts.
function __PROG_ID_subcommands
    switch $argv[1]
    # @subcommands@
    end
end

# Prints the help subcommand of node $argv[1] under the name in force, with its
# about text; nothing when it has none.
function __PROG_ID_help
    switch $argv[1]
    # @help@
    end
end

# Prints the visible options of node $argv[1] with their help texts.
function __PROG_ID_options
    switch $argv[1]
    # @offers@
    end
end

# Prints the choices that the option named $argv[2], or the positional at
# place $argv[2], of node $argv[1] accepts, with their help texts.
function __PROG_ID_choices
    switch "$argv[1] $argv[2]"
        # @choices@
    end
end

# Prints the candidates for the word at the cursor. With "--path" it prints
# nothing and succeeds when that word is a file name instead, which fish's own
# file completion then offers: it reads quotes, escapes and "~" as typed.
function __PROG_ID_complete
    set -l words (commandline -opc)
    set -l cur (commandline -ct)
    set -l node 0
    set -l help 0
    set -l escaped 0
    set -l trailing
    set -l positionals 0
    set -l expect
    set -l expect_key
    set -l given
    set -l kept
    set -l found
    for word in $words[2..-1]
        if test -n "$expect"
            set expect
            continue
        end
        if test $help = 1
            if set found (__PROG_ID_child $node $word); and test $found != help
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
                set found (__PROG_ID_option $node (string replace -r -- '=.*' '' $word))
                # An option that may be given again is not noted; a global one stays noted below.
                if not contains -- many $found[3..-1]
                    set -a given $found[2]
                    contains -- global $found[3..-1]; and set -a kept $found[2]
                end
                # An optional value is only ever attached: the next word is not it.
                if not string match -q -- '*=*' $word; and test "$found[1]" != flag; and not contains -- bare $found[3..-1]
                    set expect $found[1]
                    set expect_key $found[2]
                end
                continue
            end
            if string match -q -- '-?*' $word
                # Short options run together: the first that takes a value takes the rest of the word.
                set -l length (string length -- $word)
                for j in (seq 2 $length)
                    set found (__PROG_ID_option $node -(string sub -s $j -l 1 -- $word))
                    if not contains -- many $found[3..-1]
                        set -a given $found[2]
                        contains -- global $found[3..-1]; and set -a kept $found[2]
                    end
                    if test -n "$found[1]"; and test "$found[1]" != flag
                        if test $j = $length; and not contains -- bare $found[3..-1]
                            set expect $found[1]
                            set expect_key $found[2]
                        end
                        break
                    end
                end
                continue
            end
            if test $positionals = 0; and set found (__PROG_ID_child $node $word)
                if test $found = help
                    set help 1
                else
                    # Options belong to the command they follow, but global ones stay given.
                    set node $found
                    set given $kept
                end
                continue
            end
        end
        if set found (__PROG_ID_positional $node $positionals)
            if test "$found[2]" = trailing
                set trailing $found[1]
            else
                set positionals (math $positionals + 1)
            end
        end
    end

    # What the word at the cursor is: a path, a value, an option or a subcommand.
    # A choice is looked up by the option's name or the positional's place,
    # and offered after the "--name=" it was typed with.
    set -l offer
    set -l key $positionals
    set -l prefix
    if test -n "$expect"
        set offer $expect
        set key $expect_key
    else if test $help = 1
        set offer help
    else if test -z "$trailing"; and test $escaped = 0; and string match -q -- '-*' $cur
        set offer options
        if string match -q -- '--*=*' $cur
            set found (__PROG_ID_option $node (string replace -r -- '=.*' '' $cur))
            set offer $found[1]
            set key $found[2]
            set prefix (string replace -r -- '=.*' '=' $cur)
        end
    else if test -n "$trailing"
        set offer $trailing
    else if test $escaped = 0; and test $positionals = 0; and count (__PROG_ID_subcommands $node) (__PROG_ID_help $node) >/dev/null
        set offer subcommands
    else if set found (__PROG_ID_positional $node $positionals)
        set offer $found[1]
    end

    if test "$argv[1]" = --path
        test "$offer" = path
        return
    end
    switch "$offer"
        case help
            __PROG_ID_subcommands $node
        case subcommands
            __PROG_ID_subcommands $node
            __PROG_ID_help $node
        case options
            # An option given once is refused the second time, so it is not offered
            # again; one that may be repeated or counted is.
            for line in (__PROG_ID_options $node)
                set found (__PROG_ID_option $node (string split -m 1 \t -- $line)[1])
                contains -- "$found[2]" $given; or printf '%s\n' $line
            end
        case choices
            for line in (__PROG_ID_choices $node $key)
                printf '%s%s\n' "$prefix" $line
            end
    end
end

complete -c PROG_NAME -f -a '(__PROG_ID_complete)'
complete -c PROG_NAME -n '__PROG_ID_complete --path' -F
