#pragma once
// The Unicode properties that the textual form needs, looked up in a
// range table generated from ICU when the project is built: ICU decides them,
// and nothing of ICU is needed at run time.

namespace cli::unicode {

struct Properties {
    // Neither a control, format, surrogate, private-use or unassigned code
    // point nor a separator, the ASCII space excepted.
    bool printable = false;
    // Combines with the character before it (Grapheme_Extend).
    bool extends_previous = false;

    constexpr bool operator==(const Properties&) const = default;
};

// Any value past U+10FFFF has neither property.
[[nodiscard]] Properties properties_of(char32_t code_point);

}  // namespace cli::unicode
