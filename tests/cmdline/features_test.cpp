// The parser's optional features: repeated and counted options, number and
// user-read kinds, global options, the environment, rules between arguments,
// negative numbers, optional values, negatable flags, where a value came
// from, and reading an id that the definition lacks.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cmdline/command.hpp"
#include "cmdline/help.hpp"
#include "cmdline/parser.hpp"
#include "parse_rows.hpp"

namespace {

// A user's own type: a TCP port, "1".."65535".
struct Port {
    // The port's value; Reader<Port>::read below builds a Port only when the number is in
    // 1..65535, so a parsed Port never holds zero.
    std::uint16_t number;
    // The defaulted equality lets EXPECT_EQ compare Port values, whether alone or inside optional
    // and vector, as the tests below do.
    bool operator==(const Port&) const = default;
};

}  // namespace

// Specializing cmdline::Reader for Port lets ValueKind::read_as<Port>() parse and check this type.
// read returns either the Port or a text that the parser's error puts after "invalid value '...'
// for '...': ", as the rows below show.
template <>
struct cmdline::Reader<Port> {
    // Accepts only plain decimal digits: no sign, no spaces and no base prefix. Leading zeros
    // pass, so "080" gives 80.
    static std::variant<Port, std::string> read(std::string_view word) {
        unsigned number = 0;
        // Allowing at most five digits keeps the running number at or below 99999, so it cannot
        // overflow unsigned. The empty word is refused here, before the loop.
        if (word.empty() || word.size() > 5) return std::string("not a port number");
        for (const char digit : word) {
            if (digit < '0' || digit > '9') return std::string("not a port number");
            // Decimal accumulation: "443" goes 4, then 44, then 443.
            number = number * 10 + static_cast<unsigned>(digit - '0');
        }
        // The range test runs after the digit loop, so "70000" and "0" (or "00000") get this
        // message with the number as read, e.g. "70000 is not in 1..=65535", rather than "not a
        // port number".
        if (number == 0 || number > 65535) return std::to_string(number) + " is not in 1..=65535";
        // The range check above keeps the number within 16 bits, so the narrowing cast leaves it
        // unchanged.
        return Port{static_cast<std::uint16_t>(number)};
    }
};

namespace {

using namespace rows;

// The option rows of a help text: the lines after "Options:".
std::string options_of(const std::string& help) { return help.substr(help.find("Options:")); }

// One argument for each way of occurring: include and tag repeat, and tag also splits each value
// on ','. verbose is a flag that counts, quiet is a flag with only a short name, and name takes
// one value and may occur once.
constexpr Argument repeating[] = {
    {.id = "include", .long_name = "include", .short_name = 'I', .value_name = "DIR", .arity = Arity::repeated},
    {.id = "tag", .long_name = "tag", .value_name = "TAG", .arity = Arity::repeated, .delimiter = ','},
    {.id = "verbose", .long_name = "verbose", .short_name = 'v', .kind = ValueKind::flag(), .count = true},
    {.id = "quiet", .short_name = 'q', .kind = ValueKind::flag()},
    {.id = "name", .long_name = "name", .value_name = "NAME"},
};
constexpr Command repeating_tool{.name = "tool", .arguments = repeating};

// In the expected rows, '*' marks a value the parser supplied itself, such as a flag's false or 0
// when it was not typed. A counting flag reports its number of occurrences, so "-v --verbose -qv"
// gives 3. A value may be attached to a short name, as in "-Id". Counting flags still take no
// value, hence the refusal of "--verbose=2".
TEST(Repeated, OptionsCollectEveryOccurrenceAndFlagsCount) {
    check_rows(
        repeating_tool,
        {
            {{}, "tool(verbose=0* quiet=false*)"},
            {{"-I", "a", "-I", "b", "--include=c", "-Id"},
             "tool(include=a include=b include=c include=d verbose=0* quiet=false*)"},
            {{"--tag=a,b", "--tag", "c"}, "tool(tag=a tag=b tag=c verbose=0* quiet=false*)"},
            // Pieces are read as typed words, so text may be empty; a delimiter at the end adds none.
            {{"--tag", "a,,b,"}, "tool(tag=a tag= tag=b verbose=0* quiet=false*)"},
            {{"-vvv"}, "tool(verbose=3 quiet=false*)"},
            {{"-v", "--verbose", "-qv"}, "tool(verbose=3 quiet=true)"},
            // Not declared to repeat: the second occurrence is refused as before.
            {{"--name", "a", "--name", "b"}, "error: the argument '--name <NAME>' cannot be used multiple times"},
            {{"-qq"}, "error: the argument '-q' cannot be used multiple times"},
            {{"--verbose=2"}, "error: unexpected value '2' for '--verbose...' found; no more were expected"},
        });
}

// take_all_as returns the values in the order they were typed, not sorted: "b" comes before "a".
TEST(Repeated, ValuesAreTakenInCommandLineOrder) {
    auto result = parse_words(repeating_tool, {"-I", "b", "-vv", "-I", "a"});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->take_all_as<std::string_view>("include"), (std::vector<std::string_view>{"b", "a"}));
    // A counting flag reads as an unsigned 64-bit number of occurrences, two for "-vv".
    EXPECT_EQ(result->take_as<std::uint64_t>("verbose"), 2u);
    // Taking the value removes its entry, so afterwards source reports nothing rather than
    // command_line.
    EXPECT_EQ(result->source("verbose"), std::nullopt);  // taken
}

