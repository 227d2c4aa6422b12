/*
 * Helpers for the end-to-end tests: they run a suite program as a child process with its standard
 * output sent where a case asks, or run a registry inside this process and capture its output in
 * memory files. DiscoveredCases builds a temporary ctest directory from the discovery script and
 * runs ctest there. The remaining functions make output comparable by masking times and thread
 * ids, and they find where checks and cases sit in the fixture sources by searching those files
 * line by line.
 */
#include "support.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "testkit/internal/runner.hpp"
#include "testkit/source_position.hpp"

namespace testkit_tests {

Finished run_program(const std::string& program, const std::vector<std::string>& args, StdoutTo stdout_to) {
    test_support::ProcessOptions options;
    // Each StdoutTo value sets at most one option, so pipe keeps the process defaults.
    if (stdout_to == StdoutTo::dev_full) options.stdout_path = "/dev/full";
    options.broken_pipe = stdout_to == StdoutTo::closed_pipe;
    options.close_stdout = stdout_to == StdoutTo::closed;
    return test_support::run_process(program, args, options);
}

Finished run_fixture(const std::vector<std::string>& args, StdoutTo stdout_to) {
    return run_program(std::string(fixture_program), args, stdout_to);
}

Finished run_stress(const std::vector<std::string>& args) { return run_program(std::string(stress_program), args); }

Finished run_hostile(const std::vector<std::string>& args) { return run_program(std::string(hostile_program), args); }

Finished run_in_process(testkit::Registry registry, const std::vector<std::string_view>& args) {
    // Anonymous in-memory files: the harness writes into them, and afterwards the write offset
    // gives how many bytes each one holds.
    const int out = ::memfd_create("testkit-out", MFD_CLOEXEC);
    const int err = ::memfd_create("testkit-err", MFD_CLOEXEC);
    Finished finished;
    finished.status = testkit::detail::run_with(args, registry, {.out_fd = out, .err_fd = err});
    for (const auto& [fd, text] : {std::pair{out, &finished.out}, std::pair{err, &finished.err}}) {
        // The offset after the run is taken as the text's length, and pread reads from offset 0
        // whatever the offset is.
        text->resize(static_cast<std::size_t>(::lseek(fd, 0, SEEK_CUR)));
        // On a short or failed read the text is cleared, so it is never left padded with zero
        // bytes.
        if (::pread(fd, text->data(), text->size(), 0) != static_cast<ssize_t>(text->size())) text->clear();
        ::close(fd);
    }
    return finished;
}

// Keyed by process id so test processes running at once get separate directories; anything left
// under the same name is removed first.
DiscoveredCases::DiscoveredCases(std::string_view program, std::string_view prefix)
    : directory_(
          (std::filesystem::temp_directory_path() / ("testkit-discovered-" + std::to_string(::getpid()))).string()) {
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
    const auto cases = directory_ + "/cases.cmake";
    // The script writes the discovered tests to cases.cmake, and CTestTestfile.cmake includes it
    // through a bracket argument, so the path needs no quoting.
    discovery_ = run_program(std::string(cmake_command),
                             {"-D", "EXECUTABLE=" + std::string(program), "-D", "PREFIX=" + std::string(prefix), "-D",
                              "OUTPUT=" + cases, "-P", std::string(discover_script)});
    std::ofstream ctest_file(directory_ + "/CTestTestfile.cmake");
    ctest_file << "include([=[" << cases << "]=])\n";
}

DiscoveredCases::~DiscoveredCases() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(directory_, ignored);
}

Finished DiscoveredCases::ctest(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--test-dir", directory_});
    return run_program(std::string(ctest_command), args);
}

std::string DiscoveredCases::verdict_line(std::string_view output, std::string_view test) {
    // "1/4 Test  #1: NAME ....   Passed": the start line has no dots after the name.
    const std::string named = ": " + std::string(test) + " .";
    for (const auto& line : lines_of(output)) {
        if (line.find(named) != std::string::npos) return line;
    }
    return "(no line for " + std::string(test) + ")";
}

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// For example, "finished in 0.25s" becomes "finished in T". If no digits follow the opening, or
// the closing does not come right after them, the opening is copied and the search resumes after
// it.
std::string replace_numbers(std::string_view text, std::string_view opening, std::string_view closing,
                            std::string_view replacement) {
    std::string out;
    while (!text.empty()) {
        const auto at = text.find(opening);
        if (at == text.npos) break;
        out += text.substr(0, at);
        std::size_t end = at + opening.size();
        const std::size_t digits_start = end;
        while (end < text.size() && (is_digit(text[end]) || text[end] == '.')) ++end;
        if (end > digits_start && text.substr(end).starts_with(closing)) {
            out += replacement;
            text.remove_prefix(end + closing.size());
        } else {
            out += opening;
            text.remove_prefix(at + opening.size());
        }
    }
    // Whatever follows the last match, or the whole text if there is none, is appended unchanged.
    out += text;
    return out;
}

std::string masked(std::string text) {
    // Each replacement repeats its opening, so " <12s>" becomes " <T>" and only the number and
    // closing are lost.
    text = replace_numbers(text, "finished in ", "s", "finished in T");
    text = replace_numbers(text, " <", "s>", " <T>");
    return replace_numbers(text, "' (", ") failed", "' (TID) failed");
}

std::vector<SourcePlace> fixture_places(std::string_view text, std::string_view source) {
    const auto lines = lines_of(read_file(std::string(tests_source_dir) + "/" + std::string(source)));
    std::vector<SourcePlace> places;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto at = lines[i].find(text);
        // Only the first occurrence in each line is recorded.
        if (at != std::string::npos) places.push_back({i + 1, at});
    }
    return places;
}

namespace {

// `FILE:LINE:` and the 0-based offset of `text` in the first line of the
// fixture source `source` that holds it.
std::pair<std::string, std::size_t> fixture_line_of(std::string_view text, std::string_view source) {
    // The path as the project's -fmacro-prefix-map makes it: beside this file.
    const std::string_view this_file = testkit::SourcePosition::current().file;
    // With no slash, rfind gives npos, and npos + 1 wraps to 0, leaving just `source`.
    const std::string relative = std::string(this_file.substr(0, this_file.rfind('/') + 1)) + std::string(source);
    const auto places = fixture_places(text, source);
    if (places.empty()) throw std::runtime_error("no line in the fixture holds " + std::string(text));
    return {relative + ":" + std::to_string(places.front().line) + ":", places.front().offset};
}

}  // namespace

std::string fixture_position(std::string_view invocation, std::string_view source) {
    const auto [line, at] = fixture_line_of(invocation, source);
    // Columns count from 1. With the invocation at offset 4 and 8 characters long, the start
    // anchor gives 5 and the other anchor gives 12, the last character.
    const auto column = testkit::detail::macro_anchor == testkit::detail::MacroAnchor::invocation_start
                            ? at + 1
                            : at + invocation.size();
    return line + std::to_string(column);
}

std::string fixture_case_position(std::string_view name, std::string_view source, std::string_view macro) {
    const std::string opening = std::string(macro) + "(";
    const auto [line, at] = fixture_line_of(opening + std::string(name) + ",", source);
    // The name starts right after "MACRO(": at offset 0 with "TESTKIT_CASE(" (13 characters), the
    // column is 14.
    return line + std::to_string(at + opening.size() + 1);
}

// A final newline adds no empty line, "a\n\nb" gives "a", "", "b", and empty text gives no lines.
std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end == text.npos ? text.size() : end + 1);
    }
    return lines;
}

}  // namespace testkit_tests
