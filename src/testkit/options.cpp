/*
 * Parses the harness's command line into Options, using one table of option specs that also drives
 * the help text. parse_options hands the arguments to a Parser, which walks them in order. Plain
 * words become filters, long options are looked up by name or alias, and single-dash words are
 * split into one-letter flags. Each spec's apply function writes into an OptionsInProgress. After
 * the last argument, the parser checks the one rule that spans options and derives run_cases.
 * usage and spelled read the same table, so a new entry is both parsed and documented.
 */
#include "testkit/internal/options.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

namespace testkit::detail {
namespace {

using Failure = std::optional<std::string>;

// Wraps the text in single quotes for messages; quotes inside the text are not escaped.
std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Whether a value of zero is accepted, named so that call sites read Zero::refused rather than a
// bare boolean.
enum class Zero : bool { taken, refused };

// Sets `into` from `value`, a whole number in decimal that `option` takes (as
// `takes` words it), or says why it cannot: a number that a Number cannot
// hold is one, but too large.
template <class Number, class Into>
Failure set_number(Into& into, std::string_view value, std::string_view option, std::string_view takes, Zero zero) {
    const auto reading = vesk::utf8::read_decimal<Number>(value);
    // Zero reads without a fault but is refused when asked. For example, `--repeat 0` gives
    // "option '--repeat' takes a whole number greater than 0, not '0'".
    if (reading.fault == vesk::utf8::DecimalFault::none && (zero == Zero::taken || reading.value > 0)) {
        into = reading.value;
        return std::nullopt;
    }
    std::string failure = "option '" + std::string(option) + "' takes " + std::string(takes) + ", not " + quoted(value);
    // Only a number that overflows gets the limit added. For --timeout, which reads into a
    // std::uint32_t, the limit is 4294967295.
    if (reading.fault == vesk::utf8::DecimalFault::too_large) {
        failure += ", which is too large (at most " + std::to_string(std::numeric_limits<Number>::max()) + ")";
    }
    return failure;
}

// A flag that sets one member of the options.
template <bool Options::*member>
Failure set_flag(OptionsInProgress& in_progress, std::string_view /*value*/) {
    // The value is ignored. A flag given as `--flag=x` has already been refused by Parser::apply,
    // because its spec names no value.
    in_progress.options.*member = true;
    return std::nullopt;
}

Failure set_format(OptionsInProgress& in_progress, std::string_view value) {
    auto& format = in_progress.options.format;
    // The names are matched exactly and case-sensitively; `JSON` is refused.
    if (value == "pretty")
        format = OutputFormat::pretty;
    else if (value == "terse")
        format = OutputFormat::terse;
    else if (value == "json")
        format = OutputFormat::json;
    else if (value == "junit")
        format = OutputFormat::junit;
    else
        return "option '--format' takes pretty, terse, json or junit, not " + quoted(value);
    return std::nullopt;
}

Failure set_color(OptionsInProgress& in_progress, std::string_view value) {
    auto& color = in_progress.options.color;
    // The same exact matching applies; `auto` maps to ColorChoice::automatic.
    if (value == "auto")
        color = ColorChoice::automatic;
    else if (value == "always")
        color = ColorChoice::always;
    else if (value == "never")
        color = ColorChoice::never;
    else
        return "option '--color' takes auto, always or never, not " + quoted(value);
    return std::nullopt;
}

// Adds the option's value to one list of the options.
template <std::vector<std::string_view> Options::*member>
Failure add_to(OptionsInProgress& in_progress, std::string_view value) {
    (in_progress.options.*member).push_back(value);
    // Never fails, so repeating the option keeps adding values in the order they were given.
    return std::nullopt;
}

// Each entry gives the long name, the alias, the letter (0 for none), the value name (empty for a
// flag), whether the option may repeat, its help, and the function that applies it. --backtrace
// adds a final true: its value comes only after '='. The table order is the order of the help
// text.
constexpr auto options = std::to_array<OptionSpec>({
    {"--exact", {}, 0, {}, false, "a filter must equal the whole name", &set_flag<&Options::exact>},
    {"--skip", {}, 0, "FILTER", true, "leave out cases matching FILTER (repeatable)", &add_to<&Options::skips>},
    {"--tag", {}, 0, "TAG", true, "run only cases with one of the tags given\n(repeatable)", &add_to<&Options::tags>},
    {"--skip-tag", {}, 0, "TAG", true, "leave out cases with tag TAG (repeatable)", &add_to<&Options::skip_tags>},
    {"--suite",
     {},
     0,
     "SUITE",
     true,
     "run only cases of one of the suites given\n(repeatable)",
     &add_to<&Options::suites>},
    {"--skip-suite",
     {},
     0,
     "SUITE",
     true,
     "leave out the cases of suite SUITE (repeatable)",
     &add_to<&Options::skip_suites>},
    {"--test-threads",
     {},
     0,
     "N",
     false,
     "run up to N cases at once (N > 0; default: one\nper hardware thread)",
     [](OptionsInProgress& in_progress, std::string_view value) -> Failure {
         // Zero threads is refused, so a run always has at least one worker when the option is
         // given.
         return set_number<std::size_t>(in_progress.options.threads, value, "--test-threads",
                                        "a whole number greater than 0", Zero::refused);
     }},
    {"--list", {}, 0, {}, false, "list the selected cases instead of running them", &set_flag<&Options::list>},
    {"--ignored",
     {},
     0,
     {},
     false,
     "run only the ignored cases",
     [](OptionsInProgress& in_progress, std::string_view) -> Failure {
         // Given with --include-ignored, every case runs.
         auto& ignored = in_progress.options.ignored;
         // The outcome does not depend on order. `--include-ignored --ignored` keeps include, and
         // `--ignored --include-ignored` ends at include as well.
         if (ignored != IgnoredChoice::include) ignored = IgnoredChoice::only;
         return std::nullopt;
     }},
    {"--include-ignored",
     {},
     0,
     {},
     false,
     "run the ignored cases as well",
     [](OptionsInProgress& in_progress, std::string_view) -> Failure {
         in_progress.options.ignored = IgnoredChoice::include;
         return std::nullopt;
     }},
    {"--test",
     {},
     0,
     {},
     false,
     "run the cases (the default)",
     [](OptionsInProgress& in_progress, std::string_view) -> Failure {
         // This is only noted here; parse decides run_cases from both --test and --bench after the
         // last argument.
         in_progress.test_asked = true;
         return std::nullopt;
     }},
    {"--bench",
     {},
     0,
     {},
     false,
     "run the benchmarks; the harness has none, so\nwithout --test no case runs",
     [](OptionsInProgress& in_progress, std::string_view) -> Failure {
         in_progress.bench_asked = true;
         return std::nullopt;
     }},
    {"--nocapture",
     "--no-capture",
     0,
     {},
     false,
     "let the cases' output through as it is written",
     [](OptionsInProgress& in_progress, std::string_view) -> Failure {
         // Reached under both spellings, which share one spec, so giving both counts as giving it
         // twice.
         in_progress.options.capture = false;
         return std::nullopt;
     }},
    {"--show-output",
     {},
     0,
     {},
     false,
     "also show the output of the cases that passed",
     &set_flag<&Options::show_output>},
    {"--format", {}, 0, "FORMAT", false, "pretty (default), terse, json or junit", &set_format},
    {"--quiet",
     {},
     'q',
     {},
     false,
     "same as --format terse",
     [](OptionsInProgress& in_progress, std::string_view) -> Failure {
         // --quiet and --format are separate specs, so both may be given. Whichever comes later
         // sets the format.
         in_progress.options.format = OutputFormat::terse;
         return std::nullopt;
     }},
    {"--color", {}, 0, "WHEN", false, "auto (colour when standard output is a terminal),\nalways or never", &set_color},
    {"--report-time", {}, 0, {}, false, "show how long each case took", &set_flag<&Options::report_time>},
    {"--shuffle",
     {},
     0,
     {},
     false,
     "run the cases in a random order (the seed is\nprinted)",
     &set_flag<&Options::shuffle>},
    {"--shuffle-seed",
     {},
     0,
     "N",
     false,
     "run the cases in the order given by seed N",
     [](OptionsInProgress& in_progress, std::string_view value) -> Failure {
         // Zero is a valid seed.
         return set_number<std::uint64_t>(in_progress.options.shuffle_seed, value, "--shuffle-seed", "a whole number",
                                          Zero::taken);
     }},
    {"--fail-fast", {}, 0, {}, false, "start no further case after the first failure", &set_flag<&Options::fail_fast>},
    {"--exclude-should-panic",
     {},
     0,
     {},
     false,
     "leave out the cases that are expected to fail",
     &set_flag<&Options::exclude_expects_failure>},
    {"--fail-on-unmatched-filter",
     {},
     0,
     {},
     false,
     "a filter that matches no case is an error (also\nTESTKIT_FAIL_ON_UNMATCHED_FILTER=1)",
     &set_flag<&Options::fail_on_unmatched_filter>},
    {"--logfile",
     {},
     0,
     "PATH",
     false,
     "deprecated: also write one line per case to PATH",
     [](OptionsInProgress& in_progress, std::string_view value) -> Failure {
         // Refuses both `--logfile=` and `--logfile ""`; the view stored otherwise points into the
         // arguments.
         if (value.empty()) return "option '--logfile' needs a file path, not ''";
         in_progress.options.logfile = value;
         return std::nullopt;
     }},
    {"--backtrace",
     {},
     0,
     "[=full]",
     false,
     "add a stack trace to each failure report and\ncrash; =full keeps the harness's and system's\nframes",
     [](OptionsInProgress& in_progress, std::string_view value) -> Failure {
         // The value comes only after '=', so in `--backtrace full` the word `full` is taken as a
         // filter, not as this option's value.
         if (!value.empty() && value != "full") return "option '--backtrace' takes only =full, not " + quoted(value);
         in_progress.options.backtrace = true;
         // Plain --backtrace gives an empty value, so it turns on traces without the full frames.
         in_progress.options.full_backtrace = value == "full";
         return std::nullopt;
     },
     true},
    {"--isolate",
     {},
     0,
     {},
     false,
     "run each case in a process of its own; a crash\nor an exit then fails that case alone",
     &set_flag<&Options::isolate>},
    {"--timeout",
     {},
     0,
     "SECONDS",
     false,
     "with --isolate: stop a case that runs longer\n(default: no limit)",
     [](OptionsInProgress& in_progress, std::string_view value) -> Failure {
         // This is read into a std::uint32_t. The rule that --isolate must also be given is
         // checked in parse, once all the arguments are read.
         return set_number<std::uint32_t>(in_progress.options.timeout_seconds, value, "--timeout",
                                          "a whole number of seconds greater than 0", Zero::refused);
     }},
    {"--shard-index",
     {},
     0,
     "N",
     false,
     "run only shard N (from 0) of the selected cases;\nneeds --shard-count",
     [](OptionsInProgress& in_progress, std::string_view value) -> Failure {
         // Zero is the first shard. Whether the index is below --shard-count is not checked here.
         return set_number<std::size_t>(in_progress.options.shard_index, value, "--shard-index", "a whole number",
                                        Zero::taken);
     }},
    {"--shard-count",
     {},
     0,
     "M",
     false,
     "split the selected cases into M shards: case i\nof the selection is in shard i mod M",
     [](OptionsInProgress& in_progress, std::string_view value) -> Failure {
         // Zero shards is refused, so `i mod M` never divides by zero.
         return set_number<std::size_t>(in_progress.options.shard_count, value, "--shard-count",
                                        "a whole number greater than 0", Zero::refused);
     }},
    {"--repeat",
     {},
     0,
     "N",
     false,
     "run the selected cases N times (N > 0)",
     [](OptionsInProgress& in_progress, std::string_view value) -> Failure {
         return set_number<std::size_t>(in_progress.options.repeat, value, "--repeat", "a whole number greater than 0",
                                        Zero::refused);
     }},
    {"--until-fail",
     {},
     0,
     {},
     false,
     "run the selected cases again until a round has\na failure (at most N rounds with --repeat N)",
     &set_flag<&Options::until_fail>},
    {"--help", {}, 'h', {}, false, "show this text", &set_flag<&Options::help>},
});

// A linear search by name or alias. An empty alias is skipped, so it never matches.
const OptionSpec* find_named(std::string_view name) {
    const auto found = std::find_if(options.begin(), options.end(), [&](const OptionSpec& spec) {
        return name == spec.name || (!spec.alias.empty() && name == spec.alias);
    });
    return found == options.end() ? nullptr : &*found;
}

// The letter-0 test keeps a NUL byte in a word from matching the many specs that have no letter.
const OptionSpec* find_letter(char letter) {
    const auto found = std::find_if(options.begin(), options.end(),
                                    [&](const OptionSpec& spec) { return spec.letter != 0 && spec.letter == letter; });
    return found == options.end() ? nullptr : &*found;
}

// A Parser is used once: parse consumes the arguments through `next_`, and Parser::apply may
// advance it further to take an option's value.
class Parser {
public:
    explicit Parser(std::span<const std::string_view> args) : args_(args) {}

