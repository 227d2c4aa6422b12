#include "cmdline/help.hpp"

#include <algorithm>
#include <vector>

#include "cmdline/internal/builtin.hpp"
#include "cmdline/internal/failure.hpp"
#include "cmdline/internal/label.hpp"
#include "cmdline/internal/listing.hpp"

namespace cmdline {
namespace {

constexpr std::string_view usage_lead = "Usage:";
constexpr std::size_t row_indent = 2;
constexpr std::string_view no_short_name = "    ";  // lines up with "-h, "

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
void add_alternatives(Document& usage, const Command& command, const ArgumentGroup& group) {
    usage.add(Role::plain, " ");
    usage.add(Role::placeholder, group.required ? "<" : "[");
    bool first = true;
    for (const std::string_view member : group.members) {
        const Argument& argument = *command.find_argument(member);
        if (argument.hidden) continue;
        if (!first) usage.add(Role::plain, " | ");
        first = false;
        label::append(usage, argument, label::Form::message);
    }
    usage.add(Role::placeholder, group.required ? ">" : "]");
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
    help.add_line({.indent = column, .hang = column});
    help.add(Role::plain, "Possible values:");
    const std::size_t text_column = column + width + 4;  // "- " and ": "
    for (const Choice& choice : choices) {
        help.add_line({.indent = column, .hang = text_column, .column = text_column});
        help.add(Role::plain, "- ");
        help.add(Role::literal, choice.value);
        if (!choice.help.empty()) {
            help.add(Role::plain, ":");
            help.add_text(Role::plain, choice.help);
        }
    }
}

// Each line of a text given by the definition, as a line of its own that
// wraps under its own indent.
void add_text_lines(Document& document, std::string_view text) {
    while (true) {
        const std::string_view line = text.substr(0, text.find('\n'));
        const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
        document.add_line({.indent = indent, .hang = indent});
        document.add(Role::plain, line.substr(indent));
        if (line.size() == text.size()) return;
        text.remove_prefix(line.size() + 1);
    }
}

// A row of a list: its label, then `text` from `column`; a row without text is its label alone.
void add_row(Document& help, Role role, std::string_view label, std::string_view text, std::size_t column) {
    help.add_line({.indent = row_indent, .hang = column, .column = column});
    help.add(role, label);
    if (!text.empty()) help.add_text(Role::plain, text);
}

void add_heading(Document& help, std::string_view heading) {
    help.add_line();
    help.add_line();
    help.add(Role::heading, heading, ":");
}

// Whether a label without a short name is moved to line up with the long names of the others.
bool pads_label(const listing::Listing& listing, const listing::Entry& entry) {
    if (entry.builtin != nullptr) {
        const SpanRange label = listing.labels[entry.label].spans;
        return label.size() == 1 && label.front().text.starts_with("--");
    }
    return entry.argument != nullptr && !entry.argument->is_positional() && entry.argument->short_name == '\0';
}

}  // namespace

void detail::add_usage_line(Document& usage, std::span<const Command* const> path, std::string_view program) {
    const Command& command = *path.back();
    usage.add_line({.hang = usage_lead.size() + 1});
    const auto add = [&usage](Role role, std::string_view text) {
        usage.add(Role::plain, " ");
        usage.add(role, text);
    };
    usage.add(Role::heading, usage_lead);
    add(Role::literal, program);
    for (const Command* level : path.subspan(1)) add(Role::literal, level->name);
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
        usage.add(Role::plain, " ");
        label::append(usage, argument, label::Form::message);
    }
    for (const ArgumentGroup& group : command.groups) {
        if (shown_as_alternatives(command, group)) add_alternatives(usage, command, group);
    }
    for (const Argument& argument : command.arguments) {
        if (!argument.is_positional() || argument.hidden) continue;
        usage.add(Role::plain, " ");
        label::append(usage, argument, label::Form::listing);
    }
    if (!command.subcommands.empty()) add(Role::placeholder, command.subcommand_required ? "<COMMAND>" : "[COMMAND]");
}

Document usage_line(std::span<const Command* const> path, std::string_view program) {
    Document usage;
    const std::size_t pieces = 2 * path.size() + 2 * path.back()->arguments.size() + 6;
    usage.reserve(1, pieces, 8 * pieces);
    detail::add_usage_line(usage, path, program);
    return usage;
}

Document usage_line(const Command& command) {
    const Command* const path[] = {&command};
    return usage_line(path, command.name);
}

std::string render_usage(std::span<const Command* const> path, std::string_view program) {
    return plain_text(usage_line(path, program));
}

std::string render_usage(const Command& command) { return plain_text(usage_line(command)); }

Document help_document(std::span<const Command* const> path, std::string_view program) {
    const Command& command = *path.back();
    listing::Listing listing = listing::argument_sections(path);

    // One column for the texts of every section, and a measure of the whole.
    std::size_t width = 0;
    std::size_t rows = 0;
    std::size_t bytes = command.about.size() + command.footer.size();
    for (const Command& subcommand : command.subcommands) {
        if (!subcommand.hidden) width = std::max(width, subcommand.name.size());
        bytes += subcommand.name.size() + subcommand.about.size();
        ++rows;
    }
    // The help subcommand, under the name in force, unless it is turned off.
    const std::string_view help_name = command.subcommands.empty() ? "" : builtin_names(path).help_subcommand;
    width = std::max(width, help_name.size());
    for (const listing::Section& section : listing.sections) {
        for (const listing::Entry& entry : section.entries) {
            const std::size_t label = listing.labels[entry.label].spans.text_size();
            width = std::max(width, label + (pads_label(listing, entry) ? no_short_name.size() : 0));
            rows += 1 + (entry.choices.empty() ? 0 : entry.choices.size() + 1);
            bytes += label + entry.text.size();
            for (const Choice& choice : entry.choices) bytes += choice.value.size() + choice.help.size() + 3;
        }
    }
    const std::size_t column = row_indent + width + 2;

    Document help;
    const std::size_t lines = rows + 3 * listing.sections.size() + 8;
    help.reserve(lines + 8, 2 * lines + 4 * listing.labels.size() + 2 * command.arguments.size() + 24,
                 bytes + lines * (column + 1) + 32 * path.size() + 8 * command.arguments.size() + 128);
    if (!command.about.empty()) {
        add_text_lines(help, command.about);
        help.add_line();
    }
    detail::add_usage_line(help, path, program);
    if (!command.subcommands.empty()) {
        add_heading(help, "Commands");
        for (const Command& subcommand : command.subcommands) {
            if (subcommand.hidden) continue;
            // The about text as it is, unless aliases follow it.
            if (subcommand.visible_aliases.empty()) {
                add_row(help, Role::literal, subcommand.name, subcommand.about, column);
            } else {
                add_row(help, Role::literal, subcommand.name, listing::command_text(subcommand), column);
            }
        }
        if (!help_name.empty()) add_row(help, Role::literal, help_name, help_subcommand_about, column);
    }
    for (const listing::Section& section : listing.sections) {
        add_heading(help, section.heading);
        for (const listing::Entry& entry : section.entries) {
            help.add_line({.indent = row_indent, .hang = column, .column = column});
            if (pads_label(listing, entry)) help.add(Role::plain, no_short_name);
            help.add(listing.labels[entry.label].spans);
            if (!entry.text.empty()) help.add_text(Role::plain, entry.text);
            if (!entry.choices.empty()) add_choice_lines(help, entry.choices, column);
        }
    }
    if (!command.footer.empty()) {
        help.add_line();
        add_text_lines(help, command.footer);
    }
    help.add_line();  // the help ends with a line break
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
