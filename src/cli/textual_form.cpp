#include "cli/textual_form.hpp"

#include <unicode/uchar.h>

#include "cmdline/text.hpp"

namespace cli {
namespace {

// Not printable: the general categories Cc, Cf, Cs, Co, Cn, Zl, Zp and Zs, the
// ASCII space excepted; and the marks that extend the grapheme before them.
bool needs_unicode_escape(UChar32 code_point) {
    if (code_point == ' ') return false;
    switch (u_charType(code_point)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_SPACE_SEPARATOR:
            return true;
        default:
            return u_hasBinaryProperty(code_point, UCHAR_GRAPHEME_EXTEND) != 0;
    }
}

// Lower-case hex without leading zeros.
void append_hex(std::string& out, std::uint32_t number) {
    constexpr char digits[] = "0123456789abcdef";
    char buffer[8];
    int length = 0;
    do {
        buffer[length++] = digits[number & 0xF];
        number >>= 4;
    } while (number != 0);
    while (length > 0) out += buffer[--length];
}

}  // namespace

void append_quoted(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t index = 0; index < text.size();) {
        const cmdline::Utf8Step step = cmdline::decode_at(text, index);
        const std::string_view sequence = text.substr(index, step.length);
        index += step.length;
        switch (step.code_point) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\t': out += "\\t"; continue;
            case '\r': out += "\\r"; continue;
            case '\n': out += "\\n"; continue;
            case '\0': out += "\\0"; continue;
            default: break;
        }
        if (step.code_point < 0) {
            cmdline::append_escaped_bytes(out, sequence);
        } else if (needs_unicode_escape(step.code_point)) {
            out += "\\u{";
            append_hex(out, static_cast<std::uint32_t>(step.code_point));
            out += '}';
        } else {
            out.append(sequence);
        }
    }
    out += '"';
}

void append_textual_form(std::string& out, const ParseError& error) {
    out += "ParseError { kind: ";
    out += cmdline::kind_name(error.kind);
    out += ", message: ";
    append_quoted(out, error.message);
    out += " }";
}

void append_textual_form(std::string& out, const Cli& cli) {
    out += "Cli { command: ";
    append_textual_form(out, cli.command);
    out += " }";
}

}  // namespace cli
