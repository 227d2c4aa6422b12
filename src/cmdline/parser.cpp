#include "cmdline/parser.hpp"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cmdline/help.hpp"
#include "cmdline/internal/builtin.hpp"
#include "cmdline/internal/matched_values_filler.hpp"
#include "cmdline/internal/text.hpp"
#include "cmdline/internal/value_reading.hpp"

namespace cmdline {
namespace {

using Filler = detail::MatchedValuesFiller;

bool looks_like_option(std::string_view word) { return word.size() > 1 && word.front() == '-'; }

// "-5", "-0.25": a value for an argument that allows negative numbers. Only
// asked of a word that looks like an option.
bool is_negative_number(std::string_view word) { return word[1] >= '0' && word[1] <= '9'; }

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

// Files within response files, at most: deeper is refused, so that a chain
// of files cannot go on without end.
constexpr std::size_t response_file_depth = 8;

// A response file's lines, one argument each: a line ends at "\n" or "\r\n",
// a last line needs no end, and an empty line is an empty argument.
std::vector<std::string_view> response_file_words(std::string_view text) {
    std::vector<std::string_view> words;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        words.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return words;
}

// The parse state of one command level.
struct Level {
    const Command& command;
    MatchedValues& values;
    Level* parent = nullptr;  // the level above, whose global options this one accepts
    std::size_t positionals_taken = 0;
    const Argument* trailing = nullptr;  // once set, every remaining word is one of its values
    bool escaped = false;                // after "--": words are values only
    bool given = false;                  // something was given explicitly
    std::size_t room = 0;                // the most values this level can take

    // Reserves at the first value only: a level that takes none, such as
    // one that only leads to a subcommand, allocates nothing.
    void record(MatchedValue value) {
        if (values.values().empty()) Filler::reserve(values, room);
        Filler::add(values, value);
    }
};

class Parser {
public:
    // Without a lookup, the process's environment is read.
    Parser(const Command& root, std::span<const std::string_view> args, const EnvironmentLookup* environment,
           const ConfigSource* config = nullptr)
        : args_(args), environment_(environment), config_(config) {
        // The program's name comes from the caller too, so it is shown as a user's word is.
        program_ = shown(args.empty() ? root.name : file_name_part(args.front()));
        if (program_.empty()) program_ = root.name;
        path_.reserve(4);
        path_.push_back(&root);
        next_ = args.empty() ? 0 : 1;
    }

    Result<MatchedValues> run() {
        MatchedValues values;
        if (auto error = parse_level(values, nullptr)) return std::move(*error);
        if (kept_) Filler::keep(values, kept_);
        return values;
    }

private:
    using Outcome = std::optional<ParseError>;

    std::span<const std::string_view> args_;
    const EnvironmentLookup* environment_;
    const ConfigSource* config_;
    bool config_opened_ = false;
    std::shared_ptr<const FileValues> file_values_;
    std::string program_;
    std::vector<const Command*> path_;
    std::size_t next_ = 0;  // the next word to read

    // Once a response file is read, args_ views words_: the argument vector
    // with each file's words in place of its "@FILE" word. file_of_ tells for
    // each word the file it came from (0 for the argument vector), files_
    // the files read, and response_texts_ keeps their texts.
    struct ResponseFile {
        std::string name;
        std::size_t parent = 0;
        std::size_t depth = 0;
    };
    std::vector<std::string_view> words_;
    std::vector<std::size_t> file_of_;
    std::vector<ResponseFile> files_;
    // What the values view beyond the argument vector and the definition,
    // kept by the matched values.
    struct Kept {
        std::deque<std::string> response_texts;
        std::shared_ptr<const FileValues> file_values;
    };
    std::shared_ptr<Kept> kept_;

    Kept& kept() {
        if (!kept_) kept_ = std::make_shared<Kept>();
        return *kept_;
    }

