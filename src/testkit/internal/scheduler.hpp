// Internal: the scheduling step of a run: the planned cases on their threads,
// each event handed to the reporter.
#pragma once

#include "testkit/case.hpp"
#include "testkit/internal/options.hpp"
#include "testkit/internal/request.hpp"
#include "testkit/internal/runner.hpp"

namespace testkit::detail {

class RunReporter;

// What the scheduling step works with.
struct Schedule {
    const Options& options;
    Registry registry;
    const RunSettings& settings;
    RunReporter& reporter;
};

// Runs the plan once, or in rounds with --repeat or --until-fail: until the
// count is reached or, with --until-fail (or --fail-fast), a round has a
// failure. Each case runs on a fresh thread or a pooled worker, as the
// settings choose, at most one per worker at a time; its start and its
// result go to the reporter. Returns once every started case has finished.
// Throws std::system_error when a thread cannot be started (those started
// are joined first).
void run_rounds(const Plan& plan, const Schedule& schedule);

}  // namespace testkit::detail
