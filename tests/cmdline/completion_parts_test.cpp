// The completion scripts as filled in from their shell files: every part
// given, every placeholder replaced, the file's own notes left out.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "cmdline/completion.hpp"
#include "cmdline/internal/builtin.hpp"
#include "fixture_grammar.hpp"

namespace {

// A shell, its generator, and the line its script must start with, written for the name "my-tool".
struct Script {
    std::string_view shell;
    std::function<std::string(const cmdline::Command&)> generate;
    std::string_view first_line;
};

TEST(CompletionParts, EveryPartIsFilledAndEveryPlaceholderReplaced) {
    const cmdline::Command root{.name = "my-tool", .about = "Tool"};
    const Script scripts[] = {
        {"bash", cmdline::bash_completion, "# bash completion for my-tool, generated from its command definition."},
        {"zsh", cmdline::zsh_completion, "#compdef my-tool"},
        {"fish", cmdline::fish_completion, "# fish completion for my-tool, generated from its command definition."},
    };
    // Both the full fixture grammar and a bare root without arguments or subcommands are checked,
    // so a part that comes out wrong when it has nothing to list is caught too.
    for (const cmdline::Command& command : {fixture::tool(), root}) {
        for (const Script& each : scripts) {
            SCOPED_TRACE(std::string(each.shell) + " " + std::string(command.name));
            const std::string script = each.generate(command);
            EXPECT_EQ(script.find("PROG_ID"), std::string::npos) << script;
            EXPECT_EQ(script.find("PROG_NAME"), std::string::npos) << script;
            // A "# @" marker left in the script means a part of the shell file was not filled, and
            // "\n##" means one of the file's notes was kept.
            EXPECT_EQ(script.find("# @"), std::string::npos) << "a part left unfilled\n" << script;
            EXPECT_EQ(script.find("\n##"), std::string::npos) << "a note of the shell file kept\n" << script;
            std::string first_line(each.first_line);
            // Replaces the 7 characters of "my-tool" with the command's own name, so the fixture's
            // first line is checked as well.
            first_line.replace(first_line.find("my-tool"), 7, command.name);
            EXPECT_TRUE(script.starts_with(first_line + "\n")) << script;
            EXPECT_TRUE(script.ends_with("\n"));
        }
    }
}

TEST(CompletionParts, FishOffersTheHelpSubcommandWithItsAbout) {
    const std::string fish = cmdline::fish_completion(fixture::tool());
    // The fish item prints the name, a tab and the about. The doubled backslashes in the C++
    // literal put a literal \t and \n into the expected script text.
    const std::string item = "printf '%s\\t%s\\n' 'help' '" + std::string(cmdline::help_subcommand_about) + "'\n";
    EXPECT_NE(fish.find(item), std::string::npos) << fish;
}

}  // namespace
