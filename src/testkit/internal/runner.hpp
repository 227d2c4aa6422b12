// Internal: the pieces of `run`, open to the harness's own tests.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "testkit/case.hpp"
#include "testkit/internal/case_runner.hpp"
#include "testkit/internal/options.hpp"

namespace testkit::detail {

// What the harness reads from its environment: each variable's value, if set.
struct Environment {
    std::optional<std::string_view> total_shards;       // TEST_TOTAL_SHARDS
    std::optional<std::string_view> shard_index;        // TEST_SHARD_INDEX
    std::optional<std::string_view> shard_status_file;  // TEST_SHARD_STATUS_FILE
    std::optional<std::string_view> xml_output_file;    // XML_OUTPUT_FILE
    // TESTKIT_FAIL_ON_UNMATCHED_FILTER, as --fail-on-unmatched-filter when 1
    std::optional<std::string_view> fail_on_unmatched_filter;
};

[[nodiscard]] Environment read_environment();

struct RunSettings {
    int out_fd = 1;
    int err_fd = 2;
    // With more than one worker, a case running this long is mentioned.
    std::chrono::nanoseconds slow_case_notice = std::chrono::seconds(60);
    // Empty unless the caller read it: `run` does, the harness's tests choose.
    Environment environment{};
    CaseThreads threads = CaseThreads::fresh;
    // Whether the registry may leave out cases that are defined: false when
    // it holds every defined case by construction (run_registered).
    bool check_registry = true;
    Messages messages = Messages::standard;
};

// `run` with its console and notice delay made explicit.
[[nodiscard]] int run_with(std::span<const std::string_view> args, Registry registry, const RunSettings& settings);

struct Selection {
    std::vector<std::size_t> kept;  // registry indices, in registry order
    std::size_t filtered_out = 0;
};

// Applies the name filters, --skip, --exclude-should-panic, --ignored and
// --bench to the registry.
[[nodiscard]] Selection select_cases(const Options& options, Registry registry);

// This run's part of the selection when one suite is spread over machines:
// case i of the selection belongs to shard i mod count.
struct Shard {
    std::size_t index = 0;
    std::size_t count = 1;
};

// The shard that the options, or else the environment, ask for; none when
// neither does; or why their values are malformed (without `error: `).
[[nodiscard]] std::variant<std::optional<Shard>, std::string> resolve_shard(const Options& options,
                                                                            const Environment& environment);

// The shard's cases of `selection`, in the same order; the others count as
// filtered out.
[[nodiscard]] Selection in_shard(Selection selection, Shard shard);

// A fixed permutation of `order` for `seed`, the same on every platform.
[[nodiscard]] std::vector<std::size_t> shuffled(std::vector<std::size_t> order, std::uint64_t seed);

}  // namespace testkit::detail
