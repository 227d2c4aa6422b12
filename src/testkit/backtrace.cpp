#include "testkit/internal/backtrace.hpp"

#include <backtrace.h>
#include <cxxabi.h>
#include <execinfo.h>
// libiberty declares basename unless told that the C library already does.
#define HAVE_DECL_BASENAME 1
#include <libiberty/demangle.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "testkit/internal/output.hpp"

namespace testkit::detail {
namespace {

constexpr std::size_t line_width = 100;  // a template list longer than this is shortened
constexpr std::string_view harness = "testkit::";
// A stack overflow's trace would otherwise run to thousands of frames.
constexpr std::uintmax_t most_crash_frames = 64;

struct FreeDeleter {
    void operator()(char* text) const noexcept { std::free(text); }
};

void ignore_error(void* /*data*/, const char* /*message*/, int /*error*/) {}

// One state for the process: libbacktrace can never free one, and each
// would read the tables again.
backtrace_state* symbolizer() noexcept {
    static backtrace_state* const state = backtrace_create_state(nullptr, 1, &ignore_error, nullptr);
    return state;
}

bool starts_with(const char* text, std::string_view prefix) noexcept {
    return text != nullptr && std::strncmp(text, prefix.data(), prefix.size()) == 0;
}

// The directory of the harness's sources as the line tables name it (empty
// without them), found from a function of this file: line tables name an
// inlined function by its short name only, so its file tells whether it is
// the harness's. Allocates nothing itself.
using Path = std::array<char, 1024>;
std::string_view find_harness_directory(Path& path) noexcept {
    struct Found {
        Path* path;
        std::size_t size;
    } found{&path, 0};
    if (auto* state = symbolizer()) {
        backtrace_pcinfo(
            state, reinterpret_cast<std::uintptr_t>(&find_harness_directory),
            [](void* data, std::uintptr_t, const char* file, int, const char*) {
                auto& into = *static_cast<Found*>(data);
                const char* slash = file != nullptr ? std::strrchr(file, '/') : nullptr;
                if (slash == nullptr) return 0;
                into.size = std::min(static_cast<std::size_t>(slash - file + 1), into.path->size());
                std::memcpy(into.path->data(), file, into.size);
                return 1;
            },
            &ignore_error, &found);
    }
    return {path.data(), found.size};
}

// Outside signal handlers, looked up once.
std::string_view harness_directory() {
    static Path path{};
    static const std::string_view directory = find_harness_directory(path);
    return directory;
}

// Whether a frame is the harness's: by where its code is, or by its name
// (lambdas of harness functions included).
bool is_harness(const char* file, const char* function, std::string_view directory) noexcept {
    return (!directory.empty() && starts_with(file, directory)) || starts_with(function, harness) ||
           starts_with(function, "_ZN7testkit") || starts_with(function, "_ZNK7testkit") ||
           starts_with(function, "_ZZN7testkit") || starts_with(function, "_ZZNK7testkit");
}

// --- what one return address stands for, for both paths ---

// One function at an address, as libbacktrace names it (its strings live as
// long as the state).
struct RawFrame {
    const char* function = nullptr;  // mangled, or a short name; null when unknown
    const char* file = nullptr;      // null without line information
    int line = 0;
    bool harness = false;
};

// The functions at one address, innermost first: from the line tables, and
// from the symbol table for the outermost one (the line tables may give only
// its short name) or for all of it when the build has no line tables.
// Allocates nothing itself.
struct AddressFrames {
    static constexpr std::size_t most_inlined = 32;
    std::array<RawFrame, most_inlined> frames{};
    std::size_t count = 0;
    const char* symbol = nullptr;
};

void resolve_address(backtrace_state* state, std::uintptr_t pc, std::string_view directory,
                     AddressFrames& into) noexcept {
    into.count = 0;
    into.symbol = nullptr;
    backtrace_pcinfo(
        state, pc,
        [](void* data, std::uintptr_t, const char* file, int line, const char* function) {
            auto& found = *static_cast<AddressFrames*>(data);
            if (file == nullptr && function == nullptr) return 0;
            if (found.count < found.frames.size()) found.frames[found.count++] = {function, file, line, false};
            return 0;
        },
        &ignore_error, &into);
    backtrace_syminfo(
        state, pc,
        [](void* data, std::uintptr_t, const char* symbol, std::uintptr_t, std::uintptr_t) {
            static_cast<AddressFrames*>(data)->symbol = symbol;
        },
        &ignore_error, &into);
    for (std::size_t i = 0; i < into.count; ++i) {
        RawFrame& frame = into.frames[i];
        frame.harness = is_harness(frame.file, frame.function, directory);
    }
    if (into.count == 0) into.frames[into.count++] = {};
    RawFrame& outermost = into.frames[into.count - 1];
    if (into.symbol != nullptr) {
        outermost.function = into.symbol;
        outermost.harness = outermost.harness || is_harness(nullptr, into.symbol, {});
    }
}

// The frames a reader wants, decided one frame at a time (innermost first):
// the harness's frames before the first other one are left out (the check
// that failed, or the signal's way in), and the first harness frame after it
// ends the trace (the harness called the case from there; below it are the
// harness and the thread's start-up).
class Trimmer {
public:
    bool keeps(bool harness) noexcept {
        if (ended_) return false;
        if (harness) {
            ended_ = started_;
            return false;
        }
        started_ = true;
        return true;
    }
    [[nodiscard]] bool ended() const noexcept { return ended_; }

private:
    bool started_ = false;
    bool ended_ = false;
};

// --- the signal handler's path: write(2) and fixed buffers only ---

// Nothing more can be said if a write fails.
void write_all(int fd, const char* text, std::size_t size) noexcept {
    static_cast<void>(write_whole(fd, std::string_view(text, size)));
}

// One line built in place. Whatever is added, the line break at its end
// still fits: text that does not is cut, and the cut is marked.
class LineBuffer {
public:
    void add(std::string_view text) noexcept {
        for (const char c : text) add(c);
    }
    void add(char c) noexcept {
        if (size_ < text_room) {
            buffer_[size_] = c;
        } else {
            cut_ = true;
        }
        ++size_;
    }
    void add_number(std::uintmax_t number, std::size_t width = 0) noexcept {
        std::array<char, 24> digits{};
        std::size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number > 0);
        for (std::size_t i = count; i < width; ++i) add(' ');
        while (count > 0) add(digits[--count]);
    }
    // The logical size, counting what was cut; `resize` goes back within it.
    [[nodiscard]] std::size_t size() const noexcept { return size_; }
    void resize(std::size_t size) noexcept {
        size_ = size;
        cut_ = cut_ && size_ > text_room;
    }
    // Ends the line and writes it.
    void write_line(int fd) noexcept {
        std::size_t end = std::min(size_, text_room);
        if (cut_) {
            constexpr std::string_view mark = "...";
            std::memcpy(buffer_.data() + end - mark.size(), mark.data(), mark.size());
        }
        buffer_[end++] = '\n';
        write_all(fd, buffer_.data(), end);
        size_ = 0;
        cut_ = false;
    }

private:
    static constexpr std::size_t capacity = 4096;
    static constexpr std::size_t text_room = capacity - 1;  // the line break's byte is kept
    std::array<char, capacity> buffer_{};
    std::size_t size_ = 0;
    bool cut_ = false;
};

// A demangled name as the demangler hands it out, in pieces, written to a
// line with the rule of shorten_templates applied on the way: a template
// argument list is collapsed to `<...>` as soon as it grows longer than a
// line, so that a name of any length fits the line in the form the ordinary
// path shows. (A list left open at the end shows as `<...`, where
// shorten_templates would keep unbalanced text; demangled names have none.)
class ShortenedName {
public:
    explicit ShortenedName(LineBuffer& line) noexcept : line_(line) {}

