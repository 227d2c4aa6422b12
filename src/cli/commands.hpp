#pragma once
// The vesk grammar: one record per subcommand, its definition and its fields
// side by side, in declaration order (which is also the order of help
// listings and of name comparison).

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "cli/fields.hpp"
#include "cmdline/command.hpp"
#include "cmdline/error.hpp"
#include "cmdline/matched_values.hpp"

namespace cli {

using cmdline::ErrorKind;
using cmdline::ParseError;
template <class T>
using Result = cmdline::Result<T>;

using fields::flag;
using fields::nested;
using fields::option;
using fields::positional;
using fields::Subcommand;

// Records compare field by field, by their field lists.
template <fields::Record T>
bool operator==(const T& left, const T& right) {
    return std::apply([&](const auto&... field) { return ((left.*field.member == right.*field.member) && ...); },
                      T::fields());
}

// The subcommands of "live".
struct LiveCommands {
    struct Start {
        std::string id;
        std::optional<std::uint64_t> period;

        static constexpr Subcommand subcommand{.variant = "Start", .name = "start", .about = "Start a live agent"};
        static constexpr auto fields() {
            return std::tuple{positional<"id">(&Start::id), option<"period">(&Start::period)};
        }
    };

    struct Stop {
        std::optional<std::string> id;
        bool all;

        static constexpr Subcommand subcommand{
            .variant = "Stop", .name = "stop", .about = "Stop a live agent or all live agents"};
        static constexpr auto fields() { return std::tuple{positional<"id">(&Stop::id), flag<"all">(&Stop::all)}; }
    };

    struct List {
        static constexpr Subcommand subcommand{.variant = "List", .name = "list", .about = "List live agents"};
        static constexpr auto fields() { return std::tuple{}; }
    };

    struct Commune {
        std::optional<std::string> self_id;

        static constexpr Subcommand subcommand{
            .variant = "Commune", .name = "commune", .about = "Send a communal update (reads message body from stdin)"};
        static constexpr auto fields() { return std::tuple{positional<"self_id">(&Commune::self_id)}; }
    };

    struct PulseWait {
        std::uint64_t seconds;

        static constexpr Subcommand subcommand{.variant = "PulseWait", .name = "pulse-wait", .about = "Wait for a pulse"};
        static constexpr auto fields() { return std::tuple{positional<"seconds">(&PulseWait::seconds)}; }
    };

    struct ListPsyches {
        static constexpr Subcommand subcommand{
            .variant = "ListPsyches", .name = "list-psyches", .about = "List psyche processes"};
        static constexpr auto fields() { return std::tuple{}; }
    };

    struct ContextSave {
        std::string self_id;
        std::vector<std::string> summary;

        static constexpr Subcommand subcommand{
            .variant = "ContextSave", .name = "context-save", .about = "Save context for a live agent"};
        static constexpr auto fields() {
            return std::tuple{positional<"self_id">(&ContextSave::self_id), positional<"summary">(&ContextSave::summary)};
        }
    };

    struct PsycheDownload {
        std::optional<std::string> self_id;

        static constexpr Subcommand subcommand{
            .variant = "PsycheDownload", .name = "psyche-download", .about = "Download psyche state"};
        static constexpr auto fields() { return std::tuple{positional<"self_id">(&PsycheDownload::self_id)}; }
    };

    struct ClearPsyche {
        std::optional<std::string> self_id;

        static constexpr Subcommand subcommand{
            .variant = "ClearPsyche", .name = "clear-psyche", .about = "Clear psyche state"};
        static constexpr auto fields() { return std::tuple{positional<"self_id">(&ClearPsyche::self_id)}; }
    };

    struct Revive {
        std::string id;
        std::optional<std::uint64_t> period;

        static constexpr Subcommand subcommand{.variant = "Revive", .name = "revive", .about = "Revive a live agent"};
        static constexpr auto fields() {
            return std::tuple{positional<"id">(&Revive::id), option<"period">(&Revive::period)};
        }
    };

    struct BootSpine {
        std::string id;

        static constexpr Subcommand subcommand{
            .variant = "BootSpine", .name = "boot-spine", .about = "Start the Spine supervisor"};
        static constexpr auto fields() { return std::tuple{positional<"id">(&BootSpine::id)}; }
    };

