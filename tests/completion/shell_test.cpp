// Tab completion of the installed vesk in the real bash, zsh and fish: one
// table of command lines, each run in every shell, and the installed
// manual page read through mandoc and man.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.hpp"
#include "cmdline/completion.hpp"
#include "cmdline/internal/builtin.hpp"
#include "support.hpp"

namespace {

using shell_tests::find_program;

const std::filesystem::path prefix = VESK_PREFIX;
const std::filesystem::path drivers = DRIVERS;

struct Row {
    std::string_view line;                  // typed before Tab; a '|' marks the cursor (see below)
    std::vector<std::string_view> offered;  // must be among the candidates
    std::vector<std::string_view> absent;   // must not be
    bool only = false;                      // and nothing besides `offered`
};

const std::vector<std::string_view> top_level = {"setup",     "poll",      "send",           "ring",
                                                 "list",      "whoami",    "stop",           "cleanup-session",
                                                 "krv-setup", "reboot",    "session-resume", "plugin-session-start",
                                                 "live",      "new-alarm", "list-working",   "doctor",
                                                 "help"};
const std::vector<std::string_view> hidden_top_level = {"signoff",         "stash",      "reply",
                                                        "deliver",         "ask",        "hook-subagent-start",
                                                        "_psyche-wrapper", "hook-check", "_echo-commune"};
const std::vector<std::string_view> live_level = {"start",         "stop",         "list",         "commune",
                                                  "pulse-wait",    "list-psyches", "context-save", "psyche-download",
                                                  "clear-psyche",  "revive",       "boot-spine",   "signoff",
                                                  "amend-signoff", "fork",         "pick-spec"};

std::vector<std::string_view> with_help(std::vector<std::string_view> names) {
    names.push_back("help");
    return names;
}

// The shells run in a folder that holds these files, "sub dir" a folder
// with "inner.txt" in it; the home folder holds "notes.txt".
const std::vector<std::string_view> folder_files = {"alpha.txt",   "beta.md",  "gamma",  "--weird.md",
                                                    "my file.txt", "it's.txt", "~tilde", "sub dir"};

// Only bash's completion function is told where the cursor is: zsh and fish
// complete the word under it themselves. Lines with a cursor mark run in bash.
constexpr char cursor = '|';

const std::vector<Row> rows = {
    {"vesk ", top_level, hidden_top_level, true},
    {"vesk li", {"list", "live", "list-working"}, {}, true},
    {"vesk live ", with_help(live_level), {"setup", "poll"}, true},
    {"vesk send --", {"--reply-to", "--deferred", "--help"}, {"--version", "--timeout"}, true},
    {"vesk new-alarm --message-file ", folder_files, {}, true},
    {"vesk new-alarm me 10m --message-file ", folder_files, {}, true},
    // File names as typed: quoted, escaped, after "~", or looking like an option.
    {"vesk new-alarm me 5m --message-file --w", {"--weird.md"}, {}, true},
    {"vesk new-alarm me 5m --message-file \"my", {"my file.txt"}, {}, true},
    {"vesk new-alarm me 5m --message-file 'it", {"it's.txt"}, {}, true},
    {"vesk new-alarm me 5m --message-file sub\\ dir/", {"inner.txt"}, {}, true},
    {"vesk new-alarm me 5m --message-file \"sub dir/i", {"inner.txt"}, {}, true},
    {"vesk new-alarm me 5m --message-file ~/no", {"notes.txt"}, {}, true},
    {"vesk new-alarm me 5m --message-file \\~t", {"~tilde"}, {}, true},
    {"vesk new-alarm me 5m --message-file=\"my", {"my file.txt"}, {}, true},
    // An option given already is refused the second time, so it is not offered; the others are.
    {"vesk stop --all --", {"--help"}, {}, true},
    {"vesk live signoff me -m hi -", {"-h", "--help"}, {}, true},
    {"vesk live signoff me --message=hi -", {"-h", "--help"}, {}, true},
    {"vesk live signoff me -mhi -", {"-h", "--help"}, {}, true},
    {"vesk poll x --setup --timeout 5 --",
     {"--live", "--psyche", "--session-id", "--pulse-interval", "--once", "--help"},
     {},
     true},
    {"vesk new-alarm me 5m --", {"--message-file", "--help"}, {}, true},
    // Completion takes the word up to the cursor, and leaves what follows it.
    {"vesk live st|zz", {"start", "stop"}, {}, true},
    {"vesk |send alice", top_level, {}, true},
    {"vesk stop --a|ll -", {"--all"}, {}, true},
    // Hidden names typed in part are not offered.
    {"vesk st", {"stop"}, {"stash"}, true},
    {"vesk sig", {}, {"signoff"}},
    {"vesk de", {}, {"deliver"}},
    {"vesk _", {}, {"_psyche-wrapper", "_spine-wrapper", "_touch-wrapper", "_echo-commune"}},
    // Typed in full, they complete what follows them.
    {"vesk deliver --", {"--reply-to", "--deferred", "--help"}, {}, true},
    {"vesk signoff --", {"--help"}, {}, true},
    {"vesk help l", {"list", "live", "list-working"}, {}, true},
    {"vesk help live ", live_level, {"help"}, true},
    {"vesk live signoff me -", {"-m", "--message", "-h", "--help"}, {}, true},
    // Values: no files unless a path is expected.
    {"vesk poll x --timeout ", {}, {}, true},
    {"vesk setup ", {}, {}, true},
    // After "--", and inside a list that takes every remaining word, only values.
    {"vesk send -- -", {}, {}, true},
    {"vesk live context-save me note -", {}, {}, true},
};

struct Shell {
    std::string name;
    std::vector<std::string> arguments;  // before the lines
    std::vector<std::string> environment;
};

// Candidates per line, as the driver printed them: a tab ends a candidate
// (fish adds a description), a trailing slash is dropped (folders), and a
// file name is taken without its folders or the "--name=" before it, which
// each shell shows its own way.
std::map<std::string, std::vector<std::string>> candidates(const std::string& output) {
    std::map<std::string, std::vector<std::string>> found;
    std::vector<std::string>* current = nullptr;
    std::size_t at = 0;
    while (at < output.size()) {
        const auto end = std::min(output.find('\n', at), output.size());
        std::string line = output.substr(at, end - at);
        at = end + 1;
        if (line.starts_with("<<line>>")) {
            current = &found[line.substr(8)];
            continue;
        }
        if (current == nullptr) continue;
        line = line.substr(0, line.find('\t'));
        if (line.ends_with('/')) line.pop_back();
        if (line.starts_with("--") && line.find('=') != std::string::npos) line.erase(0, line.find('=') + 1);
        current->push_back(line.substr(line.find_last_of('/') + 1));
    }
    return found;
}

// Each row's candidates: at least `offered`, none of `absent`, and with
// `only`, nothing else.
void expect_rows(const std::string& shell, const std::map<std::string, std::vector<std::string>>& found,
                 const std::vector<Row>& lines) {
    for (const Row& row : lines) {
        SCOPED_TRACE(shell + ": \"" + std::string(row.line) + "\"");
        const auto entry = found.find(std::string(row.line));
        ASSERT_NE(entry, found.end());
        const std::set<std::string> offered(entry->second.begin(), entry->second.end());
        for (const std::string_view word : row.offered) EXPECT_TRUE(offered.contains(std::string(word))) << word;
        for (const std::string_view word : row.absent) EXPECT_FALSE(offered.contains(std::string(word))) << word;
        if (row.only) {
            EXPECT_EQ(offered, std::set<std::string>(row.offered.begin(), row.offered.end()));
        }
    }
}

class Completion : public testing::TestWithParam<std::string> {};

TEST_P(Completion, OffersWhatEveryRowExpects) {
    const std::string shell = GetParam();
    const auto program = find_program(shell);
    if (!program) SHELL_TESTS_MISSING(shell);

    const shell_tests::TemporaryFolder scratch("completion_" + shell);
    const std::filesystem::path& folder = scratch.path();
    std::filesystem::create_directory(folder / "gamma");
    std::filesystem::create_directory(folder / "sub dir");
    for (const std::string_view file :
         {"alpha.txt", "beta.md", "--weird.md", "my file.txt", "it's.txt", "~tilde", "sub dir/inner.txt"}) {
        std::ofstream(folder / file) << "x";
    }
    const shell_tests::TemporaryFolder scratch_home("completion_home_" + shell);
    const std::filesystem::path& home = scratch_home.path();
    std::ofstream(home / "notes.txt") << "x";

    shell_tests::Run how{.environment = {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                                         "XDG_DATA_HOME=" + (home / "data").string(),
                                         "PATH=" + (prefix / "bin").string() + ":/usr/local/bin:/usr/bin:/bin"},
                         .folder = folder.string()};
    std::vector<std::string> arguments;
    if (shell == "bash") {
        arguments = {"--norc", "--noprofile", (drivers / "complete_bash.bash").string(), (prefix / "share").string()};
    } else if (shell == "zsh") {
        arguments = {"-f", (drivers / "complete_zsh.zsh").string(), (prefix / "share/zsh/site-functions").string()};
    } else {
        // fish finds the vendor completions of an installed command through XDG_DATA_DIRS.
        how.environment.push_back("XDG_DATA_DIRS=" + (prefix / "share").string());
        arguments = {(drivers / "complete_fish.fish").string()};
    }
    std::vector<Row> here;
    for (const Row& row : rows) {
        if (shell == "bash" || row.line.find(cursor) == std::string_view::npos) here.push_back(row);
    }
    for (const Row& row : here) arguments.emplace_back(row.line);

    const test_support::ProcessResult result = shell_tests::run(*program, arguments, how);
    ASSERT_EQ(result.status, 0) << result.err << result.out;
    expect_rows(shell, candidates(result.out), here);
    if (shell == "fish") {
        // fish shows the help texts beside the candidates.
        EXPECT_NE(result.out.find("--reply-to\tReply to a sender (formerly standalone reply command)\n"),
                  std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find("live\tLive agent subcommands\n"), std::string::npos) << result.out;
        // A long help text shows its first sentence, which fits on the line.
        for (const std::string_view shown : {
                 "new-alarm\tSchedule a one-shot timed reminder\n",
                 "--once\tExit after delivering one event (legacy one-shot mode for Bash fallback callers).\n",
                 "--message-file\tOptional path to a file whose contents are used as the alarm body.\n",
                 "--deferred\tDeferred delivery: spool only, no TCP wake.\n",
             }) {
            EXPECT_NE(result.out.find(shown), std::string::npos) << shown << result.out;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shells, Completion, testing::Values("bash", "zsh", "fish"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// Each shell's own syntax check, and shellcheck for bash, read the scripts
// at these paths and find nothing to say.
void expect_scripts_pass_the_shells_checks(const std::filesystem::path& bash, const std::filesystem::path& zsh,
                                           const std::filesystem::path& fish) {
    struct Check {
        std::string program;
        std::vector<std::string> arguments;
    };
    const std::vector<Check> checks = {
        {"bash", {"-n", bash.string()}},
        {"shellcheck", {"--shell=bash", bash.string()}},
        {"zsh", {"-n", zsh.string()}},
        {"fish", {"-n", fish.string()}},
    };
    for (const Check& check : checks) {
        SCOPED_TRACE(check.program + " " + check.arguments.back());
        const auto program = find_program(check.program);
        if (!program) {
            if (shell_tests::tools_required()) ADD_FAILURE() << check.program << " is not installed";
            continue;
        }
        const test_support::ProcessResult result = shell_tests::run(*program, check.arguments);
        EXPECT_EQ(result.out + result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

// The installed scripts: a fault there would break every completion at once.
TEST(CompletionScripts, PassTheShellsChecks) {
    expect_scripts_pass_the_shells_checks(prefix / "share/bash-completion/completions/vesk",
                                          prefix / "share/zsh/site-functions/_vesk",
                                          prefix / "share/fish/vendor_completions.d/vesk.fish");
}

// The shell files that the generator fills in, checked as they stand: they
// are what a developer edits, and each is valid shell before it is filled.
TEST(CompletionScripts, ShellFilesPassTheShellsChecks) {
    const std::filesystem::path parts = SHELL_PARTS;
    expect_scripts_pass_the_shells_checks(parts / "complete.bash", parts / "complete.zsh", parts / "complete.fish");
}

const std::filesystem::path man_page = prefix / "share/man/man1/vesk.1";

TEST(ManPage, PassesTheLint) {
    const auto mandoc = find_program("mandoc");
    if (!mandoc) SHELL_TESTS_MISSING("mandoc");
    const test_support::ProcessResult result = shell_tests::run(*mandoc, {"-Tlint", man_page.string()});
    EXPECT_EQ(result.out + result.err, "");
    EXPECT_EQ(result.status, 0);
}

// Bold and underlined letters as the formatters write them to a file: "x\bx", "_\bx".
std::string without_overstrike(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\b') {
            if (!out.empty()) out.pop_back();
            continue;
        }
        out += c;
    }
    return out;
}

// The text without white space, so that filled lines (which may also break
// after a hyphen) compare with one-line texts.
std::string compact(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c != ' ' && c != '\n' && c != '\t') out += c;
    }
    return out;
}

// Every visible subcommand, with its about text, in the order of the help:
// each command's list, the subcommands of a subcommand right after it.
void listed(const cmdline::Command& command, const std::string& path,
            std::vector<std::pair<std::string, std::string>>& out) {
    for (const cmdline::Command& subcommand : command.subcommands) {
        if (subcommand.hidden) continue;
        const std::string name = path + " " + std::string(subcommand.name);
        out.emplace_back(name, std::string(subcommand.about));
        listed(subcommand, name, out);
    }
    if (!command.subcommands.empty()) {
        out.emplace_back(path + " help", std::string(cmdline::help_subcommand_about));
    }
}

TEST(ManPage, ShowsEveryVisibleSubcommandWithItsAboutInHelpOrder) {
    std::vector<std::pair<std::string, std::string>> expected;
    listed(cli::Cli::build_command(), "vesk", expected);
    ASSERT_EQ(expected.size(), 17U + 16U);

    struct Reader {
        std::string program;
        std::vector<std::string> arguments;
    };
    const std::vector<Reader> readers = {
        {"mandoc", {"-Tascii", man_page.string()}},
        {"man", {"-l", man_page.string()}},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.program);
        const auto program = find_program(reader.program);
        if (!program) SHELL_TESTS_MISSING(reader.program);
        const test_support::ProcessResult result =
            shell_tests::run(*program, reader.arguments, {.environment = {"LC_ALL=C", "MANWIDTH=80", "MANPAGER=cat"}});
        ASSERT_EQ(result.status, 0) << result.err;
        const std::string page = without_overstrike(result.out);
        for (const std::string_view section :
             {"\nNAME\n", "\nSYNOPSIS\n", "\nDESCRIPTION\n", "\nOPTIONS\n", "\nCOMMANDS\n", "\nVERSION\n"}) {
            EXPECT_NE(page.find(section), std::string::npos) << section << page;
        }
        const std::string compacted = compact(page);
        std::size_t at = compacted.find("COMMANDS");
        ASSERT_NE(at, std::string::npos) << page;
        for (const auto& [name, about] : expected) {
            // The subsection's heading, then the about text.
            const auto heading = compacted.find(compact(name + about), at);
            EXPECT_NE(heading, std::string::npos) << name << "\n" << page;
            if (heading != std::string::npos) at = heading;
        }
        EXPECT_NE(compacted.find("VERSION1.9.13", at), std::string::npos) << page;
        for (const std::string_view hidden :
             {"vesk signoff", "vesk stash", "vesk reply", "vesk _psyche-wrapper", "vesk hook-check"}) {
            EXPECT_EQ(page.find(hidden), std::string::npos) << hidden;
        }
    }
}

// The candidates that `shell` offers for each of `lines`, from the scripts of
// a small grammar of the test's own (named vesk, so that the drivers find
// it), written where the drivers look for vesk's. Nothing when the shell is
// missing.
struct Completed {
    std::map<std::string, std::vector<std::string>> candidates;
    std::string output;  // as the driver printed it: fish's has the descriptions
};

std::optional<Completed> complete_with(const std::string& shell, const cmdline::Command& tool,
                                       const std::vector<Row>& lines) {
    const auto program = find_program(shell);
    if (!program) return std::nullopt;
    const shell_tests::TemporaryFolder scratch("grammar_" + shell);
    const std::filesystem::path share = scratch.path() / "share";
    const std::pair<std::filesystem::path, std::string> files[] = {
        {share / "bash-completion/completions/vesk", cmdline::bash_completion(tool)},
        {share / "zsh/site-functions/_vesk", cmdline::zsh_completion(tool)},
        {share / "fish/vendor_completions.d/vesk.fish", cmdline::fish_completion(tool)},
    };
    for (const auto& [path, text] : files) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    // fish loads the completions of a command that is on PATH.
    std::filesystem::create_directory(scratch.path() / "bin");
    std::ofstream(scratch.path() / "bin/vesk") << "#!/bin/sh\n";
    std::filesystem::permissions(scratch.path() / "bin/vesk", std::filesystem::perms::owner_all);
    shell_tests::Run how{
        .environment = {"HOME=" + scratch.path().string(), "XDG_CONFIG_HOME=" + (scratch.path() / "config").string(),
                        "XDG_DATA_HOME=" + (scratch.path() / "data").string(),
                        "PATH=" + (scratch.path() / "bin").string() + ":/usr/local/bin:/usr/bin:/bin"},
        .folder = scratch.path().string()};
    std::vector<std::string> arguments;
    if (shell == "bash") {
        arguments = {"--norc", "--noprofile", (drivers / "complete_bash.bash").string(), share.string()};
    } else if (shell == "zsh") {
        arguments = {"-f", (drivers / "complete_zsh.zsh").string(), (share / "zsh/site-functions").string()};
    } else {
        how.environment.push_back("XDG_DATA_DIRS=" + share.string());
        arguments = {(drivers / "complete_fish.fish").string()};
    }
    for (const Row& row : lines) arguments.emplace_back(row.line);
    const test_support::ProcessResult result = shell_tests::run(*program, arguments, how);
    EXPECT_EQ(result.status, 0) << result.err << result.out;
    return Completed{candidates(result.out), result.out};
}

constexpr cmdline::Choice colour_choices[] = {
    {"auto", "Colour on a terminal"}, {"always", "Colour everywhere"}, {"never", "Never colour"}};
constexpr cmdline::Choice level_choices[] = {{"low"}, {"medium"}, {"high"}};
constexpr cmdline::Argument choice_arguments[] = {
    {.id = "colour", .long_name = "colour", .short_name = 'c', .value_name = "WHEN", .choices = colour_choices},
    {.id = "level", .value_name = "LEVEL", .choices = level_choices},
};

class ChoiceCompletion : public testing::TestWithParam<std::string> {};

INSTANTIATE_TEST_SUITE_P(Shells, ChoiceCompletion, testing::Values("bash", "zsh", "fish"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST_P(ChoiceCompletion, OffersTheChoicesOfOptionsAndPositionals) {
    const std::string shell = GetParam();
    const cmdline::Command tool{.name = "vesk", .arguments = choice_arguments};
    const std::vector<Row> lines = {
        {"vesk --colour ", {"auto", "always", "never"}, {}, true},
        {"vesk --colour a", {"auto", "always"}, {}, true},
        {"vesk -c n", {"never"}, {}, true},
        {"vesk --colour=al", {"always"}, {}, true},
        {"vesk ", {"low", "medium", "high"}, {}, true},
        {"vesk --colour never m", {"medium"}, {}, true},
    };
    const auto found = complete_with(shell, tool, lines);
    if (!found) SHELL_TESTS_MISSING(shell);
    expect_rows(shell, found->candidates, lines);
    if (shell == "fish") {
        EXPECT_NE(found->output.find("always\tColour everywhere\n"), std::string::npos) << found->output;
    }
}

// Options that may be given more than once, global options, negations and
// optional values, completed as the parser reads them.
constexpr cmdline::Choice when_choices[] = {{"auto"}, {"always"}, {"never"}};
constexpr cmdline::Argument feature_globals[] = {
    {.id = "verbose",
     .long_name = "verbose",
     .short_name = 'v',
     .help = "Say more",
     .kind = cmdline::ValueKind::flag(),
     .count = true,
     .global = true},
    {.id = "color",
     .long_name = "color",
     .value_name = "WHEN",
     .choices = when_choices,
     .global = true,
     .bare_value = "always"},
    {.id = "dir", .long_name = "dir", .value_name = "DIR", .kind = cmdline::ValueKind::path(), .global = true},
};
constexpr cmdline::Argument fetch_arguments[] = {
    {.id = "header",
     .long_name = "header",
     .short_name = 'H',
     .value_name = "HEADER",
     .arity = cmdline::Arity::repeated},
    {.id = "cache",
     .long_name = "cache",
     .help = "Use the cache",
     .kind = cmdline::ValueKind::flag(),
     .negatable = true},
    {.id = "url", .value_name = "URL", .choices = level_choices},
};
constexpr cmdline::Command feature_subcommands[] = {{.name = "fetch", .arguments = fetch_arguments}};

class FeatureCompletion : public testing::TestWithParam<std::string> {};

INSTANTIATE_TEST_SUITE_P(Shells, FeatureCompletion, testing::Values("bash", "zsh", "fish"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST_P(FeatureCompletion, FollowsRepetitionGlobalsNegationAndOptionalValues) {
    const std::string shell = GetParam();
    const cmdline::Command tool{.name = "vesk", .arguments = feature_globals, .subcommands = feature_subcommands};
    const std::vector<std::string_view> fetch_options = {"-H",        "--header", "--cache", "--no-cache", "-v",
                                                         "--verbose", "--color",  "--dir",   "-h",         "--help"};
    const auto without = [](std::vector<std::string_view> words, std::vector<std::string_view> left_out) {
        std::erase_if(words,
                      [&](std::string_view word) { return std::ranges::find(left_out, word) != left_out.end(); });
        return words;
    };
    const std::vector<Row> lines = {
        // Repeated and counted options stay on offer once given; global ones are offered below.
        {"vesk fetch -H a -", fetch_options, {}, true},
        {"vesk fetch --header=a -v -", fetch_options, {}, true},
        {"vesk -v -", {"-v", "--verbose", "--color", "--dir", "-h", "--help"}, {}, true},
        // A global option given above is given for the commands below too.
        {"vesk --dir d fetch -", without(fetch_options, {"--dir"}), {}, true},
        // Either spelling of a negatable flag gives it.
        {"vesk fetch --no-cache -", without(fetch_options, {"--cache", "--no-cache"}), {}, true},
        {"vesk fetch --cache -", without(fetch_options, {"--cache", "--no-cache"}), {}, true},
        // An optional value is attached: the word after the option is not it.
        {"vesk --color ", {"fetch", "help"}, {}, true},
        {"vesk fetch --color ", {"low", "medium", "high"}, {}, true},
        {"vesk --color=", {"auto", "always", "never"}, {}, true},
        {"vesk fetch --color=a", {"auto", "always"}, {}, true},
        {"vesk fetch --color=never m", {"medium"}, {}, true},
        // A global option's value is completed below as where it is declared.
        {"vesk fetch --dir ", {"share", "bin"}, {}, false},
    };
    const auto found = complete_with(shell, tool, lines);
    if (!found) SHELL_TESTS_MISSING(shell);
    expect_rows(shell, found->candidates, lines);
    if (shell == "fish") {
        const std::string& output = found->output;
        EXPECT_NE(output.find("--no-cache\tNegates --cache\n"), std::string::npos) << output;
        EXPECT_NE(output.find("--verbose\tSay more\n"), std::string::npos) << output;
    }
}

// Visible aliases offered, hidden ones accepted as what they stand for, and
// the built-in members as the program spells them.
constexpr std::string_view colour_aliases[] = {"color"};
constexpr std::string_view old_colour[] = {"colour-mode"};
constexpr std::string_view keep_aliases[] = {"keep"};
constexpr std::string_view old_keep[] = {"store"};
constexpr cmdline::Argument alias_arguments[] = {
    {.id = "colour",
     .long_name = "colour",
     .value_name = "WHEN",
     .choices = when_choices,
     .aliases = old_colour,
     .visible_aliases = colour_aliases,
     .visible_short_aliases = "C"},
    {.id = "cache",
     .long_name = "cache",
     .kind = cmdline::ValueKind::flag(),
     .negatable = true,
     .aliases = old_keep,
     .visible_aliases = keep_aliases},
};
constexpr std::string_view status_aliases[] = {"st"};
constexpr std::string_view hidden_status[] = {"state"};
constexpr cmdline::Command alias_subcommands[] = {
    {.name = "status", .aliases = hidden_status, .visible_aliases = status_aliases}};

TEST_P(FeatureCompletion, OffersVisibleAliasesAndTheBuiltinNamesInForce) {
    const std::string shell = GetParam();
    const cmdline::Command tool{.name = "vesk",
                                .arguments = alias_arguments,
                                .subcommands = alias_subcommands,
                                .builtins = cmdline::BuiltinNames{.help = {"usage", '?'}}};
    const std::vector<std::string_view> options = {"--colour", "--color",   "-C", "--cache", "--no-cache",
                                                   "--keep",   "--no-keep", "-?", "--usage"};
    const std::vector<Row> lines = {
        {"vesk -", options, {}, true},
        {"vesk s", {"status", "st"}, {}, true},
        // A hidden alias given counts as the option given, its negation too.
        {"vesk --colour-mode never -", {"--cache", "--keep", "--usage"}, {"--colour", "--color", "-C"}, false},
        {"vesk --no-store -", {"--colour", "--usage"}, {"--cache", "--no-cache", "--keep", "--no-keep"}, false},
        {"vesk --color ", {"auto", "always", "never"}, {}, true},
        // A hidden subcommand alias leads into the subcommand.
        {"vesk state -", {"-?", "--usage"}, {"-h", "--help"}, false},
    };
    const auto found = complete_with(shell, tool, lines);
    if (!found) SHELL_TESTS_MISSING(shell);
    expect_rows(shell, found->candidates, lines);
}

// The help subcommand offered and accepted under the name in force only: a
// renamed one (inherited below), one turned off, and a subcommand of the
// program's own named "help" beside the renamed one.
constexpr cmdline::Argument own_help_arguments[] = {
    {.id = "all", .long_name = "all", .kind = cmdline::ValueKind::flag()}};
constexpr cmdline::Command fetch_subcommands[] = {{.name = "one"}, {.name = "two"}};
constexpr cmdline::Command quiet_subcommands[] = {{.name = "low"}, {.name = "lower"}};
constexpr cmdline::Command renamed_help_subcommands[] = {
    {.name = "help", .about = "Show the topics", .arguments = own_help_arguments},
    {.name = "fetch", .subcommands = fetch_subcommands},
    {.name = "quiet", .subcommands = quiet_subcommands, .builtins = cmdline::BuiltinNames{.help_subcommand = {}}},
};

constexpr cmdline::Command renamed_help_tool{.name = "vesk",
                                             .subcommands = renamed_help_subcommands,
                                             .builtins = cmdline::BuiltinNames{.help_subcommand = "aide"}};
static_assert(!cmdline::check_definition(renamed_help_tool));

TEST_P(FeatureCompletion, OffersTheHelpSubcommandUnderTheNameInForceOnly) {
    const std::string shell = GetParam();
    const cmdline::Command& tool = renamed_help_tool;
    const std::vector<Row> lines = {
        {"vesk ", {"help", "fetch", "quiet", "aide"}, {}, true},
        {"vesk a", {"aide"}, {}, true},
        // The program's own "help" is a subcommand like any other.
        {"vesk help -", {"--all", "-h", "--help"}, {}, true},
        // The renamed help subcommand offers the subcommands, not itself.
        {"vesk aide ", {"help", "fetch", "quiet"}, {}, true},
        {"vesk aide fetch ", {"one", "two"}, {}, true},
        // Below, the renaming holds: "help" is no subcommand there.
        {"vesk fetch ", {"one", "two", "aide"}, {}, true},
        {"vesk fetch help -", {"-h", "--help"}, {}, true},
        {"vesk fetch aide ", {"one", "two"}, {}, true},
        // Turned off, the help subcommand is neither offered nor followed.
        {"vesk quiet ", {"low", "lower"}, {}, true},
        {"vesk quiet h", {}, {}, true},
        {"vesk quiet help -", {"-h", "--help"}, {}, true},
    };
    const auto found = complete_with(shell, tool, lines);
    if (!found) SHELL_TESTS_MISSING(shell);
    expect_rows(shell, found->candidates, lines);
    if (shell == "fish") {
        const std::string& output = found->output;
        EXPECT_NE(output.find("aide\t" + std::string(cmdline::help_subcommand_about) + "\n"), std::string::npos)
            << output;
        EXPECT_NE(output.find("help\tShow the topics\n"), std::string::npos) << output;
    }
}

// The program's own "help" and the renamed help subcommand are two words
// apart in the scripts' tables, which shellcheck reads as any other.
TEST(CompletionScripts, ScriptsWithARenamedHelpSubcommandPassTheShellsChecks) {
    const shell_tests::TemporaryFolder scratch("renamed_help_checks");
    const std::filesystem::path& folder = scratch.path();
    std::ofstream(folder / "vesk.bash") << cmdline::bash_completion(renamed_help_tool);
    std::ofstream(folder / "_vesk") << cmdline::zsh_completion(renamed_help_tool);
    std::ofstream(folder / "vesk.fish") << cmdline::fish_completion(renamed_help_tool);
    expect_scripts_pass_the_shells_checks(folder / "vesk.bash", folder / "_vesk", folder / "vesk.fish");
}

}  // namespace
