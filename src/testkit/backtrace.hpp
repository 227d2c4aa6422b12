// Internal: stack traces of failed checks.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace testkit::detail {

// Return addresses of the calling thread, innermost first, leaving out the
// `skip` innermost frames beyond this function's own.
[[nodiscard]] std::vector<void*> capture_stack(int skip);

// One line per frame: `   N: symbol (module+0xoffset)`, names demangled.
// Names of functions in an executable need it linked with -rdynamic (the
// testkit target asks for that); functions with internal linkage show as
// `<unknown>`.
[[nodiscard]] std::string symbolized(std::span<void* const> frames);

// A mangled name (of a function or, as typeid gives it, a type) made
// readable; the name itself when it cannot be demangled.
[[nodiscard]] std::string demangled(const char* name);

}  // namespace testkit::detail
