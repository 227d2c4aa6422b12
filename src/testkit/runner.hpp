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
#include "testkit/options.hpp"

namespace testkit::detail {

struct RunSettings {
    int out_fd = 1;
    int err_fd = 2;
    // With more than one worker, a case running this long is mentioned.
    std::chrono::nanoseconds slow_case_notice = std::chrono::seconds(60);
};

// `run` with its console and notice delay made explicit.
int run_with(std::span<const std::string_view> args, Registry registry,
             const RunSettings& settings);

struct Selection {
    std::vector<std::size_t> kept;  // registry indices, in registry order
    std::size_t filtered_out = 0;
};

// Applies the name filters, --skip, --exclude-should-panic, --ignored and
// --bench to the registry.
Selection select_cases(const Options& options, Registry registry);

// Inside a catch handler: what was thrown, as the type's name, followed for
// a std::exception by ": " and what(), and for a std::string,
// std::string_view or C string by ": " and the text.
std::string thrown_description();

// The name a case's thread gets: the case name cut to the 15 bytes the OS
// keeps, at a character boundary.
std::string thread_name_for(std::string_view case_name);

// A fixed permutation of `order` for `seed`, the same on every platform.
std::vector<std::size_t> shuffled(std::vector<std::size_t> order, std::uint64_t seed);

}  // namespace testkit::detail
