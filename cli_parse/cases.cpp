// The named cases of the suite, by family. Each name stays on the line that
// the registry records, so formatting leaves this file as written.
// clang-format off
#include <array>

#include "cli_parse/checks.hpp"
#include "cli_parse/registry.hpp"

namespace cli_parse {
namespace {

using cli::Commands;
using cli::LiveCommands;

// Messaging: setup and poll.

TESTKIT_CASE(parse_setup, integration) {
    // The macro fails the case unless the words parse and yield a command; the words start with
    // the program name, as a real command line does.
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "setup", "testid");
    // The bindings follow Setup's members in order, so their count must match the record's; the
    // description names what was expected when another alternative comes back.
    const auto& [id, mode] = TESTKIT_EXPECT_VARIANT(Commands::Setup, command.value, "Setup");
    TESTKIT_CHECK_EQ(id, "testid");
    // With no mode word the parse fills in "listen".
    TESTKIT_CHECK_EQ(mode, "listen");
}

TESTKIT_CASE(parse_setup_with_mode, integration) {
    // A second positional word after the id becomes the mode, in place of "listen".
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "setup", "testid", "wait");
    const auto& [id, mode] = TESTKIT_EXPECT_VARIANT(Commands::Setup, command.value, "Setup");
    TESTKIT_CHECK_EQ(id, "testid");
    TESTKIT_CHECK_EQ(mode, "wait");
}

TESTKIT_CASE(parse_poll_minimal, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "poll", "myid");
    // Nine bindings for Poll's nine members; session_id, pulse_interval and once are bound only
    // because a structured binding must take every member.
    const auto& [id, mode, setup, live, psyche, timeout, session_id, pulse_interval, once] =
        TESTKIT_EXPECT_VARIANT(Commands::Poll, command.value, "Poll");
    TESTKIT_CHECK_EQ(id, "myid");
    TESTKIT_CHECK_EQ(mode, "listen");
    TESTKIT_CHECK(!setup);
    TESTKIT_CHECK(!live);
    TESTKIT_CHECK(!psyche);
    // Without --timeout the timeout comes back as 500.
    TESTKIT_CHECK_EQ(timeout, 500u);
}

TESTKIT_CASE(parse_poll_all_flags, integration) {
    const Commands command =
        CLI_PARSE_PARSED_COMMAND("vesk", "poll", "myid", "listen", "--setup", "--live", "--psyche");
    const auto& [id, mode, setup, live, psyche, timeout, session_id, pulse_interval, once] =
        TESTKIT_EXPECT_VARIANT(Commands::Poll, command.value, "Poll");
    TESTKIT_CHECK_EQ(id, "myid");
    TESTKIT_CHECK_EQ(mode, "listen");
    TESTKIT_CHECK(setup);
    TESTKIT_CHECK(live);
    TESTKIT_CHECK(psyche);
    // Setting flags leaves the timeout at its default of 500.
    TESTKIT_CHECK_EQ(timeout, 500u);
}

TESTKIT_CASE(parse_poll_session_id, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "poll", "myid", "--session-id", "abc-123-uuid");
    const auto& [id, mode, setup, live, psyche, timeout, session_id, pulse_interval, once] =
        TESTKIT_EXPECT_VARIANT(Commands::Poll, command.value, "Poll");
    TESTKIT_CHECK_EQ(id, "myid");
    // some() makes an optional<string_view> to compare with the optional field.
    TESTKIT_CHECK_EQ(session_id, some("abc-123-uuid"));
}

// Maintenance: doctor.

TESTKIT_CASE(parse_doctor, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "doctor");
    // A single binding, as Doctor has one member.
    const auto& [fix] = TESTKIT_EXPECT_VARIANT(Commands::Doctor, command.value, "Doctor");
    TESTKIT_CHECK(!fix);
}

TESTKIT_CASE(parse_doctor_fix, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "doctor", "--fix");
    const auto& [fix] = TESTKIT_EXPECT_VARIANT(Commands::Doctor, command.value, "Doctor");
    TESTKIT_CHECK(fix);
}

// Messaging: send, its alias deliver, ring, its alias ask, and the deprecated reply.

