// The one-line textual form of records and values.

#include "cli/textual_form.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.hpp"

namespace {

using cli::Commands;
using cli::LiveCommands;
using cli::textual_form;

// The test fixes the format: a record without fields prints as its bare name, one with fields as
// "Name { field: value, ... }", optionals as Some(...) or None, texts double-quoted and escaped,
// and vectors in square brackets.
TEST(TextualForm, RecordsAndValues) {
    EXPECT_EQ(textual_form(Commands{Commands::Whoami{}}), "Whoami");
    // The engaged optional id prints wrapped in Some(...), and the bool prints as the word false.
    EXPECT_EQ(textual_form(Commands{Commands::Stop{.id = "myid", .all = false}}),
              R"(Stop { id: Some("myid"), all: false })");
    EXPECT_EQ(textual_form(Commands{
                  Commands::Send{.target = "target", .from = "from", .reply_to = std::nullopt, .deferred = false}}),
              R"(Send { target: "target", from: Some("from"), reply_to: None, deferred: false })");
    // The LiveCommands value inside Commands::Live prints under the field name command, so a
    // nested variant appears as a record inside a record.
    EXPECT_EQ(textual_form(
                  Commands{Commands::Live{LiveCommands{LiveCommands::Start{.id = "waffle", .period = std::nullopt}}}}),
              R"(Live { command: Start { id: "waffle", period: None } })");
    EXPECT_EQ(textual_form(std::vector<std::string>{"wrap", "up"}), R"(["wrap", "up"])");
    // Both the quotes and the newline inside the text are escaped, which keeps the whole form on
    // one line.
    EXPECT_EQ(textual_form(std::string("\"hi\"\n")), R"("\"hi\"\n")");

    // A record alone is written as the variant that holds it.
    EXPECT_EQ(textual_form(Commands::Stop{.id = std::nullopt, .all = true}), "Stop { id: None, all: true }");
    // A LiveCommands variant holding a field-less record prints only that record's name, with no
    // braces.
    EXPECT_EQ(textual_form(LiveCommands{LiveCommands::ListPsyches{}}), "ListPsyches");
    EXPECT_EQ(textual_form(std::vector<std::string>{}), "[]");
    EXPECT_EQ(textual_form(std::optional<std::uint64_t>{600}), "Some(600)");
    // The largest std::uint64_t value prints in full decimal, with nothing cut off.
    EXPECT_EQ(textual_form(std::uint64_t{18446744073709551615u}), "18446744073709551615");
    // gen is the largest 32-bit unsigned value, and the empty session_name still prints as a
    // quoted "".
    EXPECT_EQ(textual_form(Commands{
                  Commands::PsycheWrapper{.self_id = "me", .period = 0, .gen = 4294967295u, .session_name = ""}}),
              R"(PsycheWrapper { self_id: "me", period: 0, gen: 4294967295, session_name: "" })");
    // The filesystem path prints as a quoted text inside Some(...), and "b c" stays one list
    // element with its space kept.
    EXPECT_EQ(textual_form(Commands{Commands::NewAlarm{.self_id = "me",
                                                       .time_spec = "10m",
                                                       .message_file = std::filesystem::path("f.txt"),
                                                       .message = {"a", "b c"}}}),
              R"(NewAlarm { self_id: "me", time_spec: "10m", message_file: Some("f.txt"), message: ["a", "b c"] })");
    // Cli prints its optional command field, which holds the whole nested command.
    EXPECT_EQ(textual_form(cli::Cli{Commands{Commands::Whoami{}}}), "Cli { command: Some(Whoami) }");
    EXPECT_EQ(textual_form(cli::Cli{}), "Cli { command: None }");
    // The error kind prints unquoted in its hyphenated spelling, while the message is quoted and
    // escaped like any text.
    EXPECT_EQ(textual_form(cli::ParseError{cli::ErrorKind::missing_subcommand, "no \"sub\"\n"}),
              R"(ParseError { kind: missing-subcommand, message: "no \"sub\"\n" })");
}

// One table row: what labels the SCOPED_TRACE, text is the input bytes, and expected is the exact
// textual form.
struct Escape {
    std::string_view what;
    std::string_view text;
    std::string_view expected;
};

