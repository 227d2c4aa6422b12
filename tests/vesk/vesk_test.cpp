// End-to-end tests of the dry-run vesk: its standard output, standard error
// and exit status for whole command lines.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "process.hpp"

namespace {

using test_support::ProcessResult;

ProcessResult run_vesk(const std::vector<std::string>& args, const test_support::ProcessOptions& options = {}) {
    return test_support::run_process(VESK_PROGRAM, args, options);
}

std::string trace_of(const std::vector<std::string>& args) {
    std::string line = "vesk";
    for (const std::string& arg : args) line += " [" + arg + "]";
    return line;
}

TEST(Vesk, Version) {
    const ProcessResult run = run_vesk({"--version"});
    EXPECT_EQ(run.out, "vesk 1.9.13\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

// A command line with nothing to do is a refusal, so that a script whose
// variable came out empty does not see success: the help goes to standard
// error and the status is 2.
TEST(Vesk, NothingToDoIsRefusedWithTheHelp) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> asked;  // the same help, asked for
    };
    const std::vector<Case> cases = {
        {{}, {"--help"}},
        {{"--"}, {"--help"}},
        {{"live"}, {"help", "live"}},
        {{"live", "--"}, {"live", "-h"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(trace_of(c.args));
        const ProcessResult run = run_vesk(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        const ProcessResult asked = run_vesk(c.asked);
        EXPECT_EQ(asked.status, 0);
        EXPECT_EQ(asked.err, "");
        EXPECT_EQ(run.err, asked.out);
    }
    const ProcessResult top = run_vesk({});
    EXPECT_TRUE(top.err.starts_with("Vuzurod vesk messaging for Claude Code\n\nUsage: vesk [COMMAND]\n")) << top.err;
    EXPECT_NE(top.err.find("\nCommands:\n  setup "), std::string::npos) << top.err;
    EXPECT_EQ(top.err.find("_psyche-wrapper"), std::string::npos) << top.err;
}

// Help that was asked for is an answer: standard output, status 0.
TEST(Vesk, RequestedHelpGoesToStandardOutput) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"-h"}, {"--help"}, {"help"}, {"help", "live"}, {"live", "--help"}}) {
        SCOPED_TRACE(trace_of(args));
        const ProcessResult run = run_vesk(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find("\nUsage: vesk "), std::string::npos) << run.out;
    }
}

// The program is named in help by the file name it was started as.
TEST(Vesk, HelpNamesTheProgramByItsFileName) {
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "vesk_test_program_name";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path link = folder / "vk";
    std::filesystem::create_symlink(std::filesystem::absolute(VESK_PROGRAM), link);
    const ProcessResult run = test_support::run_process(link.string(), {"help"});
    std::filesystem::remove_all(folder);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("\nUsage: vk [COMMAND]\n"), std::string::npos) << run.out;
}

// A parsed command line: its record on standard output, nothing on standard error.
TEST(Vesk, PrintsTheParsedCommand) {
    struct Case {
        std::vector<std::string> args;
        std::string_view out;
    };
    const std::vector<Case> cases = {
        {{"live", "amend-signoff", "tovan", "extra", "work", "done"},
         "Live { command: AmendSignoff { self_id: \"tovan\", message: [\"extra\", \"work\", \"done\"] } }\n"},
        {{"live", "start", "waffle", "--period", "600"},
         "Live { command: Start { id: \"waffle\", period: Some(600) } }\n"},
        {{"deliver", "target", "from"},
         "Send { target: \"target\", from: Some(\"from\"), reply_to: None, deferred: false }\n"},
        {{"whoami"}, "Whoami\n"},
        {{"reboot", ""}, "Reboot { id: Some(\"\") }\n"},
        {{"new-alarm", "me", "10m", "--message-file",
          "/tmp/a\xff"
          "b"},
         R"(NewAlarm { self_id: "me", time_spec: "10m", message_file: Some("/tmp/a\xFFb"), message: [] })"
         "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(trace_of(c.args));
        const ProcessResult run = run_vesk(c.args);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
    }
}

// Help requested for a subcommand goes to standard output too.
TEST(Vesk, HelpOfASubcommand) {
    const ProcessResult run = run_vesk({"help", "live", "start"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.starts_with("Start a live agent\n")) << run.out;
}

// A refused command line: nothing on standard output, the message on standard error, status 2.
TEST(Vesk, RefusesWithStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string_view names;  // a text the message holds
    };
    const std::vector<Case> cases = {
        {{"foobar"}, "'foobar'"},
        {{"setup", "--version"}, "'--version'"},
        {{"send", "a", "b", "c"}, "'c'"},
        {{"reboot", "\xff"}, "'\\xFF'"},
        {{"\x1b[2J"}, "'\\u{1b}[2J'"},  // a word that would clear the reader's screen
        {{"send", "me",
          "--x\xc2\x9b"
          "2J\r\x7f"},
         "'--x\\u{9b}2J\\r\\u{7f}'"},
        {{"_psyche-wrapper", "me", "1", "4294967296", "s"}, "4294967296 is not in 0..=4294967295"},
        {{"live", "fork", "a"}, "<NEW_ID>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(trace_of(c.args));
        const ProcessResult run = run_vesk(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("error: ")) << run.err;
        EXPECT_NE(run.err.find(c.names), std::string::npos) << run.err;
        EXPECT_TRUE(run.err.ends_with("For more information, try '--help'.\n")) << run.err;
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;  // nor colour: not a terminal
    }
}

// Output that cannot be written ends with status 1 and a word on standard
// error, whatever was asked for: a lost help or version text too.
TEST(Vesk, FailsWhenStandardOutputCannotBeWritten) {
    const std::vector<test_support::ProcessOptions> outputs = {{.stdout_path = "/dev/full"}, {.close_stdout = true}};
    for (const test_support::ProcessOptions& output : outputs) {
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"whoami"}, {"--version"}, {"--help"}, {"help", "live"}}) {
            SCOPED_TRACE(trace_of(args) + (output.close_stdout ? " >&-" : " >/dev/full"));
            const ProcessResult run = run_vesk(args, output);
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err, "");
        }
    }
}

}  // namespace
