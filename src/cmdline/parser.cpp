#include "cmdline/parser.hpp"

#include <algorithm>
#include <optional>
#include <variant>
#include <vector>

#include "cmdline/builtin.hpp"
#include "cmdline/help.hpp"
#include "cmdline/text.hpp"
#include "cmdline/value_reading.hpp"

namespace cmdline {
namespace {

bool looks_like_option(std::string_view word) { return word.size() > 1 && word.front() == '-'; }

// The option that a long name or a short letter names, or nullptr. Positionals
// have neither, so an empty name or the letter '\0' names nothing here.
const Argument* find_option(const Command& command, std::string_view long_name) {
    if (long_name.empty()) return nullptr;
    const auto found = std::find_if(command.arguments.begin(), command.arguments.end(),
                                    [long_name](const Argument& argument) { return argument.long_name == long_name; });
    return found == command.arguments.end() ? nullptr : &*found;
}

const Argument* find_option(const Command& command, char short_name) {
    if (short_name == '\0') return nullptr;
    const auto found =
        std::find_if(command.arguments.begin(), command.arguments.end(),
                     [short_name](const Argument& argument) { return argument.short_name == short_name; });
    return found == command.arguments.end() ? nullptr : &*found;
}

// The parse state of one command level.
struct Level {
    const Command& command;
    MatchedValues& values;
    std::size_t positionals_taken = 0;
    const Argument* trailing = nullptr;  // once set, every remaining word is one of its values
    bool escaped = false;                // after "--": words are values only
    bool given = false;                  // something was given explicitly
    std::size_t room = 0;                // the most values this level can take

    // Reserves at the first value only: a level that takes none, such as
    // one that only leads to a subcommand, allocates nothing.
    void record(MatchedValue value) {
        if (values.values().empty()) values.reserve(room);
        values.add(value);
    }
};

class Parser {
public:
    Parser(const Command& root, std::span<const std::string_view> args) : args_(args) {
        // The program's name comes from the caller too, so it is shown as a user's word is.
        program_ = shown(args.empty() ? root.name : file_name_part(args.front()));
        if (program_.empty()) program_ = root.name;
        path_.reserve(4);
        path_.push_back(&root);
        next_ = args.empty() ? 0 : 1;
    }

    Result<MatchedValues> run() {
        MatchedValues values;
        if (auto error = parse_level(values)) return std::move(*error);
        return values;
    }

private:
    using Outcome = std::optional<ParseError>;

    std::span<const std::string_view> args_;
    std::string program_;
    std::vector<const Command*> path_;
    std::size_t next_ = 0;  // the next word to read

    Outcome parse_level(MatchedValues& values) {
        Level level{*path_.back(), values};
        level.room = level.command.arguments.size() + (args_.size() - next_);
        while (next_ < args_.size()) {
            const std::string_view word = args_[next_];
            if (level.trailing != nullptr) {
                if (auto error = add_value(level, *level.trailing, word)) return error;
                ++next_;
                continue;
            }
            if (!level.escaped) {
                if (word == "--") {
                    level.escaped = true;
                    ++next_;
                    continue;
                }
                if (word.starts_with("--")) {
                    if (auto error = parse_long(level, word)) return error;
                    continue;
                }
                if (looks_like_option(word)) {
                    if (auto error = parse_short(level, word)) return error;
                    continue;
                }
                if (!level.command.subcommands.empty() && level.positionals_taken == 0) {
                    if (word == help_subcommand_name) return parse_help_subcommand();
                    if (const Command* subcommand = level.command.find_subcommand(word)) {
                        ++next_;
                        path_.push_back(subcommand);
                        MatchedValues subcommand_values;
                        if (auto error = parse_level(subcommand_values)) return error;
                        path_.pop_back();
                        values.set_subcommand(subcommand->name, std::move(subcommand_values));
                        break;  // the subcommand took every remaining word
                    }
                    if (positional(level.command, 0) == nullptr) return unknown_subcommand(path_, word);
                }
            }
            const Argument* argument = positional(level.command, level.positionals_taken);
            if (argument == nullptr) return unexpected_word(path_, word);
            if (auto error = add_value(level, *argument, word)) return error;
            if (argument->arity == Arity::trailing_list) {
                level.trailing = argument;
            } else {
                ++level.positionals_taken;
            }
            ++next_;
        }
        return finish_level(level);
    }

    static const Argument* positional(const Command& command, std::size_t place) {
        for (const Argument& argument : command.arguments) {
            if (!argument.is_positional()) continue;
            if (place == 0) return &argument;
            --place;
        }
        return nullptr;
    }

