#include "cmdline/parser.hpp"

#include <algorithm>
#include <cstdint>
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
#include "cmdline/internal/failure.hpp"
#include "cmdline/internal/matched_values_filler.hpp"
#include "cmdline/internal/text.hpp"
#include "cmdline/internal/value_reading.hpp"

namespace cmdline {
namespace {

using Filler = detail::MatchedValuesFiller;

bool looks_like_option(std::string_view word) { return word.size() > 1 && word.front() == '-'; }

// "--" and the words that start with it, told by their bytes: every word is
// asked, and a comparison of texts costs a call.
bool starts_long(std::string_view word) { return word.size() >= 2 && word[0] == '-' && word[1] == '-'; }
bool is_escape(std::string_view word) { return word.size() == 2 && starts_long(word); }

// The most values a count allows, as failures tell it: nothing for no limit.
std::optional<std::size_t> most_values(ValueCount count) {
    return count.is_bounded() ? std::optional<std::size_t>(count.maximum) : std::nullopt;
}

bool is_digit(char character) { return character >= '0' && character <= '9'; }

// "-5", "-0.25", "-.5": a value for an argument that allows negative numbers.
// Only asked of a word that looks like an option.
bool is_negative_number(std::string_view word) {
    return is_digit(word[1]) || (word[1] == '.' && word.size() > 2 && is_digit(word[2]));
}

// The option that a long name or a short letter names, or nullptr. Positionals
// have neither, so an empty name or the letter '\0' names nothing here.
// Own names are tried before aliases: no alias repeats a name
// (check_definition), so the order changes no answer, and the usual word is
// found without a look at any alias.
const Argument* find_option(const Command& command, std::string_view long_name) {
    if (long_name.empty()) return nullptr;
    const auto found = std::find_if(command.arguments.begin(), command.arguments.end(),
                                    [long_name](const Argument& argument) { return argument.long_name == long_name; });
    if (found != command.arguments.end()) return &*found;
    const auto by_alias =
        std::find_if(command.arguments.begin(), command.arguments.end(), [long_name](const Argument& argument) {
            return std::ranges::find(argument.aliases, long_name) != argument.aliases.end() ||
                   std::ranges::find(argument.visible_aliases, long_name) != argument.visible_aliases.end();
        });
    return by_alias == command.arguments.end() ? nullptr : &*by_alias;
}

const Argument* find_option(const Command& command, char short_name) {
    if (short_name == '\0') return nullptr;
    const auto found =
        std::find_if(command.arguments.begin(), command.arguments.end(),
                     [short_name](const Argument& argument) { return argument.short_name == short_name; });
    if (found != command.arguments.end()) return &*found;
    const auto by_alias =
        std::find_if(command.arguments.begin(), command.arguments.end(), [short_name](const Argument& argument) {
            return argument.short_aliases.find(short_name) != std::string_view::npos ||
                   argument.visible_short_aliases.find(short_name) != std::string_view::npos;
        });
    return by_alias == command.arguments.end() ? nullptr : &*by_alias;
}

// The spellings in force where no command sets its own.
constexpr BuiltinNames default_builtins{};

// What a word names among a command's subcommands.
struct SubcommandMatch {
    const Command* subcommand = nullptr;
    bool help = false;       // the "help" subcommand
    bool ambiguous = false;  // it starts the names of several: see started_names()
};

// Whether `word` starts `name`, as the command compares names.
bool starts_name(std::string_view name, std::string_view word, bool ignore_case) {
    return name.size() >= word.size() && detail::same_word(name.substr(0, word.size()), word, ignore_case);
}

// Calls `visit(name, subcommand)` for each visible subcommand whose name or
// visible alias `word` starts (with the first such name), then for the "help"
// subcommand (with a null subcommand) if it does; hidden ones are named in
// full only, so that they never make a visible start ambiguous.
template <class Visit>
void for_each_started(const Command& command, const BuiltinNames& builtins, std::string_view word, Visit visit) {
    const bool ignore_case = command.subcommand_ignore_case;
    for (const Command& subcommand : command.subcommands) {
        if (subcommand.hidden) continue;
        if (starts_name(subcommand.name, word, ignore_case)) {
            visit(subcommand.name, &subcommand);
            continue;
        }
        for (const std::string_view alias : subcommand.visible_aliases) {
            if (starts_name(alias, word, ignore_case)) {
                visit(alias, &subcommand);
                break;
            }
        }
    }
    const std::string_view help = builtins.help_subcommand;
    if (!help.empty() && starts_name(help, word, ignore_case)) visit(help, nullptr);
}

// The names of the subcommands that an ambiguous word starts, in the order the command lists them.
std::vector<std::string> started_names(const Command& command, const BuiltinNames& builtins, std::string_view word) {
    std::vector<std::string> names;
    for_each_started(command, builtins, word,
                     [&names](std::string_view name, const Command*) { names.emplace_back(name); });
    return names;
}

// The subcommand that `word` names where no name or alias is `word` in full:
// as the command allows, one in either case, then an unambiguous start of a
// visible subcommand's name or visible alias.
SubcommandMatch match_loosely(const Command& command, const BuiltinNames& builtins, std::string_view word) {
    const std::string_view help = builtins.help_subcommand;
    if (command.subcommand_ignore_case) {
        if (!help.empty() && detail::same_word(help, word, true)) return {.help = true};
        for (const Command& subcommand : command.subcommands) {
            if (detail::answers_to(subcommand, word, true)) return {.subcommand = &subcommand};
        }
    }
    if (!command.subcommand_prefixes || word.empty()) return {};
    SubcommandMatch match;
    std::size_t started = 0;
    for_each_started(command, builtins, word, [&](std::string_view, const Command* subcommand) {
        if (++started == 1) match = {.subcommand = subcommand, .help = subcommand == nullptr};
    });
    if (started > 1) return {.ambiguous = true};
    return match;
}

// The subcommand that `word` names: by a name or alias in full, else loosely
// where the command allows it. Inline: a parse looks up a subcommand or two.
inline SubcommandMatch match_subcommand(const Command& command, const BuiltinNames& builtins, std::string_view word) {
    if (!word.empty() && same_name(word, builtins.help_subcommand)) return {.help = true};
    if (const Command* found = command.find_subcommand(word)) return {.subcommand = found};
    if (!command.subcommand_ignore_case && !command.subcommand_prefixes) return {};
    return match_loosely(command, builtins, word);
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
    Level* parent = nullptr;                           // the level above, whose global options this one accepts
    const BuiltinNames* builtins = &default_builtins;  // in force here
    std::size_t positionals_taken = 0;
    const Argument* trailing = nullptr;  // once set, every remaining word is one of its values
    bool escaped = false;                // after "--": words are values only
    bool escape_kept = false;            // the "--" is among the unknown words kept
    bool given = false;                  // something was given explicitly
    std::size_t room = 0;                // the most values this level can take
    std::uint32_t occurrences = 0;       // the number of the next occurrence of any argument here
    std::uint32_t trailing_occurrence = 0;
    // Each positional takes its word as it comes, until one that takes a
    // count of values other than one: from it on, the words are kept and
    // shared out when the level ends, since only their number tells which
    // positional each belongs to. `kept` holds where each word's stand-in is
    // among the values.
    const Argument* first_kept = nullptr;
    std::vector<std::size_t> kept{};

    // Reserves at the first value only: a level that takes none, such as
    // one that only leads to a subcommand, allocates nothing. Inlined: every
    // value passes here, and a call would cost a parse more than the rest.
    [[gnu::always_inline]] void record(const MatchedValue& value) {
        if (values.values().empty()) Filler::reserve(values, room);
        Filler::add(values, value);
    }
};

// The failure detail of an empty piece of a delimited word, which the
// piece alone ('') would not show.
std::string empty_piece(std::size_t place) { return "value " + std::to_string(place) + " of the list is empty"; }

// A piece of a word that was refused: the word to name (the piece, or the
// whole word for an empty piece of a list) and why.
struct PieceRefusal {
    std::string_view word;
    ValueRefusal refusal;
};

// Reads each piece of a word given to `argument` (see detail::for_each_piece)
// with `read`, handing each value to `keep` in order, up to the first piece
// refused.
template <class Read, class Keep>
std::optional<PieceRefusal> read_pieces(const Argument& argument, std::string_view word, Read read, Keep keep) {
    std::optional<PieceRefusal> refused;
    const bool list = argument.delimiter != '\0' && word.find(argument.delimiter) != std::string_view::npos;
    detail::for_each_piece(word, argument.delimiter, [&](std::string_view piece, std::size_t place) {
        auto value = read(piece);
        if (auto* refusal = std::get_if<ValueRefusal>(&value)) {
            if (list && piece.empty()) {
                refused = PieceRefusal{word, {ErrorKind::value_validation, empty_piece(place)}};
            } else {
                refused = PieceRefusal{piece, std::move(*refusal)};
            }
            return false;
        }
        keep(std::get<Value>(value));
        return true;
    });
    return refused;
}

class Parser {
public:
    // Without a lookup, the process's environment is read.
    Parser(const Command& root, std::span<const std::string_view> args, const EnvironmentLookup* environment,
           const ConfigSource* config = nullptr)
        : args_(args), environment_(environment), config_(config) {
        path_.reserve(4);
        path_.push_back(&root);
        next_ = args.empty() ? 0 : 1;
    }

