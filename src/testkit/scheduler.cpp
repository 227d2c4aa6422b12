// The scheduling step of a run: the planned cases on fresh threads or pooled
// workers, at most one per worker at a time, their events handed to the
// reporter.
#include "testkit/internal/scheduler.hpp"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "testkit/internal/capture.hpp"
#include "testkit/internal/case_runner.hpp"
#include "testkit/internal/crash_guard.hpp"
#include "testkit/internal/exit_guard.hpp"
#include "testkit/internal/isolation.hpp"
#include "testkit/internal/reporter.hpp"
#include "testkit/internal/worker_pool.hpp"

namespace testkit::detail {
namespace {

using Clock = std::chrono::steady_clock;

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

RunEvent start_of(const CaseEntry& entry) { return {RunEvent::Kind::started, &entry}; }
RunEvent leaving_out(const CaseEntry& entry) { return {RunEvent::Kind::left_out, &entry}; }
RunEvent result_of(const CaseEntry& entry, CaseRun run) { return {RunEvent::Kind::finished, &entry, std::move(run)}; }
RunEvent notice_of(const CaseEntry& entry, std::chrono::nanoseconds running_for) {
    return {RunEvent::Kind::still_running, &entry, CaseRun(), running_for};
}

// Starts the planned cases in order, at most one per worker at a time, and
// hands each event to the reporter.
class SuiteRun {
public:
    explicit SuiteRun(const Schedule& schedule)
        : options_(schedule.options),
          registry_(schedule.registry),
          settings_(schedule.settings),
          reporter_(schedule.reporter),
          workers_(worker_count(schedule.options)) {}

