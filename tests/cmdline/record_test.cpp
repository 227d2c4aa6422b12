// A command line declared as records: the definition that the field lists
// give, and records read from a parse.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "cmdline/help.hpp"
#include "cmdline/record.hpp"

// A user's own type, read through its Reader.
struct Port {
    std::uint16_t number{};
    bool operator==(const Port&) const = default;
};

// Gives Port its own reading of a word. Either a Port or a message string comes back, and the
// parser appends that message after the value in its refusal, as the Serve test shows for "ftp".
// Only "http" and "https" are accepted.
template <>
struct cmdline::Reader<Port> {
    static std::variant<Port, std::string> read(std::string_view word) {
        if (word == "http") return Port{80};
        if (word == "https") return Port{443};
        return std::string("not a port name");
    }
};

namespace {

namespace fields = cmdline::fields;
using cmdline::Argument;
using cmdline::Command;
using cmdline::ErrorKind;
using cmdline::ValueKind;

// The value name "LABEL" replaces the default, so a missing name is reported as "<LABEL>". The
// vector of paths becomes a trailing list that is not required.
struct Add {
    std::string name{};
    std::vector<std::filesystem::path> files{};

    static constexpr cmdline::CommandInfo command_info{.name = "add", .about = "Add files"};
    static constexpr auto fields() {
        return std::tuple{fields::positional<"name">(&Add::name).with_value_name("LABEL"),
                          fields::positional<"files">(&Add::files)};
    }
    bool operator==(const Add&) const = default;
};

// Integer fields take ranged kinds from their type's limits: 0..65535 for std::uint16_t and
// -128..127 for std::int8_t. std::uint64_t gets the unsigned64 kind instead. level narrows its int
// to -2..2. limit has neither a default nor std::optional, so it must be given.
struct Remove {
    bool force{};
    std::uint16_t depth{};
    int level{};
    std::optional<std::int8_t> nice_value{};
    std::uint64_t limit{};

    static constexpr std::string_view aliases[] = {"rm"};
    static constexpr cmdline::CommandInfo command_info{.name = "remove", .about = "Remove", .aliases = aliases};
    static constexpr auto fields() {
        return std::tuple{
            fields::flag<"force">(&Remove::force).with_short('f').with_help("Do not ask"),
            fields::option<"depth">(&Remove::depth).with_default("3"),
            fields::option<"level">(&Remove::level).in_range<-2, 2>().with_default("0"),
            fields::option<"nice_value">(&Remove::nice_value).with_long("nice").hide(),
            fields::option<"limit">(&Remove::limit),
        };
    }
    bool operator==(const Remove&) const = default;
};

// Nested subcommands held in a type of their own, as `value`.
struct Jobs {
    // count is a std::uint32_t, so it gets the range 0..4294967295. The command is hidden.
    struct Start {
        std::uint32_t count;
        static constexpr cmdline::CommandInfo command_info{.name = "start", .hidden = true};
        static constexpr auto fields() { return std::tuple{fields::positional<"count">(&Start::count)}; }
        bool operator==(const Start&) const = default;
    };
    // A subcommand with no fields at all.
    struct Halt {
        static constexpr cmdline::CommandInfo command_info{.name = "halt"};
        static constexpr auto fields() { return std::tuple{}; }
        bool operator==(const Halt&) const = default;
    };
    using Variant = std::variant<Start, Halt>;
    // The variant lives in the member named value. Job's subcommands field points at this holder,
    // and read_record<Jobs> fills it.
    Variant value;
    bool operator==(const Jobs&) const = default;
};

struct Job {
    Jobs jobs{};
    static constexpr cmdline::CommandInfo command_info{.name = "job", .about = "Jobs"};
    static constexpr auto fields() { return std::tuple{fields::subcommands<"jobs">(&Job::jobs)}; }
    bool operator==(const Job&) const = default;
};

// Setting version makes "--version" answer "tool 2.1". A plain, not optional, variant of
// subcommands makes one required and shows help when none is given.
struct Tool {
    std::optional<std::string> config{};
    std::variant<Add, Remove, Job> command;

