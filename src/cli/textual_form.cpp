#include "cli/textual_form.hpp"

#include "cli/unicode_properties.hpp"
#include "utf8/utf8.hpp"

namespace cli {
namespace {

// A character that is not printable, or that would merge into the character
// before it (the opening quote, say) if written as itself.
bool needs_unicode_escape(char32_t code_point) {
    const unicode::Properties properties = unicode::properties_of(code_point);
    return !properties.printable || properties.extends_previous;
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
    utf8::for_each_step(text, [&out](const utf8::Step& step, std::string_view sequence) {
        if (!step.well_formed) {
            utf8::append_hex_escaped(out, sequence);
            return;
        }
        switch (step.code_point) {
            case '"':
                out += "\\\"";
                return;
            case '\\':
                out += "\\\\";
                return;
            case '\t':
                out += "\\t";
                return;
            case '\r':
                out += "\\r";
                return;
            case '\n':
                out += "\\n";
                return;
            case '\0':
                out += "\\0";
                return;
            default:
                break;
        }
        if (needs_unicode_escape(step.code_point)) {
            out += "\\u{";
            append_hex(out, static_cast<std::uint32_t>(step.code_point));
            out += '}';
        } else {
            out.append(sequence);
        }
    });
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
