#include "testkit/run.hpp"

#include <cxxabi.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <typeinfo>
#include <utility>

#include "testkit/backtrace.hpp"
#include "testkit/capture.hpp"
#include "testkit/check.hpp"
#include "testkit/exit_guard.hpp"
#include "testkit/output.hpp"
#include "testkit/report.hpp"
#include "testkit/runner.hpp"
#include "testkit/text.hpp"
#include "utf8/utf8.hpp"

namespace testkit {
namespace detail {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int failure_status = 101;
constexpr std::size_t thread_name_limit = 15;  // bytes the OS keeps

// What every case thread of one run shares.
struct CaseContext {
    StreamStates& streams;
    CaptureRouter* router;  // null when not capturing
    bool backtrace;
    std::atomic<bool>& hint_given;  // the first failure of the run carries the hint
};

struct Outcome {
    bool failed = false;
    std::string report;
    std::string summary;
};

std::string thread_line(std::string_view name, pid_t tid) {
    return "\nthread '" + std::string(name) + "' (" + std::to_string(tid) + ") failed";
}

Outcome check_failure_outcome(const CaseEntry& entry, pid_t tid, const CaseFailure& failure,
                              const CaseContext& context) {
    const auto where = failure.position();
    std::string report = thread_line(entry.name, tid) + " at " + std::string(where.file) + ":" +
                         std::to_string(where.line) + ":" + std::to_string(where.column) + ":\n" +
                         failure.message() + "\n";
    if (context.backtrace) {
        report += "stack backtrace:\n" + symbolized(failure.frames());
    } else if (!entry.expects_failure && !context.hint_given.exchange(true)) {
        // An expected failure's report is rarely shown: it must not take the hint.
        report += "note: run with `--backtrace` to print a stack trace of the failure\n";
    }
    const auto& message = failure.message();
    return {true, std::move(report), message.substr(0, message.find('\n'))};
}

Outcome exception_outcome(const CaseEntry& entry, pid_t tid, std::string message,
                          const CaseContext& context) {
    std::string report = thread_line(entry.name, tid) + ":\n" + message + "\n";
    if (context.backtrace) {
        report += "note: no stack trace is recorded for an exception that escapes a case\n";
    }
    return {true, std::move(report), std::move(message)};
}

Outcome invoke(const CaseEntry& entry, pid_t tid, const CaseContext& context) {
    try {
        int status = 0;
        if (const auto* plain = std::get_if<void (*)()>(&entry.run)) {
            (*plain)();
        } else {
            status = std::get<int (*)()>(entry.run)();
        }
        if (status == 0) return {};
        const auto code = std::to_string(status);
        return {true,
                "note: the test returned a termination value with a non-zero status code (" +
                    code + ") which indicates a failure\n",
                "returned status " + code};
    } catch (const CaseFailure& failure) {
        return check_failure_outcome(entry, tid, failure, context);
    } catch (const abi::__forced_unwind&) {
        throw;  // thread cancellation must unwind on
    } catch (...) {
        return exception_outcome(entry, tid, "the case threw " + thrown_description(), context);
    }
}

void name_this_thread(std::string_view name) {
    pthread_setname_np(pthread_self(), thread_name_for(name).c_str());
}

// Appends `text` so that it starts a line. A report opens with a line break
// of its own, which then ends an unfinished last line of the output.
void append_on_its_own_line(CapturedText& output, std::string_view text) {
    if (text.empty()) return;
    if (!output.empty() && !output.ends_with('\n') && !text.starts_with('\n')) {
        output.append("\n");
    }
    output.append(text);
}

CaseResult run_case(const CaseEntry& entry, const CaseContext& context) {
    name_this_thread(entry.name);
    const pid_t tid = gettid();
    CaseResult result;
    Outcome outcome;
    context.streams.restore();
    const ExitGuard::CaseScope exit_names_this_case(entry.name);
    const auto started = Clock::now();
    {
        std::optional<CaptureRouter::Scope> capture;
        if (context.router != nullptr) capture.emplace(*context.router, result.output);
        outcome = invoke(entry, tid, context);
    }
    result.elapsed = Clock::now() - started;

    // The note on a case that did not fail as expected is no failure report:
    // it stays with the case's output, also when nothing is captured, and so
    // reaches the failures section.
    std::string note;
    if (entry.expects_failure) {
        if (outcome.failed) {
            outcome.failed = false;  // its report is shown as any other
        } else {
            note = "note: test did not fail as expected at " + std::string(entry.source) + ":" +
                   std::to_string(entry.first_line) + ":" + std::to_string(entry.first_column) +
                   "\n";
            outcome = {true, {}, "did not fail as expected"};
        }
    }
    result.verdict = outcome.failed ? Verdict::failed : Verdict::passed;
    result.summary = std::move(outcome.summary);
    if (context.router == nullptr) {
        result.report = std::move(outcome.report);
    } else {
        append_on_its_own_line(result.output, outcome.report);
    }
    append_on_its_own_line(result.output, note);
    return result;
}

// Finished cases, handed from their threads to the thread running the suite.
struct Mailbox {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::pair<std::size_t, CaseResult>> finished;  // plan index, result
};

struct Running {
    std::size_t plan_index;
    Clock::time_point started;
    bool noticed;
    std::jthread thread;
};

struct Plan {
    std::vector<std::size_t> order;  // registry indices
    std::optional<std::uint64_t> seed;
};

int io_failure(FdWriter& err, int error) {
    err.write("error: io error when listing tests: " + std::generic_category().message(error) +
              "\n");
    return failure_status;
}

std::uint64_t random_seed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

Plan make_plan(const Options& options, const Selection& selection) {
    if (!options.shuffle && !options.shuffle_seed) return {selection.kept, std::nullopt};
    const std::uint64_t seed = options.shuffle_seed.value_or(random_seed());
    return {shuffled(selection.kept, seed), seed};
}

std::size_t worker_count(const Options& options) {
    return options.threads.value_or(std::max(1U, std::thread::hardware_concurrency()));
}

std::string suite_name(std::string_view program) {
    const auto slash = program.rfind('/');
    const auto name = slash == program.npos ? program : program.substr(slash + 1);
    return name.empty() ? std::string("tests") : std::string(name);
}

class SuiteRun {
public:
    SuiteRun(const Options& options, Registry registry, const RunSettings& settings,
             Reporter& reporter)
        : options_(options),
          registry_(registry),
          settings_(settings),
          reporter_(reporter),
          workers_(worker_count(options)) {}

