// notes: a small tool with a grammar of its own, built on cmdline. It only
// says what it would do.
//
//     notes add "buy milk" --tag home,shop --pin --due 2026-12-24 --remind
//     notes -v list --limit 5 --between 2026-01-01 2026-03-31
//     notes --dir /tmp/notes export notes.txt --width 60 --pinned
//     notes --color=never help add
//     notes --colour=always ls
//     notes --config team.toml list
//
// Options may also come from a TOML configuration file: the one --config
// names, else $XDG_CONFIG_HOME/notes/config.toml (or ~/.config/notes/...)
// where it exists. Keys are long option names, a table per command:
//
//     dir = "/srv/notes"
//     color = "never"
//     [list]
//     limit = 20
//     between = ["2026-01-01", "2026-03-31"]
//
// The command line wins over NOTES_DIR, which wins over the file.
//
// Exit status: 0 for a parsed command line and for help asked for (written
// to standard output), 2 for a refused one or a faulty configuration file
// (the message on standard error).
//
// Two ways of declaring a command line meet here. The tool and its `add` and
// `list` commands are tables of cmdline::Argument, because they use what
// only the tables have: counted, global, repeated and environment-backed
// options, choices, optional values and rules. The `export` command is a
// struct (cmdline/record.hpp): its options are plain typed members, and its
// values come back as that struct.
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "cmdline/presentation.hpp"
#include "cmdline/record.hpp"
#include "cmdline_toml/toml_config.hpp"

// A calendar date written YYYY-MM-DD: a type of the tool's own, read through
// a cmdline::Reader.
struct Date {
    int year = 0;
    int month = 0;
    int day = 0;
};

template <>
struct cmdline::Reader<Date> {
    // The date, or why the word is refused: the parser shows the reason after
    // "invalid value 'WORD' for '--due <DATE>': ".
    static std::variant<Date, std::string> read(std::string_view word) {
        const std::string refusal = "not a date (YYYY-MM-DD)";
        if (word.size() != 10 || word[4] != '-' || word[7] != '-') return refusal;
        Date date;
        const auto number = [&](std::size_t start, std::size_t length, int& into) {
            const char* first = word.data() + start;
            if (*first < '0' || *first > '9') return false;  // from_chars would take a sign
            const auto [end, failure] = std::from_chars(first, first + length, into);
            return failure == std::errc{} && end == first + length;
        };
        if (!number(0, 4, date.year) || !number(5, 2, date.month) || !number(8, 2, date.day)) return refusal;
        constexpr std::array<int, 12> days_in{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        if (date.month < 1 || date.month > 12 || date.day < 1 ||
            date.day > days_in[static_cast<std::size_t>(date.month - 1)])
            return refusal;
        const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
        if (date.month == 2 && date.day == 29 && !leap) return refusal;
        return date;
    }
};

namespace {

namespace fields = cmdline::fields;

// `notes export FILE [--width N] [--pinned]`, declared as a struct: each
// member is listed once in fields(), which gives its option and its type.
struct Export {
    std::filesystem::path file;
    std::uint16_t width = 0;
    bool pinned = false;

