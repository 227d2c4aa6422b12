#include "testkit/internal/isolation.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <system_error>
#include <utility>

#include "testkit/internal/capture.hpp"
#include "testkit/internal/case_runner.hpp"
#include "testkit/internal/crash_guard.hpp"
#include "testkit/internal/exit_guard.hpp"
#include "testkit/internal/options.hpp"
#include "testkit/internal/output.hpp"
#include "testkit/internal/overloaded.hpp"
#include "testkit/internal/runner.hpp"

extern char** environ;

namespace testkit::detail {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int child_result_target = 3;  // the descriptor the child is given its result channel on
// The child moves its channel up here (or to the first free descriptor
// above), out of the way of the low descriptors a case opens and closes.
constexpr int child_result_floor = 100;
// Without a pidfd, how often the parent looks whether its child has ended.
constexpr int end_check_ms = 20;
// Once the child has ended: enough reads for the fullest pipe (1 MiB).
constexpr int last_reads = 16;

[[noreturn]] void throw_errno(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

struct Pipe {
    OwnedFd read;
    OwnedFd write;
};

// Both ends close on exec, so that no other child keeps a pipe open; the
// child's own ends are duplicated to their places by the spawn. The parent
// reads without blocking: once the child has ended, what it wrote is read
// up to what is there, since a process it left may still hold the pipe.
Pipe make_pipe() {
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) throw_errno("cannot make a pipe");
    Pipe pipe{OwnedFd(ends[0]), OwnedFd(ends[1])};
    if (::fcntl(pipe.read.get(), F_SETFL, O_NONBLOCK) != 0) throw_errno("cannot set up a pipe");
    // Above the descriptors the child's are moved to, so that none is its own target.
    const int high = ::fcntl(pipe.write.get(), F_DUPFD_CLOEXEC, 10);
    if (high < 0) throw_errno("cannot move a pipe");
    pipe.write = OwnedFd(high);
    return pipe;
}

// The parts of a CaseRun in a form the parent reads back: numbers and
// length-prefixed texts, one per line. Nothing else crosses: an address
// means nothing in another process. A failed check's stack crosses resolved
// to its functions, files and lines when `with_trace`, else not at all.
class Writer {
public:
    explicit Writer(bool with_trace) noexcept : with_trace_(with_trace) {}
    [[nodiscard]] bool with_trace() const noexcept { return with_trace_; }
    void number(std::intmax_t value) { text_ += std::to_string(value) + "\n"; }
    void text(std::string_view value) {
        number(static_cast<std::intmax_t>(value.size()));
        text_ += std::string(value) + "\n";
    }
    [[nodiscard]] std::string take() { return std::move(text_); }

private:
    bool with_trace_;
    std::string text_;
};

class Reader {
public:
    explicit Reader(std::string_view text) : rest_(text) {}
    template <class Number>
    bool number(Number& value) {
        const auto end = rest_.find('\n');
        if (end == rest_.npos) return false;
        const auto [stop, error] = std::from_chars(rest_.data(), rest_.data() + end, value);
        if (error != std::errc{} || stop != rest_.data() + end) return false;
        rest_.remove_prefix(end + 1);
        return true;
    }
    bool text(std::string& value) {
        std::size_t size = 0;
        if (!number(size) || rest_.size() < size + 1 || rest_[size] != '\n') return false;
        value = std::string(rest_.substr(0, size));
        rest_.remove_prefix(size + 1);
        return true;
    }
    // An enumerator from `Enum{0}` to `last`.
    template <class Enum>
    bool choice(Enum& value, Enum last) {
        int number_read = 0;
        if (!number(number_read) || number_read < 0 || number_read > static_cast<int>(last)) return false;
        value = static_cast<Enum>(number_read);
        return true;
    }
    [[nodiscard]] bool at_end() const noexcept { return rest_.empty(); }

private:
    std::string_view rest_;
};

// What a child writes to its parent: each failure of a non-fatal check as it
// is recorded, so that the parent has it even if the case then ends the
// process, and once the case is over its result.
enum class Message : int { recorded = 1, result = 2 };

// Reads what is there, in at most `most_reads` reads; false once the pipe
// has ended or failed.
bool read_available(int fd, std::string& into, int most_reads) {
    std::array<char, 65536> buffer{};
    for (int reads = 0; reads < most_reads; ++reads) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got > 0) {
            into.append(buffer.data(), static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        return got < 0 && errno == EAGAIN;
    }
    return true;
}

// The identity of the open file behind a descriptor, to tell whether it is
// still the one it was.
std::optional<std::pair<dev_t, ino_t>> identity(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return std::nullopt;
    return std::pair{status.st_dev, status.st_ino};
}

// A started child: killed with its process group and reaped if it is still
// there when this goes (when waiting for it failed).
class Child {
public:
    // The system call itself: the C library's wrapper is newer than some
    // systems the harness runs on.
    explicit Child(pid_t pid) noexcept : pid_(pid), pidfd_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {}
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (!reaped_) {
            stop();
            static_cast<void>(reap());
        }
    }

