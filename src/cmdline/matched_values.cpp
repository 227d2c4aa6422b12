#include "cmdline/matched_values.hpp"

#include <algorithm>

namespace cmdline {

MatchedValues::MatchedValues() = default;
MatchedValues::MatchedValues(MatchedValues&&) noexcept = default;
MatchedValues& MatchedValues::operator=(MatchedValues&&) noexcept = default;
MatchedValues::~MatchedValues() = default;

UnknownArgumentId::UnknownArgumentId(std::string_view id, std::string_view command)
    : std::logic_error("the command '" + std::string(command) + "' has no argument '" + std::string(id) + "'") {}

void MatchedValues::check_known(std::string_view id) const {
    if (!defined_) return;
    const bool known =
        std::any_of(arguments_.begin(), arguments_.end(), [id](const Argument& argument) { return argument.id == id; });
    if (!known) throw UnknownArgumentId(id, command_);
}

std::optional<Value> MatchedValues::take_one(std::string_view id) {
    const auto found =
        std::find_if(values_.begin(), values_.end(), [id](const MatchedValue& value) { return value.id == id; });
    if (found == values_.end()) {
        check_known(id);
        return std::nullopt;
    }
    Value value = found->value;
    values_.erase(found);
    return value;
}

std::vector<Value> MatchedValues::take_all(std::string_view id) {
    std::vector<Value> taken;
    for (const MatchedValue& value : values_) {
        if (value.id == id) taken.push_back(value.value);
    }
    if (taken.empty()) {
        check_known(id);
        return taken;
    }
    std::erase_if(values_, [id](const MatchedValue& value) { return value.id == id; });
    return taken;
}

std::vector<std::vector<Value>> MatchedValues::take_occurrences(std::string_view id) {
    std::vector<std::vector<Value>> taken;
    std::uint32_t current = 0;
    for (const MatchedValue& value : values_) {
        if (value.id != id) continue;
        if (taken.empty() || value.occurrence != current) taken.emplace_back();
        current = value.occurrence;
        taken.back().push_back(value.value);
    }
    if (taken.empty()) {
        check_known(id);
        return taken;
    }
    std::erase_if(values_, [id](const MatchedValue& value) { return value.id == id; });
    return taken;
}

bool MatchedValues::contains(std::string_view id) const { return source(id).has_value(); }

std::optional<ValueSource> MatchedValues::source(std::string_view id) const {
    for (const MatchedValue& value : values_) {
        if (value.id == id) return value.source;
    }
    check_known(id);
    return std::nullopt;
}

std::optional<std::string_view> MatchedValues::subcommand_name() const {
    if (!subcommand_) return std::nullopt;
    return subcommand_->name;
}

std::optional<MatchedSubcommand> MatchedValues::take_subcommand() {
    if (!subcommand_) return std::nullopt;
    std::optional<MatchedSubcommand> taken{std::move(*subcommand_)};
    subcommand_.reset();
    return taken;
}

}  // namespace cmdline
