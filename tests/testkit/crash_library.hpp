// A shared library for the crash suite: code and text outside the suite
// executable's own image.
#pragma once

namespace crash_library {

// A file name held in the library's image.
[[nodiscard]] const char* file_name();

// Calls `function`, so that its stack passes through the library.
void call_through(void (*function)());

}  // namespace crash_library
