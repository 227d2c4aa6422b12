#include "testkit/internal/case_runner.hpp"

#include <cxxabi.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <system_error>
#include <typeinfo>
#include <utility>

#include "testkit/check.hpp"
#include "testkit/context.hpp"
#include "testkit/internal/backtrace.hpp"
#include "testkit/internal/exit_guard.hpp"
#include "testkit/internal/isolation.hpp"
#include "testkit/internal/sections.hpp"
#include "utf8/internal/utf8.hpp"

namespace testkit::detail {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t thread_name_limit = 15;  // bytes the OS keeps

// A check's position with its own copy of the file name.
CheckPosition check_position(SourcePosition where) { return {std::string(where.file), where.line, where.column}; }

// Inside a catch handler, for an exception that is no skip: the failure
// it is.
Failure caught(Messages messages) {
    try {
        throw;
    } catch (const CaseFailure& failure) {
        return check_failed(failure, messages);
    } catch (const StageFailed& stage) {
        // What the fixture's step threw, said to be the step's.
        Failure cause = [&] {
            try {
                std::rethrow_exception(stage.cause);
            } catch (...) {
                return caught(messages);
            }
        }();
        const std::string_view step = stage.stage == StageFailed::Stage::set_up ? "set-up" : "tear-down";
        if (auto* check = std::get_if<CheckFailed>(&cause)) {
            check->message = "in the fixture's " + std::string(step) + ": " + check->message;
        } else if (auto* threw = std::get_if<Threw>(&cause)) {
            threw->description = "in the fixture's " + std::string(step) + ": " + threw->description;
        }
        return cause;
    } catch (...) {
        auto record = take_escape_record();
        std::optional<CheckPosition> last_check;
        if (record.last_check) last_check = check_position(*record.last_check);
        return Threw{thrown_description(), std::move(last_check), std::move(record.notes)};
    }
}

// What calling the case's function gave: its failure or its skip, if any.
struct Invoked {
    std::optional<Failure> failure;
    std::optional<std::string> skipped;
};

void call_function(const CaseEntry& entry, int& status) {
    if (entry.table != nullptr) {
        if (entry.row != CaseEntry::all_rows) {
            entry.table->run(entry.row);
            return;
        }
        // The table's own entry, as a fixed registry holds it: every row.
        for (std::size_t row = 0; row < entry.table->count(); ++row) entry.table->run(row);
    } else if (const auto* plain = std::get_if<void (*)()>(&entry.run)) {
        (*plain)();
    } else {
        status = std::get<int (*)()>(entry.run)();
    }
}

// One run of the case from the top, entering the sections on the way to
// `leaf`: a run that never gets there has tested nothing of the leaf's.
void call_for_leaf(const CaseEntry& entry, const SectionRecord& leaf, int& status) {
    const SectionRun run(leaf);
    call_function(entry, status);
    if (!run.reached()) {
        record_failure("section '" + section_path(leaf, " / ") + "' was not reached in its run",
                       {leaf.source, leaf.line, leaf.first_column});
    }
}

void call(const CaseEntry& entry, int& status) {
    if (entry.section != nullptr) {
        call_for_leaf(entry, *entry.section, status);
        return;
    }
    const auto leaves = section_leaves(entry);
    if (leaves.empty()) {
        call_function(entry, status);
        return;
    }
    // The case's own entry, as a fixed registry holds it: every leaf in
    // turn, each failure naming its leaf; a fatal check ends only its
    // leaf's run.
    for (const auto* leaf : leaves) {
        const LazyNote note([leaf] { return "in section " + section_path(*leaf, " / "); });
        try {
            call_for_leaf(entry, *leaf, status);
        } catch (CaseFailure& failure) {
            auto* const sink = current_check_context().sink;
            if (sink == nullptr) throw;
            sink->add(std::move(failure));
        }
        if (status != 0) return;
    }
}

Invoked invoke(const CaseEntry& entry, Messages messages) {
    try {
        int status = 0;
        call(entry, status);
        if (status == 0) return {};
        return {ReturnedStatus{status}, std::nullopt};
    } catch (const CaseSkipped& skip) {
        return {std::nullopt, skip.reason()};
    } catch (...) {
        // A thread that ends itself (pthread_exit, cancellation) unwinds with
        // no C++ exception, which must go on. It is told by having no
        // exception_ptr: a handler of abi::__forced_unwind& would bind its
        // reference to null, which the undefined-behaviour sanitizer refuses.
        if (!std::current_exception()) throw;
        return {caught(messages), std::nullopt};
    }
}

void end_naming(void* named) noexcept { static_cast<std::optional<CaseNamed>*>(named)->reset(); }

// Values under this key are destroyed when their thread ends, after its
// thread_local objects; exit() destroys the thread_local objects of the
// thread that calls it, but not these values.
std::optional<pthread_key_t> naming_key() noexcept {
    static const std::optional<pthread_key_t> key = []() -> std::optional<pthread_key_t> {
        pthread_key_t made{};
        if (pthread_key_create(&made, &end_naming) != 0) return std::nullopt;
        return made;
    }();
    return key;
}

// Settles what the case gave when it goes, however the case ends: a case
// that ends its own thread unwinds through here without returning.
class Settled {
public:
    Settled(CaseRun& run, const CaseEntry& entry, FailureSink& sink) noexcept
        : run_(run), entry_(entry), sink_(sink), started_(Clock::now()) {}
    ~Settled() {
        run_.elapsed = Clock::now() - started_;
        auto& failures = run_.failures;
        if (!returned_) failures.ending = EndedItsThread{};
        for (const auto& check : sink_.take()) failures.checks.push_back(check_failed(check, sink_.messages()));
        // Asked only when a report will name it: one system call less per case.
        if (failures.any()) failures.thread_id = this_thread_id();
        // A case that failed a check before it skipped itself failed.
        if (run_.skipped && failures.any()) run_.skipped.reset();
        if (run_.skipped) {
            run_.failed = false;  // neither passed nor failed, expected to or not
        } else if (!entry_.expects_failure) {
            run_.failed = failures.any();
        } else if (failures.any()) {
            run_.failed = false;  // its report is still shown as any other
        } else {
            run_.failed = true;
            failures.ending = DidNotFail{};
        }
    }
    Settled(const Settled&) = delete;
    Settled& operator=(const Settled&) = delete;

