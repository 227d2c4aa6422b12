// Where a case or a check sits in the source, as the compiler records it.
#pragma once

#include <cstdint>
#include <string_view>
#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace testkit {

namespace detail {

// Which end of a macro invocation a position taken inside the macro points at.
// g++ reports where the invocation starts; clang 14 (which lacks
// std::source_location with libstdc++ 12) reports its closing parenthesis.
enum class MacroAnchor { invocation_start, invocation_end };

#if defined(__cpp_lib_source_location)
inline constexpr MacroAnchor macro_anchor = MacroAnchor::invocation_start;
#elif defined(__has_builtin) && __has_builtin(__builtin_COLUMN)
inline constexpr MacroAnchor macro_anchor = MacroAnchor::invocation_end;
#else
#error "the harness needs std::source_location or __builtin_COLUMN"
#endif

}  // namespace detail

// A file (relative to the project root when built with the project's
// -fmacro-prefix-map), a 1-based line and a 1-based column.
struct SourcePosition {
    std::string_view file;
    std::uint32_t line = 0;
    std::uint32_t column = 0;

    // The position of the caller; inside a macro, see detail::MacroAnchor.
#if defined(__cpp_lib_source_location)
    static constexpr SourcePosition current(std::source_location here = std::source_location::current()) noexcept {
        return {here.file_name(), here.line(), here.column()};
    }
#else
    static constexpr SourcePosition current(const char* file = __builtin_FILE(), std::uint32_t line = __builtin_LINE(),
                                            std::uint32_t column = __builtin_COLUMN()) noexcept {
        return {file, line, column};
    }
#endif

    friend constexpr bool operator==(const SourcePosition&, const SourcePosition&) = default;
};

}  // namespace testkit
