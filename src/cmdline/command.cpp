#include "cmdline/command.hpp"

#include <algorithm>
#include <variant>

#include "cmdline/builtin.hpp"
#include "cmdline/value_reading.hpp"

namespace cmdline {

namespace {

// Equality of two names that tries the first byte before comparing the rest:
// a command's subcommands are looked up once or twice per parse, and most of
// the names they are compared with differ from the first byte.
bool same_name(std::string_view first, std::string_view second) {
    return first.size() == second.size() && (first.empty() || (first.front() == second.front() && first == second));
}

}  // namespace

const Command* Command::find_subcommand(std::string_view name_or_alias) const {
    for (const Command& subcommand : subcommands) {
        if (same_name(subcommand.name, name_or_alias)) return &subcommand;
        for (const std::string_view alias : subcommand.aliases) {
            if (same_name(alias, name_or_alias)) return &subcommand;
        }
    }
    return nullptr;
}

const Argument* Command::find_argument(std::string_view argument_id) const {
    for (const Argument& argument : arguments) {
        if (argument.id == argument_id) return &argument;
    }
    return nullptr;
}

namespace {

// Choices are words the kind reads, each given once, none empty, and a
// default is one of them.
std::optional<std::string> check_choices(const Argument& argument, const std::string& name) {
    if (argument.choices.empty()) return std::nullopt;
    if (argument.is_flag()) return name + " is a flag with choices";
    for (std::size_t i = 0; i < argument.choices.size(); ++i) {
        const std::string_view value = argument.choices[i].value;
        if (value.empty()) return name + " has an empty choice";
        for (std::size_t j = 0; j < i; ++j) {
            if (argument.choices[j].value == value) return name + " has the choice '" + std::string(value) + "' twice";
        }
        if (std::holds_alternative<ValueRefusal>(read_value(argument.kind, value))) {
            return name + " has the choice '" + std::string(value) + "' that its kind refuses";
        }
    }
    if (argument.default_value && std::holds_alternative<ValueRefusal>(read_value(argument, *argument.default_value))) {
        return name + " has a default that is none of its choices";
    }
    return std::nullopt;
}

std::optional<std::string> check_arguments(const Command& command, const std::string& where) {
    bool seen_trailing = false;
    bool seen_optional_positional = false;
    for (std::size_t i = 0; i < command.arguments.size(); ++i) {
        const Argument& argument = command.arguments[i];
        const std::string name = where + " argument '" + std::string(argument.id) + "'";
        if (argument.id.empty()) return where + ": an argument has no identifier";
        for (std::size_t j = 0; j < i; ++j) {
            const Argument& other = command.arguments[j];
            if (other.id == argument.id) return name + " is defined twice";
            if (!argument.long_name.empty() && other.long_name == argument.long_name) {
                return name + " repeats the long name '--" + std::string(argument.long_name) + "'";
            }
            if (argument.short_name != '\0' && other.short_name == argument.short_name) {
                return name + " repeats the short name '-" + std::string(1, argument.short_name) + "'";
            }
        }
        if (argument.long_name == help_flag.long_name || argument.short_name == help_flag.short_name)
            return name + " takes the name of the help flag";
        if (command.version &&
            (argument.long_name == version_flag.long_name || argument.short_name == version_flag.short_name)) {
            return name + " takes the name of the version flag";
        }
        if (argument.is_positional()) {
            if (argument.is_flag()) return name + " is a positional flag";
            if (seen_trailing) return name + " follows a trailing list";
            if (argument.required && seen_optional_positional)
                return name + " is required after an optional positional";
            if (!argument.required) seen_optional_positional = true;
            if (argument.arity == Arity::trailing_list) seen_trailing = true;
        } else if (argument.arity == Arity::trailing_list) {
            return name + " is a trailing list but not positional";
        }
        if (argument.default_value) {
            if (argument.is_flag()) return name + " is a flag with a default";
            if (argument.required) return name + " is required and has a default";
            const auto read = read_value(argument.kind, *argument.default_value);
            if (std::holds_alternative<ValueRefusal>(read)) return name + " has a default that its kind refuses";
        }
        if (auto problem = check_choices(argument, name)) return problem;
    }
    if (seen_trailing && !command.subcommands.empty()) return where + " has a trailing list and subcommands";
    for (const ArgumentGroup& group : command.groups) {
        for (const std::string_view member : group.members) {
            if (command.find_argument(member) == nullptr) {
                return where + " group '" + std::string(group.id) + "' names the unknown argument '" +
                       std::string(member) + "'";
            }
        }
    }
    return std::nullopt;
}

bool answers_to(const Command& command, std::string_view word) {
    return command.name == word ||
           std::find(command.aliases.begin(), command.aliases.end(), word) != command.aliases.end();
}

std::optional<std::string> check_command(const Command& command, const std::string& where) {
    if (command.name.empty()) return where + ": a command has no name";
    if (auto problem = check_arguments(command, where)) return problem;
    for (std::size_t i = 0; i < command.subcommands.size(); ++i) {
        const Command& subcommand = command.subcommands[i];
        const std::string name = where + " " + std::string(subcommand.name);
        if (answers_to(subcommand, help_subcommand_name)) return name + " takes the name of the help subcommand";
        for (std::size_t j = 0; j < i; ++j) {
            const Command& other = command.subcommands[j];
            bool clash = answers_to(other, subcommand.name);
            for (const std::string_view alias : subcommand.aliases) clash = clash || answers_to(other, alias);
            if (clash) return name + " repeats a name or alias of " + std::string(other.name);
        }
        if (auto problem = check_command(subcommand, name)) return problem;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> check_definition(const Command& command) {
    return check_command(command, std::string(command.name));
}

}  // namespace cmdline