    std::variant<Options, OptionError> parse() {
        // Set by `--`. From then on, every argument, including a later `--`, is a filter.
        bool only_filters = false;
        while (next_ < args_.size()) {
            const std::string_view arg = args_[next_++];
            Failure failure;
            // A lone `-` and any word not starting with '-' are filters, for example `net` or `-`.
            if (only_filters || arg == "-" || !arg.starts_with('-')) {
                in_progress_.options.filters.push_back(arg);
            } else if (arg == "--") {
                only_filters = true;
            } else if (!arg.starts_with("--")) {
                failure = apply_letters(arg);
            } else {
                // The split is at the first '='. `--format=json` gives the name `--format` and the
                // value `json`; `--skip=a=b` keeps the value `a=b`.
                const auto equals = arg.find('=');
                const auto name = arg.substr(0, equals);
                const auto* spec = find_named(name);
                if (spec == nullptr) {
                    failure = "unrecognized option " + quoted(name) + " (see --help)";
                } else if (equals == arg.npos) {
                    failure = apply(*spec, name, std::nullopt);
                } else {
                    failure = apply(*spec, name, arg.substr(equals + 1));
                }
            }
            // The first failure stops parsing, and later arguments are not looked at.
            if (failure) return OptionError{std::move(*failure)};
        }
        auto& options = in_progress_.options;
        // This is checked after every argument, so `--timeout 5 --isolate` is accepted just as the
        // reverse order is.
        if (options.timeout_seconds && !options.isolate) {
            return OptionError{"option '--timeout' needs '--isolate': only a process of its own can be stopped"};
        }
        // Cases run unless --bench was given without --test.
        options.run_cases = in_progress_.test_asked || !in_progress_.bench_asked;
        // The views in the options point into `args`, so the caller's argument strings must
        // outlive the Options.
        return std::move(options);
    }

private:
    // `-q`, or several one-letter flags in one word: `-hq` is `-h -q`.
    Failure apply_letters(std::string_view word) {
        const auto letters = word.substr(1);
        // Every letter is checked before any is applied. `-qx` is refused without setting the
        // terse format first.
        if (!std::all_of(letters.begin(), letters.end(), [](char letter) { return find_letter(letter) != nullptr; })) {
            return "unrecognized option " + quoted(word) + " (see --help)";
        }
        for (std::size_t i = 0; i < letters.size(); ++i) {
            // The name as given, for messages: a view into the word's own bytes
            // cannot hold the dash, so it is rebuilt here.
            const std::string name = std::string("-") + letters[i];
            if (auto failure = apply(*find_letter(letters[i]), name, std::nullopt)) {
                return failure;
            }
        }
        return std::nullopt;
    }

