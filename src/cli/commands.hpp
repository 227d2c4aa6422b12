/*
 * Describes the vesk command line as plain record structs that sit two levels deep: Commands holds
 * the top-level subcommands and LiveCommands holds those under "live". Each record stores the
 * parsed values as members, gives its subcommand descriptor as the static `subcommand`, and lists
 * its fields in the static `fields()` tuple, which binds each field name to a member pointer. The
 * chosen subcommand is stored as one alternative of a std::variant. add_subcommands puts the
 * definitions on a cmdline::Command, and from_matches turns the parser's matched values back into
 * records. Cli is the root: build_command makes the definition and parse_args runs a parse.
 */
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

// Records compare field by field, by their field lists.
template <Record T>
bool operator==(const T& left, const T& right) {
    // Folds `&&` over the fields() tuple, comparing each member reached through its member
    // pointer, and stops at the first member that differs. Members left out of fields() are
    // ignored. A record with an empty tuple, such as List, always compares equal, because an empty
    // `&&` fold is true. Records are nested types of cli::LiveCommands and cli::Commands, so
    // argument-dependent lookup finds this template from the defaulted comparisons below.
    return std::apply([&](const auto&... field) { return ((left.*field.member == right.*field.member) && ...); },
                      T::fields());
}

// The subcommands of "live".
struct LiveCommands {
    // `id` is a plain std::string and `period` a std::optional, so a parse can leave only the
    // period unset. Revive has exactly the same shape.
    struct Start {
        std::string id;
        std::optional<std::uint64_t> period;

        // In every record here, display_name spells the struct's own name and `name` is the word
        // typed on the command line.
        static constexpr fields::Subcommand subcommand{
            .display_name = "Start", .name = "start", .about = "Start a live agent"};
        // Each fields:: helper pairs the name in its template argument with a member pointer. The
        // tuple order fixes the order that the generic operator== compares in.
        static constexpr auto fields() {
            return std::tuple{fields::positional<"id">(&Start::id), fields::option<"period">(&Start::period)};
        }
    };

    // Both members can end up empty, with no id and no `--all`; nothing in the record itself
    // rejects that combination.
    struct Stop {
        std::optional<std::string> id;
        bool all;

        static constexpr fields::Subcommand subcommand{
            .display_name = "Stop", .name = "stop", .about = "Stop a live agent or all live agents"};
        static constexpr auto fields() {
            return std::tuple{fields::positional<"id">(&Stop::id), fields::flag<"all">(&Stop::all)};
        }
    };

    // A record with no members still needs a fields() function, and it returns an empty tuple.
    struct List {
        static constexpr fields::Subcommand subcommand{
            .display_name = "List", .name = "list", .about = "List live agents"};
        static constexpr auto fields() { return std::tuple{}; }
    };

    // The only field, self_id, is optional.
    struct Commune {
        std::optional<std::string> self_id;

        static constexpr fields::Subcommand subcommand{
            .display_name = "Commune",
            .name = "commune",
            .about = "Send a communal update (reads message body from stdin)"};
        static constexpr auto fields() { return std::tuple{fields::positional<"self_id">(&Commune::self_id)}; }
    };

    // `seconds` is a required positional held as std::uint64_t.
    struct PulseWait {
        std::uint64_t seconds;

        static constexpr fields::Subcommand subcommand{
            .display_name = "PulseWait", .name = "pulse-wait", .about = "Wait for a pulse"};
        static constexpr auto fields() { return std::tuple{fields::positional<"seconds">(&PulseWait::seconds)}; }
    };

    struct ListPsyches {
        static constexpr fields::Subcommand subcommand{
            .display_name = "ListPsyches", .name = "list-psyches", .about = "List psyche processes"};
        static constexpr auto fields() { return std::tuple{}; }
    };

    // `summary` is a std::vector, so its positional can collect any number of words. It is
    // declared after the single required self_id.
    struct ContextSave {
        std::string self_id;
        std::vector<std::string> summary;

        static constexpr fields::Subcommand subcommand{
            .display_name = "ContextSave", .name = "context-save", .about = "Save context for a live agent"};
        static constexpr auto fields() {
            return std::tuple{fields::positional<"self_id">(&ContextSave::self_id),
                              fields::positional<"summary">(&ContextSave::summary)};
        }
    };

    // Same shape as ClearPsyche: a single optional self_id positional.
    struct PsycheDownload {
        std::optional<std::string> self_id;