// Help adds "..." after options that repeat or count. "-q" has no long name, so it is listed by
// its short name alone. The help option is appended last, and descriptions align to one column.
TEST(Repeated, HelpMarksRepeatingOptions) {
    EXPECT_EQ(options_of(cmdline::render_help(repeating_tool)),
              "Options:\n"
              "  -I, --include <DIR>...\n"
              "      --tag <TAG>...\n"
              "  -v, --verbose...\n"
              "  -q\n"
              "      --name <NAME>\n"
              "  -h, --help              Print help\n");
}

// Each kind appears once: a signed 64-bit number, a floating number, and the user's Port. Port is
// used three ways: as a single value, as a repeated option split on ',', and as a positional list
// that takes the trailing words.
constexpr Argument numbers[] = {
    {.id = "offset", .long_name = "offset", .value_name = "N", .kind = ValueKind::signed64()},
    {.id = "ratio", .long_name = "ratio", .value_name = "R", .kind = ValueKind::floating()},
    {.id = "port", .long_name = "port", .value_name = "PORT", .kind = ValueKind::read_as<Port>()},
    {.id = "also",
     .long_name = "also",
     .value_name = "PORT",
     .kind = ValueKind::read_as<Port>(),
     .arity = Arity::repeated,
     .delimiter = ','},
    {.id = "ports", .value_name = "PORTS", .kind = ValueKind::read_as<Port>(), .arity = Arity::trailing_list},
};
constexpr Command number_tool{.name = "tool", .arguments = numbers};

// signed64 takes the full range, including -9223372036854775808 and an explicit '+', but refuses
// 2^63 and any decimal point. floating accepts exponents and "+.5" and prints with six decimals.
// It refuses hex, an empty value and anything not finite, including 1e400, which is too large for
// a double.
TEST(ValueKinds, SignedAndFloatingNumbers) {
    check_rows(
        number_tool,
        {
            {{"--offset=-9223372036854775808", "--ratio=-2.5e3"},
             "tool(offset=-9223372036854775808 ratio=-2500.000000)"},
            {{"--offset=+12", "--ratio=+.5"}, "tool(offset=12 ratio=0.500000)"},
            {{"--offset=9223372036854775808"},
             "error: invalid value '9223372036854775808' for '--offset <N>': number too large to fit in target type"},
            {{"--offset=1.0"}, "error: invalid value '1.0' for '--offset <N>': invalid digit found in string"},
            {{"--ratio="}, "error: invalid value '' for '--ratio <R>': cannot parse float from empty string"},
            {{"--ratio=1e"}, "error: invalid value '1e' for '--ratio <R>': invalid float literal"},
            {{"--ratio=+-1"}, "error: invalid value '+-1' for '--ratio <R>': invalid float literal"},
            {{"--ratio=0x10"}, "error: invalid value '0x10' for '--ratio <R>': invalid float literal"},
            {{"--ratio=nan"}, "error: invalid value 'nan' for '--ratio <R>': the number is not finite"},
            {{"--ratio=-inf"}, "error: invalid value '-inf' for '--ratio <R>': the number is not finite"},
            {{"--ratio=1e400"}, "error: invalid value '1e400' for '--ratio <R>': the number is not finite"},
        });
}