    // Where poll sees the child end; -1 without pidfds (then ask ended()).
    [[nodiscard]] int pidfd() const noexcept { return pidfd_.get(); }

    // Whether the child has ended; it stays a zombie, so that its process
    // group cannot be taken by another before stop().
    [[nodiscard]] bool ended() const noexcept {
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
            if (errno != EINTR) return true;  // nothing to wait for
        }
        return info.si_pid != 0;
    }

    // Kills the child's process group: the child and whatever it started.
    void stop() const noexcept { ::kill(-pid_, SIGKILL); }

    // Waits for the child to end; its wait status.
    int reap() noexcept {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        reaped_ = true;
        return status;
    }

private:
    pid_t pid_;
    OwnedFd pidfd_;
    bool reaped_ = false;
};

}  // namespace

std::optional<ResultChannel> child_result_channel(std::string_view arg) {
    if (!arg.starts_with(child_marker)) return std::nullopt;
    arg.remove_prefix(child_marker.size());
    const auto colon = arg.find(':');
    if (colon == arg.npos) return std::nullopt;
    ResultChannel channel;
    const auto [stop, error] = std::from_chars(arg.data(), arg.data() + colon, channel.fd);
    if (error != std::errc{} || stop != arg.data() + colon || channel.fd < 0) return std::nullopt;
    channel.path = std::string(arg.substr(colon + 1));
    return channel;
}

namespace {

// The notes of a failure, in order.
void put_notes(Writer& out, const std::vector<std::string>& notes) {
    out.number(static_cast<std::intmax_t>(notes.size()));
    for (const auto& note : notes) out.text(note);
}

bool get_notes(Reader& in, std::vector<std::string>& notes) {
    std::size_t count = 0;
    if (!in.number(count)) return false;
    for (std::size_t i = 0; i < count; ++i) {
        std::string note;
        if (!in.text(note)) return false;
        notes.push_back(std::move(note));
    }
    return true;
}

void put_position(Writer& out, const CheckPosition& where) {
    out.text(where.file);
    out.number(where.line);
    out.number(where.column);
}

bool get_position(Reader& in, CheckPosition& where) {
    return in.text(where.file) && in.number(where.line) && in.number(where.column);
}

// Each kind of failure, written and read back field by field. Every
// alternative of Failure needs both, or put() and get() of a Failure do not
// compile.
void put(Writer& out, const CheckFailed& check) {
    out.text(check.message);
    put_position(out, check.where);
    std::vector<Frame> frames;
    if (out.with_trace()) {
        frames = std::visit(Overloaded{
                                [](const std::vector<void*>& addresses) { return resolved(addresses); },
                                [](const std::vector<Frame>& known) { return known; },
                            },
                            check.frames);
    }
    out.number(static_cast<std::intmax_t>(frames.size()));
    for (const auto& frame : frames) {
        out.text(frame.function);
        out.text(frame.file);
        out.number(frame.line);
        out.number(frame.harness ? 1 : 0);
    }
    put_notes(out, check.notes);
}

bool get(Reader& in, CheckFailed& check) {
    std::size_t count = 0;
    if (!in.text(check.message) || !get_position(in, check.where) || !in.number(count)) return false;
    std::vector<Frame> frames;
    for (std::size_t i = 0; i < count; ++i) {
        Frame frame;
        int harness = 0;
        if (!in.text(frame.function) || !in.text(frame.file) || !in.number(frame.line) || !in.number(harness)) {
            return false;
        }
        frame.harness = harness != 0;
        frames.push_back(std::move(frame));
    }
    check.frames = std::move(frames);
    return get_notes(in, check.notes);
}

void put(Writer& out, const Threw& threw) {
    out.text(threw.description);
    out.number(threw.last_check ? 1 : 0);
    if (threw.last_check) put_position(out, *threw.last_check);
    put_notes(out, threw.notes);
}

bool get(Reader& in, Threw& threw) {
    int with_check = 0;
    if (!in.text(threw.description) || !in.number(with_check)) return false;
    if (with_check != 0) {
        CheckPosition where;
        if (!get_position(in, where)) return false;
        threw.last_check = std::move(where);
    }
    return get_notes(in, threw.notes);
}

void put(Writer& out, const ReturnedStatus& returned) { out.number(returned.status); }
bool get(Reader& in, ReturnedStatus& returned) { return in.number(returned.status); }

void put(Writer& /*out*/, const DidNotFail& /*failure*/) {}
bool get(Reader& /*in*/, DidNotFail& /*failure*/) { return true; }

void put(Writer& out, const NotRun& not_run) { out.text(not_run.reason); }
bool get(Reader& in, NotRun& not_run) { return in.text(not_run.reason); }

void put(Writer& out, const ProcessEnded& ended) {
    out.number(static_cast<int>(ended.how));
    out.number(ended.value);
}
bool get(Reader& in, ProcessEnded& ended) {
    return in.choice(ended.how, ProcessEnded::How::timeout) && in.number(ended.value);
}

void put(Writer& /*out*/, const EndedItsThread& /*failure*/) {}
bool get(Reader& /*in*/, EndedItsThread& /*failure*/) { return true; }

void put(Writer& out, const WrongEnd& wrong) {
    out.number(static_cast<int>(wrong.expected.how));
    out.number(wrong.expected.value);
    out.number(wrong.actual ? 1 : 0);
    if (wrong.actual) put(out, *wrong.actual);
}
bool get(Reader& in, WrongEnd& wrong) {
    bool has_actual = false;
    if (!in.choice(wrong.expected.how, ExpectedEnd::How::signal) || !in.number(wrong.expected.value) ||
        !in.choice(has_actual, true)) {
        return false;
    }
    if (!has_actual) return true;
    wrong.actual.emplace();
    return get(in, *wrong.actual);
}

// A failure as its alternative, counted from 1 (0 for none), and its fields.
void put(Writer& out, const std::optional<Failure>& failure) {
    out.number(failure ? static_cast<std::intmax_t>(failure->index()) + 1 : 0);
    if (failure) std::visit([&out](const auto& alternative) { put(out, alternative); }, *failure);
}

template <std::size_t... Index>
bool get_alternative(Reader& in, std::size_t index, Failure& failure, std::index_sequence<Index...> /*all*/) {
    const auto get_one = [&]<std::size_t Chosen>(std::integral_constant<std::size_t, Chosen> /*chosen*/) {
        return get(in, failure.emplace<Chosen>());
    };
    return ((index == Index && get_one(std::integral_constant<std::size_t, Index>{})) || ...);
}

bool get(Reader& in, std::optional<Failure>& failure) {
    std::size_t kind = 0;
    if (!in.number(kind)) return false;
    if (kind == 0) return true;
    constexpr std::size_t kinds = std::variant_size_v<Failure>;
    if (kind > kinds) return false;
    return get_alternative(in, kind - 1, failure.emplace(), std::make_index_sequence<kinds>{});
}

}  // namespace

