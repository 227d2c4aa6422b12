/*
 * Writes one JSON object per line to a Console. The constructor opens the brace, each typed setter
 * writes one key and its value and returns the line for chaining, and end closes the object with a
 * newline. Callers must call end once, after the last key; nothing else closes the object.
 */
#include "testkit/internal/json_writer.hpp"

#include <string>

#include "testkit/internal/text.hpp"

namespace testkit::detail {

JsonLine::JsonLine(Console& console) : console_(console) { console_ << "{ "; }

void JsonLine::key(std::string_view name) {
    // The separator goes before every key but the first, so `{ "a": 1, "b": 2 }` never gets a
    // leading or trailing comma.
    if (!first_) console_ << ", ";
    first_ = false;
    console_ << "\"" << name << "\": ";
}

JsonLine& JsonLine::text(std::string_view key_name, std::string_view value) {
    key(key_name);
    console_ << "\"" << json_escaped(value) << "\"";
    return *this;
}

JsonLine& JsonLine::text(std::string_view key_name, const CapturedText& value) {
    key(key_name);
    console_ << "\"";
    // Each chunk is escaped and written in turn inside one pair of quotes, so the captured text is
    // never joined into one string.
    for (const auto& chunk : value.chunks()) console_ << json_escaped(chunk);
    console_ << "\"";
    return *this;
}

JsonLine& JsonLine::number(std::string_view key_name, std::uint64_t value) {
    return number_text(key_name, std::to_string(value));
}

JsonLine& JsonLine::number_text(std::string_view key_name, std::string_view value) {
    key(key_name);
    // Written unquoted, so the caller must pass text that is already a valid JSON number.
    console_ << value;
    return *this;
}

JsonLine& JsonLine::boolean(std::string_view key_name, bool value) {
    key(key_name);
    console_ << (value ? "true" : "false");
    return *this;
}

JsonLine& JsonLine::raw(std::string_view key_name, std::string_view value) {
    key(key_name);
    // Written as given, with no quoting or escaping; the caller supplies valid JSON such as an
    // array or object.
    console_ << value;
    return *this;
}

void JsonLine::end() { console_ << " }\n"; }

}  // namespace testkit::detail