    void add(std::string_view text) noexcept {
        for (const char c : text) add(c);
    }

    void add(char c) noexcept {
        if (skipped_depth_ > 0) {  // inside a collapsed list: only its end matters
            if (c == '<') ++skipped_depth_;
            if (c == '>' && --skipped_depth_ == 0) line_.add('>');
            return;
        }
        // `operator<`, `operator<<` and `operator<=>` open no list.
        const bool operator_sign = (c == '<' || c == '=' || c == '>') && (in_operator_ || after_operator());
        in_operator_ = operator_sign;
        remember(c);
        if (operator_sign) {
            line_.add(c);
            return;
        }
        if (c == '<') {
            if (open_count_ == 0) outermost_open_ = line_.size();
            ++open_count_;
        } else if (c == '>' && open_count_ > 0) {
            --open_count_;
        }
        line_.add(c);
        if (open_count_ > 0 && line_.size() - outermost_open_ - 1 > line_width) {
            line_.resize(outermost_open_ + 1);
            line_.add("...");
            skipped_depth_ = open_count_;
            open_count_ = 0;
        }
    }

private:
    void remember(char c) noexcept {
        std::memmove(recent_.data(), recent_.data() + 1, recent_.size() - 1);
        recent_.back() = c;
    }
    [[nodiscard]] bool after_operator() const noexcept {
        return std::string_view(recent_.data(), recent_.size()) == "operator";
    }

