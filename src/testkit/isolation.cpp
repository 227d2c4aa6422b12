#include "testkit/isolation.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <system_error>
#include <utility>

#include "testkit/capture.hpp"
#include "testkit/case_runner.hpp"
#include "testkit/crash_guard.hpp"
#include "testkit/options.hpp"
#include "testkit/runner.hpp"

extern char** environ;

namespace testkit::detail {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int child_result_target = 3;  // the descriptor the child writes its result to

[[noreturn]] void throw_errno(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

// A descriptor closed when it goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) noexcept : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~Fd() { reset(); }
    [[nodiscard]] int get() const noexcept { return fd_; }
    void reset() noexcept {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    }

private:
    int fd_ = -1;
};

struct Pipe {
    Fd read;
    Fd write;
};

// Both ends close on exec, so that no other child keeps a pipe open; the
// child's own ends are duplicated to their places by the spawn.
Pipe make_pipe() {
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) throw_errno("cannot make a pipe");
    Pipe pipe{Fd(ends[0]), Fd(ends[1])};
    // Above the descriptors the child's are moved to, so that none is its own target.
    const int high = ::fcntl(pipe.write.get(), F_DUPFD_CLOEXEC, 10);
    if (high < 0) throw_errno("cannot move a pipe");
    pipe.write = Fd(high);
    return pipe;
}

// The parts of a CaseRun in a form the parent reads back: numbers and
// length-prefixed texts, one per line.
class Writer {
public:
    void number(std::intmax_t value) { text_ += std::to_string(value) + "\n"; }
    void address(const void* pointer) { text_ += std::to_string(reinterpret_cast<std::uintptr_t>(pointer)) + "\n"; }
    void text(std::string_view value) {
        number(static_cast<std::intmax_t>(value.size()));
        text_ += std::string(value) + "\n";
    }
    [[nodiscard]] std::string take() { return std::move(text_); }

private:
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

private:
    std::string_view rest_;
};

enum class Kind : int { none, check, threw, status, did_not_fail, not_run, ended_its_thread };

// Addresses in the child's image (return addresses, a check's file name)
// mean the same place in the parent's after moving by the difference of
// where the one executable was loaded in each.
std::uintptr_t image_anchor() { return reinterpret_cast<std::uintptr_t>(&image_anchor); }

void read_all_ready(int fd, std::string& into, bool& open) {
    std::array<char, 65536> buffer{};
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got > 0) {
        into.append(buffer.data(), static_cast<std::size_t>(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        open = false;
    }
}

}  // namespace

std::optional<int> child_result_fd(std::string_view arg) {
    if (!arg.starts_with(child_marker)) return std::nullopt;
    arg.remove_prefix(child_marker.size());
    int fd = -1;
    const auto [stop, error] = std::from_chars(arg.data(), arg.data() + arg.size(), fd);
    if (error != std::errc{} || stop != arg.data() + arg.size() || fd < 0) return std::nullopt;
    return fd;
}

std::string encoded(const CaseRun& run) {
    Writer out;
    out.address(reinterpret_cast<const void*>(image_anchor()));
    out.number(run.failed ? 1 : 0);
    out.number(run.thread_id);
    out.number(static_cast<std::intmax_t>(run.elapsed.count()));
    if (!run.failure) {
        out.number(static_cast<int>(Kind::none));
    } else if (const auto* check = std::get_if<CheckFailed>(&*run.failure)) {
        out.number(static_cast<int>(Kind::check));
        out.text(check->message);
        out.address(check->where.file.data());
        out.number(static_cast<std::intmax_t>(check->where.file.size()));
        out.number(check->where.line);
        out.number(check->where.column);
        out.number(static_cast<std::intmax_t>(check->frames.size()));
        for (void* frame : check->frames) out.address(frame);
    } else if (const auto* threw = std::get_if<Threw>(&*run.failure)) {
        out.number(static_cast<int>(Kind::threw));
        out.text(threw->description);
    } else if (const auto* returned = std::get_if<ReturnedStatus>(&*run.failure)) {
        out.number(static_cast<int>(Kind::status));
        out.number(returned->status);
    } else if (std::holds_alternative<DidNotFail>(*run.failure)) {
        out.number(static_cast<int>(Kind::did_not_fail));
    } else if (const auto* not_run = std::get_if<NotRun>(&*run.failure)) {
        out.number(static_cast<int>(Kind::not_run));
        out.text(not_run->reason);
    } else if (std::holds_alternative<EndedItsThread>(*run.failure)) {
        out.number(static_cast<int>(Kind::ended_its_thread));
    }
    return out.take();
}

