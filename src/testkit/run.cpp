// The run: options, selection, order, and handing each case to a thread of
// its own and its result to the formatter.
#include "testkit/run.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "testkit/internal/capture.hpp"
#include "testkit/internal/case_runner.hpp"
#include "testkit/internal/crash_guard.hpp"
#include "testkit/internal/exit_guard.hpp"
#include "testkit/internal/failure.hpp"
#include "testkit/internal/format.hpp"
#include "testkit/internal/isolation.hpp"
#include "testkit/internal/output.hpp"
#include "testkit/internal/runner.hpp"
#include "testkit/internal/worker_pool.hpp"

namespace testkit {
namespace detail {
namespace {

// A mutex that spins briefly before it sleeps: the workers' queue is held
// for a few pushes at a time, far less than waking a sleeping thread takes
// on a virtual machine.
class SpinningMutex {
public:
    SpinningMutex() noexcept {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
        pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
        pthread_mutex_init(&mutex_, &attributes);
        pthread_mutexattr_destroy(&attributes);
    }
    ~SpinningMutex() { pthread_mutex_destroy(&mutex_); }
    SpinningMutex(const SpinningMutex&) = delete;
    SpinningMutex& operator=(const SpinningMutex&) = delete;
    void lock() noexcept { pthread_mutex_lock(&mutex_); }
    void unlock() noexcept { pthread_mutex_unlock(&mutex_); }
    bool try_lock() noexcept { return pthread_mutex_trylock(&mutex_) == 0; }

private:
    pthread_mutex_t mutex_;
};

using Clock = std::chrono::steady_clock;

struct Plan {
    std::vector<std::size_t> order;  // registry indices
    std::optional<std::uint64_t> seed;
};

int io_failure(FdWriter& err, int error) {
    err.write("error: io error when listing tests: " + std::generic_category().message(error) + "\n");
    return failure_status;
}

// A file of the run's that could not be opened or written: which, and why.
int file_failure(FdWriter& err, std::string_view doing, const std::string& path, std::error_code error) {
    err.write("error: io error when " + std::string(doing) + ": " + path + ": " + error.message() + "\n");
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

// Turns what the cases did into results for the formatter: places each
// failure report, counts, and keeps the log.
class Results {
public:
    Results(Formatter& formatter, Console& console, FdWriter* log, const Options& options)
        : formatter_(formatter),
          console_(console),
          log_(log),
          capture_(options.capture),
          backtrace_(options.backtrace),
          full_backtrace_(options.full_backtrace) {}

    // Another round of the selection begins.
    void round_started() { rounds_ = rounds_.value_or(0) + 1; }
    [[nodiscard]] std::size_t failed() const noexcept { return totals_.failed; }

    void ignored(const CaseEntry& entry) {
        ++totals_.ignored;
        if (log_ != nullptr) log_->write("ignored " + std::string(entry.name) + "\n");
        CaseResult result;
        result.verdict = Verdict::ignored;
        formatter_.case_finished(entry, std::move(result));
    }

    void finished(const CaseEntry& entry, CaseRun run) {
        if (run.skipped) {
            // Ignored, as a case the options leave out, but after it started.
            ++totals_.ignored;
            if (log_ != nullptr) log_->write("ignored " + std::string(entry.name) + "\n");
            CaseResult result;
            result.verdict = Verdict::ignored;
            result.output = std::move(run.output);
            result.elapsed = run.elapsed;
            result.skip_reason = std::move(run.skipped);
            formatter_.case_finished(entry, std::move(result));
            return;
        }
        ++(run.failed ? totals_.failed : totals_.passed);
        if (log_ != nullptr) {
            log_->write((run.failed ? "failed " : "ok ") + std::string(entry.name) + "\n");
        }
        CaseResult result{
            .verdict = run.failed ? Verdict::failed : Verdict::passed,
            .output = std::move(run.output),
            .failures = std::move(run.failures),
            .elapsed = run.elapsed,
            .skip_reason = std::nullopt,
        };
        auto& failures = result.failures;
        if (failures.any()) {
            // The first failed check of the run names --backtrace; an expected
            // failure's report is rarely shown, so it does not take the hint.
            const bool checked =
                !failures.checks.empty() || (failures.ending && std::holds_alternative<CheckFailed>(*failures.ending));
            const bool hint = !backtrace_ && !hint_given_ && !entry.expects_failure && checked;
            hint_given_ = hint_given_ || hint;
            failures.notes = {.backtrace = backtrace_, .hint = hint, .full_backtrace = full_backtrace_};
            // Without capture, reports of what the case did go out as they
            // happen; the forms add the rest to the output.
            if (!capture_) {
                if (const auto reports = failure_reports(entry, failures, ReportPart::apart); !reports.empty()) {
                    console_.error(reports);
                }
            }
        }
        formatter_.case_finished(entry, std::move(result));
    }

    [[nodiscard]] RunTotals totals(std::size_t filtered_out, std::chrono::nanoseconds elapsed) const {
        RunTotals totals = totals_;
        totals.rounds = rounds_;
        totals.filtered_out = filtered_out;
        totals.elapsed = elapsed;
        return totals;
    }

private:
    Formatter& formatter_;
    Console& console_;
    FdWriter* log_;
    bool capture_;
    bool backtrace_;
    bool full_backtrace_;
    bool hint_given_ = false;
    RunTotals totals_;
    std::optional<std::size_t> rounds_;
};

// What each child is told, and where its output goes when not captured.
Isolation isolation_for(const Options& options, const RunSettings& settings) {
    Isolation isolation;
    isolation.capture = options.capture;
    isolation.out_fd = settings.out_fd;
    isolation.err_fd = settings.err_fd;
    if (options.backtrace) isolation.options.emplace_back(options.full_backtrace ? "--backtrace=full" : "--backtrace");
    if (options.timeout_seconds) isolation.timeout = std::chrono::seconds(*options.timeout_seconds);
    return isolation;
}

// Starts the planned cases in order, at most one per worker at a time, and
// hands each result over as its case finishes.
class SuiteRun {
public:
    SuiteRun(const Options& options, Registry registry, const RunSettings& settings, Formatter& formatter,
             Console& console, Results& results)
        : options_(options),
          registry_(registry),
          settings_(settings),
          formatter_(formatter),
          console_(console),
          results_(results),
          workers_(worker_count(options)) {}

    // Returns once every started case has finished.
    void execute(const Plan& plan, const sigset_t& case_signal_mask) {
        // Saved before the router swaps the buffers (which clears the error
        // state), and put back after it has swapped them back.
        StreamStates streams;
        const ExitGuard exit_guard(settings_.err_fd);
        std::optional<CaptureRouter> router;
        if (options_.capture) router.emplace();
        streams.keep_buffers_as_now();  // the router's, which cases start and end with
        const std::size_t slot_count = std::min(workers_, std::max<std::size_t>(plan.order.size(), 1));
        CrashGuard crash_guard(settings_.err_fd, slot_count, options_.full_backtrace);
        std::optional<Isolation> isolation;
        if (options_.isolate) isolation = isolation_for(options_, settings_);
        const Isolation own_process = isolation_for(options_, settings_);
        const CaseContext context{streams,      router ? &*router : nullptr,       case_signal_mask,
                                  &crash_guard, isolation ? &*isolation : nullptr, &own_process};
        if (settings_.threads == CaseThreads::pooled) {
            run_pooled(plan, context, slot_count);
        } else {
            run_fresh(plan, context, slot_count);
        }
    }

private:
    // Whether the case is left out of the run, though selected.
    [[nodiscard]] bool leaves_out(const CaseEntry& entry) const {
        return entry.ignored && options_.ignored == IgnoredChoice::leave_out;
    }

    // The same, and said so.
    bool left_out(const CaseEntry& entry) {
        if (!leaves_out(entry)) return false;
        results_.ignored(entry);
        return true;
    }

    // Said before a case starts: its name, where the form shows it then, and
    // all said so far is out before the case can hang or end the process.
    void starting(const CaseEntry& entry) {
        formatter_.case_started(entry);
        console_.flush();
    }

    // A case's result; whether the run goes on.
    bool settle(const CaseEntry& entry, CaseRun run) {
        const bool failed = run.failed;
        results_.finished(entry, std::move(run));
        // Nobody can read the results after a failed write.
        return !(failed && options_.fail_fast) && console_.out_error() == 0;
    }

    // On the pool: the workers take the cases themselves and say what
    // happened through a queue. Whichever worker finds the run's outputs
    // free says everything queued, in order; a worker that finds them taken
    // goes on to its case instead of waiting, and what it queued is said by
    // the one that has them. With one worker, all is said before its next
    // case starts.
    class PooledJobs final : public PoolJobs {
    public:
        PooledJobs(SuiteRun& run, const Plan& plan, std::size_t slots)
            : run_(run), plan_(plan), alone_(slots == 1), taken_(slots, nullptr) {}

        const CaseEntry* take(std::size_t slot) override {
            if (alone_) return take_alone();
            // The result before: a failure with --fail-fast stops the run here.
            say_queued(false);
            const CaseEntry* entry = nullptr;
            {
                const std::scoped_lock lock(queue_mutex_);
                while (going_.load(std::memory_order_relaxed) && next_ < plan_.order.size()) {
                    const CaseEntry& next = run_.registry_[plan_.order[next_++]];
                    const bool left_out = run_.leaves_out(next);
                    queue_.push_back({left_out ? Event::left_out : Event::started, &next, CaseRun()});
                    if (left_out) continue;
                    entry = taken_[slot] = &next;
                    break;
                }
            }
            say_queued(true);
            return entry;
        }
        void finished(std::size_t slot, CaseRun run) override {
            if (alone_) {
                if (!run_.settle(*taken_[slot], std::move(run))) going_.store(false, std::memory_order_relaxed);
                return;
            }
            const std::scoped_lock lock(queue_mutex_);
            queue_.push_back({Event::finished, taken_[slot], std::move(run)});
        }
        void still_running(std::size_t slot, std::chrono::nanoseconds running_for) override {
            const CaseEntry* entry = nullptr;
            {
                const std::scoped_lock lock(queue_mutex_);
                entry = taken_[slot];
            }
            // After its start and whatever else is queued.
            const std::scoped_lock lock(outputs_mutex_);
            say_all_queued(false);
            run_.formatter_.case_still_running(*entry, running_for);
            run_.console_.flush();
        }
        void all_finished() override {
            const std::scoped_lock lock(outputs_mutex_);
            say_all_queued(true);
        }

    private:
        enum class Event { started, left_out, finished };
        struct Queued {
            Event event;
            const CaseEntry* entry;
            CaseRun run;  // when finished
        };

        // One worker, and the pool's thread only while no worker runs: each
        // says its own.
        const CaseEntry* take_alone() {
            while (going_.load(std::memory_order_relaxed) && next_ < plan_.order.size()) {
                const CaseEntry& entry = run_.registry_[plan_.order[next_++]];
                if (run_.left_out(entry)) continue;
                run_.starting(entry);
                return taken_.front() = &entry;
            }
            run_.console_.flush();
            return nullptr;
        }

        // Says what is queued, unless another worker has the outputs; then
        // that one says it (it looks again after letting them go). With
        // `flush`, what was said goes out now: a case is about to start.
        void say_queued(bool flush) {
            for (;;) {
                {
                    const std::unique_lock lock(outputs_mutex_, std::try_to_lock);
                    if (!lock.owns_lock()) return;
                    say_all_queued(flush);
                }
                const std::scoped_lock lock(queue_mutex_);
                if (queue_.empty()) return;
            }
        }

        // Under outputs_mutex_.
        void say_all_queued(bool flush) {
            {
                const std::scoped_lock lock(queue_mutex_);
                std::swap(queue_, saying_);
            }
            for (auto& queued : saying_) {
                switch (queued.event) {
                    case Event::started:
                        run_.formatter_.case_started(*queued.entry);
                        break;
                    case Event::left_out:
                        run_.results_.ignored(*queued.entry);
                        break;
                    case Event::finished:
                        if (!run_.settle(*queued.entry, std::move(queued.run))) {
                            going_.store(false, std::memory_order_relaxed);
                        }
                        break;
                }
            }
            saying_.clear();
            // Out before a case can hang or end the process.
            if (flush) run_.console_.flush();
        }

        SuiteRun& run_;
        const Plan& plan_;
        const bool alone_;  // one worker: nothing is queued
        SpinningMutex queue_mutex_;
        std::vector<Queued> queue_;            // under queue_mutex_
        std::size_t next_ = 0;                 // under queue_mutex_
        std::vector<const CaseEntry*> taken_;  // under queue_mutex_: by slot, the case its worker took last
        std::atomic<bool> going_{true};
        // The run's formatter, results and console.
        std::mutex outputs_mutex_;
        std::vector<Queued> saying_;  // under outputs_mutex_
    };

    void run_pooled(const Plan& plan, const CaseContext& context, std::size_t slot_count) {
        PooledJobs jobs(*this, plan, slot_count);
        WorkerPool pool(slot_count, context, jobs);
        // One worker keeps its result line open: no notice then.
        pool.run(workers_ > 1 ? std::optional(settings_.slow_case_notice) : std::nullopt);
    }

    // On a fresh thread each: this thread starts them, at most one per slot
    // at a time, and says each result as its case finishes.
    void run_fresh(const Plan& plan, const CaseContext& context, std::size_t slot_count) {
        Mailbox mailbox;
        // Destroyed (joined) before what the threads use.
        std::vector<Slot> slots(slot_count);

        std::size_t next = 0;
        std::size_t running = 0;
        bool going = true;
        for (;;) {
            while (going && next < plan.order.size() && running < slots.size()) {
                const std::size_t plan_index = next++;
                const CaseEntry& entry = registry_[plan.order[plan_index]];
                if (left_out(entry)) continue;
                starting(entry);
                const auto free =
                    std::find_if(slots.begin(), slots.end(), [](const Slot& slot) { return !slot.thread.running(); });
                free->plan_index = plan_index;
                free->started = Clock::now();
                free->noticed = false;
                free->thread.start(entry, context, workers_ > 1 ? &mailbox : nullptr,
                                   static_cast<std::size_t>(free - slots.begin()));
                ++running;
            }
            if (running == 0) break;

            for (const std::size_t finished : wait_for_news(mailbox, slots)) {
                Slot& slot = slots[finished];
                CaseRun run = slot.thread.join();
                --running;
                going = settle(registry_[plan.order[slot.plan_index]], std::move(run)) && going;
            }
            if (workers_ > 1) mention_slow_cases(plan, slots);
        }
    }

    struct Slot {
        CaseThread thread;
        std::size_t plan_index = 0;
        Clock::time_point started;
        bool noticed = false;
    };

    // The slots whose cases have finished.
    std::vector<std::size_t> wait_for_news(Mailbox& mailbox, const std::vector<Slot>& slots) {
        if (workers_ == 1) return {0};  // the one case: joining it is waiting for it
        // Results stay in the buffer while more are ready at once.
        if (mailbox.empty()) console_.flush();
        std::optional<Clock::time_point> deadline;
        for (const auto& slot : slots) {
            if (!slot.thread.running() || slot.noticed) continue;
            const auto due = slot.started + settings_.slow_case_notice;
            if (!deadline || due < *deadline) deadline = due;
        }
        return mailbox.collect(deadline);
    }

    void mention_slow_cases(const Plan& plan, std::vector<Slot>& slots) {
        const auto now = Clock::now();
        for (auto& slot : slots) {
            if (slot.thread.running() && !slot.noticed && now - slot.started >= settings_.slow_case_notice) {
                slot.noticed = true;
                formatter_.case_still_running(registry_[plan.order[slot.plan_index]], settings_.slow_case_notice);
            }
        }
    }

    const Options& options_;
    Registry registry_;
    const RunSettings& settings_;
    Formatter& formatter_;
    Console& console_;
    Results& results_;
    std::size_t workers_;
};

// The run's events for two forms: the console's, and the junit document
// written to a file beside it.
class BothForms final : public Formatter {
public:
    BothForms(Formatter& console_form, Formatter& file_form) noexcept : console_(console_form), file_(file_form) {}

    void run_started(std::size_t case_count, std::optional<std::uint64_t> shuffle_seed) override {
        console_.run_started(case_count, shuffle_seed);
        file_.run_started(case_count, shuffle_seed);
    }
    void case_started(const CaseEntry& entry) override {
        console_.case_started(entry);
        file_.case_started(entry);
    }
    void case_finished(const CaseEntry& entry, CaseResult result) override {
        file_.case_finished(entry, result);
        console_.case_finished(entry, std::move(result));
    }
    void case_still_running(const CaseEntry& entry, std::chrono::nanoseconds running_for) override {
        console_.case_still_running(entry, running_for);
        file_.case_still_running(entry, running_for);
    }
    void run_finished(const RunTotals& totals) override {
        console_.run_finished(totals);
        file_.run_finished(totals);
    }
    // A listing is no result: the file is left alone.
    void listing(std::span<const CaseEntry* const> cases) override { console_.listing(cases); }

private:
    Formatter& console_;
    Formatter& file_;
};

// Creates the file, or updates its time, without changing what it holds.
std::error_code touch(const std::string& path) {
    const OwnedFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644));
    if (file.get() < 0 || ::futimens(file.get(), nullptr) != 0) return {errno, std::generic_category()};
    return {};
}

bool contains_any(std::string_view name, std::span<const std::string_view> filters, bool exact) {
    return std::any_of(filters.begin(), filters.end(), [&](std::string_view filter) {
        return exact ? name == filter : name.find(filter) != name.npos;
    });
}

// Each case defined but left out of the registry, on stderr; whether any was.
bool refuse_unregistered(Registry registry, FdWriter& err) {
    const auto missing = unregistered_cases(registry);
    for (const auto* entry : missing) {
        err.write("error: test '" + std::string(entry->name) + "' at " + std::string(entry->source) + ":" +
                  std::to_string(entry->first_line) + ":" + std::to_string(entry->first_column) +
                  " is defined but missing from the suite's registry\n");
    }
    return !missing.empty();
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
                          (options.filters.empty() || contains_any(entry.name, options.filters, options.exact)) &&
                          !contains_any(entry.name, options.skips, options.exact) &&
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

namespace {

// The steps of a run, in order: the options, the outputs, the selection (or
// its listing), the order, the scheduling and the summary.

// What the command line and the environment ask for.
struct Request {
    Options options;
    std::optional<Shard> shard;
};

// The options step: the request, or the status that ends the run there
// (after --help, or a refusal).
std::variant<Request, int> read_request(std::span<const std::string_view> args, std::string_view program,
                                        Registry registry, const RunSettings& settings, FdWriter& out, FdWriter& err) {
    const Environment& environment = settings.environment;
    auto parsed = parse_options(args.empty() ? args : args.subspan(1));
    if (const auto* error = std::get_if<OptionError>(&parsed)) {
        err.write("error: " + error->message + "\n");
        return failure_status;
    }
    auto& options = std::get<Options>(parsed);
    // Checked before any file is opened: a file of the run's (or of a case)
    // would take the closed descriptor and receive the console's text.
    if (const auto closed = check_open(out.fd())) return io_failure(err, closed.value());
    if (options.help) {
        out.write(usage(program));
        return out.error() == 0 ? 0 : io_failure(err, out.error());
    }
    if (settings.check_registry && refuse_unregistered(registry, err)) return failure_status;
    const auto shard = resolve_shard(options, environment);
    if (const auto* error = std::get_if<std::string>(&shard)) {
        err.write("error: " + *error + "\n");
        return failure_status;
    }
    // Says that the harness understood the sharding variables.
    if (environment.shard_status_file) {
        const std::string path(*environment.shard_status_file);
        if (const auto failed = touch(path)) {
            err.write("error: io error when touching the shard status file: " + path + ": " + failed.message() + "\n");
            return failure_status;
        }
    }
    return Request{std::move(options), std::get<std::optional<Shard>>(shard)};
}

// The outputs step: where the run's events go. The console's form, the
// lines of --logfile, and the junit document of XML_OUTPUT_FILE, each opened
// when the run first needs it.
class Outputs {
public:
    Outputs(FdWriter& out, FdWriter& err, const SigpipeHeldBack& held_back) noexcept
        : out_(out), err_(err), held_back_(held_back), console_(out, err) {}

    // Opens the --logfile, when asked for; the status that ends the run if
    // it cannot be.
    std::optional<int> open_log(const Options& options) {
        if (!options.logfile) return std::nullopt;
        log_path_ = std::string(*options.logfile);
        err_.write(
            "warning: option '--logfile' is deprecated and will be removed; "
            "redirect the standard output or use --format json instead\n");
        auto opened = open_for_writing(log_path_);
        if (const auto* error = std::get_if<std::error_code>(&opened)) {
            return file_failure(err_, "listing tests", log_path_, *error);
        }
        log_file_.emplace(std::move(std::get<OwnedFd>(opened)));
        log_.emplace(log_file_->get(), held_back_);
        return std::nullopt;
    }

    void make_console_form(const Options& options, std::string_view program) {
        console_form_ =
            make_formatter(options.format,
                           {
                               .color = options.color == ColorChoice::always ||
                                        (options.color == ColorChoice::automatic && ::isatty(out_.fd()) == 1),
                               .report_time = options.report_time,
                               .one_worker = worker_count(options) == 1,
                               .show_output = options.show_output,
                               .capture = options.capture,
                               .suite_name = suite_name(program),
                           },
                           console_);
    }

    // The junit document also goes to XML_OUTPUT_FILE, whatever the console
    // shows, and is there whole or not at all. The status that ends the run
    // if the file cannot be opened.
    std::optional<int> open_xml(const Options& options, std::string_view program, const Environment& environment) {
        if (!environment.xml_output_file) return std::nullopt;
        xml_path_ = std::string(*environment.xml_output_file);
        auto opened = ReplacingFile::open(xml_path_);
        if (const auto* error = std::get_if<std::error_code>(&opened)) {
            return file_failure(err_, "writing the results", xml_path_, *error);
        }
        xml_file_.emplace(std::move(std::get<ReplacingFile>(opened)));
        xml_writer_.emplace(xml_file_->fd(), held_back_);
        xml_console_.emplace(*xml_writer_, err_);
        xml_form_ = make_formatter(OutputFormat::junit,
                                   {.one_worker = worker_count(options) == 1,
                                    .show_output = options.show_output,
                                    .capture = options.capture,
                                    .suite_name = suite_name(program)},
                                   *xml_console_);
        both_forms_.emplace(*console_form_, *xml_form_);
        return std::nullopt;
    }

    // Every form the run's events go to.
    [[nodiscard]] Formatter& form() noexcept {
        return both_forms_ ? static_cast<Formatter&>(*both_forms_) : *console_form_;
    }
    [[nodiscard]] Formatter& console_form() noexcept { return *console_form_; }
    [[nodiscard]] Console& console() noexcept { return console_; }
    [[nodiscard]] FdWriter* log() noexcept { return log_ ? &*log_ : nullptr; }

    // After the last event: everything out, and the status that says a write
    // failed, if one did.
    std::optional<int> finish() {
        console_.flush();
        std::error_code xml_error;
        if (xml_console_) {
            xml_console_->flush();
            xml_error = xml_writer_->error() != 0 ? std::error_code(xml_writer_->error(), std::generic_category())
                                                  : xml_file_->commit();
        }
        if (out_.error() != 0) return io_failure(err_, out_.error());
        if (log_ && log_->error() != 0) {
            return file_failure(err_, "listing tests", log_path_, {log_->error(), std::generic_category()});
        }
        if (xml_error) return file_failure(err_, "writing the results", xml_path_, xml_error);
        return std::nullopt;
    }

private:
    FdWriter& out_;
    FdWriter& err_;
    const SigpipeHeldBack& held_back_;
    Console console_;
    std::unique_ptr<Formatter> console_form_;
    std::string log_path_;
    std::optional<OwnedFd> log_file_;
    std::optional<FdWriter> log_;
    std::string xml_path_;
    std::optional<ReplacingFile> xml_file_;
    std::optional<FdWriter> xml_writer_;
    std::optional<Console> xml_console_;
    std::unique_ptr<Formatter> xml_form_;
    std::optional<BothForms> both_forms_;
};

// The selection step: the cases the request selects, of this run's shard.
Selection choose_cases(const Request& request, Registry registry) {
    Selection selection = select_cases(request.options, registry);
    if (request.shard) selection = in_shard(std::move(selection), *request.shard);
    return selection;
}

// Instead of a run: the selection, listed; the run's status.
int list_cases(const Selection& selection, Registry registry, Outputs& outputs, FdWriter& out, FdWriter& err) {
    std::vector<const CaseEntry*> listed;
    listed.reserve(selection.kept.size());
    for (const auto index : selection.kept) listed.push_back(&registry[index]);
    outputs.console_form().listing(listed);
    outputs.console().flush();
    if (out.error() != 0) return io_failure(err, out.error());
    return 0;
}

// What the scheduling step works with.
struct Schedule {
    const Options& options;
    Registry registry;
    const RunSettings& settings;
    Formatter& form;
    Console& console;
    Results& results;
    const sigset_t& case_signal_mask;
};

// The scheduling step: runs the planned cases and hands each result to
// `results`; returns once every started case has finished.
void run_plan(const Plan& plan, const Schedule& schedule) {
    SuiteRun(schedule.options, schedule.registry, schedule.settings, schedule.form, schedule.console, schedule.results)
        .execute(plan, schedule.case_signal_mask);
}

// The plan once, or in rounds with --repeat or --until-fail: until the
// count is reached or, with --until-fail (or --fail-fast), a round has a
// failure.
void run_rounds(const Plan& plan, const Schedule& schedule) {
    const Options& options = schedule.options;
    if (!options.repeat && !options.until_fail) {
        run_plan(plan, schedule);
        return;
    }
    for (std::size_t round = 0; !options.repeat || round < *options.repeat; ++round) {
        schedule.results.round_started();
        run_plan(plan, schedule);
        // An empty plan would never fail.
        const bool stop =
            plan.order.empty() || (schedule.results.failed() > 0 && (options.until_fail || options.fail_fast));
        if (stop || schedule.console.out_error() != 0) break;
    }
}

}  // namespace

int run_with(std::span<const std::string_view> args, Registry registry, const RunSettings& settings) {
    // For the whole run rather than each write; case threads start with the
    // mask as it was.
    const SigpipeHeldBack sigpipe_held_back;
    FdWriter out(settings.out_fd, sigpipe_held_back);
    FdWriter err(settings.err_fd, sigpipe_held_back);
    // A child of --isolate runs its one case and reports to its parent.
    if (args.size() > 1) {
        if (const auto channel = child_result_channel(args[1])) {
            return run_as_child(args.subspan(2), registry, *channel, settings.err_fd);
        }
    }
    const std::string_view program = args.empty() ? std::string_view("tests") : args.front();
    const Environment& environment = settings.environment;
    auto requested = read_request(args, program, registry, settings, out, err);
    if (const auto* status = std::get_if<int>(&requested)) return *status;
    const Request& request = std::get<Request>(requested);
    const Options& options = request.options;

    Outputs outputs(out, err, sigpipe_held_back);
    if (const auto status = outputs.open_log(options)) return *status;
    outputs.make_console_form(options, program);

    const Selection selection = choose_cases(request, registry);
    if (options.list) return list_cases(selection, registry, outputs, out, err);
    if (const auto status = outputs.open_xml(options, program, environment)) return *status;

    const Plan plan = make_plan(options, selection);

    Formatter& form = outputs.form();
    Console& console = outputs.console();
    Results results(form, console, outputs.log(), options);
    const auto started = Clock::now();
    form.run_started(plan.order.size(), plan.seed);
    const Schedule schedule{options, registry, settings, form, console, results, sigpipe_held_back.previous_mask()};
    try {
        run_rounds(plan, schedule);
    } catch (const std::exception&) {
        console.flush();  // what was said before a thread could not be started
        throw;
    }

    const RunTotals totals = results.totals(selection.filtered_out, Clock::now() - started);
    form.run_finished(totals);
    if (const auto status = outputs.finish()) return *status;
    return totals.failed > 0 ? failure_status : 0;
}

}  // namespace detail

std::vector<std::string_view> arguments(int argc, char** argv) {
    std::vector<std::string_view> args;
    args.reserve(argc > 0 ? static_cast<std::size_t>(argc) : 0);
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

namespace {

int run_reading_environment(std::span<const std::string_view> args, Registry registry, CaseThreads threads,
                            bool check_registry) {
    const detail::RunSettings settings{
        .environment = detail::read_environment(), .threads = threads, .check_registry = check_registry};
    try {
        return detail::run_with(args, registry, settings);
    } catch (const std::exception& error) {
        // Such as a thread that could not be started; started ones were joined.
        detail::FdWriter(settings.err_fd).write(std::string("error: ") + error.what() + "\n");
        return detail::failure_status;
    }
}

}  // namespace

int run(std::span<const std::string_view> args, Registry registry, CaseThreads threads) {
    return run_reading_environment(args, registry, threads, true);
}

int run_registered(std::span<const std::string_view> args, CaseThreads threads) {
    const auto cases = registered_cases();
    if (const auto* error = std::get_if<RegistrationError>(&cases)) {
        detail::FdWriter(detail::RunSettings{}.err_fd).write("error: " + error->message + "\n");
        return detail::failure_status;
    }
    // Every defined case is in it: nothing to look for.
    return run_reading_environment(args, std::get<std::vector<CaseEntry>>(cases), threads, false);
}

}  // namespace testkit
