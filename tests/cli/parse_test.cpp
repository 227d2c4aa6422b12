// Command lines of vesk and what they parse to: the textual form of the
// chosen command, or the kind of the failure.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support.hpp"
#include "tip_lines.hpp"

namespace {

using cli_tests::Words;

// One command line and its expected outcome: a success is the chosen command's textual form, while
// a failure is "!" followed by the failure kind, e.g. "!missing-required-argument".
struct Row {
    Words words;                // after "vesk"
    std::string_view expected;  // the command's textual form, or "!" and the failure kind
    // Left empty when a row checks only the kind; when set, it must occur somewhere in the failure
    // message.
    std::string_view detail{};  // a failure only: a text that its message holds
};

void check(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(cli_tests::trace_of(row.words));
        // The words are parsed as if they followed the program name.
        const auto result = cli_tests::parse(row.words);
        // outcome renders the result in the same form as the expected column, so one comparison
        // covers both successes and failure kinds.
        EXPECT_EQ(cli_tests::outcome(result), row.expected);
        // The detail is checked only when the parse failed; an unexpected success already fails
        // the comparison above, and error() would not be valid on it.
        if (!row.detail.empty() && !result) {
            EXPECT_NE(result.error().message.find(row.detail), std::string::npos)
                << "the message lacks \"" << row.detail << "\":\n"
                << result.error().message;
        }
    }
}

// Options may come before, between or after positionals (the --once row mixes all three), defaults
// fill absent values (mode "listen", timeout 500), and aliases parse to their target's form:
// deliver to Send, ask to Ring.
TEST(Parse, MessagingCommands) {
    check({
        {{"setup", "testid"}, R"(Setup { id: "testid", mode: "listen" })"},
        {{"setup", "testid", "wait"}, R"(Setup { id: "testid", mode: "wait" })"},
        {{"setup"}, "!missing-required-argument"},
        {{"poll", "myid"},
         R"(Poll { id: "myid", mode: "listen", setup: false, live: false, psyche: false, timeout: 500, session_id: None, pulse_interval: None, once: false })"},
        {{"poll", "myid", "listen", "--setup", "--live", "--psyche"},
         R"(Poll { id: "myid", mode: "listen", setup: true, live: true, psyche: true, timeout: 500, session_id: None, pulse_interval: None, once: false })"},
        {{"poll", "--once", "--session-id", "abc-123-uuid", "myid", "--pulse-interval", "30", "--timeout", "7", "x"},
         R"(Poll { id: "myid", mode: "x", setup: false, live: false, psyche: false, timeout: 7, session_id: Some("abc-123-uuid"), pulse_interval: Some(30), once: true })"},
        {{"poll"}, "!missing-required-argument"},
        {{"send", "target"}, R"(Send { target: "target", from: None, reply_to: None, deferred: false })"},
        {{"send", "target", "from", "--deferred"},
         R"(Send { target: "target", from: Some("from"), reply_to: None, deferred: true })"},
        {{"send", "--reply-to", "sender", "target"},
         R"(Send { target: "target", from: None, reply_to: Some("sender"), deferred: false })"},
        {{"deliver", "target", "from"},
         R"(Send { target: "target", from: Some("from"), reply_to: None, deferred: false })"},
        {{"send", "target", "from", "third"}, "!unexpected-argument", "'third'"},
        {{"send"}, "!missing-required-argument"},
        {{"send", "target", "--reply-to"}, "!invalid-value"},
        {{"ring", "target", "from"}, R"(Ring { target: "target", from: Some("from") })"},
        {{"ask", "target", "from"}, R"(Ring { target: "target", from: Some("from") })"},
        {{"ask", "target"}, R"(Ring { target: "target", from: None })"},
        {{"ring"}, "!missing-required-argument"},
        {{"list"}, "List { online: false }"},
        {{"list", "--online"}, "List { online: true }"},
        {{"whoami"}, "Whoami"},
        {{"whoami", "x"}, "!unexpected-argument"},
        {{"stop"}, "Stop { id: None, all: false }"},
        {{"stop", "--all"}, "Stop { id: None, all: true }"},
        {{"stop", "myid", "--all"}, R"(Stop { id: Some("myid"), all: true })"},
        {{"stop", "a", "b"}, "!unexpected-argument"},
        {{"stop", "--every"}, "!unexpected-argument"},
        // Hidden and deprecated, yet parsed like the listed ones.
        {{"reply", "sender", "myid"}, R"(Reply { sender: "sender", my_id: Some("myid") })"},
        {{"reply", "sender"}, R"(Reply { sender: "sender", my_id: None })"},
        {{"reply"}, "!missing-required-argument"},
    });
}

