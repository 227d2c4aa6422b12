/*
 * Checks whether text is well-formed JSON or XML, using two small recursive-descent readers.
 * JsonReader builds a Json value from a whole document, reading strings one code point at a time
 * through the UTF-8 decoder. It rejects raw control characters, lone surrogates, duplicate object
 * keys and nesting past 64 levels. XmlReader first checks that every byte is UTF-8 forming
 * characters XML 1.0 allows, then requires a declaration and exactly one root element. Both
 * readers keep the unread input in the string_view rest_, and each method consumes from its front,
 * so the next call starts where the last one stopped. parse_json returns nullopt on any defect;
 * xml_defect returns a phrase naming the first defect found, or an empty string when there is
 * none.
 */
#include "markup.hpp"

#include <charconv>
#include <cstdint>

#include "utf8/internal/utf8.hpp"
#include "utf8_encode.hpp"

namespace testkit_tests {
namespace {

// The code point of the well-formed UTF-8 sequence at the front of `text`, consuming it.
std::optional<char32_t> take_utf8(std::string_view& text) {
    // On a malformed front the view is left as it is, and every caller then gives up rather than
    // trying to step past it.
    const vesk::utf8::Step step = vesk::utf8::decode(text);
    if (!step.well_formed) return std::nullopt;
    text.remove_prefix(step.length);
    return step.code_point;
}

class JsonReader {
public:
    explicit JsonReader(std::string_view text) : rest_(text) {}

    // The input must be a single value followed only by whitespace; "1 2" reads 1, leaves "2" and
    // so fails.
    std::optional<Json> document() {
        auto value = read_value();
        skip_space();
        if (!value || !rest_.empty()) return std::nullopt;
        return value;
    }

private:
    void skip_space() {
        while (!rest_.empty() && (rest_[0] == ' ' || rest_[0] == '\t' || rest_[0] == '\n' || rest_[0] == '\r')) {
            rest_.remove_prefix(1);
        }
    }

    bool take(std::string_view word) {
        if (!rest_.starts_with(word)) return false;
        rest_.remove_prefix(word.size());
        return true;
    }

    std::optional<Json> read_value() {
        // depth_ counts the values still open, so input nested more than 64 arrays or objects deep
        // fails instead of recursing further.
        if (++depth_ > 64) return std::nullopt;
        skip_space();
        std::optional<Json> value;
        if (rest_.empty()) return std::nullopt;
        // Literal words are tried before dispatching on the first character; anything else that is
        // not a string, array or object falls to read_number, which rejects it if it is not a
        // number.
        if (take("null"))
            value = Json{nullptr};
        else if (take("true"))
            value = Json{true};
        else if (take("false"))
            value = Json{false};
        else if (rest_[0] == '"') {
            if (auto text = read_string()) value = Json{std::move(*text)};
        } else if (rest_[0] == '[')
            value = read_array();
        else if (rest_[0] == '{')
            value = read_object();
        else
            value = read_number();
        --depth_;
        return value;
    }

    // The grammar is scanned by index without consuming, so rest_ only moves once the whole number
    // has matched; "-0.5e+3" scans 7 characters.
    std::optional<Json> read_number() {
        // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
        std::size_t at = 0;
        const auto digits = [&] {
            const std::size_t from = at;
            while (at < rest_.size() && rest_[at] >= '0' && rest_[at] <= '9') ++at;
            return at - from;
        };
        if (at < rest_.size() && rest_[at] == '-') ++at;
        const std::size_t integer_start = at;
        const std::size_t integer_digits = digits();
        // A lone "0" passes, "00" and "012" fail on the leading zero, and "-" alone fails for lack
        // of digits.
        if (integer_digits == 0 || (integer_digits > 1 && rest_[integer_start] == '0')) {
            return std::nullopt;
        }
        if (at < rest_.size() && rest_[at] == '.') {
            ++at;
            if (digits() == 0) return std::nullopt;
        }
        if (at < rest_.size() && (rest_[at] == 'e' || rest_[at] == 'E')) {
            ++at;
            if (at < rest_.size() && (rest_[at] == '+' || rest_[at] == '-')) ++at;
            if (digits() == 0) return std::nullopt;
        }
        double number = 0;
        // The prefix already matches the JSON number grammar, which from_chars accepts as written,
        // including a leading '-'.
        std::from_chars(rest_.data(), rest_.data() + at, number);
        rest_.remove_prefix(at);
        return Json{number};
    }

