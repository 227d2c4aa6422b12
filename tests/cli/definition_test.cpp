// The command definition of vesk: sound, and built by the grammar's naming
// rules from the records.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/commands.hpp"
#include "cmdline/command.hpp"
#include "support.hpp"

namespace {

using cmdline::Command;

// How each alternative of a record variant presents itself, in declaration order.
template <class Variant>
struct Records;
// Expands each alternative's static subcommand member into one vector, in the order the variant
// lists them. check_level pairs this order with the definition's subcommands by position.
template <class... Alternatives>
struct Records<std::variant<Alternatives...>> {
    static std::vector<cli::fields::Subcommand> all() { return {Alternatives::subcommand...}; }
};

// "CleanupSession" -> "cleanup-session".
std::string kebab_case(std::string_view variant) {
    // Each capital letter begins a new word and gets a dash in front, except at the start.
    // Lower-case letters and digits pass unchanged, so "PsycheWrapper" would give
    // "psyche-wrapper".
    std::string out;
    for (const char c : variant) {
        if (c >= 'A' && c <= 'Z') {
            if (!out.empty()) out += '-';
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    return out;
}

std::string upper_case(std::string_view id) {
    // Only the ASCII letters a to z are raised; underscores and digits stay, so "self_id" gives
    // "SELF_ID".
    std::string out(id);
    std::ranges::transform(out, out.begin(),
                           [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return out;
}

std::string dashed(std::string_view id) {
    std::string out(id);
    // Long names use dashes where ids use underscores: "time_spec" gives "time-spec".
    std::ranges::replace(out, '_', '-');
    return out;
}

std::vector<std::string_view> names_of(const Command& command) {
    std::vector<std::string_view> names;
    // Names come in definition order, so the comparisons with the name lists also check that
    // order.
    for (const Command& subcommand : command.subcommands) names.push_back(subcommand.name);
    return names;
}

const Command& live_of(const Command& root) {
    const Command* live = root.find_subcommand("live");
    // When "live" is missing, the test fails, and the root is returned so callers still get a
    // reference. Their later expectations then run against the root and fail too.
    EXPECT_NE(live, nullptr);
    return live != nullptr ? *live : root;
}

// check_definition gives nullopt when it finds nothing wrong with the definition.
TEST(Definition, IsSound) { EXPECT_EQ(cmdline::check_definition(cli::Cli::build_command()), std::nullopt); }

// The tree below the top level is a shared constant, which no definition can
// change: what one caller does to its definition leaves the next one whole.
TEST(Definition, EachCallBuildsAnIndependentDefinition) {
    Command first = cli::Cli::build_command();
    // The about text, the version and the subcommand list are each changed on this copy only.
    first.about = "changed";
    first.version.reset();
    first.subcommands = first.subcommands.first(1);
    // A fresh build must show none of those changes, down to the 15 subcommands beneath "live".
    const Command second = cli::Cli::build_command();
    EXPECT_EQ(second.about, "Vuzurod vesk messaging for Claude Code");
    EXPECT_EQ(second.version, "1.9.13");
    // 28 is also the length of cli_tests::top_level_names, which the extraction tests assert.
    EXPECT_EQ(second.subcommands.size(), 28u);
    EXPECT_EQ(live_of(second).subcommands.size(), 15u);
}

TEST(Definition, TopLevelAndLiveSettings) {
    const Command root = cli::Cli::build_command();
    EXPECT_EQ(root.name, "vesk");
    EXPECT_EQ(root.about, "Vuzurod vesk messaging for Claude Code");
    EXPECT_EQ(root.version, "1.9.13");
    // The top level shows its help when given no words and does not require a subcommand; "live"
    // below requires one.
    EXPECT_TRUE(root.help_on_empty);
    EXPECT_FALSE(root.subcommand_required);
    EXPECT_TRUE(root.arguments.empty());
    EXPECT_TRUE(root.groups.empty());
    EXPECT_EQ(names_of(root), cli_tests::top_level_names);

    const Command& live = live_of(root);
    EXPECT_EQ(live.about, "Live agent subcommands");
    EXPECT_TRUE(live.subcommand_required);
    EXPECT_TRUE(live.help_on_empty);
    EXPECT_TRUE(live.arguments.empty());
    EXPECT_TRUE(live.groups.empty());
    EXPECT_EQ(names_of(live), cli_tests::live_names);

    // Only the top level has a version; only "live" has subcommands or answers nothing with its help.
    const auto check_plain = [&live](const Command& subcommand) {
        SCOPED_TRACE(std::string(subcommand.name));
        EXPECT_EQ(subcommand.version, std::nullopt);
        // The version check above runs for "live" as well, before it is let off the checks for
        // commands without subcommands.
        if (&subcommand == &live) return;
        EXPECT_TRUE(subcommand.subcommands.empty());
        EXPECT_FALSE(subcommand.subcommand_required);
        EXPECT_FALSE(subcommand.help_on_empty);
    };
    // The root itself is not passed, since it is the one command that has a version.
    std::ranges::for_each(root.subcommands, check_plain);
    std::ranges::for_each(live.subcommands, check_plain);
}

TEST(Definition, HiddenSubcommandsAndAliases) {
    const Command root = cli::Cli::build_command();
    const std::set<std::string_view> hidden = {
        "signoff",         "stash",          "reply",          "hook-subagent-start", "hook-subagent-stop",
        "_psyche-wrapper", "_spine-wrapper", "_touch-wrapper", "hook-check",          "hook-idle",
        "hook-prompt",     "_echo-commune",
    };
    const std::map<std::string_view, std::vector<std::string_view>> aliases = {{"send", {"deliver"}},
                                                                               {"ring", {"ask"}}};
    for (const Command& subcommand : root.subcommands) {
        SCOPED_TRACE(std::string(subcommand.name));
        // The flag must match membership in the set both ways: every listed name is hidden, and no
        // other name is.
        EXPECT_EQ(subcommand.hidden, hidden.contains(subcommand.name));
        // A deprecated or internal command says so first in its about text; a listed one does not.
        const bool says_hidden =
            subcommand.about.starts_with("Deprecated: use") || subcommand.about.starts_with("Hidden: ");
        EXPECT_EQ(says_hidden, subcommand.hidden) << subcommand.about;
        const auto expected = aliases.find(subcommand.name);
        const std::vector<std::string_view> actual(subcommand.aliases.begin(), subcommand.aliases.end());
        // A command without an entry in the map must have no aliases at all, and the aliases that
        // are given are compared in order.
        EXPECT_EQ(actual, expected == aliases.end() ? std::vector<std::string_view>{} : expected->second);
    }
    // No subcommand of "live" is hidden or aliased.
    for (const Command& subcommand : live_of(root).subcommands) {
        SCOPED_TRACE("live " + std::string(subcommand.name));
        EXPECT_FALSE(subcommand.hidden);
        EXPECT_TRUE(subcommand.aliases.empty());
    }
}

// Each subcommand is named after its variant, and its arguments after its fields.
void check_level(const Command& level, const std::vector<cli::fields::Subcommand>& records,
                 const std::map<std::string_view, std::string_view>& explicit_names) {
    // On a size mismatch, ASSERT leaves this function before the indexing below could run past
    // either list.
    ASSERT_EQ(level.subcommands.size(), records.size());
    for (std::size_t place = 0; place < records.size(); ++place) {
        const cli::fields::Subcommand& record = records[place];
        const Command& subcommand = level.subcommands[place];
        SCOPED_TRACE(std::string(level.name) + " " + std::string(subcommand.name) + " (" +
                     std::string(record.display_name) + ")");

        const auto explicit_name = explicit_names.find(record.display_name);
        // The four underscored top-level commands take names from the map, because kebab_case
        // never makes a leading underscore.
        EXPECT_EQ(subcommand.name, explicit_name == explicit_names.end() ? kebab_case(record.display_name)
                                                                         : std::string(explicit_name->second));

        std::vector<std::string_view> ids;
        for (const cmdline::Argument& argument : subcommand.arguments) {
            SCOPED_TRACE(std::string(argument.id));
            ids.push_back(argument.id);
            EXPECT_EQ(argument.value_name, upper_case(argument.id));
            // Positional arguments have no long name to check.
            if (!argument.is_positional()) {
                EXPECT_EQ(argument.long_name, dashed(argument.id));
            }
            EXPECT_FALSE(argument.hidden);
            // "-m" of "live signoff" is the grammar's only short name.
            const bool has_short = level.name == "live" && subcommand.name == "signoff" && argument.id == "message";
            // '\0' is the value for no short name, and every other argument must carry it.
            EXPECT_EQ(argument.short_name, has_short ? 'm' : '\0');
        }

        // The grammar has no rule over several arguments, so no group.
        EXPECT_TRUE(subcommand.groups.empty());
    }
}

TEST(Definition, NamingRules) {
    const Command root = cli::Cli::build_command();
    // Each level is checked against the records of its own variant. "live" needs no explicit
    // names, since kebab_case gives every one of its names.
    check_level(root, Records<cli::Commands::Variant>::all(),
                {{"PsycheWrapper", "_psyche-wrapper"},
                 {"SpineWrapper", "_spine-wrapper"},
                 {"TouchWrapper", "_touch-wrapper"},
                 {"EchoCommune", "_echo-commune"}});
    check_level(live_of(root), Records<cli::LiveCommands::Variant>::all(), {});
}

}  // namespace
