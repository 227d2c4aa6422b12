#include "cli/textual_form.hpp"

#include "cli/internal/unicode_properties.hpp"
#include "utf8/internal/utf8.hpp"

namespace cli {
namespace {

// A character that is not printable, or that would merge into the character
// before it (the opening quote, say) if written as itself.
bool needs_unicode_escape(char32_t code_point) {
    const unicode::Properties properties = unicode::properties_of(code_point);
    return !properties.printable || properties.extends_previous;
}

}  // namespace

void append_quoted(std::string& out, std::string_view text) {
    vesk::utf8::append_escaped(out, text, {.quote = '"', .escaped = needs_unicode_escape});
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
