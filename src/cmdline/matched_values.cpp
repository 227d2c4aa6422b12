/*
 * Holds the values matched for one command and hands them out by id, where the take_ methods
 * remove what they return, so a second take of the same id finds nothing. The chosen subcommand,
 * the unknown words and the words after the escape live in an Extras block made on first write;
 * while it is absent, the readers return empty. When defined_ is set, a lookup that finds no value
 * and no argument of that id throws UnknownArgumentId. MatchedValuesFiller writes these private
 * parts while a command line is read.
 */
#include "cmdline/matched_values.hpp"

#include <algorithm>

#include "cmdline/internal/matched_values_filler.hpp"
#include "cmdline/internal/text.hpp"

namespace cmdline {

struct MatchedValues::Extras {
    std::optional<MatchedSubcommand> subcommand;
    std::vector<std::string_view> unknown;
    std::vector<std::string_view> after_escape;
};

MatchedValues::Extras& MatchedValues::extras() {
    // Every write to the subcommand or word lists goes through here, so Extras exists only once
    // something has been kept.
    if (!extras_) extras_ = std::make_unique<Extras>();
    return *extras_;
}

MatchedValues::MatchedValues() = default;
// Defaulted here, where Extras is a complete type, as its unique_ptr member requires.
MatchedValues::MatchedValues(MatchedValues&&) noexcept = default;
MatchedValues& MatchedValues::operator=(MatchedValues&&) noexcept = default;
MatchedValues::~MatchedValues() = default;

UnknownArgumentId::UnknownArgumentId(std::string_view id, std::string_view command)
    : std::logic_error("the command '" + std::string(command) + "' has no argument '" + std::string(id) + "'") {}

void MatchedValues::check_known(std::string_view id) const {
    // Without a definition, any id simply reads as absent.
    if (!defined_) return;
    const bool known = std::any_of(arguments_.begin(), arguments_.end(),
                                   [id](const Argument& argument) { return same_name(argument.id, id); });
    // Reached only after a lookup misses, so a found value never pays for this search.
    if (!known) throw UnknownArgumentId(id, command_);
}

std::optional<Value> MatchedValues::take_one(std::string_view id) {
    const auto found = std::find_if(values_.begin(), values_.end(),
                                    [id](const MatchedValue& value) { return same_name(value.id, id); });
    if (found == values_.end()) {
        check_known(id);
        return std::nullopt;
    }
    // Copies and then erases only the first match; later values of the id remain for the next
    // take_one.
    Value value = found->value;
    values_.erase(found);
    return value;
}

std::vector<Value> MatchedValues::take_all(std::string_view id) {
    std::vector<Value> taken;
    for (const MatchedValue& value : values_) {
        if (same_name(value.id, id)) taken.push_back(value.value);
    }
    if (taken.empty()) {
        check_known(id);
        return taken;
    }
    std::erase_if(values_, [id](const MatchedValue& value) { return same_name(value.id, id); });
    return taken;
}

std::vector<std::vector<Value>> MatchedValues::take_occurrences(std::string_view id) {
    std::vector<std::vector<Value>> taken;
    std::uint32_t current = 0;
    for (const MatchedValue& value : values_) {
        if (!same_name(value.id, id)) continue;
        // A new group starts whenever the occurrence number changes between successive values of
        // the id; e.g. occurrences 0, 0, 1 for a, b, c give [[a, b], [c]].
        if (taken.empty() || value.occurrence != current) taken.emplace_back();
        current = value.occurrence;
        taken.back().push_back(value.value);
    }
    if (taken.empty()) {
        check_known(id);
        return taken;
    }
    std::erase_if(values_, [id](const MatchedValue& value) { return same_name(value.id, id); });
    return taken;
}

// Goes through source(), so an unknown id throws here too.
bool MatchedValues::contains(std::string_view id) const { return source(id).has_value(); }

std::optional<ValueSource> MatchedValues::source(std::string_view id) const {
    for (const MatchedValue& value : values_) {
        if (same_name(value.id, id)) return value.source;
    }
    check_known(id);
    return std::nullopt;
}

std::span<const std::string_view> MatchedValues::unknown() const {
    if (!extras_) return {};
    return extras_->unknown;
}

std::span<const std::string_view> MatchedValues::after_escape() const {
    if (!extras_) return {};
    return extras_->after_escape;
}

void detail::MatchedValuesFiller::keep_unknown(MatchedValues& values, std::string_view word) {
    values.extras().unknown.push_back(word);
}

void detail::MatchedValuesFiller::keep_after_escape(MatchedValues& values, std::span<const std::string_view> words) {
    // Replaces any words kept before.
    values.extras().after_escape.assign(words.begin(), words.end());
}

void detail::MatchedValuesFiller::keep(MatchedValues& values, const std::shared_ptr<const void>& texts) {
    // Walks down the chain of chosen subcommands, so every level shares ownership of the same
    // texts.
    for (MatchedValues* level = &values; level != nullptr;) {
        level->texts_ = texts;
        level = level->extras_ && level->extras_->subcommand ? &level->extras_->subcommand->values : nullptr;
    }
}

MatchedValues& detail::MatchedValuesFiller::add_subcommand(MatchedValues& values, std::string_view name) {
    // emplace replaces any subcommand kept before; the returned values live inside this object's
    // Extras.
    MatchedSubcommand& chosen = values.extras().subcommand.emplace();
    chosen.name = name;
    return chosen.values;
}

const MatchedSubcommand* MatchedValues::subcommand() const {
    if (!extras_ || !extras_->subcommand) return nullptr;
    return &*extras_->subcommand;
}

std::optional<std::string_view> MatchedValues::subcommand_name() const {
    if (!extras_ || !extras_->subcommand) return std::nullopt;
    return extras_->subcommand->name;
}

std::optional<MatchedSubcommand> MatchedValues::take_subcommand() {
    if (!extras_ || !extras_->subcommand) return std::nullopt;
    std::optional<MatchedSubcommand> taken = std::move(extras_->subcommand);
    // The moved-from optional is reset so that subcommand() returns null afterwards.
    extras_->subcommand.reset();
    return taken;
}

}  // namespace cmdline