// The reader runs on every value, whatever the arity. It checks each piece after "--also=1,0" is
// split, so the error names '0'. It checks each word of the trailing list, so the error names
// '70000'.
TEST(ValueKinds, AUsersReaderChecksEveryArity) {
    check_rows(number_tool,
               {
                   {{"--port", "80", "--also=1,2", "8080", "443"}, "tool(port=80 also=1 also=2 ports=8080 ports=443)"},
                   {{"--port", "http"}, "error: invalid value 'http' for '--port <PORT>': not a port number"},
                   {{"--also=1,0"}, "error: invalid value '0' for '--also <PORT>...': 0 is not in 1..=65535"},
                   {{"1", "70000"}, "error: invalid value '70000' for '<PORTS>...': 70000 is not in 1..=65535"},
               });
    // The words without an option, "8080" and "443", go to the trailing list ports, because --also
    // takes only its own attached value.
    auto result = parse_words(number_tool, {"--port", "80", "--also=1,2", "8080", "443"});
    ASSERT_TRUE(result);
    // take_as converts the stored value to Port, so the comparison is with Port{80}, not with the
    // word "80".
    EXPECT_EQ(result->take_as<Port>("port"), Port{80});
    EXPECT_EQ(result->take_all_as<Port>("also"), (std::vector<Port>{{1}, {2}}));
    EXPECT_EQ(result->take_all_as<Port>("ports"), (std::vector<Port>{{8080}, {443}}));
    EXPECT_EQ(result->take_as<Port>("port"), std::nullopt);  // taken
    // A refusal from a user's reader is reported with the value_validation kind.
    EXPECT_EQ(parse_words(number_tool, {"--port", "x"}).error().kind, ErrorKind::value_validation);
}

// read_as<Port>() can be used in a constant expression. check runs the reader and gives nullopt
// when it accepts, or the reader's message when it refuses.
TEST(ValueKinds, AReaderKindIsAConstant) {
    // Because the kind is static constexpr, static_assert can inspect its type at compile time.
    static constexpr ValueKind kind = ValueKind::read_as<Port>();
    static_assert(kind.type == cmdline::ValueType::custom);
    EXPECT_EQ(kind.check("443"), std::nullopt);
    EXPECT_EQ(kind.check("0"), "0 is not in 1..=65535");
}

constexpr Argument deep_arguments[] = {{.id = "deep", .long_name = "deep", .kind = ValueKind::flag()}};
constexpr Argument run_arguments[] = {
    {.id = "fast", .long_name = "fast", .short_name = 'f', .kind = ValueKind::flag()},
    {.id = "level", .long_name = "level", .value_name = "LEVEL", .global = true},
};
constexpr Command run_subcommands[] = {{.name = "deep", .arguments = deep_arguments}};
constexpr Command global_subcommands[] = {
    {.name = "run", .arguments = run_arguments, .subcommands = run_subcommands},
    {.name = "other"},
};
constexpr Argument global_arguments[] = {
    {.id = "verbose", .long_name = "verbose", .short_name = 'v', .kind = ValueKind::flag(), .global = true},
    {.id = "config", .long_name = "config", .short_name = 'c', .value_name = "FILE", .global = true},
    {.id = "local", .long_name = "local", .kind = ValueKind::flag()},
};
// A three-level tree. tool declares verbose and config as global and local as not. Its subcommand
// run declares fast and the global level, and has its own subcommand deep. other declares nothing.
constexpr Command global_tool{.name = "tool", .arguments = global_arguments, .subcommands = global_subcommands};

// A global is accepted before or after the subcommand name and at any depth below its command. It
// works even inside a short cluster such as "-fvcx", which holds run's f, the top's v, and the
// top's c with value x. The rows show each value at the level that declares it. Occurrences on two
// levels count as one argument, so "-v run -v" is a repeat.
TEST(Global, OptionsAreAcceptedBelowAndReadWhereDeclared) {
    check_rows(global_tool, {
                                {{"-v", "run"}, "tool(verbose=true local=false* run(fast=false*))"},
                                {{"run", "-v"}, "tool(verbose=true local=false* run(fast=false*))"},
                                {{"run", "-fvcx"}, "tool(verbose=true config=x local=false* run(fast=true))"},
                                {{"run", "deep", "--config", "y", "--level=2", "--verbose"},
                                 "tool(config=y verbose=true local=false* run(level=2 fast=false* deep(deep=false*)))"},
                                {{"other", "--config=z"}, "tool(config=z verbose=false* local=false* other())"},
                                {{"-v", "run", "-v"}, "error: the argument '--verbose' cannot be used multiple times"},
                                // Not global: only at its own level; and a global is not accepted above its command.
                                {{"run", "--local"}, "error: unexpected argument '--local' found"},
                                {{"--level=1", "run"}, "error: unexpected argument '--level=1' found"},
                                {{"other", "--level=1"}, "error: unexpected argument '--level=1' found"},
                            });
    // A mistyped global earns a tip, told against a usage that offers options.
    const std::string message = parse_words(global_tool, {"other", "--confg=z"}).error().message;
    // other declares no arguments, yet the globals it accepts make its usage offer [OPTIONS], and
    // the tip is drawn from those globals.
    EXPECT_NE(message.find("tip: a similar argument exists: '--config'"), std::string::npos) << message;
    EXPECT_NE(message.find("Usage: tool other [OPTIONS]\n"), std::string::npos) << message;
}

