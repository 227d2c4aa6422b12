#pragma once
// Shell completion scripts generated from a command definition.
//
// Each script offers, for the words typed before the cursor: the visible
// subcommands of the command reached (and "help"), its visible options not
// given already when the word begins with a dash (the parser refuses a second
// one), file names where a path is expected, and nothing else for other
// values. Hidden subcommands, aliases and options are never offered, but typed
// in full they lead on like any other word. After "--" only positional values
// are completed, and the "help" subcommand completes subcommand names. zsh and
// fish describe a candidate by the first sentence of its about or help text.

#include <string>

#include "cmdline/command.hpp"

namespace cmdline {

// For bash: defines the function _NAME and registers it with `complete -F`.
[[nodiscard]] std::string bash_completion(const Command& root);

// For zsh: the file "_NAME" of a folder in $fpath, loaded by compinit.
[[nodiscard]] std::string zsh_completion(const Command& root);

// For fish: the file "NAME.fish" of a completions folder.
[[nodiscard]] std::string fish_completion(const Command& root);

}  // namespace cmdline
