#include "cmdline/internal/label.hpp"

namespace cmdline::label {
namespace {

bool repeats(const Argument& argument) { return argument.arity == Arity::repeated || argument.count; }

// "<ID>" in messages; "<ID>" or "[ID]" elsewhere, as it is required or not; "..." after a list.
void append_positional(std::vector<Span>& out, const Argument& argument, Form form) {
    const bool angled = form == Form::message || argument.required;
    std::string text(1, angled ? '<' : '[');
    text += argument.value_name;
    text += angled ? '>' : ']';
    if (argument.arity == Arity::trailing_list) text += "...";
    out.push_back({Role::placeholder, std::move(text)});
}

// The long name, else the short one; a listing puts the short name first
// and shows the negation.
void append_names(std::vector<Span>& out, const Argument& argument, Form form) {
    const bool both = !argument.long_name.empty() && argument.short_name != '\0';
    if (form == Form::listing && both) {
        out.push_back({Role::literal, std::string{'-', argument.short_name}});
        out.push_back({Role::plain, ", "});
    }
    if (argument.long_name.empty()) {
        out.push_back({Role::literal, std::string{'-', argument.short_name}});
        return;
    }
    std::string name = form == Form::listing && argument.negatable ? "--[no-]" : "--";
    name += argument.long_name;
    out.push_back({Role::literal, std::move(name)});
}

// What follows the names: the value an option takes, if any.
void append_value(std::vector<Span>& out, const Argument& argument) {
    if (argument.is_flag()) return;
    if (argument.bare_value) {
        // The value is optional and only ever attached: "--color[=<WHEN>]".
        out.push_back({Role::placeholder, "[=<" + std::string(argument.value_name) + ">]"});
        return;
    }
    out.push_back({Role::plain, " "});
    out.push_back({Role::placeholder, "<" + std::string(argument.value_name) + ">"});
}

}  // namespace

void append(std::vector<Span>& out, const Argument& argument, Form form) {
    if (argument.is_positional()) {
        append_positional(out, argument, form);
        return;
    }
    append_names(out, argument, form);
    append_value(out, argument);
    if (repeats(argument)) out.push_back({Role::placeholder, "..."});
}

std::vector<Span> spans(const Argument& argument, Form form) {
    std::vector<Span> out;
    out.reserve(5);
    append(out, argument, form);
    return out;
}

std::string text(const Argument& argument, Form form) {
    std::vector<Span> pieces = spans(argument, form);
    if (pieces.size() == 1) return std::move(pieces.front().text);
    return plain_text(pieces);
}

std::string name(const Argument& argument) {
    if (argument.is_positional()) return "<" + std::string(argument.value_name) + ">";
    if (argument.long_name.empty()) return {'-', argument.short_name};
    return "--" + std::string(argument.long_name);
}

}  // namespace cmdline::label