TEST(TextualForm, EscapesOfTexts) {
    const std::vector<Escape> rows = {
        {"named escapes", std::string_view("\t\r\n\0\\\"", 6), R"("\t\r\n\0\\\"")"},
        {"NUL before a digit",
         std::string_view("\0"
                          "1",
                          2),
         R"("\01")"},
        {"C0 control", "\x01", R"("\u{1}")"},
        {"escape", "a\x1b[0m", R"("a\u{1b}[0m")"},
        {"delete", "\x7f", R"("\u{7f}")"},
        {"C1 control U+0085", "\xc2\x85", R"("\u{85}")"},
        {"combining acute U+0301", "e\xcc\x81", R"("e\u{301}")"},
        {"combining mark with nothing before it", "\xcc\x81", R"("\u{301}")"},
        {"enclosing mark U+20DD", "o\xe2\x83\x9d", R"("o\u{20dd}")"},
        {"variation selector U+FE0F", "☃\xef\xb8\x8f", R"("☃\u{fe0f}")"},
        {"zero-width space U+200B",
         "a\xe2\x80\x8b"
         "b",
         R"("a\u{200b}b")"},
        {"byte order mark U+FEFF", "\xef\xbb\xbf", R"("\u{feff}")"},
        {"soft hyphen U+00AD", "\xc2\xad", R"("\u{ad}")"},
        {"left-to-right mark U+200E", "\xe2\x80\x8e", R"("\u{200e}")"},
        {"line separator U+2028", "\xe2\x80\xa8", R"("\u{2028}")"},
        {"paragraph separator U+2029", "\xe2\x80\xa9", R"("\u{2029}")"},
        {"no-break space U+00A0",
         "a\xc2\xa0"
         "b",
         R"("a\u{a0}b")"},
        {"ideographic space U+3000", "\xe3\x80\x80", R"("\u{3000}")"},
        {"unassigned U+0378", "\xcd\xb8", R"("\u{378}")"},
        {"noncharacter U+10FFFF", "\xf4\x8f\xbf\xbf", R"("\u{10ffff}")"},
        {"private use U+E000", "\xee\x80\x80", R"("\u{e000}")"},
        {"supplementary private use U+F0000", "\xf3\xb0\x80\x80", R"("\u{f0000}")"},
        {"ASCII space and single quote stay", "it's a 'test'", R"("it's a 'test'")"},
        {"printable non-ASCII stays", "é ☃ — 😀 日本", R"("é ☃ — 😀 日本")"},
        {"empty", "", R"("")"},
    };
    // Each row is checked twice: as a bare string, and wrapped in an optional. This shows that the
    // escaping inside Some(...) is the same as outside it.
    for (const Escape& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(textual_form(std::string(row.text)), row.expected);
        EXPECT_EQ(textual_form(std::optional<std::string>(row.text)), "Some(" + std::string(row.expected) + ")");
    }
}

// A path may hold bytes that are not UTF-8: each is written as \xHH in upper
// case, and the valid parts are escaped as in texts.
TEST(TextualForm, PathsWithBytesThatAreNotUtf8) {
    const std::vector<Escape> rows = {
        {"one invalid byte",
         "a\xff"
         "b",
         R"("a\xFFb")"},
        {"invalid lead after valid text", "caf\xc3\xa9\xfe", R"("café\xFE")"},
        {"truncated sequence", "\xe2\x82", R"("\xE2\x82")"},
        {"truncated sequence before ASCII",
         "\xe2\x82"
         "A",
         R"("\xE2\x82A")"},
        {"overlong form", "\xc0\xaf", R"("\xC0\xAF")"},
        {"encoded surrogate", "\xed\xa0\x80", R"("\xED\xA0\x80")"},
        {"lone continuation byte", "\x80", R"("\x80")"},
        {"escapes beside invalid bytes", "\x01\xff\t\"", R"("\u{1}\xFF\t\"")"},
        {"valid path", "/tmp/note.txt", R"("/tmp/note.txt")"},
    };
    for (const Escape& row : rows) {
        SCOPED_TRACE(row.what);
        // The path is built from the raw bytes, so the invalid sequences reach textual_form
        // untouched.
        const std::filesystem::path path{std::string(row.text)};
        EXPECT_EQ(textual_form(path), row.expected);
        EXPECT_EQ(textual_form(std::optional<std::filesystem::path>(path)), "Some(" + std::string(row.expected) + ")");
    }
}

}  // namespace