TESTKIT_CASE(parse_send, integration) {
    // The second word is an optional sender; given, from holds "from" while reply_to stays empty.
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "send", "target", "from");
    const auto& [target, from, reply_to, deferred] = TESTKIT_EXPECT_VARIANT(Commands::Send, command.value, "Send");
    TESTKIT_CHECK_EQ(target, "target");
    TESTKIT_CHECK_EQ(from, some("from"));
    // reply_to is empty unless --reply-to is given.
    TESTKIT_CHECK_EQ(reply_to, std::nullopt);
    TESTKIT_CHECK(!deferred);
}

TESTKIT_CASE(parse_send_without_from, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "send", "target");
    const auto& [target, from, reply_to, deferred] = TESTKIT_EXPECT_VARIANT(Commands::Send, command.value, "Send");
    TESTKIT_CHECK_EQ(target, "target");
    // Leaving out the sender leaves from empty rather than filled with a default.
    TESTKIT_CHECK_EQ(from, std::nullopt);
    TESTKIT_CHECK_EQ(reply_to, std::nullopt);
    TESTKIT_CHECK(!deferred);
}

TESTKIT_CASE(parse_send_with_reply_to, integration) {
    // --reply-to takes the next word as its value, so "myid" fills reply_to and not from.
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "send", "target", "--reply-to", "myid");
    const auto& [target, from, reply_to, deferred] =
        TESTKIT_EXPECT_VARIANT(Commands::Send, command.value, "Send with --reply-to");
    TESTKIT_CHECK_EQ(target, "target");
    TESTKIT_CHECK_EQ(from, std::nullopt);
    TESTKIT_CHECK_EQ(reply_to, some("myid"));
    TESTKIT_CHECK(!deferred);
}

TESTKIT_CASE(parse_send_deferred, integration) {
    // --deferred comes after both positional words and only sets the flag.
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "send", "target", "from", "--deferred");
    const auto& [target, from, reply_to, deferred] =
        TESTKIT_EXPECT_VARIANT(Commands::Send, command.value, "Send with --deferred");
    TESTKIT_CHECK_EQ(target, "target");
    TESTKIT_CHECK_EQ(from, some("from"));
    TESTKIT_CHECK_EQ(reply_to, std::nullopt);
    TESTKIT_CHECK(deferred);
}

TESTKIT_CASE(parse_deliver_alias, integration) {
    // The alias parses to the same Send alternative as send, with the same four fields; nothing in
    // the record tells which word was used.
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "deliver", "target", "from");
    const auto& [target, from, reply_to, deferred] =
        TESTKIT_EXPECT_VARIANT(Commands::Send, command.value, "Send (via deliver alias)");
    TESTKIT_CHECK_EQ(target, "target");
    TESTKIT_CHECK_EQ(from, some("from"));
    TESTKIT_CHECK_EQ(reply_to, std::nullopt);
    TESTKIT_CHECK(!deferred);
}

TESTKIT_CASE(parse_ring, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "ring", "target", "from");
    // Ring has only a target and an optional sender, no reply-to or deferred flag.
    const auto& [target, from] = TESTKIT_EXPECT_VARIANT(Commands::Ring, command.value, "Ring");
    TESTKIT_CHECK_EQ(target, "target");
    TESTKIT_CHECK_EQ(from, some("from"));
}

TESTKIT_CASE(parse_ring_without_from, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "ring", "target");
    // As with send, leaving out the sender leaves from empty.
    const auto& [target, from] = TESTKIT_EXPECT_VARIANT(Commands::Ring, command.value, "Ring");
    TESTKIT_CHECK_EQ(target, "target");
    TESTKIT_CHECK_EQ(from, std::nullopt);
}

TESTKIT_CASE(parse_ask_alias, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "ask", "target", "from");
    // ask parses to Ring, as deliver does to Send.
    const auto& [target, from] = TESTKIT_EXPECT_VARIANT(Commands::Ring, command.value, "Ring (via ask alias)");
    TESTKIT_CHECK_EQ(target, "target");
    TESTKIT_CHECK_EQ(from, some("from"));
}