    Result<MatchedValues> run() {
        MatchedValues values;
        if (parse_level(values, nullptr)) return std::move(*stopped_);
        if (kept_) Filler::keep(values, kept_);
        return values;
    }

private:
    // How a step of the parse ends: it goes on, or the parse stopped at the
    // failure or answer kept in `stopped_`. Only this flag is handed up
    // through the levels: a ParseError moves a dozen strings each time it is
    // handed on, and a successful parse returns a byte where it returned a
    // whole empty ParseError.
    class [[nodiscard]] Outcome {
    public:
        Outcome(std::nullopt_t) {}  // NOLINT(google-explicit-constructor): `return std::nullopt;` goes on
        static Outcome stopped() {
            Outcome outcome(std::nullopt);
            outcome.stopped_ = true;
            return outcome;
        }
        explicit operator bool() const { return stopped_; }

    private:
        bool stopped_ = false;
    };

    // The failure or answer the parse stopped at. Mutable: telling a failure
    // is the one change that the parser's read-only steps make.
    mutable std::optional<ParseError> stopped_;

    std::span<const std::string_view> args_;
    const EnvironmentLookup* environment_;
    const ConfigSource* config_;
    bool config_opened_ = false;
    std::shared_ptr<const FileValues> file_values_;
    // The program's name as messages show it, made when a message first needs it.
    mutable std::optional<std::string> program_;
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

