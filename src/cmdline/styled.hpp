#pragma once
// Messages as styled pieces: what help screens and failure messages are made
// of before they become text.
//
// The help renderer and a failure's data each produce a Document once. The
// plain text (what the parser returns as a message), the coloured and wrapped
// text of a terminal and the roff of the manual page are views of it, so no
// view ever reads the finished text back to find its structure.
//
// A document keeps all its text in one buffer and its pieces and lines in
// one array each, so that a help screen of dozens of lines costs a handful of
// allocations: the pieces are read as views into the document that holds
// them, valid while it lives unchanged.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace cmdline {

// What a piece of text is, which is all a view needs to style it.
enum class Role : std::uint8_t {
    plain,
    heading,      // a section's heading and the "Usage:" lead
    literal,      // typed as it is: names of options and subcommands, quoted words
    placeholder,  // stands for a value: "<ID>", "[OPTIONS]"
    error_label,  // the "error:" lead of a failure
};

// A piece of a line as read from its document: its text points into the
// document's buffer.
struct Span {
    Role role = Role::plain;
    std::string_view text{};

    bool operator==(const Span&) const = default;
};

class Document;
struct Line;

// A random-access iterator over the pieces (`Value` Span) or the lines
// (`Value` Line) of a document. Reading gives a value, not a reference:
// random access for ranges, input for older algorithms.
template <class Value>
class DocumentIterator {
public:
    using iterator_concept = std::random_access_iterator_tag;
    using iterator_category = std::input_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Value;

    DocumentIterator() = default;
    DocumentIterator(const Document* document, std::size_t at) : document_(document), at_(at) {}
    Value operator*() const;
    Value operator[](difference_type offset) const { return *(*this + offset); }
    DocumentIterator& operator++() { return *this += 1; }
    DocumentIterator operator++(int) {
        DocumentIterator before = *this;
        ++*this;
        return before;
    }
    DocumentIterator& operator--() { return *this -= 1; }
    DocumentIterator operator--(int) {
        DocumentIterator before = *this;
        --*this;
        return before;
    }
    DocumentIterator& operator+=(difference_type offset) {
        at_ = static_cast<std::size_t>(static_cast<difference_type>(at_) + offset);
        return *this;
    }
    DocumentIterator& operator-=(difference_type offset) { return *this += -offset; }
    friend DocumentIterator operator+(DocumentIterator it, difference_type offset) { return it += offset; }
    friend DocumentIterator operator+(difference_type offset, DocumentIterator it) { return it += offset; }
    friend DocumentIterator operator-(DocumentIterator it, difference_type offset) { return it -= offset; }
    friend difference_type operator-(const DocumentIterator& a, const DocumentIterator& b) {
        return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
    }
    friend bool operator==(const DocumentIterator& a, const DocumentIterator& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const DocumentIterator& a, const DocumentIterator& b) { return a.at_ <=> b.at_; }

private:
    const Document* document_ = nullptr;
    std::size_t at_ = 0;
};

// Consecutive pieces of one line of a document: a line's label or its text.
class SpanRange {
public:
    using iterator = DocumentIterator<Span>;

    SpanRange() = default;
    [[nodiscard]] iterator begin() const { return {document_, first_}; }
    [[nodiscard]] iterator end() const { return {document_, first_ + size_}; }
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    [[nodiscard]] Span operator[](std::size_t index) const { return begin()[static_cast<std::ptrdiff_t>(index)]; }
    [[nodiscard]] Span front() const { return *begin(); }
    [[nodiscard]] Span back() const { return *(end() - 1); }
    // The pieces from `offset` on (none past the end).
    [[nodiscard]] SpanRange subspan(std::size_t offset) const {
        const std::size_t skipped = offset < size_ ? offset : size_;
        return {document_, first_ + skipped, size_ - skipped};
    }
    // The number of bytes of all its pieces together.
    [[nodiscard]] std::size_t text_size() const;

private:
    friend class Document;
    SpanRange(const Document* document, std::size_t first, std::size_t size)
        : document_(document), first_(first), size_(size) {}
    const Document* document_ = nullptr;
    std::size_t first_ = 0;
    std::size_t size_ = 0;
};