    LineBuffer& line_;
    std::array<char, 8> recent_{};  // the last characters outside collapsed lists
    bool in_operator_ = false;
    std::size_t open_count_ = 0;      // lists open and kept so far
    std::size_t outermost_open_ = 0;  // where the outermost of them opens
    std::size_t skipped_depth_ = 0;   // lists open inside a collapsed one, itself included
};

// libiberty's demangler keeps its work in arrays on the stack, some hundred
// bytes for each character of the mangled name, and refuses a long name
// unless told not to: it is let past its own limit where the stack has room.
constexpr std::size_t demangler_bytes_per_character = 100;
constexpr std::size_t demangler_margin = 64 * 1024;
// Off an alternate signal stack, the room taken for granted.
constexpr std::size_t assumed_stack_room = 256 * 1024;

std::size_t stack_room() noexcept {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_ONSTACK) != 0) {
        const auto* low = static_cast<const char*>(current.ss_sp);
        const auto* here = reinterpret_cast<const char*>(&current);
        return here > low ? static_cast<std::size_t>(here - low) : 0;
    }
    return assumed_stack_room;
}

// Adds a function's name, demangled when it is mangled.
void add_function(LineBuffer& line, const char* name) noexcept {
    ShortenedName shortened(line);
    const std::size_t start = line.size();
    // libiberty's demangler hands out the text in pieces instead of
    // allocating it, which makes it usable in a signal handler.
    const auto piece = [](const char* text, std::size_t size, void* sink) {
        static_cast<ShortenedName*>(sink)->add(std::string_view(text, size));
    };
    int options = DMGL_PARAMS | DMGL_ANSI;
    if (std::strlen(name) * demangler_bytes_per_character + demangler_margin < stack_room()) {
        options |= DMGL_NO_RECURSE_LIMIT;
    }
    if (cplus_demangle_v3_callback(name, options, piece, &shortened) == 0) {
        line.resize(start);
        ShortenedName plain(line);
        plain.add(std::string_view(name));
    }
}

struct CrashTrace {
    int fd;
    std::uintptr_t interrupted_pc;
    bool full;
    std::string_view harness_directory;
    bool reached = false;  // the interrupted frame has been seen
    Trimmer trimmer{};
    std::uintmax_t index = 0;
};

void write_frame(CrashTrace& trace, const RawFrame& frame) noexcept {
    LineBuffer line;
    line.add_number(trace.index++, 4);
    line.add(": ");
    if (frame.function != nullptr) {
        add_function(line, frame.function);
    } else {
        line.add("<unknown>");
    }
    line.write_line(trace.fd);
    if (frame.file != nullptr) {
        line.add("             at ");
        line.add(frame.file);
        line.add(':');
        line.add_number(static_cast<std::uintmax_t>(frame.line));
        line.write_line(trace.fd);
    }
}

int crash_frame(void* data, std::uintptr_t pc) {
    auto& trace = *static_cast<CrashTrace*>(data);
    if (!trace.reached) trace.reached = pc == trace.interrupted_pc || trace.interrupted_pc == 0;
    if (!trace.reached) return 0;
    AddressFrames frames;
    resolve_address(symbolizer(), pc, trace.harness_directory, frames);
    for (std::size_t i = 0; i < frames.count; ++i) {
        // From where the signal struck (system frames such as abort's
        // included) to the case's function.
        if (!trace.full && !trace.trimmer.keeps(frames.frames[i].harness)) continue;
        if (trace.index == most_crash_frames) {
            constexpr std::string_view rest = "   ... (the rest left out)\n";
            write_all(trace.fd, rest.data(), rest.size());
            return 1;
        }
        write_frame(trace, frames.frames[i]);
    }
    return trace.trimmer.ended() ? 1 : 0;
}

}  // namespace

