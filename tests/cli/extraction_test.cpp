// Building records from matched values made by hand, the table of canonical
// names, and the equality of records.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.hpp"
#include "cli/textual_form.hpp"
#include "cmdline/internal/matched_values_filler.hpp"
#include "cmdline/matched_values.hpp"
#include "support.hpp"

namespace {

using cli::Commands;
using cli::LiveCommands;
using cmdline::MatchedValue;
using cmdline::MatchedValues;
using cmdline::Value;
using cmdline::ValueSource;

// Each helper makes one matched value under `id`, whose Value holds a string_view, bool, uint64_t
// or int64_t as the field's type needs. flag marks its value as a default; the others mark theirs
// as from the command line.
MatchedValue text(std::string_view id, std::string_view word) { return {id, Value{word}, ValueSource::command_line}; }
MatchedValue flag(std::string_view id, bool set) { return {id, Value{set}, ValueSource::default_value}; }
MatchedValue u64(std::string_view id, std::uint64_t number) { return {id, Value{number}, ValueSource::command_line}; }
MatchedValue i64(std::string_view id, std::int64_t number) { return {id, Value{number}, ValueSource::command_line}; }

using Filler = cmdline::detail::MatchedValuesFiller;

// Values are added in the order given, so repeated ids such as "message" or "summary" reach the
// record in that order.
MatchedValues values_of(const std::vector<MatchedValue>& values) {
    MatchedValues matched;
    for (const MatchedValue& value : values) Filler::add(matched, value);
    return matched;
}

// A level that chose the subcommand `name` with `values`.
MatchedValues choosing(std::string_view name, MatchedValues values) {
    // Nests `values` under the chosen `name`, the shape from_matches reads one level at a time.
    // Nesting choosing inside choosing builds "live" together with its subcommand.
    MatchedValues level;
    Filler::set_subcommand(level, name, std::move(values));
    return level;
}

template <class T>
std::string outcome_of(const cmdline::Result<T>& result) {
    // A failure becomes "!kind: message", so each row can expect either a record or an error as a
    // single string.
    if (!result) {
        return "!" + std::string(cmdline::kind_name(result.error().kind)) + ": " + result.error().message;
    }
    return cli::textual_form(*result);
}

// The message is followed by the id of the missing field, as missing_field builds it.
constexpr std::string_view missing = "!missing-required-argument: the following required argument was not provided: ";

std::string missing_field(std::string_view id) { return std::string(missing) + std::string(id); }

struct Row {
    std::string_view name;             // the chosen subcommand
    std::vector<MatchedValue> values;  // its own matched values
    std::string expected;              // textual form, or "!kind: message"
};

// `extract` receives a level that has chosen row.name with row.values, and its outcome is compared
// as text.
void check(const std::vector<Row>& rows, auto extract) {
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name));
        MatchedValues level = choosing(row.name, values_of(row.values));
        EXPECT_EQ(outcome_of(extract(level)), row.expected);
    }
}

// The report names the first field, in declaration order, that has no value, even when later
// fields are given. "stop" with only "id" misses "all", while "all" alone gives id None, so "id"
// may be absent but "all" may not.
TEST(Extraction, CommandsFromMatchedValues) {
    // A bool field needs a matched value of its own, as "doctor" shows by missing "fix". A value
    // of the wrong kind counts as missing: "online" given as text is still reported. Repeated
    // "message" values keep their order, and other fields sit between them in the given values.
    // Aliases, "help" and the live-only "start" are unknown here.
    check(
        {
            {"whoami", {}, "Whoami"},
            {"stop", {text("id", "myid")}, missing_field("all")},
            {"stop", {flag("all", false)}, "Stop { id: None, all: false }"},
            {"doctor", {}, missing_field("fix")},
            {"list", {text("online", "yes")}, missing_field("online")},
            // A default-only text is required of the matched values too.
            {"setup", {text("id", "x")}, missing_field("mode")},
            // The first missing field in declaration order is named.
            {"_echo-commune", {text("self_id", "s")}, missing_field("session_uuid")},
            {"_echo-commune", {text("session_uuid", "u"), text("self_id", "s")}, missing_field("psyche_id")},
            {"_psyche-wrapper",
             {text("session_name", "s"), u64("period", 1), text("self_id", "me")},
             missing_field("gen")},
            {"_psyche-wrapper",
             {text("session_name", "s"), i64("gen", 7), u64("period", 1), text("self_id", "me")},
             R"(PsycheWrapper { self_id: "me", period: 1, gen: 7, session_name: "s" })"},
            {"poll",
             {text("id", "me"), text("mode", "listen"), flag("setup", true), flag("live", false), flag("psyche", false),
              flag("once", false)},
             missing_field("timeout")},
            {"poll",
             {text("id", "me"), text("mode", "m"), flag("setup", false), flag("live", true), flag("psyche", false),
              u64("timeout", 500), flag("once", true)},
             R"(Poll { id: "me", mode: "m", setup: false, live: true, psyche: false, timeout: 500, session_id: None, pulse_interval: None, once: true })"},
            {"send", {flag("deferred", true)}, missing_field("target")},
            {"send", {text("target", "t"), text("from", "f")}, missing_field("deferred")},
            {"new-alarm", {}, missing_field("self_id")},
            {"new-alarm", {text("self_id", "me")}, missing_field("time_spec")},
            {"new-alarm",
             {text("self_id", "me"), text("time_spec", "10m")},
             R"(NewAlarm { self_id: "me", time_spec: "10m", message_file: None, message: [] })"},
            {"new-alarm",
             {text("message", "wake"), text("time_spec", "10m"), text("message_file", "f"), text("message", "up"),
              text("self_id", "me")},
             R"(NewAlarm { self_id: "me", time_spec: "10m", message_file: Some("f"), message: ["wake", "up"] })"},
            {"signoff", {text("id", "me")}, R"(Signoff { id: "me", has_psyche: None })"},
            {"reply", {text("my_id", "me")}, missing_field("sender")},
            {"live", {}, "!missing-subcommand: a subcommand is required but one was not provided"},
            {"nope", {}, "!unknown-subcommand: the subcommand 'nope' wasn't recognized"},
            // Only canonical names are compared; the parser reports aliases by them.
            {"deliver", {text("target", "t")}, "!unknown-subcommand: the subcommand 'deliver' wasn't recognized"},
            {"help", {}, "!unknown-subcommand: the subcommand 'help' wasn't recognized"},
            {"start", {text("id", "x")}, "!unknown-subcommand: the subcommand 'start' wasn't recognized"},
        },
        [](MatchedValues& level) { return Commands::from_matches(level); });
}