    std::optional<unsigned> read_hex4() {
        if (rest_.size() < 4) return std::nullopt;
        unsigned value = 0;
        // Exactly four hex digits of either case are required; "12G4" stops early and fails the
        // end check.
        const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + 4, value, 16);
        if (error != std::errc{} || end != rest_.data() + 4) return std::nullopt;
        rest_.remove_prefix(4);
        return value;
    }

    std::optional<std::string> read_string() {
        rest_.remove_prefix(1);
        std::string text;
        while (!rest_.empty()) {
            const char c = rest_[0];
            if (c == '"') {
                rest_.remove_prefix(1);
                return text;
            }
            // JSON requires characters below 0x20 to be escaped, so a raw tab or newline inside a
            // string fails.
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                // Unescaped bytes are decoded and re-encoded, so malformed UTF-8 fails the whole
                // string.
                const auto point = take_utf8(rest_);
                if (!point) return std::nullopt;
                test_support::append_utf8(text, *point);
                continue;
            }
            rest_.remove_prefix(1);
            if (rest_.empty()) return std::nullopt;
            const char escape = rest_[0];
            rest_.remove_prefix(1);
            switch (escape) {
                case '"':
                    text += '"';
                    break;
                case '\\':
                    text += '\\';
                    break;
                case '/':
                    text += '/';
                    break;
                case 'b':
                    text += '\b';
                    break;
                case 'f':
                    text += '\f';
                    break;
                case 'n':
                    text += '\n';
                    break;
                case 'r':
                    text += '\r';
                    break;
                case 't':
                    text += '\t';
                    break;
                case 'u': {
                    auto unit = read_hex4();
                    if (!unit) return std::nullopt;
                    char32_t point = *unit;
                    if (point >= 0xD800 && point <= 0xDBFF) {
                        if (!take("\\u")) return std::nullopt;
                        const auto low = read_hex4();
                        if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
                        point = 0x10000 + ((point - 0xD800) << 10) + (*low - 0xDC00);
                    } else if (point >= 0xDC00 && point <= 0xDFFF) {
                        return std::nullopt;
                    }
                    test_support::append_utf8(text, point);
                    break;
                }
                default:
                    return std::nullopt;
            }
        }
        // Input that runs out before the closing quote fails.
        return std::nullopt;
    }

    std::optional<Json> read_array() {
        rest_.remove_prefix(1);
        JsonArray items;
        skip_space();
        // An empty array is handled here. "[1,]" fails because the ']' after the comma reaches
        // read_number.
        if (take("]")) return Json{std::move(items)};
        for (;;) {
            auto item = read_value();
            if (!item) return std::nullopt;
            items.push_back(std::move(*item));
            skip_space();
            if (take("]")) return Json{std::move(items)};
            if (!take(",")) return std::nullopt;
        }
    }

    std::optional<Json> read_object() {
        rest_.remove_prefix(1);
        JsonObject members;
        skip_space();
        if (take("}")) return Json{std::move(members)};
        for (;;) {
            skip_space();
            // Object keys must be strings; a bare word or number fails.
            if (rest_.empty() || rest_[0] != '"') return std::nullopt;
            auto key = read_string();
            skip_space();
            if (!key || !take(":")) return std::nullopt;
            auto value = read_value();
            // emplace reports false for a key that is already present, so a repeated key fails the
            // document.
            if (!value || !members.emplace(std::move(*key), std::move(*value)).second) {
                return std::nullopt;  // duplicate keys are a defect here
            }
            skip_space();
            if (take("}")) return Json{std::move(members)};
            if (!take(",")) return std::nullopt;
        }
    }

    std::string_view rest_;
    int depth_ = 0;
};

// These are the characters XML 1.0 allows: tab, LF, CR and the ranges that leave out the other C0
// controls, the surrogates, U+FFFE and U+FFFF.
bool xml_char(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Names are limited to ASCII letters, digits and _ - . :; a tag starting with any other byte, such
// as '!' in a comment, gives an empty name.
bool name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == ':';
}

class XmlReader {
public:
    explicit XmlReader(std::string_view text) : rest_(text) {}