std::optional<CaseRun> decoded(std::string_view text) {
    Reader in(text);
    CaseRun run;
    std::uintptr_t anchor = 0;
    int failed = 0;
    std::int64_t elapsed = 0;
    int kind = 0;
    if (!in.number(anchor) || !in.number(failed) || !in.number(run.thread_id) || !in.number(elapsed) ||
        !in.number(kind)) {
        return std::nullopt;
    }
    const auto here = [offset = image_anchor() - anchor](std::uintptr_t there) { return there + offset; };
    run.failed = failed != 0;
    run.elapsed = std::chrono::nanoseconds(elapsed);
    switch (static_cast<Kind>(kind)) {
        case Kind::none:
            break;
        case Kind::check: {
            CheckFailed check;
            std::uintptr_t file = 0;
            std::size_t file_size = 0;
            std::size_t frames = 0;
            if (!in.text(check.message) || !in.number(file) || !in.number(file_size) || !in.number(check.where.line) ||
                !in.number(check.where.column) || !in.number(frames)) {
                return std::nullopt;
            }
            check.where.file = std::string_view(reinterpret_cast<const char*>(here(file)), file_size);
            for (std::size_t i = 0; i < frames; ++i) {
                std::uintptr_t frame = 0;
                if (!in.number(frame)) return std::nullopt;
                check.frames.push_back(reinterpret_cast<void*>(here(frame)));
            }
            run.failure = std::move(check);
            break;
        }
        case Kind::threw: {
            Threw threw;
            if (!in.text(threw.description)) return std::nullopt;
            run.failure = std::move(threw);
            break;
        }
        case Kind::status: {
            ReturnedStatus returned{0};
            if (!in.number(returned.status)) return std::nullopt;
            run.failure = returned;
            break;
        }
        case Kind::did_not_fail:
            run.failure = DidNotFail{};
            break;
        case Kind::not_run: {
            NotRun not_run;
            if (!in.text(not_run.reason)) return std::nullopt;
            run.failure = std::move(not_run);
            break;
        }
        case Kind::ended_its_thread:
            run.failure = EndedItsThread{};
            break;
        default:
            return std::nullopt;
    }
    return run;
}

int run_as_child(std::span<const std::string_view> args, Registry registry, int result_fd, int err_fd) {
    constexpr int failure_status = 101;
    const auto say = [err_fd](std::string_view text) { static_cast<void>(::write(err_fd, text.data(), text.size())); };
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
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    StreamStates streams;
    CrashGuard crash_guard(err_fd, 1, options.full_backtrace);
    const CaseContext context{streams, nullptr, mask, &crash_guard, nullptr};
    CaseThread thread;
    thread.start(registry[selection.kept.front()], context, nullptr, 0);
    const CaseRun run = thread.join();
    std::string record = encoded(run);
    std::string_view rest = record;
    while (!rest.empty()) {
        const ssize_t written = ::write(result_fd, rest.data(), rest.size());
        if (written <= 0) return failure_status;
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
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

    std::vector<std::string> words{"/proc/self/exe", std::string(child_marker) + std::to_string(child_result_target),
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
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::system_error(spawned, std::generic_category(), "cannot start a child process");
    // Only the child holds the writing ends now: each pipe ends when it does.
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
    };
    std::vector<Source> sources{{result.read.get(), &record, true}};
    if (out) sources.push_back({out->read.get(), &output, true});
    if (err) sources.push_back({err->read.get(), &output, true});
    const bool limited = isolation.timeout.has_value();
    const auto deadline = started + isolation.timeout.value_or(std::chrono::seconds(0));
    bool timed_out = false;
    for (;;) {
        std::vector<pollfd> watched;
        for (const auto& source : sources) {
            if (source.open) watched.push_back({source.fd, POLLIN, 0});
        }
        if (watched.empty()) break;
        int wait_ms = -1;
        if (limited && !timed_out) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            wait_ms = static_cast<int>(std::max<std::int64_t>(0, left.count()));
        }
        const int ready = ::poll(watched.data(), watched.size(), wait_ms);
        if (ready < 0 && errno != EINTR) throw_errno("cannot wait for a child process");
        if (ready == 0 && limited && !timed_out && Clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            timed_out = true;
            continue;
        }
        for (const auto& polled : watched) {
            if (polled.revents == 0) continue;
            for (auto& source : sources) {
                if (source.fd == polled.fd) read_all_ready(source.fd, *source.into, source.open);
            }
        }
        // Written in arrival order, as the two descriptors would show them.
        if (!output.empty()) run.output.append(std::exchange(output, {}));
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}

    const auto elapsed = Clock::now() - started;
    if (auto reported = decoded(record); reported && !timed_out) {
        reported->output = std::move(run.output);
        reported->elapsed = elapsed;
        return std::move(*reported);
    }
    run.failed = true;
    run.elapsed = elapsed;
    if (timed_out) {
        run.failure = ProcessEnded{ProcessEnded::How::timeout, static_cast<int>(isolation.timeout->count())};
    } else if (WIFSIGNALED(status)) {
        run.failure = ProcessEnded{ProcessEnded::How::signal, WTERMSIG(status)};
    } else {
        run.failure = ProcessEnded{ProcessEnded::How::status, WEXITSTATUS(status)};
    }
    return run;
}

}  // namespace testkit::detail
