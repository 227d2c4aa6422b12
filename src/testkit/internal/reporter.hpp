// Internal: the one object that says what happens in a run, on every output
// the run has: the console (standard output and error, in the form asked
// for), the lines of --logfile and the junit document of XML_OUTPUT_FILE.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <pthread.h>

#include "testkit/case.hpp"
#include "testkit/internal/case_runner.hpp"
#include "testkit/internal/format.hpp"
#include "testkit/internal/options.hpp"
#include "testkit/internal/output.hpp"
#include "testkit/internal/pending_results.hpp"
#include "testkit/internal/runner.hpp"
#include "testkit/run.hpp"

namespace testkit::detail {

// What the run was writing when a write failed, for the message that says so.
enum class Writing { usage_text, listing, results, log_opening, log, results_file };

// Whether what was said goes out to the descriptors now, or with a later
// flush: before a case starts, it must be out.
enum class Flush { later, now };

// Something that happened in the run, for the reporter to say.
struct RunEvent {
    enum class Kind { started, left_out, finished, still_running };
    Kind kind;
    const CaseEntry* entry;
    CaseRun run = CaseRun();                 // finished: what the case did
    std::chrono::nanoseconds running_for{};  // still_running
};

// A mutex that spins briefly before it sleeps: the queue is held for a push
// or a swap at a time, far less than waking a sleeping thread takes on a
// virtual machine.
class SpinningMutex {
public:
    SpinningMutex() noexcept;
    ~SpinningMutex();
    SpinningMutex(const SpinningMutex&) = delete;
    SpinningMutex& operator=(const SpinningMutex&) = delete;
    void lock() noexcept { pthread_mutex_lock(&mutex_); }
    void unlock() noexcept { pthread_mutex_unlock(&mutex_); }
    bool try_lock() noexcept { return pthread_mutex_trylock(&mutex_) == 0; }

private:
    pthread_mutex_t mutex_;
};

// Owns the run's outputs and says every event of the run on them, from any
// thread: each event under its one lock, so that the forms, the console's
// buffer, the counts and the files see one event at a time whichever
// scheduler and thread hand it over. A scheduler either says an event at once
// (waiting for the lock) or posts it to a queue that whichever thread next
// has the lock says, in order; both keep the order in which events were
// handed over. SIGPIPE is set aside in the process for as long as it lives
// (a SigpipeGuard), so a closed pipe is an error it reports, whichever thread
// writes.
// It keeps count of the results it has not written yet (PendingResults), for
// a crash or an exit to wait for.
//
// Before the run it says the request's errors and the usage text, and lists
// the cases instead of a run.
class RunReporter {
public:
    RunReporter(int out_fd, int err_fd, Messages messages) noexcept;
    ~RunReporter();
    RunReporter(const RunReporter&) = delete;
    RunReporter& operator=(const RunReporter&) = delete;

    // `error: MESSAGE` on standard error, after what standard output holds.
    void error(std::string_view message);
    // `warning: MESSAGE` on standard error, after what standard output holds.
    void warning(std::string_view message);
    // That a write failed, worded for what was written (and the file's path
    // if it was a file's); the run's status.
    int io_failure(Writing writing, std::error_code failure, std::string_view path = {});
    // Refuses a run whose standard output is closed: a file of the run's, or
    // of a case, would take its descriptor. The status that ends the run.
    [[nodiscard]] std::optional<int> refuse_closed_console(Writing writing);
    // The usage text on standard output; the run's status.
    int usage(std::string_view text);

    // Opens the --logfile, when asked for, and makes the console's form; the
    // status that ends the run if the log cannot be opened.
    [[nodiscard]] std::optional<int> open(const Options& options, std::string_view program);
    // Instead of a run: the selected cases; the run's status.
    int list(std::span<const CaseEntry* const> cases);
    // The junit document also goes to XML_OUTPUT_FILE, whatever the console
    // shows, and is there whole or not at all. The status that ends the run
    // if the file cannot be opened.
    [[nodiscard]] std::optional<int> open_results_file(const Options& options, std::string_view program,
                                                       const Environment& environment);

    void run_started(std::size_t case_count, std::optional<std::uint64_t> shuffle_seed);
    // Another round of the selection begins.
    void round_started();
    // Says `event`, after whatever is queued, waiting for the lock if
    // another thread holds it.
    void say(RunEvent event, Flush flush);
    // Queues `event` for whichever thread says what is queued next.
    void post(RunEvent event);
    // Says whatever is queued, unless another thread holds the lock: that one
    // then says it (it looks again after letting go).
    void say_queued(Flush flush);
    // Says whatever is queued and writes everything out, waiting for the lock.
    void flush();
    // Whether the run goes on: neither a failure under --fail-fast nor a
    // failed write of the console has stopped it.
    [[nodiscard]] bool going() const noexcept { return going_.load(std::memory_order_relaxed); }
    [[nodiscard]] std::size_t failed();
    // For the case threads: each tells it when its case is over.
    [[nodiscard]] PendingResults& pending() noexcept { return pending_; }
    // After the last event: the summary, every output complete, and the
    // run's status.
    int run_finished(std::size_t filtered_out, std::chrono::nanoseconds elapsed);

private:
    class BothForms;

    // Under the lock.
    void say_all_queued();
    void say_one(RunEvent event);
    void ignored(const CaseEntry& entry, CaseResult result);
    void finished(const CaseEntry& entry, CaseRun run);
    void write_out();

    const SigpipeGuard sigpipe_guard_;  // before any write
    const Messages messages_;
    FdWriter out_;
    FdWriter err_;
    Console console_;
    std::unique_ptr<Formatter> console_form_;
    std::string log_path_;
    std::optional<OwnedFd> log_file_;
    std::optional<FdWriter> log_;
    std::string results_path_;
    std::optional<ReplacingFile> results_file_;
    std::optional<FdWriter> results_writer_;
    std::optional<Console> results_console_;
    std::unique_ptr<Formatter> results_form_;
    std::unique_ptr<Formatter> both_forms_;
    Formatter* form_ = nullptr;  // every form the run's events go to

    // What the options ask of the results.
    bool capture_ = true;
    bool backtrace_ = false;
    bool full_backtrace_ = false;
    bool fail_fast_ = false;

    // The one lock: the forms, the console, the files, and what follows.
    std::mutex mutex_;
    RunTotals totals_;
    std::optional<std::size_t> rounds_;
    bool hint_given_ = false;
    std::uint64_t said_ = 0;  // results said, in order
    std::vector<RunEvent> saying_;

    SpinningMutex queue_mutex_;
    std::vector<RunEvent> queue_;      // under queue_mutex_
    std::atomic<bool> queued_{false};  // whether queue_ holds any

    std::atomic<bool> going_{true};
    PendingResults pending_;
};

}  // namespace testkit::detail
