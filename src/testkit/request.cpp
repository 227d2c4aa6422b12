// The request and selection steps of a run: the options and the
// environment, the cases they select (of this run's shard), and their order.
#include "testkit/internal/request.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "testkit/internal/exit_guard.hpp"
#include "testkit/internal/output.hpp"
#include "testkit/internal/reporter.hpp"

namespace testkit::detail {
namespace {

// Creates the file, or updates its time, without changing what it holds.
std::error_code touch(const std::string& path) {
    const OwnedFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644));
    if (file.get() < 0 || ::futimens(file.get(), nullptr) != 0) return {errno, std::generic_category()};
    return {};
}

// Under --exact a filter names a whole case, or a case or section whose
// leaves it selects: `case` and `case/section` select `case/section/leaf`.
bool contains_any(const CaseEntry& entry, std::span<const std::string_view> filters, bool exact) {
    const std::string_view name = entry.name;
    return std::any_of(filters.begin(), filters.end(), [&](std::string_view filter) {
        if (!exact) return name.find(filter) != name.npos;
        return name == filter || (entry.section != nullptr && name.size() > filter.size() && name.starts_with(filter) &&
                                  name[filter.size()] == '/');
    });
}

bool has_tag(const CaseEntry& entry, std::span<const std::string_view> tags) {
    const auto own = entry.tags.list();
    return std::any_of(own.begin(), own.end(),
                       [&](std::string_view tag) { return std::find(tags.begin(), tags.end(), tag) != tags.end(); });
}

bool in_suite(const CaseEntry& entry, std::span<const std::string_view> suites) {
    return std::find(suites.begin(), suites.end(), entry.suite) != suites.end();
}

// Whether the case's suite and tags are among those the options select.
bool grouped_as_asked(const Options& options, const CaseEntry& entry) {
    return (options.tags.empty() || has_tag(entry, options.tags)) && !has_tag(entry, options.skip_tags) &&
           (options.suites.empty() || in_suite(entry, options.suites)) && !in_suite(entry, options.skip_suites);
}

// Each case defined but left out of the registry, said; whether any was.
bool refuse_unregistered(Registry registry, RunReporter& reporter) {
    const auto missing = unregistered_cases(registry);
    for (const auto* entry : missing) {
        reporter.error("test '" + std::string(entry->name) + "' at " + std::string(entry->source) + ":" +
                       std::to_string(entry->first_line) + ":" + std::to_string(entry->first_column) +
                       " is defined but missing from the suite's registry");
    }
    return !missing.empty();
}

// The filters that match no case of the registry, whatever else leaves
// cases out, each once, in the order given.
std::vector<std::string_view> unmatched_filters(const Options& options, Registry registry) {
    std::vector<std::string_view> unmatched;
    for (const auto filter : options.filters) {
        const bool matches = std::any_of(registry.begin(), registry.end(), [&](const CaseEntry& entry) {
            return contains_any(entry, std::span(&filter, 1), options.exact);
        });
        if (!matches && std::find(unmatched.begin(), unmatched.end(), filter) == unmatched.end()) {
            unmatched.push_back(filter);
        }
    }
    return unmatched;
}

// Says each filter that matches no case: a word left on the command line
// for another program, or a case since renamed, would otherwise leave cases
// out unnoticed. A suite that keeps the classic messages, whose contract has
// such a run pass quietly, says nothing and reads no variable: only the
// option, given on its command line, makes it fail. The status that ends the
// run, when it fails.
std::optional<int> say_unmatched_filters(const Options& options, Registry registry, const RunSettings& settings,
                                         RunReporter& reporter) {
    const bool classic = settings.messages == Messages::classic;
    bool fail = options.fail_on_unmatched_filter;
    if (const auto value = settings.environment.fail_on_unmatched_filter;
        !classic && value && !value->empty() && *value != "0") {
        if (*value != "1") {
            reporter.error("TESTKIT_FAIL_ON_UNMATCHED_FILTER takes 1 or 0, not '" + std::string(*value) + "'");
            return failure_status;
        }
        fail = true;
    }
    const auto unmatched = unmatched_filters(options, registry);
    for (const auto filter : unmatched) {
        const std::string message = "no test matches the filter '" + std::string(filter) + "'";
        if (fail) {
            reporter.error(message);
        } else if (!classic) {
            reporter.warning(message);
        }
    }
    if (fail && !unmatched.empty()) return failure_status;
    return std::nullopt;
}

std::uint64_t random_seed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

// What a closed standard output would have been written with.
Writing what_is_written(const Options& options) {
    if (options.help) return Writing::usage_text;
    return options.list ? Writing::listing : Writing::results;
}

}  // namespace

Environment read_environment() {
    const auto variable = [](const char* name) -> std::optional<std::string_view> {
        const char* value = std::getenv(name);
        if (value == nullptr) return std::nullopt;
        return value;
    };
    return {
        .total_shards = variable("TEST_TOTAL_SHARDS"),
        .shard_index = variable("TEST_SHARD_INDEX"),
        .shard_status_file = variable("TEST_SHARD_STATUS_FILE"),
        .xml_output_file = variable("XML_OUTPUT_FILE"),
        .fail_on_unmatched_filter = variable("TESTKIT_FAIL_ON_UNMATCHED_FILTER"),
    };
}