    // Returns once every started case has finished.
    void execute(const Plan& plan, const FdWriter& out) {
        // Saved before the router swaps the buffers (which clears the error
        // state), and put back after it has swapped them back.
        StreamStates streams;
        const ExitGuard exit_guard(settings_.err_fd);
        std::optional<CaptureRouter> router;
        if (options_.capture) router.emplace();
        std::atomic<bool> hint_given{false};
        const CaseContext context{streams, router ? &*router : nullptr, options_.backtrace,
                                  hint_given};
        Mailbox mailbox;
        std::vector<Running> running;  // destroyed (joined) before what the threads use

        std::size_t next = 0;
        bool stop = false;
        for (;;) {
            while (!stop && next < plan.order.size() && running.size() < workers_) {
                const std::size_t plan_index = next++;
                const CaseEntry& entry = registry_[plan.order[plan_index]];
                const bool runs = !entry.ignored || options_.ignored != IgnoredChoice::leave_out;
                if (!runs) {
                    reporter_.case_ignored(entry);
                    continue;
                }
                reporter_.case_started(entry);
                running.push_back({plan_index, Clock::now(), false,
                                   std::jthread([&entry, &context, &mailbox, plan_index] {
                                       finish(mailbox, plan_index, run_guarded(entry, context));
                                   })});
            }
            if (running.empty()) break;

            auto finished = wait_for_news(mailbox, running);
            for (auto& [plan_index, result] : finished) {
                const auto found = std::find_if(running.begin(), running.end(),
                                                [index = plan_index](const Running& r) {
                                                    return r.plan_index == index;
                                                });
                found->thread.join();
                running.erase(found);
                const bool failed = result.verdict == Verdict::failed;
                reporter_.case_finished(registry_[plan.order[plan_index]], std::move(result));
                if (failed && options_.fail_fast) stop = true;
            }
            if (workers_ > 1) mention_slow_cases(plan, running);
            if (out.error() != 0) stop = true;  // nobody can read the results
        }
    }

private:
    static CaseResult run_guarded(const CaseEntry& entry, const CaseContext& context) {
        try {
            return run_case(entry, context);
        } catch (const std::exception& error) {
            CaseResult result;
            result.verdict = Verdict::failed;
            result.summary = std::string("the harness could not run the case: ") + error.what();
            result.output.append(result.summary + "\n");
            return result;
        }
    }