    // The program's name comes from the caller too, so it is shown as a user's word is.
    const std::string& program() const {
        if (!program_) {
            const Command& root = *path_.front();
            program_ = shown(args_.empty() ? root.name : file_name_part(args_.front()));
            if (program_->empty()) program_ = std::string(root.name);
        }
        return *program_;
    }

    Kept& kept() {
        if (!kept_) kept_ = std::make_shared<Kept>();
        return *kept_;
    }

    Outcome parse_level(MatchedValues& values, Level* parent) {
        Level level{*path_.back(), values, parent};
        level.builtins = &builtin_names(level.command, parent != nullptr ? *parent->builtins : default_builtins);
        level.room = level.command.arguments.size() + (args_.size() - next_);
        while (next_ < args_.size()) {
            const std::string_view word = args_[next_];
            if (level.command.response_files && !level.escaped && word.starts_with('@')) {
                if (auto error = expand_response_file(word.substr(1))) return error;
                continue;
            }
            // A trailing list takes every word, "--" too, unless "--" ends the command's words.
            if (level.trailing != nullptr && !(is_escape(word) && level.command.keep_after_escape)) {
                if (level.first_kept != nullptr) {
                    keep_positional(level, word);
                } else if (auto error = add_value(level, *level.trailing, word, level.trailing_occurrence)) {
                    return error;
                }
                ++next_;
                continue;
            }
            if (!level.escaped) {
                if (is_escape(word)) {
                    if (level.command.keep_after_escape) {
                        Filler::keep_after_escape(values, args_.subspan(next_ + 1));
                        next_ = args_.size();
                        break;
                    }
                    level.escaped = true;
                    ++next_;
                    continue;
                }
                if (starts_long(word)) {
                    if (auto error = parse_long(level, word)) return error;
                    continue;
                }
                if (looks_like_option(word) && !(is_negative_number(word) && positional_takes_negative(level))) {
                    if (auto error = parse_short(level, word)) return error;
                    continue;
                }
                if (!level.command.subcommands.empty() && level.positionals_taken == 0) {
                    const SubcommandMatch match = match_subcommand(level.command, *level.builtins, word);
                    if (match.help) return parse_help_subcommand(*level.builtins);
                    if (match.ambiguous) return ambiguous_subcommand(path_, *level.builtins, word);
                    if (const Command* subcommand = match.subcommand) {
                        ++next_;
                        path_.push_back(subcommand);
                        // Parsed where its values stay: a failure drops them with the rest.
                        if (auto error = parse_level(Filler::add_subcommand(values, subcommand->name), &level))
                            return error;
                        path_.pop_back();
                        break;  // the subcommand took every remaining word
                    }
                    if (positional_at(level.command, 0) == nullptr)
                        return unknown_subcommand(path_, *level.builtins, word);
                }
            }
            if (auto error = take_positional(level, word)) return error;
            ++next_;
        }
        if (auto error = finish_level(level)) return error;
        // Only now: the parser itself never reads an id that the level lacks.
        Filler::set_definition(values, level.command.arguments, level.command.name);
        return std::nullopt;
    }

    // A word that the level does not know, kept for the program.
    static void keep(Level& level, std::string_view word) {
        Filler::keep_unknown(level.values, word);
        level.given = true;
    }

    // A word for the positionals: given to the next one, or kept until the
    // level ends when they are shared out then.
    Outcome take_positional(Level& level, std::string_view word) {
        const Argument* argument = positional_at(level.command, level.positionals_taken);
        if (argument == nullptr) {
            if (!level.command.keep_unknown) return unexpected_word(path_, word);
            // Kept as written: after "--", with the "--", so that the word
            // stays a value for whatever reads the kept words next.
            if (level.escaped && !level.escape_kept) keep(level, "--");
            level.escape_kept = level.escaped;
            keep(level, word);
            return std::nullopt;
        }
        if (level.first_kept == nullptr && !argument->value_count.is_single()) level.first_kept = argument;
        if (level.first_kept != nullptr) {
            // Once the positionals before a trailing list have all the words they can take, it takes the rest.
            if (argument->arity == Arity::trailing_list) level.trailing = argument;
            keep_positional(level, word);
            return std::nullopt;
        }
        if (auto error = add_value(level, *argument, word)) return error;
        if (argument->arity == Arity::trailing_list) {
            level.trailing = argument;
            level.trailing_occurrence = level.occurrences - 1;
        } else {
            ++level.positionals_taken;
        }
        return std::nullopt;
    }

