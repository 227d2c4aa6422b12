#include "testkit/captured_text.hpp"

#include <algorithm>

namespace testkit::detail {
namespace {

constexpr std::size_t longest_sequence = 4;

// How many bytes at the end of `chunk` begin a UTF-8 sequence that is longer
// than what is left of the chunk: they belong with the bytes that follow. The
// nearest lead byte decides; whether the sequence turns out well-formed does
// not matter, since a decoder reaching that byte starts there either way.
std::size_t unfinished_tail(std::string_view chunk) {
    for (std::size_t back = 1; back < longest_sequence && back <= chunk.size(); ++back) {
        const auto byte = static_cast<unsigned char>(chunk[chunk.size() - back]);
        if (byte < 0x80) return 0;
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = (byte & 0xE0) == 0xC0   ? 2
                                   : (byte & 0xF0) == 0xE0 ? 3
                                   : (byte & 0xF8) == 0xF0 ? 4
                                                           : 1;
        return length > back ? back : 0;
    }
    return 0;
}

}  // namespace

CapturedText::CapturedText(std::size_t chunk_size) noexcept
    : chunk_size_(std::max(chunk_size, longest_sequence)) {}

void CapturedText::append(std::string_view text) {
    while (!text.empty()) {
        if (chunks_.empty() || chunks_.back().size() >= chunk_size_) start_chunk();
        std::string& last = chunks_.back();
        const std::size_t taken = std::min(text.size(), chunk_size_ - last.size());
        last.append(text.substr(0, taken));
        text.remove_prefix(taken);
    }
}

void CapturedText::start_chunk() {
    std::string next;
    if (!chunks_.empty()) {
        // Small outputs grow their first chunk as needed; past it, whole
        // chunks are taken at once.
        next.reserve(chunk_size_);
        std::string& last = chunks_.back();
        const std::size_t moved = unfinished_tail(last);
        next.assign(last, last.size() - moved);
        last.resize(last.size() - moved);
    }
    chunks_.push_back(std::move(next));
}

bool CapturedText::ends_with(char c) const noexcept {
    return !chunks_.empty() && chunks_.back().ends_with(c);
}

std::string CapturedText::str() const {
    std::string whole;
    for (const auto& chunk : chunks_) whole += chunk;
    return whole;
}

}  // namespace testkit::detail
