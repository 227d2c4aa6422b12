#pragma once
// Tables of command lines and what each gives, for the tests of the parser's
// features: the values as the fixture describes them, or the failure's first line.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/command.hpp"
#include "cmdline/error.hpp"
#include "cmdline/matched_values.hpp"

namespace rows {

using Environment = std::map<std::string, std::string, std::less<>>;

// Parses the words after the program name "tool", with `environment` as the
// whole environment. The values view the words' characters and the
// environment's strings, which must outlive them.
cmdline::Result<cmdline::MatchedValues> parse_words(const cmdline::Command& command,
                                                    std::vector<std::string_view> words,
                                                    const Environment& environment = {});

// A one-line description of the values that a parse with `command` gave.
using Describe = std::string (*)(cmdline::MatchedValues& values, const cmdline::Command& command);

// The fixture's description under the command's name.
std::string described(cmdline::MatchedValues& values, const cmdline::Command& command);

// The outcome as `describe_values` tells it, or the failure's first line.
std::string outcome(const cmdline::Command& command, std::vector<std::string_view> words,
                    const Environment& environment = {}, Describe describe_values = described);

struct Row {
    std::vector<std::string_view> words;
    std::string expected;
};

// Checks that the command is sound, then each row's outcome.
void check_rows(const cmdline::Command& command, const std::vector<Row>& rows, const Environment& environment = {},
                Describe describe_values = described);

// The definition's names as the tables' tests spell them: a test file takes
// these and the helpers above with `using namespace rows;`.
using cmdline::Argument;
using cmdline::Arity;
using cmdline::BuiltinNames;
using cmdline::Command;
using cmdline::ErrorKind;
using cmdline::MatchedValues;
using cmdline::Value;
using cmdline::ValueCount;
using cmdline::ValueKind;
using cmdline::ValueSource;

}  // namespace rows
