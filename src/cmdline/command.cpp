#include "cmdline/command.hpp"

#include <ostream>
#include <variant>

#include "cmdline/internal/builtin.hpp"
#include "cmdline/internal/value_reading.hpp"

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
    // Names first, aliases after: no alias repeats a name (check_definition),
    // so the order changes no answer, and a name is found without a look at any alias.
    for (const Command& subcommand : subcommands) {
        if (same_name(subcommand.name, name_or_alias)) return &subcommand;
    }
    for (const Command& subcommand : subcommands) {
        for (const std::string_view alias : subcommand.aliases) {
            if (same_name(alias, name_or_alias)) return &subcommand;
        }
        for (const std::string_view alias : subcommand.visible_aliases) {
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

namespace detail {

bool reads_at_run_time(const ValueKind& kind, std::string_view word) {
    return std::holds_alternative<Value>(read_value(kind, word));
}

}  // namespace detail

std::ostream& operator<<(std::ostream& out, const DefinitionFault& fault) { return out << fault.message(); }

}  // namespace cmdline
