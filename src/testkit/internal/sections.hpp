// Internal: the sections of the executable's cases, and the run of one leaf.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "testkit/case.hpp"
#include "testkit/section.hpp"

namespace testkit::detail {

// The leaves of the case `entry` is (or is a row of), in the order they are
// written; none for a case without sections. A section written straight in
// a case's body belongs to the case written last above it in its file.
[[nodiscard]] std::vector<const SectionRecord*> section_leaves(const CaseEntry& entry);

// The names from the case's body down to `leaf`, joined with `separator`.
[[nodiscard]] std::string section_path(const SectionRecord& leaf, std::string_view separator);

// While it lives, the sections the calling thread enters are those on the
// path to `leaf`: one run of the case from the top for that leaf.
class SectionRun {
public:
    explicit SectionRun(const SectionRecord& leaf) noexcept;
    ~SectionRun();
    SectionRun(const SectionRun&) = delete;
    SectionRun& operator=(const SectionRun&) = delete;

    // Whether the run has entered the leaf itself.
    [[nodiscard]] bool reached() const noexcept { return reached_; }

private:
    friend bool enter_section(const SectionRecord* const& recorded);
    const SectionRecord& leaf_;
    bool reached_ = false;
    SectionRun* outer_;
};

}  // namespace testkit::detail