    static constexpr cmdline::CommandInfo command_info{.name = "tool", .about = "A tool", .version = "2.1"};
    static constexpr auto fields() {
        return std::tuple{fields::option<"config">(&Tool::config), fields::subcommands<"command">(&Tool::command)};
    }
    bool operator==(const Tool&) const = default;
};

// A record without subcommands, whose fields are all it takes.
struct Copy {
    std::filesystem::path from{};
    std::string mode{};
    std::optional<std::uint64_t> limit{};
    std::vector<std::string> rest{};

    static constexpr cmdline::CommandInfo command_info{.name = "copy"};
    static constexpr auto fields() {
        return std::tuple{fields::positional<"from">(&Copy::from), fields::option<"mode">(&Copy::mode),
                          fields::option<"limit">(&Copy::limit), fields::positional<"rest">(&Copy::rest)};
    }
    bool operator==(const Copy&) const = default;
};

// The definitions are constants, checked when they are made.
static_assert(cmdline::sound_definition<cmdline::record_definition<Tool>>);
static_assert(cmdline::sound_definition<cmdline::record_definition<Copy>>);

TEST(RecordDefinition, FieldsGiveTheirArguments) {
    const Command& tool = cmdline::record_definition<Tool>;
    EXPECT_EQ(tool.name, "tool");
    EXPECT_EQ(tool.version, "2.1");
    // Both follow from Tool's variant not being std::optional; Shell below shows the opposite.
    EXPECT_TRUE(tool.subcommand_required);
    EXPECT_TRUE(tool.help_on_empty);
    ASSERT_EQ(tool.subcommands.size(), 3u);

    const Command& remove = tool.subcommands[1];
    EXPECT_EQ(remove.name, "remove");
    EXPECT_EQ(std::vector<std::string_view>(remove.aliases.begin(), remove.aliases.end()),
              std::vector<std::string_view>{"rm"});
    // Remove has no subcommands field, so neither setting is turned on.
    EXPECT_FALSE(remove.subcommand_required);
    EXPECT_FALSE(remove.help_on_empty);

    struct Row {
        const Command* command;
        Argument expected;
    };
    // In these rows the value name defaults to the id in capitals (CONFIG, FORCE, NICE_VALUE),
    // unless with_value_name sets it. A default, as on depth and level, leaves an option not
    // required.
    const Row rows[] = {
        {&tool, {.id = "config", .long_name = "config", .value_name = "CONFIG", .kind = ValueKind::text()}},
        {&tool.subcommands[0], {.id = "name", .value_name = "LABEL", .required = true, .kind = ValueKind::text()}},
        {&tool.subcommands[0],
         {.id = "files", .value_name = "FILES", .kind = ValueKind::path(), .arity = cmdline::Arity::trailing_list}},
        {&remove,
         {.id = "force",
          .long_name = "force",
          .short_name = 'f',
          .value_name = "FORCE",
          .help = "Do not ask",
          .kind = ValueKind::flag()}},
        {&remove,
         {.id = "depth",
          .long_name = "depth",
          .value_name = "DEPTH",
          .default_value = "3",
          .kind = ValueKind::ranged(0, 65535)}},
        {&remove,
         {.id = "level",
          .long_name = "level",
          .value_name = "LEVEL",
          .default_value = "0",
          .kind = ValueKind::ranged(-2, 2)}},
        {&remove,
         {.id = "nice_value",
          .long_name = "nice",
          .value_name = "NICE_VALUE",
          .kind = ValueKind::ranged(-128, 127),
          .hidden = true}},
        // A plain integer option without a default must be given.
        {&remove,
         {.id = "limit",
          .long_name = "limit",
          .value_name = "LIMIT",
          .required = true,
          .kind = ValueKind::unsigned64()}},
    };
    // Comparing member by member makes a failure name the exact member that differs.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.expected.id));
        const Argument* actual = row.command->find_argument(row.expected.id);
        ASSERT_NE(actual, nullptr);
        EXPECT_EQ(actual->long_name, row.expected.long_name);
        EXPECT_EQ(actual->short_name, row.expected.short_name);
        EXPECT_EQ(actual->value_name, row.expected.value_name);
        EXPECT_EQ(actual->help, row.expected.help);
        EXPECT_EQ(actual->required, row.expected.required);
        EXPECT_EQ(actual->default_value, row.expected.default_value);
        EXPECT_EQ(actual->kind, row.expected.kind);
        EXPECT_EQ(actual->arity, row.expected.arity);
        EXPECT_EQ(actual->hidden, row.expected.hidden);
    }

