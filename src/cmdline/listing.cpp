/*
 * Builds the argument listing of a command's help: sections of entries, each entry pointing by
 * line index into one shared Document of labels. argument_sections makes the arguments and options
 * sections first. It then adds the command's visible arguments, the visible global arguments of
 * the commands above it, and the built-in help and version flags. Only at the end does it drop
 * empty sections. Each entry's text is its help followed by bracketed notes from append_notes;
 * choices that carry help stay on the entry instead of going into a note.
 */
#include "cmdline/internal/listing.hpp"

#include <algorithm>
#include <string>

#include "cmdline/internal/builtin.hpp"
#include "cmdline/internal/label.hpp"

namespace cmdline::listing {
namespace {

// The section of `heading`, made at the end when there is none yet.
Section& section_of(std::vector<Section>& sections, std::string_view heading) {
    // A linear search by heading text; the first section with an equal heading wins.
    const auto found =
        std::find_if(sections.begin(), sections.end(), [&](const Section& each) { return each.heading == heading; });
    if (found != sections.end()) return *found;
    // The reference points into the vector, so a later emplace_back may invalidate it; add_entry
    // uses it at once.
    return sections.emplace_back(Section{heading, {}});
}

void add_entry(Listing& listing, const Argument& argument, const Command& owner) {
    std::string_view heading = argument.heading;
    if (heading.empty()) heading = argument.is_positional() ? arguments_heading : options_heading;
    // The label index is the line count before add_line, so it names the line about to be added;
    // it must be read before add_line.
    Entry entry{.argument = &argument, .label = listing.labels.size()};
    listing.labels.add_line();
    label::append(listing.labels, argument, label::Form::listing);
    entry.text.reserve(argument.help.size());
    entry.text += argument.help;
    // open_note puts a space before a note only when the help text is not empty.
    append_notes(entry.text, argument, owner);
    // The two cases exclude each other: choices with help go on the entry, while choices without
    // help are listed by append_notes as "possible values".
    if (choices_have_help(argument.choices)) entry.choices = argument.choices;
    section_of(listing.sections, heading).entries.push_back(std::move(entry));
}

// "-h, --help", as the labels of options with both names, under the
// spellings in force (`names`); nothing for a flag turned off.
void add_builtin(Listing& listing, const BuiltinFlag& flag, const FlagNames& names) {
    if (names.is_off()) return;
    Document& label = listing.labels;
    // Index 1 is the options section, which argument_sections pushes second; this holds only
    // because empty sections are erased after the built-in flags are added.
    listing.sections[1].entries.push_back(
        Entry{.builtin = &flag, .label = label.size(), .text = std::string(flag.help)});
    label.add_line();
    const char short_form[] = {'-', names.short_name, '\0'};
    if (names.short_name != '\0') label.add(Role::literal, short_form);
    // The comma goes only between two names, so a flag with just one spelling shows that one
    // alone.
    if (names.short_name != '\0' && !names.long_name.empty()) label.add(Role::plain, ", ");
    if (!names.long_name.empty()) label.add(Role::literal, "--", names.long_name);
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
        // An id that names no argument of the owner is written as it stands.
        text += other != nullptr ? label::name(*other) : std::string(id);
    }
}

void append_rule(std::string& text, std::string_view rule, const Command& owner,
                 std::span<const std::string_view> ids) {
    // An empty list adds nothing, so no empty "[requires: ]" appears.
    if (ids.empty()) return;
    open_note(text, rule);
    text += ": ";
    append_names(text, owner, ids);
    text += ']';
}

}  // namespace

std::string command_text(const Command& command) {
    std::string text(command.about);
    for (const std::string_view alias : command.visible_aliases) {
        // The first alias opens the note, with a space before it when there is about text; e.g.
        // about "Build" with aliases b and mk gives "Build [aliases: b, mk]".
        text += alias == command.visible_aliases.front() ? (text.empty() ? "[aliases: " : " [aliases: ") : ", ";
        text += alias;
    }
    if (!command.visible_aliases.empty()) text += ']';
    return text;
}

bool choices_have_help(std::span<const Choice> choices) {
    return std::ranges::any_of(choices, [](const Choice& choice) { return !choice.help.empty(); });
}

// Recognised by the address of its argument array, which the built-in help subcommand is built
// from, not by its name.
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
            // Compares addresses so that every choice but the first is preceded by a comma.
            if (&choice != argument.choices.data()) text += ", ";
            text += choice.value;
        }
        text += ']';
    }
    // Only a ranged_signed64 kind has bounds to show; e.g. minimum -5 and maximum 10 give "[range:
    // -5..=10]".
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
    if (const std::string aliases = label::visible_aliases(argument); !aliases.empty()) {
        open_note(text, "aliases: ");
        text += aliases;
        text += ']';
    }
    append_rule(text, "requires", owner, argument.requires_arguments);
    append_rule(text, "conflicts with", owner, argument.conflicts_with);
    append_rule(text, "required unless", owner, argument.required_unless);
    // Each rule is a note such as "[default: fast if --mode is quick]", or "[default: x if --debug
    // is given]" when it has no value to compare.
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

Listing argument_sections(std::span<const Command* const> path) {
    const Command& command = *path.back();
    Listing listing;
    std::vector<Section>& sections = listing.sections;
    sections.reserve(3);
    sections.push_back({arguments_heading, {}});
    sections.push_back({options_heading, {}});
    // The options section may get every argument of the command plus the help and version flags.
    sections[1].entries.reserve(command.arguments.size() + 2);
    // A label is a few pieces of a few words.
    listing.labels.reserve(command.arguments.size() + 2, 4 * command.arguments.size() + 6,
                           24 * command.arguments.size() + 32);
    for (const Argument& argument : command.arguments) {
        if (!argument.hidden) add_entry(listing, argument, command);
    }
    // The global options of the commands above, which this one accepts too;
    // not the help subcommand, which takes none.
    if (!is_help_subcommand(command)) {
        // Every command of the path but the last; each entry keeps its own command as owner, so
        // the names in its rules are looked up there.
        for (const Command* above : path.first(path.size() - 1)) {
            for (const Argument& argument : above->arguments) {
                if (argument.global && !argument.hidden) add_entry(listing, argument, *above);
            }
        }
    }
    const BuiltinNames builtins = builtin_names(path);
    add_builtin(listing, help_flag, builtins.help);
    // The version flag is listed only when the command has a version.
    if (command.version) add_builtin(listing, version_flag, builtins.version);
    // A command whose help flag is turned off may have no options at all.
    std::erase_if(sections, [](const Section& each) { return each.entries.empty(); });
    return listing;
}

}  // namespace cmdline::listing
