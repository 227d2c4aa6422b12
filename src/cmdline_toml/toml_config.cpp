#include "cmdline_toml/toml_config.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <toml++/toml.h>

#include "cmdline/help.hpp"
#include "cmdline/internal/text.hpp"
#include "cmdline/parser.hpp"

namespace cmdline {
namespace {

// A TOML type as a message names it.
std::string_view type_name(toml::node_type type) {
    switch (type) {
        case toml::node_type::table:
            return "a table";
        case toml::node_type::array:
            return "an array";
        case toml::node_type::string:
            return "a string";
        case toml::node_type::integer:
            return "an integer";
        case toml::node_type::floating_point:
            return "a floating-point number";
        case toml::node_type::boolean:
            return "a boolean";
        default:
            return "a date or time";
    }
}

std::size_t line_of(const toml::source_region& where) { return where.begin.line; }

class TomlValues final : public FileValues {
public:
    explicit TomlValues(std::string_view file) : file_(file) {}

    std::optional<FileValue> find(std::span<const std::string_view> commands, const Argument& argument) const override {
        const auto found = values_.find(place(commands, argument.id));
        if (found == values_.end()) return std::nullopt;
        return found->second;
    }
    std::string_view file() const override { return file_; }

    // Words are kept where they stay: a deque never moves its elements.
    std::string_view keep(std::string word) { return words_.emplace_back(std::move(word)); }
    void add(std::span<const std::string_view> commands, std::string_view id, FileValue value) {
        values_.insert_or_assign(place(commands, id), std::move(value));
    }

private:
    // A command path and an id as one key: names hold no '\0'.
    static std::string place(std::span<const std::string_view> commands, std::string_view id) {
        std::string joined;
        for (const std::string_view name : commands) (joined += name) += '\0';
        return joined += id;
    }

    std::string file_;
    std::deque<std::string> words_;
    std::map<std::string, FileValue, std::less<>> values_;
};

// Reads one table of the file against the command it configures.
class TableReader {
public:
    TableReader(TomlValues& values, std::string_view file) : values_(values), file_(file) {}

    std::optional<ParseError> read(const toml::table& table, const Command& command) {
        for (auto&& [key, node] : table) {
            const std::string_view name = key.str();
            const std::string shown_key = prefix_ + std::string(name);
            const std::size_t line = line_of(key.source());
            const Command* subcommand = command.find_subcommand(name);
            if (subcommand != nullptr && !node.is_table()) {
                return fault(ErrorKind::value_validation, line,
                             "the key '" + shown(shown_key) + "' names a subcommand and takes a table, not " +
                                 std::string(type_name(node.type())));
            }
            if (subcommand != nullptr) {
                const std::string outer = prefix_;
                prefix_ = shown_key + ".";
                commands_.push_back(subcommand->name);
                auto error = read(*node.as_table(), *subcommand);
                commands_.pop_back();
                prefix_ = outer;
                if (error) return error;
                continue;
            }
            const Argument* option = option_named(command, name);
            if (option == nullptr) return unknown_key(command, shown_key, line);
            FileValue value{.occurrences = {}, .line = line, .key = values_.keep(shown_key)};
            if (auto error = occurrences_of(*option, node, shown_key, value.occurrences)) return error;
            values_.add(commands_, option->id, std::move(value));
        }
        return std::nullopt;
    }

private:
    TomlValues& values_;
    std::string_view file_;
    std::string prefix_;                      // the keys of the tables above, each with a '.'
    std::vector<std::string_view> commands_;  // the subcommands whose tables these are

    // Whether the file may give `argument`: an option with a long name, not the one that names the file.
    static bool is_key(const Argument& argument) { return !argument.long_name.empty() && !argument.config_file; }

    static const Argument* option_named(const Command& command, std::string_view name) {
        for (const Argument& argument : command.arguments) {
            if (is_key(argument) && argument.long_name == name) return &argument;
        }
        return nullptr;
    }

    ParseError fault(ErrorKind kind, std::size_t line, const std::string& sentence) const {
        return ParseError::config_file(kind, file_, line, sentence);
    }

    ParseError unknown_key(const Command& command, const std::string& key, std::size_t line) const {
        std::vector<std::string_view> names;
        for (const Argument& argument : command.arguments) {
            if (is_key(argument)) names.push_back(argument.long_name);
        }
        for (const Command& subcommand : command.subcommands) names.push_back(subcommand.name);
        const std::string_view last = std::string_view(key).substr(prefix_.size());
        std::string sentence = "unknown key '" + shown(key) + "'";
        if (const auto similar = most_alike(last, names))
            sentence += " (a similar key exists: '" + shown(*similar) + "')";
        return fault(ErrorKind::unexpected_argument, line, sentence);
    }

