#include "cmdline/styled.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace cmdline {
namespace {

// The plain text of a line, or of a document whose buffer is not its plain
// text, is measured first and then written into place.

std::size_t breaks_in(const SpanRange& spans) {
    std::size_t breaks = 0;
    for (const Span span : spans) breaks += static_cast<std::size_t>(std::ranges::count(span.text, '\n'));
    return breaks;
}

// Where a row's text starts: at its column, or right after a longer label.
std::size_t text_start(const Line& line) { return std::max(line.indent + line.spans.text_size(), line.column); }

std::size_t size_of(const Line& line) {
    if (line.text.empty()) return line.indent + line.spans.text_size();
    // Each line break of a row's text is followed by the row's hang.
    return text_start(line) + line.text.text_size() + breaks_in(line.text) * line.hang;
}

char* put(char* at, std::string_view text) {
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

char* put_spaces(char* at, std::size_t count) {
    std::memset(at, ' ', count);
    return at + count;
}

char* put(char* at, const SpanRange& spans) {
    for (const Span span : spans) at = put(at, span.text);
    return at;
}

char* put(char* at, const Line& line) {
    char* const start = at;
    at = put_spaces(at, line.indent);
    at = put(at, line.spans);
    if (line.text.empty()) return at;
    at = put_spaces(at, text_start(line) - static_cast<std::size_t>(at - start));
    for (const Span span : line.text) {
        std::string_view rest = span.text;
        for (std::size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
            at = put(at, rest.substr(0, end + 1));
            at = put_spaces(at, line.hang);
            rest.remove_prefix(end + 1);
        }
        at = put(at, rest);
    }
    return at;
}

}  // namespace

std::size_t SpanRange::text_size() const {
    std::size_t size = 0;
    for (std::size_t at = first_; at < first_ + size_; ++at) size += document_->spans_[at].size;
    return size;
}

Line Document::operator[](std::size_t index) const {
    const StoredLine& line = lines_[index];
    return {.indent = line.layout.indent,
            .hang = line.layout.hang,
            .column = line.layout.column,
            .spans = SpanRange(this, line.first, line.labels),
            .text = SpanRange(this, line.first + line.labels, line.texts)};
}

Document::Buffer::Buffer(const Buffer& other)
    : bytes(other.size == 0 ? nullptr : std::make_unique_for_overwrite<char[]>(other.size)),
      size(other.size),
      capacity(other.size) {
    if (size != 0) std::memcpy(bytes.get(), other.bytes.get(), size);
}

Document::Buffer::Buffer(Buffer&& other) noexcept
    : bytes(std::move(other.bytes)), size(std::exchange(other.size, 0)), capacity(std::exchange(other.capacity, 0)) {}

Document::Buffer& Document::Buffer::operator=(const Buffer& other) {
    if (this != &other) *this = Buffer(other);
    return *this;
}

Document::Buffer& Document::Buffer::operator=(Buffer&& other) noexcept {
    bytes = std::move(other.bytes);
    size = std::exchange(other.size, 0);
    capacity = std::exchange(other.capacity, 0);
    return *this;
}

std::unique_ptr<char[]> Document::Buffer::reserve(std::size_t least) {
    if (least <= capacity) return nullptr;
    auto grown = std::make_unique_for_overwrite<char[]>(least);
    if (size != 0) std::memcpy(grown.get(), bytes.get(), size);
    capacity = least;
    return std::exchange(bytes, std::move(grown));
}

std::size_t Document::text_size() const {
    if (in_order_) return text_.size;
    std::size_t size = lines_.empty() ? 0 : lines_.size() - 1;
    for (const Line line : *this) size += size_of(line);
    return size;
}

void Document::put(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memcpy(text_.bytes.get() + text_.size, bytes.data(), bytes.size());
    text_.size += bytes.size();
}

void Document::put_spaces(std::size_t count) {
    if (count == 0) return;
    std::memset(text_.bytes.get() + text_.size, ' ', count);
    text_.size += count;
}

std::unique_ptr<char[]> Document::grow(std::size_t more) {
    return text_.reserve(std::max(std::max(2 * text_.capacity, text_.size + more), std::size_t{64}));
}

// Records the piece from `offset` to the buffer's end.
void Document::store(Role role, bool to_text, std::size_t offset) {
    StoredLine& line = lines_.back();
    const StoredSpan span{offset, text_.size - offset, role};
    if (to_text || line.texts == 0) {
        spans_.push_back(span);
    } else {
        // A label's piece after the text is begun goes before the text's pieces.
        spans_.insert(spans_.begin() + static_cast<std::ptrdiff_t>(line.first + line.labels), span);
        in_order_ = false;
    }
    ++(to_text ? line.texts : line.labels);
}

void Document::add_span(Role role, bool to_text, std::initializer_list<std::string_view> parts) {
    if (lines_.empty()) add_line();
    const StoredLine& line = lines_.back();
    std::size_t size = 0;
    bool breaks = false;
    for (const std::string_view part : parts) {
        size += part.size();
        breaks = breaks || (to_text && !part.empty() && std::memchr(part.data(), '\n', part.size()) != nullptr);
    }
    if (breaks) {
        for (const std::string_view part : parts)
            size += line.layout.hang * static_cast<std::size_t>(std::ranges::count(part, '\n'));
    }
    // A row's text starts at its column, or right after a longer label.
    std::size_t padding = 0;
    if (to_text && line.texts == 0) {
        const std::size_t label_end = text_.size - line.start;
        if (line.layout.column > label_end) padding = line.layout.column - label_end;
    }
    // A part may be text of this document: the old buffer stays until the parts are copied.
    std::unique_ptr<char[]> old;
    if (text_.size + padding + size > text_.capacity) old = grow(padding + size);
    put_spaces(padding);
    std::size_t offset = text_.size;
    if (!breaks) {
        for (const std::string_view part : parts) put(part);
        store(role, to_text, offset);
        return;
    }
    // Each line break of a row's text is followed by the row's hang, outside the pieces.
    for (const std::string_view part : parts) {
        std::string_view rest = part;
        for (std::size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
            put(rest.substr(0, end + 1));
            store(role, true, offset);
            put_spaces(line.layout.hang);
            offset = text_.size;
            rest.remove_prefix(end + 1);
        }
        put(rest);
    }
    if (text_.size != offset) store(role, true, offset);
}

// A piece read from this same document stays valid as it is copied: add_span()
// copies parts before it lets go of the old buffer, and a range reads its
// pieces by index.
void Document::append(const Line& line) {
    add_line(Layout{.indent = line.indent, .hang = line.hang, .column = line.column});
    for (const Span span : line.spans) add_span(span.role, false, {span.text});
    for (const Span span : line.text) add_span(span.role, true, {span.text});
}

void Document::append(const Document& other) {
    // By index: `other` may be this document, which grows as it is read.
    const std::size_t lines = other.size();
    for (std::size_t at = 0; at < lines; ++at) append(other[at]);
}

void Document::add(const SpanRange& spans) {
    for (const Span span : spans) add_span(span.role, false, {span.text});
}

void Document::reserve(std::size_t lines, std::size_t spans, std::size_t bytes) {
    lines_.reserve(lines);
    spans_.reserve(spans);
    text_.reserve(bytes);
}

bool operator==(const Document& a, const Document& b) {
    const auto same_layout = [](const Line& x, const Line& y) {
        return x.indent == y.indent && x.hang == y.hang && x.column == y.column;
    };
    return std::ranges::equal(a, b, [&](const Line& x, const Line& y) {
        return same_layout(x, y) && std::ranges::equal(x.spans, y.spans) && std::ranges::equal(x.text, y.text);
    });
}

std::string plain_text(const SpanRange& spans) {
    std::string out(spans.text_size(), '\0');
    put(out.data(), spans);
    return out;
}

std::string plain_text(const Line& line) {
    std::string out(size_of(line), '\0');
    put(out.data(), line);
    return out;
}

std::string plain_text(const Document& document) {
    if (document.in_order_) return std::string(document.text_.bytes.get(), document.text_.size);
    std::string out(document.text_size(), '\0');
    char* at = out.data();
    for (std::size_t index = 0; index < document.size(); ++index) {
        if (index != 0) *at++ = '\n';
        at = put(at, document[index]);
    }
    return out;
}

Document plain_document(std::string_view text) {
    Document document;
    while (true) {
        const std::size_t end = text.find('\n');
        document.add_line();
        document.add(Role::plain, text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return document;
}

}  // namespace cmdline