// Where a line starts and where its continuations go; see Line.
struct Layout {
    std::size_t indent = 0;
    std::size_t hang = 0;
    std::size_t column = 0;
};

// One line of a message as read from its document: `spans` from column
// `indent`. When a view wraps it, the following lines start at column
// `hang`. A row of a list ("  LABEL  TEXT") has its label in `spans`, never
// wrapped, and its text in `text`, from column `column`; a row without text
// is its label alone. A line break in a row's text starts the next line of
// the text at column `hang`.
struct Line {
    std::size_t indent = 0;
    std::size_t hang = 0;
    std::size_t column = 0;
    SpanRange spans{};
    SpanRange text{};
};

// A whole message, line by line; a message that ends with a line break ends
// with an empty line.
//
// It is built a line at a time: add_line() starts a line, add() appends a
// piece to its label (or to the whole line, for a line that is not a row)
// and add_text() a piece to its text. Reading it gives Line values whose
// pieces point into the document. Copies and moves are whole documents of
// their own; what was read from one stays valid until it is changed or gone.
//
//   cmdline::Document message;
//   message.add_line({.hang = 7});
//   message.add(cmdline::Role::error_label, "error:");
//   message.add(cmdline::Role::plain, " the word ", "'", word, "'", " is not known");
//   for (const cmdline::Line line : message) {
//       for (const cmdline::Span span : line.spans) use(span.role, span.text);
//   }
class Document {
public:
    using iterator = DocumentIterator<Line>;

    // Reading.
    [[nodiscard]] std::size_t size() const { return lines_.size(); }
    [[nodiscard]] bool empty() const { return lines_.empty(); }
    [[nodiscard]] Line operator[](std::size_t index) const;
    [[nodiscard]] Line front() const { return (*this)[0]; }
    [[nodiscard]] Line back() const { return (*this)[size() - 1]; }
    [[nodiscard]] iterator begin() const { return {this, 0}; }
    [[nodiscard]] iterator end() const { return {this, size()}; }
    // The bytes of its plain text (see plain_text()).
    [[nodiscard]] std::size_t text_size() const;

    // Building. add() and add_text() go to the last line, and start one
    // when there is none; a piece is its parts one after the other.
    void add_line(Layout layout = {});
    template <class... Parts>
    requires(sizeof...(Parts) > 1) void add(Role role, const Parts&... parts) {
        add_label_parts(role, {std::string_view(parts)...});
    }
    void add(Role role, std::string_view text) { add_span(role, false, text); }
    template <class... Parts>
    requires(sizeof...(Parts) > 1) void add_text(Role role, const Parts&... parts) {
        add_span(role, true, {std::string_view(parts)...});
    }
    void add_text(Role role, std::string_view text) { add_span(role, true, text); }
    // A copy of `line` as the next line, and of each line of `other`; either
    // may be read from this same document.
    void append(const Line& line);
    void append(const Document& other);
    // Appends the pieces of `spans` (from any document) to the last line's label.
    void add(const SpanRange& spans);
    // Room for this many lines and pieces, and bytes of text, in all.
    void reserve(std::size_t lines, std::size_t spans, std::size_t bytes);

    // The same lines, each with the same layout and the same pieces.
    friend bool operator==(const Document& a, const Document& b);
    friend std::string plain_text(const Document& document);

private:
    friend class SpanRange;
    friend class DocumentIterator<Span>;
    friend class DocumentIterator<Line>;
    struct StoredSpan {
        std::size_t offset;
        std::size_t size;
        Role role;
    };
    struct StoredLine {
        Layout layout;
        std::size_t first;   // its first piece
        std::size_t labels;  // the pieces of its label, from `first`
        std::size_t texts;   // the pieces of its text, after the label's
        std::size_t start;   // where it starts in the buffer
    };