    // Returns once every started case has finished.
    void execute(const Plan& plan) {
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
        // Case threads start with the mask the run found: the run changes it
        // nowhere.
        sigset_t signal_mask;
        pthread_sigmask(SIG_BLOCK, nullptr, &signal_mask);
        const CaseContext context{.streams = streams,
                                  .router = router ? &*router : nullptr,
                                  .signal_mask = signal_mask,
                                  .crash_guard = &crash_guard,
                                  .isolation = isolation ? &*isolation : nullptr,
                                  .own_process = &own_process,
                                  .pending = &reporter_.pending(),
                                  .messages = settings_.messages};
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

    // On the pool: the workers take the cases themselves. With several,
    // each posts what happened and says whatever is queued when it finds
    // the reporter free; one that finds it taken goes on to its case instead
    // of waiting, and what it posted is said by the one that has it. With
    // one, each event is said at once, and all is out before its next case
    // starts.
    class PooledJobs final : public PoolJobs {
    public:
        PooledJobs(SuiteRun& run, const Plan& plan, std::size_t slots)
            : run_(run), reporter_(run.reporter_), plan_(plan), alone_(slots == 1), taken_(slots) {}

        const CaseEntry* take(std::size_t slot) override {
            if (alone_) return take_alone();
            // The result before: a failure with --fail-fast stops the run here.
            reporter_.say_queued(Flush::later);
            const CaseEntry* entry = nullptr;
            while (reporter_.going()) {
                const std::size_t index = next_.fetch_add(1, std::memory_order_relaxed);
                if (index >= plan_.order.size()) break;
                const CaseEntry& next = run_.registry_[plan_.order[index]];
                if (run_.leaves_out(next)) {
                    reporter_.post(leaving_out(next));
                    continue;
                }
                taken_[slot].store(&next, std::memory_order_relaxed);
                reporter_.post(start_of(next));
                entry = &next;
                break;
            }
            // Out before a case can hang or end the process.
            reporter_.say_queued(Flush::now);
            return entry;
        }
        void finished(std::size_t slot, CaseRun run) override {
            const CaseEntry& entry = *taken_[slot].load(std::memory_order_relaxed);
            if (alone_) {
                reporter_.say(result_of(entry, std::move(run)), Flush::later);
            } else {
                reporter_.post(result_of(entry, std::move(run)));
            }
        }
        void still_running(std::size_t slot, std::chrono::nanoseconds running_for) override {
            // After its start and whatever else is queued.
            const CaseEntry& entry = *taken_[slot].load(std::memory_order_relaxed);
            reporter_.say(notice_of(entry, running_for), Flush::now);
        }
        void all_finished() override { reporter_.flush(); }

    private:
        // One worker, and the pool's thread only while no worker runs: each
        // says its own.
        const CaseEntry* take_alone() {
            while (reporter_.going()) {
                const std::size_t index = next_.fetch_add(1, std::memory_order_relaxed);
                if (index >= plan_.order.size()) break;
                const CaseEntry& entry = run_.registry_[plan_.order[index]];
                if (run_.leaves_out(entry)) {
                    reporter_.say(leaving_out(entry), Flush::later);
                    continue;
                }
                taken_.front().store(&entry, std::memory_order_relaxed);
                // All said so far is out before the case can hang or end the
                // process.
                reporter_.say(start_of(entry), Flush::now);
                return &entry;
            }
            reporter_.flush();
            return nullptr;
        }

        SuiteRun& run_;
        RunReporter& reporter_;
        const Plan& plan_;
        const bool alone_;  // one worker: nothing is queued
        std::atomic<std::size_t> next_{0};
        // By slot, the case its worker took last: read by the pool's thread
        // for a notice, and for a case that ended its worker once joined.
        std::vector<std::atomic<const CaseEntry*>> taken_;
    };

    void run_pooled(const Plan& plan, const CaseContext& context, std::size_t slot_count) {
        PooledJobs jobs(*this, plan, slot_count);
        WorkerPool pool(slot_count, context, jobs);
        // One worker keeps its result line open: no notice then.
        pool.run(workers_ > 1 ? std::optional(settings_.slow_case_notice) : std::nullopt);
    }

    struct Slot {
        CaseThread thread;
        std::size_t plan_index = 0;
        Clock::time_point started;
        bool noticed = false;
    };

    // On a fresh thread each: this thread starts them, at most one per slot
    // at a time, and says each result as its case finishes.
    void run_fresh(const Plan& plan, const CaseContext& context, std::size_t slot_count) {
        const PendingResults::Writer writer;  // this thread says every result
        Mailbox mailbox;
        // Destroyed (joined) before what the threads use.
        std::vector<Slot> slots(slot_count);

        std::size_t next = 0;
        std::size_t running = 0;
        for (;;) {
            while (reporter_.going() && next < plan.order.size() && running < slots.size()) {
                const std::size_t plan_index = next++;
                const CaseEntry& entry = registry_[plan.order[plan_index]];
                if (leaves_out(entry)) {
                    reporter_.say(leaving_out(entry), Flush::later);
                    continue;
                }
                // All said so far is out before the case can hang or end
                // the process.
                reporter_.say(start_of(entry), Flush::now);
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

            if (workers_ == 1) {
                // The one case: joining it is waiting for it.
                Slot& slot = slots.front();
                CaseRun run = slot.thread.join();
                --running;
                reporter_.say(result_of(registry_[plan.order[slot.plan_index]], std::move(run)), Flush::later);
                continue;
            }
            const auto posted = wait_for_news(mailbox, slots);
            // Said before their threads are joined: a thread may still be in
            // its thread_local objects' destructors, where a case may end the
            // process and wait for the results.
            for (const std::size_t index : posted) {
                Slot& slot = slots[index];
                reporter_.say(result_of(registry_[plan.order[slot.plan_index]], slot.thread.posted_result()),
                              Flush::later);
            }
            for (const std::size_t index : posted) {
                static_cast<void>(slots[index].thread.join());
                --running;
            }
            mention_slow_cases(plan, slots);
        }
    }

    // The slots whose cases have finished.
    std::vector<std::size_t> wait_for_news(Mailbox& mailbox, const std::vector<Slot>& slots) {
        // Results stay in the buffer while more are ready at once.
        if (mailbox.empty()) reporter_.flush();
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
                reporter_.say(notice_of(registry_[plan.order[slot.plan_index]], settings_.slow_case_notice),
                              Flush::later);
            }
        }
    }

    const Options& options_;
    Registry registry_;
    const RunSettings& settings_;
    RunReporter& reporter_;
    std::size_t workers_;
};

}  // namespace

void run_rounds(const Plan& plan, const Schedule& schedule) {
    const Options& options = schedule.options;
    if (!options.repeat && !options.until_fail) {
        SuiteRun(schedule).execute(plan);
        return;
    }
    for (std::size_t round = 0; !options.repeat || round < *options.repeat; ++round) {
        schedule.reporter.round_started();
        SuiteRun(schedule).execute(plan);
        // An empty plan would never fail.
        const bool stop =
            plan.order.empty() || (schedule.reporter.failed() > 0 && (options.until_fail || options.fail_fast));
        if (stop || !schedule.reporter.going()) break;
    }
}

}  // namespace testkit::detail
