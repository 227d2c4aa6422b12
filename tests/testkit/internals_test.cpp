// The harness's inner pieces where a table of cases says more than a whole
// run: option parsing, escaping, shuffling, and runs inside this process.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <iomanip>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "markup.hpp"
#include "support.hpp"
#include "testkit/check.hpp"
#include "testkit/internal/backtrace.hpp"
#include "testkit/internal/captured_text.hpp"
#include "testkit/internal/crash_guard.hpp"
#include "testkit/internal/failure.hpp"
#include "testkit/internal/isolation.hpp"
#include "testkit/internal/options.hpp"
#include "testkit/internal/runner.hpp"
#include "testkit/internal/text.hpp"

namespace testkit_tests {
namespace {

using testkit::detail::Options;
using testkit::detail::OutputFormat;

Options parsed(std::vector<std::string_view> args) {
    auto result = testkit::detail::parse_options(args);
    if (const auto* error = std::get_if<testkit::detail::OptionError>(&result)) {
        ADD_FAILURE() << error->message;
        return {};
    }
    return std::get<Options>(result);
}

TEST(OptionParsing, ValuesComeAfterTheOptionOrAfterAnEqualsSign) {
    EXPECT_EQ(parsed({"--test-threads", "3"}).threads, 3U);
    EXPECT_EQ(parsed({"--test-threads=3"}).threads, 3U);
    EXPECT_EQ(parsed({"--shuffle-seed=18446744073709551615"}).shuffle_seed, UINT64_MAX);
    EXPECT_EQ(parsed({"--test-threads=+4"}).threads, 4U);
    EXPECT_EQ(parsed({"--shuffle-seed", "+5"}).shuffle_seed, 5U);
    EXPECT_EQ(parsed({"--format=json"}).format, OutputFormat::json);
    EXPECT_EQ(parsed({"--format", "junit"}).format, OutputFormat::junit);
    EXPECT_EQ(parsed({"-q"}).format, OutputFormat::terse);
    EXPECT_EQ(parsed({"--quiet", "--format", "pretty"}).format, OutputFormat::pretty);
    EXPECT_EQ(parsed({"--logfile=out.log"}).logfile, "out.log");
    // A value may itself look like an option or hold '='.
    EXPECT_EQ(parsed({"--skip", "--exact"}).skips, (std::vector<std::string_view>{"--exact"}));
    EXPECT_EQ(parsed({"--skip=a=b"}).skips, (std::vector<std::string_view>{"a=b"}));
}

TEST(OptionParsing, FiltersAreWhateverIsNotAnOption) {
    const auto options = parsed({"alpha", "--exact", "-", "beta", "--", "--list", "-q"});
    EXPECT_EQ(options.filters, (std::vector<std::string_view>{"alpha", "-", "beta", "--list", "-q"}));
    EXPECT_TRUE(options.exact);
    EXPECT_FALSE(options.list);
    EXPECT_EQ(options.format, OutputFormat::pretty);
}

TEST(OptionParsing, OneLetterFlagsCombine) {
    for (const auto word : {"-hq", "-qh"}) {
        const auto options = parsed({word});
        EXPECT_TRUE(options.help) << word;
        EXPECT_EQ(options.format, OutputFormat::terse) << word;
    }
}

TEST(OptionParsing, TestAndBenchChooseWhetherCasesRun) {
    EXPECT_TRUE(parsed({}).run_cases);
    EXPECT_TRUE(parsed({"--test"}).run_cases);
    EXPECT_FALSE(parsed({"--bench"}).run_cases);
    EXPECT_TRUE(parsed({"--bench", "--test"}).run_cases);
}

TEST(OptionParsing, IgnoredChoices) {
    using testkit::detail::IgnoredChoice;
    EXPECT_EQ(parsed({}).ignored, IgnoredChoice::leave_out);
    EXPECT_EQ(parsed({"--ignored"}).ignored, IgnoredChoice::only);
    EXPECT_EQ(parsed({"--include-ignored"}).ignored, IgnoredChoice::include);
    EXPECT_EQ(parsed({"--include-ignored", "--ignored"}).ignored, IgnoredChoice::include);
}

// The README's option table, row by row: the option column as the README
// spells it (`-q`, `--quiet` and `--skip FILTER`).
std::vector<std::string> readme_option_column() {
    const auto lines = lines_of(read_file(std::string(tests_source_dir) + "/../../src/testkit/README.md"));
    std::vector<std::string> column;
    auto row = std::find(lines.begin(), lines.end(), "| option | effect |");
    if (row == lines.end()) return column;
    for (row += 2; row != lines.end() && row->starts_with("| "); ++row) {
        column.push_back(row->substr(2, row->find(" | ") - 2));
    }
    return column;
}

TEST(OptionTable, TheReadmeListsEveryOptionInTheTablesOrder) {
    std::vector<std::string> expected;
    for (const auto& spec : testkit::detail::option_table()) {
        std::vector<std::string> names;
        if (spec.letter != 0) names.push_back(std::string("-") + spec.letter);
        names.emplace_back(spec.name);
        if (!spec.alias.empty()) names.emplace_back(spec.alias);
        // A value that may only follow '=' is written on to the name: `--backtrace[=full]`.
        if (!spec.value_name.empty()) {
            names.back() += (spec.value_name.starts_with('[') ? "" : " ") + std::string(spec.value_name);
        }
        std::string cell;
        for (const auto& name : names) cell += (cell.empty() ? "`" : ", `") + name + "`";
        expected.push_back(cell);
    }
    EXPECT_EQ(readme_option_column(), expected);
}

TEST(OptionTable, UsageShowsEachOptionWithItsHelpInAColumn) {
    const auto text = testkit::detail::usage("suite");
    EXPECT_TRUE(text.starts_with("Usage: suite [OPTIONS] [FILTER...]\n"));
    for (const auto& spec : testkit::detail::option_table()) {
        const auto names = "    " + testkit::detail::spelled(spec);
        const auto first_help_line = std::string(spec.help.substr(0, spec.help.find('\n')));
        SCOPED_TRACE(names);
        // The help starts in column 29, on the names' line when they leave room.
        const std::string padded =
            names.size() + 2 > 28 ? names + "\n" + std::string(28, ' ') : names + std::string(28 - names.size(), ' ');
        EXPECT_NE(text.find(padded + first_help_line + "\n"), std::string::npos);
    }
    EXPECT_NE(text.find("    --test-threads N        run up to N cases at once (N > 0; default: one\n"
                        "                            per hardware thread)\n"),
              std::string::npos);
    EXPECT_NE(text.find("    --nocapture, --no-capture\n"
                        "                            let the cases' output through as it is written\n"),
              std::string::npos);
    EXPECT_NE(text.find("    -q, --quiet             same as --format terse\n"), std::string::npos);
}

struct EscapeCase {
    std::string_view raw;
    std::string_view json;
    std::string_view xml;
};

TEST(Escaping, JsonAndXmlCarryAnyBytes) {
    const std::array table{
        EscapeCase{"plain", "plain", "plain"},
        EscapeCase{"\"q\" \\ /", "\\\"q\\\" \\\\ /", "&quot;q&quot; \\ /"},
        EscapeCase{"<a & 'b'>", "<a & 'b'>", "&lt;a &amp; &apos;b&apos;&gt;"},
        EscapeCase{"tab\tline\nret\r", "tab\\u0009line\\u000aret\\u000d", "tab&#9;line&#10;ret&#13;"},
        EscapeCase{std::string_view("nul\0bel\x07"
                                    "del\x7f",
                                    12),
                   "nul\\u0000bel\\u0007del\\u007f",
                   "nul\xEF\xBF\xBD"
                   "bel\xEF\xBF\xBD"
                   "del\x7f"},
        EscapeCase{"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
                   "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        // Not UTF-8: a stray continuation, a cut sequence, an overlong '/',
        // an encoded surrogate, a code point past U+10FFFF, and 0xFF.
        EscapeCase{"a\x80"
                   "b",
                   "a\\ufffdb",
                   "a\xEF\xBF\xBD"
                   "b"},
        EscapeCase{"\xE2\x82", "\\ufffd\\ufffd", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        EscapeCase{"\xC0\xAF", "\\ufffd\\ufffd", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        EscapeCase{"\xED\xA0\x80", "\\ufffd\\ufffd\\ufffd", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        EscapeCase{"\xF4\x90\x80\x80", "\\ufffd\\ufffd\\ufffd\\ufffd",
                   "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        EscapeCase{"\xFF", "\\ufffd", "\xEF\xBF\xBD"},
        // XML 1.0 cannot carry U+FFFE even as a reference.
        EscapeCase{"\xEF\xBF\xBE", "\xEF\xBF\xBE", "\xEF\xBF\xBD"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(testing::PrintToString(std::string(row.raw)));
        const auto json = testkit::detail::json_escaped(row.raw);
        EXPECT_EQ(json, row.json);
        EXPECT_TRUE(parse_json("\"" + json + "\""));
        const auto xml = testkit::detail::xml_escaped(row.raw);
        EXPECT_EQ(xml, row.xml);
        EXPECT_EQ(xml_defect("<?xml version=\"1.0\"?><a b=\"" + xml + "\">" + xml + "</a>"), "");
    }
}

// Captured output is held in chunks; escaping it chunk by chunk must give
// what escaping it whole gives, wherever the writes and chunks fall.
TEST(CapturedText, ChunksHoldTheTextOnceAndNeverSplitACharacter) {
    const std::array<std::string_view, 4> texts{
        "plain ascii text that spans several chunks of any size",
        "caf\xC3\xA9 \xE2\x82\xAC\xE2\x82\xAC \xF0\x9F\x98\x80\xF0\x9F\x98\x80 \xC3\xA9\xC3\xA9\xC3\xA9",
        // Not UTF-8: lone leads, stray continuations, cut and overlong sequences.
        "\xC3 \x80\x80 \xE2\x82 \xF0\x9F\x98 \xC0\xAF \xFF\xFE \xED\xA0\x80 \xF4\x90\x80\x80",
        "\xF0\x9F\x98\x80\xE2\x82\xAC\xC3\xA9z\xF0\x9F\x98\x80\xF0\x9F\x98",
    };
    for (const auto text : texts) {
        for (const std::size_t chunk_size : {1U, 4U, 5U, 6U, 7U, 64U}) {
            for (const std::size_t piece : {1U, 3U, 1000U}) {
                SCOPED_TRACE(testing::PrintToString(std::string(text)) + " chunk " + std::to_string(chunk_size) +
                             " piece " + std::to_string(piece));
                testkit::detail::CapturedText captured(chunk_size);
                for (std::size_t at = 0; at < text.size(); at += piece) {
                    captured.append(text.substr(at, piece));
                }
                EXPECT_EQ(captured.str(), text);
                std::string json;
                std::string xml;
                for (const auto& chunk : captured.chunks()) {
                    EXPECT_FALSE(chunk.empty());
                    EXPECT_LE(chunk.size(), std::max<std::size_t>(chunk_size, 4));
                    json += testkit::detail::json_escaped(chunk);
                    xml += testkit::detail::xml_escaped(chunk);
                }
                EXPECT_EQ(json, testkit::detail::json_escaped(text));
                EXPECT_EQ(xml, testkit::detail::xml_escaped(text));
                EXPECT_EQ(captured.ends_with(text.back()), true);
            }
        }
    }
    EXPECT_TRUE(testkit::detail::CapturedText().empty());
    EXPECT_FALSE(testkit::detail::CapturedText().ends_with('\n'));
}

TEST(Shuffling, APermutationFixedBySeed) {
    std::vector<std::size_t> order(50);
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto once = testkit::detail::shuffled(order, 42);
    EXPECT_EQ(testkit::detail::shuffled(order, 42), once);
    EXPECT_NE(testkit::detail::shuffled(order, 43), once);
    EXPECT_NE(once, order);
    EXPECT_TRUE(std::is_permutation(once.begin(), once.end(), order.begin()));
    EXPECT_TRUE(testkit::detail::shuffled({}, 1).empty());
}

struct ThreadNameCase {
    std::string_view case_name;
    std::string_view thread_name;
};

TEST(ThreadNames, TheCaseNameCutTo15BytesAtACharacterBoundary) {
    const std::array table{
        ThreadNameCase{"short", "short"},
        ThreadNameCase{"exactly_15_byte", "exactly_15_byte"},
        ThreadNameCase{"names_its_thread_after_the_case", "names_its_threa"},
        // A character that ends at byte 15 stays whole.
        ThreadNameCase{"abcdefghijklm\xC3\xA9xyz", "abcdefghijklm\xC3\xA9"},
        // Two-, three- and four-byte characters across the limit go whole.
        ThreadNameCase{"abcdefghijklmn\xC3\xA9", "abcdefghijklmn"},
        ThreadNameCase{"abcdefghijklm\xE2\x82\xAC", "abcdefghijklm"},
        ThreadNameCase{"abcdefghijkl\xF0\x9F\x98\x80x", "abcdefghijkl"},
        // Bytes that are not UTF-8: never more than three are given up.
        ThreadNameCase{"abcdefghij\x80\x80\x80\x80\x80\x80", "abcdefghij\x80\x80"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(testkit::detail::thread_name_for(row.case_name), row.thread_name)
            << testing::PrintToString(std::string(row.case_name));
    }
}

struct Plain {};
char mutable_text[] = "boom";

struct ThrownCase {
    void (*thrower)();
    std::string_view description;
};

TEST(ThrownDescription, NamesTheTypeAndShowsTexts) {
    const std::array table{
        ThrownCase{[] { throw std::runtime_error("fire"); }, "std::runtime_error: fire"},
        ThrownCase{[] { throw std::string("boom"); }, "std::string: boom"},
        ThrownCase{[] { throw std::string_view("boom"); }, "std::string_view: boom"},
        ThrownCase{[] { throw "boom"; }, "const char*: boom"},
        ThrownCase{[] { throw static_cast<char*>(mutable_text); }, "char*: boom"},
        ThrownCase{[] { throw static_cast<const char*>(nullptr); }, "const char*: (null)"},
        ThrownCase{[] { throw 42; }, "int"},
        ThrownCase{[] { throw 2.5; }, "double"},
        ThrownCase{[] { throw Plain{}; }, "testkit_tests::(anonymous namespace)::Plain"},
    };
    for (const auto& row : table) {
        std::string description;
        try {
            row.thrower();
        } catch (...) {
            description = testkit::detail::thrown_description();
        }
        EXPECT_EQ(description, row.description);
    }
}

void naps() { std::this_thread::sleep_for(std::chrono::milliseconds(600)); }
void quick() {}

// The OS keeps 15 bytes of a thread's name.
void names_its_thread_after_the_case() {
    std::array<char, 16> name{};
    pthread_getname_np(pthread_self(), name.data(), name.size());
    TESTKIT_CHECK_MSG(std::string_view(name.data()) == "names_its_threa", "thread name: " + std::string(name.data()));
}

// Cut inside the second 'é' at 15 bytes, the name would not be UTF-8.
void names_its_thread_at_a_character_boundary() {
    std::array<char, 16> name{};
    pthread_getname_np(pthread_self(), name.data(), name.size());
    TESTKIT_CHECK_MSG(std::string_view(name.data()) == "thread_name_\xC3\xA9",
                      "thread name: " + std::string(name.data()));
}

void breaks_the_streams() {
    for (std::ostream* stream : {&std::cout, &std::cerr, &std::clog}) {
        stream->flags(std::ios::hex | std::ios::showbase);
        stream->precision(2);
        stream->fill('*');
        stream->width(9);
        stream->setstate(std::ios::failbit);
    }
    std::clog.exceptions(std::ios::badbit);
}

constexpr testkit::CaseEntry entry(std::string_view name, void (*run)()) {
    return {name, false, std::nullopt, "x.cpp", 1, 1, 1, 1, false, testkit::CaseKind::unit, run};
}

constexpr std::array registry{
    entry("breaks_the_streams", &breaks_the_streams),
    entry("names_its_thread_after_the_case", &names_its_thread_after_the_case),
    entry("naps", &naps),
    entry("quick", &quick),
    entry("thread_name_\xC3\xA9\xC3\xA9", &names_its_thread_at_a_character_boundary),
};
static_assert(testkit::is_sorted_and_unique(registry));

struct RunHere {
    int status;
    std::string out;
};

// Runs the registry in this process with `slow_case_notice`.
RunHere run_here(std::vector<std::string_view> args, std::chrono::nanoseconds notice,
                 testkit::CaseThreads threads = testkit::CaseThreads::fresh, testkit::Registry cases = registry) {
    const int out = ::memfd_create("testkit-out", MFD_CLOEXEC);
    const int err = ::memfd_create("testkit-err", MFD_CLOEXEC);
    args.insert(args.begin(), "suite");
    const int status = testkit::detail::run_with(
        args, cases, {.out_fd = out, .err_fd = err, .slow_case_notice = notice, .threads = threads});
    std::string text(static_cast<std::size_t>(::lseek(out, 0, SEEK_CUR)), '\0');
    if (::pread(out, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
        ADD_FAILURE() << "cannot read the output back";
    }
    ::close(out);
    ::close(err);
    return {status, text};
}

// On fresh threads and on pooled workers alike.
TEST(InProcess, SlowCaseIsMentionedOnceWhenSeveralWorkersRun) {
    for (const auto threads : {testkit::CaseThreads::fresh, testkit::CaseThreads::pooled}) {
        SCOPED_TRACE(threads == testkit::CaseThreads::fresh ? "fresh" : "pooled");
        // Without the case that changes the shared streams: beside other
        // cases' threads, that would be a data race of its own making.
        const auto many =
            run_here({"--test-threads=3", "--skip", "breaks_the_streams"}, std::chrono::milliseconds(100), threads).out;
        const std::string notice = "test naps has been running for over 0.10 seconds\n";
        const auto at = many.find(notice);
        ASSERT_NE(at, std::string::npos) << many;
        EXPECT_EQ(many.find(notice, at + 1), std::string::npos);
        EXPECT_LT(at, many.find("test naps ... ok\n"));
        EXPECT_EQ(many.find("test quick has been running"), std::string::npos);

        // One worker keeps its result lines open: no notice then.
        const auto one = run_here({"--test-threads=1", "naps"}, std::chrono::milliseconds(100), threads).out;
        EXPECT_EQ(one.find("has been running"), std::string::npos) << one;
    }
}

// What of a stream's state a run must give back.
struct StreamState {
    std::streambuf* buffer;
    std::ios::fmtflags flags;
    std::streamsize precision;
    std::streamsize width;
    char fill;
    std::ios::iostate state;
    std::ios::iostate exceptions;
    bool operator==(const StreamState&) const = default;
};

StreamState state_of(const std::ostream& stream) {
    return {stream.rdbuf(), stream.flags(),   stream.precision(), stream.width(),
            stream.fill(),  stream.rdstate(), stream.exceptions()};
}

TEST(InProcess, CaseThreadsAreNamedAndTheStreamsAreGivenBack) {
    const auto run = run_here({"names_its_thread", "thread_name_"}, std::chrono::seconds(60));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("running 2 tests"), std::string::npos) << run.out;

    // The last case to run leaves the streams changed; the run puts them back.
    const std::array before{state_of(std::cout), state_of(std::cerr), state_of(std::clog)};
    const auto breaking = run_here({"breaks_the_streams"}, std::chrono::seconds(60));
    const std::array after{state_of(std::cout), state_of(std::cerr), state_of(std::clog)};
    EXPECT_EQ(breaking.status, 0) << breaking.out;
    EXPECT_TRUE(after == before);
}

// Two cases at once: one sets the width of its next write and, before that
// write, the other ends. Each case's own thread is named, so the other's end
// is known once its thread_local is destroyed, after the harness is done
// with its case.
std::atomic<bool> width_set{false};
std::atomic<bool> other_gone{false};

// False when `flag` did not rise within 10 seconds, so that a harness that
// runs the two one after the other fails the case instead of hanging.
bool waited_for(const std::atomic<bool>& flag) {
    for (int turn = 0; turn < 10'000 && !flag; ++turn) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag;
}

struct SaysItIsGone {
    ~SaysItIsGone() { other_gone = true; }
};

void ends_beside_it() {
    TESTKIT_CHECK(waited_for(width_set));
    thread_local const SaysItIsGone says;
    static_cast<void>(&says);
}

void sets_a_width_then_writes() {
    std::cout << std::setw(6);
    width_set = true;
    TESTKIT_CHECK(waited_for(other_gone));
    std::cout << 42 << '\n';
}

constexpr std::array beside{entry("ends_beside_it", &ends_beside_it),
                            entry("sets_a_width_then_writes", &sets_a_width_then_writes)};
static_assert(testkit::is_sorted_and_unique(beside));

// A case's end puts back what changed while it ran, and never touches the
// width while another case runs: every formatted write of that case sets
// it, and this one is about to write with it.
TEST(InProcess, ACaseThatEndsLeavesTheStreamsOfCasesBesideItAlone) {
    const auto run =
        run_here({"--test-threads=2", "--show-output"}, std::chrono::seconds(60), testkit::CaseThreads::fresh, beside);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("---- sets_a_width_then_writes stdout ----\n    42\n"), std::string::npos) << run.out;
}

struct ShortenedCase {
    std::string name;
    std::string shown;
};

TEST(Backtrace, TemplateArgumentsLongerThanALineAreShortened) {
    const std::string long_list(120, 'x');  // longer than a line
    const std::string line_long(100, 'y');  // exactly a line: kept
    const std::vector<ShortenedCase> table{
        {"f<int>(std::vector<int>)", "f<int>(std::vector<int>)"},
        {"f<" + long_list + ">(int)", "f<...>(int)"},
        {"f<" + line_long + ">()", "f<" + line_long + ">()"},
        // The outermost list that is too long goes, inner ones with it.
        {"ns::g<a<b>, " + long_list + ">::h<c>()", "ns::g<...>::h<c>()"},
        {"k<m<" + long_list + ">, n<int>>()", "k<...>()"},
        // Beside a long list, a short one is kept.
        {"r<int>::s<" + long_list + ">()", "r<int>::s<...>()"},
        // Operators are not lists.
        {"operator<<(std::ostream&, q<" + long_list + "> const&)", "operator<<(std::ostream&, q<...> const&)"},
        {"operator<=>(a, b)", "operator<=>(a, b)"},
        {"operator<(p<" + long_list + ">, int)", "operator<(p<...>, int)"},
        // Unbalanced text is left as it is.
        {"f<" + long_list, "f<" + long_list},
    };
    for (const auto& row : table) {
        EXPECT_EQ(testkit::detail::shortened_templates(row.name), row.shown) << row.name;
    }
}

// What write_function_line writes for `name`.
std::string function_line(const std::string& name) {
    const int fd = ::memfd_create("testkit-line", MFD_CLOEXEC);
    testkit::detail::write_function_line(fd, name.c_str());
    std::string text(static_cast<std::size_t>(::lseek(fd, 0, SEEK_CUR)), '\0');
    if (::pread(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
        ADD_FAILURE() << "cannot read the line back";
    }
    ::close(fd);
    return text;
}

// A crash trace demangles and shortens a name in pieces, into a line of
// fixed size: it shows what a failed check's trace shows, and a name that
// does not fit is cut with its line break kept.
TEST(Backtrace, ACrashTraceShowsANameAsAFailedChecksTraceDoesOnOneLine) {
    // void f<std::integer_sequence<int, 0, 1, ..., 299>>(), some 1,400
    // characters demangled: longer than the demangler takes by default.
    std::string long_mangled = "_Z1fISt16integer_sequenceIiJ";
    for (int i = 0; i < 300; ++i) long_mangled += "Li" + std::to_string(i) + "E";
    long_mangled += "EEEvv";

    const std::string long_list(120, 'x');
    const std::string line_long(100, 'y');
    const std::vector<std::string> names{
        "_ZN2ns3fooEi",
        "plain_c_function",
        "f<" + long_list + ">(int)",
        "f<" + line_long + ">()",
        "ns::g<a<b>, " + long_list + ">::h<c>()",
        "k<m<" + long_list + ">, n<int>>()",
        "r<int>::s<" + long_list + ">()",
        "operator<<(std::ostream&, q<" + long_list + "> const&)",
        "operator<=>(a, b)",
        "operator<(p<" + long_list + ">, int)",
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(function_line(name),
                  testkit::detail::shortened_templates(testkit::detail::demangled(name.c_str())) + "\n");
    }
    // A name that the ordinary path's demangler refuses as too long.
    EXPECT_EQ(function_line(long_mangled), "void f<...>()\n");

    // Longer than a line even shortened: cut, marked, and ended.
    const std::string many_lists = [] {
        std::string name = "h(";
        for (int i = 0; i < 200; ++i) name += "std::vector<std::pair<int, long>>, ";
        return name + "int)";
    }();
    EXPECT_EQ(function_line(many_lists), many_lists.substr(0, 4092) + "...\n");
}

// What a child process sends its run is data, and every kind of failure
// crosses whole: the run words each as the child would have.
TEST(Isolation, EveryKindOfFailureCrossesFromAChildWhole) {
    using namespace testkit::detail;
    const std::vector<Failure> kinds{
        CheckFailed{"left and right differ", {"a/file.cpp", 3, 4}, std::vector<void*>{}, {"a note"}},
        Threw{"std::runtime_error: boom"},
        ReturnedStatus{7},
        DidNotFail{},
        NotRun{"no thread to run it on"},
        ProcessEnded{ProcessEnded::How::signal, SIGSEGV},
        ProcessEnded{ProcessEnded::How::timeout, 2},
        EndedItsThread{},
        WrongEnd{{testkit::ExpectedEnd::How::status, 3}, ProcessEnded{ProcessEnded::How::status, 4}},
        WrongEnd{{testkit::ExpectedEnd::How::signal, SIGABRT}, std::nullopt},
    };
    const testkit::CaseEntry& entry = registry[0];
    std::vector<bool> crossed(std::variant_size_v<Failure>, false);
    for (const auto& kind : kinds) {
        const std::string sent = failure_report(entry, 42, kind, {});
        SCOPED_TRACE(sent);
        CaseRun run;
        run.failed = true;
        run.failures.ending = kind;
        run.failures.thread_id = 42;
        const auto report = decoded(encoded(run, false));
        ASSERT_TRUE(report.result);
        const auto& ending = report.result->failures.ending;
        ASSERT_TRUE(ending);
        EXPECT_EQ(ending->index(), kind.index());
        EXPECT_EQ(failure_report(entry, report.result->failures.thread_id, *ending, {}), sent);
        crossed[kind.index()] = true;
    }
    EXPECT_EQ(std::count(crossed.begin(), crossed.end(), true), std::ssize(crossed));

    // The failures of non-fatal checks go first, as they are recorded; a
    // message cut short (the child ended as it wrote) ends what is read.
    const CheckFailed recorded{"recorded first", {"b.cpp", 1, 2}, std::vector<void*>{}, {}};
    CaseRun run;
    run.skipped = "then skipped";
    const std::string sent = encoded(recorded, 9, false) + encoded(run, false);
    const auto whole = decoded(sent);
    ASSERT_TRUE(whole.result);
    EXPECT_EQ(whole.thread_id, 9);
    ASSERT_EQ(whole.result->failures.checks.size(), 1U);
    EXPECT_EQ(whole.result->failures.checks[0].message, "recorded first");
    EXPECT_EQ(whole.result->skipped, "then skipped");
    const auto cut = decoded(std::string_view(sent).substr(0, sent.size() - 3));
    EXPECT_FALSE(cut.result);
    ASSERT_EQ(cut.recorded.size(), 1U);
    EXPECT_EQ(cut.recorded[0].where.file, "b.cpp");
}

// A crash report reads the names of the cases that other threads run while
// those threads start and end cases: each name it gives is whole.
TEST(Crash, TheNamesOfCasesThatStartWhileACrashIsReportedAreWhole) {
    static const std::string_view short_name = "a";
    static const std::string long_name(300, 'b');
    static const std::string_view long_view = long_name;
    const int fd = ::memfd_create("testkit-crash", MFD_CLOEXEC);
    {
        testkit::detail::CrashGuard guard(fd, 2, false);
        std::atomic<bool> started{false};
        std::atomic<bool> stop{false};
        std::thread cases([&] {
            const testkit::detail::RecordedReports reports;
            while (!stop.load()) {
                for (const std::string_view* name : {&short_name, &long_view}) {
                    const testkit::detail::CrashGuard::CaseScope scope(guard, 1, *name, reports);
                    started.store(true);
                    std::this_thread::yield();  // a while with the name published
                }
            }
        });
        while (!started.load()) std::this_thread::yield();
        for (int i = 0; i < 20000; ++i) guard.name_running_cases(SIGSEGV);
        stop.store(true);
        cases.join();
    }
    std::string text(static_cast<std::size_t>(::lseek(fd, 0, SEEK_CUR)), '\0');
    ASSERT_EQ(::pread(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    ::close(fd);
    const auto lines = lines_of(text);
    std::size_t named = 0;
    for (const auto& line : lines) {
        if (line.empty() || line == "note: the signal came from a thread outside the tests") continue;
        ++named;
        ASSERT_TRUE(line == "error: test 'a' crashed: SIGSEGV (segmentation fault)" ||
                    line == "error: test '" + long_name + "' crashed: SIGSEGV (segmentation fault)")
            << line;
    }
    EXPECT_GT(named, 0U);
}

}  // namespace
}  // namespace testkit_tests