// An empty word still fills an optional positional (reboot "" gives Some("")), flags refuse an
// attached "=value", and a missing new-alarm time names <TIME_SPEC> in its message.
TEST(Parse, MaintenanceCommands) {
    check({
        {{"cleanup-session"}, "CleanupSession { session_id: None }"},
        {{"cleanup-session", "sess123"}, R"(CleanupSession { session_id: Some("sess123") })"},
        {{"cleanup-session", "a", "b"}, "!unexpected-argument"},
        {{"krv-setup"}, "KrvSetup"},
        {{"krv-setup", "x"}, "!unexpected-argument"},
        {{"reboot"}, "Reboot { id: None }"},
        {{"reboot", "myid"}, R"(Reboot { id: Some("myid") })"},
        {{"reboot", ""}, R"(Reboot { id: Some("") })"},
        {{"reboot", "a", "b"}, "!unexpected-argument"},
        // Where no subcommand is expected, "help" and subcommand names are plain words.
        {{"reboot", "help"}, R"(Reboot { id: Some("help") })"},
        {{"send", "live", "setup"}, R"(Send { target: "live", from: Some("setup"), reply_to: None, deferred: false })"},
        {{"signoff", "myid"}, R"(Signoff { id: "myid", has_psyche: None })"},
        {{"signoff", "myid", "has_psyche"}, R"(Signoff { id: "myid", has_psyche: Some("has_psyche") })"},
        {{"signoff"}, "!missing-required-argument"},
        {{"signoff", "a", "b", "c"}, "!unexpected-argument"},
        {{"stash", "myid"}, R"(Stash { id: "myid", has_psyche: None })"},
        {{"stash", "myid", "has_psyche"}, R"(Stash { id: "myid", has_psyche: Some("has_psyche") })"},
        {{"stash"}, "!missing-required-argument"},
        {{"session-resume"}, "SessionResume"},
        {{"session-resume", "x"}, "!unexpected-argument"},
        {{"plugin-session-start"}, "PluginSessionStart"},
        {{"plugin-session-start", "x"}, "!unexpected-argument"},
        {{"doctor"}, "Doctor { fix: false }"},
        {{"doctor", "--fix"}, "Doctor { fix: true }"},
        {{"doctor", "--fix=yes"}, "!unexpected-argument"},
        {{"doctor", "x"}, "!unexpected-argument"},
        {{"new-alarm", "me", "10m"},
         R"(NewAlarm { self_id: "me", time_spec: "10m", message_file: None, message: [] })"},
        {{"new-alarm", "me"}, "!missing-required-argument", "<TIME_SPEC>"},
    });
}

