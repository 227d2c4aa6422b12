// The completion scripts and the manual page generated from the fixture
// grammar: what they offer, what they accept, and how they quote. The shells
// themselves run the scripts of vesk in tests/completion.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/completion.hpp"
#include "cmdline/man_page.hpp"
#include "example_definitions.hpp"
#include "fixture_grammar.hpp"
#include "text_checks.hpp"

namespace {

using text_checks::holds;
using text_checks::holds_in_order;

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = std::min(text.find('\n'), text.size());
        lines.push_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

// The words a script offers, read back from its own data tables.
std::set<std::string> bash_offered(std::string_view script) {
    std::set<std::string> words;
    for (const std::string_view line : lines_of(script)) {
        for (const std::string_view lead : {"_tool_subcommands='", "_tool_help='", "_tool_options='"}) {
            const auto at = line.find(lead);
            if (at == std::string_view::npos || line.find(" ;;") == std::string_view::npos) continue;
            std::string_view list = line.substr(at + lead.size());
            list = list.substr(0, list.find('\''));
            while (!list.empty()) {
                const auto end = std::min(list.find(' '), list.size());
                words.emplace(list.substr(0, end));
                list.remove_prefix(std::min(end + 1, list.size()));
            }
        }
    }
    return words;
}

std::set<std::string> zsh_offered(std::string_view script) {
    std::set<std::string> words;
    for (const std::string_view line : lines_of(script)) {
        if (!line.starts_with("        '")) continue;  // an item of a names=( ... ) list
        std::string word;
        for (std::size_t at = 9; at < line.size() && line[at] != ':' && line[at] != '\''; ++at) {
            if (line[at] == '\\') ++at;
            word += line[at];
        }
        words.insert(word);
    }
    return words;
}

std::set<std::string> fish_offered(std::string_view script) {
    std::set<std::string> words;
    constexpr std::string_view lead = "printf '%s\\t%s\\n' '";
    for (const std::string_view line : lines_of(script)) {
        const auto at = line.find(lead);
        if (at == std::string_view::npos) continue;
        std::string_view rest = line.substr(at + lead.size());
        words.emplace(rest.substr(0, rest.find('\'')));
    }
    return words;
}

// The lookup entry of `key` ("NODE WORD"): its line, and in fish the lines
// below it (indented deeper) that say what the key leads to.
std::string entry(std::string_view script, std::string_view key) {
    const std::string quoted = "'" + std::string(key) + "'";
    const auto at = script.find(quoted);
    if (at == std::string_view::npos) return {};
    auto end = script.find('\n', at);
    while (end != std::string_view::npos && script.substr(end + 1).starts_with("            "))
        end = script.find('\n', end + 1);
    return std::string(script.substr(at, end - at));
}

struct Generator {
    std::string_view name;
    std::function<std::string(const cmdline::Command&)> generate;
    std::function<std::set<std::string>(std::string_view)> offered;
};

const std::vector<Generator> generators = {
    {"bash", cmdline::bash_completion, bash_offered},
    {"zsh", cmdline::zsh_completion, zsh_offered},
    {"fish", cmdline::fish_completion, fish_offered},
};

// The fixture's nodes in pre-order: 0 tool, 1 greet, 2 count, 3 note,
// 4 secret (hidden), 5 group, 6 add, 7 remove (alias rm), 8 pick.
TEST(Completion, OffersVisibleMembersOnlyButAcceptsHiddenOnes) {
    const std::set<std::string> visible = {"greet",  "count",  "note",    "group", "pick",    "help",   "add",
                                           "remove", "--loud", "--times", "-s",    "--style", "--file", "--all",
                                           "--red",  "--blue", "--step",  "-h",    "--help",  "-V",     "--version"};
    for (const Generator& generator : generators) {
        SCOPED_TRACE(generator.name);
        const std::string script = generator.generate(fixture::tool());
        EXPECT_EQ(generator.offered(script), visible) << script;
        // Typed in full, the hidden subcommand, the alias and the hidden option lead on.
        EXPECT_TRUE(holds(entry(script, "0 secret"), "4")) << script;
        EXPECT_TRUE(holds(entry(script, "5 rm"), "7")) << script;
        EXPECT_TRUE(holds(entry(script, "1 --secret"), "value")) << script;
        EXPECT_TRUE(holds(entry(script, "0 help"), "help")) << script;
        EXPECT_EQ(entry(script, "1 help"), "") << "greet has no subcommands";
    }
}

TEST(Completion, KnowsWhichValuesAreFilesAndWhichListsTakeTheRest) {
    for (const Generator& generator : generators) {
        SCOPED_TRACE(generator.name);
        const std::string script = generator.generate(fixture::tool());
        EXPECT_TRUE(holds(entry(script, "3 --file"), "path")) << script;
        for (const std::string_view key : {"1 --times", "1 --style", "1 -s", "2 --step"}) {
            const std::string found = entry(script, key);
            EXPECT_TRUE(holds(found, "value") && !holds(found, "path")) << key << ": " << found;
        }
        // A flag takes no value.
        const std::string loud = entry(script, "1 --loud");
        EXPECT_TRUE(holds(loud, "_value='' ") || holds(loud, "echo flag")) << loud;
        // note: <ID> is positional 0, [WORDS]... positional 1 and takes every remaining word.
        const std::string words = entry(script, "3 1");
        EXPECT_TRUE(holds(words, "trailing=1") || holds(words, "echo trailing")) << words;
        const std::string id = entry(script, "3 0");
        EXPECT_FALSE(holds(id, "trailing=1") || holds(id, "echo trailing")) << id;
        EXPECT_EQ(entry(script, "3 2"), "");
    }
}

// The built-in members are offered and accepted as the program spells them:
// a renamed help flag and help subcommand, a version flag turned off.
TEST(Completion, FollowsTheBuiltinNamesInForce) {
    static constexpr cmdline::Command deeper[] = {{.name = "deep"}};
    static constexpr cmdline::Command subcommands[] = {{.name = "run"}, {.name = "again", .subcommands = deeper}};
    static constexpr cmdline::Command tool{
        .name = "tool",
        .version = "1.0",
        .subcommands = subcommands,
        .builtins = cmdline::BuiltinNames{.help = {"usage", '?'}, .version = {}, .help_subcommand = "aide"}};
    for (const Generator& generator : generators) {
        SCOPED_TRACE(generator.name);
        const std::string script = generator.generate(tool);
        const std::set<std::string> offered = generator.offered(script);
        for (const std::string_view word : {"run", "again", "deep", "aide", "-?", "--usage"}) {
            EXPECT_TRUE(offered.contains(std::string(word))) << word << "\n" << script;
        }
        for (const std::string_view word : {"-h", "--help", "-V", "--version"}) {
            EXPECT_FALSE(offered.contains(std::string(word))) << word << "\n" << script;
        }
        // Nodes: 0 tool, 1 run, 2 again, 3 deep. Below, the names in force are inherited.
        EXPECT_TRUE(holds(entry(script, "0 aide"), "help")) << script;
        EXPECT_TRUE(holds(entry(script, "2 aide"), "help")) << script;
        // "help" is no name of the renamed help subcommand, at any level.
        EXPECT_EQ(entry(script, "0 help"), "") << script;
        EXPECT_EQ(entry(script, "2 help"), "") << script;
        EXPECT_TRUE(holds(entry(script, "3 --usage"), "'--usage'")) << script;
        EXPECT_EQ(entry(script, "0 --help"), "") << script;
        EXPECT_EQ(entry(script, "0 --version"), "") << script;
    }
}

// Visible aliases of options and subcommands are offered; hidden ones are
// accepted, as the option or subcommand they stand for, and never offered.
TEST(Completion, OffersVisibleAliasesAndAcceptsHiddenOnes) {
    static constexpr cmdline::Argument arguments[] = {examples::colour_option, examples::cache_flag};
    static constexpr std::string_view status_aliases[] = {"st"};
    static constexpr std::string_view hidden_status[] = {"state"};
    static constexpr cmdline::Command subcommands[] = {
        {.name = "status", .aliases = hidden_status, .visible_aliases = status_aliases}};
    static constexpr cmdline::Command tool{.name = "tool", .arguments = arguments, .subcommands = subcommands};
    for (const Generator& generator : generators) {
        SCOPED_TRACE(generator.name);
        const std::string script = generator.generate(tool);
        const std::set<std::string> offered = generator.offered(script);
        EXPECT_EQ(offered, (std::set<std::string>{"status", "st", "help", "--colour", "-c", "--color", "-C", "--cache",
                                                  "--keep", "--no-cache", "--no-keep", "-h", "--help"}))
            << script;
        // Every spelling, hidden ones too, is the option that one name stands for.
        for (const std::string_view key : {"0 --colour", "0 -c", "0 --color", "0 --colour-mode", "0 -k", "0 -C"}) {
            EXPECT_TRUE(holds(entry(script, key), "'--colour'")) << key << "\n" << script;
        }
        for (const std::string_view key : {"0 --store", "0 --no-store", "0 --no-keep"}) {
            EXPECT_TRUE(holds(entry(script, key), "'--cache'")) << key << "\n" << script;
        }
        EXPECT_TRUE(holds(entry(script, "0 st"), "1")) << script;
        EXPECT_TRUE(holds(entry(script, "0 state"), "1")) << script;
    }
}

// The scripts leave out an option given already; they know it by one name,
// whichever spelling was typed.
TEST(Completion, NamesEverySpellingOfAnOptionAlike) {
    for (const Generator& generator : generators) {
        SCOPED_TRACE(generator.name);
        const std::string script = generator.generate(fixture::tool());
        for (const auto& [key, name] : std::vector<std::pair<std::string_view, std::string_view>>{
                 {"1 --style", "'--style'"},
                 {"1 -s", "'--style'"},
                 {"1 --loud", "'--loud'"},
                 {"1 --secret", "'--secret'"},
                 {"0 -h", "'--help'"},
                 {"0 -V", "'--version'"},
             }) {
            EXPECT_TRUE(holds(entry(script, key), name)) << key << ": " << entry(script, key);
        }
    }
}

// zsh and fish show a description beside each candidate, on the line: the
// first sentence or line of the help text.
TEST(Completion, DescribesByTheFirstSentence) {
    struct Case {
        std::string_view about;
        std::string_view shown;
    };
    const std::vector<Case> cases = {
        {"Take a note", "Take a note"},
        {"Take a note.", "Take a note."},
        {"Take a note. Then file it", "Take a note."},
        {"Take a note! Then file it", "Take a note!"},
        {"Take a note? Then file it", "Take a note?"},
        {"First line\nSecond line. More", "First line"},
        {"First line\r\nSecond line", "First line"},
        {"Tabs\tbecome spaces. Yes", "Tabs become spaces."},
        // Not a sentence's end: no upper-case letter, or no space, follows.
        {"Version 1.5 is old. and more", "Version 1.5 is old. and more"},
        {"See e.g. Foo and i.e. Bar, vs. Baz. Then more", "See e.g. Foo and i.e. Bar, vs. Baz."},
        {"Written by J. Smith. Then more", "Written by J. Smith."},
        {"Reads /etc/x.conf. Then more", "Reads /etc/x.conf."},
        // A sentence that ends inside parentheses takes the text before them.
        {"Schedule a reminder (formerly elsewhere. See notes)", "Schedule a reminder"},
        {"Exit after one (one-shot mode). Default is streaming", "Exit after one (one-shot mode)."},
        {"(Aside. Then more", "(Aside."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.about));
        const cmdline::Command subcommands[] = {{.name = "sub", .about = c.about}};
        const cmdline::Command root{.name = "tool", .about = "Tool", .subcommands = subcommands};
        const std::string zsh = cmdline::zsh_completion(root);
        EXPECT_TRUE(holds(zsh, "'sub:" + std::string(c.shown) + "'\n")) << zsh;
        const std::string fish = cmdline::fish_completion(root);
        EXPECT_TRUE(holds(fish, "'sub' '" + std::string(c.shown) + "'\n")) << fish;
    }
}

