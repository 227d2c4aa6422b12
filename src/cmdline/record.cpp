#include "cmdline/record.hpp"

namespace cmdline {
namespace {

std::string mismatch_message(RecordMismatch::Reason reason, std::string_view name) {
    switch (reason) {
        case RecordMismatch::Reason::missing_value:
            return "the following required argument was not provided: " + std::string(name);
        case RecordMismatch::Reason::no_subcommand:
            return "a subcommand is required but one was not provided";
        case RecordMismatch::Reason::unknown_subcommand:
            // The name came from elsewhere than the definition: shown as a user's word is.
            return "the subcommand '" + shown(name) + "' wasn't recognized";
    }
    return {};
}

}  // namespace

RecordMismatch::RecordMismatch(Reason reason, std::string_view name)
    : std::logic_error(mismatch_message(reason, name)), reason_(reason), name_(name) {}

}  // namespace cmdline
