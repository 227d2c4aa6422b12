#include "testkit/case.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>

// The linker gathers the `testkit_cases` section that every TESTKIT_CASE adds
// a pointer to, and names its bounds; weak, since a program may define no case.
extern "C" {
[[gnu::weak]] extern const testkit::CaseEntry* const __start_testkit_cases[];
[[gnu::weak]] extern const testkit::CaseEntry* const __stop_testkit_cases[];
}

namespace testkit {

namespace {

std::span<const CaseEntry* const> defined_cases() noexcept {
    if (__start_testkit_cases == nullptr || __stop_testkit_cases == nullptr) return {};
    return {__start_testkit_cases, __stop_testkit_cases};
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
    // A table case is one case per row.
    std::vector<CaseEntry> found;
    found.reserve(defined.size());
    for (const CaseEntry* entry : defined) {
        if (entry->table == nullptr) {
            found.push_back(*entry);
            continue;
        }
        const auto names = entry->table->names();
        for (std::size_t row = 0; row < names.size(); ++row) {
            CaseEntry row_entry = *entry;
            row_entry.name = names[row];
            row_entry.row = row;
            found.push_back(row_entry);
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

}  // namespace testkit
