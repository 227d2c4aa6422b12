#include "cmdline/internal/label.hpp"

namespace cmdline::label {
namespace {

// Where the pieces of a label go: each piece is a role and the parts of its
// text. Views that style a label take the pieces as spans; messages take
// the text alone, which a refusal makes for every argument it names.
struct ToSpans {
    Document& out;

    template <class... Parts>
    void operator()(Role role, const Parts&... parts) {
        out.add(role, parts...);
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

// The values of one occurrence, each a placeholder: "<W> <H>" for a fixed
// count, "<G> [<G>]" for one or two (each value past the least in
// brackets), "<FILE>..." for at least one (the last value that must be
// given, then "..."). `angled` says "<NAME>"; otherwise each value is "[NAME]",
// as a positional that may be left out is shown. An option's values each
// follow a space; a positional's are apart by one.
template <class Sink>
void value_slots(Sink& sink, const Argument& argument, bool angled, bool after_names) {
    const ValueCount count = argument.words();
    const std::size_t shown = count.is_bounded() ? count.maximum : count.minimum;
    for (std::size_t place = 0; place < shown; ++place) {
        if (after_names || place != 0) sink(Role::plain, " ");
        const std::string_view value_name =
            argument.value_names.empty() ? argument.value_name : argument.value_names[place];
        const std::string_view more = !count.is_bounded() && place + 1 == shown ? "..." : "";
        if (!angled) {
            sink(Role::placeholder, "[", value_name, "]", more);
        } else if (place < count.minimum) {
            sink(Role::placeholder, "<", value_name, ">", more);
        } else {
            sink(Role::placeholder, "[<", value_name, ">]", more);
        }
    }
}

// "<ID>" in messages; "<ID>" or "[ID]" elsewhere, as it is required or not; "..." after a list.
template <class Sink>
void positional(Sink& sink, const Argument& argument, Form form) {
    value_slots(sink, argument, form == Form::message || argument.required, false);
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
    value_slots(sink, argument, true, true);
}

template <class Sink>
void render(Sink& sink, const Argument& argument, Form form) {
    if (argument.is_positional()) {
        positional(sink, argument, form);
        return;
    }
    names(sink, argument, form);
    value(sink, argument);
    // An option whose last value already ends in "..." says once that more may follow.
    if (repeats(argument) && argument.value_count.is_bounded()) sink(Role::placeholder, "...");
}

}  // namespace

void append(Document& out, const Argument& argument, Form form) {
    ToSpans sink{out};
    render(sink, argument, form);
}

std::string text(const Argument& argument, Form form) {
    // No room reserved: most labels that failures name fit in the string itself.
    std::string out;
    ToText sink{out};
    render(sink, argument, form);
    return out;
}

std::string visible_aliases(const Argument& argument) {
    std::string out;
    for (const std::string_view alias : argument.visible_aliases) {
        out += out.empty() ? "--" : ", --";
        out += alias;
    }
    for (const char letter : argument.visible_short_aliases) {
        out += out.empty() ? "-" : ", -";
        out += letter;
    }
    return out;
}

std::string name(const Argument& argument) {
    if (argument.is_positional()) return "<" + std::string(argument.value_name) + ">";
    if (argument.long_name.empty()) return {'-', argument.short_name};
    return "--" + std::string(argument.long_name);
}

}  // namespace cmdline::label
