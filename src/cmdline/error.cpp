#include "cmdline/error.hpp"

namespace cmdline {

std::string_view kind_name(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::help_on_empty: return "help-on-empty";
        case ErrorKind::help_requested: return "help-requested";
        case ErrorKind::version_requested: return "version-requested";
        case ErrorKind::unknown_subcommand: return "unknown-subcommand";
        case ErrorKind::unexpected_argument: return "unexpected-argument";
        case ErrorKind::missing_required_argument: return "missing-required-argument";
        case ErrorKind::invalid_value: return "invalid-value";
        case ErrorKind::value_validation: return "value-validation";
        case ErrorKind::invalid_encoding: return "invalid-encoding";
        case ErrorKind::missing_subcommand: return "missing-subcommand";
        case ErrorKind::argument_conflict: return "argument-conflict";
    }
    return "unknown";
}

}  // namespace cmdline