std::string encoded(const CaseRun& run, bool with_trace) {
    Writer out(with_trace);
    const auto& failures = run.failures;
    out.number(static_cast<int>(Message::result));
    out.number(run.failed ? 1 : 0);
    out.number(failures.thread_id);
    out.number(static_cast<std::intmax_t>(run.elapsed.count()));
    put(out, failures.ending);
    out.number(run.skipped ? 1 : 0);
    if (run.skipped) out.text(*run.skipped);
    return out.take();
}

std::string encoded(const CheckFailed& check, int thread_id, bool with_trace) {
    Writer out(with_trace);
    out.number(static_cast<int>(Message::recorded));
    out.number(thread_id);
    put(out, check);
    return out.take();
}

ChildReport decoded(std::string_view text) {
    Reader in(text);
    ChildReport report;
    // A message cut short (the child ended as it wrote) ends what is read.
    while (!in.at_end()) {
        Message message{};
        if (!in.choice(message, Message::result) || message == Message{}) break;
        if (message == Message::recorded) {
            int thread_id = 0;
            CheckFailed check;
            if (!in.number(thread_id) || !get(in, check)) break;
            if (report.recorded.empty()) report.thread_id = thread_id;
            report.recorded.push_back(std::move(check));
            continue;
        }
        CaseRun run;
        auto& failures = run.failures;
        int failed = 0;
        std::int64_t elapsed = 0;
        bool skipped = false;
        if (!in.number(failed) || !in.number(failures.thread_id) || !in.number(elapsed) || !get(in, failures.ending) ||
            !in.choice(skipped, true)) {
            break;
        }
        if (skipped && !in.text(run.skipped.emplace())) break;
        run.failed = failed != 0;
        run.elapsed = std::chrono::nanoseconds(elapsed);
        failures.checks = report.recorded;
        report.result = std::move(run);
        break;
    }
    return report;
}

