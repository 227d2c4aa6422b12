#pragma once
// Runs an executable as a child process for end-to-end tests and collects
// what it wrote and how it ended.

#include <optional>
#include <string>
#include <vector>

namespace test_support {

struct ProcessResult {
    std::string out;  // standard output (empty when redirected)
    std::string err;  // standard error
    int status = -1;  // the exit status, or 128 + the signal that ended it
};

struct ProcessOptions {
    // Sends standard output to this file (such as /dev/full) instead of a pipe.
    std::optional<std::string> stdout_path{};
    // Closes standard output before the program starts.
    bool close_stdout = false;
    // Closes standard error before the program starts (`err` stays empty).
    bool close_stderr = false;
    // Makes standard output a pipe whose reading end is already closed.
    bool broken_pipe = false;
};

// Runs `program` with `arguments` (not including the program name itself,
// which is `program`); no shell is involved.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& arguments,
                          const ProcessOptions& options = {});

}  // namespace test_support
