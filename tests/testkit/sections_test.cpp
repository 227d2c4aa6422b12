// End-to-end: sections and typed cases, run as the suite in
// sections_cases.cpp, and a case with sections in a fixed registry.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "support.hpp"
#include "testkit/case.hpp"
#include "testkit/check.hpp"

namespace fixed_sections {

// In a fixed registry the case's own entry runs every leaf in turn: the
// first leaf's fatal failure must not keep the second from running.
TESTKIT_CASE(counts, unit) {
    int count = 1;
    TESTKIT_SECTION("doubled") {
        count *= 2;
        TESTKIT_CHECK_EQ(count, 3);
    }
    TESTKIT_SECTION("fivefold") {
        count *= 5;
        TESTKIT_CHECK_EQ(count, 5);
    }
}

}  // namespace fixed_sections

namespace testkit_tests {
namespace {

constexpr std::string_view sections_program = TESTKIT_SECTIONS_PROGRAM;

Finished run_sections(const std::vector<std::string>& args) { return run_program(std::string(sections_program), args); }

// `LINE:COLUMN` of the name of the section written `TESTKIT_SECTION(NAME`
// in `source`, as the harness records it under either compiler.
// Every such section's place, in the order of the source.
std::vector<std::string> section_places(std::string_view name, std::string_view source = "sections_cases.cpp") {
    const std::string opening = "TESTKIT_SECTION(";
    std::vector<std::string> places;
    for (const SourcePlace& place : fixture_places(opening + "\"" + std::string(name) + "\"", source)) {
        places.push_back(std::to_string(place.line) + ":" + std::to_string(place.offset + opening.size() + 1));
    }
    return places;
}

std::string section_place(std::string_view name) {
    const auto places = section_places(name);
    return places.empty() ? "(no section " + std::string(name) + ")" : places.front();
}

std::string check_at(std::string_view invocation) { return fixture_position(invocation, "sections_cases.cpp"); }

TEST(Sections, EachLeafIsListedAsACaseBeforeAnythingRuns) {
    const auto listed = run_sections({"--list", "stack_grows", "parse", "plain"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out,
              "parse/empty input/with spaces: test\n"
              "parse/empty input/with tabs: test\n"
              "parse/sign: -1 * x: test\n"
              "plain: test\n"
              "stack_grows/pop: test\n"
              "stack_grows/push/then clear: test\n"
              "stack_grows/push/then pop: test\n"
              "\n7 tests, 0 benchmarks\n");

    // A leaf's place is its section's name.
    const auto json = run_sections({"--list", "--format", "json", "--exact", "parse/sign: -1 * x"});
    EXPECT_EQ(json.status, 0) << json.err;
    const auto place = section_place("sign: -1 * x");
    const auto colon = place.find(':');
    const auto line = place.substr(0, colon);
    const auto column = std::stoi(place.substr(colon + 1));
    EXPECT_EQ(json.out, R"({ "type": "test", "event": "discovered", "name": "parse/sign: -1 * x", "kind": "unit", )"
                        R"("ignored": false, "source": "tests/testkit/sections_cases.cpp", "first_line": )" +
                            line + R"(, "first_column": )" + std::to_string(column) + R"(, "last_line": )" + line +
                            R"(, "last_column": )" + std::to_string(column + 14) + " }\n" +
                            R"({ "type": "suite", "event": "discovered", "test_count": 1 })" + "\n");
}

// --exact takes a case's or a section's name for all the leaves below it,
// and a leaf's whole name for that leaf; never part of a name.
TEST(Sections, ExactNamesACaseOrASectionOrALeaf) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> table{
        {{"--exact", "stack_grows"}, "stack_grows/pop\nstack_grows/push/then clear\nstack_grows/push/then pop\n"},
        {{"--exact", "stack_grows/push"}, "stack_grows/push/then clear\nstack_grows/push/then pop\n"},
        {{"--exact", "stack_grows/push/then pop"}, "stack_grows/push/then pop\n"},
        {{"--exact", "stack_grows/pu"}, ""},
        {{"--exact", "stack_grows/"}, ""},
        {{"--exact", "stack_grows", "--skip", "stack_grows/push"}, "stack_grows/pop\n"},
        {{"then"}, "stack_grows/push/then clear\nstack_grows/push/then pop\n"},
        {{"--skip", "stack_grows", "--skip", "parse", "--skip", "defaults", "--skip", "plain", "--skip", "grouped"},
         "unreached/hidden\nunreached/shown\n"},
        // Leaves are shared out over shards as cases are: the second of two.
        {{"--shard-count", "2", "--shard-index", "1", "--exact", "stack_grows"}, "stack_grows/push/then clear\n"},
        // A table's row is a name of its own, not a path of sections.
        {{"--exact", "defaults"}, ""},
    };
    for (const auto& [args, names] : table) {
        auto listing = args;
        listing.insert(listing.begin(), "--list");
        const auto listed = run_sections(listing);
        EXPECT_EQ(listed.status, 0) << listed.err;
        std::string found;
        for (const auto& line : lines_of(listed.out)) {
            if (line.ends_with(": test")) found += line.substr(0, line.size() - 6) + "\n";
        }
        EXPECT_EQ(found, names) << ::testing::PrintToString(args);
    }
}

// Each leaf runs from the top: a leaf that saw another's changes would find
// the stack's size wrong. A failure names its leaf's path, and a leaf's
// fatal failure leaves the other leaves to run.
TEST(Sections, EachLeafRunsFromTheTopAndFailsAlone) {
    const auto run = run_sections({"--test-threads", "1", "--exact", "stack_grows", "parse"});
    EXPECT_EQ(run.status, 101) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(masked(run.out),
              "\nrunning 6 tests\n"
              "test parse/empty input/with spaces ... FAILED\n"
              "test parse/empty input/with tabs ... FAILED\n"
              "test parse/sign: -1 * x ... ok\n"
              "test stack_grows/pop ... ok\n"
              "test stack_grows/push/then clear ... ok\n"
              "test stack_grows/push/then pop ... ok\n"
              "\nfailures:\n\n"
              "---- parse/empty input/with spaces stdout ----\n\n"
              "thread 'parse/empty input/with spaces' (TID) failed at " +
                  check_at("TESTKIT_CHECK_EQ(parsed, 8)") +
                  ":\n"
                  "assertion `left == right` failed\n  left: 7\n right: 8\n where: left is `parsed`, right is `8`\n"
                  "note: run with `--backtrace` to print a stack trace of the failure\n\n"
                  "---- parse/empty input/with tabs stdout ----\n\n"
                  "thread 'parse/empty input/with tabs' (TID) failed at " +
                  check_at("TESTKIT_SOFT_CHECK_EQ(parsed, 9)") +
                  ":\n"
                  "assertion `left == right` failed\n  left: 7\n right: 9\n where: left is `parsed`, right is `9`\n\n"
                  "\nfailures:\n    parse/empty input/with spaces\n    parse/empty input/with tabs\n\n"
                  "test result: FAILED. 4 passed; 2 failed; 0 ignored; 0 measured; 11 filtered out; "
                  "finished in T\n\n");
}

// A leaf behind a condition that never holds has tested nothing: it fails
// where the section is written, and its sibling still passes.
TEST(Sections, ALeafItsRunNeverReachesFails) {
    const auto run = run_sections({"--test-threads", "1", "--exact", "unreached"});
    EXPECT_EQ(run.status, 101) << run.err;
    EXPECT_EQ(masked(run.out),
              "\nrunning 2 tests\n"
              "test unreached/hidden ... FAILED\n"
              "test unreached/shown ... ok\n"
              "\nfailures:\n\n"
              "---- unreached/hidden stdout ----\n\n"
              "thread 'unreached/hidden' (TID) failed at tests/testkit/sections_cases.cpp:" +
                  section_place("hidden") +
                  ":\n"
                  "section 'hidden' was not reached in its run\n"
                  "note: run with `--backtrace` to print a stack trace of the failure\n"
                  "\n\nfailures:\n    unreached/hidden\n\n"
                  "test result: FAILED. 1 passed; 1 failed; 0 ignored; 0 measured; 15 filtered out; "
                  "finished in T\n\n");
}

// The forms name each leaf by its path, escaped as any name.
TEST(Sections, TheOutputFormsNameTheLeaves) {
    const auto json = run_sections(
        {"--format", "json", "--test-threads", "1", "--exact", "parse/sign: -1 * x", "parse/empty input/with tabs"});
    EXPECT_EQ(json.status, 101) << json.err;
    const auto lines = lines_of(masked(json.out));
    ASSERT_EQ(lines.size(), 6U) << json.out;
    EXPECT_EQ(lines[1], R"({ "type": "test", "event": "started", "name": "parse/empty input/with tabs" })");
    EXPECT_TRUE(lines[2].starts_with(
        R"({ "type": "test", "name": "parse/empty input/with tabs", "event": "failed", "stdout": "\u000athread 'parse/empty input/with tabs' (TID) failed at )"))
        << lines[2];
    EXPECT_EQ(lines[4], R"({ "type": "test", "name": "parse/sign: -1 * x", "event": "ok" })");

    const auto junit =
        run_sections({"--format", "junit", "--exact", "parse/sign: -1 * x", "defaults/std::map<int, unsigned char>"});
    EXPECT_EQ(junit.status, 0) << junit.err;
    EXPECT_NE(junit.out.find(R"(<testcase classname="testkit_sections" name="parse/sign: -1 * x" time=")"),
              std::string::npos)
        << junit.out;
    EXPECT_NE(junit.out.find(R"(name="defaults/std::map&lt;int, unsigned char&gt;")"), std::string::npos) << junit.out;
}

// Under ctest: one test per leaf and per type, each run by its own name,
// spaces, `:`, `*`, `-`, `<` and `>` included.
TEST(Sections, CtestRunsEachLeafAndEachTypeAsATest) {
    const DiscoveredCases discovered(sections_program, "sections.");
    ASSERT_EQ(discovered.discovery().status, 0) << discovered.discovery().err;
    const auto run = discovered.ctest({"-R", "^sections\\.(parse|defaults)/"});
    EXPECT_NE(run.status, 0) << run.out;
    for (const auto& [name, verdict] : std::vector<std::pair<std::string, std::string>>{
             {"sections.parse/empty input/with spaces", "Failed"},
             {"sections.parse/empty input/with tabs", "Failed"},
             {"sections.parse/sign: -1 * x", "Passed"},
             {"sections.defaults/int", "Passed"},
             {"sections.defaults/std::string", "Failed"},
             {"sections.defaults/std::map<int, unsigned char>", "Passed"},
             {"sections.defaults/widget", "Passed"},
         }) {
        EXPECT_NE(DiscoveredCases::verdict_line(run.out, name).find(verdict), std::string::npos) << name << "\n"
                                                                                                 << run.out;
    }
    EXPECT_NE(run.out.find("57% tests passed, 3 tests failed out of 7"), std::string::npos) << run.out;
}

// Two sections of one name under one parent would make two leaves of one
// name: the suite refuses to run, naming both places.
TEST(Sections, TwoLeavesOfOneNameAreRefused) {
    const auto run = run_program(TESTKIT_SECTIONS_TWICE_PROGRAM, {"--list"});
    EXPECT_EQ(run.status, 101);
    EXPECT_EQ(run.out, "");
    const auto places = section_places("same");
    ASSERT_EQ(places.size(), 2U);
    EXPECT_EQ(run.err, "error: test 'twice/same' is defined twice, at tests/testkit/sections_cases.cpp:" + places[0] +
                           " and at tests/testkit/sections_cases.cpp:" + places[1] + "\n");
}

TEST(Sections, InAFixedRegistryTheCaseRunsEveryLeafNotingEach) {
    constexpr std::array registry{fixed_sections::counts_case};
    const auto run = run_in_process(registry);
    const std::string& text = run.out;
    EXPECT_EQ(run.status, 101);
    EXPECT_NE(text.find("test counts ... FAILED\n"), std::string::npos) << text;
    // The first leaf's failure, noted; the second leaf ran after it from
    // the top, and passed.
    EXPECT_NE(text.find("  left: 2\n right: 3\n where: left is `count`, right is `3`\nnote: in section doubled\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("fivefold"), std::string::npos) << text;
    EXPECT_NE(masked(text).find("test result: FAILED. 0 passed; 1 failed;"), std::string::npos) << text;
}

// The names of the cases `args` select, in the listing's order, a line each.
std::string selected(std::vector<std::string> args) {
    args.insert(args.begin(), "--list");
    const auto listed = run_sections(args);
    std::string names = listed.status == 0 ? "" : "status " + std::to_string(listed.status) + ": " + listed.err;
    for (const auto& line : lines_of(listed.out)) {
        if (const auto end = line.find(": test"); end != std::string::npos) names += line.substr(0, end) + "\n";
    }
    return names;
}

TEST(Groups, SuitesAndTagsSelectAndLeaveOut) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> table{
        {{"--suite", "parsing"}, "grouped_decimal\ngrouped_hex\n"},
        {{"--suite", "parsing", "--suite", "network"}, "grouped_decimal\ngrouped_fetch\ngrouped_hex\n"},
        {{"--tag", "fast"}, "grouped_decimal\ngrouped_hex\n"},
        {{"--tag", "hex", "--tag", "slow"}, "grouped_fetch\ngrouped_hex\n"},
        {{"--tag", "net; \"remote\""}, "grouped_fetch\n"},
        // Compared whole, not as parts.
        {{"--tag", "fas"}, ""},
        {{"--suite", "parse"}, ""},
        {{"--skip-tag", "fast", "grouped"}, "grouped_alone\ngrouped_fetch\n"},
        {{"--skip-suite", "parsing", "grouped"}, "grouped_alone\ngrouped_fetch\n"},
        // Each kind of filter must let a case through.
        {{"--suite", "parsing", "--tag", "hex"}, "grouped_hex\n"},
        {{"--suite", "network", "--tag", "fast"}, ""},
        {{"--tag", "fast", "--skip-tag", "hex"}, "grouped_decimal\n"},
        {{"--tag", "fast", "decimal"}, "grouped_decimal\n"},
        {{"--suite", "parsing", "--skip", "hex"}, "grouped_decimal\n"},
        {{"--tag", "fast", "--tag"}, "status 101: error: option '--tag' needs a value\n"},
    };
    for (const auto& [args, names] : table) EXPECT_EQ(selected(args), names) << ::testing::PrintToString(args);
}

TEST(Groups, ListingsAndReportsShowTheDescriptionSuiteAndTags) {
    const auto listed = run_sections({"--list", "grouped"});
    EXPECT_EQ(listed.out,
              "grouped_alone: test\ngrouped_decimal: test, Parse a decimal integer argument\n"
              "grouped_fetch: test\ngrouped_hex: test\n\n4 tests, 0 benchmarks\n");
    // The terse listing, which scripts count, stays a name a line.
    EXPECT_EQ(run_sections({"--list", "--format", "terse", "grouped_decimal"}).out, "grouped_decimal: test\n");

    const auto json = run_sections({"--list", "--format", "json", "grouped_decimal", "grouped_fetch", "grouped_alone"});
    const auto lines = lines_of(json.out);
    ASSERT_EQ(lines.size(), 4U) << json.out;
    EXPECT_NE(lines[0].find(R"("ignored": false, "source": )"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(R"("ignored": false, "description": "Parse a decimal integer argument", )"
                            R"("suite": "parsing", "tags": ["fast"], "source": )"),
              std::string::npos)
        << lines[1];
    EXPECT_NE(lines[2].find(R"("ignored": false, "suite": "network", "tags": ["slow", "net; \"remote\""], )"),
              std::string::npos)
        << lines[2];

    const auto run = run_sections({"--exact", "grouped_decimal"});
    EXPECT_EQ(run.status, 101);
    EXPECT_NE(masked(run.out).find("---- grouped_decimal stdout ----\n\nthread 'grouped_decimal' (TID) failed at " +
                                   check_at("TESTKIT_CHECK_EQ(std::stoi(\"12\"), 13)") +
                                   ":\nassertion `left == right` failed\n  left: 12\n right: 13\n"
                                   " where: left is `std::stoi(\"12\")`, right is `13`\n"
                                   "note: run with `--backtrace` to print a stack trace of the failure\n"
                                   "description: Parse a decimal integer argument\n\n"),
              std::string::npos)
        << run.out;

    // A case's suite is its JUnit class; without one, the suite's program is.
    const auto junit = run_sections({"--format", "junit", "grouped_hex", "grouped_alone"});
    EXPECT_EQ(junit.status, 0) << junit.err;
    EXPECT_NE(junit.out.find(R"(<testcase classname="parsing" name="grouped_hex")"), std::string::npos) << junit.out;
    EXPECT_NE(junit.out.find(R"(<testcase classname="testkit_sections" name="grouped_alone")"), std::string::npos)
        << junit.out;
}

// Under ctest, the tags and the suite are labels, to select by.
TEST(Groups, CtestLabelsAreTheTagsAndTheSuite) {
    const DiscoveredCases discovered(sections_program, "sections.");
    ASSERT_EQ(discovered.discovery().status, 0) << discovered.discovery().err;
    const auto tests_labelled = [&](const std::string& label) {
        const auto run = discovered.ctest({"-N", "-L", label});
        std::string names;
        for (const auto& line : lines_of(run.out)) {
            if (const auto at = line.find("sections."); at != std::string::npos) names += line.substr(at) + "\n";
        }
        return names;
    };
    EXPECT_EQ(tests_labelled("^fast$"), "sections.grouped_decimal\nsections.grouped_hex\n");
    EXPECT_EQ(tests_labelled("^suite: network$"), "sections.grouped_fetch\n");
    // A `;` would split a label in two.
    EXPECT_EQ(tests_labelled("^net, \"remote\"$"), "sections.grouped_fetch\n");
}

// Each type is a case named after it, as g++ and clang both name it; a
// failure names the type.
TEST(TypedCases, EachTypeIsACaseNamedAfterIt) {
    const auto listed = run_sections({"--list", "defaults"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out,
              "defaults/int: test\ndefaults/std::map<int, unsigned char>: test\ndefaults/std::string: test\n"
              "defaults/widget: test\n\n4 tests, 0 benchmarks\n");

    const auto run = run_sections({"--test-threads", "1", "defaults/"});
    EXPECT_EQ(run.status, 101) << run.err;
    EXPECT_EQ(masked(run.out),
              "\nrunning 4 tests\n"
              "test defaults/int ... ok\n"
              "test defaults/std::map<int, unsigned char> ... ok\n"
              "test defaults/std::string ... FAILED\n"
              "test defaults/widget ... ok\n"
              "\nfailures:\n\n"
              "---- defaults/std::string stdout ----\n\n"
              "thread 'defaults/std::string' (TID) failed at " +
                  check_at("TESTKIT_CHECK_EQ(made, \"not empty\")") +
                  ":\n"
                  "assertion `left == right` failed\n  left: \"\"\n right: \"not empty\"\n"
                  " where: left is `made`, right is `\"not empty\"`\n"
                  "note: run with `--backtrace` to print a stack trace of the failure\n"
                  "\n\nfailures:\n    defaults/std::string\n\n"
                  "test result: FAILED. 3 passed; 1 failed; 0 ignored; 0 measured; 13 filtered out; "
                  "finished in T\n\n");
}

TEST(TypedCases, TypeNamesAreTidiedAlikeUnderEitherCompiler) {
    for (const auto& [written, tidied] : std::vector<std::pair<std::string, std::string>>{
             {"std::__cxx11::basic_string<char>", "std::string"},
             {"std::basic_string<char>", "std::string"},
             {"std::__1::basic_string<char>", "std::string"},
             {"std::basic_string_view<char>", "std::string_view"},
             {"std::basic_string<char32_t>", "std::u32string"},
             {"std::vector<std::__cxx11::basic_string<char> >", "std::vector<std::string>"},
             {"std::vector<std::vector<std::basic_string<char>>>", "std::vector<std::vector<std::string>>"},
             {"std::vector<std::vector<int> > >", "std::vector<std::vector<int>>>"},
             {"std::map<int, unsigned char>", "std::map<int, unsigned char>"},
             {"my::basic_string<char>", "my::basic_string<char>"},
         }) {
        EXPECT_EQ(testkit::detail::tidy_type_name(written), tidied) << written;
    }
}

}  // namespace
}  // namespace testkit_tests
