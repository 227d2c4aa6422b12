// The run, step by step: the request, the reporter's outputs, the selection
// (or its listing), the order, the scheduling and the summary; and the entry
// points that read the environment.
#include "testkit/run.hpp"

#include <chrono>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "testkit/internal/exit_guard.hpp"
#include "testkit/internal/isolation.hpp"
#include "testkit/internal/output.hpp"
#include "testkit/internal/reporter.hpp"
#include "testkit/internal/request.hpp"
#include "testkit/internal/runner.hpp"
#include "testkit/internal/scheduler.hpp"

namespace testkit {
namespace detail {

int run_with(std::span<const std::string_view> args, Registry registry, const RunSettings& settings) {
    // A child of --isolate runs its one case and reports to its parent.
    if (args.size() > 1) {
        if (const auto channel = child_result_channel(args[1])) {
            return run_as_child(args.subspan(2), registry, *channel, settings.err_fd, settings.messages);
        }
    }
    const std::string_view program = args.empty() ? std::string_view("tests") : args.front();
    RunReporter reporter(settings.out_fd, settings.err_fd, settings.messages);
    auto requested = read_request(args, program, registry, settings, reporter);
    if (const auto* status = std::get_if<int>(&requested)) return *status;
    const Request& request = std::get<Request>(requested);
    const Options& options = request.options;

    if (const auto status = reporter.open(options, program)) return *status;
    const Selection selection = choose_cases(request, registry);
    if (options.list) {
        std::vector<const CaseEntry*> listed;
        listed.reserve(selection.kept.size());
        for (const auto index : selection.kept) listed.push_back(&registry[index]);
        return reporter.list(listed);
    }
    if (const auto status = reporter.open_results_file(options, program, settings.environment)) return *status;

    const Plan plan = make_plan(options, selection);
    const auto started = std::chrono::steady_clock::now();
    reporter.run_started(plan.order.size(), plan.seed);
    try {
        run_rounds(plan, {options, registry, settings, reporter});
    } catch (const std::exception& error) {
        // Such as a thread that could not be started; started ones were
        // joined. What was said before goes out first.
        reporter.flush();
        reporter.error(error.what());
        return failure_status;
    }
    return reporter.run_finished(selection.filtered_out, std::chrono::steady_clock::now() - started);
}

}  // namespace detail

std::vector<std::string_view> arguments(int argc, char** argv) {
    std::vector<std::string_view> args;
    args.reserve(argc > 0 ? static_cast<std::size_t>(argc) : 0);
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

namespace {

// An error outside a run's reporter, on standard error.
int refuse(std::string_view message) {
    const detail::SigpipeGuard sigpipe_guard;
    detail::FdWriter(detail::RunSettings{}.err_fd).write("error: " + std::string(message) + "\n");
    return detail::failure_status;
}

// `default_threads` where the suite does not choose.
int run_reading_environment(std::span<const std::string_view> args, Registry registry, const SuiteSettings& suite,
                            CaseThreads default_threads, bool check_registry) {
    const detail::RunSettings settings{.environment = detail::read_environment(),
                                       .threads = suite.threads.value_or(default_threads),
                                       .check_registry = check_registry,
                                       .messages = suite.messages};
    try {
        return detail::run_with(args, registry, settings);
    } catch (const std::exception& error) {
        return refuse(error.what());
    }
}

}  // namespace

int run(std::span<const std::string_view> args, Registry registry, CaseThreads threads) {
    return run(args, registry, SuiteSettings{.threads = threads});
}

int run(std::span<const std::string_view> args, Registry registry, const SuiteSettings& settings) {
    return run_reading_environment(args, registry, settings, CaseThreads::fresh, true);
}

int run_registered(std::span<const std::string_view> args, CaseThreads threads) {
    return run_registered(args, SuiteSettings{.threads = threads});
}

int run_registered(std::span<const std::string_view> args, const SuiteSettings& settings) {
    const auto cases = registered_cases();
    if (const auto* error = std::get_if<RegistrationError>(&cases)) return refuse(error->message);
    // Every defined case is in it: nothing to look for.
    return run_reading_environment(args, std::get<std::vector<CaseEntry>>(cases), settings, CaseThreads::pooled, false);
}

}  // namespace testkit