// Hook commands take no words at all, and the underscore wrappers take fixed positional counts;
// gen accepts 4294967295, the largest unsigned 32-bit value.
TEST(Parse, HookAndWrapperCommands) {
    check({
        {{"hook-subagent-start"}, "HookSubagentStart"},
        {{"hook-subagent-stop"}, "HookSubagentStop"},
        {{"hook-check"}, "HookCheck"},
        {{"hook-idle"}, "HookIdle"},
        {{"hook-prompt"}, "HookPrompt"},
        {{"hook-check", "x"}, "!unexpected-argument"},
        {{"hook-subagent-start", "{}"}, "!unexpected-argument"},
        {{"hook-prompt", "--json"}, "!unexpected-argument"},
        {{"list-working"}, "ListWorking { self_id: None }"},
        {{"list-working", "myid"}, R"(ListWorking { self_id: Some("myid") })"},
        {{"list-working", "a", "b"}, "!unexpected-argument"},
        {{"_psyche-wrapper", "myid", "0", "4294967295", "sess123"},
         R"(PsycheWrapper { self_id: "myid", period: 0, gen: 4294967295, session_name: "sess123" })"},
        {{"_psyche-wrapper", "myid", "1", "2"}, "!missing-required-argument"},
        {{"_psyche-wrapper", "myid", "1", "2", "s", "x"}, "!unexpected-argument"},
        {{"_spine-wrapper", "spine", "touch"}, R"(SpineWrapper { spine_id: "spine", touch_id: "touch" })"},
        {{"_spine-wrapper", "spine"}, "!missing-required-argument"},
        {{"_touch-wrapper", "spine", "touch"}, R"(TouchWrapper { spine_id: "spine", touch_id: "touch" })"},
        {{"_touch-wrapper", "spine"}, "!missing-required-argument"},
        {{"_touch-wrapper", "a", "b", "c"}, "!unexpected-argument"},
        {{"_echo-commune", "uuid", "self", "psyche"},
         R"(EchoCommune { session_uuid: "uuid", self_id: "self", psyche_id: "psyche" })"},
        {{"_echo-commune", "uuid", "self"}, "!missing-required-argument"},
    });
}