TESTKIT_CASE(parse_reply_deprecated, integration) {
    // The second word lands in my_id, an optional field.
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "reply", "sender", "myid");
    const auto& [sender, my_id] = TESTKIT_EXPECT_VARIANT(Commands::Reply, command.value, "Reply (deprecated)");
    TESTKIT_CHECK_EQ(sender, "sender");
    TESTKIT_CHECK_EQ(my_id, some("myid"));
}

// Messaging: list and stop.

TESTKIT_CASE(parse_list, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "list");
    // The whole command is compared with ==; on failure the check shows both sides in the textual
    // form, through the Show specialisation in checks.hpp.
    TESTKIT_CHECK(command == Commands{Commands::List{.online = false}});
}

TESTKIT_CASE(parse_stop_id, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "stop", "myid");
    const auto& [id, all] = TESTKIT_EXPECT_VARIANT(Commands::Stop, command.value, "Stop");
    TESTKIT_CHECK_EQ(id, some("myid"));
    TESTKIT_CHECK(!all);
}

TESTKIT_CASE(parse_stop_all, integration) {
    // --all stands in place of the id, which then comes back empty.
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "stop", "--all");
    const auto& [id, all] = TESTKIT_EXPECT_VARIANT(Commands::Stop, command.value, "Stop");
    TESTKIT_CHECK_EQ(id, std::nullopt);
    TESTKIT_CHECK(all);
}

// Maintenance: cleanup-session, krv-setup, reboot, the hidden stash, session-resume.

TESTKIT_CASE(parse_cleanup_session, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "cleanup-session");
    // With no session word the field is empty.
    const auto& [session_id] = TESTKIT_EXPECT_VARIANT(Commands::CleanupSession, command.value, "CleanupSession");
    TESTKIT_CHECK_EQ(session_id, std::nullopt);
}

TESTKIT_CASE(parse_cleanup_session_with_id, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "cleanup-session", "sess123");
    const auto& [session_id] = TESTKIT_EXPECT_VARIANT(Commands::CleanupSession, command.value, "CleanupSession");
    TESTKIT_CHECK_EQ(session_id, some("sess123"));
}

TESTKIT_CASE(parse_krv_setup, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "krv-setup");
    // KrvSetup is checked only for being the alternative that came back; none of its contents are
    // looked at.
    TESTKIT_CHECK(std::holds_alternative<Commands::KrvSetup>(command.value));
}

TESTKIT_CASE(parse_reboot, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "reboot", "myid");
    const auto& [id] = TESTKIT_EXPECT_VARIANT(Commands::Reboot, command.value, "Reboot");
    TESTKIT_CHECK_EQ(id, some("myid"));
}

TESTKIT_CASE(parse_reboot_without_id, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "reboot");
    const auto& [id] = TESTKIT_EXPECT_VARIANT(Commands::Reboot, command.value, "Reboot");
    // The id word is optional for reboot, so leaving it out still parses.
    TESTKIT_CHECK_EQ(id, std::nullopt);
}

TESTKIT_CASE(parse_stash, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "stash", "myid");
    const auto& [id, has_psyche] = TESTKIT_EXPECT_VARIANT(Commands::Stash, command.value, "Stash");
    TESTKIT_CHECK_EQ(id, "myid");
    // stash's second word is optional; its absence leaves has_psyche empty.
    TESTKIT_CHECK_EQ(has_psyche, std::nullopt);
}

TESTKIT_CASE(parse_stash_with_psyche, integration) {
    // The second word is kept as text, here the word "has_psyche" itself, not read as a flag.
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "stash", "myid", "has_psyche");
    const auto& [id, has_psyche] = TESTKIT_EXPECT_VARIANT(Commands::Stash, command.value, "Stash");
    TESTKIT_CHECK_EQ(id, "myid");
    TESTKIT_CHECK_EQ(has_psyche, some("has_psyche"));
}

TESTKIT_CASE(parse_session_resume, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "session-resume");
    // Only the alternative is checked.
    TESTKIT_CHECK(std::holds_alternative<Commands::SessionResume>(command.value));
}

// Live agents.