// Passing the path from root to run lets help list run's own options first and then the globals
// declared above. tool's local is not global, so it is left out.
TEST(Global, SubcommandHelpListsTheGlobalsAbove) {
    const Command* const path[] = {&global_tool, &global_subcommands[0]};
    EXPECT_EQ(options_of(cmdline::render_help(path, "tool")),
              "Options:\n"
              "  -f, --fast\n"
              "      --level <LEVEL>\n"
              "  -v, --verbose\n"
              "  -c, --config <FILE>\n"
              "  -h, --help           Print help\n");
}

// port is required and read by Port. name has a default. tag repeats and splits on ':'. file is a
// positional path. Each of them can be filled from its variable.
constexpr Argument environment_arguments[] = {
    {.id = "port",
     .long_name = "port",
     .value_name = "PORT",
     .help = "Where to listen",
     .required = true,
     .kind = ValueKind::read_as<Port>(),
     .env = "TOOL_PORT"},
    {.id = "name", .long_name = "name", .value_name = "NAME", .default_value = "anon", .env = "TOOL_NAME"},
    {.id = "tag",
     .long_name = "tag",
     .value_name = "TAG",
     .arity = Arity::repeated,
     .delimiter = ':',
     .env = "TOOL_TAGS"},
    {.id = "file", .value_name = "FILE", .kind = ValueKind::path(), .env = "TOOL_FILE"},
};
constexpr Command environment_tool{.name = "tool", .arguments = environment_arguments};

// A variable fills only what the words leave out. In the second row, port and tag come from the
// words while name still comes from TOOL_NAME. TOOL_TAGS "a:b" is split on tag's delimiter, and
// the empty TOOL_FILE leaves file unset.
TEST(Environment, FillsWhatTheCommandLineLeavesOut) {
    const Environment environment{{"TOOL_PORT", "8080"}, {"TOOL_NAME", "Ann"}, {"TOOL_TAGS", "a:b"}, {"TOOL_FILE", ""}};
    check_rows(environment_tool,
               {
                   {{}, "tool(port=8080 name=Ann tag=a tag=b)"},
                   {{"--port=1", "--tag", "c", "f"}, "tool(port=1 tag=c file=f name=Ann)"},
               },
               environment);
    // Without these variables, the required port is missing, and name falls back to its default,
    // marked '*'.
    check_rows(environment_tool, {
                                     {{}, "error: the following required arguments were not provided:"},
                                     {{"--port=2"}, "tool(port=2 name=anon*)"},
                                 });
    const Environment bad_port{{"TOOL_PORT", "http"}};
    // When a variable is refused, the error names the variable as well as the argument, followed
    // by the reader's message.
    EXPECT_EQ(outcome(environment_tool, {}, bad_port),
              "error: invalid value 'http' in the environment variable 'TOOL_PORT' for '--port <PORT>': not a port "
              "number");
    // The byte 0xFF is not valid UTF-8. The message shows it escaped as '\xFF', and the error's
    // kind is invalid_encoding.
    EXPECT_EQ(
        outcome(environment_tool, {"--port=3"}, {{"TOOL_NAME", "\xff"}}),
        "error: invalid value '\\xFF' in the environment variable 'TOOL_NAME' for '--name <NAME>': invalid UTF-8");
    EXPECT_EQ(parse_words(environment_tool, {"--port=3"}, {{"TOOL_NAME", "\xff"}}).error().kind,
              ErrorKind::invalid_encoding);
    // The command line wins over a bad variable, which is then not read at all.
    EXPECT_EQ(outcome(environment_tool, {"--port=4"}, bad_port), "tool(port=4 name=anon*)");
}

