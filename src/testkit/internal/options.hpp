// Internal: the harness's command line, described once by a table that both
// the parsing and the usage text read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "utf8/decimal.hpp"

namespace testkit::detail {

// A whole number in decimal, as options and environment variables give it
// (a '+' may come first), or nothing for any other text.
template <class Number>
std::optional<Number> parse_whole_number(std::string_view text) {
    const auto reading = vesk::utf8::read_decimal<Number>(text);
    if (reading.fault != vesk::utf8::DecimalFault::none) return std::nullopt;
    return reading.value;
}

enum class OutputFormat { pretty, terse, json, junit };
enum class ColorChoice { automatic, always, never };
enum class IgnoredChoice { leave_out, only, include };

// Views point into the arguments given to parse_options.
struct Options {
    std::vector<std::string_view> filters;
    std::vector<std::string_view> skips;
    // A case is kept if it has one of `tags` (when any is given), belongs to
    // one of `suites` (when any is given), and has none of `skip_tags` nor
    // belongs to any of `skip_suites`.
    std::vector<std::string_view> tags;
    std::vector<std::string_view> skip_tags;
    std::vector<std::string_view> suites;
    std::vector<std::string_view> skip_suites;
    bool exact = false;
    // A filter that matches no case is an error, not a warning.
    bool fail_on_unmatched_filter = false;
    std::optional<std::size_t> threads;
    bool list = false;
    bool help = false;
    IgnoredChoice ignored = IgnoredChoice::leave_out;
    // Without --test or --bench, cases run. --bench alone selects benchmarks,
    // and the harness has none, so it runs no case.
    bool run_cases = true;
    bool capture = true;
    bool show_output = false;
    OutputFormat format = OutputFormat::pretty;
    ColorChoice color = ColorChoice::automatic;
    bool report_time = false;
    bool shuffle = false;
    std::optional<std::uint64_t> shuffle_seed;
    bool fail_fast = false;
    bool exclude_expects_failure = false;
    std::optional<std::string_view> logfile;
    bool backtrace = false;
    bool full_backtrace = false;                   // --backtrace=full: every frame
    bool isolate = false;                          // each case in a child process
    std::optional<std::uint32_t> timeout_seconds;  // with isolate only
    // This run's part of the cases, when the suite is spread over machines.
    std::optional<std::size_t> shard_index;
    std::optional<std::size_t> shard_count;
    // Rounds of the selection: --repeat N runs it N times; --until-fail
    // stops after the first round with a failure (at most N rounds with
    // --repeat, else no limit).
    std::optional<std::size_t> repeat;
    bool until_fail = false;
};

// What parsing has gathered so far: the options, and what only the whole
// command line decides.
struct OptionsInProgress {
    Options options;
    bool test_asked = false;
    bool bench_asked = false;
};

// Sets what an option asks for from its value (empty for a flag), or says
// why it cannot: the message without the leading `error: `.
using ApplyOption = std::optional<std::string> (*)(OptionsInProgress&, std::string_view value);

// One option of the harness.
struct OptionSpec {
    std::string_view name;   // `--exact`
    std::string_view alias;  // another spelling (`--no-capture`), or empty
    char letter;             // a one-letter spelling (`q` for `-q`), or 0
    // `N` when a value follows; empty for a flag; `[=full]` for a flag that
    // may carry that one value after '='.
    std::string_view value_name;
    bool repeatable;        // each value adds up instead of replacing
    std::string_view help;  // the usage text's lines for it, '\n'-separated
    ApplyOption apply;
    // A flag whose value, if any, comes only after '=' (`--backtrace=full`):
    // the next word is never taken as its value.
    bool value_only_after_equals = false;
};

// Every option, in the order of the usage text.
[[nodiscard]] std::span<const OptionSpec> option_table() noexcept;

// The spellings of an option as the usage text shows them, such as
// `-q, --quiet` or `--skip FILTER`.
[[nodiscard]] std::string spelled(const OptionSpec& spec);

struct OptionError {
    std::string message;  // without the leading `error: `
};

// `args` excludes the program path.
[[nodiscard]] std::variant<Options, OptionError> parse_options(std::span<const std::string_view> args);

[[nodiscard]] std::string usage(std::string_view program);

}  // namespace testkit::detail
