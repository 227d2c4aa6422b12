// End-to-end: one suite spread over machines, through the sharding variables
// or the options, and the junit document written to XML_OUTPUT_FILE.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support.hpp"

namespace testkit_tests {
namespace {

// `program` run with exactly `variables` of the harness's environment set.
Finished run_with(std::string_view program, const std::vector<std::string>& variables,
                  const std::vector<std::string>& args) {
    // `env -u` clears the four sharding and results variables before any assignment, so a harness
    // that itself runs sharded or with an XML output file cannot pass its own values to the
    // fixture. Only the `NAME=VALUE` entries of `variables` set them again. `env` reads its
    // options first, then the assignments, then the program and its arguments, and this order
    // follows that.
    std::vector<std::string> command{"-u", "TEST_TOTAL_SHARDS",      "-u", "TEST_SHARD_INDEX",
                                     "-u", "TEST_SHARD_STATUS_FILE", "-u", "XML_OUTPUT_FILE"};
    // Each entry is `NAME=VALUE`, and an entry such as `TEST_TOTAL_SHARDS=` sets the variable to
    // the empty text rather than leaving it unset. The malformed-value test relies on that
    // difference.
    command.insert(command.end(), variables.begin(), variables.end());
    command.emplace_back(program);
    command.insert(command.end(), args.begin(), args.end());
    // The returned status, stdout and stderr are those of `env`, which hands over to `program`, so
    // they are the program's own.
    return run_program("/usr/bin/env", command);
}

// Every test below except the crash test runs `fixture_program`; only the crash test needs
// `run_with` with another program.
Finished run_fixture_with(const std::vector<std::string>& variables, const std::vector<std::string>& args) {
    return run_with(fixture_program, variables, args);
}

// The selection used below: every case but the one writing megabytes, in
// registry order.
const std::vector<std::string> selection_args{"--skip", "megabytes", "--test-threads=1"};
// The order matters: shard `index` of `total` is expected to run positions `index`, `index +
// total`, and so on of this list. The list has eleven names.
const std::vector<std::string> selection{
    "alpha_passes",
    "beta_passes",
    "check_eq_fails",
    "check_fails",
    "expected_failure_happens",
    "expected_failure_missing",
    "ignored_with_reason",
    "returns_status",
    "throws_runtime_error",
    "throws_unknown",
    "writes_output",
};
// This counts the skipped case as well as the eleven of `selection`. The "filtered out" total is
// expected to be this minus the cases a shard runs, so skipped cases and other shards' cases count
// alike. For shard 1 of 3, four cases run and eight are filtered out.
constexpr std::size_t registry_size = 12;

// This is what one run printed, parsed back from the console text in `outcome_of`.
struct Outcome {
    std::vector<std::string> ran;  // names from the result lines, in order
    // The keys are "passed", "failed", "ignored" and "filtered out", taken from the summary line.
    // A map left without all four means that line was missing.
    std::map<std::string, std::size_t> totals;
};

// Finds " word" and reads the number between the space before it and that match. In "test result:
// FAILED. 3 passed; 2 failed; 0 ignored; 0 measured; 7 filtered out", the search for " failed"
// skips "FAILED." because it is case-sensitive. It lands after "2", and `rfind` finds the space
// before "2", so the result is 2.
std::size_t count_before(const std::string& line, const std::string& word) {
    const auto at = line.find(" " + word);
    EXPECT_NE(at, std::string::npos) << line;
    const auto start = line.rfind(' ', at - 1) + 1;
    return std::stoul(line.substr(start, at - start));
}

// Lines of the form "test NAME ... RESULT" give the run order, and the single "test result: " line
// gives the totals.
Outcome outcome_of(const std::string& out) {
    Outcome outcome;
    for (const auto& line : lines_of(out)) {
        // Requiring " ... " keeps the summary line and any other text starting with "test " out of
        // `ran`.
        if (line.starts_with("test ") && line.find(" ... ") != std::string::npos) {
            // The name sits between the five characters of "test " and " ... ". In "test
            // alpha_passes ... ok", the marker is at 17, so the slice is `substr(5, 12)`, which is
            // "alpha_passes".
            outcome.ran.push_back(line.substr(5, line.find(" ... ") - 5));
        } else if (line.starts_with("test result: ")) {
            // "filtered out" is two words, and `count_before` still works because it searches for
            // the whole phrase with its leading space.
            for (const std::string word : {"passed", "failed", "ignored", "filtered out"}) {
                outcome.totals[word] = count_before(line, word);
            }
        }
    }
    return outcome;
}

// Every shard of every total from 1 to 5 is run separately, so each total is checked against its
// own round-robin split of the eleven cases.
TEST(Sharding, ShardsPartitionTheSelectionForEveryTotal) {
    for (std::size_t total = 1; total <= 5; ++total) {
        std::multiset<std::string> union_of_shards;
        for (std::size_t index = 0; index < total; ++index) {
            SCOPED_TRACE("shard " + std::to_string(index) + " of " + std::to_string(total));
            const auto run = run_fixture_with(
                {"TEST_TOTAL_SHARDS=" + std::to_string(total), "TEST_SHARD_INDEX=" + std::to_string(index)},
                selection_args);
            // A shard may hold only passing or ignored cases (status 0) or include a failing one
            // (101). Any other status means the run itself went wrong.
            ASSERT_TRUE(run.status == 0 || run.status == 101) << run.err;
            const Outcome outcome = outcome_of(run.out);
            std::vector<std::string> expected;
            // This is the round-robin deal. For total 3 and index 1 it picks positions 1, 4, 7 and
            // 10; for total 5 and index 4 it picks only position 4.
            for (std::size_t i = index; i < selection.size(); i += total) expected.push_back(selection[i]);
            EXPECT_EQ(outcome.ran, expected);
            // The header is matched only up to "test", so both "1 test" and "N tests" match.
            EXPECT_NE(run.out.find("running " + std::to_string(expected.size()) + " test"), std::string::npos)
                << run.out;
            // The `.at` calls below would throw on a missing key, so all four totals must be
            // present first.
            ASSERT_EQ(outcome.totals.size(), 4U) << run.out;
            EXPECT_EQ(outcome.totals.at("passed") + outcome.totals.at("failed") + outcome.totals.at("ignored"),
                      expected.size());
            EXPECT_EQ(outcome.totals.at("filtered out"), registry_size - expected.size());
            // A multiset keeps duplicates, so a case run by two shards makes the final comparison
            // fail instead of being hidden.
            union_of_shards.insert(outcome.ran.begin(), outcome.ran.end());
        }
        // Each case of the selection ran exactly once over all the shards.
        EXPECT_EQ(union_of_shards, std::multiset<std::string>(selection.begin(), selection.end())) << total;
    }
}

// The variables and the options name the same shard here, so their runs must agree. A third run
// then sets both, to different shards, and checks that the options decide.
TEST(Sharding, OptionsPickTheSameShardAndWinOverTheVariables) {
    const auto by_variables = run_fixture_with({"TEST_TOTAL_SHARDS=3", "TEST_SHARD_INDEX=1"}, selection_args);
    auto args = selection_args;
    // `--shard-index` is given as a separate word and `--shard-count` with `=`, so both argument
    // forms are covered.
    args.insert(args.end(), {"--shard-index", "1", "--shard-count=3"});
    const auto by_options = run_fixture_with({}, args);
    EXPECT_EQ(outcome_of(by_options.out).ran, outcome_of(by_variables.out).ran);
    EXPECT_EQ(outcome_of(by_options.out).ran,
              (std::vector<std::string>{"beta_passes", "expected_failure_happens", "returns_status", "writes_output"}));
    // If the variables were applied, shard 0 of 2 would run alpha_passes, check_eq_fails and so
    // on. Equality with `by_options` shows the options were used.
    const auto both = run_fixture_with({"TEST_TOTAL_SHARDS=2", "TEST_SHARD_INDEX=0"}, args);
    EXPECT_EQ(outcome_of(both.out).ran, outcome_of(by_options.out).ran);
    // --list shows the shard's cases too.
    const auto listed = run_fixture_with({"TEST_TOTAL_SHARDS=4", "TEST_SHARD_INDEX=3"}, {"--list"});
    // There is no `--skip` here, so the deal is over all twelve registered cases. Shard 3 of 4
    // gets three of them, where the eleven of `selection` would give only two.
    EXPECT_EQ(listed.out, "check_fails: test\nreturns_status: test\nwrites_output: test\n\n3 tests, 0 benchmarks\n");
}

// Every malformed value must stop the run before anything is printed to stdout. The run exits with
// 101 and writes exactly one error line to stderr.
TEST(Sharding, MalformedValuesAreAnError) {
    struct Case {
        std::vector<std::string> variables;
        std::vector<std::string> args;
        std::string err;
    };
    // The cases cover zero, text that is not a number, the empty value, a sign, trailing
    // characters, an index equal to the total, and one variable without the other. The last four
    // repeat these checks for the options, including each option without its partner.
    const std::vector<Case> cases{
        {{"TEST_TOTAL_SHARDS=0", "TEST_SHARD_INDEX=0"},
         {},
         "error: TEST_TOTAL_SHARDS takes a whole number greater than 0, not '0'\n"},
        {{"TEST_TOTAL_SHARDS=three", "TEST_SHARD_INDEX=0"},
         {},
         "error: TEST_TOTAL_SHARDS takes a whole number greater than 0, not 'three'\n"},
        {{"TEST_TOTAL_SHARDS=", "TEST_SHARD_INDEX=0"},
         {},
         "error: TEST_TOTAL_SHARDS takes a whole number greater than 0, not ''\n"},
        {{"TEST_TOTAL_SHARDS=3", "TEST_SHARD_INDEX=-1"},
         {},
         "error: TEST_SHARD_INDEX takes a whole number, not '-1'\n"},
        {{"TEST_TOTAL_SHARDS=3", "TEST_SHARD_INDEX=1x"},
         {},
         "error: TEST_SHARD_INDEX takes a whole number, not '1x'\n"},
        {{"TEST_TOTAL_SHARDS=3", "TEST_SHARD_INDEX=3"},
         {},
         "error: TEST_SHARD_INDEX takes a number below TEST_TOTAL_SHARDS (3), not 3\n"},
        {{"TEST_TOTAL_SHARDS=3"}, {}, "error: TEST_TOTAL_SHARDS is set but TEST_SHARD_INDEX is not\n"},
        {{"TEST_SHARD_INDEX=0"}, {}, "error: TEST_SHARD_INDEX is set but TEST_TOTAL_SHARDS is not\n"},
        {{},
         {"--shard-index", "2", "--shard-count", "2"},
         "error: option '--shard-index' takes a number below the shard count (2), not 2\n"},
        {{}, {"--shard-count", "0"}, "error: option '--shard-count' takes a whole number greater than 0, not '0'\n"},
        {{}, {"--shard-index", "x"}, "error: option '--shard-index' takes a whole number, not 'x'\n"},
        {{}, {"--shard-index", "1"}, "error: option '--shard-index' needs '--shard-count'\n"},
        {{}, {"--shard-count", "2"}, "error: option '--shard-count' needs '--shard-index'\n"},
        // The options win, but malformed variables beside them are no excuse.
        {{"TEST_TOTAL_SHARDS=2", "TEST_SHARD_INDEX=0"},
         {"--shard-index", "5", "--shard-count", "2"},
         "error: option '--shard-index' takes a number below the shard count (2), not 5\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.variables) + " " + testing::PrintToString(c.args));
        const auto run = run_fixture_with(c.variables, c.args);
        EXPECT_EQ(run.status, 101);
        EXPECT_EQ(run.err, c.err);
        // An empty stdout shows that validation happens before the header or any case runs.
        EXPECT_EQ(run.out, "");
    }
}

// This creates a directory named after the process id on construction and removes it with all its
// contents on destruction. The tests that use it run one after another, each with its own
// instance.
class TemporaryDirectory {
public:
    TemporaryDirectory()
        : path_(std::filesystem::temp_directory_path() / ("testkit-sharding-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~TemporaryDirectory() { std::filesystem::remove_all(path_); }
    // Copying is deleted so that only one object owns the directory and removes it, exactly once.
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    // `file("")` yields the directory's own path with a trailing separator, which `names_in` uses
    // to list it.
    [[nodiscard]] std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// The shard status file is created when missing, and its modification time is updated without
// changing its contents when it already exists. A path in a missing directory is an error.
TEST(Sharding, StatusFileIsCreatedOrTouchedAndKeepsItsText) {
    const TemporaryDirectory directory;
    const auto created = directory.file("created");
    const auto run =
        run_fixture_with({"TEST_TOTAL_SHARDS=2", "TEST_SHARD_INDEX=0", "TEST_SHARD_STATUS_FILE=" + created}, {"alpha"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(created));

    const auto existing = directory.file("existing");
    {
        std::FILE* file = std::fopen(existing.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("kept", file);
        std::fclose(file);
    }
    // The file is backdated by a day so that the touch is visible. The check allows an hour's
    // margin rather than requiring the present time exactly.
    const auto old_time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::filesystem::last_write_time(existing, old_time);
    // No shard variables are set in this run, yet the status file is still expected to be touched.
    EXPECT_EQ(run_fixture_with({"TEST_SHARD_STATUS_FILE=" + existing}, {"alpha"}).status, 0);
    EXPECT_EQ(read_file(existing), "kept");
    EXPECT_GT(std::filesystem::last_write_time(existing), old_time + std::chrono::hours(1));

    // The directory "none" does not exist, so the file cannot be created. The message ends with
    // the system's text for that error.
    const auto unwritable = run_fixture_with({"TEST_SHARD_STATUS_FILE=" + directory.file("none/status")}, {"alpha"});
    EXPECT_EQ(unwritable.status, 101);
    EXPECT_EQ(unwritable.err, "error: io error when touching the shard status file: " + directory.file("none/status") +
                                  ": No such file or directory\n");
}

// Times and thread ids replaced by fixed text, in every form.
std::string without_times(const std::string& text) {
    // Three kinds of run-dependent numbers are replaced. These are the junit `time="..."`
    // attributes, the thread id in a junit failure text (`&apos; (1234) failed` becomes `&apos;
    // (TID) failed`), and the json `"exec_time": ... }` value. The text first goes through
    // `masked`.
    const auto times = replace_numbers(masked(text), R"(time=")", R"(")", R"(time="T")");
    const auto threads = replace_numbers(times, "&apos; (", ") failed", "&apos; (TID) failed");
    return replace_numbers(threads, R"("exec_time": )", " }", R"("exec_time": T })");
}

// The reference junit document comes from a console run with `--format=junit`. For each console
// format, setting XML_OUTPUT_FILE must leave stdout unchanged and must write that reference
// document to the file.
TEST(Sharding, XmlOutputFileHoldsTheJunitDocumentWhateverTheConsoleShows) {
    const TemporaryDirectory directory;
    const auto path = directory.file("results.xml");
    const auto junit = run_fixture_with({}, {"--format=junit", "--skip", "megabytes", "--test-threads=1"});
    for (const std::string form : {"pretty", "terse", "json", "junit"}) {
        SCOPED_TRACE(form);
        const auto console = run_fixture_with({}, {"--format=" + form, "--skip", "megabytes", "--test-threads=1"});
        const auto run = run_fixture_with({"XML_OUTPUT_FILE=" + path},
                                          {"--format=" + form, "--skip", "megabytes", "--test-threads=1"});
        // The selection includes failing cases, so every run exits with 101.
        EXPECT_EQ(run.status, 101);
        EXPECT_EQ(without_times(run.out), without_times(console.out));
        EXPECT_EQ(without_times(read_file(path)), without_times(junit.out));
    }
    // A shard's document holds the shard's cases only.
    const auto shard =
        run_fixture_with({"XML_OUTPUT_FILE=" + path, "TEST_TOTAL_SHARDS=5", "TEST_SHARD_INDEX=1"}, selection_args);
    const auto document = read_file(path);
    EXPECT_NE(document.find(R"(tests="2")"), std::string::npos) << document;
    for (const auto& name : selection) {
        const bool in_shard = name == "beta_passes" || name == "ignored_with_reason";
        // Each name must appear in the document exactly when it belongs to the shard, so cases
        // from other shards must be absent too.
        EXPECT_EQ(document.find("name=\"" + name + "\"") != std::string::npos, in_shard) << name;
    }

    const auto unwritable = run_fixture_with({"XML_OUTPUT_FILE=" + directory.file("none/results.xml")}, {"alpha"});
    EXPECT_EQ(unwritable.status, 101);
    EXPECT_EQ(unwritable.err, "error: io error when writing the results: " + directory.file("none/results.xml") +
                                  ": No such file or directory\n");
    // Nor can it be written.
    const auto full = run_fixture_with({"XML_OUTPUT_FILE=/dev/full"}, {"alpha"});
    EXPECT_EQ(full.status, 101);
    EXPECT_EQ(full.err, "error: io error when writing the results: /dev/full: No space left on device\n");
    // A directory that takes no new file: the file itself is written, and
    // the error is what that meets (refused, or a failed write).
    const auto beside_none = run_fixture_with({"XML_OUTPUT_FILE=/proc/version"}, {"alpha"});
    EXPECT_EQ(beside_none.status, 101);
    EXPECT_TRUE(beside_none.err.starts_with("error: io error when writing the results: /proc/version: "))
        << beside_none.err;
    // Seeing "No such file or directory" here would mean the error came from something other than
    // the named file.
    EXPECT_EQ(beside_none.err.find("No such file or directory"), std::string::npos) << beside_none.err;
}

// The names in `directory`, sorted.
std::set<std::string> names_in(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A reader finds the document whole or not at all: a run that ends before
// its end leaves the previous document, and nothing beside it.
TEST(Sharding, XmlOutputFileIsReplacedWholeOrLeftAsItWas) {
    const TemporaryDirectory directory;
    const auto path = directory.file("results.xml");
    const std::string previous = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites/>\n";
    // Each of the two crash program cases ends its run before the document is finished. After
    // that, the file must still hold `previous`, with no other file left in the directory.
    for (const std::string name : {"aborts", "exits_with_status_3"}) {
        SCOPED_TRACE(name);
        // The previous document is rewritten each round, so the second case does not depend on the
        // first.
        std::ofstream(path) << previous;
        // `run_with` is needed here because the program is not the fixture. `--exact` selects just
        // the named case.
        const auto run = run_with(TESTKIT_CRASH_PROGRAM, {"XML_OUTPUT_FILE=" + path}, {"--exact", name});
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(read_file(path), previous);
        // The only entry must be results.xml, so any extra file left in the directory by an
        // unfinished run fails the test.
        EXPECT_EQ(names_in(directory.file("")), std::set<std::string>{"results.xml"});
    }

    // A finished run replaces it; through a symbolic link, the file the link
    // leads to, and the link stays.
    std::filesystem::create_symlink(path, directory.file("link.xml"));
    // XML_OUTPUT_FILE names the link, not results.xml.
    const auto run = run_fixture_with({"XML_OUTPUT_FILE=" + directory.file("link.xml")}, {"--exact", "alpha_passes"});
    EXPECT_EQ(run.status, 0);
    // The link must still be a link afterwards, and the new document must be found through `path`,
    // the file it leads to.
    EXPECT_TRUE(std::filesystem::is_symlink(directory.file("link.xml")));
    EXPECT_NE(read_file(path).find(R"(<testcase classname="testkit_fixture" name="alpha_passes")"), std::string::npos)
        << read_file(path);
    // No leftover file may sit beside the link or its target.
    EXPECT_EQ(names_in(directory.file("")), (std::set<std::string>{"link.xml", "results.xml"}));
}

}  // namespace
}  // namespace testkit_tests
