#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

#include "cli/commands.hpp"
#include "cmdline/help.hpp"
#include "cmdline/parser.hpp"

namespace cli {
namespace {

constexpr std::string_view program_name = "vesk";
constexpr std::string_view program_about = "Vuzurod vesk messaging for Claude Code";
constexpr std::string_view program_version = "1.9.13";

// True when a field of `T` holds nested subcommands rather than filling an argument.
template <fields::Record T>
constexpr bool has_nested_field = std::apply(
    [](const auto&... field) {
        return (!fields::fills_argument<std::remove_cvref_t<decltype(field)>> || ... || false);
    },
    T::fields());

// The definition of `T` as a constant. A nested field brings subcommands, one
// of which must then be chosen, and nothing given asks for the help.
template <fields::Record T>
consteval cmdline::Command definition_of();

// The definitions of a variant's records, in declaration order, made once at
// compile time: a definition built for a parse views them.
template <class Variant>
struct Definitions;
template <class... Records>
struct Definitions<std::variant<Records...>> {
    static constexpr std::array<cmdline::Command, sizeof...(Records)> table{definition_of<Records>()...};
};

template <class Variant>
constexpr cmdline::Command with_subcommands(cmdline::Command command) {
    command.subcommands = Definitions<Variant>::table;
    return command;
}

template <fields::Record T>
consteval cmdline::Command definition_of() {
    cmdline::Command command{
        .name = T::subcommand.name,
        .about = T::subcommand.about,
        .hidden = T::subcommand.hidden,
        .aliases = T::subcommand.aliases,
        .arguments = fields::arguments_of<T>,
    };
    if constexpr (has_nested_field<T>) {
        std::apply(
            [&command](const auto&... field) {
                (([&command]<class Field>(const Field&) {
                     if constexpr (!fields::fills_argument<Field>) {
                         command = with_subcommands<typename Field::value_type::Variant>(command);
                     }
                 }(field)),
                 ...);
            },
            T::fields());
        command.subcommand_required = true;
        command.help_on_empty = true;
    }
    return command;
}

template <class Variant>
struct Alternatives;
template <class... Records>
struct Alternatives<std::variant<Records...>> {
    static_assert((fields::lists_every_member<Records> && ...), "a record's field list must name every member");

    static constexpr std::size_t count = sizeof...(Records);
    static constexpr std::array<std::string_view, count> names{Records::subcommand.name...};

    // The place of the record named `name` in declaration order, or `count`.
    static std::size_t index_of(std::string_view name) {
        for (std::size_t index = 0; index < count; ++index) {
            if (names[index] == name) return index;
        }
        return count;
    }
};

template <class Owner>
std::optional<ParseError> extract_variant(Owner& target, cmdline::MatchedValues& matches);

// Reads one field; false (with `failure` set) ends the reading.
template <class Field, class Record>
bool read_field(const Field& field, Record& record, cmdline::MatchedValues& values,
                std::optional<ParseError>& failure) {
    auto& target = record.*field.member;
    if constexpr (!fields::fills_argument<Field>) {
        failure = extract_variant(target, values);
    } else if (!fields::read_field_value(target, values, Field::id)) {
        failure = ParseError::missing_field(Field::id);
    }
    return !failure;
}

// Reads the record `T` into `target`, which then holds it: records are built
// where they stay, never moved up through results.
template <class Owner, fields::Record T>
std::optional<ParseError> extract(Owner& target, cmdline::MatchedValues& values) {
    T& record = target.value.template emplace<T>();
    std::optional<ParseError> failure;
    std::apply([&](const auto&... field) { static_cast<void>((read_field(field, record, values, failure) && ...)); },
               T::fields());
    return failure;
}

template <class Owner, class Variant>
struct Extractors;
template <class Owner, class... Records>
struct Extractors<Owner, std::variant<Records...>> {
    // In declaration order, as Alternatives::index_of counts.
    static constexpr std::array<std::optional<ParseError> (*)(Owner&, cmdline::MatchedValues&), sizeof...(Records)>
        by_index{&extract<Owner, Records>...};
};

// Reads the variant named by the chosen subcommand into `target`.
template <class Owner>
std::optional<ParseError> extract_variant(Owner& target, cmdline::MatchedValues& matches) {
    using Variant = typename Owner::Variant;
    auto chosen = matches.take_subcommand();
    if (!chosen) return ParseError::no_subcommand_chosen();
    const std::size_t index = Alternatives<Variant>::index_of(chosen->name);
    if (index == Alternatives<Variant>::count) return ParseError::unknown_record(chosen->name);
    return Extractors<Owner, Variant>::by_index[index](target, chosen->values);
}

template <class Owner>
cmdline::Result<Owner> extract_variant(cmdline::MatchedValues& matches) {
    Owner owner;
    if (auto failure = extract_variant(owner, matches)) return std::move(*failure);
    return owner;
}

}  // namespace

cmdline::Command LiveCommands::add_subcommands(cmdline::Command command) { return with_subcommands<Variant>(command); }

cmdline::Result<LiveCommands> LiveCommands::from_matches(cmdline::MatchedValues& matches) {
    return extract_variant<LiveCommands>(matches);
}

cmdline::Command Commands::add_subcommands(cmdline::Command command) { return with_subcommands<Variant>(command); }

cmdline::Result<Commands> Commands::from_matches(cmdline::MatchedValues& matches) {
    return extract_variant<Commands>(matches);
}

bool Commands::is_subcommand_name(std::string_view name) {
    return Alternatives<Variant>::index_of(name) != Alternatives<Variant>::count;
}

cmdline::Command Cli::build_command() {
    return Commands::add_subcommands(cmdline::Command{
        .name = program_name,
        .about = program_about,
        .version = program_version,
        .help_on_empty = true,
    });
}

cmdline::Result<Cli> Cli::from_matches(cmdline::MatchedValues& matches) {
    const auto name = matches.subcommand_name();
    if (!name || !Commands::is_subcommand_name(*name)) return Cli{};
    Cli cli;
    // Made where it stays: moving a record moves every field of its variant.
    Commands& command = cli.command.emplace();
    if (auto failure = extract_variant(command, matches)) return std::move(*failure);
    return cli;
}

cmdline::Result<Cli> Cli::parse_args(std::span<const std::string_view> args) {
    const cmdline::Command definition = build_command();
    auto matches = cmdline::parse(definition, args);
    if (!matches) return std::move(matches).error();
    auto cli = from_matches(*matches);
    if (cli) return cli;
    // The extraction's own failure is told like the parser's, against the top
    // level of a fresh definition: nothing of the one used to parse is reused.
    ParseError error = std::move(cli).error();
    error.complete(cmdline::usage_line(build_command()));
    return error;
}

cmdline::Result<Cli> Cli::parse_args(std::initializer_list<std::string_view> args) {
    return parse_args(std::span<const std::string_view>(args.begin(), args.size()));
}

}  // namespace cli
