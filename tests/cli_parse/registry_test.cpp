/*
 * Checks the case registry that cli_parse::registry() returns: its size, its ordering, and the
 * default flags each entry carries. It also checks that each entry's recorded position points at
 * that case's name in cli_parse/cases.cpp, and the order in which the cases are written there.
 * source_lines reads that file relative to PROJECT_ROOT, so the positions are compared against the
 * real text. The registry is ordered by name, but the file is ordered by family. The last test
 * therefore sorts a copy by first_line to recover the file order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "cli_parse/registry.hpp"

namespace {

// Returns the file's lines with their newlines removed. A file that cannot be opened gives an
// empty vector, which the caller turns into a failed assertion.
std::vector<std::string> source_lines(const std::string& relative_path) {
    std::ifstream file(std::string(PROJECT_ROOT) + "/" + relative_path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

TEST(Registry, HoldsTheCasesInByteOrderWithTheirDefaults) {
    const testkit::Registry registry = cli_parse::registry();
    // Byte order puts "parse_ask_alias" first among the parse_ names, and every "reject_" name
    // after every "parse_" name, since 'r' sorts above 'p'.
    ASSERT_EQ(registry.size(), 43u);
    EXPECT_EQ(registry.front().name, "parse_ask_alias");
    EXPECT_EQ(registry.back().name, "reject_unknown_subcommand");
    for (std::size_t i = 0; i < registry.size(); ++i) {
        const testkit::CaseEntry& entry = registry[i];
        SCOPED_TRACE(std::string(entry.name));
        if (i > 0) {
            // The comparison is strict, so a duplicated name fails here as well as a misordered
            // one.
            EXPECT_LT(registry[i - 1].name, entry.name);
        }
        EXPECT_TRUE(entry.name.starts_with("parse_") || entry.name.starts_with("reject_"));
        // Every case is expected to keep the defaults: not ignored, no ignore reason, not
        // expecting failure, and of the integration kind.
        EXPECT_FALSE(entry.ignored);
        EXPECT_FALSE(entry.ignore_reason);
        EXPECT_FALSE(entry.expects_failure);
        EXPECT_EQ(entry.kind, testkit::CaseKind::integration);
        // Each case's run alternative must be a plain function pointer taking no arguments.
        EXPECT_TRUE(std::holds_alternative<void (*)()>(entry.run));
    }
}

// The positions are taken by the compiler; check them against the file itself.
TEST(Registry, PositionsPointAtEachCaseNameInTheSource) {
    const testkit::Registry registry = cli_parse::registry();
    // Only the first entry's file is read. The check on entry.source below requires every entry to
    // name that same file, so one read covers them all.
    const std::vector<std::string> lines = source_lines(std::string(registry.front().source));
    ASSERT_FALSE(lines.empty()) << "cannot read " << registry.front().source;
    for (const testkit::CaseEntry& entry : registry) {
        SCOPED_TRACE(std::string(entry.name));
        EXPECT_EQ(entry.source, "cli_parse/cases.cpp");
        // The span sits on one line and covers exactly the name. With 1-based columns, an
        // 11-character name starting at column 5 gives last_column 16, one past its final
        // character.
        EXPECT_EQ(entry.last_line, entry.first_line);
        EXPECT_EQ(entry.last_column, entry.first_column + entry.name.size());
        ASSERT_GE(entry.first_line, 1u);
        ASSERT_LE(entry.first_line, lines.size());
        // first_line is 1-based, so it is shifted down by one to index the vector.
        const std::string& line = lines[entry.first_line - 1];
        ASSERT_GE(entry.first_column, 1u);
        EXPECT_EQ(line.substr(entry.first_column - 1, entry.name.size()), entry.name) << line;
        // The name is whole: not a prefix of a longer one.
        EXPECT_EQ(line.at(entry.first_column - 1 + entry.name.size()), ',') << line;
    }
}

// The source keeps the families in a fixed order: messaging and maintenance
// interleaved as they grew, then live, then the one rejection.
TEST(Registry, SourceKeepsTheCasesInFamilyOrder) {
    std::vector<testkit::CaseEntry> by_line(cli_parse::registry().begin(), cli_parse::registry().end());
    // Sorting by first_line undoes the registry's name order and gives the order in which the
    // cases appear in the file.
    std::sort(by_line.begin(), by_line.end(),
              [](const testkit::CaseEntry& a, const testkit::CaseEntry& b) { return a.first_line < b.first_line; });
    const std::vector<std::string_view> expected = {"parse_setup",
                                                    "parse_setup_with_mode",
                                                    "parse_poll_minimal",
                                                    "parse_poll_all_flags",
                                                    "parse_poll_session_id",
                                                    "parse_doctor",
                                                    "parse_doctor_fix",
                                                    "parse_send",
                                                    "parse_send_without_from",
                                                    "parse_send_with_reply_to",
                                                    "parse_send_deferred",
                                                    "parse_deliver_alias",
                                                    "parse_ring",
                                                    "parse_ring_without_from",
                                                    "parse_ask_alias",
                                                    "parse_reply_deprecated",
                                                    "parse_list",
                                                    "parse_stop_id",
                                                    "parse_stop_all",
                                                    "parse_cleanup_session",
                                                    "parse_cleanup_session_with_id",
                                                    "parse_krv_setup",
                                                    "parse_reboot",
                                                    "parse_reboot_without_id",
                                                    "parse_stash",
                                                    "parse_stash_with_psyche",
                                                    "parse_session_resume",
                                                    "parse_live_start",
                                                    "parse_live_start_period",
                                                    "parse_live_stop",
                                                    "parse_live_stop_all",
                                                    "parse_live_list",
                                                    "parse_live_commune",
                                                    "parse_live_commune_no_id",
                                                    "parse_live_amend_signoff",
                                                    "parse_live_pulse_wait",
                                                    "parse_live_list_psyches",
                                                    "parse_live_context_save",
                                                    "parse_live_psyche_download",
                                                    "parse_live_clear_psyche",
                                                    "parse_live_revive",
                                                    "parse_live_revive_period",
                                                    "reject_unknown_subcommand"};
    std::vector<std::string_view> actual;
    for (const auto& entry : by_line) actual.push_back(entry.name);
    EXPECT_EQ(actual, expected);
}

}  // namespace
