#include "cmdline/internal/listing.hpp"

#include <algorithm>
#include <string>

#include "cmdline/internal/builtin.hpp"
#include "cmdline/internal/label.hpp"

namespace cmdline::listing {
namespace {

// The section of `heading`, made at the end when there is none yet.
Section& section_of(std::vector<Section>& sections, std::string_view heading) {
    const auto found =
        std::find_if(sections.begin(), sections.end(), [&](const Section& each) { return each.heading == heading; });
    if (found != sections.end()) return *found;
    return sections.emplace_back(Section{heading, {}});
}

void add_entry(std::vector<Section>& sections, const Argument& argument, const Command& owner) {
    std::string_view heading = argument.heading;
    if (heading.empty()) heading = argument.is_positional() ? arguments_heading : options_heading;
    Entry entry{.argument = &argument, .label = label::spans(argument, label::Form::listing)};
    entry.text.reserve(argument.help.size());
    entry.text += argument.help;
    append_notes(entry.text, argument, owner);
    if (choices_have_help(argument.choices)) entry.choices = argument.choices;
    section_of(sections, heading).entries.push_back(std::move(entry));
}

// "-h, --help", as the labels of options with both names.
void add_builtin(Section& options, const BuiltinFlag& flag) {
    Entry& entry = options.entries.emplace_back(Entry{.builtin = &flag, .text = std::string(flag.help)});
    entry.label.reserve(3);
    entry.label.push_back({Role::literal, flag.short_form()});
    entry.label.push_back({Role::plain, ", "});
    entry.label.push_back({Role::literal, flag.long_form()});
}

// " [NAME: " after a text, "[NAME: " at its start.
void open_note(std::string& text, std::string_view name) {
    if (!text.empty()) text += ' ';
    text += '[';
    text += name;
}

// The names of the arguments `ids` of `owner`, separated by commas.
void append_names(std::string& text, const Command& owner, std::span<const std::string_view> ids) {
    for (std::size_t at = 0; at < ids.size(); ++at) {
        if (at != 0) text += ", ";
        const std::string_view id = ids[at];
        const Argument* other = owner.find_argument(id);
        text += other != nullptr ? label::name(*other) : std::string(id);
    }
}

void append_rule(std::string& text, std::string_view rule, const Command& owner,
                 std::span<const std::string_view> ids) {
    if (ids.empty()) return;
    open_note(text, rule);
    text += ": ";
    append_names(text, owner, ids);
    text += ']';
}

}  // namespace

bool choices_have_help(std::span<const Choice> choices) {
    return std::ranges::any_of(choices, [](const Choice& choice) { return !choice.help.empty(); });
}

bool is_help_subcommand(const Command& command) { return command.arguments.data() == help_subcommand_arguments; }

void append_notes(std::string& text, const Argument& argument, const Command& owner) {
    if (argument.required && !argument.is_positional()) {
        open_note(text, "required");
        text += ']';
    }
    if (argument.default_value) {
        open_note(text, "default: ");
        text += *argument.default_value;
        text += ']';
    }
    if (!argument.choices.empty() && !choices_have_help(argument.choices)) {
        open_note(text, "possible values: ");
        for (const Choice& choice : argument.choices) {
            if (&choice != argument.choices.data()) text += ", ";
            text += choice.value;
        }
        text += ']';
    }
    if (argument.show_range && argument.kind.type == ValueType::ranged_signed64) {
        open_note(text, "range: ");
        text += std::to_string(argument.kind.minimum);
        text += "..=";
        text += std::to_string(argument.kind.maximum);
        text += ']';
    }
    if (!argument.env.empty()) {
        open_note(text, "env: ");
        text += argument.env;
        text += ']';
    }
    append_rule(text, "requires", owner, argument.requires_arguments);
    append_rule(text, "conflicts with", owner, argument.conflicts_with);
    append_rule(text, "required unless", owner, argument.required_unless);
    for (const DefaultIf& rule : argument.default_if) {
        open_note(text, "default: ");
        text += rule.value;
        text += " if ";
        append_names(text, owner, std::span(&rule.other, 1));
        text += rule.equals ? " is " : " is given";
        if (rule.equals) text += *rule.equals;
        text += ']';
    }
}

std::vector<Section> argument_sections(std::span<const Command* const> path) {
    const Command& command = *path.back();
    std::vector<Section> sections;
    sections.reserve(3);
    sections.push_back({arguments_heading, {}});
    sections.push_back({options_heading, {}});
    sections[1].entries.reserve(command.arguments.size() + 2);
    for (const Argument& argument : command.arguments) {
        if (!argument.hidden) add_entry(sections, argument, command);
    }
    // The global options of the commands above, which this one accepts too;
    // not the help subcommand, which takes none.
    if (!is_help_subcommand(command)) {
        for (const Command* above : path.first(path.size() - 1)) {
            for (const Argument& argument : above->arguments) {
                if (argument.global && !argument.hidden) add_entry(sections, argument, *above);
            }
        }
    }
    add_builtin(sections[1], help_flag);
    if (command.version) add_builtin(sections[1], version_flag);
    if (sections.front().entries.empty()) sections.erase(sections.begin());
    return sections;
}

}  // namespace cmdline::listing