namespace {

// The child's end of the result channel. A case may close any descriptor,
// the channel's too, or open something else on its number: then the pipe is
// opened again through the parent's /proc entry for it before a message goes.
// A process that the case forks, which inherits the channel, sends nothing.
class ResultSender final : public FailureListener {
public:
    ResultSender(const ResultChannel& channel, bool with_trace) : path_(channel.path), with_trace_(with_trace) {
        // Kept from programs the case starts, and out of its way.
        fd_ = OwnedFd(::fcntl(channel.fd, F_DUPFD_CLOEXEC, child_result_floor));
        if (fd_.get() < 0) fd_ = OwnedFd(::fcntl(channel.fd, F_DUPFD_CLOEXEC, child_result_target + 1));
        if (fd_.get() >= 0) ::close(channel.fd);
        identity_ = identity(fd_.get());
    }

    void recorded(const CheckFailed& check, int thread_id) override {
        static_cast<void>(send(encoded(check, thread_id, with_trace_)));  // a failure shows when the result goes
    }

    [[nodiscard]] bool send(std::string_view message) {
        if (::getpid() != pid_) return false;
        if (!identity_ || identity(fd_.get()) != identity_) {
            fd_.release();  // its number is the case's now, if anything's
            fd_ = OwnedFd(::open(path_.c_str(), O_WRONLY | O_CLOEXEC));
            reopen_error_ = fd_.get() < 0 ? errno : 0;
            identity_ = identity(fd_.get());
            if (fd_.get() < 0) return false;
        }
        return write_whole(fd_.get(), message) == 0;
    }

    // The errno of opening the pipe again, when that failed last.
    [[nodiscard]] int reopen_error() const noexcept { return reopen_error_; }
    [[nodiscard]] const std::string& path() const noexcept { return path_; }

private:
    OwnedFd fd_;
    std::optional<std::pair<dev_t, ino_t>> identity_;
    std::string path_;
    bool with_trace_;
    pid_t pid_ = ::getpid();
    int reopen_error_ = 0;
};

}  // namespace

int run_as_child(std::span<const std::string_view> args, Registry registry, const ResultChannel& channel, int err_fd,
                 Messages messages) {
    const auto say = [err_fd](std::string_view text) { static_cast<void>(write_whole(err_fd, text)); };
    // Ended with the thread that started it, should the run itself end
    // first: the child is in a process group of its own, which a terminal's
    // Ctrl-C does not reach.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    auto parsed = parse_options(args);
    if (const auto* error = std::get_if<OptionError>(&parsed)) {
        say("error: " + error->message + "\n");
        return failure_status;
    }
    const auto& options = std::get<Options>(parsed);
    const Selection selection = select_cases(options, registry);
    if (selection.kept.size() != 1) {
        say("error: a child process must select exactly one case\n");
        return failure_status;
    }
    ResultSender sender(channel, options.backtrace);

    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    StreamStates streams;
    CrashGuard crash_guard(err_fd, 1, options.full_backtrace);
    const CaseContext context{streams, nullptr, mask, &crash_guard, nullptr, nullptr, nullptr, &sender, messages};
    CaseThread thread;
    thread.start(registry[selection.kept.front()], context, nullptr, 0);
    const CaseRun run = thread.join();
    if (sender.send(encoded(run, options.backtrace))) return 0;
    if (const int error = sender.reopen_error(); error != 0) {
        say("error: the test closed the descriptor of the harness's result channel, and " + sender.path() +
            " could not be opened again: " + std::generic_category().message(error) + "\n");
    }
    return failure_status;
}

