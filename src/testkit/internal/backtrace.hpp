// Internal: stack traces of failed checks and crashes, symbolized with the
// libbacktrace that g++ ships (it reads the executable's own symbol table and
// DWARF line tables, compressed ones too, so static executables work).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testkit::detail {

// Return addresses of the calling thread, innermost first, leaving out the
// `skip` innermost frames beyond this function's own.
[[nodiscard]] std::vector<void*> capture_stack(int skip);

// One function of a trace; a return address gives several when calls were
// inlined into it (innermost first).
struct Frame {
    std::string function;  // demangled; empty when unknown
    std::string file;      // empty without debug information
    int line = 0;
    bool harness = false;  // the harness's own code
};

// The functions at `addresses` (return addresses, innermost first).
[[nodiscard]] std::vector<Frame> resolved(std::span<void* const> addresses);

// The frames a reader wants: from the function that called the failing check
// (no harness frames before it) to the case's function (no harness, thread
// start-up or libc frames after it, as the harness calls the case).
[[nodiscard]] std::vector<Frame> trimmed(std::vector<Frame> frames);

// `   N: FUNCTION` and, with a position, `             at FILE:LINE`.
[[nodiscard]] std::string frame_lines(std::span<const Frame> frames);

// The trace of a failed check: trimmed unless `full`.
[[nodiscard]] std::string symbolized(std::span<void* const> addresses, bool full);

// A mangled name (of a function or, as typeid gives it, a type) made
// readable; the name itself when it cannot be demangled.
[[nodiscard]] std::string demangled(const char* name);

// Template argument lists longer than a line become `<...>`. Works in place
// without allocating, so that a signal handler can use it; returns the new
// size.
std::size_t shorten_templates(char* text, std::size_t size) noexcept;
[[nodiscard]] std::string shortened_templates(std::string_view name);

// Sets up the symbolizer's state (its tables are read on first use). Safe to
// call more than once.
void prepare_symbolizer() noexcept;

// Writes the calling thread's stack to `fd` with write(2): the frames from
// `interrupted_pc` outwards, trimmed unless `full`. It takes no lock and
// uses no malloc, but reading the tables the first time maps memory for
// them, so a signal handler has it run in a copy of the process.
void write_crash_trace(int fd, std::uintptr_t interrupted_pc, bool full) noexcept;

// `name` (mangled or not) on a line of its own, as a crash trace shows a
// function: demangled, template argument lists longer than a line
// shortened, the line at most 4,096 bytes with its line break. Allocates
// nothing.
void write_function_line(int fd, const char* name) noexcept;

}  // namespace testkit::detail