    void returned(Invoked invoked) noexcept {
        run_.failures.ending = std::move(invoked.failure);
        run_.skipped = std::move(invoked.skipped);
        returned_ = true;
    }

private:
    CaseRun& run_;
    const CaseEntry& entry_;
    FailureSink& sink_;
    Clock::time_point started_;
    bool returned_ = false;
};

// Words each recorded failure as the report shows it, for the reports of a
// case that ends the process, which may be written where nothing can be
// allocated (a crash's signal handler).
class WordedForEnds final : public FailureListener {
public:
    WordedForEnds(const CaseEntry& entry, RecordedReports& reports) noexcept : entry_(entry), reports_(reports) {}
    void recorded(const CheckFailed& check, int thread_id) override {
        reports_.add(failure_report(entry_, thread_id, check, {}));
    }

private:
    const CaseEntry& entry_;
    RecordedReports& reports_;
};

}  // namespace

CheckFailed check_failed(const CaseFailure& failure, Messages messages) {
    const auto frames = failure.frames();
    std::string message = failure.message();
    if (messages == Messages::standard && !failure.details().empty()) message += "\n" + failure.details();
    return CheckFailed{std::move(message), check_position(failure.position()),
                       std::vector<void*>(frames.begin(), frames.end()), failure.notes()};
}

int this_thread_id() noexcept {
    thread_local const int id = static_cast<int>(::gettid());
    return id;
}

void FailureSink::add(CaseFailure failure) {
    const std::scoped_lock lock(mutex_);
    if (listener_ != nullptr) listener_->recorded(check_failed(failure, messages_), this_thread_id());
    failures_.push_back(std::move(failure));
}

std::vector<CaseFailure> FailureSink::take() {
    const std::scoped_lock lock(mutex_);
    return std::exchange(failures_, {});
}

void run_case(CaseRun& run, std::optional<CaseNamed>& named, const CaseEntry& entry, const CaseContext& context,
              std::size_t slot) {
    pthread_setname_np(pthread_self(), thread_name_for(entry.name).c_str());
    if (context.isolation != nullptr) {
        run = run_in_child(entry, *context.isolation);
        return;
    }
    if (entry.expected_end && context.own_process != nullptr) {
        run = run_in_child(entry, *context.own_process);
        return;
    }
    // Named until the thread is gone: a destructor of a thread_local of the
    // case's that crashes or ends the process is still the case's. Without
    // a key to hold it, the naming ends with the case.
    named.emplace(entry, context, slot);
    const auto key = naming_key();
    const bool held = key && pthread_setspecific(*key, &named) == 0;
    struct EndsHere {
        std::optional<CaseNamed>* named;
        ~EndsHere() {
            if (named != nullptr) named->reset();
        }
    } const ends_here{held ? nullptr : &named};
    // The streams as the run found them, buffers too, on every way out of
    // the case: a failed check skips the case's own putting back, and a
    // buffer of the case's left in a stream is gone with the case.
    const StreamStates::CaseScope streams_as_found(context.streams);
    std::optional<CaptureRouter::Scope> capture;
    if (context.router != nullptr) capture.emplace(*context.router, run.output);
    // Where the case's non-fatal checks, on any of its threads, record
    // their failures; each is also worded at once, or sent on by a child
    // process, for a case that goes on to end the process.
    WordedForEnds worded(entry, named->reports());
    FailureSink sink(context.recorded_failures != nullptr ? context.recorded_failures : &worded, context.messages);
    Settled settled(run, entry, sink);
    const CheckScope checks({.sink = &sink, .inherited_notes = nullptr});
    start_escape_record();
    settled.returned(invoke(entry, context.messages));
}

