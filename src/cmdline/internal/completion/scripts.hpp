#pragma once
// The shell parts of the completion scripts, as the files complete.bash,
// complete.zsh and complete.fish hold them; the build makes them constants.

#include <string_view>

namespace cmdline::scripts {

extern const std::string_view bash;
extern const std::string_view zsh;
extern const std::string_view fish;

}  // namespace cmdline::scripts