// source reports where each value came from: environment for port, command_line for tag,
// default_value for name, and nullopt for file, which has no word, no variable and no default. For
// a value from the environment, given is false while from_environment is true.
TEST(Environment, SourceTellsTheCommandLineTheEnvironmentAndDefaultsApart) {
    const Environment environment{{"TOOL_PORT", "8080"}};
    auto result = parse_words(environment_tool, {"--tag", "x"}, environment);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->source("port"), ValueSource::environment);
    EXPECT_TRUE(result->from_environment("port"));
    EXPECT_FALSE(result->given("port"));
    EXPECT_EQ(result->source("tag"), ValueSource::command_line);
    EXPECT_EQ(result->source("name"), ValueSource::default_value);
    EXPECT_EQ(result->source("file"), std::nullopt);
}

// The variable appears as "[env: NAME]" after the help text and after the required and default
// marks. The positional file has no row among the options.
TEST(Environment, HelpShowsTheVariable) {
    EXPECT_EQ(options_of(cmdline::render_help(environment_tool)),
              "Options:\n"
              "      --port <PORT>   Where to listen [required] [env: TOOL_PORT]\n"
              "      --name <NAME>   [default: anon] [env: TOOL_NAME]\n"
              "      --tag <TAG>...  [env: TOOL_TAGS]\n"
              "  -h, --help          Print help\n");
}

TEST(Environment, TheDefaultLookupReadsTheProcess) {
    // A name no test sets: the process's environment, read through getenv.
    EXPECT_EQ(cmdline::process_environment("CMDLINE_FEATURES_TEST_UNSET"), std::nullopt);
    // With PATH set, the lookup returns the same text that getenv gives.
    EXPECT_EQ(cmdline::process_environment("PATH"), std::string_view(std::getenv("PATH")));
}

constexpr std::string_view user_only[] = {"user"};
constexpr std::string_view token_or_offline[] = {"token", "offline"};
// Conditional defaults for mode. The first applies when offline is present at all. The second
// applies only when user's value equals "root" exactly, so "rooted" keeps "normal".
constexpr cmdline::DefaultIf mode_defaults[] = {{.other = "offline", .value = "cached"},
                                                {.other = "user", .equals = "root", .value = "admin"}};
// password requires user, and offline conflicts with user. server is required unless token or
// offline is present. mode defaults to "normal" unless a conditional default applies. user may
// also come from TOOL_USER.
constexpr Argument rule_arguments[] = {
    {.id = "user", .long_name = "user", .value_name = "USER", .env = "TOOL_USER"},
    {.id = "password", .long_name = "password", .value_name = "PASSWORD", .requires_arguments = user_only},
    {.id = "offline", .long_name = "offline", .kind = ValueKind::flag(), .conflicts_with = user_only},
    {.id = "token", .long_name = "token", .value_name = "TOKEN"},
    {.id = "server", .long_name = "server", .value_name = "SERVER", .required_unless = token_or_offline},
    {.id = "mode", .long_name = "mode", .value_name = "MODE", .default_value = "normal", .default_if = mode_defaults},
};
constexpr Command rule_tool{.name = "tool", .arguments = rule_arguments};

// Any one id in required_unless's list is enough. An explicit --mode overrides both the plain
// default and the conditional one.
TEST(Rules, BetweenArguments) {
    check_rows(
        rule_tool,
        {
            {{"--server=s"}, "tool(server=s offline=false* mode=normal*)"},
            {{"--token=t", "--user=u", "--password=p"}, "tool(token=t user=u password=p offline=false* mode=normal*)"},
            {{"--offline"}, "tool(offline=true mode=cached*)"},
            {{"--token=t", "--user=root"}, "tool(token=t user=root offline=false* mode=admin*)"},
            {{"--token=t", "--user=root", "--mode=x"}, "tool(token=t user=root mode=x offline=false*)"},
            {{"--token=t", "--user=rooted"}, "tool(token=t user=rooted offline=false* mode=normal*)"},
            {{"--server=s", "--password=p"},
             "error: the argument '--password <PASSWORD>' cannot be used without '--user <USER>'"},
            {{"--offline", "--user=u"}, "error: the argument '--offline' cannot be used with '--user <USER>'"},
            {{}, "error: the argument '--server <SERVER>' is required unless '--token <TOKEN>|--offline' is used"},
        });
    // A value from the environment is given as much as one on the command line.
    check_rows(rule_tool,
               {
                   {{"--server=s", "--password=p"}, "tool(server=s password=p user=u offline=false* mode=normal*)"},
                   {{"--offline"}, "error: the argument '--offline' cannot be used with '--user <USER>'"},
               },
               {{"TOOL_USER", "u"}});
    // A missing requirement and an unmet required_unless share the missing_required_argument kind,
    // while a conflict has argument_conflict.
    EXPECT_EQ(parse_words(rule_tool, {"--server=s", "--password=p"}).error().kind,
              ErrorKind::missing_required_argument);
    EXPECT_EQ(parse_words(rule_tool, {"--offline", "--user=u"}).error().kind, ErrorKind::argument_conflict);
    EXPECT_EQ(parse_words(rule_tool, {}).error().kind, ErrorKind::missing_required_argument);
}

