// Strict readers for the harness's machine-readable output, written here so
// the tests need nothing beyond the compiler.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace testkit_tests {

struct Json;
using JsonObject = std::map<std::string, Json>;
using JsonArray = std::vector<Json>;

struct Json {
    std::variant<std::nullptr_t, bool, double, std::string, JsonArray, JsonObject> value;
};

// The value `text` holds in full, or nothing when it is not well-formed JSON
// (RFC 8259, with strings required to be valid UTF-8).
std::optional<Json> parse_json(std::string_view text);

// Empty when `text` is one well-formed XML 1.0 document (the subset without
// DTDs, comments or CDATA); else why not.
std::string xml_defect(std::string_view text);

}  // namespace testkit_tests