    // Whether the word, given after "--", would fill the next positional slot.
    static bool positional_takes(const Level& level, std::string_view word) {
        const Argument* argument = positional(level.command, level.positionals_taken);
        return argument != nullptr && std::holds_alternative<Value>(read_value(*argument, word));
    }

    Outcome parse_long(Level& level, std::string_view word) {
        std::string_view name = word.substr(2);
        std::optional<std::string_view> attached;
        if (const auto equals = name.find('='); equals != std::string_view::npos) {
            attached = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        if (name == help_flag.long_name || (name == version_flag.long_name && level.command.version)) {
            if (attached) return surplus_value(word.substr(0, name.size() + 2), *attached);
            return name == help_flag.long_name ? help_requested(path_) : version_requested();
        }
        const Argument* found = find_option(level.command, name);
        if (found == nullptr) {
            std::vector<std::string_view> names{help_flag.long_name};
            if (level.command.version) names.push_back(version_flag.long_name);
            for (const Argument& argument : level.command.arguments) {
                if (!argument.long_name.empty() && !argument.hidden) names.push_back(argument.long_name);
            }
            return failure(path_, ParseError::unexpected_argument(word, most_alike(name, names)));
        }
        ++next_;
        return take_option(level, *found, attached);
    }

    Outcome parse_short(Level& level, std::string_view word) {
        for (std::size_t place = 1; place < word.size(); ++place) {
            const char letter = word[place];
            if (letter == help_flag.short_name) return help_requested(path_);
            if (letter == version_flag.short_name && level.command.version) return version_requested();
            const Argument* found = find_option(level.command, letter);
            if (found == nullptr) {
                if (positional_takes(level, word)) return failure(ParseError::unexpected_option_like_value(word));
                return unexpected_word(path_, word);
            }
            if (found->is_flag()) {
                if (auto error = take_option(level, *found, std::nullopt)) return error;
                continue;
            }
            // An option ends the cluster: the rest of the word, or else the next word, is its value.
            std::string_view rest = word.substr(place + 1);
            if (rest.starts_with('=')) rest.remove_prefix(1);
            const bool value_attached = place + 1 < word.size();
            ++next_;
            return take_option(level, *found, value_attached ? std::optional{rest} : std::nullopt);
        }
        ++next_;
        return std::nullopt;
    }

    // Records an option or flag; `next_` already points past the option's own word.
    Outcome take_option(Level& level, const Argument& argument, std::optional<std::string_view> attached) {
        // Refused before its value is looked at, so that the repetition is the fault named.
        if (auto error = refuse_refill(level, argument)) return error;
        if (argument.is_flag()) {
            if (attached) return surplus_value(display_name(argument), *attached);
            level.record({argument.id, Value{true}, ValueSource::command_line});
            level.given = true;
            return std::nullopt;
        }
        std::string_view value;
        if (attached) {
            value = *attached;
        } else if (next_ < args_.size() && !looks_like_option(args_[next_])) {
            value = args_[next_++];
        } else {
            return missing_value(argument);
        }
        return add_value(level, argument, value);
    }

    // A single-value argument that has a value already is a fault, whatever
    // path the second word took: one of the two would otherwise be lost.
    Outcome refuse_refill(const Level& level, const Argument& argument) const {
        if (argument.arity == Arity::one && level.values.contains(argument.id)) {
            return failure(ParseError::repeated_argument(display_name(argument)));
        }
        return std::nullopt;
    }

    // Every value of a positional or option is recorded here.
    Outcome add_value(Level& level, const Argument& argument, std::string_view word) {
        if (auto error = refuse_refill(level, argument)) return error;
        auto read = read_value(argument, word);
        if (auto* refusal = std::get_if<ValueRefusal>(&read)) {
            switch (refusal->kind) {
                case ErrorKind::value_validation:
                    if (refusal->not_a_choice) return failure(not_a_choice(argument, word));
                    return failure(ParseError::invalid_value(word, display_name(argument), refusal->detail));
                case ErrorKind::invalid_encoding:
                    return failure(ParseError::invalid_encoding(word, display_name(argument)));
                default:
                    return missing_value(argument);
            }
        }
        level.record({argument.id, std::get<Value>(read), ValueSource::command_line});
        level.given = true;
        return std::nullopt;
    }

    Outcome finish_level(Level& level) {
        const Command& command = level.command;
        const bool chose_subcommand = level.values.subcommand_name().has_value();
        if (command.help_on_empty && !level.given && !chose_subcommand) {
            return ParseError::answer(ErrorKind::help_on_empty, help_document(path_, program_));
        }
        if (command.subcommand_required && !chose_subcommand) {
            std::vector<std::string> names;
            for (const Command& subcommand : command.subcommands) {
                if (!subcommand.hidden) names.emplace_back(subcommand.name);
            }
            names.emplace_back(help_subcommand_name);
            return failure(ParseError::missing_subcommand(command_path(), std::move(names)));
        }
        for (const ArgumentGroup& group : command.groups) {
            if (group.multiple) continue;
            const Argument* first = nullptr;
            for (const std::string_view member : group.members) {
                if (!level.values.contains(member)) continue;
                const Argument* argument = command.find_argument(member);
                if (first == nullptr) {
                    first = argument;
                    continue;
                }
                return failure(ParseError::conflicting_arguments(display_name(*first), display_name(*argument)));
            }
        }
        std::vector<std::vector<std::string>> missing;
        for (const Argument& argument : command.arguments) {
            if (argument.required && !level.values.contains(argument.id)) missing.push_back({display_name(argument)});
        }
        for (const ArgumentGroup& group : command.groups) {
            if (!group.required) continue;
            const bool any = std::any_of(group.members.begin(), group.members.end(),
                                         [&](std::string_view member) { return level.values.contains(member); });
            if (any) continue;
            std::vector<std::string>& members = missing.emplace_back();
            for (const std::string_view member : group.members) {
                members.push_back(display_name(*command.find_argument(member)));
            }
        }
        if (!missing.empty()) return failure(ParseError::missing_required(std::move(missing)));
        for (const Argument& argument : command.arguments) {
            if (level.values.contains(argument.id)) continue;
            if (argument.is_flag()) {
                level.record({argument.id, Value{false}, ValueSource::default_value});
            } else if (argument.default_value) {
                auto read = read_value(argument.kind, *argument.default_value);
                if (std::holds_alternative<ValueRefusal>(read)) {
                    return failure(ParseError::refused_default(*argument.default_value, display_name(argument)));
                }
                level.record({argument.id, std::get<Value>(read), ValueSource::default_value});
            }
        }
        return std::nullopt;
    }

    Outcome parse_help_subcommand() {
        const Command help_command = help_subcommand();
        std::vector<const Command*> target(path_.begin(), path_.end());
        for (++next_; next_ < args_.size(); ++next_) {
            const std::string_view word = args_[next_];
            if (help_flag.is_spelled_by(word)) {
                target.assign(path_.begin(), path_.end());
                target.push_back(&help_command);
                return help_requested(target);
            }
            if (looks_like_option(word)) {
                target.assign(path_.begin(), path_.end());
                target.push_back(&help_command);
                return unexpected_word(target, word);
            }
            const Command& current = *target.back();
            if (word == help_subcommand_name && !current.subcommands.empty()) {
                target.push_back(&help_command);
                continue;
            }
            const Command* subcommand = current.find_subcommand(word);
            if (subcommand == nullptr) {
                if (current.subcommands.empty()) {
                    return unexpected_word(target, word);
                }
                return unknown_subcommand(target, word);
            }
            target.push_back(subcommand);
        }
        return help_requested(target);
    }

    std::string command_path() const {
        std::string names(program_);
        for (const Command* level : std::span(path_).subspan(1)) {
            names += ' ';
            names += level->name;
        }
        return names;
    }

    ParseError unknown_subcommand(std::span<const Command* const> path, std::string_view word) const {
        std::vector<std::string_view> names;
        for (const Command& subcommand : path.back()->subcommands) {
            if (!subcommand.hidden) names.push_back(subcommand.name);
        }
        names.push_back(help_subcommand_name);
        return failure(path, ParseError::unrecognized_subcommand(word, most_alike(word, names)));
    }

    ParseError unexpected_word(std::span<const Command* const> path, std::string_view word) const {
        return failure(path, ParseError::unexpected_argument(word));
    }

    ParseError surplus_value(std::string_view option, std::string_view value) const {
        return failure(ParseError::unexpected_value(option, value));
    }

    ParseError missing_value(const Argument& argument) const {
        return failure(ParseError::missing_value(display_name(argument)));
    }

    ParseError help_requested(std::span<const Command* const> path) const {
        return ParseError::answer(ErrorKind::help_requested, help_document(path, program_));
    }

    ParseError version_requested() const {
        return ParseError::answer(ErrorKind::version_requested, render_version(*path_.back()));
    }

    // A failure told against the usage of the command being parsed, or of `path`.
    ParseError failure(ParseError error) const { return failure(path_, std::move(error)); }

    ParseError failure(std::span<const Command* const> path, ParseError error) const {
        error.complete(usage_line(path, program_));
        return error;
    }
};

}  // namespace

Result<MatchedValues> parse(const Command& command, std::span<const std::string_view> args) {
    return Parser(command, args).run();
}

}  // namespace cmdline
