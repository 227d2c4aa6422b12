// Internal: the request and selection steps of a run: what the command line
// and the environment ask for, the cases that selects, and their order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "testkit/case.hpp"
#include "testkit/internal/options.hpp"
#include "testkit/internal/runner.hpp"

namespace testkit::detail {

class RunReporter;

// What the command line and the environment ask for.
struct Request {
    Options options;
    std::optional<Shard> shard;
};

// The request, or the status that ends the run there (after --help, or a
// refusal, which `reporter` has said).
[[nodiscard]] std::variant<Request, int> read_request(std::span<const std::string_view> args, std::string_view program,
                                                      Registry registry, const RunSettings& settings,
                                                      RunReporter& reporter);

// The cases the request selects, of this run's shard.
[[nodiscard]] Selection choose_cases(const Request& request, Registry registry);

// The order in which the selected cases start.
struct Plan {
    std::vector<std::size_t> order;  // registry indices
    std::optional<std::uint64_t> seed;
};

// The selection in registry order, or shuffled as asked.
[[nodiscard]] Plan make_plan(const Options& options, const Selection& selection);

// How many cases may run at once.
[[nodiscard]] std::size_t worker_count(const Options& options);

}  // namespace testkit::detail
