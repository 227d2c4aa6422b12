// The manual page's sections beyond the command tree: a description that
// lists the commands, the environment (the variables arguments read
// included), the configuration file, the exit statuses, choices, and the help flag described once.
// Each page is also read by mandoc's lint when it is installed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "cmdline/man_page.hpp"
#include "text_checks.hpp"

namespace {

using text_checks::holds_in_order;

using cmdline::Argument;
using cmdline::Choice;
using cmdline::Command;

// Choices with no help of their own are shown inline after the option's help, as "[possible
// values: auto, never]".
constexpr Choice colours[] = {{"auto"}, {"never"}};
// One choice has help and one has none; the page lists both under "Possible values:", and the one
// without help gets an empty "\&" body line.
constexpr Choice levels[] = {{"low", "Few messages"}, {"high"}};
// "config" is marked as naming a configuration file, which is what brings in the FILES section;
// "token" names an environment variable that the ENVIRONMENT section should describe.
constexpr Argument root_arguments[] = {
    {.id = "config",
     .long_name = "config",
     .value_name = "FILE",
     .help = "Read options from FILE",
     .kind = cmdline::ValueKind::path(),
     .config_file = true},
    {.id = "colour", .long_name = "colour", .value_name = "WHEN", .help = "When to colour", .choices = colours},
    {.id = "token", .long_name = "token", .value_name = "TOKEN", .help = "The token", .env = "TOOL_TOKEN"},
};
// "level" has no long or short name, so it is positional and renders as [LEVEL]. "token" repeats
// the root's variable, and "home" adds a variable with no help text.
constexpr Argument run_arguments[] = {
    {.id = "level", .value_name = "LEVEL", .help = "How much", .choices = levels},
    {.id = "token", .long_name = "token", .value_name = "TOKEN", .env = "TOOL_TOKEN"},
    {.id = "home", .long_name = "home", .value_name = "DIR", .env = "TOOL_HOME"},
};
// Only "run" should appear in the description's command list; "hide" is hidden.
constexpr Command subcommands[] = {
    {.name = "run", .about = "Run it", .arguments = run_arguments},
    {.name = "hide", .about = "Hidden", .hidden = true},
};
const Command tool{
    .name = "tool", .about = "A tool", .version = "1.0", .arguments = root_arguments, .subcommands = subcommands};

// Counts matches that may overlap, because each search restarts one character past the last hit:
// "aa" is found twice in "aaa".
std::size_t count(std::string_view text, std::string_view part) {
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

// The fragments are listed in the order the page is expected to contain them, from the description
// through to the version section.
TEST(ManPageSections, DescribeCommandsEnvironmentAndExitStatus) {
    const std::string page = cmdline::man_page(tool, "2024-05-06");
    EXPECT_TRUE(holds_in_order(
        page,
        {
            ".SH DESCRIPTION\nA tool\n.PP\nIts commands, each described under \\fBCOMMANDS\\fR below:\n"
            ".TP\n\\fBrun\\fR\nRun it\n.TP\n\\fBhelp\\fR\n",
            ".SH OPTIONS\n",
            ".TP\n\\fB\\-\\-colour\\fR \\fI<WHEN>\\fR\nWhen to colour [possible values: auto, never]\n",
            ".TP\n\\fB\\-\\-token\\fR \\fI<TOKEN>\\fR\nThe token [env: TOOL_TOKEN]\n",
            ".SH COMMANDS\n",
            ".TP\n\\fI[LEVEL]\\fR\nHow much\n.RS\n.PP\nPossible values:\n.TP\n\\fBlow\\fR\nFew messages\n"
            ".TP\n\\fBhigh\\fR\n\\&\n.RE\n",
            ".SH ENVIRONMENT\n.TP\n\\fBNO_COLOR\\fR\n",
            ".TP\n\\fBCLICOLOR_FORCE\\fR\n",
            ".TP\n\\fBTERM\\fR\n",
            ".TP\n\\fBCOLUMNS\\fR\n",
            ".TP\n\\fBTOOL_TOKEN\\fR\nStands in for --token <TOKEN> when it is not given.\n",
            ".TP\n\\fBTOOL_HOME\\fR\n",
            ".SH FILES\n.TP\n\\fB\\-\\-config\\fR \\fI<FILE>\\fR\nA configuration file that gives options their "
            "values "
            "where neither the command\nline nor the environment does, before the defaults. Its keys are the long "
            "names\nof the options, those of a command below the top in a table named after it.\n",
            ".SH EXIT STATUS\n.TP\n\\fB0\\fR\n",
            ".TP\n\\fB1\\fR\n",
            ".TP\n\\fB2\\fR\n",
            ".SH VERSION\n",
        }));
    // The variable is read by the root's --token and by run's --token, yet the environment section
    // must name it only once.
    EXPECT_EQ(count(page, "\\fBTOOL_TOKEN\\fR"), 1U) << "a variable read by two arguments is listed once\n" << page;
    // The dashes are escaped for roff, so this counts the rendered help flag, which must appear
    // once across the whole page rather than once per command.
    EXPECT_EQ(count(page, "\\-\\-help"), 1U) << "the help flag is described once\n" << page;
    // The hidden subcommand "hide" must not leave its name anywhere on the page.
    EXPECT_EQ(count(page, "hide"), 0U) << page;
    // Without an option that names a configuration file, no such section.
    EXPECT_EQ(count(cmdline::man_page(subcommands[0], "2024-05-06"), ".SH FILES"), 0U);
}

TEST(ManPageSections, PassMandocsLint) {
    const char* const candidates[] = {"/usr/bin/mandoc", "/usr/local/bin/mandoc"};
    const char* mandoc = nullptr;
    for (const char* candidate : candidates) {
        if (::access(candidate, X_OK) == 0) mandoc = candidate;
    }
    // The lint check is optional, so the test is skipped rather than failed on a machine without
    // mandoc.
    if (mandoc == nullptr) GTEST_SKIP() << "mandoc is not installed";
    const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "man_page_sections.1";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before mandoc reads it.
    std::ofstream(file) << cmdline::man_page(tool, "2024-05-06");
    // Redirecting stderr into the pipe captures mandoc's diagnostics, so any lint message makes
    // the output non-empty.
    const std::string command = std::string(mandoc) + " -Tlint " + file.string() + " 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    // pclose waits for mandoc and returns its wait status; zero together with empty output means
    // the page linted clean.
    const int status = ::pclose(pipe);
    // The file is removed before the expectations run, so a failing check still leaves no file
    // behind.
    std::filesystem::remove(file);
    EXPECT_EQ(output, "");
    EXPECT_EQ(status, 0);
}

}  // namespace