// color takes an optional value and is "always" when given bare. cache also has a --no-cache form.
// shift and delta accept numbers that start with '-', while strict does not. '1' is a short flag
// whose name is a digit. delta and rest are positionals, in that order.
constexpr Argument dash_arguments[] = {
    {.id = "color",
     .long_name = "color",
     .short_name = 'c',
     .value_name = "WHEN",
     .default_value = "auto",
     .bare_value = "always"},
    {.id = "cache", .long_name = "cache", .kind = ValueKind::flag(), .negatable = true},
    {.id = "shift",
     .long_name = "shift",
     .short_name = 's',
     .value_name = "N",
     .kind = ValueKind::signed64(),
     .allow_negative_numbers = true},
    {.id = "strict", .long_name = "strict", .value_name = "N", .kind = ValueKind::signed64()},
    {.id = "one", .short_name = '1', .kind = ValueKind::flag()},
    {.id = "delta", .value_name = "DELTA", .kind = ValueKind::floating(), .allow_negative_numbers = true},
    {.id = "rest", .value_name = "REST"},
};
constexpr Command dash_tool{.name = "tool", .arguments = dash_arguments};

// An optional value must be attached with '=' or to the short name, so "--color 2" leaves "2" to
// the positional delta. --cache and --no-cache are one argument, so using both is a repeat. In
// "--shift -3 -1.5 -2", shift takes -3 and delta takes -1.5. Then rest, which allows no negatives,
// sees "-2" as an unknown option. Once "1" fills delta, "-1" falls back to the flag.
TEST(Dashes, NegativeNumbersOptionalValuesAndNegatableFlags) {
    check_rows(dash_tool,
               {
                   {{"--color"}, "tool(color=always cache=false* one=false*)"},
                   {{"--color", "2"}, "tool(color=always delta=2.000000 cache=false* one=false*)"},
                   {{"--color=never"}, "tool(color=never cache=false* one=false*)"},
                   {{"-c", "-cnever"}, "error: the argument '--color[=<WHEN>]' cannot be used multiple times"},
                   {{"-cnever"}, "tool(color=never cache=false* one=false*)"},
                   {{}, "tool(color=auto* cache=false* one=false*)"},
                   {{"--cache"}, "tool(cache=true color=auto* one=false*)"},
                   {{"--no-cache"}, "tool(cache=false color=auto* one=false*)"},
                   {{"--cache", "--no-cache"}, "error: the argument '--cache' cannot be used multiple times"},
                   {{"--no-cache=1"}, "error: unexpected value '1' for '--no-cache' found; no more were expected"},
                   {{"--no-shift"}, "error: unexpected argument '--no-shift' found"},
                   {{"--shift", "-3", "-s", "-4"}, "error: the argument '--shift <N>' cannot be used multiple times"},
                   {{"--shift", "-3", "-1.5", "-2"}, "error: unexpected argument '-2' found"},
                   {{"--shift", "-3", "-1.5", "x"},
                    "tool(shift=-3 delta=-1.500000 rest=x color=auto* cache=false* one=false*)"},
                   {{"-s-3"}, "tool(shift=-3 color=auto* cache=false* one=false*)"},
                   // Only where allowed: elsewhere a dash and a digit is still an option.
                   {{"--strict", "-3"}, "error: a value is required for '--strict <N>' but none was supplied"},
                   // Where a positional allows them, a negative number wins over a short option of that digit.
                   {{"-1"}, "tool(delta=-1.000000 color=auto* cache=false* one=false*)"},
                   {{"1", "-1"}, "tool(delta=1.000000 one=true color=auto* cache=false*)"},
                   {{"--shift", "-x"}, "error: a value is required for '--shift <N>' but none was supplied"},
               });
    // Help writes the optional value as "[=<WHEN>]" and the negatable flag as "--[no-]cache".
    // Positionals have no row here.
    EXPECT_EQ(options_of(cmdline::render_help(dash_tool)),
              "Options:\n"
              "  -c, --color[=<WHEN>]  [default: auto]\n"
              "      --[no-]cache\n"
              "  -s, --shift <N>\n"
              "      --strict <N>\n"
              "  -1\n"
              "  -h, --help            Print help\n");
}

