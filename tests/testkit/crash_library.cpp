#include "crash_library.hpp"

namespace crash_library {

const char* file_name() { return "library/held/in/the/library.cpp"; }

// Not inlined, so that the library has a frame of its own on the stack.
[[gnu::noinline]] void call_through(void (*function)()) {
    function();
    asm volatile("");  // keeps the call from becoming a jump
}

}  // namespace crash_library