    struct Signoff {
        std::string id;
        std::optional<std::string> has_psyche;
        std::optional<std::string> message;

        static constexpr Subcommand subcommand{
            .variant = "Signoff", .name = "signoff", .about = "Graceful signoff with INIT_SIGNOFF"};
        static constexpr auto fields() {
            return std::tuple{
                positional<"id">(&Signoff::id),
                positional<"has_psyche">(&Signoff::has_psyche),
                option<"message">(&Signoff::message)
                    .with_short('m')
                    .with_help("Optional final commune message bundled with signoff"),
            };
        }
    };

    struct AmendSignoff {
        std::string self_id;
        std::vector<std::string> message;

        static constexpr Subcommand subcommand{
            .variant = "AmendSignoff",
            .name = "amend-signoff",
            .about = "Amend Psyche context after signoff with additional notes"};
        static constexpr auto fields() {
            return std::tuple{positional<"self_id">(&AmendSignoff::self_id),
                              positional<"message">(&AmendSignoff::message)};
        }
    };

    struct Fork {
        std::string src;
        std::string new_id;
        std::optional<std::uint64_t> period;

        static constexpr Subcommand subcommand{
            .variant = "Fork",
            .name = "fork",
            .about = "Fork an existing live agent's psyche state to a new ID and start it. Copies {src}.md and "
                     "{src}-memformat.xml from psyche_dir, then runs `live start <new_id>`. Both ids are validated "
                     "against id_validate regex"};
        static constexpr auto fields() {
            return std::tuple{
                positional<"src">(&Fork::src).with_help(
                    "Source agent ID — must have an existing context file in psyches/tracked/"),
                positional<"new_id">(&Fork::new_id).with_help("New agent ID — must not already have an veskery perch"),
                option<"period">(&Fork::period),
            };
        }
    };

    struct PickSpec {
        std::optional<std::string> resolve;

        static constexpr Subcommand subcommand{
            .variant = "PickSpec",
            .name = "pick-spec",
            .about = "Build an AskUserQuestion-ready JSON spec for /qel:live no-arg picker. Without --resolve, emits an "
                     "`auto`/`pick`/`prompt-new` spec based on project-local repo history. With --resolve <name>, "
                     "emits a `resolve` spec describing cross-repo collision state for that name"};
        static constexpr auto fields() {
            return std::tuple{option<"resolve">(&PickSpec::resolve)
                                  .with_help("Resolve a user-typed agent name against project + veskery state. When "
                                             "set, output kind is \"resolve\" instead of auto/pick/prompt-new")};
        }
    };

    using Variant = std::variant<Start, Stop, List, Commune, PulseWait, ListPsyches, ContextSave, PsycheDownload,
                                 ClearPsyche, Revive, BootSpine, Signoff, AmendSignoff, Fork, PickSpec>;
    Variant value;

    // Attaches the fifteen subcommands to `command`, in declaration order.
    static cmdline::Command add_subcommands(cmdline::Command command);
    // Builds the value from the matched values of "live".
    static Result<LiveCommands> from_matches(cmdline::MatchedValues& matches);

    bool operator==(const LiveCommands&) const = default;
};

// The top-level subcommands.
struct Commands {
    struct Setup {
        std::string id;
        std::string mode;

        static constexpr Subcommand subcommand{
            .variant = "Setup", .name = "setup", .about = "Register a perch (listener inbox)"};
        static constexpr auto fields() {
            return std::tuple{positional<"id">(&Setup::id), positional<"mode">(&Setup::mode).with_default("listen")};
        }
    };

    struct Poll {
        std::string id;
        std::string mode;
        bool setup;
        bool live;
        bool psyche;
        std::uint64_t timeout;
        std::optional<std::string> session_id;
        std::optional<std::uint64_t> pulse_interval;
        bool once;