// A short option's value may follow it as the next word or be attached to it ("-mdone"), and a
// word holding a space ("bye now") stays one value; period 0 is accepted.
TEST(Parse, LiveCommands) {
    check({
        {{"live", "start", "waffle"}, R"(Live { command: Start { id: "waffle", period: None } })"},
        {{"live", "start", "waffle", "--period", "600"},
         R"(Live { command: Start { id: "waffle", period: Some(600) } })"},
        {{"live", "start", "--period", "0", "waffle"}, R"(Live { command: Start { id: "waffle", period: Some(0) } })"},
        {{"live", "start"}, "!missing-required-argument"},
        {{"live", "start", "a", "b"}, "!unexpected-argument"},
        {{"live", "start", "help"}, R"(Live { command: Start { id: "help", period: None } })"},
        {{"live", "start", "waffle", "--period"}, "!invalid-value"},
        {{"live", "stop"}, "Live { command: Stop { id: None, all: false } }"},
        {{"live", "stop", "--all"}, "Live { command: Stop { id: None, all: true } }"},
        {{"live", "stop", "myid", "--all"}, R"(Live { command: Stop { id: Some("myid"), all: true } })"},
        {{"live", "stop", "a", "b"}, "!unexpected-argument"},
        {{"live", "list"}, "Live { command: List }"},
        {{"live", "list", "extra"}, "!unexpected-argument"},
        {{"live", "commune"}, "Live { command: Commune { self_id: None } }"},
        {{"live", "commune", "selfid"}, R"(Live { command: Commune { self_id: Some("selfid") } })"},
        {{"live", "commune", "a", "b"}, "!unexpected-argument"},
        {{"live", "pulse-wait", "120"}, "Live { command: PulseWait { seconds: 120 } }"},
        {{"live", "pulse-wait"}, "!missing-required-argument"},
        {{"live", "pulse-wait", "abc"}, "!value-validation", "invalid digit found in string"},
        {{"live", "pulse-wait", "1.5"}, "!value-validation", "'1.5'"},
        {{"live", "list-psyches"}, "Live { command: ListPsyches }"},
        {{"live", "list-psyches", "x"}, "!unexpected-argument"},
        {{"live", "context-save", "selfid"}, R"(Live { command: ContextSave { self_id: "selfid", summary: [] } })"},
        {{"live", "context-save"}, "!missing-required-argument"},
        {{"live", "psyche-download"}, "Live { command: PsycheDownload { self_id: None } }"},
        {{"live", "psyche-download", "selfid"}, R"(Live { command: PsycheDownload { self_id: Some("selfid") } })"},
        {{"live", "clear-psyche"}, "Live { command: ClearPsyche { self_id: None } }"},
        {{"live", "clear-psyche", "selfid"}, R"(Live { command: ClearPsyche { self_id: Some("selfid") } })"},
        {{"live", "clear-psyche", "a", "b"}, "!unexpected-argument"},
        {{"live", "revive", "myid", "--period", "300"},
         R"(Live { command: Revive { id: "myid", period: Some(300) } })"},
        {{"live", "revive", "myid"}, R"(Live { command: Revive { id: "myid", period: None } })"},
        {{"live", "revive"}, "!missing-required-argument"},
        {{"live", "boot-spine", "myid"}, R"(Live { command: BootSpine { id: "myid" } })"},
        {{"live", "boot-spine"}, "!missing-required-argument"},
        {{"live", "boot-spine", "a", "b"}, "!unexpected-argument"},
        {{"live", "signoff", "tovan"}, R"(Live { command: Signoff { id: "tovan", has_psyche: None, message: None } })"},
        {{"live", "signoff", "tovan", "yes", "-m", "done"},
         R"(Live { command: Signoff { id: "tovan", has_psyche: Some("yes"), message: Some("done") } })"},
        {{"live", "signoff", "tovan", "yes", "--message", "done"},
         R"(Live { command: Signoff { id: "tovan", has_psyche: Some("yes"), message: Some("done") } })"},
        {{"live", "signoff", "tovan", "-mdone"},
         R"(Live { command: Signoff { id: "tovan", has_psyche: None, message: Some("done") } })"},
        {{"live", "signoff", "-m", "bye now", "tovan"},
         R"(Live { command: Signoff { id: "tovan", has_psyche: None, message: Some("bye now") } })"},
        {{"live", "signoff", "tovan", "-m"}, "!invalid-value"},
        {{"live", "signoff", "tovan", "--message"}, "!invalid-value"},
        {{"live", "signoff"}, "!missing-required-argument"},
        {{"live", "signoff", "a", "b", "c"}, "!unexpected-argument"},
        {{"live", "amend-signoff", "tovan"}, R"(Live { command: AmendSignoff { self_id: "tovan", message: [] } })"},
        {{"live", "amend-signoff"}, "!missing-required-argument"},
        {{"live", "fork", "a", "b"}, R"(Live { command: Fork { src: "a", new_id: "b", period: None } })"},
        {{"live", "fork", "a", "b", "--period", "5"},
         R"(Live { command: Fork { src: "a", new_id: "b", period: Some(5) } })"},
        {{"live", "fork", "a"}, "!missing-required-argument", "<NEW_ID>"},
        {{"live", "fork", "a", "b", "c"}, "!unexpected-argument"},
        {{"live", "pick-spec"}, "Live { command: PickSpec { resolve: None } }"},
        {{"live", "pick-spec", "--resolve", "name"}, R"(Live { command: PickSpec { resolve: Some("name") } })"},
        {{"live", "pick-spec", "--resolve"}, "!invalid-value"},
        {{"live", "pick-spec", "name"}, "!unexpected-argument"},
    });
}

// The words of a top-level or "live" position that name no subcommand, and
// the requests for help and version.
TEST(Parse, SubcommandNamesHelpAndVersion) {
    // Subcommand names match exactly: case, prefixes ("sen"), underscores for hyphens and
    // top-level names under "live" are all unknown. Help is taken at any level, but version only
    // at the top level; after a subcommand it is an unexpected argument.
    check({
        {{}, "!help-on-empty"},
        {{"live"}, "!help-on-empty"},
        {{"foobar"}, "!unknown-subcommand", "'foobar'"},
        {{"Setup"}, "!unknown-subcommand"},
        {{"sen"}, "!unknown-subcommand"},
        {{"_psyche_wrapper"}, "!unknown-subcommand"},
        {{"--foobar"}, "!unexpected-argument"},
        {{"live", "pulse_wait"}, "!unknown-subcommand"},
        {{"live", "PulseWait"}, "!unknown-subcommand"},
        {{"live", "pulse"}, "!unknown-subcommand"},
        {{"live", "deliver"}, "!unknown-subcommand"},
        {{"live", "setup"}, "!unknown-subcommand"},
        {{"live", "--all"}, "!unexpected-argument"},
        {{"help"}, "!help-requested"},
        {{"help", "send"}, "!help-requested"},
        {{"help", "live", "start"}, "!help-requested"},
        {{"-h"}, "!help-requested"},
        {{"--help"}, "!help-requested"},
        {{"live", "-h"}, "!help-requested"},
        {{"live", "help"}, "!help-requested"},
        {{"live", "help", "fork"}, "!help-requested"},
        {{"setup", "-h"}, "!help-requested"},
        {{"live", "start", "--help"}, "!help-requested"},
        {{"stash", "--help"}, "!help-requested"},
        {{"--version"}, "!version-requested"},
        {{"-V"}, "!version-requested"},
        {{"setup", "--version"}, "!unexpected-argument"},
        {{"setup", "x", "-V"}, "!unexpected-argument"},
        {{"live", "--version"}, "!unexpected-argument"},
        {{"live", "start", "waffle", "-V"}, "!unexpected-argument"},
    });
}