    static void finish(Mailbox& mailbox, std::size_t plan_index, CaseResult result) {
        {
            const std::scoped_lock lock(mailbox.mutex);
            mailbox.finished.emplace_back(plan_index, std::move(result));
        }
        mailbox.wake.notify_one();
    }

    std::vector<std::pair<std::size_t, CaseResult>> wait_for_news(
        Mailbox& mailbox, const std::vector<Running>& running) const {
        std::unique_lock lock(mailbox.mutex);
        const auto has_news = [&] { return !mailbox.finished.empty(); };
        std::optional<Clock::time_point> deadline;
        if (workers_ > 1) {
            for (const auto& r : running) {
                if (r.noticed) continue;
                const auto due = r.started + settings_.slow_case_notice;
                if (!deadline || due < *deadline) deadline = due;
            }
        }
        if (deadline) {
            mailbox.wake.wait_until(lock, *deadline, has_news);
        } else {
            mailbox.wake.wait(lock, has_news);
        }
        return std::exchange(mailbox.finished, {});
    }

    void mention_slow_cases(const Plan& plan, std::vector<Running>& running) {
        const auto now = Clock::now();
        for (auto& r : running) {
            if (!r.noticed && now - r.started >= settings_.slow_case_notice) {
                r.noticed = true;
                reporter_.case_slow(registry_[plan.order[r.plan_index]]);
            }
        }
    }

    const Options& options_;
    Registry registry_;
    const RunSettings& settings_;
    Reporter& reporter_;
    std::size_t workers_;
};

void write_list(const Options& options, Registry registry, const Selection& selection,
                FdWriter& out) {
    if (options.format == OutputFormat::json) {
        for (const auto index : selection.kept) {
            const auto& entry = registry[index];
            constexpr std::string_view kinds[] = {"unit", "integration", "documentation"};
            std::string event = R"({ "type": "test", "event": "discovered", "name": ")" +
                                json_escaped(entry.name) + R"(", "kind": ")" +
                                std::string(kinds[static_cast<std::size_t>(entry.kind)]) +
                                R"(", "ignored": )" + (entry.ignored ? "true" : "false");
            if (entry.ignore_reason) {
                event += R"(, "ignore_message": ")" + json_escaped(*entry.ignore_reason) + "\"";
            }
            out.write(event + R"(, "source": ")" + json_escaped(entry.source) +
                      R"(", "first_line": )" + std::to_string(entry.first_line) +
                      R"(, "first_column": )" + std::to_string(entry.first_column) +
                      R"(, "last_line": )" + std::to_string(entry.last_line) +
                      R"(, "last_column": )" + std::to_string(entry.last_column) + " }\n");
        }
        out.write(R"({ "type": "suite", "event": "discovered", "test_count": )" +
                  std::to_string(selection.kept.size()) + " }\n");
        return;
    }
    for (const auto index : selection.kept) {
        out.write(std::string(registry[index].name) + ": test\n");
    }
    if (options.format == OutputFormat::terse) return;  // names only, for scripts
    if (!selection.kept.empty()) out.write("\n");
    out.write(std::to_string(selection.kept.size()) +
              (selection.kept.size() == 1 ? " test" : " tests") + ", 0 benchmarks\n");
}

bool contains_any(std::string_view name, std::span<const std::string_view> filters, bool exact) {
    return std::any_of(filters.begin(), filters.end(), [&](std::string_view filter) {
        return exact ? name == filter : name.find(filter) != name.npos;
    });
}

}  // namespace

Selection select_cases(const Options& options, Registry registry) {
    Selection selection;
    for (std::size_t i = 0; i < registry.size(); ++i) {
        const auto& entry = registry[i];
        const bool kept =
            options.run_cases &&
            (options.filters.empty() || contains_any(entry.name, options.filters, options.exact)) &&
            !contains_any(entry.name, options.skips, options.exact) &&
            !(options.exclude_expects_failure && entry.expects_failure) &&
            !(options.ignored == IgnoredChoice::only && !entry.ignored);
        if (kept) selection.kept.push_back(i);
    }
    selection.filtered_out = registry.size() - selection.kept.size();
    return selection;
}

