// A constant tree that repeats a long name: it must not compile.
#include "cmdline/command.hpp"

constexpr cmdline::Argument arguments[] = {
    {.id = "out", .long_name = "out", .value_name = "OUT"},
#ifdef BROKEN
    {.id = "output", .long_name = "out", .value_name = "OUTPUT"},
#else
    {.id = "output", .long_name = "output", .value_name = "OUTPUT"},
#endif
};
constexpr cmdline::Command tool{.name = "tool", .arguments = arguments};
static_assert(cmdline::sound_definition<tool>);