constexpr cmdline::Argument quoting_arguments[] = {
    {.id = "say",
     .long_name = "say",
     .value_name = "SAY",
     .help = "it's \"quoted\" with $HOME, `ticks` and a \\ and\ta tab"},
};

TEST(Completion, QuotesTextsForEachShell) {
    static constexpr cmdline::Command subcommands[] = {
        {.name = "odd", .about = "Isn't plain", .arguments = quoting_arguments}};
    const cmdline::Command root{.name = "my-tool", .about = "Tool", .subcommands = subcommands};
    const std::string zsh = cmdline::zsh_completion(root);
    EXPECT_TRUE(holds(zsh, R"('odd:Isn'\''t plain')")) << zsh;
    EXPECT_TRUE(holds(zsh, R"('--say:it'\''s "quoted" with $HOME, `ticks` and a \ and a tab')")) << zsh;
    EXPECT_TRUE(holds(zsh, "_my_tool() {")) << "a function name holds no dash";
    EXPECT_TRUE(holds(zsh, "#compdef my-tool\n")) << zsh;
    const std::string fish = cmdline::fish_completion(root);
    EXPECT_TRUE(holds(fish, R"('odd' 'Isn\'t plain')")) << fish;
    EXPECT_TRUE(holds(fish, R"('--say' 'it\'s "quoted" with $HOME, `ticks` and a \\ and a tab')")) << fish;
    EXPECT_TRUE(holds(fish, "complete -c my-tool -f -a '(__my_tool_complete)'\n")) << fish;
    const std::string bash = cmdline::bash_completion(root);
    EXPECT_TRUE(holds(bash, "complete -F _my_tool my-tool\n")) << bash;
}

