#include <utility>

#include "cli/commands.hpp"
#include "cmdline/help.hpp"
#include "cmdline/parser.hpp"

namespace cli {
namespace {

constexpr std::string_view program_name = "vesk";
constexpr std::string_view program_about = "Vuzurod vesk messaging for Claude Code";
constexpr std::string_view program_version = "1.9.13";

template <class Variant>
struct Alternatives;
template <class... Records>
struct Alternatives<std::variant<Records...>> {
    static_assert((fields::lists_every_member<Records> && ...), "a record's field list must name every member");

    template <class Visitor>
    static void for_each(Visitor&& visitor) {
        (visitor.template operator()<Records>(), ...);
    }
};

// Fills `command`, a fresh element of its parent's list, with the definition of `T`.
template <fields::Record T>
void define(cmdline::Command& command) {
    command.name = T::subcommand.name;
    command.about = T::subcommand.about;
    command.hidden = T::subcommand.hidden;
    command.aliases = T::subcommand.aliases;
    command.arguments = fields::arguments_of<T>;
    command.groups = fields::groups_of<T>;
    // A nested field brings its own subcommands, one of which must be chosen.
    std::apply(
        [&command](const auto&... field) {
            (([&command]<class Field>(const Field&) {
                 if constexpr (!fields::fills_argument<Field>) {
                     command = Field::value_type::add_subcommands(std::move(command));
                     command.subcommand_required = true;
                     command.help_on_empty = true;
                 }
             }(field)),
             ...);
        },
        T::fields());
}

template <class Variant>
cmdline::Command add_definitions(cmdline::Command command) {
    // Built in place: a definition is made for every parse.
    command.subcommands.reserve(command.subcommands.size() + std::variant_size_v<Variant>);
    Alternatives<Variant>::for_each([&command]<class Record>() { define<Record>(command.subcommands.emplace_back()); });
    return command;
}

ParseError missing_argument(std::string_view id) {
    return {ErrorKind::missing_required_argument,
            "the following required argument was not provided: " + std::string(id)};
}

// Reads one field; false (with `failure` set) ends the reading.
template <class Field, class Record>
bool read_field(const Field& field, Record& record, cmdline::MatchedValues& values, std::optional<ParseError>& failure) {
    using Type = typename Field::value_type;
    auto& target = record.*field.member;
    if constexpr (!fields::fills_argument<Field>) {
        auto nested = Type::from_matches(values);
        if (!nested) {
            failure = std::move(nested).error();
            return false;
        }
        target = std::move(*nested);
        return true;
    } else if constexpr (std::is_same_v<Type, std::vector<std::string>>) {
        for (const cmdline::Value& value : values.take_all(Field::id)) {
            if (const auto* text = std::get_if<std::string_view>(&value)) target.emplace_back(*text);
        }
        return true;
    } else {
        using Base = fields::unwrapped<Type>;
        // The value as the parser holds it for this kind.
        using Held = std::conditional_t<
            std::is_same_v<Base, bool>, bool,
            std::conditional_t<std::is_same_v<Base, std::uint64_t>, std::uint64_t,
                               std::conditional_t<std::is_same_v<Base, std::uint32_t>, std::int64_t, std::string_view>>>;
        const std::optional<cmdline::Value> value = values.take_one(Field::id);
        const Held* held = value ? std::get_if<Held>(&*value) : nullptr;
        if (held == nullptr) {
            if constexpr (fields::is_optional<Type>) return true;
            failure = missing_argument(Field::id);
            return false;
        }
        if constexpr (std::is_same_v<Base, std::string> || std::is_same_v<Base, std::filesystem::path>) {
            target = Base(std::string(*held));
        } else {
            target = static_cast<Base>(*held);
        }
        return true;
    }
}

template <fields::Record T>
Result<T> extract(cmdline::MatchedValues& values) {
    T record{};
    std::optional<ParseError> failure;
    std::apply([&](const auto&... field) { static_cast<void>((read_field(field, record, values, failure) && ...)); },
               T::fields());
    if (failure) return std::move(*failure);
    return record;
}

// Selects the variant named by the chosen subcommand, in declaration order.
template <class Owner>
Result<Owner> extract_variant(cmdline::MatchedValues& matches) {
    auto chosen = matches.take_subcommand();
    if (!chosen) return ParseError{ErrorKind::missing_subcommand, "a subcommand is required but one was not provided"};
    std::optional<Result<Owner>> result;
    Alternatives<typename Owner::Variant>::for_each([&]<class Record>() {
        if (result || Record::subcommand.name != chosen->name) return;
        auto record = extract<Record>(chosen->values);
        if (record) {
            result.emplace(Owner{std::move(*record)});
        } else {
            result.emplace(std::move(record).error());
        }
    });
    if (result) return std::move(*result);
    return ParseError{ErrorKind::unknown_subcommand, "the subcommand '" + std::string(chosen->name) + "' wasn't recognized"};
}

}  // namespace

cmdline::Command LiveCommands::add_subcommands(cmdline::Command command) { return add_definitions<Variant>(std::move(command)); }

Result<LiveCommands> LiveCommands::from_matches(cmdline::MatchedValues& matches) {
    return extract_variant<LiveCommands>(matches);
}

cmdline::Command Commands::add_subcommands(cmdline::Command command) { return add_definitions<Variant>(std::move(command)); }

Result<Commands> Commands::from_matches(cmdline::MatchedValues& matches) { return extract_variant<Commands>(matches); }

bool Commands::is_subcommand_name(std::string_view name) {
    bool found = false;
    Alternatives<Variant>::for_each([&]<class Record>() { found = found || Record::subcommand.name == name; });
    return found;
}

cmdline::Command Cli::build_command() {
    return Commands::add_subcommands(cmdline::Command{
        .name = program_name,
        .about = program_about,
        .version = program_version,
        .help_on_empty = true,
    });
}

Result<Cli> Cli::from_matches(cmdline::MatchedValues& matches) {
    const auto name = matches.subcommand_name();
    if (!name || !Commands::is_subcommand_name(*name)) return Cli{};
    auto command = Commands::from_matches(matches);
    if (!command) return std::move(command).error();
    return Cli{std::move(*command)};
}

Result<Cli> Cli::parse_args(std::span<const std::string_view> args) {
    const cmdline::Command definition = build_command();
    auto matches = cmdline::parse(definition, args);
    if (!matches) return std::move(matches).error();
    auto cli = from_matches(*matches);
    if (cli) return cli;
    // The extraction's own message is completed like the parser's, against a fresh definition.
    ParseError error = std::move(cli).error();
    error.message = cmdline::format_failure(error.message, cmdline::render_usage(build_command()));
    return error;
}

Result<Cli> Cli::parse_args(std::initializer_list<std::string_view> args) {
    return parse_args(std::span<const std::string_view>(args.begin(), args.size()));
}

}  // namespace cli
