// The run of one leaf: which sections a run of its case enters.
#include <string>

#include "testkit/check.hpp"
#include "testkit/internal/sections.hpp"

namespace testkit::detail {
namespace {

thread_local SectionRun* current_run = nullptr;

}  // namespace

SectionRun::SectionRun(const SectionRecord& leaf) noexcept : leaf_(leaf), outer_(current_run) { current_run = this; }

SectionRun::~SectionRun() { current_run = outer_; }

std::string section_path(const SectionRecord& leaf, std::string_view separator) {
    std::string path(leaf.name);
    for (const SectionRecord* outer = leaf.parent; outer != nullptr; outer = outer->parent) {
        path.insert(0, std::string(outer->name) + std::string(separator));
    }
    return path;
}

bool enter_section(const SectionRecord* const& recorded) {
    SectionRun* const run = current_run;
    if (run == nullptr) {
        // Only a case with known leaves runs one at a time: this section
        // was not recorded before the run (or runs on a thread of its own).
        record_failure("section '" + std::string(recorded->name) +
                           "' is not known to the harness and was skipped: write sections in the body of a case, "
                           "on the case's own thread",
                       {recorded->source, recorded->line, recorded->first_column});
        return false;
    }
    for (const SectionRecord* on_path = &run->leaf_; on_path != nullptr; on_path = on_path->parent) {
        if (on_path != recorded) continue;
        if (on_path == &run->leaf_) run->reached_ = true;
        return true;
    }
    return false;
}

}  // namespace testkit::detail
