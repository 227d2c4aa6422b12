#include "cmdline/command.hpp"

#include <algorithm>
#include <variant>
#include <vector>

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

bool refuses(const ValueKind& kind, std::string_view word) {
    return std::holds_alternative<ValueRefusal>(read_value(kind, word));
}

// Each id of a rule must be another argument of the same command.
std::optional<std::string> check_rule_ids(const Command& command, const Argument& argument, const std::string& name,
                                          std::string_view rule, std::span<const std::string_view> ids) {
    for (const std::string_view id : ids) {
        if (id == argument.id) return name + " " + std::string(rule) + " itself";
        if (command.find_argument(id) == nullptr) {
            return name + " " + std::string(rule) + " the unknown argument '" + std::string(id) + "'";
        }
    }
    return std::nullopt;
}

// The checks of the features that an argument turns on beyond its kind and arity.
std::optional<std::string> check_features(const Command& command, const Argument& argument, const std::string& name) {
    if (argument.kind.type == ValueType::custom && argument.kind.check == nullptr)
        return name + " has a custom kind without a check";
    if (argument.count && !argument.is_flag()) return name + " counts its occurrences but is not a flag";
    if (argument.arity == Arity::repeated) {
        if (argument.is_positional()) return name + " is repeated but positional";
        if (argument.is_flag()) return name + " is a repeated flag (a flag counts its occurrences instead)";
    }
    if (argument.delimiter != '\0' && argument.arity != Arity::repeated)
        return name + " has a delimiter but is not repeated";
    if (argument.global && argument.is_positional()) return name + " is global but positional";
    if (!argument.env.empty() && argument.is_flag()) return name + " is a flag with an environment variable";
    if (argument.allow_negative_numbers && argument.is_flag()) return name + " is a flag that allows negative numbers";
    if (argument.bare_value) {
        if (argument.is_flag() || argument.is_positional())
            return name + " has a bare value but takes no optional value";
        if (argument.arity != Arity::one) return name + " has a bare value but is not single";
        if (refuses(argument.kind, *argument.bare_value)) return name + " has a bare value that its kind refuses";
    }
    if (argument.negatable) {
        if (!argument.is_flag() || argument.long_name.empty() || argument.count)
            return name + " is negatable but not a plain flag with a long name";
        for (const Argument& other : command.arguments) {
            if (other.long_name.size() == argument.long_name.size() + 3 && other.long_name.starts_with("no-") &&
                other.long_name.ends_with(argument.long_name)) {
                return name + " is negatable and its negation repeats the long name '--" +
                       std::string(other.long_name) + "'";
            }
        }
    }
    if (auto problem = check_rule_ids(command, argument, name, "requires", argument.requires_arguments)) return problem;
    if (auto problem = check_rule_ids(command, argument, name, "conflicts with", argument.conflicts_with))
        return problem;
    if (auto problem = check_rule_ids(command, argument, name, "is required unless", argument.required_unless))
        return problem;
    if (!argument.required_unless.empty() && argument.required)
        return name + " is required and required unless another is given";
    if (!argument.default_if.empty()) {
        if (argument.is_flag()) return name + " is a flag with a conditional default";
        for (const DefaultIf& rule : argument.default_if) {
            const std::span<const std::string_view> other(&rule.other, 1);
            if (auto problem = check_rule_ids(command, argument, name, "has a default that depends on", other))
                return problem;
            if (rule.equals && refuses(command.find_argument(rule.other)->kind, *rule.equals))
                return name + " has a default that depends on a value that the kind of '" + std::string(rule.other) +
                       "' refuses";
            if (refuses(argument.kind, rule.value)) return name + " has a conditional default that its kind refuses";
        }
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
        if (argument.long_name == "help" || argument.short_name == 'h')
            return name + " takes the name of the help flag";
        if (command.version && (argument.long_name == "version" || argument.short_name == 'V')) {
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
        if (auto problem = check_features(command, argument, name)) return problem;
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

// The global options of the commands above are accepted here too, so no
// argument here may take one of their names.
std::optional<std::string> check_globals(const Command& command, const std::string& where,
                                         std::vector<const Argument*>& globals) {
    for (const Argument& argument : command.arguments) {
        for (const Argument* global : globals) {
            const bool same_long = !argument.long_name.empty() && argument.long_name == global->long_name;
            const bool same_short = argument.short_name != '\0' && argument.short_name == global->short_name;
            if (same_long || same_short) {
                return where + " argument '" + std::string(argument.id) + "' takes a name of the global option '" +
                       std::string(global->id) + "' above";
            }
        }
    }
    for (const Argument& argument : command.arguments) {
        if (argument.global) globals.push_back(&argument);
    }
    return std::nullopt;
}

std::optional<std::string> check_command(const Command& command, const std::string& where,
                                         std::vector<const Argument*> globals) {
    if (command.name.empty()) return where + ": a command has no name";
    if (auto problem = check_arguments(command, where)) return problem;
    if (auto problem = check_globals(command, where, globals)) return problem;
    for (std::size_t i = 0; i < command.subcommands.size(); ++i) {
        const Command& subcommand = command.subcommands[i];
        const std::string name = where + " " + std::string(subcommand.name);
        if (answers_to(subcommand, "help")) return name + " takes the name of the help subcommand";
        for (std::size_t j = 0; j < i; ++j) {
            const Command& other = command.subcommands[j];
            bool clash = answers_to(other, subcommand.name);
            for (const std::string_view alias : subcommand.aliases) clash = clash || answers_to(other, alias);
            if (clash) return name + " repeats a name or alias of " + std::string(other.name);
        }
        if (auto problem = check_command(subcommand, name, globals)) return problem;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> check_definition(const Command& command) {
    return check_command(command, std::string(command.name), {});
}

}  // namespace cmdline