// Reading an id that this level never declared throws UnknownArgumentId from every reader. A
// declared id that was already taken just gives nullopt.
TEST(UnknownId, ReadingAnIdTheLevelLacksThrows) {
    auto result = parse_words(global_tool, {"run", "-v"});
    ASSERT_TRUE(result);
    // A reference, so the takes below change result itself.
    MatchedValues& top = *result;
    EXPECT_EQ(top.take_one("verbose"), Value{true});
    EXPECT_EQ(top.take_one("verbose"), std::nullopt);  // known, only taken
    EXPECT_THROW((void)top.take_one("no-such-id"), cmdline::UnknownArgumentId);
    EXPECT_THROW((void)top.take_all("no-such-id"), cmdline::UnknownArgumentId);
    EXPECT_THROW((void)top.contains("no-such-id"), cmdline::UnknownArgumentId);
    EXPECT_THROW((void)top.source("no-such-id"), cmdline::UnknownArgumentId);
    EXPECT_THROW((void)top.take_as<Port>("no-such-id"), cmdline::UnknownArgumentId);
    // take_subcommand hands out the matched subcommand with its own values, which the next lines
    // read.
    std::optional<cmdline::MatchedSubcommand> run = top.take_subcommand();
    ASSERT_TRUE(run);
    // A global is read where it is declared, not at the levels that accept it.
    try {
        (void)run->values.take_one("config");
        FAIL() << "no exception";
    } catch (const cmdline::UnknownArgumentId& error) {
        // The exception's text names both the command and the id.
        EXPECT_STREQ(error.what(), "the command 'run' has no argument 'config'");
    }
    // Values built by hand know no definition and check nothing.
    MatchedValues by_hand;
    EXPECT_EQ(by_hand.take_one("anything"), std::nullopt);
}