std::variant<std::optional<Shard>, std::string> resolve_shard(const Options& options, const Environment& environment) {
    const auto quoted = [](std::string_view text) { return "'" + std::string(text) + "'"; };
    if (options.shard_index || options.shard_count) {
        if (!options.shard_count) return std::string("option '--shard-index' needs '--shard-count'");
        if (!options.shard_index) return std::string("option '--shard-count' needs '--shard-index'");
        if (*options.shard_index >= *options.shard_count) {
            return "option '--shard-index' takes a number below the shard count (" +
                   std::to_string(*options.shard_count) + "), not " + std::to_string(*options.shard_index);
        }
        return Shard{*options.shard_index, *options.shard_count};
    }
    if (!environment.total_shards && !environment.shard_index) return std::nullopt;
    // One without the other would run the whole suite on every machine.
    if (!environment.total_shards) return std::string("TEST_SHARD_INDEX is set but TEST_TOTAL_SHARDS is not");
    if (!environment.shard_index) return std::string("TEST_TOTAL_SHARDS is set but TEST_SHARD_INDEX is not");
    const auto count = parse_whole_number<std::size_t>(*environment.total_shards);
    if (!count || *count == 0) {
        return "TEST_TOTAL_SHARDS takes a whole number greater than 0, not " + quoted(*environment.total_shards);
    }
    const auto index = parse_whole_number<std::size_t>(*environment.shard_index);
    if (!index) return "TEST_SHARD_INDEX takes a whole number, not " + quoted(*environment.shard_index);
    if (*index >= *count) {
        return "TEST_SHARD_INDEX takes a number below TEST_TOTAL_SHARDS (" + std::to_string(*count) + "), not " +
               std::to_string(*index);
    }
    return Shard{*index, *count};
}

Selection in_shard(Selection selection, Shard shard) {
    std::vector<std::size_t> kept;
    for (std::size_t i = shard.index; i < selection.kept.size(); i += shard.count) kept.push_back(selection.kept[i]);
    selection.filtered_out += selection.kept.size() - kept.size();
    selection.kept = std::move(kept);
    return selection;
}

Selection select_cases(const Options& options, Registry registry) {
    Selection selection;
    for (std::size_t i = 0; i < registry.size(); ++i) {
        const auto& entry = registry[i];
        const bool kept = options.run_cases &&
                          (options.filters.empty() || contains_any(entry, options.filters, options.exact)) &&
                          !contains_any(entry, options.skips, options.exact) && grouped_as_asked(options, entry) &&
                          !(options.exclude_expects_failure && entry.expects_failure) &&
                          !(options.ignored == IgnoredChoice::only && !entry.ignored);
        if (kept) selection.kept.push_back(i);
    }
    selection.filtered_out = registry.size() - selection.kept.size();
    return selection;
}

std::vector<std::size_t> shuffled(std::vector<std::size_t> order, std::uint64_t seed) {
    // splitmix64 and a plain Fisher-Yates: the standard engines' distributions
    // differ between libraries, and a seed must replay the same order anywhere.
    std::uint64_t state = seed;
    const auto next = [&state] {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    };
    for (std::size_t i = order.size(); i > 1; --i) {
        std::swap(order[i - 1], order[next() % i]);
    }
    return order;
}

std::variant<Request, int> read_request(std::span<const std::string_view> args, std::string_view program,
                                        Registry registry, const RunSettings& settings, RunReporter& reporter) {
    const Environment& environment = settings.environment;
    auto parsed = parse_options(args.empty() ? args : args.subspan(1));
    if (const auto* error = std::get_if<OptionError>(&parsed)) {
        reporter.error(error->message);
        return failure_status;
    }
    auto& options = std::get<Options>(parsed);
    // Checked before any file is opened: a file of the run's (or of a case)
    // would take the closed descriptor and receive the console's text.
    if (const auto status = reporter.refuse_closed_console(what_is_written(options))) return *status;
    if (options.help) return reporter.usage(usage(program));
    if (settings.check_registry && refuse_unregistered(registry, reporter)) return failure_status;
    if (const auto status = say_unmatched_filters(options, registry, settings, reporter)) return *status;
    const auto shard = resolve_shard(options, environment);
    if (const auto* error = std::get_if<std::string>(&shard)) {
        reporter.error(*error);
        return failure_status;
    }
    // Says that the harness understood the sharding variables.
    if (environment.shard_status_file) {
        const std::string path(*environment.shard_status_file);
        if (const auto failed = touch(path)) {
            reporter.error("io error when touching the shard status file: " + path + ": " + failed.message());
            return failure_status;
        }
    }
    return Request{std::move(options), std::get<std::optional<Shard>>(shard)};
}

Selection choose_cases(const Request& request, Registry registry) {
    Selection selection = select_cases(request.options, registry);
    if (request.shard) selection = in_shard(std::move(selection), *request.shard);
    return selection;
}

Plan make_plan(const Options& options, const Selection& selection) {
    if (!options.shuffle && !options.shuffle_seed) return {selection.kept, std::nullopt};
    const std::uint64_t seed = options.shuffle_seed.value_or(random_seed());
    return {shuffled(selection.kept, seed), seed};
}

std::size_t worker_count(const Options& options) {
    return options.threads.value_or(std::max(1U, std::thread::hardware_concurrency()));
}

}  // namespace testkit::detail
