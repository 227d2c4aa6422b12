// The suite's checks show values in the grammar's textual form and report
// where they were made; a failure message reads as the record would print.
// These tests compare the lines and columns where checks are written:
// formatting leaves the file as written.
// clang-format off
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli_parse/checks.hpp"
#include "case_failure.hpp"

namespace {

using cli::Commands;
using cli::LiveCommands;

using test_support::failure_of;

Commands parsed(std::initializer_list<std::string_view> words) {
    auto result = cli::Cli::parse_args(words);
    if (!result || !result->command) throw std::runtime_error("the words do not parse");
    return *result->command;
}

TEST(Checks, ValuesAreShownInTheTextualForm) {
    EXPECT_EQ(testkit::show(std::string("myid")), "\"myid\"");
    EXPECT_EQ(testkit::show(cli_parse::some("from")), "Some(\"from\")");
    EXPECT_EQ(testkit::show(std::optional<std::string>()), "None");
    EXPECT_EQ(testkit::show(std::nullopt), "None");
    EXPECT_EQ(testkit::show(cli_parse::list({"wrap", "up"})), "[\"wrap\", \"up\"]");
    EXPECT_EQ(testkit::show(600U), "600");
    EXPECT_EQ(testkit::show(true), "true");
    const Commands setup = parsed({"vesk", "setup", "testid"});
    EXPECT_EQ(testkit::show(setup), cli::textual_form(setup));
    EXPECT_EQ(testkit::show(setup.value), cli::textual_form(setup.value));

    // The textual form, not the harness's own quoting: it also escapes a
    // character that would merge into the quote before it, and a C string
    // or a character array is a text too.
    EXPECT_EQ(testkit::show(std::string("\xcc\x81 x ")), "\"\\u{301} x \"");
    EXPECT_EQ(testkit::show("tab\t"), "\"tab\\t\"");
    const char* const words = "live start";
    EXPECT_EQ(testkit::show(words), "\"live start\"");

    const auto unequal = failure_of([] { TESTKIT_CHECK_EQ(std::string("testid"), "other"); });
    ASSERT_TRUE(unequal);
    EXPECT_EQ(unequal->message(), "assertion `left == right` failed\n  left: \"testid\"\n right: \"other\"");
    // Two C strings compare as text here too.
    const std::string id = "testid";
    EXPECT_FALSE(failure_of([&] { TESTKIT_CHECK_EQ(id.c_str(), "testid"); }));

    const auto wrong_record =
        failure_of([&] { [[maybe_unused]] const auto& held = TESTKIT_EXPECT_VARIANT(Commands::Poll, setup.value, "Poll"); });
    ASSERT_TRUE(wrong_record);
    EXPECT_EQ(wrong_record->message(), "expected Poll, got " + cli::textual_form(setup.value));
}

TEST(Checks, ExpectLiveTakesAnyExpressionAndNamesTheWholeCommand) {
    // A temporary: the alternative comes back as a value of its own.
    const LiveCommands::Start start = CLI_PARSE_EXPECT_LIVE(LiveCommands::Start, parsed({"vesk", "live", "start", "waffle"}), "Live Start");
    EXPECT_EQ(start.id, "waffle");

    const Commands stop = parsed({"vesk", "live", "stop", "--all"});
    const auto& held = CLI_PARSE_EXPECT_LIVE(LiveCommands::Stop, stop, "Live Stop");
    EXPECT_TRUE(held.all);

    const Commands setup = parsed({"vesk", "setup", "testid"});
    const auto line = static_cast<std::uint32_t>(__LINE__ + 1);
    const auto failure = failure_of([&] { [[maybe_unused]] const auto& live = CLI_PARSE_EXPECT_LIVE(LiveCommands::Stop, setup, "Live Stop"); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), "expected Live Stop, got " + cli::textual_form(setup));
    EXPECT_EQ(failure->position().line, line);
    EXPECT_EQ(failure->position().file, "tests/cli_parse/checks_test.cpp");
}

}  // namespace
