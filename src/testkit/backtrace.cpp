#include "testkit/backtrace.hpp"

#include <backtrace.h>
#include <cxxabi.h>
#include <execinfo.h>
// libiberty declares basename unless told that the C library already does.
#define HAVE_DECL_BASENAME 1
#include <libiberty/demangle.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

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
// the harness's. Allocates nothing, for the signal handler.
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

// Whether a frame is the harness's: by where its code is, or by its name.
bool is_harness(const char* file, const char* function, std::string_view directory) noexcept {
    return (!directory.empty() && starts_with(file, directory)) || starts_with(function, harness) ||
           starts_with(function, "_ZN7testkit") || starts_with(function, "_ZNK7testkit");
}

// --- the ordinary path, allocating freely ---

int add_pcinfo(void* data, std::uintptr_t /*pc*/, const char* file, int line, const char* function) {
    auto& frames = *static_cast<std::vector<Frame>*>(data);
    if (file == nullptr && function == nullptr) return 0;
    frames.push_back({function != nullptr ? demangled(function) : std::string(), file != nullptr ? file : "", line,
                      is_harness(file, function, harness_directory())});
    return 0;
}

void add_syminfo(void* data, std::uintptr_t /*pc*/, const char* symbol, std::uintptr_t /*value*/,
                 std::uintptr_t /*size*/) {
    auto& name = *static_cast<std::string*>(data);
    if (symbol != nullptr) name = symbol;
}

// --- the signal handler's path: write(2) and fixed buffers only ---

void write_all(int fd, const char* text, std::size_t size) noexcept {
    while (size > 0) {
        const ssize_t written = ::write(fd, text, size);
        if (written <= 0) return;  // nothing more can be said
        text += written;
        size -= static_cast<std::size_t>(written);
    }
}

// A line built in place.
class LineBuffer {
public:
    void add(std::string_view text) noexcept {
        const std::size_t room = buffer_.size() - size_;
        const std::size_t taken = std::min(room, text.size());
        std::memcpy(buffer_.data() + size_, text.data(), taken);
        size_ += taken;
    }
    void add_number(std::uintmax_t number, std::size_t width = 0) noexcept {
        std::array<char, 24> digits{};
        std::size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number > 0);
        for (std::size_t i = count; i < width; ++i) add(" ");
        while (count > 0) add(std::string_view(&digits[--count], 1));
    }
    void add_function(const char* name) noexcept {
        const std::size_t start = size_;
        // libiberty's demangler hands out the text in pieces instead of
        // allocating it, which makes it usable in a signal handler.
        if (cplus_demangle_v3_callback(name, DMGL_PARAMS | DMGL_ANSI, &append_piece, this) == 0) {
            size_ = start;
            add(name);
        }
        size_ = start + shorten_templates(buffer_.data() + start, size_ - start);
    }
    void write_to(int fd) noexcept {
        write_all(fd, buffer_.data(), size_);
        size_ = 0;
    }

private:
    static void append_piece(const char* piece, std::size_t size, void* self) {
        static_cast<LineBuffer*>(self)->add(std::string_view(piece, size));
    }
    std::array<char, 4096> buffer_{};
    std::size_t size_ = 0;
};

struct CrashTrace {
    int fd;
    std::uintptr_t interrupted_pc;
    bool full;
    std::string_view harness_directory;
    bool reached = false;  // the interrupted frame has been seen
    bool started = false;  // a frame has been shown (after trimming)
    bool ended = false;
    std::uintmax_t index = 0;
};

void write_frame(CrashTrace& trace, const char* function, const char* file, int line) noexcept {
    LineBuffer text;
    text.add_number(trace.index++, 4);
    text.add(": ");
    if (function != nullptr) {
        text.add_function(function);
    } else {
        text.add("<unknown>");
    }
    text.add("\n");
    if (file != nullptr) {
        text.add("             at ");
        text.add(file);
        text.add(":");
        text.add_number(static_cast<std::uintmax_t>(line));
        text.add("\n");
    }
    text.write_to(trace.fd);
}

void crash_syminfo(void* data, std::uintptr_t /*pc*/, const char* symbol, std::uintptr_t /*value*/,
                   std::uintptr_t /*size*/) {
    auto& trace = *static_cast<CrashTrace*>(data);
    write_frame(trace, symbol, nullptr, 0);
}

int crash_frame(void* data, std::uintptr_t pc, const char* file, int line, const char* function) {
    auto& trace = *static_cast<CrashTrace*>(data);
    if (!trace.reached) trace.reached = pc == trace.interrupted_pc || trace.interrupted_pc == 0;
    if (!trace.reached || trace.ended) return 0;
    if (trace.index == most_crash_frames) {
        constexpr std::string_view rest = "   ... (the rest left out)\n";
        write_all(trace.fd, rest.data(), rest.size());
        trace.ended = true;
        return 0;
    }
    if (trace.full) {
        if (function == nullptr && file == nullptr) {
            backtrace_syminfo(symbolizer(), pc, &crash_syminfo, &ignore_error, data);
        } else {
            write_frame(trace, function, file, line);
        }
        return 0;
    }
    // From where the signal struck (system frames such as abort's included),
    // the harness's frames before the crashing code left out; the harness
    // after it is where the case was called from.
    const bool in_harness = is_harness(file, function, trace.harness_directory);
    if (!trace.started && in_harness) return 0;
    if (in_harness) {
        trace.ended = true;
        return 0;
    }
    trace.started = true;
    write_frame(trace, function, file, line);
    return 0;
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
    for (void* address : addresses) {
        // A return address can sit just past its function's end: look up the call.
        const auto pc = reinterpret_cast<std::uintptr_t>(address) - 1;
        const std::size_t before = frames.size();
        std::string symbol;
        if (state != nullptr) {
            backtrace_pcinfo(state, pc, &add_pcinfo, &ignore_error, &frames);
            backtrace_syminfo(state, pc, &add_syminfo, &ignore_error, &symbol);
        }
        if (frames.size() == before) frames.emplace_back();
        // The symbol table names the outermost function in full; line tables
        // may give only its short name.
        Frame& outermost = frames.back();
        if (!symbol.empty()) {
            outermost.function = demangled(symbol.c_str());
            outermost.harness = outermost.harness || is_harness(nullptr, symbol.c_str(), {});
        }
    }
    for (auto& frame : frames) frame.function = shortened_templates(frame.function);
    return frames;
}

std::vector<Frame> trimmed(std::vector<Frame> frames) {
    const auto first = std::find_if(frames.begin(), frames.end(), [](const Frame& frame) { return !frame.harness; });
    const auto last = std::find_if(first, frames.end(), [](const Frame& frame) { return frame.harness; });
    return {first, last};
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
    // Only the state: its tables are read on first use, with libbacktrace's
    // own mmap-based allocation, which a signal handler may use.
    static_cast<void>(symbolizer());
}

void write_crash_trace(int fd, std::uintptr_t interrupted_pc, bool full) noexcept {
    backtrace_state* state = symbolizer();
    if (state == nullptr) return;
    Path path{};
    const std::string_view directory = find_harness_directory(path);
    CrashTrace trace{fd, interrupted_pc, full, directory};
    backtrace_full(state, 0, &crash_frame, &ignore_error, &trace);
    if (!trace.reached) {  // the interrupted frame was not found: all of it
        trace = CrashTrace{fd, 0, full, directory};
        backtrace_full(state, 0, &crash_frame, &ignore_error, &trace);
    }
}

}  // namespace testkit::detail
