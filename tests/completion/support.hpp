#pragma once
// What the shell and terminal tests share: finding programs, and running
// them under a timeout with a chosen environment and folder.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "process.hpp"

namespace shell_tests {

// True when VESK_REQUIRE_TOOLS is set: CI installs every shell and tool, so
// there a missing one fails its test instead of skipping it.
bool tools_required();

// Skips the running test, or fails it when tools are required.
#define SHELL_TESTS_MISSING(what)                                                   \
    do {                                                                            \
        if (shell_tests::tools_required()) FAIL() << (what) << " is not installed"; \
        GTEST_SKIP() << (what) << " is not installed";                              \
    } while (false)

// The absolute path of `name` on PATH, or nothing.
std::optional<std::string> find_program(const std::string& name);

struct Run {
    std::vector<std::string> environment{};  // NAME=VALUE to set, or -NAME to unset
    std::string folder{};                    // where it runs; empty: here
};

// Runs `program` with `arguments` through env(1), killed after 60 seconds.
test_support::ProcessResult run(const std::string& program, const std::vector<std::string>& arguments,
                                const Run& how = {});

// `text` without ANSI escape sequences and carriage returns.
std::string without_escapes(std::string_view text);

// A fresh empty folder under the test's temporary folder, removed with
// everything in it when the object goes.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& name);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace shell_tests
