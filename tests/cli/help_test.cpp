// Help and version output of the vesk grammar.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.hpp"
#include "cmdline/help.hpp"
#include "support.hpp"

namespace {

using cli_tests::request_message;

// The first column of the help's "Commands:" section.
std::vector<std::string> listed_commands(std::string_view help) {
    // The heading carries its leading newline, so only a line that is exactly "Commands:" opens
    // the section, never a mention of the word inside an about text; without it the function
    // returns an empty list.
    constexpr std::string_view heading = "\nCommands:\n";
    std::vector<std::string> names;
    const auto start = help.find(heading);
    if (start == std::string_view::npos) return names;
    std::size_t at = start + heading.size();
    while (at < help.size()) {
        // A last line with no newline makes find return npos, and min clamps that to the text's
        // size so the line is taken whole; at then passes the size and the loop ends.
        const auto end = std::min(help.find('\n', at), help.size());
        std::string_view line = help.substr(at, end - at);
        // A row is indented by exactly two spaces with a name right after them; a blank line, an
        // unindented line (the next heading) or a deeper indent (a wrapped description) ends the
        // section, e.g. "  send  Send a message" gives "send" while "" stops.
        if (!line.starts_with("  ") || line.size() <= 2 || line[2] == ' ') break;
        line.remove_prefix(2);
        // The name runs to the first space; a row with no space yields the whole rest, because
        // find gives npos and substr then takes everything to the end.
        names.emplace_back(line.substr(0, line.find(' ')));
        at = end + 1;
    }
    return names;
}

// The line of the help that begins with "Usage:".
std::string usage_line(std::string_view help) {
    // "Usage:" may open the text itself or follow a newline; the second search includes the
    // newline so a mid-line "Usage:" is not taken.
    const auto start = help.starts_with("Usage:") ? 0 : help.find("\nUsage:");
    if (start == std::string_view::npos) return {};
    // Skips the newline that the search matched, so the returned line starts at "Usage:".
    const auto from = start == 0 ? 0 : start + 1;
    // On the last line, find gives npos and substr clamps the length to the end of the text; an
    // empty string stands for "no usage line".
    return std::string(help.substr(from, help.find('\n', from) - from));
}

// Plain substring test, shared by both the listing checks and the per-case expectations below.
bool holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The expected top-level "Commands:" rows in order, with "help" last. Names that parse but are
// hidden or deprecated (deliver, ask, reply, stash, signoff, hook-check, the underscore wrappers)
// must stay out of it.
const std::vector<std::string> top_level_listing = {
    "setup",     "poll",      "send",           "ring",
    "list",      "whoami",    "stop",           "cleanup-session",
    "krv-setup", "reboot",    "session-resume", "plugin-session-start",
    "live",      "new-alarm", "list-working",   "doctor",
    "help",
};

// The fifteen "live" subcommands followed by "help"; top-level names such as setup or deliver are
// absent, matching the unknown-subcommand rows of the parse tests.
const std::vector<std::string> live_listing = {
    "start",           "stop",         "list",   "commune",    "pulse-wait", "list-psyches",  "context-save",
    "psyche-download", "clear-psyche", "revive", "boot-spine", "signoff",    "amend-signoff", "fork",
    "pick-spec",       "help",
};

TEST(Help, TopLevelListsVisibleSubcommandsInDeclarationOrder) {
    // The rendered help of the built command is the reference that every way of asking for
    // top-level help must reproduce byte for byte.
    const std::string rendered = cmdline::render_help(cli::Cli::build_command());
    EXPECT_EQ(listed_commands(rendered), top_level_listing) << rendered;
    EXPECT_TRUE(rendered.starts_with("Vuzurod vesk messaging for Claude Code\n")) << rendered;
    EXPECT_TRUE(holds(rendered, "Print this message or the help of the given subcommand(s)\n")) << rendered;
    EXPECT_TRUE(holds(rendered, "Print version\n")) << rendered;
    EXPECT_EQ(usage_line(rendered), "Usage: vesk [COMMAND]");
    // render_usage gives the usage line alone, with no trailing newline and no about text.
    EXPECT_EQ(cmdline::render_usage(cli::Cli::build_command()), "Usage: vesk [COMMAND]");

    // Asked for in every way, during a parse, it is the same help.
    for (const cli_tests::Words& words : std::vector<cli_tests::Words>{{}, {"--help"}, {"-h"}, {"help"}}) {
        SCOPED_TRACE(cli_tests::trace_of(words));
        // Each request must yield exactly the reference text.
        EXPECT_EQ(request_message(words), rendered);
    }
}

TEST(Help, LiveListsItsFifteenThenHelp) {
    // The bare "live" word serves as the reference here, and the four explicit forms below must
    // match it.
    const std::string on_empty = request_message({"live"});
    EXPECT_EQ(listed_commands(on_empty), live_listing) << on_empty;
    EXPECT_TRUE(on_empty.starts_with("Live agent subcommands\n")) << on_empty;
    // Only the prefix is fixed; whatever follows "vesk live" on that line is not checked.
    EXPECT_TRUE(usage_line(on_empty).starts_with("Usage: vesk live")) << on_empty;
    for (const cli_tests::Words& words :
         std::vector<cli_tests::Words>{{"live", "-h"}, {"live", "--help"}, {"live", "help"}, {"help", "live"}}) {
        SCOPED_TRACE(cli_tests::trace_of(words));
        EXPECT_EQ(request_message(words), on_empty);
    }
}

TEST(Help, ProgramNameIsTheFileNameOfTheFirstWord) {
    // The second argument is the first word of the command line; only its final path component
    // names the program in the usage line, here "/usr/bin/vesk" becomes "vesk".
    EXPECT_EQ(usage_line(request_message({"--help"}, "/usr/bin/vesk")), "Usage: vesk [COMMAND]");
    EXPECT_EQ(usage_line(request_message({}, "./x/vk")), "Usage: vk [COMMAND]");
    // The program name also carries into nested usage lines, so "help live start" under "./x/vk"
    // gives "Usage: vk live start".
    EXPECT_TRUE(usage_line(request_message({"help", "live", "start"}, "./x/vk")).starts_with("Usage: vk live start"));
    EXPECT_TRUE(usage_line(request_message({"live"}, "/opt/tools/vk")).starts_with("Usage: vk live"));
    // The first word is never matched, even when it reads like a subcommand.
    const auto named_setup = cli_tests::parse({}, "setup");
    // ASSERT stops here if the parse succeeded, since error() below is only valid on a failure.
    ASSERT_FALSE(named_setup);
    EXPECT_EQ(named_setup.error().kind, cli::ErrorKind::help_on_empty);
    EXPECT_EQ(usage_line(named_setup.error().message), "Usage: setup [COMMAND]");
}

TEST(Help, Version) {
    // The version request yields a single line ending in a newline, for both the long and the
    // short flag.
    EXPECT_EQ(request_message({"--version"}), "vesk 1.9.13\n");
    EXPECT_EQ(request_message({"-V"}), "vesk 1.9.13\n");
    // The version names the command, not the program file.
    EXPECT_EQ(request_message({"--version"}, "/usr/local/bin/vk"), "vesk 1.9.13\n");
}

TEST(Help, OfSubcommands) {
    // One help request with the about text that must open it and the fragments it must contain
    // somewhere.
    struct Case {
        cli_tests::Words words;
        std::string_view begins;              // the about line
        std::vector<std::string_view> holds;  // texts that the help must hold
    };
    // The rows cover listed, hidden (hook-check, _psyche-wrapper), deprecated (stash, reply,
    // signoff) and alias (deliver) commands; help for deliver renders send's help, down to "Usage:
    // vesk send".
    const std::vector<Case> cases = {
        {{"help", "send"}, "Send a message to a target perch (fire-and-forget)\n", {"Usage: vesk send", "--reply-to"}},
        {{"help", "deliver"}, "Send a message to a target perch (fire-and-forget)\n", {"Usage: vesk send"}},
        {{"help", "stash"}, "Deprecated: use signoff instead\n", {"Usage: vesk stash"}},
        {{"hook-check", "--help"}, "Hidden: PreToolUse hook handler (reads stdin JSON)\n", {"Usage: vesk hook-check"}},
        {{"help", "_psyche-wrapper"}, "Hidden: Psyche wrapper loop (spawned by live start)\n", {"<GEN>"}},
        {{"help", "reply"}, "Deprecated: use `send --reply-to` instead\n", {}},
        {{"help", "signoff"}, "Deprecated: use `live signoff` instead\n", {}},
        {{"help", "live", "start"}, "Start a live agent\n", {"Usage: vesk live start", "--period <PERIOD>"}},
        {{"live", "help", "fork"},
         "Fork an existing live agent's psyche state to a new ID and start it. Copies {src}.md and {src}-memformat.xml "
         "from psyche_dir, then runs `live start <new_id>`. Both ids are validated against id_validate regex\n",
         {"Source agent ID — must have an existing context file in psyches/tracked/",
          "New agent ID — must not already have an veskery perch"}},
        {{"live", "pick-spec", "-h"},
         "Build an AskUserQuestion-ready JSON spec for /qel:live no-arg picker. Without --resolve, emits an "
         "`auto`/`pick`/`prompt-new` spec based on project-local repo history. With --resolve <name>, emits a "
         "`resolve` spec describing cross-repo collision state for that name\n",
         {"Resolve a user-typed agent name against project + veskery state. When set, output kind is \"resolve\" "
          "instead of auto/pick/prompt-new"}},
        {{"live", "signoff", "--help"},
         "Graceful signoff with INIT_SIGNOFF\n",
         {"-m, --message <MESSAGE>", "Optional final commune message bundled with signoff"}},
        {{"poll", "-h"}, "Poll for incoming messages\n", {"TCP accept timeout in milliseconds (default: 500)"}},
        {{"new-alarm", "--help"},
         "Schedule a one-shot timed reminder (formerly the live-scoped timed-pulse subcommand; relocated under $VESK "
         "because the Self listener owns firing. See Phase 18.7)\n",
         {"Optional path to a file whose contents are used as the alarm body. Takes precedence over stdin when set. "
          "Positional message args still win over both (MSYS-safe transports, D-14)"}},
        {{"help", "help"},
         "Print this message or the help of the given subcommand(s)\n",
         {"[COMMAND]", "Print help for the subcommand(s)"}},
        {{"doctor", "--help"},
         "Run diagnostic checks on vesk/qel health\n",
         {"Auto-fix issues (clean stale perches, registry entries)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(cli_tests::trace_of(c.words));
        const std::string help = request_message(c.words);
        // Each about text ends with a newline, so it must be the whole first line, not just its
        // start.
        EXPECT_TRUE(help.starts_with(c.begins)) << help;
        for (const std::string_view part : c.holds) EXPECT_TRUE(holds(help, part)) << "lacks: " << part << "\n" << help;
        // Every subcommand help lists the short help flag with the short "Print help" text, not
        // the top-level "Print this message…" text.
        EXPECT_TRUE(holds(help, "-h, --help")) << help;
        EXPECT_TRUE(holds(help, "Print help\n")) << help;
        // A subcommand without subcommands of its own has no "Commands:" section, and no version flag.
        EXPECT_FALSE(holds(help, "Commands:")) << help;
        // The version flag exists only at the top level; the parse tests show it as an unexpected
        // argument after any subcommand.
        EXPECT_FALSE(holds(help, "--version")) << help;
    }
}

}  // namespace
