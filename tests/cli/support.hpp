#pragma once
// Helpers shared by the grammar's tests.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.hpp"
#include "cli/textual_form.hpp"
#include "cmdline/error.hpp"

namespace cli_tests {

using Words = std::vector<std::string_view>;

// The canonical subcommand names in declaration order.
inline const std::vector<std::string_view> top_level_names = {
    "setup",
    "poll",
    "send",
    "ring",
    "list",
    "whoami",
    "stop",
    "cleanup-session",
    "krv-setup",
    "reboot",
    "signoff",
    "stash",
    "reply",
    "session-resume",
    "plugin-session-start",
    "live",
    "new-alarm",
    "hook-subagent-start",
    "hook-subagent-stop",
    "list-working",
    "_psyche-wrapper",
    "_spine-wrapper",
    "_touch-wrapper",
    "hook-check",
    "hook-idle",
    "hook-prompt",
    "doctor",
    "_echo-commune",
};
inline const std::vector<std::string_view> live_names = {
    "start",           "stop",         "list",   "commune",    "pulse-wait", "list-psyches",  "context-save",
    "psyche-download", "clear-psyche", "revive", "boot-spine", "signoff",    "amend-signoff", "fork",
    "pick-spec",
};

// "vesk" followed by `words`, parsed.
inline cmdline::Result<cli::Cli> parse(const Words& words, std::string_view program = "vesk") {
    Words args{program};
    args.insert(args.end(), words.begin(), words.end());
    return cli::Cli::parse_args(args);
}

// The command line for a trace, each word quoted, so that empty words and
// bytes that are not UTF-8 stay visible.
inline std::string trace_of(const Words& words) { return "vesk " + cli::textual_form(words); }

// What a parse gave: the textual form of the chosen command, or "!" and the
// name of the failure kind.
inline std::string outcome(const cmdline::Result<cli::Cli>& result) {
    if (!result) return "!" + std::string(cmdline::kind_name(result.error().kind));
    if (!result->command) return cli::textual_form(*result);
    return cli::textual_form(*result->command);
}

// The text that a help or version request answers with, or the help shown for
// a command line with nothing to do; records a failure when the parse was
// anything else.
inline std::string request_message(const Words& words, std::string_view program = "vesk") {
    const auto result = parse(words, program);
    if (result) {
        ADD_FAILURE() << trace_of(words) << " parsed as " << outcome(result);
        return {};
    }
    EXPECT_TRUE(result.error().is_request() || result.error().kind == cmdline::ErrorKind::help_on_empty)
        << trace_of(words) << ": " << result.error().message;
    return result.error().message;
}

}  // namespace cli_tests