        static constexpr fields::Subcommand subcommand{
            .display_name = "PsycheDownload", .name = "psyche-download", .about = "Download psyche state"};
        static constexpr auto fields() { return std::tuple{fields::positional<"self_id">(&PsycheDownload::self_id)}; }
    };

    struct ClearPsyche {
        std::optional<std::string> self_id;

        static constexpr fields::Subcommand subcommand{
            .display_name = "ClearPsyche", .name = "clear-psyche", .about = "Clear psyche state"};
        static constexpr auto fields() { return std::tuple{fields::positional<"self_id">(&ClearPsyche::self_id)}; }
    };

    struct Revive {
        std::string id;
        std::optional<std::uint64_t> period;

        static constexpr fields::Subcommand subcommand{
            .display_name = "Revive", .name = "revive", .about = "Revive a live agent"};
        static constexpr auto fields() {
            return std::tuple{fields::positional<"id">(&Revive::id), fields::option<"period">(&Revive::period)};
        }
    };

    // BootSpine takes only a required id, with no period option.
    struct BootSpine {
        std::string id;

        static constexpr fields::Subcommand subcommand{
            .display_name = "BootSpine", .name = "boot-spine", .about = "Start the Spine supervisor"};
        static constexpr auto fields() { return std::tuple{fields::positional<"id">(&BootSpine::id)}; }
    };

    // Unlike the hidden top-level Commands::Signoff, this record also has a `message` option. The
    // builder calls on that field give it the short name 'm' and a help line, and they stay usable
    // in a constant expression.
    struct Signoff {
        std::string id;
        std::optional<std::string> has_psyche;
        std::optional<std::string> message;

        static constexpr fields::Subcommand subcommand{
            .display_name = "Signoff", .name = "signoff", .about = "Graceful signoff with INIT_SIGNOFF"};
        static constexpr auto fields() {
            return std::tuple{
                fields::positional<"id">(&Signoff::id),
                fields::positional<"has_psyche">(&Signoff::has_psyche),
                fields::option<"message">(&Signoff::message)
                    .with_short('m')
                    .with_help("Optional final commune message bundled with signoff"),
            };
        }
    };

    // Same shape as ContextSave: a required self_id followed by a list positional.
    struct AmendSignoff {
        std::string self_id;
        std::vector<std::string> message;

        static constexpr fields::Subcommand subcommand{
            .display_name = "AmendSignoff",
            .name = "amend-signoff",
            .about = "Amend Psyche context after signoff with additional notes"};
        static constexpr auto fields() {
            return std::tuple{fields::positional<"self_id">(&AmendSignoff::self_id),
                              fields::positional<"message">(&AmendSignoff::message)};
        }
    };

    // Two required positionals, each with its own help text, followed by the same optional period
    // as Start.
    struct Fork {
        std::string src;
        std::string new_id;
        std::optional<std::uint64_t> period;

        static constexpr fields::Subcommand subcommand{
            .display_name = "Fork",
            .name = "fork",
            .about =
                "Fork an existing live agent's psyche state to a new ID and start it. Copies {src}.md and "
                "{src}-memformat.xml from psyche_dir, then runs `live start <new_id>`. Both ids are validated "
                "against id_validate regex"};
        static constexpr auto fields() {
            return std::tuple{
                fields::positional<"src">(&Fork::src)
                    .with_help("Source agent ID — must have an existing context file in psyches/tracked/"),
                fields::positional<"new_id">(&Fork::new_id)
                    .with_help("New agent ID — must not already have an veskery perch"),
                fields::option<"period">(&Fork::period),
            };
        }
    };

    // The record's only field is an option, so it has no positionals.
    struct PickSpec {
        std::optional<std::string> resolve;

        static constexpr fields::Subcommand subcommand{
            .display_name = "PickSpec",
            .name = "pick-spec",
            .about =
                "Build an AskUserQuestion-ready JSON spec for /qel:live no-arg picker. Without --resolve, emits an "
                "`auto`/`pick`/`prompt-new` spec based on project-local repo history. With --resolve <name>, "
                "emits a `resolve` spec describing cross-repo collision state for that name"};
        static constexpr auto fields() {
            return std::tuple{fields::option<"resolve">(&PickSpec::resolve)
                                  .with_help("Resolve a user-typed agent name against project + veskery state. When "
                                             "set, output kind is \"resolve\" instead of auto/pick/prompt-new")};
        }
    };

