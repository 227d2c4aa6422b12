// TOML configuration files: keys by long name, a table per subcommand, TOML
// types mapped onto the options' kinds, and failures that name the file,
// the line and the key.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include <unistd.h>

#include "cmdline/parser.hpp"
#include "cmdline_toml/toml_config.hpp"
#include "file_shapes.hpp"

namespace {

using cmdline::Argument;
using cmdline::Arity;
using cmdline::Command;
using cmdline::ValueKind;
using cmdline::ValueSource;

// start sits under live, so the file needs a table two levels down, [live.start].
constexpr Argument start_arguments[] = {{.id = "fast", .long_name = "fast", .kind = ValueKind::flag()}};
constexpr Command live_commands[] = {{.name = "start", .arguments = start_arguments}};
constexpr Argument run_arguments[] = {
    {.id = "jobs", .long_name = "jobs", .value_name = "N", .kind = ValueKind::unsigned64()},
    {.id = "ratio", .long_name = "ratio", .value_name = "R", .kind = ValueKind::floating()},
};
constexpr Command subcommands[] = {{.name = "run", .arguments = run_arguments},
                                   {.name = "live", .subcommands = live_commands}};
constexpr cmdline::Choice modes[] = {{"fast"}, {"safe"}};
// The arguments cover each mapping the file tests use: string, signed, choice, repeated, counted
// flag, negatable flag and hidden; the positional `file` has no long name and `config` names the
// file itself, and the failure rows show that neither can be set as a key.
constexpr Argument tool_arguments[] = {
    {.id = "config", .long_name = "config", .value_name = "FILE", .kind = ValueKind::path(), .config_file = true},
    {.id = "name", .long_name = "name", .value_name = "NAME"},
    {.id = "offset", .long_name = "offset", .value_name = "N", .kind = ValueKind::signed64()},
    {.id = "mode", .long_name = "mode", .value_name = "MODE", .choices = modes},
    {.id = "include", .long_name = "include", .short_name = 'I', .value_name = "DIR", .arity = Arity::repeated},
    {.id = "verbose", .long_name = "verbose", .short_name = 'v', .kind = ValueKind::flag(), .count = true},
    {.id = "color", .long_name = "color", .kind = ValueKind::flag(), .negatable = true},
    {.id = "token", .long_name = "token", .value_name = "T", .hidden = true},
    {.id = "file", .value_name = "FILE"},
};
constexpr Command tool{.name = "tool", .arguments = tool_arguments, .subcommands = subcommands};

// The values that came from the file, at every level, as "id=value ".
void describe_from_file(cmdline::MatchedValues& values, std::string& described) {
    // Only values whose source is the file are printed, so an option set on the command line
    // leaves no trace here.
    for (const cmdline::MatchedValue& value : values.values()) {
        if (value.source != ValueSource::config_file) continue;
        described += std::string(value.id) + "=";
        // PrintToString quotes strings, which gives text such as name="Ann" and jobs=4.
        std::visit([&](const auto& held) { described += testing::PrintToString(held); }, value.value);
        described += " ";
    }
    // The chosen subcommand's values are walked after the parent's, so they print in command
    // order.
    if (auto chosen = values.take_subcommand()) describe_from_file(chosen->values, described);
}

// The whole outcome of parsing `words` against the TOML `text` read as "tool.toml".
std::string outcome(std::string_view text, std::vector<std::string_view> words = {}) {
    // The reader ignores its bool argument and reads `text` under whatever name it is given;
    // default_file makes parse read "tool.toml" without any --config.
    const cmdline::ConfigSource config{
        .read = [text](std::string_view name, bool) { return cmdline::read_toml(tool, text, name); },
        .default_file = "tool.toml"};
    // parse expects the program name as the first word.
    words.insert(words.begin(), "tool");
    auto parsed = cmdline::parse(
        tool, words, [](std::string_view) { return std::optional<std::string_view>(); }, config);
    // A failed parse returns its whole message, which lets the failure rows compare full error
    // text.
    if (!parsed) return parsed.error().message;
    std::string described;
    describe_from_file(*parsed, described);
    return described;
}

TEST(TomlConfig, KeysGiveOptionsTheirValues) {
    // verbose = 2 sets a count, color = false sets the negatable flag, and an integer ratio is
    // taken by the floating option.
    EXPECT_EQ(outcome(R"(
name = "Ann"
offset = -3
mode = "safe"
include = ["a", "b"]
verbose = 2
color = false
token = "t"   # hidden options too
[run]
jobs = 4
ratio = 2
)",
                      {"run"}),
              "name=\"Ann\" offset=-3 mode=\"safe\" include=\"a\" include=\"b\" verbose=2 color=false token=\"t\" "
              "jobs=4 ratio=2 ");
    // A float, a single word for a repeated option, dotted keys, and a table two levels down.
    EXPECT_EQ(outcome("run.ratio = 0.25\ninclude = \"x\"\n[live.start]\nfast = true\n", {"live", "start"}),
              "include=\"x\" fast=true ");
    // The command line wins; a table for a subcommand not chosen is only checked.
    EXPECT_EQ(outcome("name = \"Ann\"\n[run]\njobs = 4\n", {"--name", "Bo"}), "");
}