    // Keeps a positional word in a stand-in value, so that the values stay in
    // command-line order; share_positionals() gives it its argument.
    static void keep_positional(Level& level, std::string_view word) {
        level.kept.push_back(level.values.values().size());
        level.record({{}, Value{word}, ValueSource::command_line});
        level.given = true;
        ++level.positionals_taken;
    }

    // Gives each kept word to its positional: from the left, each takes as
    // many as it can while leaving the required ones after it their least
    // count, so that the last positionals take the last words. No word is
    // left over: take_positional refuses one beyond what all can take.
    Outcome share_positionals(Level& level) const {
        const auto& arguments = level.command.arguments;
        std::size_t reserved = 0;
        for (const Argument& argument : arguments) {
            if (argument.is_positional() && argument.required) reserved += argument.words().minimum;
        }
        std::size_t left = level.kept.size();
        std::size_t next = 0;
        for (const Argument& argument : arguments) {
            if (!argument.is_positional()) continue;
            const ValueCount words = argument.words();
            if (argument.required) reserved -= words.minimum;
            const std::size_t take = std::min<std::size_t>(words.maximum, left > reserved ? left - reserved : 0);
            if (take == 0) continue;  // a required one is then missing, which finish_level tells
            if (take < words.minimum) return too_few_values(argument, take);
            const std::uint32_t occurrence = level.occurrences++;
            for (std::size_t place = 0; place < take; ++place) {
                MatchedValue& held = Filler::at(level.values, level.kept[next + place]);
                const std::string_view word = std::get<std::string_view>(held.value);
                auto read = read_value(argument, word, argument.arity == Arity::trailing_list ? 0 : place);
                if (auto* refusal = std::get_if<ValueRefusal>(&read)) return refused(argument, word, *refusal);
                held = {argument.id, std::get<Value>(read), ValueSource::command_line, occurrence};
            }
            next += take;
            left -= take;
        }
        return std::nullopt;
    }