TESTKIT_CASE(parse_live_start, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "live", "start", "waffle");
    // Given an lvalue command, the macro returns a const reference into it, so these bindings live
    // as long as command; from a temporary it would return a copy instead.
    const auto& [id, period] = CLI_PARSE_EXPECT_LIVE(LiveCommands::Start, command, "Live Start");
    TESTKIT_CHECK_EQ(id, "waffle");
    // Without --period the period is empty, not defaulted.
    TESTKIT_CHECK_EQ(period, std::nullopt);
}

TESTKIT_CASE(parse_live_start_period, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "live", "start", "waffle", "--period", "600");
    const auto& [id, period] = CLI_PARSE_EXPECT_LIVE(LiveCommands::Start, command, "Live Start");
    TESTKIT_CHECK_EQ(id, "waffle");
    // 600u picks the some() overload for numbers, making an optional<uint64_t> to compare with
    // period.
    TESTKIT_CHECK_EQ(period, some(600u));
}

TESTKIT_CASE(parse_live_stop, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "live", "stop", "myid");
    // live stop takes an optional id, like the top-level stop.
    const auto& [id, all] = CLI_PARSE_EXPECT_LIVE(LiveCommands::Stop, command, "Live Stop");
    TESTKIT_CHECK_EQ(id, some("myid"));
    TESTKIT_CHECK(!all);
}

TESTKIT_CASE(parse_live_stop_all, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "live", "stop", "--all");
    // --all leaves the id empty, as in the top-level stop.
    const auto& [id, all] = CLI_PARSE_EXPECT_LIVE(LiveCommands::Stop, command, "Live Stop");
    TESTKIT_CHECK_EQ(id, std::nullopt);
    TESTKIT_CHECK(all);
}

TESTKIT_CASE(parse_live_list, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "live", "list");
    // The returned alternative is discarded: the macro fails the case unless Live holds List.
    CLI_PARSE_EXPECT_LIVE(LiveCommands::List, command, "Live List");
}

TESTKIT_CASE(parse_live_commune, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "live", "commune", "selfid");
    const auto& [self_id] = CLI_PARSE_EXPECT_LIVE(LiveCommands::Commune, command, "Live Commune");
    TESTKIT_CHECK_EQ(self_id, some("selfid"));
}

TESTKIT_CASE(parse_live_commune_no_id, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "live", "commune");
    const auto& [self_id] = CLI_PARSE_EXPECT_LIVE(LiveCommands::Commune, command, "Live Commune");
    // commune's id is optional; absent, it comes back empty.
    TESTKIT_CHECK_EQ(self_id, std::nullopt);
}

TESTKIT_CASE(parse_live_amend_signoff, integration) {
    const Commands command =
        CLI_PARSE_PARSED_COMMAND("vesk", "live", "amend-signoff", "tovan", "extra", "work", "done");
    // Every word after the id is collected in order into message; list() turns the expected words
    // into a vector of strings to compare with it.
    const auto& [self_id, message] = CLI_PARSE_EXPECT_LIVE(LiveCommands::AmendSignoff, command, "Live AmendSignoff");
    TESTKIT_CHECK_EQ(self_id, "tovan");
    TESTKIT_CHECK_EQ(message, list({"extra", "work", "done"}));
}

TESTKIT_CASE(parse_live_pulse_wait, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "live", "pulse-wait", "120");
    const auto& [seconds] = CLI_PARSE_EXPECT_LIVE(LiveCommands::PulseWait, command, "Live PulseWait");
    // The seconds word is read as a number, 120, not kept as text.
    TESTKIT_CHECK_EQ(seconds, 120u);
}

TESTKIT_CASE(parse_live_list_psyches, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "live", "list-psyches");
    // Like live list, only the alternative is checked.
    CLI_PARSE_EXPECT_LIVE(LiveCommands::ListPsyches, command, "Live ListPsyches");
}

TESTKIT_CASE(parse_live_context_save, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "live", "context-save", "selfid", "summary", "text");
    const auto& [self_id, summary] = CLI_PARSE_EXPECT_LIVE(LiveCommands::ContextSave, command, "Live ContextSave");
    TESTKIT_CHECK_EQ(self_id, "selfid");
    // Both trailing words are kept, in order, as separate strings.
    TESTKIT_CHECK_EQ(summary, list({"summary", "text"}));
}

