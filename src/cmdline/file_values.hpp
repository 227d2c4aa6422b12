#pragma once
// Values that a configuration file gives to options: the hook between the
// parser and a reader of one file format (cmdline/toml_config.hpp reads
// TOML), so that the parser itself reads no format and needs no library.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "cmdline/command.hpp"
#include "cmdline/error.hpp"

namespace cmdline {

// The value a file gives to one option, and where it is written.
struct FileValue {
    // The occurrences the file gives, each the words of one, read as the
    // same words typed are: one occurrence for an option given once, any
    // number for a repeated one. An occurrence holds one word (split on the
    // option's delimiter), or as many as the option's value_count allows,
    // which the parser checks. A flag's word is "true" or "false", a counted
    // flag's its count.
    std::vector<std::vector<std::string_view>> occurrences;
    std::size_t line = 0;  // counted from 1
    std::string_view key;  // as messages show it, such as "run.port"
};

// The values of one file, which the matched values of a parse keep alive.
class FileValues {
public:
    virtual ~FileValues() = default;
    // The value for the option `argument` of the command that `commands`
    // names (the subcommands below the top, empty for the top), or nothing.
    [[nodiscard]] virtual std::optional<FileValue> find(std::span<const std::string_view> commands,
                                                        const Argument& argument) const = 0;
    // The file's name as messages show it.
    [[nodiscard]] virtual std::string_view file() const = 0;
};

// Reads the file named `file` into its values. `given` is true when the
// command line or the environment named it (a file that is not there is then
// a failure), false for the program's default file (which may be absent:
// nullptr, no values). A failure names the file, and the line and key where
// it has them (ParseError::config_file).
using FileReader = std::function<Result<std::shared_ptr<const FileValues>>(std::string_view file, bool given)>;

// Where parse() finds a configuration file: the value of the top command's
// argument with `config_file` (from the command line or its environment
// variable), else `default_file`; neither, no file.
struct ConfigSource {
    FileReader read;
    std::optional<std::string_view> default_file{};
};

}  // namespace cmdline
