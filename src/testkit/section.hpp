// Sections of a case: set-up written once at the top of a case, and each
// innermost section (a leaf) run once from the top with it:
//
//     TESTKIT_CASE(stack_grows, unit) {
//         std::vector<int> stack{1, 2};       // runs before every leaf
//         TESTKIT_SECTION("push") {
//             stack.push_back(3);
//             TESTKIT_SECTION("then pop") { stack.pop_back(); ... }
//             TESTKIT_SECTION("then clear") { stack.clear(); ... }
//         }
//         TESTKIT_SECTION("pop") { ... }
//     }
//
// The leaves are known before anything runs: each section records itself in
// the executable (as a case does) with its parent, so listing, filters,
// sharding and ctest discovery see `stack_grows/push/then pop`,
// `stack_grows/push/then clear` and `stack_grows/pop` as cases of their own.
#pragma once

#include <cstdint>
#include <string_view>

#include "testkit/source_position.hpp"

namespace testkit::detail {

// One section as written: its parent section (null for one written straight
// in the case's body), its name and where it is written.
struct SectionRecord {
    const SectionRecord* parent;
    std::string_view name;
    std::string_view source;
    std::uint32_t line;
    std::uint32_t first_column;
    std::uint32_t last_column;
};

// The section a body's sections nest in, as a type, so that a nested
// section's record can name its parent's as a constant.
template <const SectionRecord* Record>
struct SectionLevel {
    static constexpr const SectionRecord* record = Record;
};

// A typed case's body is a template, whose sections the compilers do not
// all record in the executable: it refuses them.
struct NoSectionLevel {};

template <class Level>
consteval const SectionRecord* parent_section() {
    static_assert(!__is_same(Level, NoSectionLevel), "a typed case cannot hold sections");
    return Level::record;
}

// A section's name: free text, but neither empty nor holding `/`, which
// joins the names of a leaf's path, nor control characters.
consteval std::string_view section_name(std::string_view name) {
    if (name.empty()) throw "a section's name cannot be empty";
    for (const char c : name) {
        if (c == '/') throw "a section's name cannot hold '/', which joins a leaf's path";
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) throw "a section's name cannot hold control characters";
    }
    return name;
}

consteval SectionRecord make_section(const SectionRecord* parent, std::string_view name, std::size_t spelled,
                                     SourcePosition where) {
    const auto length = static_cast<std::uint32_t>(spelled);
    // Under clang the position is the macro's closing parenthesis.
    const std::uint32_t first = macro_anchor == MacroAnchor::invocation_start
                                    ? where.column + static_cast<std::uint32_t>(sizeof("TESTKIT_SECTION(") - 1)
                                    : where.column - length;
    return {parent, section_name(name), where.file, where.line, first, first + length};
}

// Whether the running case's run enters the section: whether it lies on
// the path to the leaf this run is for. Out of line: it takes the address
// of the section's record, which keeps the record in the executable.
[[nodiscard]] bool enter_section(const SectionRecord* const& recorded);

}  // namespace testkit::detail

#define TESTKIT_DETAIL_SECTION_JOIN2(a, b) a##b
#define TESTKIT_DETAIL_SECTION_JOIN(a, b) TESTKIT_DETAIL_SECTION_JOIN2(a, b)

#define TESTKIT_DETAIL_SECTION(name, record_name, pointer_name)                                                    \
    if (static constexpr ::testkit::detail::SectionRecord record_name =                                            \
            ::testkit::detail::make_section(::testkit::detail::parent_section<testkit_section_level>(), name,      \
                                            sizeof(#name) - 1, ::testkit::SourcePosition::current());              \
        false) {                                                                                                   \
    } else if ([[gnu::used,                                                                                        \
                 gnu::section(                                                                                     \
                     "testkit_sections")]] static constexpr const ::testkit::detail::SectionRecord* pointer_name = \
                   &record_name;                                                                                   \
               false) {                                                                                            \
    } else if (typedef ::testkit::detail::SectionLevel<&record_name> testkit_section_level;                        \
               ::testkit::detail::enter_section(pointer_name) && testkit_section_level::record != nullptr)

// A section of a case's body (see above). NAME is a string literal; a
// section is written in the body of a TESTKIT_CASE (or a fixture or table
// case) or in a section of it, not in a helper function or a typed case.
// Write the name right after the opening parenthesis, on the macro's line,
// so the recorded columns are exact.
#define TESTKIT_SECTION(name)                                                                       \
    TESTKIT_DETAIL_SECTION(name, TESTKIT_DETAIL_SECTION_JOIN(testkit_section_record_, __COUNTER__), \
                           TESTKIT_DETAIL_SECTION_JOIN(testkit_section_pointer_, __COUNTER__))