void Mailbox::post(std::size_t slot) {
    {
        const std::scoped_lock lock(mutex_);
        slots_.push_back(slot);
    }
    posted_.notify_one();
}

std::vector<std::size_t> Mailbox::collect(std::optional<Clock::time_point> deadline) {
    std::unique_lock lock(mutex_);
    const auto any = [this] { return !slots_.empty(); };
    if (deadline) {
        posted_.wait_until(lock, *deadline, any);
    } else {
        posted_.wait(lock, any);
    }
    return std::exchange(slots_, {});
}

bool Mailbox::empty() {
    const std::scoped_lock lock(mutex_);
    return slots_.empty();
}

ThreadStack::~ThreadStack() {
    if (mapping_ != nullptr) ::munmap(mapping_, guard_size_ + stack_size_);
}

void ThreadStack::lend(pthread_attr_t& attributes) {
    if (mapping_ == nullptr) {
        // What glibc would give: the size from RLIMIT_STACK (or its own
        // default when that has no limit) and its guard.
        std::size_t stack_size = std::size_t{8} << 20;
        std::size_t guard_size = 0;
        pthread_attr_t defaults;
        if (pthread_getattr_default_np(&defaults) == 0) {
            pthread_attr_getstacksize(&defaults, &stack_size);
            pthread_attr_getguardsize(&defaults, &guard_size);
            pthread_attr_destroy(&defaults);
        }
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const auto whole_pages = [page](std::size_t size) { return (size + page - 1) / page * page; };
        stack_size = whole_pages(stack_size);
        guard_size = std::max(whole_pages(guard_size), page);  // an overflow must fault, as it is reported
        void* mapping = ::mmap(nullptr, guard_size + stack_size, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (mapping == MAP_FAILED) throw std::system_error(errno, std::generic_category(), "cannot start a thread");
        if (::mprotect(mapping, guard_size, PROT_NONE) != 0) {
            const int error = errno;
            ::munmap(mapping, guard_size + stack_size);
            throw std::system_error(error, std::generic_category(), "cannot start a thread");
        }
        mapping_ = mapping;
        guard_size_ = guard_size;
        stack_size_ = stack_size;
    }
    pthread_attr_setstack(&attributes, static_cast<char*>(mapping_) + guard_size_, stack_size_);
}

CaseThread::~CaseThread() {
    if (thread_) pthread_join(*thread_, nullptr);
}

void CaseThread::start(const CaseEntry& entry, const CaseContext& context, Mailbox* mailbox, std::size_t slot) {
    entry_ = &entry;
    context_ = &context;
    mailbox_ = mailbox;
    slot_ = slot;
    run_ = CaseRun();
    thread_ = stack_.start(&CaseThread::thread_main, this, context.signal_mask);
}

pthread_t ThreadStack::start(void* (*main)(void*), void* argument, const sigset_t& signal_mask) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    try {
        lend(attributes);
    } catch (...) {
        pthread_attr_destroy(&attributes);
        throw;
    }
    pthread_attr_setsigmask_np(&attributes, &signal_mask);
    pthread_t thread{};
    const int error = pthread_create(&thread, &attributes, main, argument);
    pthread_attr_destroy(&attributes);
    if (error != 0) throw std::system_error(error, std::generic_category(), "cannot start a thread");
    return thread;
}

CaseRun CaseThread::join() {
    if (thread_) pthread_join(*std::exchange(thread_, std::nullopt), nullptr);
    return std::move(run_);
}

void* CaseThread::thread_main(void* self) {
    auto& thread = *static_cast<CaseThread*>(self);
    // The run hears of the case however its thread ends, also when the case
    // ends the thread itself (the unwinding passes through here).
    struct Posted {
        CaseThread& thread;
        ~Posted() {
            if (thread.context_->pending != nullptr) thread.context_->pending->case_over();
            if (thread.mailbox_ != nullptr) thread.mailbox_->post(thread.slot_);
        }
    } const posted{thread};
    try {
        run_case(thread.run_, thread.named_, *thread.entry_, *thread.context_, thread.slot_);
    } catch (const std::exception& error) {
        thread.run_ = CaseRun();
        thread.run_.failed = true;
        thread.run_.failures.ending = NotRun{error.what()};
    }
    return nullptr;
}

std::string thread_name_for(std::string_view case_name) {
    if (case_name.size() <= thread_name_limit) return std::string(case_name);
    // The cut never falls inside a character.
    return std::string(case_name.substr(0, vesk::utf8::sequence_start(case_name, thread_name_limit)));
}

}  // namespace testkit::detail