    const Command& job = tool.subcommands[2];
    EXPECT_TRUE(job.subcommand_required);
    EXPECT_TRUE(job.arguments.empty());
    ASSERT_EQ(job.subcommands.size(), 2u);
    EXPECT_TRUE(job.subcommands[0].hidden);
    EXPECT_EQ(job.subcommands[0].arguments[0].kind, ValueKind::ranged(0, 4294967295));
}

// Lets a braced list of words be passed straight to parse_record.
cmdline::Result<Tool> parse_tool(std::initializer_list<std::string_view> words) {
    return cmdline::parse_record<Tool>(words);
}

TEST(ParseRecord, ReadsEveryFieldType) {
    struct Row {
        std::vector<std::string_view> words;
        Tool expected;
    };
    // The limit row reaches the largest std::uint64_t and shows depth and level filled from their
    // defaults "3" and "0". "--level=-2" and "--nice=-128" attach the negative values with '=',
    // reaching the low ends of their ranges.
    const Row rows[] = {
        {{"tool", "add", "x"}, {.command = Add{.name = "x"}}},
        {{"tool", "--config", "c", "add", "x", "a b", "c"},
         {.config = "c", .command = Add{.name = "x", .files = {"a b", "c"}}}},
        {{"tool", "rm", "--limit", "18446744073709551615"},
         {.command = Remove{.force = false, .depth = 3, .level = 0, .limit = 18446744073709551615u}}},
        {{"tool", "remove", "-f", "--depth", "65535", "--level=-2", "--nice=-128", "--limit", "0"},
         {.command = Remove{.force = true, .depth = 65535, .level = -2, .nice_value = -128, .limit = 0}}},
        {{"tool", "job", "start", "4294967295"}, {.command = Job{.jobs = {Jobs::Start{.count = 4294967295u}}}}},
        {{"tool", "job", "halt"}, {.command = Job{.jobs = {Jobs::Halt{}}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.words[1]));
        auto parsed = cmdline::parse_record<Tool>(std::span<const std::string_view>(row.words));
        ASSERT_TRUE(parsed) << parsed.error().message;
        EXPECT_TRUE(*parsed == row.expected);
    }
}

TEST(ParseRecord, FailuresAreTheParsersOwn) {
    struct Row {
        std::vector<std::string_view> words;
        ErrorKind kind;
        std::string_view in_message;
    };
    // The range messages show bounds taken from the field types. In the row "job start -1", "-1"
    // is refused as an unexpected argument, not read as count. Help, version and help-on-empty
    // also come back as errors of their own kinds.
    const Row rows[] = {
        {{"tool", "rm", "--limit", "1", "--depth", "65536"}, ErrorKind::value_validation, "65536 is not in 0..=65535"},
        {{"tool", "rm", "--limit", "1", "--level", "3"}, ErrorKind::value_validation, "3 is not in -2..=2"},
        {{"tool", "rm", "--limit", "1", "--nice=128"}, ErrorKind::value_validation, "128 is not in -128..=127"},
        {{"tool", "rm"}, ErrorKind::missing_required_argument, "--limit <LIMIT>"},
        {{"tool", "add"}, ErrorKind::missing_required_argument, "<LABEL>"},
        {{"tool", "job", "start", "-1"}, ErrorKind::unexpected_argument, "-1"},
        {{"tool", "job"}, ErrorKind::help_on_empty, "Usage: tool job <COMMAND>"},
        {{"tool", "--version"}, ErrorKind::version_requested, "tool 2.1"},
        {{"tool", "help", "remove"}, ErrorKind::help_requested, "Do not ask"},
    };
    for (const Row& row : rows) {
        std::string line;
        // Joins the words, each followed by a space, so a failure shows the whole command line.
        for (const auto word : row.words) line += std::string(word) + " ";
        SCOPED_TRACE(line);
        auto parsed = cmdline::parse_record<Tool>(std::span<const std::string_view>(row.words));
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().kind, row.kind);
        EXPECT_NE(parsed.error().message.find(row.in_message), std::string::npos) << parsed.error().message;
    }
    // A hidden option is accepted but not offered.
    auto help = parse_tool({"tool", "remove", "--help"});
    ASSERT_FALSE(help);
    EXPECT_EQ(help.error().message.find("--nice"), std::string::npos) << help.error().message;
}

