#include "testkit/case.hpp"

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "testkit/internal/sections.hpp"

// The linker gathers the `testkit_cases` section that every TESTKIT_CASE adds
// a pointer to, and names its bounds; weak, since a program may define no case.
extern "C" {
[[gnu::weak]] extern const testkit::CaseEntry* const __start_testkit_cases[];
[[gnu::weak]] extern const testkit::CaseEntry* const __stop_testkit_cases[];
// The same for the `testkit_sections` section, a pointer to every section.
[[gnu::weak]] extern const testkit::detail::SectionRecord* const __start_testkit_sections[];
[[gnu::weak]] extern const testkit::detail::SectionRecord* const __stop_testkit_sections[];
}

namespace testkit {

namespace {

std::span<const CaseEntry* const> defined_cases() noexcept {
    if (__start_testkit_cases == nullptr || __stop_testkit_cases == nullptr) return {};
    return {__start_testkit_cases, __stop_testkit_cases};
}

// Where a case is written, as sections are attached to it.
using CasePlace = std::pair<std::string_view, std::uint32_t>;

// Each leaf section of the executable with the place of the case it belongs
// to, in the order they are written: found once, never changed.
const std::vector<std::pair<CasePlace, const detail::SectionRecord*>>& leaves_by_case() {
    static const auto made = [] {
        std::vector<std::pair<CasePlace, const detail::SectionRecord*>> leaves;
        if (__start_testkit_sections == nullptr || __stop_testkit_sections == nullptr) return leaves;
        std::vector<const detail::SectionRecord*> sections(__start_testkit_sections, __stop_testkit_sections);
        std::sort(sections.begin(), sections.end(), std::less<>());
        sections.erase(std::unique(sections.begin(), sections.end()), sections.end());
        std::unordered_set<const detail::SectionRecord*> parents;
        for (const auto* section : sections) parents.insert(section->parent);
        // The case a section belongs to: the last one written above it in
        // its file.
        std::vector<CasePlace> places;
        for (const CaseEntry* entry : defined_cases()) places.emplace_back(entry->source, entry->first_line);
        std::sort(places.begin(), places.end());
        for (const auto* section : sections) {
            if (parents.contains(section)) continue;
            const auto* root = section;
            while (root->parent != nullptr) root = root->parent;
            const auto after = std::upper_bound(places.begin(), places.end(), CasePlace{root->source, root->line});
            if (after == places.begin() || std::prev(after)->first != root->source) continue;  // in no case
            leaves.emplace_back(*std::prev(after), section);
        }
        std::sort(leaves.begin(), leaves.end(), [](const auto& left, const auto& right) {
            const auto& [a, b] = std::pair(left.second, right.second);
            return std::tie(left.first, a->line, a->first_column) < std::tie(right.first, b->line, b->first_column);
        });
        return leaves;
    }();
    return made;
}

// A leaf's case name, `case/section/leaf`, kept for the run's life: the
// entries view it.
std::string_view leaf_name(std::string_view case_name, const detail::SectionRecord& leaf) {
    static std::mutex mutex;
    static std::unordered_set<std::string> names;
    const std::scoped_lock lock(mutex);
    return *names.insert(std::string(case_name) + "/" + detail::section_path(leaf, "/")).first;
}

// The entry of each leaf of `entry`'s case, or `entry` itself for a case
// without sections.
void add_leaves(const CaseEntry& entry, std::vector<CaseEntry>& found) {
    const auto leaves = detail::section_leaves(entry);
    if (leaves.empty()) {
        found.push_back(entry);
        return;
    }
    for (const auto* leaf : leaves) {
        CaseEntry leaf_entry = entry;
        leaf_entry.name = leaf_name(entry.name, *leaf);
        leaf_entry.section = leaf;
        leaf_entry.source = leaf->source;
        leaf_entry.first_line = leaf->line;
        leaf_entry.first_column = leaf->first_column;
        leaf_entry.last_line = leaf->line;
        leaf_entry.last_column = leaf->last_column;
        found.push_back(leaf_entry);
    }
}

std::string position(const CaseEntry& entry) {
    return std::string(entry.source) + ":" + std::to_string(entry.first_line) + ":" +
           std::to_string(entry.first_column);
}

}  // namespace

std::variant<std::vector<CaseEntry>, RegistrationError> registered_cases() {
    std::vector<const CaseEntry*> defined(defined_cases().begin(), defined_cases().end());
    // A case defined in a header is recorded once per file that includes it,
    // always with the same address.
    std::sort(defined.begin(), defined.end(), std::less<>());
    defined.erase(std::unique(defined.begin(), defined.end()), defined.end());
    // A table case is one case per row; a case with sections one per leaf.
    std::vector<CaseEntry> found;
    found.reserve(defined.size());
    for (const CaseEntry* entry : defined) {
        if (entry->table == nullptr) {
            add_leaves(*entry, found);
            continue;
        }
        const auto names = entry->table->names();
        for (std::size_t row = 0; row < names.size(); ++row) {
            CaseEntry row_entry = *entry;
            row_entry.name = names[row];
            row_entry.row = row;
            add_leaves(row_entry, found);
        }
    }
    // By name, then by place, so that the error is the same on every link.
    // The pointers are sorted and the entries copied once: an entry is large
    // to move.
    std::vector<const CaseEntry*> sorted;
    sorted.reserve(found.size());
    for (const CaseEntry& entry : found) sorted.push_back(&entry);
    std::sort(sorted.begin(), sorted.end(), [](const CaseEntry* left, const CaseEntry* right) {
        if (const int order = left->name.compare(right->name); order != 0) return order < 0;
        return position(*left) < position(*right);
    });
    std::vector<CaseEntry> cases;
    cases.reserve(sorted.size());
    for (const CaseEntry* entry : sorted) {
        if (!cases.empty() && cases.back().name == entry->name) {
            return RegistrationError{"test '" + std::string(entry->name) + "' is defined twice, at " +
                                     position(cases.back()) + " and at " + position(*entry)};
        }
        cases.push_back(*entry);
    }
    return cases;
}

std::vector<const CaseEntry*> unregistered_cases(Registry registry) {
    std::vector<const CaseEntry*> missing;
    // A registry holds copies of the entries, so a case is known by its name
    // and where that is written: cases of one name in two namespaces of a
    // file are two cases.
    // The rows of a table case are its table's.
    // Looked up, not searched for: a suite of thousands of cases would
    // otherwise compare every defined case with every entry.
    using Key = std::tuple<std::string_view, std::string_view, std::uint32_t, std::uint32_t>;
    const auto key_of = [](const CaseEntry& entry) {
        return Key{entry.name, entry.source, entry.first_line, entry.first_column};
    };
    std::vector<Key> keys;
    keys.reserve(registry.size());
    std::unordered_set<std::string_view> sources;
    std::unordered_set<const TableRows*> tables;
    for (const CaseEntry& listed : registry) {
        keys.push_back(key_of(listed));
        sources.insert(listed.source);
        if (listed.table != nullptr) tables.insert(listed.table);
    }
    std::sort(keys.begin(), keys.end());
    const auto in_registry = [&](const CaseEntry& entry) {
        return (entry.table != nullptr && tables.contains(entry.table)) ||
               std::binary_search(keys.begin(), keys.end(), key_of(entry));
    };
    const auto from_registry_source = [&](const CaseEntry& entry) { return sources.contains(entry.source); };
    for (const CaseEntry* entry : defined_cases()) {
        // A case defined in a header is recorded once per file that includes it.
        if (std::find(missing.begin(), missing.end(), entry) != missing.end()) continue;
        if (from_registry_source(*entry) && !in_registry(*entry)) missing.push_back(entry);
    }
    return missing;
}

namespace detail {

std::vector<const SectionRecord*> section_leaves(const CaseEntry& entry) {
    // A leaf's entry is known by its section's place, not its case's.
    if (entry.section != nullptr) return {entry.section};
    const auto& leaves = leaves_by_case();
    const CasePlace place{entry.source, entry.first_line};
    const auto first = std::lower_bound(leaves.begin(), leaves.end(), place,
                                        [](const auto& leaf, const CasePlace& wanted) { return leaf.first < wanted; });
    std::vector<const SectionRecord*> found;
    for (auto at = first; at != leaves.end() && at->first == place; ++at) found.push_back(at->second);
    return found;
}

}  // namespace detail

}  // namespace testkit

