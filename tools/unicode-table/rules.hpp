#pragma once
// The two Unicode properties of the textual form, read from ICU. Only the
// table generator and the test that checks the table against ICU use this:
// nothing run by the programs asks ICU.

#include <unicode/uchar.h>

namespace unicode_rules {

// Not printable: the general categories Cc, Cf, Cs, Co, Cn, Zl, Zp and Zs,
// the ASCII space excepted.
inline bool printable(UChar32 code_point) {
    if (code_point == ' ') return true;
    switch (u_charType(code_point)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_SPACE_SEPARATOR:
            return false;
        default:
            return true;
    }
}

// Combines with the character before it (Grapheme_Extend).
inline bool extends_previous(UChar32 code_point) { return u_hasBinaryProperty(code_point, UCHAR_GRAPHEME_EXTEND) != 0; }

}  // namespace unicode_rules
