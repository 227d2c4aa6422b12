#include "cmdline/help.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "cmdline/builtin.hpp"

namespace cmdline {
namespace {

struct Row {
    std::string label;
    std::string_view text;
    std::optional<std::string_view> default_value{};
};

struct Section {
    std::string_view heading;
    std::vector<Row> rows;
};

std::string positional_label(const Argument& argument) {
    std::string label = argument.required ? "<" : "[";
    label += argument.value_name;
    label += argument.required ? ">" : "]";
    if (argument.arity == Arity::trailing_list) label += "...";
    return label;
}

std::string option_label(const Argument& argument) {
    if (argument.short_name == '\0') return "    " + display_name(argument);  // lines up with "-h, "
    if (argument.long_name.empty()) return display_name(argument);
    return std::string{'-', argument.short_name, ',', ' '} + display_name(argument);
}

bool has_visible_options(const Command& command) {
    return std::any_of(command.arguments.begin(), command.arguments.end(),
                       [](const Argument& argument) { return !argument.is_positional() && !argument.hidden; });
}

}  // namespace

std::string render_usage(std::span<const Command* const> path, std::string_view program) {
    const Command& command = *path.back();
    std::string usage = "Usage: ";
    usage += program;
    for (const Command* level : path.subspan(1)) {
        usage += ' ';
        usage += level->name;
    }
    if (has_visible_options(command)) usage += " [OPTIONS]";
    for (const Argument& argument : command.arguments) {
        if (!argument.is_positional() || argument.hidden) continue;
        usage += ' ';
        usage += positional_label(argument);
    }
    if (!command.subcommands.empty()) usage += command.subcommand_required ? " <COMMAND>" : " [COMMAND]";
    return usage;
}

std::string render_usage(const Command& command) {
    const Command* const path[] = {&command};
    return render_usage(path, command.name);
}

std::string render_help(std::span<const Command* const> path, std::string_view program) {
    const Command& command = *path.back();
    Section commands{"Commands", {}};
    commands.rows.reserve(command.subcommands.size() + 1);
    for (const Command& subcommand : command.subcommands) {
        if (!subcommand.hidden) commands.rows.push_back({std::string(subcommand.name), subcommand.about});
    }
    if (!command.subcommands.empty()) {
        commands.rows.push_back({std::string(help_subcommand_name), help_subcommand_about});
    }
    Section arguments{"Arguments", {}};
    Section options{"Options", {}};
    for (const Argument& argument : command.arguments) {
        if (argument.hidden) continue;
        if (argument.is_positional()) {
            arguments.rows.push_back({positional_label(argument), argument.help, argument.default_value});
        } else {
            options.rows.push_back({option_label(argument), argument.help, argument.default_value});
        }
    }
    options.rows.push_back({"-h, --help", help_flag_text});
    if (command.version) options.rows.push_back({"-V, --version", version_flag_text});

    std::size_t width = 0;
    for (const Section* section : {&commands, &arguments, &options}) {
        for (const Row& row : section->rows) width = std::max(width, row.label.size());
    }

    std::string help;
    help.reserve(2048);
    if (!command.about.empty()) {
        help += command.about;
        help += "\n\n";
    }
    help += render_usage(path, program);
    help += '\n';
    for (const Section* section : {&commands, &arguments, &options}) {
        if (section->rows.empty()) continue;
        help += '\n';
        help += section->heading;
        help += ":\n";
        for (const Row& row : section->rows) {
            help += "  ";
            help += row.label;
            if (!row.text.empty() || row.default_value) help.append(width - row.label.size() + 2, ' ');
            help += row.text;
            if (row.default_value) {
                if (!row.text.empty()) help += ' ';
                help += "[default: ";
                help += *row.default_value;
                help += ']';
            }
            help += '\n';
        }
    }
    return help;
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

std::string display_name(const Argument& argument) {
    if (argument.is_positional()) {
        std::string name = "<";
        name += argument.value_name;
        name += '>';
        if (argument.arity == Arity::trailing_list) name += "...";
        return name;
    }
    std::string name;
    if (!argument.long_name.empty()) {
        name += "--";
        name += argument.long_name;
    } else {
        name += '-';
        name += argument.short_name;
    }
    if (!argument.is_flag()) {
        name += " <";
        name += argument.value_name;
        name += '>';
    }
    return name;
}

}  // namespace cmdline