std::string demangled(const char* name) {
    int status = 0;
    const std::unique_ptr<char, FreeDeleter> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status));
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

[[gnu::noinline]] std::vector<void*> capture_stack(int skip) {
    constexpr int most_frames = 128;
    std::array<void*, most_frames> frames{};
    const int count = ::backtrace(frames.data(), most_frames);
    const int first = std::min(count, skip + 1);  // and this function itself
    return std::vector<void*>(frames.begin() + first, frames.begin() + count);
}

std::vector<Frame> resolved(std::span<void* const> addresses) {
    std::vector<Frame> frames;
    backtrace_state* state = symbolizer();
    AddressFrames found;
    for (void* address : addresses) {
        if (state == nullptr) {
            frames.emplace_back();
            continue;
        }
        // A return address can sit just past its function's end: look up the call.
        resolve_address(state, reinterpret_cast<std::uintptr_t>(address) - 1, harness_directory(), found);
        for (std::size_t i = 0; i < found.count; ++i) {
            const RawFrame& frame = found.frames[i];
            frames.push_back({frame.function != nullptr ? shortened_templates(demangled(frame.function)) : "",
                              frame.file != nullptr ? frame.file : "", frame.line, frame.harness});
        }
    }
    return frames;
}

std::vector<Frame> trimmed(std::vector<Frame> frames) {
    Trimmer trimmer;
    std::erase_if(frames, [&](const Frame& frame) { return !trimmer.keeps(frame.harness); });
    return frames;
}

std::string frame_lines(std::span<const Frame> frames) {
    std::string text;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        std::string number = std::to_string(i);
        number.insert(0, number.size() < 4 ? 4 - number.size() : 0, ' ');
        text += number + ": " + (frames[i].function.empty() ? std::string("<unknown>") : frames[i].function) + "\n";
        if (!frames[i].file.empty()) {
            text += "             at " + frames[i].file + ":" + std::to_string(frames[i].line) + "\n";
        }
    }
    return text;
}

std::string symbolized(std::span<void* const> addresses, bool full) {
    auto frames = resolved(addresses);
    return frame_lines(full ? frames : trimmed(std::move(frames)));
}

std::size_t shorten_templates(char* text, std::size_t size) noexcept {
    std::size_t out = 0;
    std::size_t i = 0;
    while (i < size) {
        // `operator<`, `operator<<` and `operator<=>` open no list.
        if (size - i >= 8 && std::memcmp(text + i, "operator", 8) == 0) {
            std::size_t end = i + 8;
            while (end < size && (text[end] == '<' || text[end] == '=' || text[end] == '>')) ++end;
            std::memmove(text + out, text + i, end - i);
            out += end - i;
            i = end;
            continue;
        }
        if (text[i] != '<') {
            text[out++] = text[i++];
            continue;
        }
        // The matching '>' of this list.
        std::size_t depth = 0;
        std::size_t close = i;
        for (; close < size; ++close) {
            if (text[close] == '<') ++depth;
            if (text[close] == '>' && --depth == 0) break;
        }
        if (close >= size || close - i - 1 <= line_width) {
            text[out++] = text[i++];  // short enough, or unbalanced: kept, and looked into
            continue;
        }
        std::memcpy(text + out, "<...>", 5);
        out += 5;
        i = close + 1;
    }
    return out;
}

std::string shortened_templates(std::string_view name) {
    std::string text(name);
    text.resize(shorten_templates(text.data(), text.size()));
    return text;
}

void prepare_symbolizer() noexcept {
    // Only the state, which costs nothing to speak of: its tables are read
    // on first use.
    static_cast<void>(symbolizer());
}

void write_crash_trace(int fd, std::uintptr_t interrupted_pc, bool full) noexcept {
    backtrace_state* state = symbolizer();
    if (state == nullptr) return;
    Path path{};
    const std::string_view directory = find_harness_directory(path);
    CrashTrace trace{fd, interrupted_pc, full, directory};
    backtrace_simple(state, 0, &crash_frame, &ignore_error, &trace);
    if (!trace.reached) {  // the interrupted frame was not found: all of it
        trace = CrashTrace{fd, 0, full, directory};
        backtrace_simple(state, 0, &crash_frame, &ignore_error, &trace);
    }
}

void write_function_line(int fd, const char* name) noexcept {
    LineBuffer line;
    add_function(line, name);
    line.write_line(fd);
}

}  // namespace testkit::detail
