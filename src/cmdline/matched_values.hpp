#pragma once
// What the parser matched for one command level.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "cmdline/command.hpp"

namespace cmdline {

// A read value: true for a flag, the word itself for text, paths and a
// user's own kinds (a view of the parsed argument vector, of the
// environment or of the definition's default), the number for the number
// kinds, the count of a counted flag as std::uint64_t.
using Value = std::variant<bool, std::string_view, std::uint64_t, std::int64_t, double>;

// Where a value came from: the command line, the environment variable the
// argument names, or the definition's default (a flag not given gets `false`
// from its default, a counted flag 0).
// A configuration file's value (see file_values.hpp) comes between the environment and the default.
enum class ValueSource : std::uint8_t { default_value, command_line, environment, config_file };

struct MatchedValue {
    std::string_view id;
    Value value;
    ValueSource source;
    // Which occurrence of the argument gave the value: values of one id with
    // the same number came together ("--size 800 600", the pieces of
    // "--tag a,b", a trailing list's words, an environment value or a default).
    std::uint32_t occurrence = 0;
};

struct MatchedSubcommand;

// Reading an argument that the level's definition does not have: a fault of
// the program that reads, not of its user, so it is thrown rather than
// returned. The message names the id and the command.
class UnknownArgumentId : public std::logic_error {
public:
    UnknownArgumentId(std::string_view id, std::string_view command);
};

// Thrown by take_as<T>() when a user's Reader<T> refuses a word that it
// accepted while parsing: the reading depends on more than the word.
class InconsistentReader : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

namespace detail {
struct MatchedValuesFiller;

// A held value as a T: one of Value's alternatives, or a user's type read
// from its word through Reader<T> (throwing InconsistentReader if it now
// refuses the word).
template <class T>
[[nodiscard]] T convert(const Value& value);
}  // namespace detail

// The values of one command level, by argument identifier in command-line
// order (defaults applied), and the chosen subcommand with its own values.
// Only the parser fills them; a program reads them. Reading takes the values
// out, so each value is read once.
//
// The values view the argument words and the definition's texts: both must
// outlive this object.
//
// Values made by the parser know their level's argument ids: reading an id
// that the level does not define throws UnknownArgumentId (a global option
// is read at the level that declares it). Default-constructed values, which
// hold nothing, check nothing.
class MatchedValues {
public:
    MatchedValues();
    MatchedValues(MatchedValues&&) noexcept;
    MatchedValues& operator=(MatchedValues&&) noexcept;
    ~MatchedValues();

    // Takes the first value of the argument, or nothing when it has none left.
    [[nodiscard]] std::optional<Value> take_one(std::string_view id);
    // Takes all values of the argument, in command-line order.
    [[nodiscard]] std::vector<Value> take_all(std::string_view id);
    // Takes all values of the argument as they came, one group per
    // occurrence, in command-line order: "--point 1 2 --point 3 4" gives
    // {1, 2} and {3, 4}. The pieces of a delimited word, a trailing list,
    // an environment value and a default are one occurrence each.
    [[nodiscard]] std::vector<std::vector<Value>> take_occurrences(std::string_view id);
    // Whether the argument has a value left, from any source: a flag not
    // given has its default `false`, so this is true for every flag. Ask
    // given() whether the user wrote it.
    [[nodiscard]] bool contains(std::string_view id) const;
    // Whether a value left of the argument came from the command line.
    [[nodiscard]] bool given(std::string_view id) const { return source(id) == ValueSource::command_line; }
    // Where the first value left of the argument came from, or nothing.
    [[nodiscard]] std::optional<ValueSource> source(std::string_view id) const;
    // Whether a value left of the argument was read from its environment variable.
    [[nodiscard]] bool from_environment(std::string_view id) const { return source(id) == ValueSource::environment; }

    // The first value as T: one of Value's alternatives as it is held, or a
    // user's own type read from its word through Reader<T>. Nothing when the
    // argument has no value left.
    template <class T>
    [[nodiscard]] std::optional<T> take_as(std::string_view id);
    // Every value as T, in command-line order.
    template <class T>
    [[nodiscard]] std::vector<T> take_all_as(std::string_view id);
    // Every value as T, one group per occurrence (see take_occurrences).
    template <class T>
    [[nodiscard]] std::vector<std::vector<T>> take_occurrences_as(std::string_view id);
    // The values left, in command-line order.
    [[nodiscard]] std::span<const MatchedValue> values() const { return values_; }

    // The chosen subcommand by its canonical name (an alias is reported as
    // the name it stands for), or nothing.
    [[nodiscard]] std::optional<std::string_view> subcommand_name() const;
    [[nodiscard]] const MatchedSubcommand* subcommand() const;
    // Moves the chosen subcommand out; afterwards this level has none.
    [[nodiscard]] std::optional<MatchedSubcommand> take_subcommand();

    // The words of a command that keeps what it does not know
    // (Command::keep_unknown): unknown options and surplus words, in order,
    // each as it was written ("--depth=2", "-xz", "extra"; a "--" before the
    // first surplus word after one). Empty for every other command.
    [[nodiscard]] std::span<const std::string_view> unknown() const;
    // The words after "--" of a command that keeps them
    // (Command::keep_after_escape), as they were written.
    [[nodiscard]] std::span<const std::string_view> after_escape() const;

private:
    friend struct detail::MatchedValuesFiller;

    // Throws UnknownArgumentId when the level's definition lacks `id`; asked
    // only when no value has the id, so that reading what is there costs nothing more.
    void check_known(std::string_view id) const;

    // The chosen subcommand and the kept words, held apart and made only for
    // a level that has either: moving a level's values moves one pointer for both.
    struct Extras;
    Extras& extras();

    std::vector<MatchedValue> values_;
    std::unique_ptr<Extras> extras_;
    std::span<const Argument> arguments_;
    std::string_view command_;
    bool defined_ = false;
    // Texts that the values view and that the parse read itself (response
    // files), shared by every level so that each can outlive the others.
    std::shared_ptr<const void> texts_;
};

struct MatchedSubcommand {
    std::string_view name;
    MatchedValues values;
};

template <class T>
T detail::convert(const Value& value) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string_view> || std::is_same_v<T, std::uint64_t> ||
                  std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>) {
        return std::get<T>(value);
    } else {
        auto read = Reader<T>::read(std::get<std::string_view>(value));
        if (read.index() == 1) {
            throw InconsistentReader("a reader refused the word '" + std::string(std::get<std::string_view>(value)) +
                                     "' that it accepted while parsing");
        }
        return std::get<0>(std::move(read));
    }
}

template <class T>
std::optional<T> MatchedValues::take_as(std::string_view id) {
    std::optional<Value> value = take_one(id);
    if (!value) return std::nullopt;
    return detail::convert<T>(*value);
}

template <class T>
std::vector<T> MatchedValues::take_all_as(std::string_view id) {
    std::vector<T> taken;
    for (const Value& value : take_all(id)) taken.push_back(detail::convert<T>(value));
    return taken;
}

template <class T>
std::vector<std::vector<T>> MatchedValues::take_occurrences_as(std::string_view id) {
    std::vector<std::vector<T>> taken;
    for (const std::vector<Value>& occurrence : take_occurrences(id)) {
        std::vector<T>& group = taken.emplace_back();
        group.reserve(occurrence.size());
        for (const Value& value : occurrence) group.push_back(detail::convert<T>(value));
    }
    return taken;
}

}  // namespace cmdline
