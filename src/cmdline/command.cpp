/*
 * Defines the out-of-line lookups of Command, the run-time reading check that detail::reads falls
 * back on outside a constant expression, and the printing of a DefinitionFault as its message.
 */
#include "cmdline/command.hpp"

#include <ostream>
#include <variant>

#include "cmdline/internal/builtin.hpp"
#include "cmdline/internal/text.hpp"
#include "cmdline/internal/value_reading.hpp"

namespace cmdline {

const Command* Command::find_subcommand(std::string_view name_or_alias) const {
    for (const Command& subcommand : subcommands) {
        if (same_name(subcommand.name, name_or_alias)) return &subcommand;
    }
    // Aliases after: no alias repeats another name (check_definition), so
    // the order changes no answer, and a name costs no look at them.
    for (const Command& subcommand : subcommands) {
        // Hidden aliases are tried before visible ones within each subcommand.
        for (const std::string_view alias : subcommand.aliases) {
            if (same_name(alias, name_or_alias)) return &subcommand;
        }
        for (const std::string_view alias : subcommand.visible_aliases) {
            if (same_name(alias, name_or_alias)) return &subcommand;
        }
    }
    // Neither a name nor an alias matched.
    return nullptr;
}

const Argument* Command::find_argument(std::string_view argument_id) const {
    for (const Argument& argument : arguments) {
        // Ids compare byte for byte; check_definition refuses a repeated id, so the first match is
        // the only one.
        if (argument.id == argument_id) return &argument;
    }
    return nullptr;
}

namespace detail {

bool reads_at_run_time(const ValueKind& kind, std::string_view word) {
    // True only when read_value's result holds a Value, whatever else it could have held.
    return std::holds_alternative<Value>(read_value(kind, word));
}

}  // namespace detail

std::ostream& operator<<(std::ostream& out, const DefinitionFault& fault) { return out << fault.message(); }

}  // namespace cmdline