        static constexpr Subcommand subcommand{.variant = "Poll", .name = "poll", .about = "Poll for incoming messages"};
        static constexpr auto fields() {
            return std::tuple{
                positional<"id">(&Poll::id),
                positional<"mode">(&Poll::mode).with_default("listen"),
                flag<"setup">(&Poll::setup),
                flag<"live">(&Poll::live),
                flag<"psyche">(&Poll::psyche),
                option<"timeout">(&Poll::timeout)
                    .with_default("500")
                    .with_help("TCP accept timeout in milliseconds (default: 500)"),
                option<"session_id">(&Poll::session_id)
                    .with_help("Use this session ID instead of generating one (accepts Claude Code UUID)"),
                option<"pulse_interval">(&Poll::pulse_interval)
                    .with_help("Pulse interval in seconds. Emit PULSE_TRIGGER and exit after this many seconds with "
                               "no message"),
                flag<"once">(&Poll::once).with_help(
                    "Exit after delivering one event (legacy one-shot mode for Bash fallback callers). Default "
                    "behavior is stream mode (long-running, one <EVENT> line per delivery)"),
            };
        }
    };

    struct Send {
        std::string target;
        std::optional<std::string> from;
        std::optional<std::string> reply_to;
        bool deferred;

        static constexpr std::string_view aliases[] = {"deliver"};
        static constexpr Subcommand subcommand{.variant = "Send",
                                               .name = "send",
                                               .about = "Send a message to a target perch (fire-and-forget)",
                                               .aliases = aliases};
        static constexpr auto fields() {
            return std::tuple{
                positional<"target">(&Send::target),
                positional<"from">(&Send::from),
                option<"reply_to">(&Send::reply_to).with_help("Reply to a sender (formerly standalone reply command)"),
                flag<"deferred">(&Send::deferred)
                    .with_help("Deferred delivery: spool only, no TCP wake. Hooks deliver on natural cadence"),
            };
        }
    };

    struct Ring {
        std::string target;
        std::optional<std::string> from;

        static constexpr std::string_view aliases[] = {"ask"};
        static constexpr Subcommand subcommand{.variant = "Ring",
                                               .name = "ring",
                                               .about = "Send a message and wait for reply (alias: ask)",
                                               .aliases = aliases};
        static constexpr auto fields() {
            return std::tuple{positional<"target">(&Ring::target), positional<"from">(&Ring::from)};
        }
    };

    struct List {
        bool online;

        static constexpr Subcommand subcommand{.variant = "List", .name = "list", .about = "List active perches"};
        static constexpr auto fields() {
            return std::tuple{flag<"online">(&List::online).with_help("Show only online perches")};
        }
    };

    struct Whoami {
        static constexpr Subcommand subcommand{
            .variant = "Whoami", .name = "whoami", .about = "Identify which active perch belongs to this session"};
        static constexpr auto fields() { return std::tuple{}; }
    };

    struct Stop {
        std::optional<std::string> id;
        bool all;

        static constexpr Subcommand subcommand{.variant = "Stop", .name = "stop", .about = "Stop a perch or all perches"};
        static constexpr auto fields() { return std::tuple{positional<"id">(&Stop::id), flag<"all">(&Stop::all)}; }
    };

    struct CleanupSession {
        std::optional<std::string> session_id;

        static constexpr Subcommand subcommand{
            .variant = "CleanupSession", .name = "cleanup-session", .about = "Clean up a session"};
        static constexpr auto fields() { return std::tuple{positional<"session_id">(&CleanupSession::session_id)}; }
    };

    struct KrvSetup {
        static constexpr Subcommand subcommand{.variant = "KrvSetup", .name = "krv-setup", .about = "Set up KRV workflow"};
        static constexpr auto fields() { return std::tuple{}; }
    };

    struct Reboot {
        std::optional<std::string> id;

        static constexpr Subcommand subcommand{.variant = "Reboot", .name = "reboot", .about = "Reboot an agent"};
        static constexpr auto fields() { return std::tuple{positional<"id">(&Reboot::id)}; }
    };

    struct Signoff {
        std::string id;
        std::optional<std::string> has_psyche;

        static constexpr Subcommand subcommand{
            .variant = "Signoff", .name = "signoff", .about = "Deprecated: use `live signoff` instead", .hidden = true};
        static constexpr auto fields() {
            return std::tuple{positional<"id">(&Signoff::id), positional<"has_psyche">(&Signoff::has_psyche)};
        }
    };

    struct Stash {
        std::string id;
        std::optional<std::string> has_psyche;