// Each row declares one faulty argument 'a'. check_definition reports the fault, prefixed with the
// command path and the argument's id.
TEST(Definition, FeatureInconsistenciesAreFound) {
    static constexpr std::string_view unknown[] = {"nobody"};
    static constexpr std::string_view itself[] = {"a"};
    static constexpr std::string_view other[] = {"n"};
    static constexpr cmdline::DefaultIf unknown_other[] = {{.other = "nobody", .value = "1"}};
    static constexpr cmdline::DefaultIf bad_equals[] = {{.other = "n", .equals = "x", .value = "1"}};
    static constexpr cmdline::DefaultIf bad_value[] = {{.other = "n", .value = "x"}};
    struct Row {
        Argument argument;
        std::string_view problem;
    };
    const Row rows[] = {
        {{.id = "a", .long_name = "a", .value_name = "A", .count = true}, "counts its occurrences but is not a flag"},
        {{.id = "a", .long_name = "a", .kind = ValueKind::flag(), .arity = Arity::repeated},
         "is a repeated flag (a flag counts its occurrences instead)"},
        {{.id = "a", .value_name = "A", .arity = Arity::repeated}, "is repeated but positional"},
        {{.id = "a", .long_name = "a", .value_name = "A", .delimiter = ','}, "has a delimiter but is not repeated"},
        {{.id = "a", .value_name = "A", .global = true}, "is global but positional"},
        {{.id = "a", .long_name = "a", .kind = ValueKind::flag(), .env = "A"},
         "is a flag with an environment variable"},
        {{.id = "a", .long_name = "a", .kind = ValueKind::flag(), .allow_negative_numbers = true},
         "is a flag that allows negative numbers"},
        {{.id = "a", .long_name = "a", .kind = ValueKind::flag(), .bare_value = "x"},
         "has a bare value but takes no optional value"},
        {{.id = "a", .long_name = "a", .value_name = "A", .arity = Arity::repeated, .bare_value = "x"},
         "has a bare value but is not single"},
        {{.id = "a", .long_name = "a", .value_name = "A", .kind = ValueKind::unsigned64(), .bare_value = "x"},
         "has a bare value that its kind refuses"},
        {{.id = "a", .long_name = "a", .value_name = "A", .negatable = true},
         "is negatable but not a plain flag with a long name"},
        {{.id = "a", .short_name = 'a', .kind = ValueKind::flag(), .negatable = true},
         "is negatable but not a plain flag with a long name"},
        {{.id = "a", .long_name = "n", .kind = ValueKind::flag(), .negatable = true},
         "is negatable and its negation repeats the long name '--no-n'"},
        {{.id = "a", .long_name = "a", .value_name = "A", .requires_arguments = unknown},
         "requires the unknown argument 'nobody'"},
        {{.id = "a", .long_name = "a", .value_name = "A", .conflicts_with = itself}, "conflicts with itself"},
        {{.id = "a", .long_name = "a", .value_name = "A", .required_unless = unknown},
         "is required unless the unknown argument 'nobody'"},
        {{.id = "a", .long_name = "a", .value_name = "A", .required = true, .required_unless = other},
         "is required and required unless another is given"},
        {{.id = "a", .long_name = "a", .value_name = "A", .default_if = unknown_other},
         "has a default that depends on the unknown argument 'nobody'"},
        {{.id = "a", .long_name = "a", .value_name = "A", .default_if = bad_equals},
         "has a default that depends on a value that the kind of 'n' refuses"},
        {{.id = "a", .long_name = "a", .value_name = "A", .kind = ValueKind::unsigned64(), .default_if = bad_value},
         "has a conditional default that its kind refuses"},
        {{.id = "a", .long_name = "a", .value_name = "A", .kind = {cmdline::ValueType::custom}},
         "has a custom kind without a check"},
        {{.id = "a", .long_name = "a", .value_name = "A", .kind = ValueKind::unsigned64(), .show_range = true},
         "shows a range but its kind has none"},
    };
    for (const Row& row : rows) {
        // SCOPED_TRACE labels any failure in this pass with the row's problem text.
        SCOPED_TRACE(row.problem);
        // The other argument that rules may name, with a long name "no-n" that a negation may repeat.
        const Argument arguments[] = {
            row.argument,
            {.id = "n", .long_name = "no-n", .value_name = "N", .kind = ValueKind::unsigned64()},
        };
        const Command command{.name = "root", .arguments = arguments};
        // Each row expects exactly "root argument 'a' " followed by the row's problem.
        EXPECT_EQ(cmdline::check_definition(command), "root argument 'a' " + std::string(row.problem));
    }
}

// A global's names are reserved in every subcommand below it, so sub's short 'v' clashes with
// verbose's.
TEST(Definition, NamesOfGlobalsAboveAreTaken) {
    static constexpr Argument below[] = {{.id = "mine", .short_name = 'v', .kind = ValueKind::flag()}};
    static constexpr Command subcommands[] = {{.name = "sub", .arguments = below}};
    static constexpr Argument above[] = {
        {.id = "verbose", .long_name = "verbose", .short_name = 'v', .kind = ValueKind::flag(), .global = true}};
    static constexpr Command root{.name = "root", .arguments = above, .subcommands = subcommands};
    EXPECT_EQ(cmdline::check_definition(root),
              "root sub argument 'mine' takes a name of the global option 'verbose' above");
    // The fixtures used above pass the check, which returns nullopt when it finds nothing.
    EXPECT_EQ(cmdline::check_definition(global_tool), std::nullopt);
    EXPECT_EQ(cmdline::check_definition(number_tool), std::nullopt);
}

}  // namespace

// A variable's value is held to the argument's choices like a typed word, and
// its refusal names the variable and the choices.
TEST(Environment, ValueMustBeOneOfTheChoices) {
    // Choices are matched against a variable's value just as against a typed word. The refusal
    // lists the possible values in declaration order.
    static constexpr cmdline::Choice modes[] = {{"fast"}, {"safe"}};
    static constexpr Argument arguments[] = {
        {.id = "mode", .long_name = "mode", .value_name = "MODE", .choices = modes, .env = "TOOL_MODE"}};
    static constexpr Command tool{.name = "tool", .arguments = arguments};
    EXPECT_EQ(outcome(tool, {}, {{"TOOL_MODE", "safe"}}), "tool(mode=safe)");
    EXPECT_EQ(outcome(tool, {}, {{"TOOL_MODE", "quick"}}),
              "error: invalid value 'quick' in the environment variable 'TOOL_MODE' for '--mode <MODE>': possible "
              "values: fast, safe");
}
