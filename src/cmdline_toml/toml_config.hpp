#pragma once
// Configuration files in TOML for cmdline's parser: an optional component,
// built where toml++ is installed, so that the parser itself needs no
// library to read a file format.
//
// A file's keys give values to options by their long names: the top
// command's at the top of the file, a subcommand's in a table named after
// it (`[run]`, and `[live.start]` for a level below). See
// src/cmdline/README.md, "Configuration files".

#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "cmdline/command.hpp"
#include "cmdline/error.hpp"
#include "cmdline/file_values.hpp"
#include "cmdline/matched_values.hpp"
#include "cmdline/record.hpp"

namespace cmdline {

// The values of TOML `text`, read as the file `file` (the name messages
// show), checked against the tree `command`: a malformed text, a key that
// names no option or subcommand, or a value of the wrong TOML type for its
// option is a failure naming the file, the line and the key.
[[nodiscard]] Result<std::shared_ptr<const FileValues>> read_toml(const Command& command, std::string_view text,
                                                                  std::string_view file);

// A FileReader for ConfigSource that reads TOML files against `command`
// (which must outlive it).
[[nodiscard]] FileReader toml_file_reader(const Command& command);

// parse() with the process's environment and the TOML file that the top
// command's config_file option names, else `default_file` where it exists.
[[nodiscard]] Result<MatchedValues> parse_with_toml(const Command& command, std::span<const std::string_view> args,
                                                    std::optional<std::string_view> default_file = std::nullopt);

// The same for a command line declared as a record (a field with
// names_config_file() names the file).
template <Record T>
[[nodiscard]] Result<T> parse_record_with_toml(std::span<const std::string_view> args,
                                               std::optional<std::string_view> default_file = std::nullopt) {
    const ConfigSource config{.read = toml_file_reader(record_definition<T>), .default_file = default_file};
    return parse_record<T>(args, process_environment, config);
}

}  // namespace cmdline