TEST(ParseRecord, ArgvAndRecordsWithoutSubcommands) {
    const char* const argv[] = {"copy", "src", "--mode", "fast", "a", "b"};
    // In the argc/argv form the first word names the command; the other five words fill the
    // record.
    auto copy = cmdline::parse_record<Copy>(6, argv);
    ASSERT_TRUE(copy) << copy.error().message;
    // limit was not given, so it stays std::nullopt, and "a" and "b" go to rest.
    EXPECT_TRUE(*copy == (Copy{.from = "src", .mode = "fast", .rest = {"a", "b"}}));

    // An empty path is refused by its kind; a mode without a default must be given.
    const char* const empty_path[] = {"copy", "", "--mode", "x"};
    // An empty word fails as invalid_value, a different kind from the range and file-system
    // checks' value_validation.
    EXPECT_EQ(cmdline::parse_record<Copy>(4, empty_path).error().kind, ErrorKind::invalid_value);
    const char* const no_mode[] = {"copy", "src"};
    EXPECT_EQ(cmdline::parse_record<Copy>(2, no_mode).error().kind, ErrorKind::missing_required_argument);
}

// A record's command placed among subcommands declared as tables: the record
// is read from the values of its own level, and a holder of subcommands from
// the level that chose one.
TEST(ReadRecord, FromTheLevelOfItsCommand) {
    // Record definitions are Command values, so they sit in a table array beside the plain "list"
    // command.
    constexpr Command subcommands[] = {
        {.name = "list"}, cmdline::record_definition<Copy>, cmdline::record_definition<Job>};
    const Command tool{.name = "tool", .subcommands = subcommands};

    const std::vector<std::string_view> copy_words = {"tool", "copy", "src", "--mode", "fast", "a"};
    auto top = cmdline::parse(tool, copy_words);
    ASSERT_TRUE(top) << top.error().message;
    // Takes the chosen subcommand's level out of the parse result; the record is then read from
    // that level's values alone.
    auto chosen = top->take_subcommand();
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(cmdline::read_record<Copy>(chosen->values) == (Copy{.from = "src", .mode = "fast", .rest = {"a"}}));

    const std::vector<std::string_view> job_words = {"tool", "job", "start", "7"};
    top = cmdline::parse(tool, job_words);
    ASSERT_TRUE(top) << top.error().message;
    chosen = top->take_subcommand();
    ASSERT_TRUE(chosen);
    // Jobs is read from the job level's values, where "start" was chosen, not from the start
    // level.
    EXPECT_TRUE(cmdline::read_record<Jobs>(chosen->values) == (Jobs{Jobs::Start{.count = 7}}));
}

