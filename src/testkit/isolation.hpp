// Internal: --isolate, each case in a child process that re-runs the suite's
// own executable for that one case.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "testkit/case.hpp"

namespace testkit::detail {

struct CaseRun;

// What every child of one run is given.
struct Isolation {
    std::vector<std::string> options;  // passed on to each child, such as --backtrace=full
    bool capture = true;               // else the children write to out_fd and err_fd
    int out_fd = 1;
    int err_fd = 2;
    std::optional<std::chrono::seconds> timeout;
};

// Runs `entry` in a child process and waits for it: its descriptors 1 and 2
// are captured (when capturing), and a crash, an exit or running past the
// time limit becomes the case's failure. Throws std::system_error when no
// child can be started.
[[nodiscard]] CaseRun run_in_child(const CaseEntry& entry, const Isolation& isolation);

// The first argument that makes a suite executable a child: it runs the one
// case its other arguments select and writes the result to descriptor N.
constexpr std::string_view child_marker = "--testkit-isolated-child=";

// In a child: the descriptor named by the marker `arg`, if it is one.
[[nodiscard]] std::optional<int> child_result_fd(std::string_view arg);

// In a child: runs the one case that `args` (the options after the marker)
// select, its output going straight to descriptors 1 and 2, and writes the
// result to `result_fd`. A crash is reported on `err_fd`; an exit is left
// for the parent to see.
[[nodiscard]] int run_as_child(std::span<const std::string_view> args, Registry registry, int result_fd, int err_fd);

// In a child: `run` written for the parent to read.
[[nodiscard]] std::string encoded(const CaseRun& run);

// In the parent: what the child wrote, when it got that far.
[[nodiscard]] std::optional<CaseRun> decoded(std::string_view text);

}  // namespace testkit::detail
