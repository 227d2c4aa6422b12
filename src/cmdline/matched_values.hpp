#pragma once
// What the parser matched for one command level.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace cmdline {

// A read value: true for a flag, the word itself for text and paths (a view
// of the parsed argument vector or of the definition's default), the number
// for the integer kinds.
using Value = std::variant<bool, std::string_view, std::uint64_t, std::int64_t>;

// Where a value came from: the command line, or the definition's default
// (a flag not given gets `false` from its default).
enum class ValueSource : std::uint8_t { default_value, command_line };

struct MatchedValue {
    std::string_view id;
    Value value;
    ValueSource source;
};

struct MatchedSubcommand;

// The values of one command level, by argument identifier in command-line
// order (defaults applied), and the chosen subcommand with its own values.
// Reading takes the values out, so each value is read once.
//
// The values view the argument words and the definition's texts: both must
// outlive this object.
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
    // Whether the argument has a value left, from any source: a flag not
    // given has its default `false`, so this is true for every flag. Ask
    // given() whether the user wrote it.
    [[nodiscard]] bool contains(std::string_view id) const;
    // Whether a value left of the argument came from the command line.
    [[nodiscard]] bool given(std::string_view id) const { return source(id) == ValueSource::command_line; }
    // Where the first value left of the argument came from, or nothing.
    [[nodiscard]] std::optional<ValueSource> source(std::string_view id) const;
    [[nodiscard]] std::span<const MatchedValue> values() const { return values_; }

    // The chosen subcommand by its canonical name (an alias is reported as
    // the name it stands for), or nothing.
    [[nodiscard]] std::optional<std::string_view> subcommand_name() const;
    [[nodiscard]] const MatchedSubcommand* subcommand() const { return subcommand_.get(); }
    // Moves the chosen subcommand out; afterwards this level has none.
    [[nodiscard]] std::optional<MatchedSubcommand> take_subcommand();

    // For the parser and for tests that build matched values by hand.
    void add(MatchedValue value) { values_.push_back(value); }
    void reserve(std::size_t count) { values_.reserve(count); }
    void set_subcommand(std::string_view name, MatchedValues values);

private:
    std::vector<MatchedValue> values_;
    std::unique_ptr<MatchedSubcommand> subcommand_;
};

struct MatchedSubcommand {
    std::string_view name;
    MatchedValues values;
};

}  // namespace cmdline