std::string thrown_description() {
    try {
        throw;
    } catch (const std::exception& error) {
        return demangled(typeid(error).name()) + ": " + error.what();
    } catch (const std::string& text) {
        return "std::string: " + text;
    } catch (std::string_view text) {
        return "std::string_view: " + std::string(text);
    } catch (const char* text) {  // also a thrown char*
        const std::type_info* type = abi::__cxa_current_exception_type();
        const bool mutable_chars = type != nullptr && *type == typeid(char*);
        return std::string(mutable_chars ? "char*" : "const char*") + ": " +
               (text != nullptr ? text : "(null)");
    } catch (...) {
        // Any other type can only be named; the ABI still knows which it is.
        const std::type_info* type = abi::__cxa_current_exception_type();
        return type != nullptr ? demangled(type->name()) : "an exception of unknown type";
    }
}

std::string thread_name_for(std::string_view case_name) {
    if (case_name.size() <= thread_name_limit) return std::string(case_name);
    // The cut never falls inside a character.
    return std::string(case_name.substr(0, utf8::sequence_start(case_name, thread_name_limit)));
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

int run_with(std::span<const std::string_view> args, Registry registry,
             const RunSettings& settings) {
    FdWriter out(settings.out_fd);
    FdWriter err(settings.err_fd);
    const std::string_view program = args.empty() ? std::string_view("tests") : args.front();
    auto parsed = parse_options(args.empty() ? args : args.subspan(1));
    if (const auto* error = std::get_if<OptionError>(&parsed)) {
        err.write("error: " + error->message + "\n");
        return failure_status;
    }
    const auto& options = std::get<Options>(parsed);
    // Checked before any file is opened: a file of the run's (or of a case)
    // would take the closed descriptor and receive the console's text.
    if (const auto closed = check_open(out.fd())) return io_failure(err, closed.value());
    if (options.help) {
        out.write(usage(program));
        return out.error() == 0 ? 0 : io_failure(err, out.error());
    }

    std::optional<OwnedFd> log_file;
    std::optional<FdWriter> log;
    if (options.logfile) {
        err.write("warning: option '--logfile' is deprecated and will be removed; "
                  "redirect the standard output or use --format json instead\n");
        const std::string path(*options.logfile);
        auto opened = open_for_writing(path);
        if (const auto* error = std::get_if<std::error_code>(&opened)) {
            err.write("error: io error when listing tests: " + path + ": " + error->message() +
                      "\n");
            return failure_status;
        }
        log_file.emplace(std::move(std::get<OwnedFd>(opened)));
        log.emplace(log_file->get());
    }

    const Selection selection = select_cases(options, registry);
    if (options.list) {
        write_list(options, registry, selection, out);
        if (out.error() != 0) return io_failure(err, out.error());
        return 0;
    }

    const Plan plan = make_plan(options, selection);
    const bool colored = options.format != OutputFormat::json &&
                         options.format != OutputFormat::junit &&
                         (options.color == ColorChoice::always ||
                          (options.color == ColorChoice::automatic && ::isatty(out.fd()) == 1));
    ReportStyle style{
        .format = options.format,
        .color = colored,
        .report_time = options.report_time,
        .one_worker = worker_count(options) == 1,
        .show_output = options.show_output,
        .capture = options.capture,
        .slow_after = settings.slow_case_notice,
        .suite_name = suite_name(program),
    };
    Reporter reporter(std::move(style), out, err, log ? &*log : nullptr);

    const auto started = Clock::now();
    reporter.suite_started(plan.order.size(), plan.seed);
    SuiteRun(options, registry, settings, reporter).execute(plan, out);
    reporter.suite_finished(selection.filtered_out, Clock::now() - started);

    if (out.error() != 0) return io_failure(err, out.error());
    if (log && log->error() != 0) return io_failure(err, log->error());
    return reporter.any_failed() ? failure_status : 0;
}

}  // namespace detail

std::vector<std::string_view> arguments(int argc, char** argv) {
    std::vector<std::string_view> args;
    args.reserve(argc > 0 ? static_cast<std::size_t>(argc) : 0);
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

int run(std::span<const std::string_view> args, Registry registry) {
    const detail::RunSettings settings;
    try {
        return detail::run_with(args, registry, settings);
    } catch (const std::exception& error) {
        // Such as a thread that could not be started; started ones were joined.
        detail::FdWriter(settings.err_fd).write(std::string("error: ") + error.what() + "\n");
        return detail::failure_status;
    }
}

}  // namespace testkit