    // The occurrences that `node` gives `option`: a value alone is one
    // occurrence of one value. An array is, for a repeated option of one
    // value, one occurrence per element; for an option of several values,
    // the values of one occurrence, and an array of such arrays one
    // occurrence each where the option is repeated. The parser checks each
    // occurrence's count of values.
    std::optional<ParseError> occurrences_of(const Argument& option, const toml::node& node, const std::string& key,
                                             std::vector<std::vector<std::string_view>>& occurrences) {
        const toml::array* array = node.as_array();
        if (array == nullptr) return word_of(option, node, key, 0, occurrences.emplace_back());
        const bool several = !option.value_count.is_single();
        const bool repeated = option.arity == Arity::repeated;
        if (!several && !repeated) {
            return fault(ErrorKind::value_validation, line_of(node.source()),
                         "the key '" + shown(key) + "' takes one value, not an array");
        }
        if (!several) {
            for (const toml::node& element : *array) {
                if (auto error = word_of(option, element, key, 0, occurrences.emplace_back())) return error;
            }
            return std::nullopt;
        }
        // Only a repeated option takes an array of arrays, one per occurrence
        // (and an empty array as none, as a repeated option of one value
        // does); elsewhere an inner array is a value of the wrong type.
        if (repeated && array->empty()) return std::nullopt;
        const bool nested =
            std::any_of(array->begin(), array->end(), [](const toml::node& element) { return element.is_array(); });
        if (!nested || !repeated) return words_of(option, *array, key, occurrences.emplace_back());
        for (const toml::node& element : *array) {
            const toml::array* group = element.as_array();
            if (group == nullptr) {
                return fault(ErrorKind::value_validation, line_of(element.source()),
                             "the key '" + shown(key) + "' takes an array per occurrence, not " +
                                 std::string(type_name(element.type())));
            }
            if (auto error = words_of(option, *group, key, occurrences.emplace_back())) return error;
        }
        return std::nullopt;
    }

    // The words of the array `group`, the values of one occurrence.
    std::optional<ParseError> words_of(const Argument& option, const toml::array& group, const std::string& key,
                                       std::vector<std::string_view>& words) {
        for (std::size_t place = 0; place < group.size(); ++place) {
            if (auto error = word_of(option, group[place], key, place, words)) return error;
        }
        return std::nullopt;
    }

    // The word of the value at `place` within an occurrence, of the TOML
    // type that its kind reads.
    std::optional<ParseError> word_of(const Argument& option, const toml::node& node, const std::string& key,
                                      std::size_t place, std::vector<std::string_view>& words) {
        // Past the kinds given (more values than the option takes, which the
        // parser refuses), the option's own kind.
        const ValueType kind = place < option.value_kinds.size() ? option.value_kinds[place].type : option.kind.type;
        const toml::node_type type = node.type();
        toml::node_type wanted = toml::node_type::string;
        if (option.is_flag()) {
            wanted = option.count ? toml::node_type::integer : toml::node_type::boolean;
        } else if (kind == ValueType::unsigned64 || kind == ValueType::signed64 || kind == ValueType::ranged_signed64) {
            wanted = toml::node_type::integer;
        } else if (kind == ValueType::floating || kind == ValueType::ranged_floating) {
            wanted = toml::node_type::floating_point;
        }
        // A floating-point value may be written as an integer, so it asks for a number.
        const bool floating = wanted == toml::node_type::floating_point;
        if (type != wanted && !(floating && type == toml::node_type::integer)) {
            return fault(ErrorKind::value_validation, line_of(node.source()),
                         "the key '" + shown(key) + "' takes " +
                             std::string(floating ? "a number" : type_name(wanted)) + ", not " +
                             std::string(type_name(type)));
        }
        std::string word;
        if (const auto* text = node.as_string()) {
            word = text->get();
        } else if (const auto* flag = node.as_boolean()) {
            word = flag->get() ? "true" : "false";
        } else if (const auto* integer = node.as_integer()) {
            word = std::to_string(integer->get());
        } else if (const auto* number = node.as_floating_point()) {
            char buffer[64];
            const auto written = std::to_chars(std::begin(buffer), std::end(buffer), number->get());
            word.assign(buffer, written.ptr);
        }
        words.push_back(values_.keep(std::move(word)));
        return std::nullopt;
    }
};

}  // namespace

Result<std::shared_ptr<const FileValues>> read_toml(const Command& command, std::string_view text,
                                                    std::string_view file) {
    toml::table table;
    try {
        table = toml::parse(text, file);
    } catch (const toml::parse_error& error) {
        return ParseError::config_file(ErrorKind::invalid_value, file, line_of(error.source()),
                                       std::string(error.description()));
    }
    auto values = std::make_shared<TomlValues>(file);
    TableReader reader(*values, values->file());
    if (auto error = reader.read(table, command)) return std::move(*error);
    return std::shared_ptr<const FileValues>(std::move(values));
}

FileReader toml_file_reader(const Command& command) {
    return [&command](std::string_view file, bool given) -> Result<std::shared_ptr<const FileValues>> {
        // A default file need not be there; one that was asked for must.
        std::error_code failed;
        if (!given && !std::filesystem::exists(std::filesystem::path(file), failed) && !failed)
            return std::shared_ptr<const FileValues>();
        auto read = read_whole_file(std::string(file));
        if (read.index() == 1) return ParseError::config_file(ErrorKind::invalid_value, file, 0, std::get<1>(read));
        return read_toml(command, std::get<0>(read), file);
    };
}

Result<MatchedValues> parse_with_toml(const Command& command, std::span<const std::string_view> args,
                                      std::optional<std::string_view> default_file) {
    const ConfigSource config{.read = toml_file_reader(command), .default_file = default_file};
    return parse(command, args, process_environment, config);
}

}  // namespace cmdline
