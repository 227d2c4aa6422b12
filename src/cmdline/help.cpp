#include "cmdline/help.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "cmdline/internal/builtin.hpp"

namespace cmdline {
namespace {

constexpr std::string_view usage_lead = "Usage:";

struct Row {
    std::vector<Span> label;
    std::size_t width;  // of the label, in bytes as the plain text lays it out
    std::string_view text;
    std::optional<std::string_view> default_value{};
    std::span<const Choice> choices{};
    std::string_view env{};
};

struct Section {
    std::string_view heading;
    std::vector<Row> rows;
};

Row make_row(std::vector<Span> label, std::string_view text, std::optional<std::string_view> default_value = {},
             std::span<const Choice> choices = {}, std::string_view env = {}) {
    const std::size_t width = plain_text(label).size();
    return {std::move(label), width, text, default_value, choices, env};
}

Row make_row(std::vector<Span> label, const Argument& argument) {
    return make_row(std::move(label), argument.help, argument.default_value, argument.choices, argument.env);
}

// Choices that explain themselves get a line each under their argument; bare
// ones are listed after the help text.
bool choices_have_help(std::span<const Choice> choices) {
    return std::ranges::any_of(choices, [](const Choice& choice) { return !choice.help.empty(); });
}

bool has_visible_options(const Command& command) {
    return std::any_of(command.arguments.begin(), command.arguments.end(),
                       [](const Argument& argument) { return !argument.is_positional() && !argument.hidden; });
}

// A row's text: the help, then the default.
std::vector<Span> row_text(const Row& row) {
    std::vector<Span> text;
    if (!row.text.empty()) text.push_back({Role::plain, std::string(row.text)});
    if (row.default_value) {
        std::string shown = row.text.empty() ? "[default: " : " [default: ";
        shown += *row.default_value;
        shown += ']';
        text.push_back({Role::plain, std::move(shown)});
    }
    if (!row.choices.empty() && !choices_have_help(row.choices)) {
        std::string shown = text.empty() ? "[possible values: " : " [possible values: ";
        for (const Choice& choice : row.choices) {
            if (&choice != row.choices.data()) shown += ", ";
            shown += choice.value;
        }
        shown += ']';
        text.push_back({Role::plain, std::move(shown)});
    }
    if (!row.env.empty()) {
        std::string shown = text.empty() ? "[env: " : " [env: ";
        shown += row.env;
        shown += ']';
        text.push_back({Role::plain, std::move(shown)});
    }
    return text;
}

// The lines under a row whose choices have help: a lead, then "- VALUE: HELP"
// each, the helps in one column.
void add_choice_lines(Document& help, const Row& row, std::size_t column) {
    if (!choices_have_help(row.choices)) return;
    std::size_t width = 0;
    for (const Choice& choice : row.choices) width = std::max(width, choice.value.size());
    help.push_back({.indent = column, .spans = {{Role::plain, "Possible values:"}}, .hang = column});
    for (const Choice& choice : row.choices) {
        const std::size_t text_column = column + width + 4;  // "- " and ": "
        Line line{.indent = column,
                  .spans = {{Role::plain, "- "}, {Role::literal, std::string(choice.value)}, {Role::plain, ":"}},
                  .hang = text_column,
                  .column = text_column};
        if (!choice.help.empty()) line.text = {{Role::plain, std::string(choice.help)}};
        help.push_back(std::move(line));
    }
}

// Each line of a text given by the definition, as a line of its own that
// wraps under its own indent.
void add_text_lines(Document& document, std::string_view text) {
    for (Line& line : plain_document(text)) {
        std::string& words = line.spans.front().text;
        const std::size_t indent = std::min(words.find_first_not_of(' '), words.size());
        words.erase(0, indent);
        line.indent = line.hang = indent;
        document.push_back(std::move(line));
    }
}

// How an argument appears in messages, as pieces; see display_name().
std::vector<Span> display_spans(const Argument& argument) {
    if (argument.is_positional()) {
        std::string name = "<";
        name += argument.value_name;
        name += '>';
        if (argument.arity == Arity::trailing_list) name += "...";
        return {{Role::placeholder, std::move(name)}};
    }
    std::vector<Span> name;
    if (!argument.long_name.empty()) {
        name.push_back({Role::literal, "--" + std::string(argument.long_name)});
    } else {
        name.push_back({Role::literal, std::string{'-', argument.short_name}});
    }
    if (argument.bare_value) {
        // The value is optional and only ever attached: "--color[=<WHEN>]".
        name.push_back({Role::placeholder, "[=<" + std::string(argument.value_name) + ">]"});
    } else if (!argument.is_flag()) {
        name.push_back({Role::plain, " "});
        name.push_back({Role::placeholder, "<" + std::string(argument.value_name) + ">"});
    }
    if (argument.arity == Arity::repeated || argument.count) name.push_back({Role::placeholder, "..."});
    return name;
}

// "-s, --style <STYLE>", "    --all".
std::vector<Span> option_label(const Argument& argument) {
    std::vector<Span> label;
    if (argument.short_name == '\0') {
        label.push_back({Role::plain, "    "});  // lines up with "-h, "
    } else if (!argument.long_name.empty()) {
        label.push_back({Role::literal, std::string{'-', argument.short_name}});
        label.push_back({Role::plain, ", "});
    }
    for (Span& span : display_spans(argument)) label.push_back(std::move(span));
    if (argument.negatable) label.back().text.insert(2, "[no-]");  // a flag with a long name: "--[no-]x"
    return label;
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
    // The global options of the commands above count as this one's.
    const bool inherits_options = std::any_of(path.begin(), path.end() - 1, [](const Command* above) {
        return std::any_of(above->arguments.begin(), above->arguments.end(),
                           [](const Argument& argument) { return argument.global && !argument.hidden; });
    });
    if (has_visible_options(command) || inherits_options) add(Role::placeholder, "[OPTIONS]");
    for (const Argument& argument : command.arguments) {
        if (argument.is_positional() && !argument.hidden) add(Role::placeholder, positional_label(argument));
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
    Section commands{"Commands", {}};
    commands.rows.reserve(command.subcommands.size() + 1);
    for (const Command& subcommand : command.subcommands) {
        if (!subcommand.hidden) {
            commands.rows.push_back(make_row({{Role::literal, std::string(subcommand.name)}}, subcommand.about));
        }
    }
    if (!command.subcommands.empty()) {
        commands.rows.push_back(make_row({{Role::literal, std::string(help_subcommand_name)}}, help_subcommand_about));
    }
    Section arguments{"Arguments", {}};
    Section options{"Options", {}};
    for (const Argument& argument : command.arguments) {
        if (argument.hidden) continue;
        if (argument.is_positional()) {
            arguments.rows.push_back(make_row({{Role::placeholder, positional_label(argument)}}, argument));
        } else {
            options.rows.push_back(make_row(option_label(argument), argument));
        }
    }
    // The global options of the commands above, which this one accepts too.
    for (const Command* above : path.first(path.size() - 1)) {
        for (const Argument& argument : above->arguments) {
            if (argument.global && !argument.hidden) options.rows.push_back(make_row(option_label(argument), argument));
        }
    }
    const auto builtin = [](const BuiltinFlag& flag) {
        return make_row({{Role::literal, flag.short_form()}, {Role::plain, ", "}, {Role::literal, flag.long_form()}},
                        flag.help);
    };
    options.rows.push_back(builtin(help_flag));
    if (command.version) options.rows.push_back(builtin(version_flag));

    std::size_t width = 0;
    for (const Section* section : {&commands, &arguments, &options}) {
        for (const Row& row : section->rows) width = std::max(width, row.width);
    }

    Document help;
    if (!command.about.empty()) {
        add_text_lines(help, command.about);
        help.emplace_back();
    }
    help.push_back(usage_line(path, program));
    for (const Section* section : {&commands, &arguments, &options}) {
        if (section->rows.empty()) continue;
        help.emplace_back();
        help.push_back({.spans = {{Role::heading, std::string(section->heading) + ":"}}});
        for (const Row& row : section->rows) {
            constexpr std::size_t indent = 2;
            const std::size_t column = indent + width + 2;
            help.push_back(
                {.indent = indent, .spans = row.label, .hang = column, .column = column, .text = row_text(row)});
            add_choice_lines(help, row, column);
        }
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

std::string positional_label(const Argument& argument) {
    std::string label = argument.required ? "<" : "[";
    label += argument.value_name;
    label += argument.required ? ">" : "]";
    if (argument.arity == Arity::trailing_list) label += "...";
    return label;
}

std::string display_name(const Argument& argument) { return plain_text(display_spans(argument)); }

}  // namespace cmdline
