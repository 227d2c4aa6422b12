// Feeds arbitrary argument vectors to the vesk grammar. The input is split on
// NUL bytes into the words that follow the program name.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "cli/commands.hpp"
#include "cli/textual_form.hpp"
#include "split_words.hpp"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> args = split_words("vesk", data, size);

    const auto parsed = cli::Cli::parse_args(args);
    const auto again = cli::Cli::parse_args(args);
    if (parsed) {
        // A success renders, always names one of the subcommands, and parsing is repeatable.
        require(again && *again == *parsed);
        require(parsed->command.has_value());
        require(!cli::textual_form(*parsed).empty());
        const cli::Commands& command = *parsed->command;
        std::visit([](const auto& record) { require(cli::Commands::is_subcommand_name(record.subcommand.name)); },
                   command.value);
    } else {
        const cli::ParseError& error = parsed.error();
        require(!again && again.error() == error);
        require(!error.message.empty());
        require(!cli::textual_form(error).empty());
        switch (error.kind) {
            case cli::ErrorKind::version_requested:
                require(error.message == "vesk 1.9.13\n");
                break;
            case cli::ErrorKind::help_on_empty:
            case cli::ErrorKind::help_requested:
                require(error.message.find("\nUsage: ") != std::string::npos);
                break;
            default:
                require(error.message.starts_with("error: "));
                require(error.message.ends_with("For more information, try '--help'.\n"));
                break;
        }
    }
    return 0;
}