TEST(ManPage, HasItsSectionsAndASubsectionPerVisibleSubcommandInHelpOrder) {
    const std::string page = cmdline::man_page(fixture::tool(), "2024-05-06");
    EXPECT_TRUE(page.starts_with(".TH TOOL 1 \"2024-05-06\" \"tool 2.0\"\n")) << page;
    EXPECT_TRUE(holds_in_order(
        page, {
                  ".SH NAME\ntool \\- A tool for tests\n",
                  ".SH SYNOPSIS\n\\fBtool\\fR \\fI[COMMAND]\\fR\n",
                  ".SH DESCRIPTION\nA tool for tests\n",
                  ".SH OPTIONS\n.TP\n\\fB\\-h\\fR, \\fB\\-\\-help\\fR\nPrint help; every command takes it\n",
                  ".SH COMMANDS\n",
                  ".SS \"tool greet\"\nGreet someone\n.PP\n\\fBtool\\fR \\fBgreet\\fR \\fI[OPTIONS]\\fR \\fI<NAME>\\fR "
                  "\\fI[GREETING]\\fR\n",
                  ".TP\n\\fI[GREETING]\\fR\n[default: hello]\n",
                  ".TP\n\\fB\\-s\\fR, \\fB\\-\\-style\\fR \\fI<STYLE>\\fR\nWording style\n",
                  ".SS \"tool count\"\n",
                  ".SS \"tool note\"\n",
                  ".TP\n\\fB\\-\\-file\\fR \\fI<FILE>\\fR\nRead the note from a file\n",
                  ".SS \"tool group\"\n",
                  ".SS \"tool group add\"\n",
                  ".SS \"tool group remove\"\n",
                  ".SS \"tool group help\"\n",
                  ".SS \"tool pick\"\n",
                  ".SS \"tool help\"\nPrint this message or the help of the given subcommand(s)\n",
                  ".SH VERSION\n2.0\n",
              }));
    // The hidden subcommand, the hidden option and the alias are left out.
    EXPECT_FALSE(holds(page, "secret")) << page;
    EXPECT_FALSE(holds(page, "rm")) << page;
}

TEST(ManPage, EscapesWhatRoffWouldReadAsRequests) {
    const cmdline::Command root{.name = "t",
                                .about = ".dot first, a \\ backslash, an em dash \xe2\x80\x94 and 'quotes'"};
    const std::string page = cmdline::man_page(root, "2024-05-06");
    EXPECT_TRUE(holds(page, ".SH DESCRIPTION\n\\&.dot first, a \\e backslash, an em dash \\[u2014] and \\&'quotes'\n"))
        << page;
    // No version: no VERSION section; no subcommands: no COMMANDS section.
    EXPECT_FALSE(holds(page, ".SH VERSION"));
    EXPECT_FALSE(holds(page, ".SH COMMANDS"));
}

// Source lines stay short, as roff readers and the lint expect.
TEST(ManPage, BreaksLongTextsIntoShortSourceLines) {
    const std::string about(30, 'x');
    const std::string long_about = about + " " + about + " " + about + " " + about;
    const cmdline::Command root{.name = "t", .about = long_about};
    const std::string page = cmdline::man_page(root, "2024-05-06");
    EXPECT_TRUE(holds(page, ".SH DESCRIPTION\n" + about + " " + about + "\n" + about + " " + about + "\n")) << page;
}

}  // namespace