    using Variant = std::variant<Start, Stop, List, Commune, PulseWait, ListPsyches, ContextSave, PsycheDownload,
                                 ClearPsyche, Revive, BootSpine, Signoff, AmendSignoff, Fork, PickSpec>;
    // Holds exactly one record, namely the chosen subcommand. The alternatives follow the
    // declaration order, so a default-constructed LiveCommands holds an empty Start.
    Variant value;

    // Attaches the subcommands of "live" to `command`, in declaration order.
    [[nodiscard]] static cmdline::Command add_subcommands(cmdline::Command command);
    // Builds the value from the matched values of "live".
    [[nodiscard]] static cmdline::Result<LiveCommands> from_matches(cmdline::MatchedValues& matches);

    // The defaulted comparison compares the variants: equal only when both hold the same
    // alternative and that record's generic operator== agrees.
    bool operator==(const LiveCommands&) const = default;
};

// The top-level subcommands.
struct Commands {
    // `mode` is a plain string with a default of "listen", so an omitted mode reads as "listen"
    // rather than as an empty string.
    struct Setup {
        std::string id;
        std::string mode;

        static constexpr fields::Subcommand subcommand{
            .display_name = "Setup", .name = "setup", .about = "Register a perch (listener inbox)"};
        static constexpr auto fields() {
            return std::tuple{fields::positional<"id">(&Setup::id),
                              fields::positional<"mode">(&Setup::mode).with_default("listen")};
        }
    };

    // The most field-rich record. It has two positionals, four boolean flags, a timeout whose
    // default is given as the text "500" and stored as std::uint64_t, and two options that may
    // stay unset.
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

