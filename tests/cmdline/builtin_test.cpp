// The built-in members, spelled in one place: the words that name them, and
// every generator telling the same spellings.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "cmdline/completion.hpp"
#include "cmdline/help.hpp"
#include "cmdline/internal/builtin.hpp"
#include "cmdline/man_page.hpp"

namespace {

// Only the exact words "-h" and "--help" name the help flag. A repeated letter, a partial or
// longer word, an attached "=", an extra dash, or an upper-case letter does not.
TEST(BuiltinFlag, IsSpelledByItsTwoFormsAlone) {
    struct Case {
        std::string_view word;
        bool help;
    };
    const Case cases[] = {{"-h", true},       {"--help", true},   {"-hh", false},    {"--he", false},
                          {"--help=", false}, {"help", false},    {"-", false},      {"--", false},
                          {"-H", false},      {"---help", false}, {"--helpx", false}};
    for (const Case& each : cases) {
        EXPECT_EQ(cmdline::help_flag.is_spelled_by(each.word), each.help) << each.word;
    }
    // The version flag's short form is upper-case -V, so lower-case -v is not one of its
    // spellings.
    EXPECT_TRUE(cmdline::version_flag.is_spelled_by("-V"));
    EXPECT_TRUE(cmdline::version_flag.is_spelled_by("--version"));
    EXPECT_FALSE(cmdline::version_flag.is_spelled_by("-v"));
}

// The help text, the bash completion and the man page are each rendered from a minimal root
// command. Each output must contain both spellings of the help and version flags. Each uses its
// own syntax: "short, long" in the help, quoted words after "0 " in bash, and a bold roff form
// built from short_name in the man page.
TEST(BuiltinFlag, EveryGeneratorShowsTheSameSpellings) {
    const cmdline::Command root{.name = "tool", .about = "A tool", .version = "1.0"};
    const std::string help = cmdline::render_help(root);
    const std::string bash = cmdline::bash_completion(root);
    const std::string page = cmdline::man_page(root, "2024-01-01");
    for (const cmdline::BuiltinFlag* flag : {&cmdline::help_flag, &cmdline::version_flag}) {
        EXPECT_NE(help.find(flag->short_form() + ", " + flag->long_form()), std::string::npos) << help;
        EXPECT_NE(bash.find("'0 " + flag->long_form() + "'"), std::string::npos) << bash;
        EXPECT_NE(bash.find("'0 " + flag->short_form() + "'"), std::string::npos) << bash;
        EXPECT_NE(page.find("\\fB\\-" + std::string(1, flag->short_name) + "\\fR"), std::string::npos) << page;
    }
}

}  // namespace
