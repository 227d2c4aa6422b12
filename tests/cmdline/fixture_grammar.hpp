#pragma once
// A small grammar of the tests' own that uses every feature of the parser.

#include <string>
#include <string_view>
#include <vector>

#include "cmdline/command.hpp"
#include "cmdline/error.hpp"
#include "cmdline/matched_values.hpp"

namespace fixture {

cmdline::Command tool();

// Parses the words after the program name "tool"; the words must outlive the result.
cmdline::Result<cmdline::MatchedValues> parse(std::vector<std::string_view> words);

// The matched values as one line, such as "greet(name=Ann greeting=hello* loud=false)":
// levels nested in parentheses, '*' after a value that came from a default.
std::string describe(const cmdline::MatchedValues& values, std::string_view name = "tool");

}  // namespace fixture
