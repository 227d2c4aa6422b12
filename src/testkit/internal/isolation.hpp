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
#include "testkit/internal/case_runner.hpp"
#include "testkit/internal/failure.hpp"

namespace testkit::detail {

// What every child of one run is given.
struct Isolation {
    std::vector<std::string> options;  // passed on to each child, such as --backtrace=full
    bool capture = true;               // else the children write to out_fd and err_fd
    int out_fd = 1;
    int err_fd = 2;
    std::optional<std::chrono::seconds> timeout;
};

// Runs `entry` in a child process, in a process group of its own, and waits
// for it: its descriptors 1 and 2 are captured (when capturing), and a
// crash, an exit or running past the time limit becomes the case's failure.
// The case is over when the child ends: whatever it left running in its
// group is killed then, and is not waited for. Throws std::system_error when
// no child can be started.
[[nodiscard]] CaseRun run_in_child(const CaseEntry& entry, const Isolation& isolation);

// The first argument that makes a suite executable a child: it runs the one
// case its other arguments select and writes the result to its parent
// (`--testkit-isolated-child=FD:PATH`, see ResultChannel).
constexpr std::string_view child_marker = "--testkit-isolated-child=";

// Where a child writes its result: the descriptor it is given, or, should
// the case have closed that (as a daemon closes every descriptor above 2),
// the same pipe opened again through the parent's /proc entry for it.
struct ResultChannel {
    int fd = -1;
    std::string path;
};

// In a child: the channel named by the marker `arg`, if it is one.
[[nodiscard]] std::optional<ResultChannel> child_result_channel(std::string_view arg);

// In a child: runs the one case that `args` (the options after the marker)
// select, its output going straight to descriptors 1 and 2, and writes the
// result to `channel`. A crash is reported on `err_fd`; an exit is left
// for the parent to see.
[[nodiscard]] int run_as_child(std::span<const std::string_view> args, Registry registry, const ResultChannel& channel,
                               int err_fd);

// In a child, the messages it writes for the parent to read, as texts and
// numbers only. A failed check's stack is resolved to its functions, files
// and lines here when `with_trace`, and left out otherwise.
//
// A failure of a non-fatal check, sent as it is recorded on the thread
// `thread_id`, so that the parent has it even if the case then ends the
// process.
[[nodiscard]] std::string encoded(const CheckFailed& check, int thread_id, bool with_trace);
// The case's result, once it is over, without the failures of its non-fatal
// checks: those went as they were recorded.
[[nodiscard]] std::string encoded(const CaseRun& run, bool with_trace);

// In the parent: what the child wrote.
struct ChildReport {
    std::vector<CheckFailed> recorded;  // the failures of non-fatal checks, in order
    int thread_id = 0;                  // of the first of them
    // When the child got that far, with `recorded` as its checks.
    std::optional<CaseRun> result;
};
[[nodiscard]] ChildReport decoded(std::string_view text);

}  // namespace testkit::detail
