#include "testkit/options.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace testkit::detail {
namespace {

template <class Number>
std::optional<Number> parse_whole_number(std::string_view text) {
    // from_chars takes no sign; a '+' before the digits is still a number.
    if (text.size() > 1 && text[0] == '+' && text[1] >= '0' && text[1] <= '9') {
        text.remove_prefix(1);
    }
    Number number{};
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return number;
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The spelling that stands for all spellings of an option when repeats are
// counted; always a view into the arguments or a literal.
std::string_view canonical_name(std::string_view name) {
    if (name == "--no-capture") return "--nocapture";
    if (name == "-q") return "--quiet";
    if (name == "-h") return "--help";
    return name;
}

// The one-letter flags, which may be combined in one word such as `-hq`.
constexpr std::string_view short_flags = "hq";

class Parser {
public:
    explicit Parser(std::span<const std::string_view> args) : args_(args) {}

    std::variant<Options, OptionError> parse() {
        bool only_filters = false;
        bool test_asked = false;
        bool bench_asked = false;
        while (next_ < args_.size()) {
            const std::string_view arg = args_[next_++];
            if (only_filters || arg == "-" || !arg.starts_with('-')) {
                options_.filters.push_back(arg);
                continue;
            }
            if (arg == "--") {
                only_filters = true;
                continue;
            }
            if (!arg.starts_with("--")) {
                if (auto error = apply_short_flags(arg, test_asked, bench_asked)) {
                    return OptionError{std::move(*error)};
                }
                continue;
            }
            std::string_view name = arg;
            std::optional<std::string_view> inline_value;
            if (const auto equals = arg.find('='); equals != arg.npos) {
                name = arg.substr(0, equals);
                inline_value = arg.substr(equals + 1);
            }
            if (auto error = apply(name, inline_value, test_asked, bench_asked)) {
                return OptionError{std::move(*error)};
            }
        }
        options_.run_cases = test_asked || !bench_asked;
        return std::move(options_);
    }

private:
    using Failure = std::optional<std::string>;

    // `-q`, or several one-letter flags in one word: `-hq` is `-h -q`.
    Failure apply_short_flags(std::string_view word, bool& test_asked, bool& bench_asked) {
        const auto letters = word.substr(1);
        if (letters.find_first_not_of(short_flags) != letters.npos) {
            return "unrecognized option " + quoted(word) + " (see --help)";
        }
        for (const char letter : letters) {
            const char flag[] = {'-', letter};  // recorded under --help, --quiet
            if (auto error = apply(std::string_view(flag, 2), std::nullopt, test_asked,
                                   bench_asked)) {
                return error;
            }
        }
        return std::nullopt;
    }

    Failure apply(std::string_view name, std::optional<std::string_view> inline_value,
                  bool& test_asked, bool& bench_asked) {
        if (auto error = apply_option(name, inline_value, test_asked, bench_asked)) return error;
        // Only --skip adds up; for any other option a second value would
        // silently replace the first.
        const auto canonical = canonical_name(name);
        if (canonical == "--skip") return std::nullopt;
        if (std::find(seen_.begin(), seen_.end(), canonical) != seen_.end()) {
            return "option " + quoted(name) + " is given more than once";
        }
        seen_.push_back(canonical);
        return std::nullopt;
    }

    // Sets what the option `name` asks for, or says why it cannot.
    Failure apply_option(std::string_view name, std::optional<std::string_view> inline_value,
                         bool& test_asked, bool& bench_asked) {
        const auto flag = [&](bool& target) -> Failure {
            if (inline_value) {
                return "option " + quoted(name) + " takes no value";
            }
            target = true;
            return std::nullopt;
        };
        const auto with_value = [&](auto&& use) -> Failure {
            std::string_view value;
            if (inline_value) {
                value = *inline_value;
            } else if (next_ < args_.size()) {
                value = args_[next_++];
            } else {
                return "option " + quoted(name) + " needs a value";
            }
            return use(value);
        };

        if (name == "--exact") return flag(options_.exact);
        if (name == "--list") return flag(options_.list);
        if (name == "-h" || name == "--help") return flag(options_.help);
        if (name == "--show-output") return flag(options_.show_output);
        if (name == "--report-time") return flag(options_.report_time);
        if (name == "--shuffle") return flag(options_.shuffle);
        if (name == "--fail-fast") return flag(options_.fail_fast);
        if (name == "--exclude-should-panic") return flag(options_.exclude_expects_failure);
        if (name == "--backtrace") return flag(options_.backtrace);
        if (name == "--test") return flag(test_asked);
        if (name == "--bench") return flag(bench_asked);
        if (name == "--ignored" || name == "--include-ignored") {
            bool given = false;
            if (auto error = flag(given)) return error;
            // Given both, every case runs.
            if (name == "--include-ignored" || options_.ignored == IgnoredChoice::include) {
                options_.ignored = IgnoredChoice::include;
            } else {
                options_.ignored = IgnoredChoice::only;
            }
            return std::nullopt;
        }
        if (name == "--nocapture" || name == "--no-capture") {
            bool given = false;
            if (auto error = flag(given)) return error;
            options_.capture = false;
            return std::nullopt;
        }
        if (name == "-q" || name == "--quiet") {
            bool given = false;
            if (auto error = flag(given)) return error;
            options_.format = OutputFormat::terse;
            return std::nullopt;
        }
        if (name == "--skip") {
            return with_value([&](std::string_view value) -> Failure {
                options_.skips.push_back(value);
                return std::nullopt;
            });
        }
        if (name == "--logfile") {
            return with_value([&](std::string_view value) -> Failure {
                if (value.empty()) return "option '--logfile' needs a file path, not ''";
                options_.logfile = value;
                return std::nullopt;
            });
        }
        if (name == "--test-threads") {
            return with_value([&](std::string_view value) -> Failure {
                const auto count = parse_whole_number<std::size_t>(value);
                if (!count || *count == 0) {
                    return "option '--test-threads' takes a whole number greater than 0, not " +
                           quoted(value);
                }
                options_.threads = *count;
                return std::nullopt;
            });
        }
        if (name == "--shuffle-seed") {
            return with_value([&](std::string_view value) -> Failure {
                const auto seed = parse_whole_number<std::uint64_t>(value);
                if (!seed) {
                    return "option '--shuffle-seed' takes a whole number, not " + quoted(value);
                }
                options_.shuffle_seed = *seed;
                return std::nullopt;
            });
        }
        if (name == "--format") {
            return with_value([&](std::string_view value) -> Failure {
                if (value == "pretty") options_.format = OutputFormat::pretty;
                else if (value == "terse") options_.format = OutputFormat::terse;
                else if (value == "json") options_.format = OutputFormat::json;
                else if (value == "junit") options_.format = OutputFormat::junit;
                else return "option '--format' takes pretty, terse, json or junit, not " + quoted(value);
                return std::nullopt;
            });
        }
        if (name == "--color") {
            return with_value([&](std::string_view value) -> Failure {
                if (value == "auto") options_.color = ColorChoice::automatic;
                else if (value == "always") options_.color = ColorChoice::always;
                else if (value == "never") options_.color = ColorChoice::never;
                else return "option '--color' takes auto, always or never, not " + quoted(value);
                return std::nullopt;
            });
        }
        return "unrecognized option " + quoted(name) + " (see --help)";
    }

    std::span<const std::string_view> args_;
    std::size_t next_ = 0;
    Options options_;
    std::vector<std::string_view> seen_;  // canonical names of the options given
};

}  // namespace

std::variant<Options, OptionError> parse_options(std::span<const std::string_view> args) {
    return Parser(args).parse();
}

std::string usage(std::string_view program) {
    std::string text = "Usage: " + std::string(program) + " [OPTIONS] [FILTER...]\n";
    text += R"(
Runs the suite's cases whose names contain one of the FILTERs (all cases when
none is given). Each case runs on a fresh thread; what it writes to std::cout,
std::cerr and std::clog is captured and shown only when it fails.

Options:
    --exact                 a filter must equal the whole name
    --skip FILTER           leave out cases matching FILTER (repeatable)
    --test-threads N        run up to N cases at once (N > 0; default: one
                            per hardware thread)
    --list                  list the selected cases instead of running them
    --ignored               run only the ignored cases
    --include-ignored       run the ignored cases as well
    --test                  run the cases (the default)
    --bench                 run the benchmarks; the harness has none, so
                            without --test no case runs
    --nocapture, --no-capture
                            let the cases' output through as it is written
    --show-output           also show the output of the cases that passed
    --format FORMAT         pretty (default), terse, json or junit
    -q, --quiet             same as --format terse
    --color WHEN            auto (colour when standard output is a terminal),
                            always or never
    --report-time           show how long each case took
    --shuffle               run the cases in a random order (the seed is
                            printed)
    --shuffle-seed N        run the cases in the order given by seed N
    --fail-fast             start no further case after the first failure
    --exclude-should-panic  leave out the cases that are expected to fail
    --logfile PATH          deprecated: also write one line per case to PATH
    --backtrace             add a stack trace to each failure report
    -h, --help              show this text

An option's value may also be given as --option=VALUE. Each option may be
given once, except --skip. One-letter flags combine: -hq is -h -q. A FILTER
that starts with '-' can follow '--'.

Exit status: 0 when every case passed, 101 when a case failed, an option was
malformed, or the results could not be written.
)";
    return text;
}

}  // namespace testkit::detail
