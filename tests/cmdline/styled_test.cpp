// Styled documents: one buffer of text, and lines and pieces that view it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cmdline/command.hpp"
#include "cmdline/help.hpp"
#include "cmdline/presentation.hpp"
#include "cmdline/styled.hpp"

namespace {

using cmdline::Document;
using cmdline::Role;

// "role:text" for each piece of a range, for comparing what a line holds.
std::vector<std::string> pieces(const cmdline::SpanRange& spans) {
    std::vector<std::string> out;
    for (const cmdline::Span span : spans) {
        out.push_back(std::to_string(static_cast<int>(span.role)) + ":" + std::string(span.text));
    }
    return out;
}

// Whether `text` lies within the bytes that `document`'s pieces view.
bool views_into(std::string_view text, const Document& document) {
    for (const cmdline::Line line : document) {
        for (const cmdline::SpanRange range : {line.spans, line.text}) {
            for (const cmdline::Span span : range) {
                if (text.data() == span.text.data()) return true;
            }
        }
    }
    return false;
}

Document sample() {
    Document document;
    document.add_line({.hang = 7});
    document.add(Role::error_label, "error:");
    document.add(Role::plain, " the word ", "'x'", " is not known");
    document.add_line();
    document.add_line({.indent = 2, .hang = 10, .column = 10});
    document.add(Role::literal, "--all");
    document.add_text(Role::plain, "Every one");
    return document;
}

constexpr std::string_view sample_text = "error: the word 'x' is not known\n\n  --all   Every one";

TEST(Styled, ReadsBackItsLinesAndPieces) {
    const Document document = sample();
    ASSERT_EQ(document.size(), 3U);
    const cmdline::Line first = document[0];
    EXPECT_EQ(first.hang, 7U);
    EXPECT_EQ(pieces(first.spans), (std::vector<std::string>{"4:error:", "0: the word 'x' is not known"}));
    EXPECT_TRUE(first.text.empty());
    EXPECT_TRUE(document[1].spans.empty());
    const cmdline::Line row = document[2];
    EXPECT_EQ(row.indent, 2U);
    EXPECT_EQ(row.column, 10U);
    EXPECT_EQ(pieces(row.spans), (std::vector<std::string>{"2:--all"}));
    EXPECT_EQ(pieces(row.text), (std::vector<std::string>{"0:Every one"}));
    EXPECT_EQ(cmdline::plain_text(document), sample_text);
    EXPECT_EQ(document.text_size(), sample_text.size());
    EXPECT_EQ(cmdline::plain_text(Document{}), "");
}

// A copy never views the original's buffer, and a move takes it whole: each
// reads as the original did after the original is changed or gone.
TEST(Styled, CopiesAndMovesAreDocumentsOfTheirOwn) {
    auto original = std::make_unique<Document>(sample());
    const Document copy = *original;
    Document assigned;
    assigned.add(Role::plain, "before");
    assigned = *original;
    EXPECT_EQ(copy, *original);
    EXPECT_EQ(assigned, *original);
    EXPECT_FALSE(views_into(copy[0].spans[0].text, *original));
    EXPECT_FALSE(views_into(assigned[0].spans[0].text, *original));

    // The original grows (its buffer moves) and then goes.
    for (int round = 0; round < 50; ++round) original->add_text(Role::plain, " and more than the buffer had room for");
    Document moved = std::move(*original);
    original.reset();
    EXPECT_EQ(cmdline::plain_text(copy), sample_text);
    EXPECT_EQ(cmdline::plain_text(assigned), sample_text);
    EXPECT_EQ(pieces(copy[2].text), (std::vector<std::string>{"0:Every one"}));
    EXPECT_TRUE(cmdline::plain_text(moved).starts_with(sample_text));
    EXPECT_EQ(moved.size(), 3U);
}

// The help of a command whose texts are gone reads as it did: the document
// holds its own copy of every word.
TEST(Styled, AHelpDocumentOutlivesTheCommandItWasBuiltFrom) {
    auto about = std::make_unique<std::string>("Copies files");
    auto name = std::make_unique<std::string>("mode");
    auto help = std::make_unique<std::string>("How to copy:\nfast or safe");
    const cmdline::Argument arguments[] = {{.id = "mode", .long_name = *name, .value_name = "MODE", .help = *help}};
    auto command =
        std::make_unique<cmdline::Command>(cmdline::Command{.name = "copy", .about = *about, .arguments = arguments});
    const cmdline::Command* const path[] = {command.get()};
    const Document document = cmdline::help_document(path, "copy");
    const std::string before = cmdline::plain_text(document);
    const std::string coloured = cmdline::present(document, {.colour = true, .width = 30});

    for (std::string* text : {about.get(), name.get(), help.get()}) text->assign(text->size(), '#');
    command.reset();
    about.reset();
    name.reset();
    help.reset();
    EXPECT_EQ(cmdline::plain_text(document), before);
    EXPECT_EQ(cmdline::present(document, {.colour = true, .width = 30}), coloured);
    EXPECT_NE(before.find("      --mode <MODE>  How to copy:\n                     fast or safe\n"), std::string::npos)
        << before;
}

// The plain text follows each line break of a row's text with the row's
// hang, while the pieces of the text hold the text alone.
TEST(Styled, ARowsTextKeepsItsLineBreaksAndHangsItsLines) {
    Document document;
    document.add_line({.indent = 2, .hang = 6, .column = 6});
    document.add(Role::literal, "-a");
    document.add_text(Role::plain, "one\ntwo\n", "three");
    std::string text;
    for (const cmdline::Span span : document[0].text) text += span.text;
    EXPECT_EQ(text, "one\ntwo\nthree");
    EXPECT_EQ(cmdline::plain_text(document), "  -a  one\n      two\n      three");
    EXPECT_EQ(cmdline::plain_text(document[0]), cmdline::plain_text(document));
}

// A label continued once the row's text is begun still comes before the
// text, in every view.
TEST(Styled, ALabelContinuedAfterItsTextStaysBeforeIt) {
    const auto row = [](bool label_after_text) {
        Document document;
        document.add_line({.indent = 2, .hang = 12, .column = 12});
        document.add(Role::literal, "--a");
        if (!label_after_text) document.add(Role::placeholder, " <X>");
        document.add_text(Role::plain, "text");
        if (label_after_text) document.add(Role::placeholder, " <X>");
        document.add_line();
        document.add(Role::plain, "after");
        return document;
    };
    const Document in_order = row(false);
    const Document out_of_order = row(true);

    EXPECT_EQ(out_of_order, in_order);
    EXPECT_EQ(cmdline::plain_text(out_of_order), "  --a <X>   text\nafter");
    EXPECT_EQ(cmdline::plain_text(in_order), "  --a <X>   text\nafter");
    EXPECT_EQ(out_of_order.text_size(), in_order.text_size());
    EXPECT_EQ(cmdline::present(out_of_order, {.colour = true}), cmdline::present(in_order, {.colour = true}));
}

// Pieces and lines read from a document may be added to it again, however
// much it grows meanwhile.
TEST(Styled, AddsWhatItReadsFromItself) {
    Document document;
    document.add(Role::literal, "abc");
    for (int round = 0; round < 40; ++round) document.add(Role::plain, document[0].spans[0].text);
    std::string expected;
    for (int round = 0; round < 41; ++round) expected += "abc";
    EXPECT_EQ(cmdline::plain_text(document), expected);
    const std::string one = cmdline::plain_text(sample());
    Document twice = sample();
    twice.append(twice);
    EXPECT_EQ(cmdline::plain_text(twice), one + "\n" + one);
    twice.add_line();
    twice.add(twice[2].spans);
    EXPECT_EQ(pieces(twice[6].spans), pieces(twice[2].spans));
}

}  // namespace
