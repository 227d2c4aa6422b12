#include "testkit/case.hpp"

#include <algorithm>

// The linker gathers the `testkit_cases` section that every TESTKIT_CASE adds
// a pointer to, and names its bounds; weak, since a program may define no case.
extern "C" {
[[gnu::weak]] extern const testkit::CaseEntry* const __start_testkit_cases[];
[[gnu::weak]] extern const testkit::CaseEntry* const __stop_testkit_cases[];
}

namespace testkit {

std::vector<const CaseEntry*> unregistered_cases(Registry registry) {
    std::vector<const CaseEntry*> missing;
    if (__start_testkit_cases == nullptr || __stop_testkit_cases == nullptr) return missing;
    const auto in_registry = [&](const CaseEntry& entry) {
        return std::any_of(registry.begin(), registry.end(), [&](const CaseEntry& listed) {
            return listed.name == entry.name && listed.source == entry.source;
        });
    };
    const auto from_registry_source = [&](const CaseEntry& entry) {
        return std::any_of(registry.begin(), registry.end(),
                           [&](const CaseEntry& listed) { return listed.source == entry.source; });
    };
    for (const CaseEntry* const* at = __start_testkit_cases; at != __stop_testkit_cases; ++at) {
        const CaseEntry* entry = *at;
        // A case defined in a header is recorded once per file that includes it.
        if (std::find(missing.begin(), missing.end(), entry) != missing.end()) continue;
        if (from_registry_source(*entry) && !in_registry(*entry)) missing.push_back(entry);
    }
    return missing;
}

}  // namespace testkit