TEST(TomlConfig, FailuresNameTheFileTheLineAndTheKey) {
    // parse ends every error with this usage block, so each expected message is the problem
    // followed by it.
    const std::string usage = "\n\nUsage: tool [OPTIONS] [FILE] [COMMAND]\n\nFor more information, try '--help'.\n";
    struct Row {
        std::string_view text;
        std::string problem;
    };
    // An unknown key inside a table is named by its dotted path, but the suggestion is the bare
    // key; TOML type mismatches are caught before values are read, while "verbose = -1" has the
    // right type and fails in value reading with the digit detail.
    const Row rows[] = {
        {"name = \"Ann\"\nnmae = \"Bo\"\n", "line 2: unknown key 'nmae' (a similar key exists: 'name')"},
        {"[run]\njbos = 1\n", "line 2: unknown key 'run.jbos' (a similar key exists: 'jobs')"},
        {"[walk]\n", "line 1: unknown key 'walk'"},
        {"file = \"f\"\n", "line 1: unknown key 'file'"},  // a positional
        {"config = \"other.toml\"\n", "line 1: unknown key 'config'"},
        {"\n\nname = 3\n", "line 3: the key 'name' takes a string, not an integer"},
        {"[run]\njobs = \"4\"\n", "line 2: the key 'run.jobs' takes an integer, not a string"},
        {"color = 1\n", "line 1: the key 'color' takes a boolean, not an integer"},
        {"name = [\"a\"]\n", "line 1: the key 'name' takes one value, not an array"},
        {"include = [[\"a\"]]\n", "line 1: the key 'include' takes a string, not an array"},
        {"include = [\"a\", 2]\n", "line 1: the key 'include' takes a string, not an integer"},
        {"run = 3\n", "line 1: the key 'run' names a subcommand and takes a table, not an integer"},
        {"mode = \"quick\"\n",
         "line 1: invalid value 'quick' for the key 'mode' ('--mode <MODE>'): possible values: fast, safe"},
        {"verbose = -1\n",
         "line 1: invalid value '-1' for the key 'verbose' ('--verbose...'): invalid digit found in string"},
        {"name = \"Ann\"\nname = \"Bo\"\n",
         "line 2: Error while parsing key-value pair: cannot redefine existing string 'name'"},
        {"name = \n", "line 1: Error while parsing key-value pair: expected value, saw '\\n'"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Each message names the file first, then the line that holds the key.
        EXPECT_EQ(outcome(row.text), "error: the configuration file 'tool.toml', " + row.problem + usage);
    }
}

// The outcome of a parse of the fixture's shapes with the TOML `text` read as "shapes.toml".
std::string shapes_outcome(std::string_view text, std::vector<std::string_view> words = {}) {
    // The same shape as `outcome`, but over the fixture's shapes and with "shapes.toml" as the
    // default file name.
    const cmdline::ConfigSource config{
        .read = [text](std::string_view name, bool) { return cmdline::read_toml(fixture::shapes, text, name); },
        .default_file = "shapes.toml"};
    return fixture::shapes_outcome(config, std::move(words));
}

TEST(TomlConfig, OptionsOfSeveralValuesTakeAnArrayPerOccurrence) {
    struct Row {
        std::string_view text;
        std::string outcome;
    };
    // A flat array is one occurrence, an array of arrays gives one occurrence per inner array, and
    // an empty array gives none; a scalar counts as a single value, so "size = 800" fails the
    // two-value count.
    const Row rows[] = {
        {"size = [800, 600]\n", "size=[800 600] "},
        {"size = [[800, 600], [1024, 768]]\n", "size=[800 600][1024 768] "},
        {"size = []\n", ""},  // no occurrence, as for any repeated option
        {"weight = [\"ann\", 60]\nfiles = \"a\"\n", "weight=[\"ann\" 60] files=[\"a\"] "},
        {"files = [\"a\", \"b\", \"c\"]\n", "files=[\"a\" \"b\" \"c\"] "},
        {"ratio = 0.5\n", "ratio=[0.5] "},
        // Counts are the command line's, each occurrence on its own.
        {"size = [800]\n",
         "error: the configuration file 'shapes.toml', line 1: the key 'size' ('--size <W> <H>...') takes 2 values but "
         "1 "
         "was supplied"},
        {"size = [[1, 2], [3, 4, 5]]\n",
         "error: the configuration file 'shapes.toml', line 1: the key 'size' ('--size <W> <H>...') takes 2 values but "
         "3 "
         "were supplied"},
        {"size = 800\n",
         "error: the configuration file 'shapes.toml', line 1: the key 'size' ('--size <W> <H>...') takes 2 values but "
         "1 "
         "was supplied"},
        {"\nfiles = []\n",
         "error: the configuration file 'shapes.toml', line 2: the key 'files' ('--files <FILE> [<FILE>] [<FILE>]') "
         "takes 1 to 3 "
         "values but none was supplied"},
        {"files = [\"a\", \"b\", \"c\", \"d\"]\n",
         "error: the configuration file 'shapes.toml', line 1: the key 'files' ('--files <FILE> [<FILE>] [<FILE>]') "
         "takes 1 to 3 "
         "values but 4 were supplied"},
        // Each value is of the TOML type its place reads.
        {"weight = [60, \"ann\"]\n",
         "error: the configuration file 'shapes.toml', line 1: the key 'weight' takes a string, not an integer"},
        {"size = [[1, 2], 3]\n",
         "error: the configuration file 'shapes.toml', line 1: the key 'size' takes an array per occurrence, not an "
         "integer"},
        // An array within the array only where the option is repeated and takes several values.
        {"files = [[\"a\"], [\"b\"]]\n",
         "error: the configuration file 'shapes.toml', line 1: the key 'files' takes a string, not an array"},
        {"size = [[[1, 2]]]\n",
         "error: the configuration file 'shapes.toml', line 1: the key 'size' takes an integer, not an array"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(shapes_outcome(row.text), row.outcome);
    }
    // The command line wins over the file, a whole option at a time.
    EXPECT_EQ(shapes_outcome("size = [[1, 2], [3, 4]]\nfiles = [\"a\", \"b\"]\n", {"--size", "5", "6"}),
              "size:=[5 6] files=[\"a\" \"b\"] ");
}

TEST(TomlConfig, ParseWithTomlReadsTheNamedFileElseTheDefault) {
    // The process id keeps concurrent runs from sharing a folder.
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("cmdline_toml_files." + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string named = (folder / "named.toml").string();
    const std::string fallback = (folder / "default.toml").string();
    // The temporary stream closes at the end of the statement, so the file is written before it is
    // parsed.
    std::ofstream(named) << "name = \"named\"\n";
    std::ofstream(fallback) << "name = \"default\"\n";
    // Errors are cut to their first line, dropping the usage block; an absent name shows as "-".
    const auto name_of = [](std::vector<std::string_view> words, std::optional<std::string_view> default_file) {
        words.insert(words.begin(), "tool");
        auto parsed = cmdline::parse_with_toml(tool, words, default_file);
        if (!parsed) return parsed.error().message.substr(0, parsed.error().message.find('\n'));
        const auto name = parsed->take_one("name");
        return name ? std::string(std::get<std::string_view>(*name)) : std::string("-");
    };
    // A file named with --config is read in place of the default.
    EXPECT_EQ(name_of({"--config", named}, fallback), "named");
    EXPECT_EQ(name_of({}, fallback), "default");
    // A default file that is not there gives nothing; a named one must be there.
    const std::string missing = (folder / "missing.toml").string();
    // A missing default file is skipped quietly, while a missing named file is an error.
    EXPECT_EQ(name_of({}, missing), "-");
    EXPECT_EQ(name_of({"--config", missing}, fallback),
              "error: the configuration file '" + missing + "': No such file or directory");
    std::filesystem::remove_all(folder);
}

// A record form: fields() ties option ids to members, `config` names the file to read, and port
// falls back to "80" when neither the file nor the command line sets it.
struct Serve {
    std::optional<std::filesystem::path> config;
    std::uint64_t port = 0;
    std::vector<std::string> include;

    static constexpr cmdline::CommandInfo command_info{.name = "serve"};
    static constexpr auto fields() {
        return std::tuple{cmdline::fields::option<"config">(&Serve::config).names_config_file(),
                          cmdline::fields::option<"port">(&Serve::port).with_default("80"),
                          cmdline::fields::option<"include">(&Serve::include)};
    }
};

// A TOML file of this test process named after `stem`, holding `text`.
std::filesystem::path toml_file(std::string_view stem, std::string_view text) {
    // The same stem always gives the same path, so writing again overwrites the earlier file.
    const std::filesystem::path file =
        std::filesystem::path(testing::TempDir()) / (std::string(stem) + "." + std::to_string(::getpid()) + ".toml");
    std::ofstream(file) << text;
    return file;
}

TEST(TomlConfig, RecordsTakeTheirValuesFromTheFileToo) {
    const std::filesystem::path file = toml_file("cmdline_toml_serve", "port = 8080\ninclude = [\"a\", \"b\"]\n");
    const std::string name = file.string();
    const std::vector<std::string_view> named{"serve", "--config", name};
    // A record parse takes words that begin with the command name, here "serve".
    auto served = cmdline::parse_record_with_toml<Serve>(named);
    ASSERT_TRUE(served) << served.error().message;
    EXPECT_EQ(served->port, 8080U);
    EXPECT_EQ(served->include, (std::vector<std::string>{"a", "b"}));
    // Without the file, the default.
    const std::vector<std::string_view> bare{"serve"};
    // With no --config there is no file to read here, so port keeps its default.
    EXPECT_EQ(cmdline::parse_record_with_toml<Serve>(bare)->port, 80U);
    std::filesystem::remove(file);
}

// size is a required pair, point repeats a pair of signed values, and weight mixes a string and a
// double in one occurrence.
struct Window {
    std::optional<std::filesystem::path> config;
    std::pair<std::uint64_t, std::uint64_t> size;
    std::vector<std::array<std::int64_t, 2>> point;
    std::optional<std::tuple<std::string, double>> weight;

    static constexpr cmdline::CommandInfo command_info{.name = "window"};
    static constexpr auto fields() {
        return std::tuple{cmdline::fields::option<"config">(&Window::config).names_config_file(),
                          cmdline::fields::option<"size">(&Window::size),
                          cmdline::fields::option<"point">(&Window::point),
                          cmdline::fields::option<"weight">(&Window::weight)};
    }
};

TEST(TomlConfig, RecordsTakeGroupsOfValuesFromTheFile) {
    const std::filesystem::path file =
        toml_file("cmdline_toml_window", "size = [800, 600]\npoint = [[1, -2], [3, 4]]\nweight = [\"ann\", 60.5]\n");
    const std::string name = file.string();
    const std::vector<std::string_view> named{"window", "--config", name};
    auto window = cmdline::parse_record_with_toml<Window>(named);
    ASSERT_TRUE(window) << window.error().message;
    EXPECT_EQ(window->size, (std::pair<std::uint64_t, std::uint64_t>{800, 600}));
    EXPECT_EQ(window->point, (std::vector<std::array<std::int64_t, 2>>{{1, -2}, {3, 4}}));
    EXPECT_EQ(window->weight, (std::tuple<std::string, double>{"ann", 60.5}));
    // The command line's occurrence replaces the file's.
    const std::vector<std::string_view> given{"window", "--config", name, "--point", "5", "6"};
    window = cmdline::parse_record_with_toml<Window>(given);
    ASSERT_TRUE(window) << window.error().message;
    EXPECT_EQ(window->point, (std::vector<std::array<std::int64_t, 2>>{{5, 6}}));
    // A file that leaves out the required pair leaves it missing.
    toml_file("cmdline_toml_window", "point = [7, 8]\n");
    const auto missing = cmdline::parse_record_with_toml<Window>(named);
    // With size absent from both the file and the command line, the required pair is reported
    // missing.
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message.substr(0, missing.error().message.find('\n')),
              "error: the following required arguments were not provided:");
    std::filesystem::remove(file);
}

}  // namespace
