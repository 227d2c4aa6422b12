// Values from a configuration file, through the parser's hook for them: a
// file's values come after the command line and the environment and before
// the defaults, and the file is the one the config option names, else the
// program's default.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cmdline/command.hpp"
#include "cmdline/file_values.hpp"
#include "cmdline/parser.hpp"
#include "file_shapes.hpp"
#include "fixture_grammar.hpp"

namespace {

using cmdline::Argument;
using cmdline::Arity;
using cmdline::Command;
using cmdline::FileValue;
using cmdline::ValueKind;
using cmdline::ValueSource;

// The occurrences a file gives, each its words.
using Occurrences = std::vector<std::vector<std::string_view>>;
using Words = std::map<std::string, Occurrences, std::less<>>;

// A file's values by key: "port" at the top, "run.jobs" for run's option.
class KeyedValues : public cmdline::FileValues {
public:
    // Takes the whole map by value and moves it in, so each KeyedValues owns its own keys and
    // occurrences.
    explicit KeyedValues(Words words) : words_(std::move(words)) {}

    // Builds the key from each command name in `commands`, each followed by a dot, then the
    // option's long name. For example, {"run"} and "jobs" give "run.jobs", and an empty span with
    // "port" gives "port". An absent key yields nullopt, so the option falls through to its
    // default. The returned key views the stored map's own string, which lives as long as this
    // object.
    std::optional<FileValue> find(std::span<const std::string_view> commands, const Argument& argument) const override {
        std::string key;
        for (const std::string_view name : commands) (key += name) += '.';
        key += argument.long_name;
        const auto found = words_.find(key);
        if (found == words_.end()) return std::nullopt;
        return FileValue{.occurrences = found->second, .line = 4, .key = found->first};
    }
    // The name that failures about this object's values report, as in "the configuration file
    // 'tool.toml'".
    std::string_view file() const override { return "tool.toml"; }

private:
    Words words_;
};

// run's only option; the file supplies it under the dotted key "run.jobs".
constexpr Argument run_arguments[] = {
    {.id = "jobs", .long_name = "jobs", .value_name = "N", .default_value = "1", .kind = ValueKind::unsigned64()},
};
constexpr Command run_commands[] = {{.name = "run", .arguments = run_arguments}};
// One argument for each way an option takes values: the config option (also from TOOL_CONFIG), a
// port with both an environment variable and a default, a comma-delimited repeated tag, a counting
// flag, a negatable flag and a required user. Each of these is merged with the file in its own
// way.
constexpr Argument tool_arguments[] = {
    {.id = "config",
     .long_name = "config",
     .value_name = "FILE",
     .kind = ValueKind::path(),
     .env = "TOOL_CONFIG",
     .config_file = true},
    {.id = "port",
     .long_name = "port",
     .value_name = "PORT",
     .default_value = "80",
     .kind = ValueKind::unsigned64(),
     .env = "TOOL_PORT"},
    {.id = "tag", .long_name = "tag", .value_name = "TAG", .arity = Arity::repeated, .delimiter = ','},
    {.id = "verbose", .long_name = "verbose", .short_name = 'v', .kind = ValueKind::flag(), .count = true},
    {.id = "cache", .long_name = "cache", .kind = ValueKind::flag(), .negatable = true},
    {.id = "user", .long_name = "user", .value_name = "USER", .required = true},
};
constexpr Command tool{.name = "tool", .arguments = tool_arguments, .subcommands = run_commands};

// What one parse leaves behind, compared whole by the tests.
struct Parsed {
    std::string outcome;                              // the values described, or the whole failure message
    std::vector<std::pair<std::string, bool>> reads;  // the files read, and whether they were named
};

// Parses the words with every read served by the same KeyedValues, whatever name is asked for. The
// only exception is "broken.toml", which fails. `default_file` defaults to "default.toml"; passing
// nullopt leaves the parser no default file to read.
Parsed parse_with(std::vector<std::string_view> words, const std::map<std::string, std::string, std::less<>>& env,
                  std::optional<std::string_view> default_file = "default.toml") {
    Parsed parsed;
    const auto file = std::make_shared<KeyedValues>(Words{
        {"port", {{"7"}}},
        {"tag", {{"a,b"}, {"c"}}},
        {"verbose", {{"2"}}},
        {"cache", {{"false"}}},
        {"user", {{"ann"}}},
        {"run.jobs", {{"4"}}},
    });
    const cmdline::ConfigSource config{
        .read = [&](std::string_view name, bool given) -> cmdline::Result<std::shared_ptr<const cmdline::FileValues>> {
            // Records every read, in order, with whether the name was given rather than taken from
            // the default. This is what TheFileIsTheOneNamedElseTheDefault compares.
            parsed.reads.emplace_back(name, given);
            if (name == "broken.toml") {
                return cmdline::ParseError::config_file(cmdline::ErrorKind::invalid_value, name, 2, "no value");
            }
            return std::shared_ptr<const cmdline::FileValues>(file);
        },
        .default_file = default_file};
    // Answers from the caller's map, so the returned views last as long as `env` does.
    const cmdline::EnvironmentLookup lookup = [&env](std::string_view name) -> std::optional<std::string_view> {
        const auto found = env.find(name);
        if (found == env.end()) return std::nullopt;
        return std::string_view(found->second);
    };
    // The parser takes the program name as the first word.
    words.insert(words.begin(), "tool");
    auto result = cmdline::parse(tool, words, lookup, config);
    // Described before returning, while the words, the map and the file are still alive for any
    // views the result holds.
    parsed.outcome = result ? fixture::describe(*result) : result.error().message;
    return parsed;
}

// The expected strings list command-line values first, then environment values, then file values.
// File values appear in definition order, not key order. A flag given on the line replaces the
// file's value rather than adding to it, as -v giving verbose=1 shows. The tag value "a,b" is
// split by the delimiter into two values.
TEST(FileValues, ComeAfterTheCommandLineAndTheEnvironmentBeforeDefaults) {
    struct Row {
        std::vector<std::string_view> words;
        std::map<std::string, std::string, std::less<>> env;
        std::string outcome;
    };
    // In the last row, --no-cache beats the file's cache and TOOL_PORT=8 beats its port of 7;
    // every other option still comes from the file.
    const Row rows[] = {
        // Every option from the file, a delimited word split as typed.
        {{}, {}, "tool(port=7 tag=a tag=b tag=c verbose=2 cache=false user=ann)"},
        {{"run"}, {}, "tool(port=7 tag=a tag=b tag=c verbose=2 cache=false user=ann run(jobs=4))"},
        // The command line and the environment win, each option on its own.
        {{"--port=9", "-v", "--tag", "x", "--cache", "--user", "bo", "run", "--jobs", "2"},
         {},
         "tool(port=9 verbose=1 tag=x cache=true user=bo run(jobs=2))"},
        {{"--no-cache"}, {{"TOOL_PORT", "8"}}, "tool(cache=false port=8 tag=a tag=b tag=c verbose=2 user=ann)"},
    };
    for (const Row& row : rows) {
        // Each row is traced by its words, since several rows share outcome prefixes.
        SCOPED_TRACE(testing::PrintToString(row.words));
        EXPECT_EQ(parse_with(row.words, row.env).outcome, row.outcome);
    }
    // No file: the defaults, and a required option is missing again.
    EXPECT_EQ(parse_with({"--user", "x"}, {}, std::nullopt).outcome, "tool(user=x port=80* verbose=0* cache=false*)");
}

// The read callback ignores the name and whether it was given, and returns the same file.
TEST(FileValues, SourceSaysTheFile) {
    const auto file = std::make_shared<KeyedValues>(Words{{"port", {{"7"}}}});
    const cmdline::ConfigSource config{
        .read = [&](std::string_view,
                    bool) { return cmdline::Result<std::shared_ptr<const cmdline::FileValues>>(file); },
        .default_file = "tool.toml"};
    const std::vector<std::string_view> words{"tool", "--user", "u"};
    auto parsed = cmdline::parse(tool, words, cmdline::process_environment, config);
    ASSERT_TRUE(parsed) << parsed.error().message;
    // A value found in the file is sourced as config_file, yet given() is false for it, as the
    // next check shows.
    EXPECT_EQ(parsed->source("port"), ValueSource::config_file);
    EXPECT_EQ(parsed->source("user"), ValueSource::command_line);
    EXPECT_FALSE(parsed->given("port"));
}

TEST(FileValues, TheFileIsTheOneNamedElseTheDefault) {
    using Reads = std::vector<std::pair<std::string, bool>>;
    // With no config option and no TOOL_CONFIG, the default file is read and flagged as not given.
    EXPECT_EQ(parse_with({}, {}).reads, (Reads{{"default.toml", false}}));
    EXPECT_EQ(parse_with({"--config", "mine.toml"}, {}).reads, (Reads{{"mine.toml", true}}));
    // A name from TOOL_CONFIG counts as given. It is still the one file read when the words go on
    // into run.
    EXPECT_EQ(parse_with({"run", "--jobs", "3"}, {{"TOOL_CONFIG", "env.toml"}}).reads, (Reads{{"env.toml", true}}));
    EXPECT_EQ(parse_with({}, {}, std::nullopt).reads, Reads{});
    // Help is answered without reading a file.
    EXPECT_EQ(parse_with({"--help"}, {}).reads, Reads{});
}

TEST(FileValues, FailuresNameTheFileTheLineAndTheKey) {
    // The trailer that follows every failure message in this test.
    const std::string usage =
        "\n\nUsage: tool [OPTIONS] --user <USER> [COMMAND]\n\nFor more information, try '--help'.\n";
    EXPECT_EQ(parse_with({"--config", "broken.toml"}, {}).outcome,
              "error: the configuration file 'broken.toml', line 2: no value" + usage);
    // The words never enter run, so "run.jobs" is never looked up. Only port's bad value, "http",
    // is reported, named by its key and by its option's usage.
    const auto file = std::make_shared<KeyedValues>(Words{{"port", {{"http"}}}, {"run.jobs", {{"-1"}}}});
    const cmdline::ConfigSource config{
        .read = [&](std::string_view,
                    bool) { return cmdline::Result<std::shared_ptr<const cmdline::FileValues>>(file); },
        .default_file = "tool.toml"};
    const std::vector<std::string_view> words{"tool", "--user", "u"};
    EXPECT_EQ(cmdline::parse(tool, words, cmdline::process_environment, config).error().message,
              "error: the configuration file 'tool.toml', line 4: invalid value 'http' for the key 'port' ('--port "
              "<PORT>'): invalid digit found in string" +
                  usage);
}

// The outcome of a parse of the fixture's shapes with the file `file_words`.
std::string shapes_outcome(Words file_words, std::vector<std::string_view> words = {}) {
    // A file holding exactly the given keys, returned for every read.
    const auto file = std::make_shared<KeyedValues>(std::move(file_words));
    const cmdline::ConfigSource config{
        .read = [&](std::string_view,
                    bool) { return cmdline::Result<std::shared_ptr<const cmdline::FileValues>>(file); },
        .default_file = "tool.toml"};
    // The file is passed through the fixture's shapes grammar, and its outcome string is returned
    // as is.
    return fixture::shapes_outcome(config, std::move(words));
}

TEST(FileValues, OccurrencesOfSeveralValuesAreCountedAsOnTheCommandLine) {
    struct Row {
        Words file;
        std::vector<std::string_view> words;
        std::string outcome;
    };
    // Each inner list is one occurrence, as if the option were typed once with those words.
    // {"800","600"} is one --size 800 600, while two inner lists count as two uses. Counts are
    // checked per occurrence against the option's arity, and each value is checked against its
    // kind.
    const Row rows[] = {
        {{{"size", {{"800", "600"}}}}, {}, "size=[800 600] "},
        {{{"size", {{"800", "600"}, {"1024", "768"}}}, {"files", {{"a", "b"}}}, {"name", {{"n"}}}},
         {},
         "size=[800 600][1024 768] files=[\"a\" \"b\"] name=[\"n\"] "},
        {{{"files", {{"a"}}}}, {}, "files=[\"a\"] "},
        // The command line wins, a whole option at a time.
        {{{"size", {{"1", "2"}, {"3", "4"}}}, {"files", {{"a", "b"}}}},
         {"--size", "5", "6", "--files", "c"},
         "size:=[5 6] files:=[\"c\"] "},
        // Counts as the option takes them, a value at a time as typed.
        {{{"size", {{"800"}}}},
         {},
         "error: the configuration file 'tool.toml', line 4: the key 'size' ('--size <W> <H>...') takes 2 values but 1 "
         "was supplied"},
        {{{"size", {{"1", "2"}, {"1", "2", "3"}}}},
         {},
         "error: the configuration file 'tool.toml', line 4: the key 'size' ('--size <W> <H>...') takes 2 values but 3 "
         "were supplied"},
        {{{"files", {{}}}},
         {},
         "error: the configuration file 'tool.toml', line 4: the key 'files' ('--files <FILE> [<FILE>] [<FILE>]') "
         "takes 1 to 3 "
         "values but none was supplied"},
        {{{"name", {{"a", "b"}}}},
         {},
         "error: the configuration file 'tool.toml', line 4: the key 'name' ('--name <NAME>') takes 1 value but 2 "
         "were supplied"},
        {{{"size", {{"800", "wide"}}}},
         {},
         "error: the configuration file 'tool.toml', line 4: invalid value 'wide' for the key 'size' ('--size <W> "
         "<H>...'): invalid digit found in string"},
        // An option given once takes one occurrence from a file too.
        {{{"files", {{"a"}, {"b"}}}},
         {},
         "error: the configuration file 'tool.toml', line 4: the key 'files' ('--files <FILE> [<FILE>] [<FILE>]') "
         "cannot be used "
         "multiple times"},
    };
    for (const Row& row : rows) {
        // Traced by the expected outcome, since the words are empty in most rows.
        SCOPED_TRACE(row.outcome);
        EXPECT_EQ(shapes_outcome(row.file, row.words), row.outcome);
    }
}

TEST(FileValues, DefinitionChecks) {
    // A positional with config_file, and an option of kind unsigned64 in `number`, are both
    // rejected with the same message.
    const Argument positional[] = {{.id = "file", .value_name = "FILE", .config_file = true}};
    const Argument number[] = {
        {.id = "file", .long_name = "file", .value_name = "N", .kind = ValueKind::unsigned64(), .config_file = true}};
    // Two options naming a configuration file: the message names the second one, 'b', and refers
    // back to 'a'.
    const Argument twice[] = {{.id = "a", .long_name = "a", .value_name = "A", .config_file = true},
                              {.id = "b", .long_name = "b", .value_name = "B", .config_file = true}};
    // Only the first element of `twice`, so run's one argument 'a' names a configuration file
    // below the top command.
    const Command below[] = {{.name = "run", .arguments = std::span<const Argument>(twice, 1)}};
    struct Row {
        Command command;
        std::string_view problem;
    };
    const Row rows[] = {
        {{.name = "tool", .arguments = positional},
         "tool argument 'file' names a configuration file but is not a single option of kind path or text"},
        {{.name = "tool", .arguments = number},
         "tool argument 'file' names a configuration file but is not a single option of kind path or text"},
        {{.name = "tool", .arguments = twice}, "tool argument 'b' names a configuration file, as 'a' does"},
        {{.name = "tool", .subcommands = below},
         "tool run argument 'a' names a configuration file below the top command"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(cmdline::check_definition(row.command), std::optional<std::string>(row.problem));
    // The grammar used by the other tests passes every check.
    EXPECT_EQ(cmdline::check_definition(tool), std::nullopt);
}

}  // namespace