// Values that do not fill a record did not come from its definition: a fault
// of the program, thrown as a logic error that says which, never a ParseError
// that a tool would show its user as a usage error.
TEST(ReadRecord, ValuesThatDoNotFillTheRecordAreTheProgramsFault) {
    using Reason = cmdline::RecordMismatch::Reason;
    // Copy's definition with "--mode" no longer required.
    std::vector<Argument> loose_arguments(cmdline::record_definition<Copy>.arguments.begin(),
                                          cmdline::record_definition<Copy>.arguments.end());
    // Every argument keeps its required setting except mode. So "copy src" now parses, but leaves
    // no value for the record's mode field.
    for (Argument& argument : loose_arguments) argument.required = argument.required && argument.id != "mode";
    Command loose_copy = cmdline::record_definition<Copy>;
    loose_copy.arguments = loose_arguments;
    // Tool's definition without a subcommand required, and with one more subcommand.
    std::vector<Command> more_subcommands(cmdline::record_definition<Tool>.subcommands.begin(),
                                          cmdline::record_definition<Tool>.subcommands.end());
    // An extra subcommand that Tool's variant has no alternative for. Its name holds an escape
    // byte to check how the name is shown in the message.
    more_subcommands.push_back({.name = "ex\x1btra"});
    Command loose_tool = cmdline::record_definition<Tool>;
    // Both are turned off so that "tool --config c" parses without any subcommand chosen.
    loose_tool.subcommand_required = false;
    loose_tool.help_on_empty = false;
    loose_tool.subcommands = more_subcommands;

    // Parses with the loosened definition, which must succeed, then reads the record. A thrown
    // RecordMismatch yields its reason, its name and its what() text. Any other outcome records a
    // test failure and returns placeholder values.
    const auto mismatch = [](const Command& definition, std::vector<std::string_view> words, auto read) {
        auto values = cmdline::parse(definition, words);
        try {
            if (values) read(*values);
        } catch (const cmdline::RecordMismatch& fault) {
            // Binding to std::logic_error makes the build fail unless RecordMismatch derives from
            // it.
            const std::logic_error& as_logic_error = fault;
            return std::tuple{fault.reason(), fault.name(), std::string(as_logic_error.what())};
        }
        ADD_FAILURE() << (values ? "read without a fault" : values.error().message);
        return std::tuple{Reason::missing_value, std::string(), std::string()};
    };
    // The returned record is discarded; only whether reading throws matters.
    const auto copy = [](cmdline::MatchedValues& values) { static_cast<void>(cmdline::read_record<Copy>(values)); };
    const auto tool = [](cmdline::MatchedValues& values) { static_cast<void>(cmdline::read_record<Tool>(values)); };
    EXPECT_EQ(mismatch(loose_copy, {"copy", "src"}, copy),
              std::tuple(Reason::missing_value, "mode", "the following required argument was not provided: mode"));
    EXPECT_EQ(mismatch(loose_tool, {"tool", "--config", "c"}, tool),
              std::tuple(Reason::no_subcommand, "", "a subcommand is required but one was not provided"));
    // The name is shown as a user's word is, its control characters escaped.
    EXPECT_EQ(mismatch(loose_tool, {"tool", "ex\x1btra"}, tool),
              std::tuple(Reason::unknown_subcommand, "ex\x1btra", "the subcommand 'ex\\u{1b}tra' wasn't recognized"));
}

// A std::optional field of subcommands: none need be chosen, and the usage
// line shows the command as optional.
struct Shell {
    // An optional variant of subcommands means none need be chosen; std::nullopt stands for no
    // subcommand.
    bool quiet{};
    std::optional<std::variant<Add, Copy>> command{};

    static constexpr cmdline::CommandInfo command_info{.name = "shell"};
    static constexpr auto fields() {
        return std::tuple{fields::flag<"quiet">(&Shell::quiet), fields::subcommands<"command">(&Shell::command)};
    }
    bool operator==(const Shell&) const = default;
};

