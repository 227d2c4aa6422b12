// notes: a small tool with a grammar of its own, built on cmdline. It only
// says what it would do.
//
//     notes add "buy milk" --tag home --pin
//     notes list --limit 5
//     notes help add
//
// Exit status: 0 for a parsed command line and for help asked for (written
// to standard output), 2 for a refused one (the message on standard error).
#include <array>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/parser.hpp"

namespace {

constexpr std::array add_arguments{
    cmdline::Argument{.id = "text", .value_name = "TEXT", .help = "What to note", .required = true},
    cmdline::Argument{
        .id = "tag", .long_name = "tag", .short_name = 't', .value_name = "TAG", .help = "A tag for the note"},
    cmdline::Argument{
        .id = "pin", .long_name = "pin", .help = "Keep the note on top", .kind = cmdline::ValueKind::flag()},
};

constexpr std::array list_arguments{
    cmdline::Argument{.id = "limit",
                      .long_name = "limit",
                      .short_name = 'n',
                      .value_name = "N",
                      .help = "Show at most N notes",
                      .default_value = "10",
                      .kind = cmdline::ValueKind::unsigned64()},
};

constexpr cmdline::Command subcommands[] = {
    {.name = "add", .about = "Add a note", .arguments = add_arguments},
    {.name = "list", .about = "List the notes", .arguments = list_arguments},
};

// The whole definition is a constant: it views the tables above.
constexpr cmdline::Command definition{.name = "notes",
                                      .about = "Keeps short notes",
                                      .version = "1.0.0",
                                      .subcommands = subcommands,
                                      .subcommand_required = true,
                                      .help_on_empty = true};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv, argv + argc);
    auto parsed = cmdline::parse(definition, args);
    if (!parsed) {
        const cmdline::ParseError& error = parsed.error();
        (error.is_request() ? std::cout : std::cerr) << error.message;
        return error.is_request() ? 0 : 2;
    }
    auto chosen = parsed->take_subcommand();  // required, so always there
    auto& values = chosen->values;
    if (chosen->name == "add") {
        std::cout << "would add '" << std::get<std::string_view>(*values.take_one("text")) << "'";
        if (const auto tag = values.take_one("tag"))
            std::cout << " tagged '" << std::get<std::string_view>(*tag) << "'";
        // A flag not given still has a value, its default: ask whether it was given.
        if (values.given("pin")) std::cout << ", pinned";
        std::cout << "\n";
    } else {
        std::cout << "would list up to " << std::get<std::uint64_t>(*values.take_one("limit")) << " notes\n";
    }
    return 0;
}