// Integer fields: the unsigned 64-bit timeout, period and seconds, and the
// 32-bit gen read as a signed number and then checked against its range.
TEST(Parse, IntegerBoundariesAndSigns) {
    // "+5" is accepted and "0x10" is not, with the option named in the message. A word starting
    // with a dash is read as an option, so "--timeout -1" leaves the option without a value; after
    // "--" the word reaches the number parser, which refuses the sign. For gen, 4294967296 passes
    // the signed reading and fails the range check, while 9223372036854775808 (2^63) fails the
    // reading itself; "-0" reads as 0. In the row with "--" before the period, -1 lands in the
    // unsigned period and fails as an invalid digit; a lone "-" is not an option, so it reaches
    // gen and fails the same way.
    check({
        {{"poll", "myid", "--timeout", "0"},
         R"(Poll { id: "myid", mode: "listen", setup: false, live: false, psyche: false, timeout: 0, session_id: None, pulse_interval: None, once: false })"},
        {{"poll", "myid", "--timeout", "18446744073709551615"},
         R"(Poll { id: "myid", mode: "listen", setup: false, live: false, psyche: false, timeout: 18446744073709551615, session_id: None, pulse_interval: None, once: false })"},
        {{"poll", "myid", "--timeout", "18446744073709551616"},
         "!value-validation",
         "number too large to fit in target type"},
        {{"poll", "myid", "--timeout", "+5"},
         R"(Poll { id: "myid", mode: "listen", setup: false, live: false, psyche: false, timeout: 5, session_id: None, pulse_interval: None, once: false })"},
        {{"poll", "myid", "--timeout", ""}, "!value-validation", "cannot parse integer from empty string"},
        {{"poll", "myid", "--timeout", "+"}, "!value-validation", "invalid digit found in string"},
        {{"poll", "myid", "--timeout", "0x10"}, "!value-validation", "--timeout"},
        {{"poll", "myid", "--pulse-interval", "1 000"}, "!value-validation", "invalid digit found in string"},
        // A dashed word is taken for an option, so the option is left without its value.
        {{"poll", "myid", "--timeout", "-1"}, "!invalid-value"},
        {{"poll", "myid", "--timeout"}, "!invalid-value"},
        {{"live", "start", "waffle", "--period", "18446744073709551615"},
         R"(Live { command: Start { id: "waffle", period: Some(18446744073709551615) } })"},
        {{"live", "start", "waffle", "--period", "18446744073709551616"},
         "!value-validation",
         "number too large to fit in target type"},
        {{"live", "start", "waffle", "--period", "-5"}, "!invalid-value"},
        {{"live", "pulse-wait", "18446744073709551615"},
         "Live { command: PulseWait { seconds: 18446744073709551615 } }"},
        {{"live", "pulse-wait", "-1"}, "!unexpected-argument"},
        {{"live", "pulse-wait", "--", "-1"}, "!value-validation", "invalid digit found in string"},
        {{"_psyche-wrapper", "myid", "18446744073709551615", "0", "s"},
         R"(PsycheWrapper { self_id: "myid", period: 18446744073709551615, gen: 0, session_name: "s" })"},
        {{"_psyche-wrapper", "myid", "18446744073709551616", "0", "s"},
         "!value-validation",
         "number too large to fit in target type"},
        {{"_psyche-wrapper", "myid", "+5", "+5", "s"},
         R"(PsycheWrapper { self_id: "myid", period: 5, gen: 5, session_name: "s" })"},
        {{"_psyche-wrapper", "myid", "", "0", "s"}, "!value-validation", "cannot parse integer from empty string"},
        {{"_psyche-wrapper", "myid", "0", "", "s"}, "!value-validation", "cannot parse integer from empty string"},
        {{"_psyche-wrapper", "myid", "1", "4294967296", "s"},
         "!value-validation",
         "4294967296 is not in 0..=4294967295"},
        // Past the signed 64-bit reading the first stage refuses, before the range.
        {{"_psyche-wrapper", "myid", "1", "9223372036854775808", "s"},
         "!value-validation",
         "number too large to fit in target type"},
        {{"_psyche-wrapper", "myid", "1", "-1", "s"}, "!unexpected-argument"},
        {{"_psyche-wrapper", "myid", "1", "--", "-1", "s"}, "!value-validation", "-1 is not in 0..=4294967295"},
        {{"_psyche-wrapper", "myid", "1", "--", "-0", "s"},
         R"(PsycheWrapper { self_id: "myid", period: 1, gen: 0, session_name: "s" })"},
        {{"_psyche-wrapper", "myid", "1", "--", "-9223372036854775809", "s"},
         "!value-validation",
         "number too small to fit in target type"},
        {{"_psyche-wrapper", "myid", "--", "-1", "0", "s"}, "!value-validation", "invalid digit found in string"},
        {{"_psyche-wrapper", "myid", "1", "-", "s"}, "!value-validation", "invalid digit found in string"},
    });
}