TEST(Extraction, LiveCommandsFromMatchedValues) {
    // At this level "fork" misses "src" before "new_id", repeated "summary" values keep the order
    // given, ["b", "a"], and "pulse_wait" with an underscore, or the top-level "setup", is
    // unknown.
    check(
        {
            {"list", {}, "List"},
            {"fork", {}, missing_field("src")},
            {"fork", {text("src", "a")}, missing_field("new_id")},
            {"fork", {text("new_id", "b"), text("src", "a")}, R"(Fork { src: "a", new_id: "b", period: None })"},
            {"stop", {}, missing_field("all")},
            {"pulse-wait", {}, missing_field("seconds")},
            {"signoff", {text("id", "me")}, R"(Signoff { id: "me", has_psyche: None, message: None })"},
            {"amend-signoff", {text("self_id", "me")}, R"(AmendSignoff { self_id: "me", message: [] })"},
            {"context-save",
             {text("summary", "b"), text("self_id", "me"), text("summary", "a")},
             R"(ContextSave { self_id: "me", summary: ["b", "a"] })"},
            {"pulse_wait", {}, "!unknown-subcommand: the subcommand 'pulse_wait' wasn't recognized"},
            {"setup", {}, "!unknown-subcommand: the subcommand 'setup' wasn't recognized"},
        },
        [](MatchedValues& level) { return LiveCommands::from_matches(level); });
}

TEST(Extraction, NothingChosen) {
    // An empty MatchedValues has chosen nothing, which both levels report as a missing subcommand.
    MatchedValues top;
    EXPECT_EQ(outcome_of(Commands::from_matches(top)),
              "!missing-subcommand: a subcommand is required but one was not provided");
    MatchedValues live;
    EXPECT_EQ(outcome_of(LiveCommands::from_matches(live)),
              "!missing-subcommand: a subcommand is required but one was not provided");
}

// A failure beneath "live" is the failure of the whole, unchanged.
TEST(Extraction, LiveFailurePassesThrough) {
    // Two nested levels: "live" chose "fork", whose missing "new_id" is reported with no mention
    // of "live".
    MatchedValues level = choosing("live", choosing("fork", values_of({text("src", "a")})));
    EXPECT_EQ(outcome_of(Commands::from_matches(level)), missing_field("new_id"));

    // "period" given as the u64 9 appears as Some(9), so it is an optional field of Start.
    MatchedValues good = choosing("live", choosing("start", values_of({text("id", "waffle"), u64("period", 9)})));
    EXPECT_EQ(outcome_of(Commands::from_matches(good)), R"(Live { command: Start { id: "waffle", period: Some(9) } })");
}

TEST(Extraction, Cli) {
    MatchedValues none;
    // Unlike Commands, Cli treats no choice as an absent command instead of an error.
    EXPECT_EQ(outcome_of(cli::Cli::from_matches(none)), "Cli { command: None }");

    // Names outside the table of records leave the command absent instead of failing.
    for (const std::string_view name : {"help", "deliver", "nope"}) {
        SCOPED_TRACE(std::string(name));
        // These names reach from_matches with no values of their own.
        MatchedValues level = choosing(name, {});
        EXPECT_EQ(outcome_of(cli::Cli::from_matches(level)), "Cli { command: None }");
    }

    MatchedValues whoami = choosing("whoami", {});
    EXPECT_EQ(outcome_of(cli::Cli::from_matches(whoami)), "Cli { command: Some(Whoami) }");

    // The extraction's own message, not yet completed with a usage line.
    MatchedValues stop = choosing("stop", values_of({text("id", "x")}));
    // Cli::from_matches passes the failure of Commands through, in the same form as the extraction
    // rows above.
    EXPECT_EQ(outcome_of(cli::Cli::from_matches(stop)), missing_field("all"));
}

