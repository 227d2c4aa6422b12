// Internal: a case's captured output, held once however large it grows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace testkit::detail {

// Text kept in chunks of bounded size: growing it never copies what it
// already holds, so a case that writes N bytes costs N bytes and one chunk.
// A chunk never ends inside a UTF-8 sequence that the next chunk completes,
// so escaping the chunks one by one gives what escaping the whole text would.
class CapturedText {
public:
    static constexpr std::size_t default_chunk_size = std::size_t{256} * 1024;

    // `chunk_size` is raised to 4, the longest UTF-8 sequence.
    explicit CapturedText(std::size_t chunk_size = default_chunk_size) noexcept;

    void append(std::string_view text);

    [[nodiscard]] bool empty() const noexcept { return chunks_.empty(); }
    [[nodiscard]] bool ends_with(char c) const noexcept;
    // In order; none is empty.
    [[nodiscard]] const std::vector<std::string>& chunks() const noexcept { return chunks_; }
    // The whole text in one string, for small texts and tests.
    [[nodiscard]] std::string str() const;

    void clear() noexcept { chunks_.clear(); }

private:
    void start_chunk();

    std::size_t chunk_size_;
    std::vector<std::string> chunks_;
};

}  // namespace testkit::detail
