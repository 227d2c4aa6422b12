// Internal: the pieces of `run`, open to the harness's own tests.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "testkit/case.hpp"
#include "testkit/case_runner.hpp"
#include "testkit/options.hpp"

namespace testkit::detail {

struct RunSettings {
    int out_fd = 1;
    int err_fd = 2;
    // With more than one worker, a case running this long is mentioned.
    std::chrono::nanoseconds slow_case_notice = std::chrono::seconds(60);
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

// A fixed permutation of `order` for `seed`, the same on every platform.
[[nodiscard]] std::vector<std::size_t> shuffled(std::vector<std::size_t> order, std::uint64_t seed);

}  // namespace testkit::detail