// The trailing lists of "new-alarm", "live context-save" and "live
// amend-signoff": options are read until the first list word, after which
// every word, dashed or not, is one more element.
TEST(Parse, TrailingListsBeforeAndAfterTheirFirstWord) {
    // Before the first list word, a leading "--" ends the options and is dropped (context-save "--
    // --all" gives ["--all"]), and "-h" still asks for help. After the first word, "--", "-h",
    // "--version" and "--message-file" are all kept as elements. --message-file refuses an empty
    // value in both its separate and its attached form, and it may sit between the required
    // positionals.
    check({
        {{"live", "context-save", "selfid", "summary", "text"},
         R"(Live { command: ContextSave { self_id: "selfid", summary: ["summary", "text"] } })"},
        {{"live", "context-save", "selfid", "note", "--all"},
         R"(Live { command: ContextSave { self_id: "selfid", summary: ["note", "--all"] } })"},
        {{"live", "context-save", "selfid", "--all"}, "!unexpected-argument"},
        {{"live", "context-save", "selfid", "--", "--all"},
         R"(Live { command: ContextSave { self_id: "selfid", summary: ["--all"] } })"},
        {{"live", "context-save", "selfid", "note", "-h", "--version"},
         R"(Live { command: ContextSave { self_id: "selfid", summary: ["note", "-h", "--version"] } })"},
        {{"live", "context-save", "selfid", "-h"}, "!help-requested"},
        {{"live", "context-save", "selfid", "", "two words"},
         R"(Live { command: ContextSave { self_id: "selfid", summary: ["", "two words"] } })"},
        {{"live", "amend-signoff", "tovan", "extra", "work", "done"},
         R"(Live { command: AmendSignoff { self_id: "tovan", message: ["extra", "work", "done"] } })"},
        {{"live", "amend-signoff", "tovan", "extra", "-m", "x"},
         R"(Live { command: AmendSignoff { self_id: "tovan", message: ["extra", "-m", "x"] } })"},
        {{"live", "amend-signoff", "tovan", "-m", "x"}, "!unexpected-argument"},
        {{"new-alarm", "--message-file", "body.txt", "me", "10m", "wake", "up"},
         R"(NewAlarm { self_id: "me", time_spec: "10m", message_file: Some("body.txt"), message: ["wake", "up"] })"},
        {{"new-alarm", "me", "--message-file", "body.txt", "10m", "wake"},
         R"(NewAlarm { self_id: "me", time_spec: "10m", message_file: Some("body.txt"), message: ["wake"] })"},
        {{"new-alarm", "me", "10m", "--message-file", "body.txt", "wake"},
         R"(NewAlarm { self_id: "me", time_spec: "10m", message_file: Some("body.txt"), message: ["wake"] })"},
        {{"new-alarm", "me", "10m", "wake", "--message-file", "body.txt"},
         R"(NewAlarm { self_id: "me", time_spec: "10m", message_file: None, message: ["wake", "--message-file", "body.txt"] })"},
        {{"new-alarm", "me", "10m", "wake", "--", "up"},
         R"(NewAlarm { self_id: "me", time_spec: "10m", message_file: None, message: ["wake", "--", "up"] })"},
        {{"new-alarm", "me", "10m", "--", "-x", "--message-file", "f"},
         R"(NewAlarm { self_id: "me", time_spec: "10m", message_file: None, message: ["-x", "--message-file", "f"] })"},
        {{"new-alarm", "me", "10m", "-x"}, "!unexpected-argument"},
        {{"new-alarm", "me", "10m", "--message-file"}, "!invalid-value"},
        {{"new-alarm", "me", "10m", "--message-file", ""}, "!invalid-value"},
        {{"new-alarm", "me", "10m", "--message-file="}, "!invalid-value"},
        {{"new-alarm", "me", "--message-file", "f"}, "!missing-required-argument"},
    });
}

