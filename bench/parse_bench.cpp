// What a parse costs: every parse builds a fresh definition of the whole
// grammar, matches the words and extracts the record.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/commands.hpp"
#include "cli/textual_form.hpp"
#include "cli_parse/registry.hpp"
#include "testkit/run.hpp"

namespace {

// The label names the benchmark "parse_args/<name>" and, by its prefix, decides whether
// successful_parses takes the line; the first word is the program name.
struct CommandLine {
    std::string_view name;
    std::vector<std::string_view> args;
};

// Built once and kept for the program's life, so the string_views and the pointers into the vector
// stay valid; entry 1 is the poll line with every option, which textual_form_of_a_large_record
// reads, so reordering the list changes what that benchmark measures.
const std::vector<CommandLine>& command_lines() {
    static const std::vector<CommandLine> lines = {
        {"setup", {"vesk", "setup", "testid"}},
        {"poll_all_options",
         {"vesk", "poll", "myid", "listen", "--setup", "--live", "--psyche", "--timeout", "750", "--session-id",
          "abc-123-uuid", "--pulse-interval", "30", "--once"}},
        {"send_reply_to", {"vesk", "send", "target", "--reply-to", "myid", "--deferred"}},
        {"deliver_alias", {"vesk", "deliver", "target", "from"}},
        {"stash_hidden", {"vesk", "stash", "myid", "has_psyche"}},
        {"new_alarm_list", {"vesk", "new-alarm", "--message-file", "body.txt", "me", "5m", "wake", "up"}},
        {"psyche_wrapper", {"vesk", "_psyche-wrapper", "myid", "0", "4294967295", "sess123"}},
        {"live_start_period", {"vesk", "live", "start", "waffle", "--period", "600"}},
        {"live_context_save_list", {"vesk", "live", "context-save", "selfid", "summary", "text", "--all", "-m", "x"}},
        {"live_signoff_m", {"vesk", "live", "signoff", "tovan", "yes", "-mdone"}},
        {"error_unknown_subcommand", {"vesk", "foobar"}},
        {"error_gen_out_of_range", {"vesk", "_psyche-wrapper", "a", "1", "--", "4294967296"}},
        {"help_top", {"vesk", "--help"}},
    };
    return lines;
}

// DoNotOptimize keeps each result, refusal or not, from being dropped as unused.
void parse_args(benchmark::State& state, const CommandLine& line) {
    for (auto _ : state) {
        auto result = cli::Cli::parse_args(line.args);
        benchmark::DoNotOptimize(result);
    }
}

// Every command line above that parses, each once per iteration: "per_line"
// is the mean successful parse, which a refusal (parse_args/error_*) and the
// top-level help (parse_args/help_top) are held to, at most three times it.
void successful_parses(benchmark::State& state) {
    // Keeps 10 of the 13 lines: those whose names start with neither "error_" nor "help_".
    std::vector<const CommandLine*> lines;
    for (const CommandLine& line : command_lines()) {
        if (!line.name.starts_with("error_") && !line.name.starts_with("help_")) lines.push_back(&line);
    }
    for (auto _ : state) {
        for (const CommandLine* line : lines) {
            auto result = cli::Cli::parse_args(line->args);
            benchmark::DoNotOptimize(result);
        }
    }
    // kIsIterationInvariantRate scales lines.size() by iterations over elapsed time, and kInvert
    // turns that rate into time per parse: 10 lines over 1000 iterations in 5 ms give 2,000,000
    // parses a second, shown as 0.5 µs.
    state.counters["per_line"] = benchmark::Counter(
        static_cast<double>(lines.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(successful_parses);

// The definition alone, with no matching or extraction, to set against the parse_args times.
void build_command(benchmark::State& state) {
    for (auto _ : state) {
        auto command = cli::Cli::build_command();
        benchmark::DoNotOptimize(command);
    }
}
BENCHMARK(build_command);

void textual_form_of_a_large_record(benchmark::State& state) {
    // Parsed once, outside the timed loop, so only textual_form is timed.
    const auto parsed = cli::Cli::parse_args(command_lines()[1].args);
    const cli::Commands& command = *parsed->command;
    for (auto _ : state) {
        auto text = cli::textual_form(command);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(textual_form_of_a_large_record);

// The whole suite in-process, its console output sent to /dev/null.
void suite(benchmark::State& state) {
    const std::string threads = "--test-threads=" + std::to_string(state.range(0));
    const std::vector<std::string_view> args = {"cli_parse", threads};
    // Standard output goes to /dev/null only for the timed loop and is restored after it, so the
    // benchmark's own report still reaches the console.
    const int saved = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    for (auto _ : state) {
        if (testkit::run(args, cli_parse::registry()) != 0) state.SkipWithError("a case failed");
    }
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(null);
}
// Real time, because the cases run on threads other than the one whose CPU time would be counted.
BENCHMARK(suite)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs before the main that BENCHMARK_MAIN defines, registering one "parse_args/<name>" benchmark
// per command line.
const bool registered = [] {
    for (const CommandLine& line : command_lines()) {
        benchmark::RegisterBenchmark(("parse_args/" + std::string(line.name)).c_str(), parse_args, line);
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