    Outcome parse_level(MatchedValues& values, Level* parent) {
        Level level{*path_.back(), values, parent};
        level.room = level.command.arguments.size() + (args_.size() - next_);
        while (next_ < args_.size()) {
            const std::string_view word = args_[next_];
            if (level.command.response_files && !level.escaped && word.starts_with('@')) {
                if (auto error = expand_response_file(word.substr(1))) return error;
                continue;
            }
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
                if (looks_like_option(word) && !(is_negative_number(word) && positional_takes_negative(level))) {
                    if (auto error = parse_short(level, word)) return error;
                    continue;
                }
                if (!level.command.subcommands.empty() && level.positionals_taken == 0) {
                    if (word == help_subcommand_name) return parse_help_subcommand();
                    if (const Command* subcommand = level.command.find_subcommand(word)) {
                        ++next_;
                        path_.push_back(subcommand);
                        MatchedValues subcommand_values;
                        if (auto error = parse_level(subcommand_values, &level)) return error;
                        path_.pop_back();
                        Filler::set_subcommand(values, subcommand->name, std::move(subcommand_values));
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
        if (auto error = finish_level(level)) return error;
        // Only now: the parser itself never reads an id that the level lacks.
        Filler::set_definition(values, level.command.arguments, level.command.name);
        return std::nullopt;
    }

    bool positional_takes_negative(const Level& level) const {
        const Argument* argument = positional(level.command, level.positionals_taken);
        return argument != nullptr && argument->allow_negative_numbers;
    }

    // The option that `matches` picks at this level, or else a global one of
    // a level above; `owner` is set to the level whose values it fills.
    template <class Matches>
    static const Argument* find_global(Level& level, Level*& owner, Matches matches) {
        for (Level* above = level.parent; above != nullptr; above = above->parent) {
            for (const Argument& argument : above->command.arguments) {
                if (argument.global && matches(argument)) {
                    owner = above;
                    return &argument;
                }
            }
        }
        return nullptr;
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
        Level* owner = &level;
        const Argument* found = find_option(level.command, name);
        bool negated = false;
        if (found == nullptr) {
            found = find_global(level, owner, [name](const Argument& argument) { return argument.long_name == name; });
        }
        if (found == nullptr && name.starts_with("no-")) {
            const std::string_view positive = name.substr(3);
            const auto negates = [positive](const Argument& argument) {
                return argument.negatable && argument.long_name == positive;
            };
            found = find_option(level.command, positive);
            if (found != nullptr && !found->negatable) found = nullptr;
            if (found == nullptr) found = find_global(level, owner, negates);
            negated = found != nullptr;
        }
        if (found == nullptr) {
            std::vector<std::string_view> names{help_flag.long_name};
            if (level.command.version) names.push_back(version_flag.long_name);
            for (const Argument& argument : level.command.arguments) {
                if (!argument.long_name.empty() && !argument.hidden) names.push_back(argument.long_name);
            }
            for (const Level* above = level.parent; above != nullptr; above = above->parent) {
                for (const Argument& argument : above->command.arguments) {
                    if (argument.global && !argument.long_name.empty() && !argument.hidden)
                        names.push_back(argument.long_name);
                }
            }
            return failure(path_, ParseError::unexpected_argument(word, most_alike(name, names)));
        }
        ++next_;
        if (owner != &level) level.given = true;
        if (negated) {
            if (attached) return surplus_value(word.substr(0, name.size() + 2), *attached);
            if (auto error = refuse_refill(*owner, *found)) return error;
            owner->record({found->id, Value{false}, ValueSource::command_line});
            owner->given = true;
            return std::nullopt;
        }
        return take_option(*owner, *found, attached);
    }

    Outcome parse_short(Level& level, std::string_view word) {
        for (std::size_t place = 1; place < word.size(); ++place) {
            const char letter = word[place];
            if (letter == help_flag.short_name) return help_requested(path_);
            if (letter == version_flag.short_name && level.command.version) return version_requested();
            Level* owner = &level;
            const Argument* found = find_option(level.command, letter);
            if (found == nullptr) {
                found = find_global(level, owner,
                                    [letter](const Argument& argument) { return argument.short_name == letter; });
                if (found != nullptr) level.given = true;
            }
            if (found == nullptr) {
                if (positional_takes(level, word)) return failure(ParseError::unexpected_option_like_value(word));
                return unexpected_word(path_, word);
            }
            if (found->is_flag()) {
                if (auto error = take_option(*owner, *found, std::nullopt)) return error;
                continue;
            }
            // An option ends the cluster: the rest of the word, or else the next word, is its value.
            std::string_view rest = word.substr(place + 1);
            if (rest.starts_with('=')) rest.remove_prefix(1);
            const bool value_attached = place + 1 < word.size();
            ++next_;
            return take_option(*owner, *found, value_attached ? std::optional{rest} : std::nullopt);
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
            level.given = true;
            if (argument.count) {
                if (MatchedValue* counted = Filler::find(level.values, argument.id)) {
                    counted->value = std::get<std::uint64_t>(counted->value) + 1;
                    return std::nullopt;
                }
                level.record({argument.id, Value{std::uint64_t{1}}, ValueSource::command_line});
                return std::nullopt;
            }
            level.record({argument.id, Value{true}, ValueSource::command_line});
            return std::nullopt;
        }
        std::string_view value;
        if (attached) {
            value = *attached;
        } else if (argument.bare_value) {
            value = *argument.bare_value;  // an optional value is only ever attached
        } else if (next_ < args_.size() && (!looks_like_option(args_[next_]) ||
                                            (argument.allow_negative_numbers && is_negative_number(args_[next_])))) {
            value = args_[next_++];
        } else {
            return missing_value(argument);
        }
        return add_value(level, argument, value);
    }

    // A single-value argument that has a value already is a fault, whatever
    // path the second word took: one of the two would otherwise be lost.
    Outcome refuse_refill(const Level& level, const Argument& argument) const {
        if (argument.arity == Arity::one && level.values.contains(argument.id) && !argument.count) {
            return failure(ParseError::repeated_argument(display_name(argument)));
        }
        return std::nullopt;
    }

    // Every value of a positional or option is recorded here.
    Outcome add_value(Level& level, const Argument& argument, std::string_view word) {
        if (auto error = refuse_refill(level, argument)) return error;
        if (argument.delimiter != '\0') return add_split(level, argument, word);
        return add_one(level, argument, word);
    }

    Outcome add_split(Level& level, const Argument& argument, std::string_view word) {
        for (std::string_view rest = word;;) {
            const std::size_t end = rest.find(argument.delimiter);
            if (auto error = add_one(level, argument, rest.substr(0, end))) return error;
            if (end == std::string_view::npos) return std::nullopt;
            rest.remove_prefix(end + 1);
        }
    }

    Outcome add_one(Level& level, const Argument& argument, std::string_view word) {
        auto read = read_value(argument, word);
        if (auto* refusal = std::get_if<ValueRefusal>(&read)) {
            switch (refusal->kind) {
                case ErrorKind::value_validation:
                    if (refusal->not_a_choice) return failure(not_a_choice(argument, word));
                    return failure(ParseError::refused_value(word, display_name(argument), refusal->detail));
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
        // One look at the arguments tells whether any names a variable or a
        // rule, so that a level without them pays for no more.
        bool reads_environment = false;
        bool has_rules = false;
        for (const Argument& argument : command.arguments) {
            reads_environment = reads_environment || !argument.env.empty();
            has_rules = has_rules || !argument.conflicts_with.empty() || !argument.requires_arguments.empty() ||
                        !argument.required_unless.empty();
        }
        // Rules look at what was given, so the environment comes first and defaults last.
        if (reads_environment) {
            for (const Argument& argument : command.arguments) {
                if (argument.env.empty() || level.values.contains(argument.id)) continue;
                if (auto error = take_environment(level, argument)) return error;
            }
        }
        if (config_ != nullptr) {
            if (auto error = take_file_values(level)) return error;
        }
        if (has_rules) {
            for (const Argument& argument : command.arguments) {
                if (argument.conflicts_with.empty() || !level.values.contains(argument.id)) continue;
                for (const std::string_view other : argument.conflicts_with) {
                    if (!level.values.contains(other)) continue;
                    return failure(ParseError::conflicting_arguments(display_name(argument),
                                                                     display_name(*command.find_argument(other))));
                }
            }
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
        if (has_rules) {
            if (auto error = check_rules(level)) return error;
        }
        for (const Argument& argument : command.arguments) {
            if (level.values.contains(argument.id)) continue;
            if (argument.is_flag()) {
                level.record(
                    {argument.id, argument.count ? Value{std::uint64_t{0}} : Value{false}, ValueSource::default_value});
                continue;
            }
            std::optional<std::string_view> default_value = argument.default_value;
            if (!argument.default_if.empty()) {
                if (const auto chosen = conditional_default(level, argument)) default_value = chosen;
            }
            if (default_value) {
                auto read = read_value(argument.kind, *default_value);
                if (std::holds_alternative<ValueRefusal>(read)) {
                    return failure(ParseError::refused_default(*default_value, display_name(argument)));
                }
                level.record({argument.id, std::get<Value>(read), ValueSource::default_value});
            }
        }
        return std::nullopt;
    }

    // Why a word from the environment is none of an argument's choices.
    static std::string choices_detail(const Argument& argument) {
        std::string detail = "possible values: ";
        for (const Choice& choice : argument.choices) {
            if (&choice != argument.choices.data()) detail += ", ";
            detail += choice.value;
        }
        return detail;
    }

    // Puts the lines of the response file `name` in place of the word at next_.
    Outcome expand_response_file(std::string_view name) {
        if (name.empty()) return failure(ParseError::unnamed_response_file());
        if (files_.empty()) {
            words_.assign(args_.begin(), args_.end());
            file_of_.assign(args_.size(), 0);
            files_.push_back({});  // the argument vector
        }
        const std::size_t within = file_of_[next_];
        ResponseFile file{std::string(name), within, files_[within].depth + 1};
        // A file that includes itself, however spelled, would never end.
        for (std::size_t above = within; above != 0; above = files_[above].parent) {
            std::error_code failed;
            if (files_[above].name == file.name || std::filesystem::equivalent(files_[above].name, file.name, failed))
                return failure(ParseError::unreadable_response_file(name, "it includes itself"));
        }
        if (file.depth > response_file_depth) {
            return failure(ParseError::unreadable_response_file(
                name, "response files are nested more than " + std::to_string(response_file_depth) + " deep"));
        }
        auto read = read_whole_file(file.name);
        if (read.index() == 1) return failure(ParseError::unreadable_response_file(name, std::get<1>(read)));
        const std::string& text = kept().response_texts.emplace_back(std::move(std::get<0>(read)));
        const std::vector<std::string_view> lines = response_file_words(text);
        const auto at = static_cast<std::ptrdiff_t>(next_);
        words_.erase(words_.begin() + at);
        words_.insert(words_.begin() + at, lines.begin(), lines.end());
        file_of_.erase(file_of_.begin() + at);
        file_of_.insert(file_of_.begin() + at, lines.size(), files_.size());
        files_.push_back(std::move(file));
        args_ = words_;
        return std::nullopt;
    }

    // Reads the configuration file, once: the one the top command's
    // config_file argument names, else the default one.
    Outcome open_config(const Level& level) {
        config_opened_ = true;
        const Level* top = &level;
        while (top->parent != nullptr) top = top->parent;
        std::optional<std::string_view> file;
        bool given = false;
        for (const Argument& argument : top->command.arguments) {
            if (!argument.config_file) continue;
            if (const MatchedValue* named = Filler::find(top->values, argument.id)) {
                file = std::get<std::string_view>(named->value);
            } else if (!argument.env.empty()) {
                file = environment_ != nullptr ? (*environment_)(argument.env) : process_environment(argument.env);
                if (file && file->empty()) file.reset();
            }
            given = file.has_value();
        }
        if (!file) file = config_->default_file;
        if (!file) return std::nullopt;
        auto read = config_->read(*file, given);
        if (!read) return failure(std::move(read).error());
        file_values_ = std::move(*read);
        if (file_values_) kept().file_values = file_values_;
        return std::nullopt;
    }

    // The values the configuration file gives to this level's options that
    // neither the command line nor the environment gave.
    Outcome take_file_values(Level& level) {
        if (!config_opened_) {
            if (auto error = open_config(level)) return error;
        }
        if (!file_values_) return std::nullopt;
        std::vector<std::string_view> commands;
        for (const Command* below : std::span(path_).subspan(1)) commands.push_back(below->name);
        for (const Argument& argument : level.command.arguments) {
            if (argument.is_positional() || argument.config_file || level.values.contains(argument.id)) continue;
            const std::optional<FileValue> found = file_values_->find(commands, argument);
            if (!found) continue;
            for (const std::string_view word : found->words) {
                if (auto error = take_file_word(level, argument, *found, word)) return error;
            }
        }
        return std::nullopt;
    }

    Outcome take_file_word(Level& level, const Argument& argument, const FileValue& found, std::string_view word) {
        if (argument.is_flag() && !argument.count) {
            level.record({argument.id, Value{word == "true"}, ValueSource::config_file});
            return std::nullopt;
        }
        return take_split(level, argument, word, ValueSource::config_file,
                          [&](std::string_view piece, ErrorKind kind, std::string_view why) {
                              return ParseError::config_file(kind, file_values_->file(), found.line,
                                                             "invalid value '" + shown(piece) + "' for the key '" +
                                                                 shown(found.key) + "' ('" + display_name(argument) +
                                                                 "'): " + std::string(why));
                          });
    }

    // The value of an argument's environment variable, if set and not empty.
    Outcome take_environment(Level& level, const Argument& argument) {
        const std::optional<std::string_view> found =
            environment_ != nullptr ? (*environment_)(argument.env) : process_environment(argument.env);
        if (!found || found->empty()) return std::nullopt;
        return take_split(level, argument, *found, ValueSource::environment,
                          [&](std::string_view word, ErrorKind kind, std::string_view why) {
                              return ParseError::invalid_environment_value(kind, word, display_name(argument),
                                                                           argument.env, why);
                          });
    }

    // Reads `text` from `source` as the argument's values, split on its
    // delimiter; a word its kind refuses is told by `refused(word, kind, why)`.
    // A counted flag's text is its count.
    template <class Refused>
    Outcome take_split(Level& level, const Argument& argument, std::string_view text, ValueSource source,
                       const Refused& refused) {
        for (;;) {
            const std::size_t end = argument.delimiter == '\0' ? std::string_view::npos : text.find(argument.delimiter);
            const std::string_view word = text.substr(0, end);
            auto read = argument.count ? read_value(ValueKind::unsigned64(), word) : read_value(argument, word);
            if (auto* refusal = std::get_if<ValueRefusal>(&read)) {
                const bool encoding = refusal->kind == ErrorKind::invalid_encoding;
                if (refusal->not_a_choice) refusal->detail = choices_detail(argument);
                return failure(refused(word, encoding ? ErrorKind::invalid_encoding : ErrorKind::value_validation,
                                       encoding ? "invalid UTF-8" : std::string_view(refusal->detail)));
            }
            level.record({argument.id, std::get<Value>(read), source});
            if (end == std::string_view::npos) return std::nullopt;
            text.remove_prefix(end + 1);
        }
    }

    // requires_arguments and required_unless; before defaults, so "given"
    // means the command line or the environment.
    Outcome check_rules(const Level& level) const {
        const Command& command = level.command;
        for (const Argument& argument : command.arguments) {
            if (!argument.required_unless.empty() && !level.values.contains(argument.id) &&
                std::none_of(argument.required_unless.begin(), argument.required_unless.end(),
                             [&](std::string_view other) { return level.values.contains(other); })) {
                std::string others;
                for (const std::string_view other : argument.required_unless) {
                    if (!others.empty()) others += '|';
                    others += display_name(*command.find_argument(other));
                }
                return failure(ParseError::required_unless(display_name(argument), others));
            }
            if (argument.requires_arguments.empty() || !level.values.contains(argument.id)) continue;
            for (const std::string_view other : argument.requires_arguments) {
                if (level.values.contains(other)) continue;
                return failure(ParseError::missing_requirement(display_name(argument),
                                                               display_name(*command.find_argument(other))));
            }
        }
        return std::nullopt;
    }

    // The default of the first default_if rule whose other argument was given
    // (with the value it names, if any), or nothing.
    static std::optional<std::string_view> conditional_default(const Level& level, const Argument& argument) {
        for (const DefaultIf& rule : argument.default_if) {
            const MatchedValue* other = Filler::find(level.values, rule.other);
            if (other == nullptr || other->source == ValueSource::default_value) continue;
            if (!rule.equals) return rule.value;
            const Argument* defined = level.command.find_argument(rule.other);
            const auto wanted = read_value(defined->kind, *rule.equals);
            if (const auto* value = std::get_if<Value>(&wanted); value != nullptr && *value == other->value) {
                return rule.value;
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
    return Parser(command, args, nullptr).run();
}

Result<MatchedValues> parse(const Command& command, std::span<const std::string_view> args,
                            const EnvironmentLookup& environment) {
    return Parser(command, args, &environment).run();
}

Result<MatchedValues> parse(const Command& command, std::span<const std::string_view> args,
                            const EnvironmentLookup& environment, const ConfigSource& config) {
    return Parser(command, args, &environment, &config).run();
}

std::optional<std::string_view> process_environment(std::string_view name) {
    const std::string terminated(name);
    const char* value = std::getenv(terminated.c_str());  // NOLINT(concurrency-mt-unsafe): read only
    if (value == nullptr) return std::nullopt;
    return std::string_view(value);
}

}  // namespace cmdline