    std::string defect() {
        // The check runs on a copy, so rest_ is still at the start for the structural checks that
        // follow.
        for (std::string_view check = rest_; !check.empty();) {
            const auto point = take_utf8(check);
            if (!point) return "not UTF-8";
            if (!xml_char(*point)) return "a character XML cannot carry";
        }
        if (!rest_.starts_with("<?xml ")) return "no XML declaration";
        // Nothing inside the declaration is checked beyond its closing "?>".
        const auto declaration_end = rest_.find("?>");
        if (declaration_end == rest_.npos) return "unclosed XML declaration";
        rest_.remove_prefix(declaration_end + 2);
        skip_space();
        // Only one root element may follow, with nothing after it but whitespace.
        if (auto problem = element(); !problem.empty()) return problem;
        skip_space();
        return rest_.empty() ? "" : "content after the root element";
    }

private:
    void skip_space() {
        while (!rest_.empty() && (rest_[0] == ' ' || rest_[0] == '\n' || rest_[0] == '\t' || rest_[0] == '\r')) {
            rest_.remove_prefix(1);
        }
    }

    std::string name() {
        std::size_t length = 0;
        while (length < rest_.size() && name_char(rest_[length])) ++length;
        std::string found(rest_.substr(0, length));
        rest_.remove_prefix(length);
        return found;
    }

    // Text up to `stop`, with its references checked.
    std::string text_until(char stop) {
        // The loop stops at `stop` and leaves it in rest_ for the caller to remove.
        while (!rest_.empty() && rest_[0] != stop) {
            // When `stop` is '<', the loop ends at a '<' before reaching this check, so it only
            // triggers inside attribute values.
            if (rest_[0] == '<') return "a raw '<'";
            if (rest_[0] == '&') {
                const auto end = rest_.find(';');
                if (end == rest_.npos) return "an unterminated reference";
                const auto reference = rest_.substr(1, end - 1);
                const bool named = reference == "amp" || reference == "lt" || reference == "gt" ||
                                   reference == "quot" || reference == "apos";
                // A numeric reference is checked only for a leading '#' followed by at least one
                // more character.
                const bool numeric = reference.size() > 1 && reference[0] == '#';
                if (!named && !numeric) return "an unknown reference &" + std::string(reference) + ";";
                rest_.remove_prefix(end + 1);
                continue;
            }
            rest_.remove_prefix(1);
        }
        // An empty result means `stop` was reached.
        return rest_.empty() ? "unexpected end" : "";
    }

    std::string element() {
        // The depth limit is 64, the same as in JsonReader; depth_ is decremented on both
        // successful exits.
        if (++depth_ > 64) return "nested too deep";
        if (rest_.empty() || rest_[0] != '<') return "expected an element";
        rest_.remove_prefix(1);
        const std::string tag = name();
        if (tag.empty()) return "an element without a name";
        std::vector<std::string> attributes;
        for (;;) {
            skip_space();
            // A self-closing tag ends the element with no content or end tag.
            if (rest_.starts_with("/>")) {
                rest_.remove_prefix(2);
                --depth_;
                return "";
            }
            if (rest_.starts_with(">")) {
                rest_.remove_prefix(1);
                break;
            }
            const std::string attribute = name();
            if (attribute.empty()) return "a malformed attribute in <" + tag + ">";
            for (const auto& seen : attributes) {
                if (seen == attribute) return "a repeated attribute " + attribute;
            }
            attributes.push_back(attribute);
            // Values must be in double quotes, with no space around '='.
            if (!rest_.starts_with("=\"")) return "an unquoted attribute " + attribute;
            rest_.remove_prefix(2);
            if (auto problem = text_until('"'); !problem.empty()) return problem;
            // This removes the closing quote that text_until left in place.
            rest_.remove_prefix(1);
        }
        for (;;) {
            // Content alternates between text and either the matching end tag or a nested element,
            // read recursively.
            if (auto problem = text_until('<'); !problem.empty()) return problem;
            if (rest_.starts_with("</")) {
                rest_.remove_prefix(2);
                // The end tag must name the same tag as the start tag; whitespace is allowed
                // before its '>'.
                if (name() != tag) return "a mismatched end tag for <" + tag + ">";
                skip_space();
                if (!rest_.starts_with(">")) return "a malformed end tag";
                rest_.remove_prefix(1);
                --depth_;
                return "";
            }
            if (auto problem = element(); !problem.empty()) return problem;
        }
    }

    std::string_view rest_;
    int depth_ = 0;
};

}  // namespace

std::optional<Json> parse_json(std::string_view text) { return JsonReader(text).document(); }

std::string xml_defect(std::string_view text) { return XmlReader(text).defect(); }

}  // namespace testkit_tests