    // Whether the word is a negative number that the positional it would
    // fill takes: when they are shared out at the end, any positional from
    // the next one on may get it.
    bool positional_takes_negative(Level& level) const {
        bool found = false;
        const Argument* next = positional_at(level.command, level.positionals_taken);
        const bool any_later = level.first_kept != nullptr || (next != nullptr && !next->value_count.is_single());
        for (const Argument& argument : level.command.arguments) {
            found = found || &argument == next;
            if (found && argument.is_positional() && argument.allow_negative_numbers) return true;
            if (found && !any_later) return false;
        }
        return false;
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

    // The positional that fills after `taken` positional words, each taking
    // as many as it can from the left, or nullptr when all are full.
    static const Argument* positional_at(const Command& command, std::size_t taken) {
        for (const Argument& argument : command.arguments) {
            if (!argument.is_positional()) continue;
            const std::size_t most = argument.words().maximum;
            if (taken < most) return &argument;
            taken -= most;
        }
        return nullptr;
    }

    // Whether the word, given after "--", would fill the next positional slot.
    static bool positional_takes(const Level& level, std::string_view word) {
        const Argument* argument = positional_at(level.command, level.positionals_taken);
        return argument != nullptr && std::holds_alternative<Value>(read_value(*argument, word));
    }

    Outcome parse_long(Level& level, std::string_view word) {
        std::string_view name = word.substr(2);
        std::optional<std::string_view> attached;
        if (const auto equals = name.find('='); equals != std::string_view::npos) {
            attached = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        // The level's options first: none takes a built-in's name
        // (check_definition), and they are what is typed most.
        Level* owner = &level;
        const Argument* found = find_option(level.command, name);
        bool negated = false;
        if (found == nullptr) {
            const FlagNames& help = level.builtins->help;
            const FlagNames& version = level.builtins->version;
            const bool asks_help = !help.long_name.empty() && name == help.long_name;
            if (asks_help || (level.command.version && !version.long_name.empty() && name == version.long_name)) {
                if (attached) return surplus_value(word.substr(0, name.size() + 2), *attached);
                return asks_help ? help_requested(path_) : version_requested();
            }
            found = find_global(level, owner,
                                [name](const Argument& argument) { return detail::has_long_name(argument, name); });
        }
        if (found == nullptr && name.starts_with("no-")) {
            const std::string_view positive = name.substr(3);
            const auto negates = [positive](const Argument& argument) {
                return argument.negatable && detail::has_long_name(argument, positive);
            };
            found = find_option(level.command, positive);
            if (found != nullptr && !found->negatable) found = nullptr;
            if (found == nullptr) found = find_global(level, owner, negates);
            negated = found != nullptr;
        }
        if (found == nullptr) {
            if (level.command.keep_unknown) {
                keep(level, word);
                ++next_;
                return std::nullopt;
            }
            return failure(path_, ParseError::unexpected_argument(word, most_alike(name, offered_long_names(level))));
        }
        ++next_;
        if (owner != &level) level.given = true;
        if (negated) {
            if (attached) return surplus_value(word.substr(0, name.size() + 2), *attached);
            if (auto error = refuse_refill(*owner, *found)) return error;
            owner->record({found->id, Value{false}, ValueSource::command_line, owner->occurrences++});
            owner->given = true;
            return std::nullopt;
        }
        return take_option(*owner, level, *found, attached);
    }

    // The long names a mistyped one may be meant for: the visible options of
    // the level and the globals above, their visible aliases, the built-ins.
    static std::vector<std::string_view> offered_long_names(const Level& level) {
        std::vector<std::string_view> names;
        names.reserve(level.command.arguments.size() + 2);
        if (!level.builtins->help.long_name.empty()) names.push_back(level.builtins->help.long_name);
        if (level.command.version && !level.builtins->version.long_name.empty())
            names.push_back(level.builtins->version.long_name);
        const auto offer = [&names](const Argument& argument) {
            if (argument.hidden) return;
            if (!argument.long_name.empty()) names.push_back(argument.long_name);
            names.insert(names.end(), argument.visible_aliases.begin(), argument.visible_aliases.end());
        };
        for (const Argument& argument : level.command.arguments) offer(argument);
        for (const Level* above = level.parent; above != nullptr; above = above->parent) {
            for (const Argument& argument : above->command.arguments) {
                if (argument.global) offer(argument);
            }
        }
        return names;
    }

    // The option that a short letter names at this level, or else a global
    // one of a level above; `owner` is set to the level whose values it fills.
    static const Argument* find_short(Level& level, Level*& owner, char letter) {
        owner = &level;
        if (const Argument* found = find_option(level.command, letter)) return found;
        return find_global(level, owner,
                           [letter](const Argument& argument) { return detail::has_short_name(argument, letter); });
    }

    // Whether a built-in flag of the level has this short letter ('\0' is none).
    static bool is_help_letter(const Level& level, char letter) {
        return letter == level.builtins->help.short_name && letter != '\0';
    }
    static bool is_version_letter(const Level& level, char letter) {
        return level.command.version && letter == level.builtins->version.short_name && letter != '\0';
    }

    // Whether every letter of a cluster names something, up to the first that
    // takes the rest as its value: a cluster is taken whole or kept whole.
    static bool knows_cluster(Level& level, std::string_view word) {
        for (std::size_t place = 1; place < word.size(); ++place) {
            const char letter = word[place];
            if (is_help_letter(level, letter) || is_version_letter(level, letter)) return true;
            Level* owner = nullptr;
            const Argument* found = find_short(level, owner, letter);
            if (found == nullptr) return false;
            if (!found->is_flag()) return true;
        }
        return true;
    }

    Outcome parse_short(Level& level, std::string_view word) {
        if (level.command.keep_unknown && !knows_cluster(level, word)) {
            keep(level, word);
            ++next_;
            return std::nullopt;
        }
        for (std::size_t place = 1; place < word.size(); ++place) {
            const char letter = word[place];
            Level* owner = &level;
            const Argument* found = find_short(level, owner, letter);
            if (found != nullptr && owner != &level) level.given = true;
            if (found == nullptr) {
                // Asked after the options, which never take a built-in's letter.
                if (is_help_letter(level, letter)) return help_requested(path_);
                if (is_version_letter(level, letter)) return version_requested();
                if (positional_takes(level, word)) return failure(ParseError::unexpected_option_like_value(word));
                return unexpected_word(path_, word);
            }
            if (found->is_flag()) {
                if (auto error = take_option(*owner, level, *found, std::nullopt)) return error;
                continue;
            }
            // An option ends the cluster: the rest of the word, or else the next word, is its value.
            std::string_view rest = word.substr(place + 1);
            if (rest.starts_with('=')) rest.remove_prefix(1);
            const bool value_attached = place + 1 < word.size();
            ++next_;
            return take_option(*owner, level, *found, value_attached ? std::optional{rest} : std::nullopt);
        }
        ++next_;
        return std::nullopt;
    }

    // Records an option or flag of `level`, met while parsing `here` (a
    // level below, for a global option); `next_` already points past the
    // option's own word.
    Outcome take_option(Level& level, const Level& here, const Argument& argument,
                        std::optional<std::string_view> attached) {
        // Refused before its value is looked at, so that the repetition is the fault named.
        if (auto error = refuse_refill(level, argument)) return error;
        if (argument.is_flag()) {
            bool set = true;
            if (attached) {
                if (!argument.boolean_value) return surplus_value(display_name(argument), *attached);
                const std::optional<bool> word = read_boolean(*attached);
                if (!word)
                    return failure(ParseError::refused_value(*attached, display_name(argument), boolean_refusal));
                set = *word;
            }
            level.given = true;
            if (argument.count) {
                if (MatchedValue* counted = Filler::find(level.values, argument.id)) {
                    counted->value = std::get<std::uint64_t>(counted->value) + 1;
                    return std::nullopt;
                }
                level.record({argument.id, Value{std::uint64_t{1}}, ValueSource::command_line, level.occurrences++});
                return std::nullopt;
            }
            level.record({argument.id, Value{set}, ValueSource::command_line, level.occurrences++});
            return std::nullopt;
        }
        if (!argument.value_count.is_single()) return take_values(level, here, argument, attached);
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

    // One occurrence of an option of several values: the attached value
    // first, then the words after it up to the count's most, ending early at
    // an option, "--" or the name of a subcommand.
    Outcome take_values(Level& level, const Level& here, const Argument& argument,
                        std::optional<std::string_view> attached) {
        const std::uint32_t occurrence = level.occurrences++;
        std::size_t taken = 0;
        if (attached) {
            if (auto error = add_one(level, argument, *attached, taken++, occurrence)) return error;
        }
        while (taken < argument.value_count.maximum && next_ < args_.size() &&
               is_further_value(here, argument, args_[next_])) {
            if (auto error = add_one(level, argument, args_[next_++], taken++, occurrence)) return error;
        }
        if (taken < argument.value_count.minimum) return too_few_values(argument, taken);
        return std::nullopt;
    }

    // Whether a word after an option of several values is one more of them.
    static bool is_further_value(const Level& here, const Argument& argument, std::string_view word) {
        if (looks_like_option(word)) return argument.allow_negative_numbers && is_negative_number(word);
        if (here.command.subcommands.empty() || here.positionals_taken > 0) return true;
        const std::string_view help = here.builtins->help_subcommand;
        return (help.empty() || word != help) && here.command.find_subcommand(word) == nullptr;
    }

    // A single-value argument that has a value already is a fault, whatever
    // path the second word took: one of the two would otherwise be lost.
    // Inlined, as are add_value() and add_one(): every value passes here.
    [[gnu::always_inline]] Outcome refuse_refill(const Level& level, const Argument& argument) const {
        if (argument.arity == Arity::one && !argument.count && level.values.contains(argument.id)) {
            return failure(ParseError::repeated_argument(display_name(argument)));
        }
        return std::nullopt;
    }

    // Every value of a positional or option of one value per occurrence is
    // recorded here, as an occurrence of its own unless it adds to one (a
    // trailing list's).
    Outcome add_value(Level& level, const Argument& argument, std::string_view word) {
        return add_value(level, argument, word, level.occurrences++);
    }

    [[gnu::always_inline]] Outcome add_value(Level& level, const Argument& argument, std::string_view word,
                                             std::uint32_t occurrence) {
        if (auto error = refuse_refill(level, argument)) return error;
        if (argument.delimiter != '\0') return add_split(level, argument, word, occurrence);
        return add_one(level, argument, word, 0, occurrence);
    }

    Outcome add_split(Level& level, const Argument& argument, std::string_view word, std::uint32_t occurrence) {
        const auto refusal = read_pieces(
            argument, word, [&argument](std::string_view piece) { return read_value(argument, piece); },
            [&](const Value& value) {
                level.record({argument.id, value, ValueSource::command_line, occurrence});
            });
        if (refusal) return refused(argument, refusal->word, refusal->refusal);
        level.given = true;
        return std::nullopt;
    }

    // The value at `place` of an occurrence.
    Outcome add_one(Level& level, const Argument& argument, std::string_view word, std::size_t place,
                    std::uint32_t occurrence) {
        auto read = read_value(argument, word, place);
        if (auto* refusal = std::get_if<ValueRefusal>(&read)) return refused(argument, word, *refusal);
        level.record({argument.id, std::get<Value>(read), ValueSource::command_line, occurrence});
        level.given = true;
        return std::nullopt;
    }

    // The failure for a word of the command line that `argument` refused.
    Outcome refused(const Argument& argument, std::string_view word, const ValueRefusal& refusal) const {
        switch (refusal.kind) {
            case ErrorKind::value_validation:
                if (refusal.not_a_choice) return failure(not_a_choice(argument, word));
                return failure(ParseError::refused_value(word, display_name(argument), refusal.detail));
            case ErrorKind::invalid_encoding:
                return failure(ParseError::invalid_encoding(word, display_name(argument)));
            default:
                return missing_value(argument);
        }
    }

    Outcome finish_level(Level& level) {
        const Command& command = level.command;
        const bool chose_subcommand = level.values.subcommand_name().has_value();
        if (command.help_on_empty && !level.given && !chose_subcommand) {
            return stop(ParseError::answer(ErrorKind::help_on_empty, help_document(path_, program())));
        }
        if (command.subcommand_required && !chose_subcommand) {
            std::vector<std::string> names;
            for (const Command& subcommand : command.subcommands) {
                if (!subcommand.hidden) names.emplace_back(subcommand.name);
            }
            if (!level.builtins->help_subcommand.empty()) names.emplace_back(level.builtins->help_subcommand);
            return failure(ParseError::missing_subcommand(command_path(), std::move(names)));
        }
        if (!level.kept.empty()) {
            if (auto error = share_positionals(level)) return error;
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
        if (auto error = refuse_missing(level)) return error;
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
                // Read as the same word typed is: a delimited default gives each of its pieces.
                const std::uint32_t occurrence = level.occurrences++;
                const auto refusal = read_pieces(
                    argument, *default_value,
                    [&argument](std::string_view piece) { return read_value(argument.kind, piece); },
                    [&](const Value& value) {
                        level.record({argument.id, value, ValueSource::default_value, occurrence});
                    });
                if (refusal) return failure(ParseError::refused_default(*default_value, display_name(argument)));
            }
        }
        return std::nullopt;
    }

    // The required arguments and groups that the level lacks, all told at
    // once. An empty list allocates nothing.
    Outcome refuse_missing(const Level& level) const {
        const Command& command = level.command;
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
        if (missing.empty()) return std::nullopt;
        return failure(ParseError::missing_required(std::move(missing)));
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
                file = environment_value(argument.env);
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
            // One occurrence is all that an option given once may take, as on the command line.
            if (found->occurrences.size() > 1 && argument.arity != Arity::repeated) {
                return failure(ParseError::config_file(ErrorKind::argument_conflict, file_values_->file(), found->line,
                                                       "the key '" + shown(found->key) + "' ('" +
                                                           display_name(argument) +
                                                           "') cannot be used multiple times"));
            }
            for (const std::vector<std::string_view>& words : found->occurrences) {
                if (auto error = take_file_occurrence(level, argument, *found, words)) return error;
            }
        }
        return std::nullopt;
    }

    // One occurrence the file gives: its count of words checked as the
    // command line's, each word read as the same word typed.
    Outcome take_file_occurrence(Level& level, const Argument& argument, const FileValue& found,
                                 std::span<const std::string_view> words) {
        const ValueCount count = argument.value_count;
        if (words.size() < count.minimum || words.size() > count.maximum) {
            return failure(ParseError::config_file_value_count(file_values_->file(), found.line, found.key,
                                                               display_name(argument), count.minimum,
                                                               most_values(count), words.size()));
        }
        const auto refused = [&](std::string_view word, ErrorKind kind, std::string_view why) {
            return ParseError::config_file(kind, file_values_->file(), found.line,
                                           "invalid value '" + shown(word) + "' for the key '" + shown(found.key) +
                                               "' ('" + display_name(argument) + "'): " + std::string(why));
        };
        if (argument.is_flag() && !argument.count) {
            level.record({argument.id, Value{words[0] == "true"}, ValueSource::config_file, level.occurrences++});
            return std::nullopt;
        }
        if (count.is_single()) return take_split(level, argument, words[0], ValueSource::config_file, refused);
        const std::uint32_t occurrence = level.occurrences++;
        for (std::size_t place = 0; place < words.size(); ++place) {
            auto read = read_value(argument, words[place], place);
            if (auto* refusal = std::get_if<ValueRefusal>(&read))
                return tell_refusal(argument, words[place], *refusal, refused);
            level.record({argument.id, std::get<Value>(read), ValueSource::config_file, occurrence});
        }
        return std::nullopt;
    }

    // The environment variable `name`, if set and not empty.
    std::optional<std::string_view> environment_value(std::string_view name) const {
        const std::optional<std::string_view> found =
            environment_ != nullptr ? (*environment_)(name) : process_environment(name);
        if (!found || found->empty()) return std::nullopt;
        return found;
    }

    // The value of an argument's environment variable, if set and not empty.
    Outcome take_environment(Level& level, const Argument& argument) {
        const std::optional<std::string_view> found = environment_value(argument.env);
        if (!found) return std::nullopt;
        return take_split(level, argument, *found, ValueSource::environment,
                          [&](std::string_view word, ErrorKind kind, std::string_view why) {
                              return ParseError::invalid_environment_value(kind, word, display_name(argument),
                                                                           argument.env, why);
                          });
    }

    // Reads `text` from `source` as the values of one occurrence of the
    // argument, each piece as the same word typed (see read_pieces); a piece
    // its kind refuses is told by `refused(word, kind, why)`. A counted
    // flag's text is its count.
    template <class Refused>
    Outcome take_split(Level& level, const Argument& argument, std::string_view text, ValueSource source,
                       const Refused& refused) {
        const std::uint32_t occurrence = level.occurrences++;
        auto refused_piece = read_pieces(
            argument, text,
            [&argument](std::string_view piece) {
                return argument.count ? read_value(ValueKind::unsigned64(), piece) : read_value(argument, piece);
            },
            [&](const Value& value) {
                level.record({argument.id, value, source, occurrence});
            });
        if (!refused_piece) return std::nullopt;
        return tell_refusal(argument, refused_piece->word, refused_piece->refusal, refused);
    }

    // A word from beyond the command line that `argument` refused, told by
    // `refused(word, kind, why)`.
    template <class Refused>
    Outcome tell_refusal(const Argument& argument, std::string_view word, ValueRefusal& refusal,
                         const Refused& refused) const {
        const bool encoding = refusal.kind == ErrorKind::invalid_encoding;
        if (refusal.not_a_choice) refusal.detail = choices_detail(argument);
        return failure(refused(word, encoding ? ErrorKind::invalid_encoding : ErrorKind::value_validation,
                               encoding ? "invalid UTF-8" : std::string_view(refusal.detail)));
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

    // "help [COMMAND]...", named by `builtins` of the level where it was given.
    Outcome parse_help_subcommand(const BuiltinNames& builtins) {
        const Command help_command = help_subcommand(builtins.help_subcommand);
        std::vector<const Command*> target(path_.begin(), path_.end());
        for (++next_; next_ < args_.size(); ++next_) {
            const std::string_view word = args_[next_];
            if (builtins.help.is_spelled_by(word)) {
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
            if (current.subcommands.empty()) return unexpected_word(target, word);
            // Each command below names its subcommands and its own "help" as it does when parsed.
            const BuiltinNames names_here = builtin_names(target);
            const SubcommandMatch match = match_subcommand(current, names_here, word);
            if (match.help) {
                target.push_back(&help_command);
                continue;
            }
            if (match.ambiguous) return ambiguous_subcommand(target, names_here, word);
            if (match.subcommand == nullptr) return unknown_subcommand(target, names_here, word);
            target.push_back(match.subcommand);
        }
        return help_requested(target);
    }

    std::string command_path() const {
        std::string names(program());
        for (const Command* level : std::span(path_).subspan(1)) {
            names += ' ';
            names += level->name;
        }
        return names;
    }

    Outcome unknown_subcommand(std::span<const Command* const> path, const BuiltinNames& builtins,
                               std::string_view word) const {
        std::vector<std::string_view> names;
        names.reserve(path.back()->subcommands.size() + 1);
        for (const Command& subcommand : path.back()->subcommands) {
            if (subcommand.hidden) continue;
            names.push_back(subcommand.name);
            names.insert(names.end(), subcommand.visible_aliases.begin(), subcommand.visible_aliases.end());
        }
        if (!builtins.help_subcommand.empty()) names.push_back(builtins.help_subcommand);
        return failure(path, ParseError::unrecognized_subcommand(word, most_alike(word, names)));
    }

    Outcome ambiguous_subcommand(std::span<const Command* const> path, const BuiltinNames& builtins,
                                 std::string_view word) const {
        return failure(path, ParseError::ambiguous_subcommand(word, started_names(*path.back(), builtins, word)));
    }

    Outcome unexpected_word(std::span<const Command* const> path, std::string_view word) const {
        return failure(path, ParseError::unexpected_argument(word));
    }

    Outcome surplus_value(std::string_view option, std::string_view value) const {
        return failure(ParseError::unexpected_value(option, value));
    }

    Outcome missing_value(const Argument& argument) const {
        return failure(ParseError::missing_value(display_name(argument)));
    }

    Outcome too_few_values(const Argument& argument, std::size_t given) const {
        const ValueCount count = argument.words();
        return failure(ParseError::too_few_values(display_name(argument), count.minimum, most_values(count), given));
    }

    Outcome help_requested(std::span<const Command* const> path) const {
        return stop(ParseError::answer(ErrorKind::help_requested, help_document(path, program())));
    }

    Outcome version_requested() const {
        return stop(ParseError::answer(ErrorKind::version_requested, render_version(*path_.back())));
    }

    // A failure told against the usage of the command being parsed, or of `path`.
    Outcome failure(ParseError&& error) const { return failure(path_, std::move(error)); }

    // `error` is always one that a named constructor of ParseError has just
    // made. It is completed where the parser keeps it.
    Outcome failure(std::span<const Command* const> path, ParseError&& error) const {
        stopped_.emplace(std::move(error));
        detail::complete_made(*stopped_, path, program(), builtin_names(path).help_hint());
        return Outcome::stopped();
    }

    // Stops the parse at `answer`, which is whole as it is.
    Outcome stop(ParseError&& answer) const {
        stopped_.emplace(std::move(answer));
        return Outcome::stopped();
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
