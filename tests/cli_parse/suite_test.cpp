// The suite executable end to end: what a developer sees on the console.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli_parse/registry.hpp"
#include "process.hpp"

namespace {

using test_support::run_process;

// Splits on newlines, dropping each one. A trailing newline adds no empty last element, but a
// blank line in the middle does, so "\na\n" gives "" and "a".
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// The elapsed time of the summary line, which varies, as "X.XXs".
std::string masked_time(std::string output) {
    // Only the first "finished in " is masked. The replacement runs through the first 's' after
    // it, so "finished in 0.12s" becomes "finished in X.XXs". If either the marker or the 's' is
    // missing, the text is returned unchanged.
    const std::string_view marker = "finished in ";
    const auto start = output.find(marker);
    if (start == std::string::npos) return output;
    const auto from = start + marker.size();
    const auto end = output.find('s', from);
    if (end == std::string::npos) return output;
    return output.replace(from, end + 1 - from, "X.XXs");
}

std::vector<std::string> registry_names() {
    std::vector<std::string> names;
    for (const auto& entry : cli_parse::registry()) names.emplace_back(entry.name);
    return names;
}

TEST(Suite, OneWorkerPrintsEveryCaseInRegistryOrder) {
    // With a single worker the cases run one at a time, so the result lines must appear exactly in
    // registry order.
    const auto result = run_process(CLI_PARSE_EXECUTABLE, {"--test-threads=1"});
    std::string expected = "\nrunning 43 tests\n";
    for (const auto& name : registry_names()) expected += "test " + name + " ... ok\n";
    expected += "\ntest result: ok. 43 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; finished in X.XXs\n\n";
    EXPECT_EQ(masked_time(result.out), expected);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

TEST(Suite, DefaultRunWithSeveralWorkersPassesEveryCase) {
    const auto result = run_process(CLI_PARSE_EXECUTABLE, {});
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    std::vector<std::string> lines = lines_of(result.out);
    // The 48 lines are: an empty line, "running 43 tests", 43 result lines (indexes 2 to 44), an
    // empty line, the summary at 46, and a final empty line.
    ASSERT_EQ(lines.size(), 48u) << result.out;
    EXPECT_EQ(lines[1], "running 43 tests");
    std::vector<std::string> results(lines.begin() + 2, lines.begin() + 45);
    // Several workers may finish in any order, so the lines are sorted before comparing. The
    // expected lines come out in the same order because a space sorts below any name character.
    // For example, "test parse_setup ... ok" comes before "test parse_setup_with_mode ... ok",
    // just as the names do.
    std::sort(results.begin(), results.end());
    std::vector<std::string> expected;
    for (const auto& name : registry_names()) expected.push_back("test " + name + " ... ok");
    EXPECT_EQ(results, expected);
    // The elapsed time varies, so only the part of the summary before it is compared.
    EXPECT_TRUE(lines[46].starts_with("test result: ok. 43 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out"));
}

struct FilterRow {
    std::vector<std::string> arguments;
    std::string running;
    std::size_t results;
    std::string totals;
};

// A bare filter selects names that contain it: 15 names contain "parse_live", leaving 28 of 43
// filtered out. With --exact the whole name must match, and no case is named exactly "parse_live".
// Several filters add up their matches. --skip then removes any name containing its word, so 4
// parse_send names become 3.
TEST(Suite, FiltersSelectByNameAndCountTheRest) {
    const FilterRow rows[] = {
        {{"parse_live"}, "running 15 tests", 15, "15 passed; 0 failed; 0 ignored; 0 measured; 28 filtered out"},
        {{"--exact", "parse_live"}, "running 0 tests", 0, "0 passed; 0 failed; 0 ignored; 0 measured; 43 filtered out"},
        {{"reject_unknown_subcommand"},
         "running 1 test",
         1,
         "1 passed; 0 failed; 0 ignored; 0 measured; 42 filtered out"},
        {{"--exact", "parse_send", "parse_ring"},
         "running 2 tests",
         2,
         "2 passed; 0 failed; 0 ignored; 0 measured; 41 filtered out"},
        {{"parse_send", "--skip", "deferred"},
         "running 3 tests",
         3,
         "3 passed; 0 failed; 0 ignored; 0 measured; 40 filtered out"},
    };
    for (const FilterRow& row : rows) {
        SCOPED_TRACE(row.running);
        const auto result = run_process(CLI_PARSE_EXECUTABLE, row.arguments);
        EXPECT_EQ(result.status, 0);
        const std::vector<std::string> lines = lines_of(result.out);
        ASSERT_GE(lines.size(), 2u) << result.out;
        EXPECT_EQ(lines[1], row.running);
        // Counts only the per-case result lines, skipping the header and the summary.
        const auto ok_lines = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.starts_with("test ") && line.ends_with(" ... ok");
        });
        EXPECT_EQ(static_cast<std::size_t>(ok_lines), row.results);
        // The summary is searched for rather than read at a fixed index, because the number of
        // lines varies with each filter.
        EXPECT_NE(result.out.find("test result: ok. " + row.totals + "; finished in "), std::string::npos)
            << result.out;
    }
}

// Listing prints "name: test" for each case, then a blank line and the totals. A filter narrows
// the list, and a count of one uses the singular "test".
TEST(Suite, ListNamesEveryCaseAndCountsThem) {
    const auto result = run_process(CLI_PARSE_EXECUTABLE, {"--list"});
    EXPECT_EQ(result.status, 0);
    std::string expected;
    for (const auto& name : registry_names()) expected += name + ": test\n";
    expected += "\n43 tests, 0 benchmarks\n";
    EXPECT_EQ(result.out, expected);

    const auto one = run_process(CLI_PARSE_EXECUTABLE, {"--list", "reject"});
    EXPECT_EQ(one.out, "reject_unknown_subcommand: test\n\n1 test, 0 benchmarks\n");
}

// A zero worker count, a worker count that is not a number, and an unknown option each end with
// status 101. The error goes to standard error, and standard output stays empty.
TEST(Suite, MalformedOptionEndsWithStatus101) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--test-threads", "0"}, {"--test-threads=many"}, {"--no-such-option"}}) {
        const auto result = run_process(CLI_PARSE_EXECUTABLE, arguments);
        EXPECT_EQ(result.status, 101);
        EXPECT_TRUE(result.err.starts_with("error: ")) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

// /dev/full makes every write to standard output fail, and close_stdout starts the child with
// standard output closed. Both the listing path and the running path must report the failure.
TEST(Suite, UnwritableOutputIsAnIoError) {
    // The process id makes the log file name unique to this test run.
    const auto log = std::filesystem::temp_directory_path() / ("cli_parse-log-" + std::to_string(::getpid()) + ".txt");
    const std::pair<std::vector<std::string>, test_support::ProcessOptions> rows[] = {
        {{}, {.stdout_path = "/dev/full"}},
        {{"--list"}, {.stdout_path = "/dev/full"}},
        {{}, {.close_stdout = true}},
        {{"--test-threads=1"}, {.close_stdout = true}},
        // The log file must not take the closed standard output's place.
        {{"--logfile", log.string(), "parse_setup"}, {.close_stdout = true}},
    };
    for (const auto& [arguments, options] : rows) {
        const auto result = run_process(CLI_PARSE_EXECUTABLE, arguments, options);
        EXPECT_EQ(result.status, 101) << testing::PrintToString(arguments);
        EXPECT_TRUE(result.err.starts_with("error: io error when listing tests: ")) << result.err;
    }
    // Removes the log in case a run created it.
    std::filesystem::remove(log);
}

}  // namespace