namespace testkit::detail {

std::string tidy_type_name(std::string_view name) {
    std::string tidied(name);
    const auto replace_all = [&tidied](std::string_view from, std::string_view to) {
        for (auto at = tidied.find(from); at != std::string::npos; at = tidied.find(from, at + to.size())) {
            tidied.replace(at, from.size(), to);
        }
    };
    // The standard library's inline namespaces (libstdc++'s, libc++'s).
    replace_all("std::__cxx11::", "std::");
    replace_all("std::__1::", "std::");
    // g++ closes nested template argument lists with `> >`, clang with `>>`.
    while (tidied.find("> >") != std::string::npos) replace_all("> >", ">>");
    // The text types by the names people write; the longer first.
    for (const auto* kind : {"string_view", "string"}) {
        for (const auto& [character, prefix] :
             {std::pair{"char", ""}, std::pair{"wchar_t", "w"}, std::pair{"char8_t", "u8"},
              std::pair{"char16_t", "u16"}, std::pair{"char32_t", "u32"}}) {
            replace_all("std::basic_" + std::string(kind) + "<" + character + ">",
                        "std::" + std::string(prefix) + kind);
        }
    }
    return tidied;
}

std::vector<std::string> typed_case_names(std::string_view case_name,
                                          std::initializer_list<std::pair<std::string_view, bool>> types) {
    std::vector<std::string> names;
    names.reserve(types.size());
    for (const auto& [type, given] : types) {
        names.push_back(std::string(case_name) + "/" + (given ? std::string(type) : tidy_type_name(type)));
    }
    return names;
}

}  // namespace testkit::detail