        static constexpr Subcommand subcommand{
            .variant = "Stash", .name = "stash", .about = "Deprecated: use signoff instead", .hidden = true};
        static constexpr auto fields() {
            return std::tuple{positional<"id">(&Stash::id), positional<"has_psyche">(&Stash::has_psyche)};
        }
    };

    struct Reply {
        std::string sender;
        std::optional<std::string> my_id;

        static constexpr Subcommand subcommand{
            .variant = "Reply", .name = "reply", .about = "Deprecated: use `send --reply-to` instead", .hidden = true};
        static constexpr auto fields() {
            return std::tuple{positional<"sender">(&Reply::sender), positional<"my_id">(&Reply::my_id)};
        }
    };

    struct SessionResume {
        static constexpr Subcommand subcommand{
            .variant = "SessionResume", .name = "session-resume", .about = "Resume a session"};
        static constexpr auto fields() { return std::tuple{}; }
    };

    struct PluginSessionStart {
        static constexpr Subcommand subcommand{
            .variant = "PluginSessionStart",
            .name = "plugin-session-start",
            .about = "Plugin SessionStart hook handler (env var injection + session-resume)"};
        static constexpr auto fields() { return std::tuple{}; }
    };

    // "live" requires one of its subcommands and answers nothing with its help.
    struct Live {
        LiveCommands command;

        static constexpr Subcommand subcommand{.variant = "Live", .name = "live", .about = "Live agent subcommands"};
        static constexpr auto fields() { return std::tuple{nested<"command">(&Live::command)}; }
    };

    struct NewAlarm {
        std::string self_id;
        std::string time_spec;
        std::optional<std::filesystem::path> message_file;
        std::vector<std::string> message;

        static constexpr Subcommand subcommand{
            .variant = "NewAlarm",
            .name = "new-alarm",
            .about = "Schedule a one-shot timed reminder (formerly the live-scoped timed-pulse subcommand; relocated "
                     "under $VESK because the Self listener owns firing. See Phase 18.7)"};
        static constexpr auto fields() {
            return std::tuple{
                positional<"self_id">(&NewAlarm::self_id),
                positional<"time_spec">(&NewAlarm::time_spec),
                option<"message_file">(&NewAlarm::message_file)
                    .with_help("Optional path to a file whose contents are used as the alarm body. Takes precedence "
                               "over stdin when set. Positional message args still win over both (MSYS-safe "
                               "transports, D-14)"),
                positional<"message">(&NewAlarm::message),
            };
        }
    };

    struct HookSubagentStart {
        static constexpr Subcommand subcommand{.variant = "HookSubagentStart",
                                               .name = "hook-subagent-start",
                                               .about = "Hidden: SubagentStart hook handler (reads stdin JSON)",
                                               .hidden = true};
        static constexpr auto fields() { return std::tuple{}; }
    };

    struct HookSubagentStop {
        static constexpr Subcommand subcommand{.variant = "HookSubagentStop",
                                               .name = "hook-subagent-stop",
                                               .about = "Hidden: SubagentStop hook handler (reads stdin JSON)",
                                               .hidden = true};
        static constexpr auto fields() { return std::tuple{}; }
    };

    struct ListWorking {
        std::optional<std::string> self_id;

        static constexpr Subcommand subcommand{
            .variant = "ListWorking", .name = "list-working", .about = "List active working perches"};
        static constexpr auto fields() { return std::tuple{positional<"self_id">(&ListWorking::self_id)}; }
    };

    struct PsycheWrapper {
        std::string self_id;
        std::uint64_t period;
        std::uint32_t gen;
        std::string session_name;

        static constexpr Subcommand subcommand{.variant = "PsycheWrapper",
                                               .name = "_psyche-wrapper",
                                               .about = "Hidden: Psyche wrapper loop (spawned by live start)",
                                               .hidden = true};
        static constexpr auto fields() {
            return std::tuple{
                positional<"self_id">(&PsycheWrapper::self_id),
                positional<"period">(&PsycheWrapper::period),
                positional<"gen">(&PsycheWrapper::gen),
                positional<"session_name">(&PsycheWrapper::session_name),
            };
        }
    };

    struct SpineWrapper {
        std::string spine_id;
        std::string touch_id;