TESTKIT_CASE(parse_live_psyche_download, integration) {
    // psyche-download, clear-psyche and commune each carry only an optional self id.
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "live", "psyche-download", "selfid");
    const auto& [self_id] = CLI_PARSE_EXPECT_LIVE(LiveCommands::PsycheDownload, command, "Live PsycheDownload");
    TESTKIT_CHECK_EQ(self_id, some("selfid"));
}

TESTKIT_CASE(parse_live_clear_psyche, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "live", "clear-psyche", "selfid");
    const auto& [self_id] = CLI_PARSE_EXPECT_LIVE(LiveCommands::ClearPsyche, command, "Live ClearPsyche");
    TESTKIT_CHECK_EQ(self_id, some("selfid"));
}

TESTKIT_CASE(parse_live_revive, integration) {
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "live", "revive", "myid");
    // revive has the same shape as start: an id and an optional --period.
    const auto& [id, period] = CLI_PARSE_EXPECT_LIVE(LiveCommands::Revive, command, "Live Revive");
    TESTKIT_CHECK_EQ(id, "myid");
    TESTKIT_CHECK_EQ(period, std::nullopt);
}

TESTKIT_CASE(parse_live_revive_period, integration) {
    // --period comes after the id and takes the next word as its number.
    const Commands command = CLI_PARSE_PARSED_COMMAND("vesk", "live", "revive", "myid", "--period", "300");
    const auto& [id, period] = CLI_PARSE_EXPECT_LIVE(LiveCommands::Revive, command, "Live Revive");
    TESTKIT_CHECK_EQ(id, "myid");
    TESTKIT_CHECK_EQ(period, some(300u));
}

// A word that names no subcommand is refused.

TESTKIT_CASE(reject_unknown_subcommand, integration) {
    // parse_args is called directly, since the parsing macro would fail the case on the very
    // refusal this case expects.
    const auto parsed = cli::Cli::parse_args({"vesk", "foobar"});
    // The result converts to false when the parse is refused.
    TESTKIT_CHECK_MSG(!parsed, "unknown subcommand 'foobar' should fail to parse");
}

// Only the cases listed here are in the registry; a new case goes in at its place in byte order of
// its name, e.g. parse_send_with_reply_to before parse_send_without_from because '_' sorts before
// 'o', and parse_live_stop before parse_live_stop_all because a name sorts before its own
// extensions.
constexpr std::array cases = {
    parse_ask_alias_case,
    parse_cleanup_session_case,
    parse_cleanup_session_with_id_case,
    parse_deliver_alias_case,
    parse_doctor_case,
    parse_doctor_fix_case,
    parse_krv_setup_case,
    parse_list_case,
    parse_live_amend_signoff_case,
    parse_live_clear_psyche_case,
    parse_live_commune_case,
    parse_live_commune_no_id_case,
    parse_live_context_save_case,
    parse_live_list_case,
    parse_live_list_psyches_case,
    parse_live_psyche_download_case,
    parse_live_pulse_wait_case,
    parse_live_revive_case,
    parse_live_revive_period_case,
    parse_live_start_case,
    parse_live_start_period_case,
    parse_live_stop_case,
    parse_live_stop_all_case,
    parse_poll_all_flags_case,
    parse_poll_minimal_case,
    parse_poll_session_id_case,
    parse_reboot_case,
    parse_reboot_without_id_case,
    parse_reply_deprecated_case,
    parse_ring_case,
    parse_ring_without_from_case,
    parse_send_case,
    parse_send_deferred_case,
    parse_send_with_reply_to_case,
    parse_send_without_from_case,
    parse_session_resume_case,
    parse_setup_case,
    parse_setup_with_mode_case,
    parse_stash_case,
    parse_stash_with_psyche_case,
    parse_stop_all_case,
    parse_stop_id_case,
    reject_unknown_subcommand_case,
};
// Checked at compile time, so an out-of-order or repeated name stops the build rather than
// surfacing at run time.
static_assert(testkit::is_sorted_and_unique(cases), "the registry is kept in byte order of the names");

}  // namespace

// The array converts to the testkit::Registry that both cli_parse's main and the suite benchmark
// in bench/parse_bench.cpp run.
testkit::Registry registry() { return cases; }

}  // namespace cli_parse
