/*
 * Helpers for tests that start other programs: run passes run_process an argument list for
 * timeout(1), which starts env(1), which sets or unsets variables and changes folder before it
 * starts the program. timeout itself is found by the same PATH search the tests use to see whether
 * a tool is installed, and output is compared after escape sequences and carriage returns are
 * stripped.
 */
#include "support.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace shell_tests {

bool tools_required() {
    const char* value = std::getenv("VESK_REQUIRE_TOOLS");
    return value != nullptr && *value != '\0';
}

std::optional<std::string> find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
    while (true) {
        // find gives npos after the last colon, and min clamps it to the size, so "/a::/b" yields
        // "/a", "" and "/b" and the loop ends on the last entry.
        const auto end = std::min(folders.find(':'), folders.size());
        const std::filesystem::path candidate = std::filesystem::path(folders.substr(0, end)) / name;
        // An empty entry is skipped rather than read as the current folder.
        if (!folders.substr(0, end).empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        if (end == folders.size()) return std::nullopt;
        folders.remove_prefix(end + 1);
    }
}

test_support::ProcessResult run(const std::string& program, const std::vector<std::string>& arguments, const Run& how) {
    // timeout(1) takes "60" as its limit and env as the program it runs.
    std::vector<std::string> words = {"60", "env"};
    if (!how.folder.empty()) {
        words.push_back("-C");
        words.push_back(how.folder);
    }
    for (const std::string& setting : how.environment) {
        if (setting.starts_with('-')) {
            words.push_back("-u");
            words.push_back(setting.substr(1));
        } else {
            words.push_back(setting);
        }
    }
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    const auto timeout = find_program("timeout");
    if (!timeout) throw std::runtime_error("timeout(1) is missing");
    return test_support::run_process(*timeout, words);
}

std::string without_escapes(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r') continue;
        // Drops ESC, '[', the parameter bytes and the final byte in '@'..'~', which the loop's
        // ++at steps past; an unterminated sequence drops the rest of the text.
        if (text[at] == '\x1b' && at + 1 < text.size() && text[at + 1] == '[') {
            at += 2;
            while (at < text.size() && !(text[at] >= '@' && text[at] <= '~')) ++at;
            continue;
        }
        out += text[at];
    }
    return out;
}

// A folder of its own for each test process: ctest runs the tests of one
// executable side by side, and two that shared a folder would read each
// other's files.
TemporaryFolder::TemporaryFolder(const std::string& name) {
    // mkdtemp replaces the trailing XXXXXX in place, so pattern then names the new folder.
    std::string pattern = (std::filesystem::path(testing::TempDir()) / name).string() + ".XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "cannot make a folder like " + pattern);
    }
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;  // a destructor must not throw; a leftover folder is harmless
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace shell_tests