        static constexpr fields::Subcommand subcommand{
            .display_name = "Poll", .name = "poll", .about = "Poll for incoming messages"};
        static constexpr auto fields() {
            return std::tuple{
                fields::positional<"id">(&Poll::id),
                fields::positional<"mode">(&Poll::mode).with_default("listen"),
                fields::flag<"setup">(&Poll::setup),
                fields::flag<"live">(&Poll::live),
                fields::flag<"psyche">(&Poll::psyche),
                fields::option<"timeout">(&Poll::timeout)
                    .with_default("500")
                    .with_help("TCP accept timeout in milliseconds (default: 500)"),
                fields::option<"session_id">(&Poll::session_id)
                    .with_help("Use this session ID instead of generating one (accepts Claude Code UUID)"),
                fields::option<"pulse_interval">(&Poll::pulse_interval)
                    .with_help("Pulse interval in seconds. Emit PULSE_TRIGGER and exit after this many seconds with "
                               "no message"),
                fields::flag<"once">(&Poll::once)
                    .with_help(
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

        // The alias array is a static member, so the descriptor can refer to it in a constant
        // expression. Commands::is_subcommand_name is documented as false for aliases such as
        // "deliver".
        static constexpr std::string_view aliases[] = {"deliver"};
        static constexpr fields::Subcommand subcommand{.display_name = "Send",
                                                       .name = "send",
                                                       .about = "Send a message to a target perch (fire-and-forget)",
                                                       .aliases = aliases};
        static constexpr auto fields() {
            return std::tuple{
                fields::positional<"target">(&Send::target),
                fields::positional<"from">(&Send::from),
                fields::option<"reply_to">(&Send::reply_to)
                    .with_help("Reply to a sender (formerly standalone reply command)"),
                fields::flag<"deferred">(&Send::deferred)
                    .with_help("Deferred delivery: spool only, no TCP wake. Hooks deliver on natural cadence"),
            };
        }
    };

    // Uses the same alias pattern as Send, here with "ask".
    struct Ring {
        std::string target;
        std::optional<std::string> from;

        static constexpr std::string_view aliases[] = {"ask"};
        static constexpr fields::Subcommand subcommand{.display_name = "Ring",
                                                       .name = "ring",
                                                       .about = "Send a message and wait for reply (alias: ask)",
                                                       .aliases = aliases};
        static constexpr auto fields() {
            return std::tuple{fields::positional<"target">(&Ring::target), fields::positional<"from">(&Ring::from)};
        }
    };

    // A different type from LiveCommands::List; the word "list" is used at both levels.
    struct List {
        bool online;

        static constexpr fields::Subcommand subcommand{
            .display_name = "List", .name = "list", .about = "List active perches"};
        static constexpr auto fields() {
            return std::tuple{fields::flag<"online">(&List::online).with_help("Show only online perches")};
        }
    };

    struct Whoami {
        static constexpr fields::Subcommand subcommand{
            .display_name = "Whoami", .name = "whoami", .about = "Identify which active perch belongs to this session"};
        static constexpr auto fields() { return std::tuple{}; }
    };

    // Has the same fields as LiveCommands::Stop but is a separate type, so the two never compare
    // with each other.
    struct Stop {
        std::optional<std::string> id;
        bool all;

        static constexpr fields::Subcommand subcommand{
            .display_name = "Stop", .name = "stop", .about = "Stop a perch or all perches"};
        static constexpr auto fields() {
            return std::tuple{fields::positional<"id">(&Stop::id), fields::flag<"all">(&Stop::all)};
        }
    };

    struct CleanupSession {
        std::optional<std::string> session_id;

        static constexpr fields::Subcommand subcommand{
            .display_name = "CleanupSession", .name = "cleanup-session", .about = "Clean up a session"};
        static constexpr auto fields() {
            return std::tuple{fields::positional<"session_id">(&CleanupSession::session_id)};
        }
    };

    struct KrvSetup {
        static constexpr fields::Subcommand subcommand{
            .display_name = "KrvSetup", .name = "krv-setup", .about = "Set up KRV workflow"};
        static constexpr auto fields() { return std::tuple{}; }
    };

    struct Reboot {
        std::optional<std::string> id;

        static constexpr fields::Subcommand subcommand{
            .display_name = "Reboot", .name = "reboot", .about = "Reboot an agent"};
        static constexpr auto fields() { return std::tuple{fields::positional<"id">(&Reboot::id)}; }
    };

    // Hidden, and has the same two positionals as Stash.
    struct Signoff {
        std::string id;
        std::optional<std::string> has_psyche;

        static constexpr fields::Subcommand subcommand{.display_name = "Signoff",
                                                       .name = "signoff",
                                                       .about = "Deprecated: use `live signoff` instead",
                                                       .hidden = true};
        static constexpr auto fields() {
            return std::tuple{fields::positional<"id">(&Signoff::id),
                              fields::positional<"has_psyche">(&Signoff::has_psyche)};
        }
    };

    struct Stash {
        std::string id;
        std::optional<std::string> has_psyche;

        static constexpr fields::Subcommand subcommand{
            .display_name = "Stash", .name = "stash", .about = "Deprecated: use signoff instead", .hidden = true};
        static constexpr auto fields() {
            return std::tuple{fields::positional<"id">(&Stash::id),
                              fields::positional<"has_psyche">(&Stash::has_psyche)};
        }
    };

    // `sender` is required and `my_id` may be omitted.
    struct Reply {
        std::string sender;
        std::optional<std::string> my_id;

        static constexpr fields::Subcommand subcommand{.display_name = "Reply",
                                                       .name = "reply",
                                                       .about = "Deprecated: use `send --reply-to` instead",
                                                       .hidden = true};
        static constexpr auto fields() {
            return std::tuple{fields::positional<"sender">(&Reply::sender), fields::positional<"my_id">(&Reply::my_id)};
        }
    };

    struct SessionResume {
        static constexpr fields::Subcommand subcommand{
            .display_name = "SessionResume", .name = "session-resume", .about = "Resume a session"};
        static constexpr auto fields() { return std::tuple{}; }
    };

    struct PluginSessionStart {
        static constexpr fields::Subcommand subcommand{
            .display_name = "PluginSessionStart",
            .name = "plugin-session-start",
            .about = "Plugin SessionStart hook handler (env var injection + session-resume)"};
        static constexpr auto fields() { return std::tuple{}; }
    };

    // "live" requires one of its subcommands and answers nothing with its help.
    struct Live {
        // Not optional, unlike Cli::command, so a parsed Live always holds one of the LiveCommands
        // records.
        LiveCommands command;

        static constexpr fields::Subcommand subcommand{
            .display_name = "Live", .name = "live", .about = "Live agent subcommands"};
        // A subcommands field rather than a positional, so the word after "live" chooses an
        // alternative of LiveCommands::Variant.
        static constexpr auto fields() { return std::tuple{fields::subcommands<"command">(&Live::command)}; }
    };

    // Mixes two required positionals, an optional path option and a trailing list positional.
    // message_file is held as std::filesystem::path.
    struct NewAlarm {
        std::string self_id;
        std::string time_spec;
        std::optional<std::filesystem::path> message_file;
        std::vector<std::string> message;

        static constexpr fields::Subcommand subcommand{
            .display_name = "NewAlarm",
            .name = "new-alarm",
            .about =
                "Schedule a one-shot timed reminder (formerly the live-scoped timed-pulse subcommand; relocated "
                "under $VESK because the Self listener owns firing. See Phase 18.7)"};
        static constexpr auto fields() {
            return std::tuple{
                fields::positional<"self_id">(&NewAlarm::self_id),
                fields::positional<"time_spec">(&NewAlarm::time_spec),
                fields::option<"message_file">(&NewAlarm::message_file)
                    .with_help("Optional path to a file whose contents are used as the alarm body. Takes precedence "
                               "over stdin when set. Positional message args still win over both (MSYS-safe "
                               "transports, D-14)"),
                fields::positional<"message">(&NewAlarm::message),
            };
        }
    };

    struct HookSubagentStart {
        static constexpr fields::Subcommand subcommand{.display_name = "HookSubagentStart",
                                                       .name = "hook-subagent-start",
                                                       .about = "Hidden: SubagentStart hook handler (reads stdin JSON)",
                                                       .hidden = true};
        static constexpr auto fields() { return std::tuple{}; }
    };

    struct HookSubagentStop {
        static constexpr fields::Subcommand subcommand{.display_name = "HookSubagentStop",
                                                       .name = "hook-subagent-stop",
                                                       .about = "Hidden: SubagentStop hook handler (reads stdin JSON)",
                                                       .hidden = true};
        static constexpr auto fields() { return std::tuple{}; }
    };

    struct ListWorking {
        std::optional<std::string> self_id;

        static constexpr fields::Subcommand subcommand{
            .display_name = "ListWorking", .name = "list-working", .about = "List active working perches"};
        static constexpr auto fields() { return std::tuple{fields::positional<"self_id">(&ListWorking::self_id)}; }
    };

    // `gen` is std::uint32_t, a narrower type than `period`.
    struct PsycheWrapper {
        std::string self_id;
        std::uint64_t period;
        std::uint32_t gen;
        std::string session_name;

        // The names of the hidden wrapper records start with '_'.
        static constexpr fields::Subcommand subcommand{.display_name = "PsycheWrapper",
                                                       .name = "_psyche-wrapper",
                                                       .about = "Hidden: Psyche wrapper loop (spawned by live start)",
                                                       .hidden = true};
        static constexpr auto fields() {
            return std::tuple{
                fields::positional<"self_id">(&PsycheWrapper::self_id),
                fields::positional<"period">(&PsycheWrapper::period),
                fields::positional<"gen">(&PsycheWrapper::gen),
                fields::positional<"session_name">(&PsycheWrapper::session_name),
            };
        }
    };

    struct SpineWrapper {
        std::string spine_id;
        std::string touch_id;

        static constexpr fields::Subcommand subcommand{.display_name = "SpineWrapper",
                                                       .name = "_spine-wrapper",
                                                       .about = "Hidden: Spine wrapper loop (spawned by boot-spine)",
                                                       .hidden = true};
        static constexpr auto fields() {
            return std::tuple{fields::positional<"spine_id">(&SpineWrapper::spine_id),
                              fields::positional<"touch_id">(&SpineWrapper::touch_id)};
        }
    };

    struct TouchWrapper {
        std::string spine_id;
        std::string touch_id;

        static constexpr fields::Subcommand subcommand{
            .display_name = "TouchWrapper",
            .name = "_touch-wrapper",
            .about = "Hidden: Touch health-check loop (spawned by Spine wrapper)",
            .hidden = true};
        static constexpr auto fields() {
            return std::tuple{fields::positional<"spine_id">(&TouchWrapper::spine_id),
                              fields::positional<"touch_id">(&TouchWrapper::touch_id)};
        }
    };

    struct HookCheck {
        static constexpr fields::Subcommand subcommand{.display_name = "HookCheck",
                                                       .name = "hook-check",
                                                       .about = "Hidden: PreToolUse hook handler (reads stdin JSON)",
                                                       .hidden = true};
        static constexpr auto fields() { return std::tuple{}; }
    };

    struct HookIdle {
        static constexpr fields::Subcommand subcommand{
            .display_name = "HookIdle",
            .name = "hook-idle",
            .about = "Hidden: Notification|idle_prompt hook handler (reads stdin JSON)",
            .hidden = true};
        static constexpr auto fields() { return std::tuple{}; }
    };

    struct HookPrompt {
        static constexpr fields::Subcommand subcommand{
            .display_name = "HookPrompt",
            .name = "hook-prompt",
            .about = "Hidden: UserPromptSubmit hook handler (reads stdin JSON)",
            .hidden = true};
        static constexpr auto fields() { return std::tuple{}; }
    };

    struct Doctor {
        bool fix;

        static constexpr fields::Subcommand subcommand{
            .display_name = "Doctor", .name = "doctor", .about = "Run diagnostic checks on vesk/qel health"};
        static constexpr auto fields() {
            return std::tuple{
                fields::flag<"fix">(&Doctor::fix).with_help("Auto-fix issues (clean stale perches, registry entries)")};
        }
    };

    // Three required positionals and no options.
    struct EchoCommune {
        std::string session_uuid;
        std::string self_id;
        std::string psyche_id;

        static constexpr fields::Subcommand subcommand{.display_name = "EchoCommune",
                                                       .name = "_echo-commune",
                                                       .about = "Hidden: Echo commune handler (spawned by Stop hook)",
                                                       .hidden = true};
        static constexpr auto fields() {
            return std::tuple{
                fields::positional<"session_uuid">(&EchoCommune::session_uuid),
                fields::positional<"self_id">(&EchoCommune::self_id),
                fields::positional<"psyche_id">(&EchoCommune::psyche_id),
            };
        }
    };

    using Variant = std::variant<Setup, Poll, Send, Ring, List, Whoami, Stop, CleanupSession, KrvSetup, Reboot, Signoff,
                                 Stash, Reply, SessionResume, PluginSessionStart, Live, NewAlarm, HookSubagentStart,
                                 HookSubagentStop, ListWorking, PsycheWrapper, SpineWrapper, TouchWrapper, HookCheck,
                                 HookIdle, HookPrompt, Doctor, EchoCommune>;
    // The alternatives follow the declaration order, so a default-constructed Commands holds an
    // empty Setup.
    Variant value;

    // Attaches the top-level subcommands to `command`, in declaration order.
    [[nodiscard]] static cmdline::Command add_subcommands(cmdline::Command command);
    // Builds the variant of the subcommand chosen in `matches`.
    [[nodiscard]] static cmdline::Result<Commands> from_matches(cmdline::MatchedValues& matches);
    // True for the canonical name of a top-level subcommand (not for an alias or "help").
    [[nodiscard]] static bool is_subcommand_name(std::string_view name);

    // The defaulted comparison compares the variant. For Live, that reaches LiveCommands' own
    // defaulted comparison through the generic operator==.
    bool operator==(const Commands&) const = default;
};

// The record of one successful parse, and the top-level command: a record of
// cmdline whose subcommands are optional, so that its usage shows "[COMMAND]";
// nothing given is refused with the help all the same.
struct Cli {
    // Empty when Cli::from_matches finds no canonical top-level name.
    std::optional<Commands> command;

    // help_on_empty makes a command line with no words after "vesk" come back with the help rather
    // than as a record with no command.
    static constexpr cmdline::CommandInfo command_info{
        .name = "vesk",
        .about = "Vuzurod vesk messaging for Claude Code",
        .version = "1.9.13",
        .help_on_empty = true,
    };
    // The single field is a subcommands field over a std::optional, and that optional is what lets
    // the usage line show "[COMMAND]".
    static constexpr auto fields() { return std::tuple{fields::subcommands<"command">(&Cli::command)}; }

    // A fresh, complete definition of the vesk command line.
    [[nodiscard]] static cmdline::Command build_command();
    // Parses `args` (the program name first). Help and version requests come
    // back as failures of their own kinds carrying the text to show. Never
    // prints, never exits.
    [[nodiscard]] static cmdline::Result<Cli> parse_args(std::span<const std::string_view> args);
    // Takes a braced list such as {"vesk", "list"}, with the program name first.
    [[nodiscard]] static cmdline::Result<Cli> parse_args(std::initializer_list<std::string_view> args);
    // The command is absent when the matched values name no subcommand, or
    // one that is not a canonical top-level name.
    [[nodiscard]] static cmdline::Result<Cli> from_matches(cmdline::MatchedValues& matches);

    // Two results are equal when both lack a command, or when both hold equal Commands.
    bool operator==(const Cli&) const = default;
};

}  // namespace cli
