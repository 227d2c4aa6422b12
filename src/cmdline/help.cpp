#include "cmdline/help.hpp"

#include <algorithm>
#include <vector>

#include "cmdline/internal/builtin.hpp"
#include "cmdline/internal/label.hpp"
#include "cmdline/internal/listing.hpp"

namespace cmdline {
namespace {

constexpr std::string_view usage_lead = "Usage:";
constexpr std::size_t row_indent = 2;
constexpr std::string_view no_short_name = "    ";  // lines up with "-h, "

std::size_t width_of(std::span<const Span> spans) {
    std::size_t width = 0;
    for (const Span& span : spans) width += span.text.size();
    return width;
}

// Whether the usage line names a group of options as alternatives: a group
// that asks for one of its members or allows only one, whose members are
// options, some of them visible.
bool shown_as_alternatives(const Command& command, const ArgumentGroup& group) {
    if (group.multiple && !group.required) return false;
    bool visible = false;
    for (const std::string_view member : group.members) {
        const Argument* argument = command.find_argument(member);
        if (argument == nullptr || argument->is_positional()) return false;
        visible = visible || !argument->hidden;
    }
    return visible;
}

// "<--red | --blue>" for a group that asks for one, "[--red | --blue]" for one that allows one.
void add_alternatives(Line& usage, const Command& command, const ArgumentGroup& group) {
    usage.spans.push_back({Role::plain, " "});
    usage.spans.push_back({Role::placeholder, group.required ? "<" : "["});
    bool first = true;
    for (const std::string_view member : group.members) {
        const Argument& argument = *command.find_argument(member);
        if (argument.hidden) continue;
        if (!first) usage.spans.push_back({Role::plain, " | "});
        first = false;
        label::append(usage.spans, argument, label::Form::message);
    }
    usage.spans.push_back({Role::placeholder, group.required ? ">" : "]"});
}

// Whether `argument` is a member of a group that the usage line shows as alternatives.
bool in_shown_group(const Command& command, const Argument& argument) {
    return std::ranges::any_of(command.groups, [&](const ArgumentGroup& group) {
        return std::ranges::find(group.members, argument.id) != group.members.end() &&
               shown_as_alternatives(command, group);
    });
}

// Whether the usage line names `argument` on its own or among alternatives,
// rather than leaving it to "[OPTIONS]".
bool named_in_usage(const Command& command, const Argument& argument) {
    return !argument.hidden && (argument.required || in_shown_group(command, argument));
}

// The lines under an entry whose choices have help: a lead, then "- VALUE:
// HELP" each, the helps in one column ("- VALUE" for a choice without help).
void add_choice_lines(Document& help, std::span<const Choice> choices, std::size_t column) {
    std::size_t width = 0;
    for (const Choice& choice : choices) width = std::max(width, choice.value.size());
    help.push_back({.indent = column, .spans = {{Role::plain, "Possible values:"}}, .hang = column});
    const std::size_t text_column = column + width + 4;  // "- " and ": "
    for (const Choice& choice : choices) {
        Line line{.indent = column,
                  .spans = {{Role::plain, "- "}, {Role::literal, std::string(choice.value)}},
                  .hang = text_column,
                  .column = text_column};
        if (!choice.help.empty()) {
            line.spans.push_back({Role::plain, ":"});
            line.text = {{Role::plain, std::string(choice.help)}};
        }
        help.push_back(std::move(line));
    }
}

// One span, moved in: a list made from braces would copy its text.
std::vector<Span> one_span(Role role, std::string text) {
    std::vector<Span> spans;
    spans.reserve(1);
    spans.push_back({role, std::move(text)});
    return spans;
}

// Each line of a text given by the definition, as a line of its own that
// wraps under its own indent.
void add_text_lines(Document& document, std::string_view text) {
    while (true) {
        const std::string_view line = text.substr(0, text.find('\n'));
        const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
        document.push_back(
            {.indent = indent, .spans = one_span(Role::plain, std::string(line.substr(indent))), .hang = indent});
        if (line.size() == text.size()) return;
        text.remove_prefix(line.size() + 1);
    }
}

Line row(std::vector<Span> label, std::string text, std::size_t column) {
    Line line{.indent = row_indent, .spans = std::move(label), .hang = column, .column = column};
    if (!text.empty()) line.text = one_span(Role::plain, std::move(text));
    return line;
}

void add_heading(Document& help, std::string_view heading) {
    help.emplace_back();
    std::string text;
    text.reserve(heading.size() + 1);
    text += heading;
    text += ':';
    help.push_back({.spans = one_span(Role::heading, std::move(text))});
}

bool pads_label(const listing::Entry& entry) {
    return entry.argument != nullptr && !entry.argument->is_positional() && entry.argument->short_name == '\0';
}

}  // namespace

Line usage_line(std::span<const Command* const> path, std::string_view program) {
    const Command& command = *path.back();
    Line usage{.hang = usage_lead.size() + 1};
    usage.spans.reserve(2 * path.size() + 2 * command.arguments.size() + 6);
    const auto add = [&usage](Role role, std::string text) {
        usage.spans.push_back({Role::plain, " "});
        usage.spans.push_back({role, std::move(text)});
    };
    usage.spans.push_back({Role::heading, std::string(usage_lead)});
    add(Role::literal, std::string(program));
    for (const Command* level : path.subspan(1)) add(Role::literal, std::string(level->name));
    // The global options of the commands above count as this one's, except
    // for the help subcommand, which takes none.
    const bool inherits_options =
        !listing::is_help_subcommand(command) && std::any_of(path.begin(), path.end() - 1, [](const Command* above) {
            return std::any_of(above->arguments.begin(), above->arguments.end(),
                               [](const Argument& argument) { return argument.global && !argument.hidden; });
        });
    const bool other_options = std::ranges::any_of(command.arguments, [&](const Argument& argument) {
        return !argument.is_positional() && !argument.hidden && !named_in_usage(command, argument);
    });
    if (other_options || inherits_options) add(Role::placeholder, "[OPTIONS]");
    // The options that must be given, then the groups of alternatives.
    for (const Argument& argument : command.arguments) {
        if (argument.is_positional() || argument.hidden || !argument.required) continue;
        if (!command.groups.empty() && in_shown_group(command, argument)) continue;
        usage.spans.push_back({Role::plain, " "});
        label::append(usage.spans, argument, label::Form::message);
    }
    for (const ArgumentGroup& group : command.groups) {
        if (shown_as_alternatives(command, group)) add_alternatives(usage, command, group);
    }
    for (const Argument& argument : command.arguments) {
        if (!argument.is_positional() || argument.hidden) continue;
        usage.spans.push_back({Role::plain, " "});
        label::append(usage.spans, argument, label::Form::listing);
    }
    if (!command.subcommands.empty()) add(Role::placeholder, command.subcommand_required ? "<COMMAND>" : "[COMMAND]");
    return usage;
}

Line usage_line(const Command& command) {
    const Command* const path[] = {&command};
    return usage_line(path, command.name);
}

std::string render_usage(std::span<const Command* const> path, std::string_view program) {
    return plain_text(usage_line(path, program));
}

std::string render_usage(const Command& command) { return plain_text(usage_line(command)); }

Document help_document(std::span<const Command* const> path, std::string_view program) {
    const Command& command = *path.back();
    std::vector<listing::Section> sections = listing::argument_sections(path);

    // One column for the texts of every section.
    std::size_t width = 0;
    std::size_t rows = 0;
    for (const Command& subcommand : command.subcommands) {
        if (!subcommand.hidden) width = std::max(width, subcommand.name.size());
        ++rows;
    }
    if (!command.subcommands.empty()) width = std::max(width, help_subcommand_name.size());
    for (const listing::Section& section : sections) {
        for (const listing::Entry& entry : section.entries) {
            width = std::max(width, width_of(entry.label) + (pads_label(entry) ? no_short_name.size() : 0));
            rows += 1 + (entry.choices.empty() ? 0 : entry.choices.size() + 1);
        }
    }
    const std::size_t column = row_indent + width + 2;

    Document help;
    help.reserve(rows + 3 * sections.size() + 8);
    if (!command.about.empty()) {
        add_text_lines(help, command.about);
        help.emplace_back();
    }
    help.push_back(usage_line(path, program));
    if (!command.subcommands.empty()) {
        add_heading(help, "Commands");
        for (const Command& subcommand : command.subcommands) {
            if (subcommand.hidden) continue;
            help.push_back(
                row(one_span(Role::literal, std::string(subcommand.name)), std::string(subcommand.about), column));
        }
        help.push_back(row(one_span(Role::literal, std::string(help_subcommand_name)),
                           std::string(help_subcommand_about), column));
    }
    for (listing::Section& section : sections) {
        add_heading(help, section.heading);
        for (listing::Entry& entry : section.entries) {
            if (pads_label(entry)) entry.label.insert(entry.label.begin(), {Role::plain, std::string(no_short_name)});
            help.push_back(row(std::move(entry.label), std::move(entry.text), column));
            if (!entry.choices.empty()) add_choice_lines(help, entry.choices, column);
        }
    }
    if (!command.footer.empty()) {
        help.emplace_back();
        add_text_lines(help, command.footer);
    }
    help.emplace_back();  // the help ends with a line break
    return help;
}

std::string render_help(std::span<const Command* const> path, std::string_view program) {
    return plain_text(help_document(path, program));
}

std::string render_help(const Command& command) {
    const Command* const path[] = {&command};
    return render_help(path, command.name);
}

std::string render_version(const Command& command) {
    std::string version(command.name);
    version += ' ';
    version += command.version.value_or("");
    version += '\n';
    return version;
}

std::string positional_label(const Argument& argument) { return label::text(argument, label::Form::listing); }

std::string display_name(const Argument& argument) { return label::text(argument, label::Form::message); }

}  // namespace cmdline