// Texts must be UTF-8; paths take any non-empty bytes.
TEST(Parse, EncodingOfTextsAndPaths) {
    // Rejecting a word is invalid-encoding wherever a text is expected, including option values
    // and list elements, but a top-level word that names no subcommand is unknown-subcommand
    // instead. The path's textual form shows valid sequences as characters and other bytes as \x
    // escapes, with a tab kept as \t.
    check({
        {{"reboot", "\xff"}, "!invalid-encoding"},
        {{"setup", "ok", "mo\xc3"}, "!invalid-encoding"},
        {{"poll", "myid", "--session-id", "\xc0\xaf"}, "!invalid-encoding"},
        {{"send", "target", "--reply-to", "\xed\xa0\x80"}, "!invalid-encoding"},
        {{"_echo-commune", "uuid", "self", "\xfe"}, "!invalid-encoding"},
        {{"live", "context-save", "selfid", "ok", "\xff"}, "!invalid-encoding"},
        {{"live", "signoff", "tovan", "-m", "\xff"}, "!invalid-encoding"},
        {{"new-alarm", "me", "10m", "wake", "\xff"}, "!invalid-encoding"},
        {{"new-alarm", "me", "10m", "--message-file",
          "a\xff"
          "b"},
         R"(NewAlarm { self_id: "me", time_spec: "10m", message_file: Some("a\xFFb"), message: [] })"},
        {{"new-alarm", "--message-file", "/tmp/caf\xc3\xa9\t\xc3", "me", "10m"},
         R"(NewAlarm { self_id: "me", time_spec: "10m", message_file: Some("/tmp/café\t\xC3"), message: [] })"},
        {{"\xff"}, "!unknown-subcommand"},
        // Valid UTF-8 of every kind is kept as it is.
        {{"reboot", "caf\xc3\xa9 \xe2\x98\x83"}, R"(Reboot { id: Some("café ☃") })"},
        {{"reboot", "tab\there"}, R"(Reboot { id: Some("tab\there") })"},
    });
}

