// The reporting step of a run: every event said once, under one lock, on
// the console, the log and the results file.
#include "testkit/internal/reporter.hpp"

#include <unistd.h>

#include <utility>

#include "testkit/internal/exit_guard.hpp"
#include "testkit/internal/request.hpp"

namespace testkit::detail {
namespace {

// Uses the last path component of the program: "./build/unit" gives "unit", and an empty program
// or one ending in a slash gives "tests".
std::string suite_name(std::string_view program) {
    const auto slash = program.rfind('/');
    const auto name = slash == program.npos ? program : program.substr(slash + 1);
    return name.empty() ? std::string("tests") : std::string(name);
}

// What the run was doing, in the words of the error that says a write failed.
std::string_view doing(Writing writing, Messages messages) {
    // The earlier wording said this of every write but the results file's.
    if (messages == Messages::classic && writing != Writing::results_file) return "listing tests";
    switch (writing) {
        case Writing::usage_text:
            return "writing the usage text";
        case Writing::listing:
            return "listing tests";
        case Writing::results:
        case Writing::results_file:
            return "writing the results";
        case Writing::log_opening:
            return "opening the log file";
        case Writing::log:
            return "writing the log file";
    }
    return "writing the results";  // not reached: every case is named
}

// The text as the forms share it: null when empty.
SharedText shared(CapturedText text) {
    // An empty text becomes null, so a formatter that tests for presence, as the pretty one does,
    // prints no block for a passed case that wrote nothing.
    if (text.empty()) return nullptr;
    return std::make_shared<const CapturedText>(std::move(text));
}

}  // namespace

SpinningMutex::SpinningMutex() noexcept {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // An adaptive mutex, a glibc extension, spins for a short while before sleeping, which suits a
    // lock held only while a few lines are written.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
    pthread_mutex_init(&mutex_, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

SpinningMutex::~SpinningMutex() { pthread_mutex_destroy(&mutex_); }

// The run's events for two forms: the console's, and the junit document
// written to the results file. The document holds results only: a notice of
// a slow case is the console's.
class RunReporter::BothForms final : public Formatter {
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
    // The output is shared: the two forms hold one copy.
    void case_finished(const CaseEntry& entry, CaseResult result) override {
        // The file form gets a copy first, because the console form then takes the result by move;
        // the output is a shared pointer, so the copy shares the text.
        file_.case_finished(entry, result);
        console_.case_finished(entry, std::move(result));
    }
    void case_still_running(const CaseEntry& entry, std::chrono::nanoseconds running_for) override {
        console_.case_still_running(entry, running_for);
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

RunReporter::RunReporter(int out_fd, int err_fd, Messages messages) noexcept
    : messages_(messages), out_(out_fd), err_(err_fd), console_(out_, err_) {}

RunReporter::~RunReporter() = default;

void RunReporter::error(std::string_view message) { console_.error("error: " + std::string(message) + "\n"); }

void RunReporter::warning(std::string_view message) { console_.error("warning: " + std::string(message) + "\n"); }

// For example, a failed log write gives "error: io error when writing the log file: run.log: "
// followed by the error's message. Returns failure_status for the caller to exit with.
int RunReporter::io_failure(Writing writing, std::error_code failure, std::string_view path) {
    std::string message = "io error when " + std::string(doing(writing, messages_)) + ": ";
    if (!path.empty()) message += std::string(path) + ": ";
    error(message + failure.message());
    return failure_status;
}

std::optional<int> RunReporter::refuse_closed_console(Writing writing) {
    // check_open gives a non-empty error code only when the descriptor is closed.
    if (const auto closed = check_open(out_.fd())) return io_failure(writing, closed);
    return std::nullopt;
}

int RunReporter::usage(std::string_view text) {
    out_.write(text);
    // Only the writer's recorded first error shows whether the usage text got out.
    if (out_.error() != 0) return io_failure(Writing::usage_text, {out_.error(), std::generic_category()});
    return 0;
}

std::optional<int> RunReporter::open(const Options& options, std::string_view program) {
    capture_ = options.capture;
    backtrace_ = options.backtrace;
    full_backtrace_ = options.full_backtrace;
    fail_fast_ = options.fail_fast;
    // The deprecation warning is written before the file is opened, so it appears even when
    // opening fails.
    if (options.logfile) {
        log_path_ = std::string(*options.logfile);
        console_.error(
            "warning: option '--logfile' is deprecated and will be removed; "
            "redirect the standard output or use --format json instead\n");
        auto opened = open_for_writing(log_path_);
        if (const auto* error = std::get_if<std::error_code>(&opened)) {
            return io_failure(Writing::log_opening, *error, log_path_);
        }
        // log_file_ owns the descriptor and log_ writes to it, so log_file_ must be set before
        // log_ reads its descriptor.
        log_file_.emplace(std::move(std::get<OwnedFd>(opened)));
        log_.emplace(log_file_->get());
    }
    console_form_ = make_formatter(options.format,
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
    // Every event goes through form_, which stays on the console form unless open_results_file
    // replaces it.
    form_ = console_form_.get();
    return std::nullopt;
}

int RunReporter::list(std::span<const CaseEntry* const> cases) {
    console_form_->listing(cases);
    // The console is flushed before the error is checked, because buffered text has not been
    // written until then.
    console_.flush();
    if (out_.error() != 0) return io_failure(Writing::listing, {out_.error(), std::generic_category()});
    return 0;
}

std::optional<int> RunReporter::open_results_file(const Options& options, std::string_view program,
                                                  const Environment& environment) {
    // Nothing to do unless the environment names an XML output file.
    if (!environment.xml_output_file) return std::nullopt;
    results_path_ = std::string(*environment.xml_output_file);
    auto opened = ReplacingFile::open(results_path_);
    if (const auto* error = std::get_if<std::error_code>(&opened)) {
        return io_failure(Writing::results_file, *error, results_path_);
    }
    results_file_.emplace(std::move(std::get<ReplacingFile>(opened)));
    results_writer_.emplace(results_file_->fd());
    results_console_.emplace(*results_writer_, err_);
    results_form_ = make_formatter(OutputFormat::junit,
                                   {.one_worker = worker_count(options) == 1,
                                    .show_output = options.show_output,
                                    .capture = options.capture,
                                    .suite_name = suite_name(program)},
                                   *results_console_);
    // BothForms uses console_form_, so this must run after open; from here on every event goes to
    // both forms.
    both_forms_ = std::make_unique<BothForms>(*console_form_, *results_form_);
    form_ = both_forms_.get();
    return std::nullopt;
}

void RunReporter::run_started(std::size_t case_count, std::optional<std::uint64_t> shuffle_seed) {
    const std::scoped_lock lock(mutex_);
    form_->run_started(case_count, shuffle_seed);
}

void RunReporter::round_started() {
    const std::scoped_lock lock(mutex_);
    // rounds_ stays empty when no round starts, and the totals line then leaves out the rounds
    // part.
    rounds_ = rounds_.value_or(0) + 1;
}

void RunReporter::say(RunEvent event, Flush flush) {
    // Counted before the lock, so wait_for_pending_results counts this case as awaited as soon as
    // the event exists.
    if (event.kind == RunEvent::Kind::left_out) pending_.result_added();
    {
        const std::scoped_lock lock(mutex_);
        // Marks this thread as the writer while it holds the lock, so wait_for_pending_results on
        // this thread does not wait on itself.
        const PendingResults::Writer writer;
        // Events posted earlier are said before this one, keeping the order in which they arrived.
        say_all_queued();
        say_one(std::move(event));
        if (flush == Flush::now) write_out();
    }
    // What was posted meanwhile by a thread that found the lock taken.
    if (queued_.load(std::memory_order_acquire)) say_queued(flush);
}

void RunReporter::post(RunEvent event) {
    // post takes only queue_mutex_, never mutex_, so a worker never waits while the formatters
    // write; the release store pairs with the acquire loads that check queued_.
    if (event.kind == RunEvent::Kind::left_out) pending_.result_added();
    const std::scoped_lock lock(queue_mutex_);
    queue_.push_back(std::move(event));
    queued_.store(true, std::memory_order_release);
}

void RunReporter::say_queued(Flush flush) {
    for (;;) {
        {
            // Returns when another thread holds the lock; that thread checks queued_ again once it
            // has let go, so the events are still said.
            const std::unique_lock lock(mutex_, std::try_to_lock);
            if (!lock.owns_lock()) return;
            const PendingResults::Writer writer;
            say_all_queued();
            if (flush == Flush::now) write_out();
        }
        // A thread that posted meanwhile found the lock taken and left its
        // events to this one.
        if (!queued_.load(std::memory_order_acquire)) return;
    }
}

void RunReporter::flush() {
    {
        const std::scoped_lock lock(mutex_);
        const PendingResults::Writer writer;
        say_all_queued();
        write_out();
    }
    if (queued_.load(std::memory_order_acquire)) say_queued(Flush::now);
}

// Read under the lock because the counters change while events are said.
std::size_t RunReporter::failed() {
    const std::scoped_lock lock(mutex_);
    return totals_.failed;
}

void RunReporter::say_all_queued() {
    // Nothing is posted with fewer than two workers: no lock to take then. An
    // event posted meanwhile is said later: its poster, and the thread that
    // holds the lock once it lets go, look again.
    if (!queued_.load(std::memory_order_acquire)) return;
    {
        const std::scoped_lock lock(queue_mutex_);
        // The swap lets the events be said after queue_mutex_ is released, so posters are not held
        // up by formatting; saying_ is cleared and reused.
        std::swap(queue_, saying_);
        // Relaxed is enough: the flag is cleared under queue_mutex_, and post sets it again under
        // the same mutex.
        queued_.store(false, std::memory_order_relaxed);
    }
    for (auto& event : saying_) say_one(std::move(event));
    saying_.clear();
}

void RunReporter::say_one(RunEvent event) {
    switch (event.kind) {
        case RunEvent::Kind::started:
            form_->case_started(*event.entry);
            break;
        case RunEvent::Kind::left_out: {
            CaseResult result;
            // A left-out case becomes an ignored result with no skip_reason and no output.
            result.verdict = Verdict::ignored;
            ignored(*event.entry, std::move(result));
            break;
        }
        case RunEvent::Kind::finished:
            finished(*event.entry, std::move(event.run));
            break;
        case RunEvent::Kind::still_running:
            form_->case_still_running(*event.entry, event.running_for);
            break;
    }
}

void RunReporter::ignored(const CaseEntry& entry, CaseResult result) {
    ++totals_.ignored;
    if (log_) log_->write("ignored " + std::string(entry.name) + "\n");
    form_->case_finished(entry, std::move(result));
    // said_ counts every result handed to the forms; write_out passes it on as written.
    ++said_;
}

void RunReporter::finished(const CaseEntry& entry, CaseRun run) {
    if (run.skipped) {
        // Ignored, as a case the options leave out, but after it started.
        CaseResult result;
        result.verdict = Verdict::ignored;
        result.output = shared(std::move(run.output));
        result.elapsed = run.elapsed;
        result.skip_reason = std::move(run.skipped);
        ignored(entry, std::move(result));
        return;
    }
    // Passes and failures are counted before anything is written, and the log line follows the
    // same verdict.
    ++(run.failed ? totals_.failed : totals_.passed);
    if (log_) log_->write((run.failed ? "failed " : "ok ") + std::string(entry.name) + "\n");
    auto& failures = run.failures;
    if (failures.any()) {
        // The first failed check of the run names --backtrace; an expected
        // failure's report is rarely shown, so it does not take the hint.
        const bool checked =
            !failures.checks.empty() || (failures.ending && std::holds_alternative<CheckFailed>(*failures.ending));
        // The hint is given at most once per run, and never when backtraces are already on.
        const bool hint = !backtrace_ && !hint_given_ && !entry.expects_failure && checked;
        hint_given_ = hint_given_ || hint;
        failures.notes = {.backtrace = backtrace_, .hint = hint, .full_backtrace = full_backtrace_};
        // Without capture, reports of what the case did go out as they
        // happen; the rest goes with the output.
        if (!capture_) {
            if (const auto reports = failure_reports(entry, failures, ReportPart::apart); !reports.empty()) {
                console_.error(reports);
            }
        }
        append_reports(entry, failures, capture_, run.output);
    }
    const bool failed = run.failed;
    form_->case_finished(entry, CaseResult{
                                    .verdict = failed ? Verdict::failed : Verdict::passed,
                                    .output = shared(std::move(run.output)),
                                    .failures = std::move(failures),
                                    .elapsed = run.elapsed,
                                    .skip_reason = std::nullopt,
                                });
    // Counted only after the forms have the result, so write_out never reports a result as written
    // before it reaches the console buffer.
    ++said_;
    // Nobody can read the results after a failed write.
    if ((failed && fail_fast_) || out_.error() != 0) going_.store(false, std::memory_order_relaxed);
}

void RunReporter::write_out() {
    console_.flush();
    // Published only after the flush, so a waiting thread goes on only once the text has been
    // written.
    pending_.written(said_);
    if (out_.error() != 0) going_.store(false, std::memory_order_relaxed);
}

int RunReporter::run_finished(std::size_t filtered_out, std::chrono::nanoseconds elapsed) {
    const std::scoped_lock lock(mutex_);
    const PendingResults::Writer writer;
    say_all_queued();
    RunTotals totals = totals_;
    totals.rounds = rounds_;
    totals.filtered_out = filtered_out;
    totals.elapsed = elapsed;
    form_->run_finished(totals);
    write_out();
    std::error_code results_error;
    if (results_console_) {
        results_console_->flush();
        // commit is called only when every write to the results file succeeded; otherwise the
        // first write error is what gets reported.
        results_error = results_writer_->error() != 0
                            ? std::error_code(results_writer_->error(), std::generic_category())
                            : results_file_->commit();
    }
    // Errors are reported in order: console, then log, then results file. Only the first is
    // reported, though all were flushed or committed above.
    if (out_.error() != 0) return io_failure(Writing::results, {out_.error(), std::generic_category()});
    if (log_ && log_->error() != 0) {
        return io_failure(Writing::log, {log_->error(), std::generic_category()}, log_path_);
    }
    if (results_error) return io_failure(Writing::results_file, results_error, results_path_);
    // A run with no write error exits with failure_status when any case failed, else 0.
    return totals.failed > 0 ? failure_status : 0;
}

}  // namespace testkit::detail
