#include "testkit/backtrace.hpp"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace testkit::detail {
namespace {

struct FreeDeleter {
    void operator()(char* text) const noexcept { std::free(text); }
};

std::string hex(std::uintptr_t value) {
    std::array<char, 2 + 2 * sizeof(value) + 1> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "0x%jx", static_cast<std::uintmax_t>(value));
    return buffer.data();
}

std::string frame_line(std::size_t index, void* frame) {
    // A return address can sit just past its function's end: look up the call.
    const auto address = reinterpret_cast<std::uintptr_t>(frame);
    const auto* lookup = reinterpret_cast<const void*>(address > 0 ? address - 1 : address);
    std::string line = std::to_string(index);
    line.insert(0, line.size() < 4 ? 4 - line.size() : 0, ' ');
    line += ": ";
    Dl_info info{};
    if (dladdr(lookup, &info) == 0) {
        return line + "<unknown> (" + hex(address) + ")\n";
    }
    line += info.dli_sname != nullptr ? demangled(info.dli_sname) : std::string("<unknown>");
    const auto base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    line += " (";
    line += info.dli_fname != nullptr ? info.dli_fname : "?";
    line += "+" + hex(address - base) + ")\n";
    return line;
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

std::string symbolized(std::span<void* const> frames) {
    std::string text;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        text += frame_line(i, frames[i]);
    }
    return text;
}

}  // namespace testkit::detail
