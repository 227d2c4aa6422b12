// Internal: text for the machine-readable formats.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace testkit::detail {

// The body of a JSON string (without the quotes). Control characters become
// \uXXXX; bytes that are not valid UTF-8 become U+FFFD.
std::string json_escaped(std::string_view text);

// Text for an XML element or attribute. Markup characters become entity
// references; line breaks and tabs become character references so that they
// survive in attributes; characters XML 1.0 cannot carry and bytes that are
// not valid UTF-8 become U+FFFD.
std::string xml_escaped(std::string_view text);

// Seconds with a fixed number of decimals, such as "0.00".
std::string seconds_text(std::chrono::nanoseconds elapsed, int decimals);

}  // namespace testkit::detail