TEST(ParseRecord, OptionalSubcommands) {
    const Command& shell = cmdline::record_definition<Shell>;
    EXPECT_FALSE(shell.subcommand_required);
    EXPECT_FALSE(shell.help_on_empty);
    // The usage line shows the optional subcommand as "[COMMAND]".
    EXPECT_EQ(cmdline::render_usage(shell), "Usage: shell [OPTIONS] [COMMAND]");

    struct Row {
        std::vector<std::string_view> words;
        Shell expected;
    };
    const Row rows[] = {
        {{"shell"}, {}},
        {{"shell", "--quiet"}, {.quiet = true}},
        {{"shell", "add", "x", "f"}, {.command = Add{.name = "x", .files = {"f"}}}},
        {{"shell", "--quiet", "copy", "s", "--mode", "m"}, {.quiet = true, .command = Copy{.from = "s", .mode = "m"}}},
    };
    for (const Row& row : rows) {
        // The trace uses the word count because the first row has only one word, so row.words[1]
        // does not exist there.
        SCOPED_TRACE(std::to_string(row.words.size()) + " words");
        auto parsed = cmdline::parse_record<Shell>(std::span<const std::string_view>(row.words));
        ASSERT_TRUE(parsed) << parsed.error().message;
        EXPECT_TRUE(*parsed == row.expected);
    }
}

// Subcommands of a single record type, in this unnamed namespace: clang once
// refused to count such a record's members.
struct Solo {
    // A variant with a single alternative still gives a subcommands field that works like one with
    // several.
    std::variant<Copy> command;

    static constexpr cmdline::CommandInfo command_info{.name = "solo"};
    static constexpr auto fields() { return std::tuple{fields::subcommands<"command">(&Solo::command)}; }
    bool operator==(const Solo&) const = default;
};

TEST(ParseRecord, SubcommandsOfOneRecordType) {
    auto parsed = cmdline::parse_record<Solo>({"solo", "copy", "s", "--mode", "m"});
    ASSERT_TRUE(parsed) << parsed.error().message;
    EXPECT_TRUE(*parsed == (Solo{.command = Copy{.from = "s", .mode = "m"}}));
    // "move" is not copy, so it is refused as unknown_subcommand.
    EXPECT_EQ(cmdline::parse_record<Solo>({"solo", "move"}).error().kind, cmdline::ErrorKind::unknown_subcommand);
}

// Fields of floating-point and user types take the parser's kinds for them.
struct Serve {
    // The double field takes the parser's floating kind; port and backup are read through
    // Reader<Port>.
    double ratio{};
    Port port{};
    std::optional<Port> backup{};

    static constexpr cmdline::CommandInfo command_info{.name = "serve", .about = "Serve"};
    static constexpr auto fields() {
        return std::tuple{fields::option<"ratio">(&Serve::ratio).with_default("0.5"),
                          fields::option<"port">(&Serve::port), fields::option<"backup">(&Serve::backup)};
    }
    bool operator==(const Serve&) const = default;
};

TEST(ParseRecord, FloatingPointAndUserTypes) {
    const char* const given[] = {"serve", "--port", "https", "--ratio=2.5", "--backup", "http"};
    auto serve = cmdline::parse_record<Serve>(6, given);
    ASSERT_TRUE(serve) << serve.error().message;
    EXPECT_TRUE(*serve == (Serve{.ratio = 2.5, .port = Port{443}, .backup = Port{80}}));

    const char* const defaulted[] = {"serve", "--port", "http"};
    serve = cmdline::parse_record<Serve>(3, defaulted);
    ASSERT_TRUE(serve) << serve.error().message;
    // The default "0.5" is read as a double. backup stays std::nullopt when "--backup" is not
    // given.
    EXPECT_TRUE(*serve == (Serve{.ratio = 0.5, .port = Port{80}, .backup = std::nullopt}));

    const char* const refused[] = {"serve", "--port", "ftp"};
    const auto failed = cmdline::parse_record<Serve>(3, refused);
    ASSERT_FALSE(failed);
    // The Reader's message follows "': " in the refusal.
    EXPECT_EQ(failed.error().message.substr(0, failed.error().message.find('\n')),
              "error: invalid value 'ftp' for '--port <PORT>': not a port name");
    const char* const not_a_number[] = {"serve", "--port", "http", "--ratio", "half"};
    // A word that does not read as a floating-point number fails as value_validation.
    EXPECT_EQ(cmdline::parse_record<Serve>(5, not_a_number).error().kind, ErrorKind::value_validation);
}