    void add_span(Role role, bool to_text, std::initializer_list<std::string_view> parts);
    void add_span(Role role, bool to_text, std::string_view text);
    void add_label_parts(Role role, std::initializer_list<std::string_view> parts);
    void put(std::string_view bytes);
    void put_spaces(std::size_t count);
    // Room for `more` bytes, growing the buffer as a vector grows; the old
    // bytes, if it moved, for a caller still reading them.
    std::unique_ptr<char[]> grow(std::size_t more);
    void store(Role role, bool to_text, std::size_t offset);
    [[nodiscard]] Span span(std::size_t index) const {
        const StoredSpan& stored = spans_[index];
        return {stored.role, std::string_view(text_.bytes.get() + stored.offset, stored.size)};
    }

    // The plain text of the document as it is built: the pieces, and the
    // line breaks, indents and padding around them, so that the plain text
    // is a copy of it. A piece of a row's text that holds a line break is
    // kept as a piece for each line, which the hang that follows each break
    // in the plain text separates. A line's label continued once its text
    // is begun (`in_order_` false) leaves the buffer only a store of pieces.
    struct Buffer {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        std::size_t capacity = 0;

        Buffer() = default;
        Buffer(const Buffer& other);
        Buffer(Buffer&& other) noexcept;
        Buffer& operator=(const Buffer& other);
        Buffer& operator=(Buffer&& other) noexcept;
        ~Buffer() = default;
        // The old bytes if they moved, else none.
        std::unique_ptr<char[]> reserve(std::size_t least);
    };

    Buffer text_;
    bool in_order_ = true;
    std::vector<StoredSpan> spans_;
    std::vector<StoredLine> lines_;
};

template <class Value>
Value DocumentIterator<Value>::operator*() const {
    if constexpr (std::is_same_v<Value, Span>) {
        return document_->span(at_);
    } else {
        return (*document_)[at_];
    }
}

// A piece of a label made of parts, such as "--" and a name, the usual way:
// room for it, and in order.
inline void Document::add_label_parts(Role role, std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (const std::string_view part : parts) size += part.size();
    if (lines_.empty() || text_.size + size > text_.capacity || lines_.back().texts != 0) {
        add_span(role, false, parts);
        return;
    }
    spans_.push_back({text_.size, size, role});
    for (const std::string_view part : parts) {
        if (!part.empty()) std::memcpy(text_.bytes.get() + text_.size, part.data(), part.size());
        text_.size += part.size();
    }
    ++lines_.back().labels;
}

// Inline, as add_span() for one part is: a help screen is made of a hundred
// pieces on some dozens of lines.
inline void Document::add_line(Layout layout) {
    if (text_.size + layout.indent + 1 > text_.capacity) grow(layout.indent + 1);
    if (!lines_.empty()) text_.bytes[text_.size++] = '\n';
    lines_.push_back({layout, spans_.size(), 0, 0, text_.size});
    std::memset(text_.bytes.get() + text_.size, ' ', layout.indent);
    text_.size += layout.indent;
}

// The usual piece: one part, room for it, no line break, and in order.
// Anything else takes the general way.
inline void Document::add_span(Role role, bool to_text, std::string_view text) {
    if (lines_.empty() || text_.size + text.size() + lines_.back().layout.column > text_.capacity ||
        (!to_text && lines_.back().texts != 0) || (to_text && text.find('\n') != std::string_view::npos)) {
        add_span(role, to_text, {text});
        return;
    }
    StoredLine& line = lines_.back();
    if (to_text && line.texts == 0) {
        // A row's text starts at its column, or right after a longer label.
        const std::size_t label_end = text_.size - line.start;
        if (line.layout.column > label_end) {
            std::memset(text_.bytes.get() + text_.size, ' ', line.layout.column - label_end);
            text_.size += line.layout.column - label_end;
        }
    }
    spans_.push_back({text_.size, text.size(), role});
    if (!text.empty()) std::memcpy(text_.bytes.get() + text_.size, text.data(), text.size());
    text_.size += text.size();
    ++(to_text ? line.texts : line.labels);
}

// The plain views: the spans' texts one after the other, and the lines joined
// by line breaks with their indents and the padding of rows.
[[nodiscard]] std::string plain_text(const SpanRange& spans);
[[nodiscard]] std::string plain_text(const Line& line);
[[nodiscard]] std::string plain_text(const Document& document);

// `text` as a document of plain lines, one for each line of the text.
[[nodiscard]] Document plain_document(std::string_view text);

}  // namespace cmdline
