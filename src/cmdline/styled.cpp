#include "cmdline/styled.hpp"

namespace cmdline {

std::string plain_text(std::span<const Span> spans) {
    std::string out;
    for (const Span& span : spans) out += span.text;
    return out;
}

std::string plain_text(const Line& line) {
    std::string out(line.indent, ' ');
    out += plain_text(line.spans);
    if (!line.text.empty()) {
        if (out.size() < line.column) out.append(line.column - out.size(), ' ');
        out += plain_text(line.text);
    }
    return out;
}

std::string plain_text(const Document& document) {
    std::string out;
    for (std::size_t at = 0; at < document.size(); ++at) {
        if (at != 0) out += '\n';
        out += plain_text(document[at]);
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
