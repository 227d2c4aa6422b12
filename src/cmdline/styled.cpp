#include "cmdline/styled.hpp"

#include <algorithm>

namespace cmdline {
namespace {

std::size_t size_of(std::span<const Span> spans) {
    std::size_t size = 0;
    for (const Span& span : spans) size += span.text.size();
    return size;
}

void append(std::string& out, std::span<const Span> spans) {
    for (const Span& span : spans) out += span.text;
}

// A row's text, each of its line breaks followed by the row's hang.
void append_text(std::string& out, const Line& line) {
    for (const Span& span : line.text) {
        std::string_view rest = span.text;
        for (std::size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
            out += rest.substr(0, end + 1);
            out.append(line.hang, ' ');
            rest.remove_prefix(end + 1);
        }
        out += rest;
    }
}

void append(std::string& out, const Line& line) {
    const std::size_t start = out.size();
    out.append(line.indent, ' ');
    append(out, line.spans);
    if (line.text.empty()) return;
    const std::size_t label_end = out.size() - start;
    if (label_end < line.column) out.append(line.column - label_end, ' ');
    append_text(out, line);
}

}  // namespace

std::string plain_text(std::span<const Span> spans) {
    std::string out;
    out.reserve(size_of(spans));
    append(out, spans);
    return out;
}

std::string plain_text(const Line& line) {
    std::string out;
    append(out, line);
    return out;
}

std::string plain_text(const Document& document) {
    // Sized once: a help screen is dozens of lines.
    std::size_t size = document.size();
    for (const Line& line : document)
        size += std::max(line.indent + size_of(line.spans), line.column) + size_of(line.text);
    std::string out;
    out.reserve(size);
    for (std::size_t at = 0; at < document.size(); ++at) {
        if (at != 0) out += '\n';
        append(out, document[at]);
    }
    return out;
}

Document plain_document(std::string_view text) {
    Document document;
    while (true) {
        const std::size_t end = text.find('\n');
        document.push_back({.spans = {{Role::plain, std::string(text.substr(0, end))}}});
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return document;
}

}  // namespace cmdline