    static constexpr cmdline::CommandInfo command_info{.name = "export", .about = "Write the notes to a file"};
    static constexpr auto fields() {
        return std::tuple{
            fields::positional<"file">(&Export::file).with_help("Where to write them"),
            fields::option<"width">(&Export::width)
                .with_short('w')
                .with_default("72")
                .with_value_name("N")
                .with_help("Wrap lines at N columns")
                .in_range<20, 200>(),
            fields::flag<"pinned">(&Export::pinned).with_short('p').with_help("Only the pinned notes"),
        };
    }
};

constexpr std::array<std::string_view, 1> needs_due{"due"};

constexpr std::array add_arguments{
    cmdline::Argument{.id = "text", .value_name = "TEXT", .help = "What to note", .required = true},
    // Repeated and split on commas: `--tag home,shop --tag work` gives three tags.
    cmdline::Argument{.id = "tag",
                      .long_name = "tag",
                      .short_name = 't',
                      .value_name = "TAG",
                      .help = "A tag for the note; repeat it or separate tags with commas",
                      .arity = cmdline::Arity::repeated,
                      .delimiter = ','},
    cmdline::Argument{
        .id = "pin", .long_name = "pin", .help = "Keep the note on top", .kind = cmdline::ValueKind::flag()},
    cmdline::Argument{.id = "due",
                      .long_name = "due",
                      .value_name = "DATE",
                      .help = "When the note is due (YYYY-MM-DD)",
                      .kind = cmdline::ValueKind::read_as<Date>()},
    // A reminder needs a date to remind of: the parser refuses --remind alone.
    cmdline::Argument{.id = "remind",
                      .long_name = "remind",
                      .help = "Remind me on the due date",
                      .kind = cmdline::ValueKind::flag(),
                      .requires_arguments = needs_due},
};

constexpr std::array<std::string_view, 2> from_to{"FROM", "TO"};

constexpr std::array list_arguments{
    cmdline::Argument{.id = "limit",
                      .long_name = "limit",
                      .short_name = 'n',
                      .value_name = "N",
                      .help = "Show at most N notes",
                      .default_value = "10",
                      .kind = cmdline::ValueKind::unsigned64()},
    // Two values for one option: `--between 2026-01-01 2026-03-31`.
    cmdline::Argument{.id = "between",
                      .long_name = "between",
                      .value_name = "DATE",
                      .help = "Only the notes due from FROM to TO",
                      .kind = cmdline::ValueKind::read_as<Date>(),
                      .value_count = cmdline::ValueCount::exactly(2),
                      .value_names = from_to},
};

// `notes ls` is `notes list`; help lists the alias after its text: [aliases: ls].
constexpr std::array<std::string_view, 1> list_aliases{"ls"};

constexpr cmdline::Command subcommands[] = {
    {.name = "add", .about = "Add a note", .arguments = add_arguments},
    {.name = "list", .about = "List the notes", .arguments = list_arguments, .visible_aliases = list_aliases},
    cmdline::record_definition<Export>,  // the struct's command, a constant like the others
};

constexpr std::array colour_choices{
    cmdline::Choice{"auto", "Colour on a terminal"},
    cmdline::Choice{"always", "Colour everywhere"},
    cmdline::Choice{"never", "No colour"},
};

// Both spellings of colour: `--colour` is another name of `--color`, whose
// value it gives.
constexpr std::array<std::string_view, 1> colour_aliases{"colour"};

// The tool's own options. The global ones are accepted after any command
// (`notes add x -v`) and read from the top level's values.
constexpr std::array tool_arguments{
    // The configuration file to read instead of the default one; before the
    // command only: `notes --config team.toml list`.
    cmdline::Argument{.id = "config",
                      .long_name = "config",
                      .value_name = "FILE",
                      .help = "Read options from this TOML file",
                      .kind = cmdline::ValueKind::path(),
                      .config_file = true},
    // Counted: -v, -vv or -v -v say more.
    cmdline::Argument{.id = "verbose",
                      .long_name = "verbose",
                      .short_name = 'v',
                      .help = "Say more; repeat for more still",
                      .kind = cmdline::ValueKind::flag(),
                      .count = true,
                      .global = true},
    // `--color` alone means `--color=always`; no --color at all means auto.
    cmdline::Argument{.id = "color",
                      .long_name = "color",
                      .value_name = "WHEN",
                      .help = "When to colour help and messages",
                      .default_value = "auto",
                      .choices = colour_choices,
                      .global = true,
                      .bare_value = "always",
                      .visible_aliases = colour_aliases},
    // From the command line, else from NOTES_DIR, else from the file, else the default.
    cmdline::Argument{.id = "dir",
                      .long_name = "dir",
                      .value_name = "DIR",
                      .help = "Where the notes are kept",
                      .default_value = "~/.notes",
                      .kind = cmdline::ValueKind::path(),
                      .global = true,
                      .env = "NOTES_DIR"},
};

// The whole definition is a constant: it views the tables above. Help ends
// with the footer.
constexpr cmdline::Command definition{.name = "notes",
                                      .about = "Keeps short notes",
                                      .version = "1.0.0",
                                      .arguments = tool_arguments,
                                      .subcommands = subcommands,
                                      .subcommand_required = true,
                                      .help_on_empty = true,
                                      .footer = "See 'notes help COMMAND' for the options of each command."};

// A mistake in the tables (a default that is not a choice, a rule naming an
// unknown id, ...) stops the build here.
static_assert(cmdline::sound_definition<definition>);

std::string_view text_of(const cmdline::Value& value) { return std::get<std::string_view>(value); }

std::ostream& operator<<(std::ostream& out, const Date& date) {
    return out << std::setfill('0') << std::setw(4) << date.year << '-' << std::setw(2) << date.month << '-'
               << std::setw(2) << date.day;
}

std::string_view source_name(std::optional<cmdline::ValueSource> source) {
    if (source == cmdline::ValueSource::command_line) return "from --dir";
    if (source == cmdline::ValueSource::environment) return "from NOTES_DIR";
    if (source == cmdline::ValueSource::config_file) return "from the configuration file";
    return "the default";
}

void say_add(cmdline::MatchedValues& values) {
    std::cout << "would add '" << text_of(*values.take_one("text")) << "'";
    const std::vector<cmdline::Value> tags = values.take_all("tag");
    for (std::size_t i = 0; i < tags.size(); ++i)
        std::cout << (i == 0 ? " tagged '" : ", '") << text_of(tags[i]) << "'";
    // A flag not given still has a value, its default: ask whether it was given.
    if (values.given("pin")) std::cout << ", pinned";
    if (const auto due = values.take_as<Date>("due")) {
        std::cout << ", due " << *due;
        if (values.given("remind")) std::cout << " with a reminder";
    }
    std::cout << "\n";
}

void say_list(cmdline::MatchedValues& values) {
    std::cout << "would list up to " << std::get<std::uint64_t>(*values.take_one("limit")) << " notes";
    // Both dates or none: the parser refuses one alone.
    const std::vector<Date> between = values.take_all_as<Date>("between");
    if (!between.empty()) std::cout << " due from " << between[0] << " to " << between[1];
    std::cout << "\n";
}

void say_export(const Export& request) {
    std::cout << "would export " << (request.pinned ? "the pinned notes" : "the notes") << " to '"
              << request.file.string() << "', " << request.width << " columns wide\n";
}

// $XDG_CONFIG_HOME/notes/config.toml, else ~/.config/notes/config.toml;
// nothing without either variable.
std::optional<std::string> default_config() {
    const char* home = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (home != nullptr && *home != '\0') {
        folder = home;
    } else if (home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        folder = std::string(home) + "/.config";
    } else {
        return std::nullopt;
    }
    return folder + "/notes/config.toml";
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv, argv + argc);
    // The default file may be absent; one that --config names must be there.
    const std::optional<std::string> config = default_config();
    auto parsed = cmdline::parse_with_toml(definition, args, config);
    if (!parsed) {
        // A refused command line has no --color to read, so help and messages
        // follow the terminal and NO_COLOR / CLICOLOR_FORCE.
        const cmdline::ParseError& error = parsed.error();
        const bool request = error.is_request();
        const int fd = request ? fileno(stdout) : fileno(stderr);
        (request ? std::cout : std::cerr) << cmdline::present(error.document, cmdline::terminal_style(fd));
        return request ? 0 : 2;
    }
    auto& top = *parsed;
    const auto verbosity = std::get<std::uint64_t>(*top.take_one("verbose"));
    const auto dir_source = top.source("dir");
    const auto dir = std::get<std::string_view>(*top.take_one("dir"));
    const auto colour = text_of(*top.take_one("color"));
    if (verbosity >= 1) std::cout << "notes in '" << dir << "' (" << source_name(dir_source) << ")\n";
    if (verbosity >= 2) std::cout << "colour: " << colour << "\n";

    auto chosen = top.take_subcommand();  // required, so always there
    auto& values = chosen->values;
    if (chosen->name == "add") {
        say_add(values);
    } else if (chosen->name == "list") {
        say_list(values);
    } else {
        // The parser has checked every word already: values that do not fill
        // the struct would be a fault of this program (the struct and its
        // command disagreeing), which read_record throws as a logic error.
        say_export(cmdline::read_record<Export>(values));
    }
    return 0;
}