// The parser's richer settings on fields: a counted flag, a repeated option
// split on commas, choices, an environment variable, a global option, a
// bare value and a rule.
constexpr cmdline::Choice colours[] = {{"auto"}, {"always"}, {"never"}};
// The ids that must be given along with pinned.
constexpr std::string_view needs_tags[] = {"tags"};

// tags splits each value on commas and accumulates repeats, so "-t a,b --tags c" gives a, b, c.
// pinned is refused unless tags is given.
struct Display {
    std::string name{};
    std::vector<std::string> tags{};
    bool pinned{};

    static constexpr cmdline::CommandInfo command_info{.name = "show", .about = "Display"};
    static constexpr auto fields() {
        return std::tuple{fields::positional<"name">(&Display::name),
                          fields::option<"tags">(&Display::tags).with_short('t').with_delimiter(','),
                          fields::flag<"pinned">(&Display::pinned).requiring(needs_tags)};
    }
    bool operator==(const Display&) const = default;
};

// verbose is a flag stored as a count. Being global, it also counts when given after the
// subcommand. color takes a listed choice, defaults to "auto", and becomes "always" when given
// bare. theme can come from an environment variable.
struct Viewer {
    std::uint64_t verbose{};
    std::string color{};
    std::optional<std::string> theme{};
    std::variant<Display, Add> command;

    static constexpr cmdline::CommandInfo command_info{.name = "viewer", .about = "Views"};
    static constexpr auto fields() {
        return std::tuple{
            fields::flag<"verbose">(&Viewer::verbose).with_short('v').global(),
            fields::option<"color">(&Viewer::color)
                .with_choices(colours)
                .with_default("auto")
                .with_bare_value("always"),
            fields::option<"theme">(&Viewer::theme).with_env("VIEWER_THEME"),
            fields::subcommands<"command">(&Viewer::command),
        };
    }
    bool operator==(const Viewer&) const = default;
};

TEST(ParseRecord, FieldsTakeTheParsersRicherSettings) {
    const auto parsed = [](std::initializer_list<std::string_view> words) {
        return cmdline::parse_record<Viewer>(std::span<const std::string_view>(words.begin(), words.size()));
    };
    // "-vv" counts 2 and "-v" after "show x" counts 1 more, giving 3. "--color" is followed by
    // "show", yet it takes its bare value "always" while "show" still chooses the subcommand.
    auto viewer = parsed({"viewer", "-vv", "--color", "show", "x", "-v", "-t", "a,b", "--tags", "c", "--pinned"});
    ASSERT_TRUE(viewer) << viewer.error().message;
    EXPECT_EQ(viewer->verbose, 3U);
    EXPECT_EQ(viewer->color, "always");
    EXPECT_TRUE(std::get<Display>(viewer->command) == (Display{.name = "x", .tags = {"a", "b", "c"}, .pinned = true}));

    viewer = parsed({"viewer", "show", "x"});
    ASSERT_TRUE(viewer) << viewer.error().message;
    EXPECT_EQ(viewer->verbose, 0U);
    EXPECT_EQ(viewer->color, "auto");

    // A word outside the choices is refused, and the message lists the choices in order.
    const auto refused = parsed({"viewer", "--color=sometimes", "show", "x"});
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("[possible values: auto, always, never]"), std::string::npos)
        << refused.error().message;
    // "--pinned" without "--tags" breaks the requirement rule.
    const auto rule = parsed({"viewer", "show", "x", "--pinned"});
    ASSERT_FALSE(rule);
    EXPECT_NE(rule.error().message.find("cannot be used without"), std::string::npos) << rule.error().message;

    // The environment variable, through the argument definition it gives.
    const Argument theme = std::get<2>(Viewer::fields()).argument();
    EXPECT_EQ(theme.env, "VIEWER_THEME");
}

}  // namespace