    // `name` is the spelling given, for messages.
    Failure apply(const OptionSpec& spec, std::string_view name, std::optional<std::string_view> inline_value) {
        // Stays empty for a flag and for a --backtrace given without '='.
        std::string_view value;
        if (spec.value_only_after_equals) {
            // Never takes the next argument, even when one follows.
            value = inline_value.value_or(std::string_view());  // only after '='
        } else if (spec.value_name.empty()) {
            if (inline_value) return "option " + quoted(name) + " takes no value";
        } else if (inline_value) {
            value = *inline_value;
        } else if (next_ < args_.size()) {
            // The next argument is taken even if it starts with '-'. `--format --help` fails with
            // "takes pretty, terse, json or junit, not '--help'".
            value = args_[next_++];
        } else {
            return "option " + quoted(name) + " needs a value";
        }
        // The spec is applied before the repeat check, so a second value is already stored when
        // the repeat is refused; parse then returns only the error.
        if (auto failure = spec.apply(in_progress_, value)) return failure;
        // Only a repeatable option adds up; any other would silently replace
        // its first value.
        if (spec.repeatable) return std::nullopt;
        // Specs are compared by address, so `--nocapture --no-capture` is refused just as
        // `--nocapture --nocapture` is.
        if (std::find(seen_.begin(), seen_.end(), &spec) != seen_.end()) {
            return "option " + quoted(name) + " is given more than once";
        }
        seen_.push_back(&spec);
        return std::nullopt;
    }

