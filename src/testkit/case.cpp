#include "testkit/case.hpp"

#include <algorithm>
#include <functional>
#include <string>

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
    std::sort(found.begin(), found.end(), [](const CaseEntry& left, const CaseEntry& right) {
        if (left.name != right.name) return left.name < right.name;
        return position(left) < position(right);
    });
    std::vector<CaseEntry> cases;
    cases.reserve(found.size());
    for (const CaseEntry& entry : found) {
        if (!cases.empty() && cases.back().name == entry.name) {
            return RegistrationError{"test '" + std::string(entry.name) + "' is defined twice, at " +
                                     position(cases.back()) + " and at " + position(entry)};
        }
        cases.push_back(entry);
    }
    return cases;
}

std::vector<const CaseEntry*> unregistered_cases(Registry registry) {
    std::vector<const CaseEntry*> missing;
    // A registry holds copies of the entries, so a case is known by its name
    // and where that is written: cases of one name in two namespaces of a
    // file are two cases.
    // The rows of a table case are its table's.
    const auto same_case = [](const CaseEntry& left, const CaseEntry& right) {
        if (left.table != nullptr && left.table == right.table) return true;
        return left.name == right.name && left.source == right.source && left.first_line == right.first_line &&
               left.first_column == right.first_column;
    };
    const auto in_registry = [&](const CaseEntry& entry) {
        return std::any_of(registry.begin(), registry.end(),
                           [&](const CaseEntry& listed) { return same_case(listed, entry); });
    };
    const auto from_registry_source = [&](const CaseEntry& entry) {
        return std::any_of(registry.begin(), registry.end(),
                           [&](const CaseEntry& listed) { return listed.source == entry.source; });
    };
    for (const CaseEntry* entry : defined_cases()) {
        // A case defined in a header is recorded once per file that includes it.
        if (std::find(missing.begin(), missing.end(), entry) != missing.end()) continue;
        if (from_registry_source(*entry) && !in_registry(*entry)) missing.push_back(entry);
    }
    return missing;
}

}  // namespace testkit