        static constexpr Subcommand subcommand{.variant = "SpineWrapper",
                                               .name = "_spine-wrapper",
                                               .about = "Hidden: Spine wrapper loop (spawned by boot-spine)",
                                               .hidden = true};
        static constexpr auto fields() {
            return std::tuple{positional<"spine_id">(&SpineWrapper::spine_id),
                              positional<"touch_id">(&SpineWrapper::touch_id)};
        }
    };

    struct TouchWrapper {
        std::string spine_id;
        std::string touch_id;

        static constexpr Subcommand subcommand{.variant = "TouchWrapper",
                                               .name = "_touch-wrapper",
                                               .about = "Hidden: Touch health-check loop (spawned by Spine wrapper)",
                                               .hidden = true};
        static constexpr auto fields() {
            return std::tuple{positional<"spine_id">(&TouchWrapper::spine_id),
                              positional<"touch_id">(&TouchWrapper::touch_id)};
        }
    };

    struct HookCheck {
        static constexpr Subcommand subcommand{.variant = "HookCheck",
                                               .name = "hook-check",
                                               .about = "Hidden: PreToolUse hook handler (reads stdin JSON)",
                                               .hidden = true};
        static constexpr auto fields() { return std::tuple{}; }
    };

    struct HookIdle {
        static constexpr Subcommand subcommand{.variant = "HookIdle",
                                               .name = "hook-idle",
                                               .about = "Hidden: Notification|idle_prompt hook handler (reads stdin JSON)",
                                               .hidden = true};
        static constexpr auto fields() { return std::tuple{}; }
    };

    struct HookPrompt {
        static constexpr Subcommand subcommand{.variant = "HookPrompt",
                                               .name = "hook-prompt",
                                               .about = "Hidden: UserPromptSubmit hook handler (reads stdin JSON)",
                                               .hidden = true};
        static constexpr auto fields() { return std::tuple{}; }
    };

    struct Doctor {
        bool fix;

        static constexpr Subcommand subcommand{
            .variant = "Doctor", .name = "doctor", .about = "Run diagnostic checks on vesk/qel health"};
        static constexpr auto fields() {
            return std::tuple{flag<"fix">(&Doctor::fix).with_help("Auto-fix issues (clean stale perches, registry entries)")};
        }
    };

    struct EchoCommune {
        std::string session_uuid;
        std::string self_id;
        std::string psyche_id;

        static constexpr Subcommand subcommand{.variant = "EchoCommune",
                                               .name = "_echo-commune",
                                               .about = "Hidden: Echo commune handler (spawned by Stop hook)",
                                               .hidden = true};
        static constexpr auto fields() {
            return std::tuple{
                positional<"session_uuid">(&EchoCommune::session_uuid),
                positional<"self_id">(&EchoCommune::self_id),
                positional<"psyche_id">(&EchoCommune::psyche_id),
            };
        }
    };

    using Variant = std::variant<Setup, Poll, Send, Ring, List, Whoami, Stop, CleanupSession, KrvSetup, Reboot, Signoff,
                                 Stash, Reply, SessionResume, PluginSessionStart, Live, NewAlarm, HookSubagentStart,
                                 HookSubagentStop, ListWorking, PsycheWrapper, SpineWrapper, TouchWrapper, HookCheck,
                                 HookIdle, HookPrompt, Doctor, EchoCommune>;
    Variant value;

    // Attaches the 28 subcommands to `command`, in declaration order.
    static cmdline::Command add_subcommands(cmdline::Command command);
    // Builds the variant of the subcommand chosen in `matches`.
    static Result<Commands> from_matches(cmdline::MatchedValues& matches);
    // True for the canonical name of one of the 28 subcommands (not for an alias or "help").
    static bool is_subcommand_name(std::string_view name);

    bool operator==(const Commands&) const = default;
};

// The record of one successful parse.
struct Cli {
    std::optional<Commands> command;

    // A fresh, complete definition of the vesk command line.
    static cmdline::Command build_command();
    // Parses `args` (the program name first). Help and version requests come
    // back as failures of their own kinds carrying the text to show. Never
    // prints, never exits.
    static Result<Cli> parse_args(std::span<const std::string_view> args);
    static Result<Cli> parse_args(std::initializer_list<std::string_view> args);
    static Result<Cli> from_matches(cmdline::MatchedValues& matches);

    bool operator==(const Cli&) const = default;
};

}  // namespace cli
