#include "cmdline/internal/label.hpp"

namespace cmdline::label {
namespace {

// Where the pieces of a label go: each piece is a role and the parts of its
// text. Views that style a label take the pieces as spans; messages take
// the text alone, which a refusal makes for every argument it names.
struct ToSpans {
    std::vector<Span>& out;

    template <class... Parts>
    void operator()(Role role, const Parts&... parts) {
        std::string text;
        text.reserve((std::string_view(parts).size() + ...));
        ((text += parts), ...);
        out.push_back({role, std::move(text)});
    }
};

struct ToText {
    std::string& out;

    template <class... Parts>
    void operator()(Role, const Parts&... parts) {
        ((out += parts), ...);
    }
};

bool repeats(const Argument& argument) { return argument.arity == Arity::repeated || argument.count; }

// "<ID>" in messages; "<ID>" or "[ID]" elsewhere, as it is required or not; "..." after a list.
template <class Sink>
void positional(Sink& sink, const Argument& argument, Form form) {
    const bool angled = form == Form::message || argument.required;
    const std::string_view list = argument.arity == Arity::trailing_list ? "..." : "";
    sink(Role::placeholder, angled ? "<" : "[", argument.value_name, angled ? ">" : "]", list);
}

// The long name, else the short one; a listing puts the short name first
// and shows the negation.
template <class Sink>
void names(Sink& sink, const Argument& argument, Form form) {
    const char short_name[] = {'-', argument.short_name, '\0'};
    if (argument.long_name.empty()) {
        sink(Role::literal, short_name);
        return;
    }
    if (form == Form::listing && argument.short_name != '\0') {
        sink(Role::literal, short_name);
        sink(Role::plain, ", ");
    }
    sink(Role::literal, form == Form::listing && argument.negatable ? "--[no-]" : "--", argument.long_name);
}

// What follows the names: the value an option takes, if any.
template <class Sink>
void value(Sink& sink, const Argument& argument) {
    if (argument.is_flag()) return;
    if (argument.bare_value) {
        // The value is optional and only ever attached: "--color[=<WHEN>]".
        sink(Role::placeholder, "[=<", argument.value_name, ">]");
        return;
    }
    sink(Role::plain, " ");
    sink(Role::placeholder, "<", argument.value_name, ">");
}

template <class Sink>
void render(Sink& sink, const Argument& argument, Form form) {
    if (argument.is_positional()) {
        positional(sink, argument, form);
        return;
    }
    names(sink, argument, form);
    value(sink, argument);
    if (repeats(argument)) sink(Role::placeholder, "...");
}

}  // namespace

void append(std::vector<Span>& out, const Argument& argument, Form form) {
    ToSpans sink{out};
    render(sink, argument, form);
}

std::vector<Span> spans(const Argument& argument, Form form) {
    std::vector<Span> out;
    out.reserve(5);
    append(out, argument, form);
    return out;
}

std::string text(const Argument& argument, Form form) {
    std::string out;
    out.reserve(argument.long_name.size() + argument.value_name.size() + 16);
    ToText sink{out};
    render(sink, argument, form);
    return out;
}

std::string name(const Argument& argument) {
    if (argument.is_positional()) return "<" + std::string(argument.value_name) + ">";
    if (argument.long_name.empty()) return {'-', argument.short_name};
    return "--" + std::string(argument.long_name);
}

}  // namespace cmdline::label