CaseRun run_in_child(const CaseEntry& entry, const Isolation& isolation) {
    const auto started = Clock::now();
    Pipe result = make_pipe();
    std::optional<Pipe> out;
    std::optional<Pipe> err;
    if (isolation.capture) {
        out = make_pipe();
        err = make_pipe();
    }

    // The parent's reading end, by a path the child can open again.
    const std::string channel_path = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(result.read.get());
    std::vector<std::string> words{"/proc/self/exe",
                                   std::string(child_marker) + std::to_string(child_result_target) + ":" + channel_path,
                                   "--exact", "--include-ignored", "--nocapture"};
    words.insert(words.end(), isolation.options.begin(), isolation.options.end());
    words.emplace_back("--");
    words.emplace_back(entry.name);
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out ? out->write.get() : isolation.out_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, err ? err->write.get() : isolation.err_fd, 2);
    posix_spawn_file_actions_adddup2(&actions, result.write.get(), child_result_target);
    // A group of its own: what the case starts can be stopped with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::system_error(spawned, std::generic_category(), "cannot start a child process");
    Child child(pid);
    // Only the child holds the writing ends now.
    result.write.reset();
    if (out) out->write.reset();
    if (err) err->write.reset();

    CaseRun run;
    std::string record;
    std::string output;
    struct Source {
        int fd;
        std::string* into;
        bool open;
        // The result pipe ends when the case closes the child's descriptor
        // of it, and begins again when the child opens it anew: then it is
        // read on every turn instead of watched.
        bool reopenable;
    };
    std::vector<Source> sources{{result.read.get(), &record, true, true}};
    if (out) sources.push_back({out->read.get(), &output, true, false});
    if (err) sources.push_back({err->read.get(), &output, true, false});
    const auto read_sources = [&](int most_reads) {
        for (auto& source : sources) {
            if (source.open) {
                source.open = read_available(source.fd, *source.into, most_reads);
            } else if (source.reopenable) {
                static_cast<void>(read_available(source.fd, *source.into, most_reads));
            }
        }
        // Written in arrival order, as the two descriptors would show them.
        if (!output.empty()) run.output.append(std::exchange(output, {}));
    };
    const bool limited = isolation.timeout.has_value();
    const auto deadline = started + isolation.timeout.value_or(std::chrono::seconds(0));
    bool timed_out = false;
    // The case is over when the child ends, not when its pipes do: a process
    // it started may hold them open for ever.
    while (!child.ended()) {
        std::vector<pollfd> watched;
        bool reading_unwatched = false;
        for (const auto& source : sources) {
            if (source.open) watched.push_back({source.fd, POLLIN, 0});
            reading_unwatched = reading_unwatched || (!source.open && source.reopenable);
        }
        if (child.pidfd() >= 0) watched.push_back({child.pidfd(), POLLIN, 0});
        int wait_ms = child.pidfd() >= 0 && !reading_unwatched ? -1 : end_check_ms;
        if (limited && !timed_out) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            const int left_ms = static_cast<int>(std::max<std::int64_t>(0, left.count()));
            wait_ms = wait_ms < 0 ? left_ms : std::min(wait_ms, left_ms);
        }
        if (::poll(watched.data(), watched.size(), wait_ms) < 0 && errno != EINTR) {
            throw_errno("cannot wait for a child process");
        }
        read_sources(1);
        if (limited && !timed_out && Clock::now() >= deadline && !child.ended()) {
            child.stop();
            timed_out = true;
        }
    }
    // Whatever the case left running goes with it.
    child.stop();
    const int status = child.reap();
    // What the child wrote is in the pipes; a process that escaped its group
    // may still be writing, and is not waited for.
    read_sources(last_reads);

    const auto elapsed = Clock::now() - started;
    ChildReport report = decoded(record);
    if (auto& reported = report.result; reported && !timed_out) {
        reported->output = std::move(run.output);
        reported->elapsed = elapsed;
        // A case that must end its process and returned: a failure of its
        // own (or a skip) says more than that it returned.
        if (entry.expected_end && !reported->failures.any() && !reported->skipped) {
            reported->failed = true;
            reported->failures.ending = WrongEnd{*entry.expected_end, std::nullopt};
        }
        return std::move(*reported);
    }
    // The failures it recorded before it ended, which the report shows first.
    run.elapsed = elapsed;
    run.failures.checks = std::move(report.recorded);
    run.failures.thread_id = report.thread_id;
    ProcessEnded ended{ProcessEnded::How::status, 0};
    if (timed_out) {
        ended = ProcessEnded{ProcessEnded::How::timeout, static_cast<int>(isolation.timeout->count())};
    } else if (WIFSIGNALED(status)) {
        ended = ProcessEnded{ProcessEnded::How::signal, WTERMSIG(status)};
    } else {
        ended = ProcessEnded{ProcessEnded::How::status, WEXITSTATUS(status)};
    }
    if (const auto& expected = entry.expected_end; expected && !timed_out) {
        const bool as_expected = expected->how == ExpectedEnd::How::status
                                     ? ended.how == ProcessEnded::How::status && ended.value == expected->value
                                     : ended.how == ProcessEnded::How::signal && ended.value == expected->value;
        if (as_expected) {
            // It ended as it should, but a check failed on the way: that
            // failure is the case's, as in a case that returns.
            run.failed = !run.failures.checks.empty() && !entry.expects_failure;
        } else {
            run.failed = true;
            run.failures.ending = WrongEnd{*expected, ended};
        }
        return run;
    }
    run.failed = true;
    run.failures.ending = ended;
    return run;
}

}  // namespace testkit::detail