TEST(SubcommandNames, CanonicalNamesOnly) {
    const auto& canonical = cli_tests::top_level_names;
    // The count is asserted so that the loop below covers every name that the definition test
    // expects.
    ASSERT_EQ(canonical.size(), 28u);
    for (const std::string_view name : canonical) {
        EXPECT_TRUE(Commands::is_subcommand_name(name)) << name;
    }
    // Matching is exact. Aliases, "help", a wrong case, the empty text, live-only names, a
    // trailing space, a dash or an underscore out of place, and the prefix "sen" of "send" are all
    // refused.
    for (const std::string_view name : {"deliver", "ask", "help", "Setup", "", "start", "pulse-wait", "setup ",
                                        "psyche-wrapper", "_psyche_wrapper", "sen"}) {
        EXPECT_FALSE(Commands::is_subcommand_name(name)) << '"' << name << '"';
    }
}

// A parse failure is recorded as a test failure and yields a default Cli, so the comparison still
// runs and the remaining cases are still checked.
cli::Cli parsed(const cli_tests::Words& words) {
    auto result = cli_tests::parse(words);
    if (!result) {
        ADD_FAILURE() << cli_tests::trace_of(words) << ": " << result.error().message;
        return {};
    }
    return std::move(result).value();
}

TEST(Equality, RecordsCompareByValue) {
    EXPECT_EQ(parsed({"stop", "myid", "--all"}), parsed({"stop", "myid", "--all"}));
    EXPECT_NE(parsed({"stop", "myid", "--all"}), parsed({"stop", "myid"}));
    EXPECT_NE(parsed({"stop", "myid", "--all"}), parsed({"stop", "other", "--all"}));
    EXPECT_NE(parsed({"stop", "myid"}), parsed({"stop"}));
    // An alias gives the very record of its canonical name.
    EXPECT_EQ(parsed({"deliver", "target", "from"}), parsed({"send", "target", "from"}));
    EXPECT_EQ(parsed({"ask", "target"}), parsed({"ring", "target"}));
    // Leaving out the mode and "--timeout" is equal to giving "listen" and 500, so those are the
    // values the parser fills in.
    EXPECT_EQ(parsed({"poll", "myid"}), parsed({"poll", "myid", "listen", "--timeout", "500"}));
    EXPECT_NE(parsed({"poll", "myid"}), parsed({"poll", "myid", "--timeout", "501"}));
    EXPECT_NE(parsed({"poll", "myid"}), parsed({"poll", "myid", "--once"}));
    // "+600" reads the same as "600", and the option may come before the positional word.
    EXPECT_EQ(parsed({"live", "start", "w", "--period", "600"}), parsed({"live", "start", "--period", "+600", "w"}));
    EXPECT_NE(parsed({"live", "start", "w", "--period", "600"}), parsed({"live", "start", "w"}));
    // Two words stay two entries, while "a b" is one entry.
    EXPECT_NE(parsed({"live", "amend-signoff", "t", "a", "b"}), parsed({"live", "amend-signoff", "t", "a b"}));
    // The order of repeated values is part of the record.
    EXPECT_NE(parsed({"live", "context-save", "t", "a", "b"}), parsed({"live", "context-save", "t", "b", "a"}));
    EXPECT_NE(parsed({"new-alarm", "a", "b", "--message-file", "f"}), parsed({"new-alarm", "a", "b"}));
    // Same fields, different variants.
    EXPECT_NE(parsed({"_spine-wrapper", "a", "b"}), parsed({"_touch-wrapper", "a", "b"}));
    EXPECT_NE(parsed({"signoff", "a"}), parsed({"stash", "a"}));
    // The top-level "stop" and "live stop" give different records.
    EXPECT_NE(parsed({"stop"}), parsed({"live", "stop"}));

    // Poll's fields in aggregate order are id, mode, setup, live, psyche, timeout, session_id,
    // pulse_interval and once, the order its textual form shows.
    EXPECT_EQ((Commands::Poll{"a", "b", true, false, true, 1, "s", 2, false}),
              (Commands::Poll{"a", "b", true, false, true, 1, "s", 2, false}));
    // The two differ only in pulse_interval: 2 against none.
    EXPECT_NE((Commands::Poll{"a", "b", true, false, true, 1, "s", 2, false}),
              (Commands::Poll{"a", "b", true, false, true, 1, "s", std::nullopt, false}));
    EXPECT_EQ(Commands::Whoami{}, Commands::Whoami{});
}

}  // namespace
