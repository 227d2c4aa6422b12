// Response files: "@FILE" read as one argument per line, where a command
// asks for it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "cmdline/parser.hpp"
#include "cmdline/record.hpp"
#include "fixture_grammar.hpp"

namespace {

using cmdline::Argument;
using cmdline::Arity;
using cmdline::Command;

constexpr Argument run_arguments[] = {
    {.id = "tag", .long_name = "tag", .short_name = 't', .value_name = "TAG", .arity = Arity::repeated},
    {.id = "name", .value_name = "NAME"},
    {.id = "rest", .value_name = "REST", .arity = Arity::trailing_list},
};
constexpr Command run_commands[] = {{.name = "run", .arguments = run_arguments, .response_files = true}};
// The top level reads no response files; its subcommand "run" does.
constexpr Argument top_arguments[] = {{.id = "word", .value_name = "WORD"}};
constexpr Command tool{.name = "tool", .arguments = top_arguments, .subcommands = run_commands};

// Files in a folder of each test's own (ctest runs them side by side),
// named relative to it: the tests change into it, as a response file's name
// is read from the current directory.
class ResponseFiles : public testing::Test {
protected:
    void SetUp() override {
        folder_ =
            std::filesystem::path(testing::TempDir()) /
            ("cmdline_response_files." + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
             "." + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }

    static void write(const std::string& name, std::string_view text) { std::ofstream(name, std::ios::binary) << text; }

    // The values as the fixture describes them, or the whole failure message.
    static std::string outcome(std::vector<std::string_view> words) {
        words.insert(words.begin(), "tool");
        auto parsed = cmdline::parse(tool, words);
        return parsed ? fixture::describe(*parsed) : parsed.error().message;
    }

private:
    std::filesystem::path folder_;
    std::filesystem::path previous_;
};

TEST_F(ResponseFiles, LinesAreArgumentsInPlace) {
    write("args", "--tag\nhome\nmilk\n");
    write("crlf", "-t\r\nwork\r\n\r\nlast");  // an empty line, and no end to the last
    write("outer", "--tag=a\n@inner\n");
    write("inner", "b c\n");
    write("empty", "");
    struct Row {
        std::vector<std::string_view> words;
        std::string described;
    };
    const Row rows[] = {
        {{"run", "@args"}, "tool(run(tag=home name=milk))"},
        {{"run", "-t", "x", "@args", "more", "rest"}, "tool(run(tag=x tag=home name=milk rest=more rest=rest))"},
        {{"run", "@crlf"}, "tool(run(tag=work name= rest=last))"},
        // A file within a file; its line "b c" is one argument, not two.
        {{"run", "@outer"}, "tool(run(tag=a name=b c))"},
        {{"run", "@empty", "n"}, "tool(run(name=n))"},
        // A trailing list's words are read too.
        {{"run", "n", "r", "@args"}, "tool(run(name=n rest=r rest=--tag rest=home rest=milk))"},
        // Not read: after "--", as an option's separate value, at a level
        // that does not ask for it, or from a file that is not there when
        // the word is not read.
        {{"run", "--", "@args"}, "tool(run(name=@args))"},
        {{"run", "--tag", "@args", "n"}, "tool(run(tag=@args name=n))"},
        {{"@args"}, "tool(word=@args)"},
        {{"run", "--tag=@nowhere", "n"}, "tool(run(tag=@nowhere name=n))"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.words));
        EXPECT_EQ(outcome(row.words), row.described);
    }
}

TEST_F(ResponseFiles, TheirWordsLiveAsLongAsTheValues) {
    write("args", "--tag\nfrom a file\nname\n");
    const std::vector<std::string_view> words{"tool", "run", "@args"};
    // The result that read the file is gone; the subcommand's values remain.
    auto chosen = cmdline::parse(tool, words)->take_subcommand();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->values.take_all("tag"), std::vector<cmdline::Value>{std::string_view("from a file")});
    EXPECT_EQ(chosen->values.source("name"), cmdline::ValueSource::command_line);
}

TEST_F(ResponseFiles, FailuresNameTheFile) {
    write("self", "x\n@self\n");
    write("loop_a", "@loop_b\n");
    write("loop_b", "@./loop_a\n");
    // A chain of nine files, each naming the next: one more than may be nested.
    for (int i = 1; i < 9; ++i) write("deep" + std::to_string(i), "@deep" + std::to_string(i + 1) + "\n");
    write("deep9", "n\n");
    std::filesystem::create_directory("folder");
    const std::string usage = "\n\nUsage: tool run [OPTIONS] [NAME] [REST]...\n\nFor more information, try '--help'.\n";
    struct Row {
        std::vector<std::string_view> words;
        std::string problem;
    };
    const Row rows[] = {
        {{"run", "@"}, "the word '@' names no response file"},
        {{"run", "@missing"}, "cannot read the response file 'missing': No such file or directory"},
        {{"run", "@folder"}, "cannot read the response file 'folder': Is a directory"},
        {{"run", "@self"}, "cannot read the response file 'self': it includes itself"},
        {{"run", "@loop_a"}, "cannot read the response file './loop_a': it includes itself"},
        {{"run", "@deep1"}, "cannot read the response file 'deep9': response files are nested more than 8 deep"},
        {{"run", "@bad\x1b"}, "cannot read the response file 'bad\\u{1b}': No such file or directory"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.words));
        EXPECT_EQ(outcome(row.words), "error: " + row.problem + usage);
    }
    write("deep8", "n\n");  // eight deep is allowed
    EXPECT_EQ(outcome({"run", "@deep1"}), "tool(run(name=n))");
}

struct Build {
    std::vector<std::string> inputs;
    bool fast = false;

    static constexpr cmdline::CommandInfo command_info{.name = "build", .response_files = true};
    static constexpr auto fields() {
        return std::tuple{cmdline::fields::flag<"fast">(&Build::fast),
                          cmdline::fields::positional<"inputs">(&Build::inputs)};
    }
};

TEST_F(ResponseFiles, RecordsAskForThemInTheirCommandInfo) {
    write("inputs", "--fast\na.c\nb.c\n");
    auto built = cmdline::parse_record<Build>({"build", "@inputs", "c.c"});
    ASSERT_TRUE(built) << built.error().message;
    EXPECT_EQ(built->inputs, (std::vector<std::string>{"a.c", "b.c", "c.c"}));
    EXPECT_TRUE(built->fast);
}

}  // namespace
