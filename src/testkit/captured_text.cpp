/*
 * Keeps captured text as a list of string chunks, each filled to at most chunk_size_ bytes:
 * append() fills the last chunk and calls start_chunk() once it is full, and start_chunk() carries
 * the bytes unfinished_tail reports on the full chunk over into the new one. str() joins the
 * chunks in order.
 */
#include "testkit/internal/captured_text.hpp"

#include <algorithm>

#include "utf8/internal/utf8.hpp"

namespace testkit::detail {
namespace {

constexpr std::size_t longest_sequence = 4;

}  // namespace

// A size below longest_sequence, such as 2, becomes 4, so a new chunk that opens with a
// carried-over tail still has room for more.
CapturedText::CapturedText(std::size_t chunk_size) noexcept : chunk_size_(std::max(chunk_size, longest_sequence)) {}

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
        const std::size_t moved = vesk::utf8::unfinished_tail(last);
        // The moved tail opens the next chunk and leaves the full one, so those bytes stay in one
        // chunk with what follows them.
        next.assign(last, last.size() - moved);
        last.resize(last.size() - moved);
    }
    chunks_.push_back(std::move(next));
}

bool CapturedText::ends_with(char c) const noexcept { return !chunks_.empty() && chunks_.back().ends_with(c); }

std::string CapturedText::str() const {
    std::string whole;
    for (const auto& chunk : chunks_) whole += chunk;
    return whole;
}

}  // namespace testkit::detail