// An option word is looked up among the options only, so an empty long name
// or a short letter that no option has never fills a positional (and never
// drops the word that would have filled it), on every command level.
TEST(Parse, OptionWordsNeverFillPositionals) {
    // A three-byte dash, NUL, letter word, built with an explicit length because a plain literal
    // would end at the NUL; its two-byte prefix is tried as well.
    const std::string_view nul("-\0x", 3);
    // "--=" has an empty long name; each row checks that the word is quoted back in the message,
    // with a non-UTF-8 byte escaped as \xFF, and that the following words are not shifted into the
    // positional slots.
    check({
        {{"setup", "--=x", "y", "z"}, "!unexpected-argument", "'--=x'"},
        {{"send", "--=alice", "bob"}, "!unexpected-argument", "'--=alice'"},
        {{"new-alarm", "--=a", "b", "c"}, "!unexpected-argument", "'--=a'"},
        {{"signoff", "--="}, "!unexpected-argument", "'--='"},
        {{"setup", "--=\xff"}, "!unexpected-argument", "'--=\\xFF'"},
        {{"--="}, "!unexpected-argument", "'--='"},
        {{"--=setup"}, "!unexpected-argument", "'--=setup'"},
        {{"live", "--=start"}, "!unexpected-argument", "'--=start'"},
        {{"live", "start", "--=w"}, "!unexpected-argument", "'--=w'"},
        {{"live", "signoff", "--=tovan"}, "!unexpected-argument", "'--=tovan'"},
        {{"live", "context-save", "--=me", "note"}, "!unexpected-argument", "'--=me'"},
        {{"setup", nul}, "!unexpected-argument"},
        {{"setup", nul.substr(0, 2), "y"}, "!unexpected-argument"},
        {{"live", "signoff", nul}, "!unexpected-argument"},
        {{"live", "signoff", "tovan", "-m", "bye", nul}, "!unexpected-argument"},
    });
}

using test_support::tips_of;

// A name is suggested only for a word close to it (a short word sharing one
// letter with a long name is not), and "--" only while a positional slot can
// take the word.
TEST(Parse, TipsLeadSomewhere) {
    // The expected column is the tip lines that tips_of takes from the message, with an empty
    // string meaning no tip. The "--" tip appears only if a free positional slot could hold the
    // word: under _psyche-wrapper, "-0" would read as gen 0 and gets the tip, while "-1" fails
    // gen's range and gets none; "live start x -V" has its only slot filled.
    const std::vector<std::pair<Words, std::string>> rows = {
        {{"sned"}, "  tip: a similar subcommand exists: 'send'\n"},
        {{"seup"}, "  tip: a similar subcommand exists: 'setup'\n"},
        {{"doctr"}, "  tip: a similar subcommand exists: 'doctor'\n"},
        {{"live", "strat"}, "  tip: a similar subcommand exists: 'start'\n"},
        {{"live", "start", "w", "--perod", "5"}, "  tip: a similar argument exists: '--period'\n"},
        {{"poll", "me", "--sesion-id", "s"}, "  tip: a similar argument exists: '--session-id'\n"},
        {{"-"}, ""},
        {{"s"}, ""},
        {{"live", "s"}, ""},
        {{"hook-chek"}, ""},  // hidden names are never offered
        {{"live", "start", "-V"}, "  tip: to pass '-V' as a value, use '-- -V'\n"},
        {{"send", "a", "-x"}, "  tip: to pass '-x' as a value, use '-- -x'\n"},
        {{"new-alarm", "me", "10m", "-x"}, "  tip: to pass '-x' as a value, use '-- -x'\n"},
        {{"_psyche-wrapper", "me", "1", "-0", "s"}, "  tip: to pass '-0' as a value, use '-- -0'\n"},
        // No slot left, or none whose kind takes the word.
        {{"live", "start", "x", "-V"}, ""},
        {{"send", "a", "b", "-x"}, ""},
        {{"live", "pulse-wait", "-1"}, ""},
        {{"_psyche-wrapper", "me", "1", "-1", "s"}, ""},
        {{"live", "stop", "--all", "me", "-x"}, ""},
    };
    for (const auto& [words, tips] : rows) {
        SCOPED_TRACE(cli_tests::trace_of(words));
        const auto result = cli_tests::parse(words);
        // ASSERT returns from the test, so a row that parses successfully ends the whole loop
        // there instead of reading error() from a success.
        ASSERT_FALSE(result) << cli_tests::outcome(result);
        EXPECT_EQ(tips_of(result.error().message), tips) << result.error().message;
    }
}

}  // namespace
