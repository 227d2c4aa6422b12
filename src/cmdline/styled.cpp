#include "cmdline/styled.hpp"

#include <algorithm>
#include <cstring>

namespace cmdline {
namespace {

// The plain text is measured first and then written into place: a help
// screen is dozens of lines of many pieces, and a failure message is made
// for every refused command line.

std::size_t size_of(std::span<const Span> spans) {
    std::size_t size = 0;
    for (const Span& span : spans) size += span.text.size();
    return size;
}

std::size_t breaks_in(std::span<const Span> spans) {
    std::size_t breaks = 0;
    for (const Span& span : spans) {
        const std::string_view text = span.text;
        for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) ++breaks;
    }
    return breaks;
}

// Where a row's text starts: at its column, or right after a longer label.
std::size_t text_start(const Line& line) { return std::max(line.indent + size_of(line.spans), line.column); }

std::size_t size_of(const Line& line) {
    if (line.text.empty()) return line.indent + size_of(line.spans);
    // Each line break of a row's text is followed by the row's hang.
    return text_start(line) + size_of(line.text) + breaks_in(line.text) * line.hang;
}

char* put(char* at, std::string_view text) {
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

char* put_spaces(char* at, std::size_t count) {
    std::memset(at, ' ', count);
    return at + count;
}

char* put(char* at, std::span<const Span> spans) {
    for (const Span& span : spans) at = put(at, span.text);
    return at;
}

char* put(char* at, const Line& line) {
    char* const start = at;
    at = put_spaces(at, line.indent);
    at = put(at, line.spans);
    if (line.text.empty()) return at;
    at = put_spaces(at, text_start(line) - static_cast<std::size_t>(at - start));
    for (const Span& span : line.text) {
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

std::string plain_text(std::span<const Span> spans) {
    std::string out(size_of(spans), '\0');
    put(out.data(), spans);
    return out;
}

std::string plain_text(const Line& line) {
    std::string out(size_of(line), '\0');
    put(out.data(), line);
    return out;
}

std::string plain_text(const Document& document) {
    std::size_t size = document.empty() ? 0 : document.size() - 1;
    for (const Line& line : document) size += size_of(line);
    std::string out(size, '\0');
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
        document.push_back({.spans = {{Role::plain, std::string(text.substr(0, end))}}});
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return document;
}

}  // namespace cmdline
