// Internal: JSON objects of one line each, written as their fields come.
#pragma once

#include <cstdint>
#include <string_view>

#include "testkit/internal/captured_text.hpp"
#include "testkit/internal/format.hpp"

namespace testkit::detail {

// `{ "key": value, ... }` and a line break, written to the console's
// standard output. Finished by end().
class JsonLine {
public:
    explicit JsonLine(Console& console);
    JsonLine(const JsonLine&) = delete;
    JsonLine& operator=(const JsonLine&) = delete;

    JsonLine& text(std::string_view key, std::string_view value);
    // A string made of the chunks, escaped one by one.
    JsonLine& text(std::string_view key, const CapturedText& value);
    JsonLine& number(std::string_view key, std::uint64_t value);
    // A number already in JSON's form, such as "0.001000".
    JsonLine& number_text(std::string_view key, std::string_view value);
    JsonLine& boolean(std::string_view key, bool value);
    // A value already in JSON's form, such as an array.
    JsonLine& raw(std::string_view key, std::string_view value);
    void end();

private:
    void key(std::string_view name);

    Console& console_;
    bool first_ = true;
};

}  // namespace testkit::detail