    std::span<const std::string_view> args_;
    std::size_t next_ = 0;
    OptionsInProgress in_progress_;
    std::vector<const OptionSpec*> seen_;  // the options given, under any spelling
};

// The column where help starts. Names that leave fewer than two spaces before it get their help on
// the next line.
constexpr std::size_t help_column = 28;  // where the help text starts
constexpr std::string_view indent = "    ";

}  // namespace

// The same table that the Parser reads, exposed read-only.
std::span<const OptionSpec> option_table() noexcept { return options; }

// Builds the names shown in the help, for example `-q, --quiet`, `--nocapture, --no-capture`,
// `--format FORMAT` and, with no space before the value, `--backtrace[=full]`.
std::string spelled(const OptionSpec& spec) {
    std::string text;
    if (spec.letter != 0) text = std::string("-") + spec.letter + ", ";
    text += spec.name;
    if (!spec.alias.empty()) text += ", " + std::string(spec.alias);
    if (!spec.value_name.empty()) {
        text += (spec.value_only_after_equals ? "" : " ") + std::string(spec.value_name);
    }
    return text;
}

// A fresh Parser for each call, so no state carries over from one parse to the next.
std::variant<Options, OptionError> parse_options(std::span<const std::string_view> args) {
    return Parser(args).parse();
}

std::string usage(std::string_view program) {
    std::string text = "Usage: " + std::string(program) + " [OPTIONS] [FILTER...]\n";
    text += R"(
Runs the suite's cases whose names contain one of the FILTERs (all cases when
none is given). Each case runs on a thread named after it (a fresh one, or a
worker of the suite's pool); what it writes to std::cout, std::cerr and
std::clog is captured and shown only when it fails.

Options:
)";
    const std::string help_indent(help_column, ' ');
    for (const auto& spec : options) {
        std::string names = std::string(indent) + spelled(spec);
        // At least two spaces between the names and their help.
        if (names.size() + 2 > help_column) {
            names += "\n" + help_indent;
        } else {
            names.resize(help_column, ' ');
        }
        text += names;
        std::string_view help = spec.help;
        // Each '\n' in a spec's help continues the text at the help column, lining up the wrapped
        // lines under the first.
        for (auto end = help.find('\n'); end != help.npos; end = help.find('\n')) {
            text += std::string(help.substr(0, end)) + "\n" + help_indent;
            help.remove_prefix(end + 1);
        }
        text += std::string(help) + "\n";
    }
    text += R"(
An option's value may also be given as --option=VALUE. Each option may be
given once, except --skip and the tag and suite options. One-letter flags
combine: -hq is -h -q. A FILTER that starts with '-' can follow '--'.

Environment: TEST_TOTAL_SHARDS and TEST_SHARD_INDEX, set together, do what
--shard-count and --shard-index do (the options win). The harness creates or
touches the file TEST_SHARD_STATUS_FILE names, and also writes the results in
the junit form to the file XML_OUTPUT_FILE names.

Exit status: 0 when every case passed, 101 when a case failed, an option was
malformed, or the results could not be written.
)";
    // Ends with a newline, so the caller can print the text as it is.
    return text;
}

}  // namespace testkit::detail
