// The cases a suite offers: a fixed table of entries, sorted by name, or
// every case the executable defines, gathered at run time.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "testkit/check.hpp"
#include "testkit/section.hpp"
#include "testkit/source_position.hpp"

namespace testkit {

enum class CaseKind { unit, integration, documentation };

// A case passes by returning (or returning status 0) and fails through a
// failed check, an escaping exception, or a non-zero status.
using CaseFunction = std::variant<void (*)(), int (*)()>;

// How a case that is expected to end its process must end it.
struct ExpectedEnd {
    enum class How { status, signal };
    How how;
    int value;  // the exit status or the signal
};

// A case's tags, as testkit::tags("fast", "net") gives them.
struct CaseTags {
    static constexpr std::size_t most = 8;
    std::array<std::string_view, most> names{};
    std::size_t count = 0;

    [[nodiscard]] constexpr std::span<const std::string_view> list() const noexcept { return {names.data(), count}; }
};

// The rows of a table case (TESTKIT_TABLE_CASE), as the harness sees them.
struct TableRows {
    std::size_t (*count)();
    // Each row's case name, `case/label` (or `case/index`), made once.
    std::span<const std::string> (*names)();
    // The row's values as a failure report shows them; null where the name
    // says all (a typed case's type).
    std::string (*shown)(std::size_t row);
    void (*run)(std::size_t row);
};

// One case. An aggregate so that suites can build their tables as constexpr.
struct CaseEntry {
    std::string_view name;
    bool ignored;
    std::optional<std::string_view> ignore_reason;
    std::string_view source;
    std::uint32_t first_line;
    std::uint32_t first_column;
    std::uint32_t last_line;
    std::uint32_t last_column;
    bool expects_failure;  // passes only if it fails
    CaseKind kind;
    CaseFunction run;
    // Runs in a process of its own, which must end so.
    std::optional<ExpectedEnd> expected_end = std::nullopt;
    // For a table case, its rows, and which this entry runs: every row in
    // turn when it is the table's own entry (`all_rows`), one row when it
    // is one of the entries registered_cases() makes of it.
    const TableRows* table = nullptr;
    std::size_t row = all_rows;
    // For a case with sections, the leaf this entry runs, as one of the
    // entries registered_cases() makes of it; null for the case's own
    // entry, which runs every leaf in turn.
    const detail::SectionRecord* section = nullptr;
    // What the case checks, in words, shown in listings and reports; empty
    // for none.
    std::string_view description{};
    // The suite the case belongs to (empty for none) and its tags, which
    // --suite, --tag and their --skip- kin select by.
    std::string_view suite{};
    CaseTags tags{};

    static constexpr std::size_t all_rows = static_cast<std::size_t>(-1);
};

// A suite's table of cases, sorted by name in byte order with unique names.
// The harness only reads it.
using Registry = std::span<const CaseEntry>;

// For a suite's `static_assert(testkit::is_sorted_and_unique(table));`.
constexpr bool is_sorted_and_unique(Registry registry) noexcept {
    for (std::size_t i = 1; i < registry.size(); ++i) {
        // char_traits<char> compares as unsigned char: byte order.
        if (!(registry[i - 1].name < registry[i].name)) {
            return false;
        }
    }
    return true;
}

// Modifiers, given after the kind: `TESTKIT_CASE(name, unit, testkit::ignored())`.
struct Ignored {
    std::optional<std::string_view> reason;
};
// The case runs only with --ignored or --include-ignored.
constexpr Ignored ignored() noexcept { return {}; }
// The same, with the reason shown beside it.
constexpr Ignored ignored(std::string_view reason) noexcept { return {reason}; }

// What the case checks, in words: `testkit::description("Parse a decimal
// integer argument")`.
struct Description {
    std::string_view text;
};
constexpr Description description(std::string_view text) noexcept { return {text}; }

// The suite the case belongs to: `testkit::suite("parsing")`.
struct Suite {
    std::string_view name;
};
constexpr Suite suite(std::string_view name) noexcept { return {name}; }

// The case's tags: `testkit::tags("fast", "net")`, at most CaseTags::most.
template <class... Names>
requires(sizeof...(Names) > 0 && sizeof...(Names) <= CaseTags::most &&
         (std::is_convertible_v<Names, std::string_view> && ...)) constexpr CaseTags tags(Names... names) noexcept {
    return {{std::string_view(names)...}, sizeof...(Names)};
}

// The case passes only if it fails.
struct ExpectsFailure {};
inline constexpr ExpectsFailure expects_failure{};

// The case must end its process with `status` (through exit(), or by
// returning from main): it runs in a process of its own.
constexpr ExpectedEnd exits_with(int status) noexcept { return {ExpectedEnd::How::status, status}; }
// The case must be ended by `signal`, such as SIGABRT: it runs in a process
// of its own.
constexpr ExpectedEnd killed_by(int signal) noexcept { return {ExpectedEnd::How::signal, signal}; }

// Thrown by TESTKIT_SKIP: ends the case, which is then reported as ignored
// with the reason. Not a std::exception, so that a case's own handlers do
// not swallow it.
class CaseSkipped {
public:
    explicit CaseSkipped(std::string reason) noexcept : reason_(std::move(reason)) {}
    [[nodiscard]] const std::string& reason() const noexcept { return reason_; }

private:
    std::string reason_;
};

[[noreturn]] inline void skip(std::string_view reason) { throw CaseSkipped(std::string(reason)); }

// A row of a table case with a label, which names the row's case
// (`case/label`); a row without one is named by its index.
template <class Value>
struct Row {
    std::string_view label;
    Value value;
};

template <class Value>
constexpr Row<Value> row(std::string_view label, Value value) {
    return {label, std::move(value)};
}

// The types of a typed case (TESTKIT_TYPED_CASE), each a case of its own.
// A typed case's macro writes them in parentheses: `(int, std::string)`.
template <class... Types>
struct types {};

// The name a type's case carries, `case/NAME`: empty for the name the
// compiler gives it, tidied so that g++ and clang agree (`std::string`, not
// `std::__cxx11::basic_string<char>`). Specialize it to name a type:
//
//     template <>
//     inline constexpr std::string_view testkit::type_label<my::Widget> = "widget";
template <class T>
inline constexpr std::string_view type_label{};

namespace detail {

inline constexpr std::string_view case_macro_opening = "TESTKIT_CASE(";
inline constexpr std::string_view status_case_macro_opening = "TESTKIT_STATUS_CASE(";
inline constexpr std::string_view fixture_case_macro_opening = "TESTKIT_FIXTURE_CASE(";
inline constexpr std::string_view table_case_macro_opening = "TESTKIT_TABLE_CASE(";
inline constexpr std::string_view typed_case_macro_opening = "TESTKIT_TYPED_CASE(";

constexpr void apply_modifier(CaseEntry& entry, Ignored modifier) noexcept {
    entry.ignored = true;
    entry.ignore_reason = modifier.reason;
}

constexpr void apply_modifier(CaseEntry& entry, ExpectsFailure /*modifier*/) noexcept { entry.expects_failure = true; }

constexpr void apply_modifier(CaseEntry& entry, ExpectedEnd modifier) noexcept { entry.expected_end = modifier; }

constexpr void apply_modifier(CaseEntry& entry, const TableRows* table) noexcept { entry.table = table; }

constexpr void apply_modifier(CaseEntry& entry, Description modifier) noexcept { entry.description = modifier.text; }

constexpr void apply_modifier(CaseEntry& entry, Suite modifier) noexcept { entry.suite = modifier.name; }

constexpr void apply_modifier(CaseEntry& entry, CaseTags modifier) noexcept { entry.tags = modifier; }

// Under clang the macro's position is its closing parenthesis, so the name's
// column is found by walking back over the canonical spelling
// `TESTKIT_CASE(name, kind)` (or `TESTKIT_CASE(name, kind, modifiers)`)
// written on one line; `trailing` is what follows the name: `, kind` and
// any `, modifiers`.
template <class Function, class... Modifier>
constexpr CaseEntry make_case_entry(std::string_view macro_opening, std::string_view name, std::size_t trailing,
                                    CaseKind kind, Function* run, SourcePosition where,
                                    Modifier... modifiers) noexcept {
    const auto name_length = static_cast<std::uint32_t>(name.size());
    const auto first_column = macro_anchor == MacroAnchor::invocation_start
                                  ? where.column + static_cast<std::uint32_t>(macro_opening.size())
                                  : where.column - name_length - static_cast<std::uint32_t>(trailing);
    CaseEntry entry{
        .name = name,
        .ignored = false,
        .ignore_reason = std::nullopt,
        .source = where.file,
        .first_line = where.line,
        .first_column = first_column,
        .last_line = where.line,
        .last_column = first_column + name_length,
        .expects_failure = false,
        .kind = kind,
        .run = run,
        .expected_end = std::nullopt,
        .table = nullptr,
        .row = CaseEntry::all_rows,
        .section = nullptr,
        .description = {},
        .suite = {},
        .tags = {},
    };
    (apply_modifier(entry, modifiers), ...);
    return entry;
}

// The length of `, kind` and, when there are modifiers, `, modifiers`, as
// the macro's arguments are spelled.
constexpr std::size_t spelled_after_name(std::string_view kind, std::string_view modifiers) {
    return kind.size() + 2 + (modifiers.empty() ? 0 : modifiers.size() + 2);
}

// A fixture's set-up or tear-down failed; `cause` is what it threw.
struct StageFailed {
    enum class Stage { set_up, tear_down };
    Stage stage;
    std::exception_ptr cause;
};

template <class Fixture>
concept HasTearDown = requires(Fixture& fixture) {
    fixture.tear_down();
};

// Runs `step`; what escapes it (a skip aside) is the failure of `stage`.
template <class Step>
void in_stage(StageFailed::Stage stage, Step step) {
    try {
        step();
    } catch (const CaseSkipped&) {
        throw;
    } catch (...) {
        // A thread that ends itself unwinds with no exception, which must go on.
        if (!std::current_exception()) throw;
        throw StageFailed{stage, std::current_exception()};
    }
}

// The fixture, made as the case's set-up: what its constructor throws (a
// skip aside) is the set-up's failure.
template <class Fixture>
struct SetUp {
    Fixture fixture;

    SetUp() try : fixture() {
    } catch (const CaseSkipped&) {
        throw;
    } catch (...) {
        // A thread that ends itself unwinds with no exception, which must go on.
        if (!std::current_exception()) throw;
        throw StageFailed{StageFailed::Stage::set_up, std::current_exception()};
    }
};

// A fixture case: the fixture is made (its set-up), the body runs on it,
// then its `tear_down()`, if it has one, and its destructor. The body's own
// failure comes first: after it, the tear-down runs but its failure is
// not reported.
template <class Fixture>
void with_fixture(void (*body)(Fixture&)) {
    SetUp<Fixture> made;
    Fixture& fixture = made.fixture;
    try {
        body(fixture);
    } catch (...) {
        if constexpr (HasTearDown<Fixture>) {
            // The body's failure is the one reported; the tear-down still
            // gets to clean up.
            if (std::current_exception()) {
                try {
                    fixture.tear_down();
                } catch (...) {
                    if (!std::current_exception()) throw;
                }
            }
        }
        throw;
    }
    if constexpr (HasTearDown<Fixture>) in_stage(StageFailed::Stage::tear_down, [&] { fixture.tear_down(); });
}

template <class Value>
constexpr const Value& row_value(const Value& value) noexcept {
    return value;
}
template <class Value>
constexpr const Value& row_value(const Row<Value>& row) noexcept {
    return row.value;
}

template <class Element>
struct RowValue {
    using type = Element;
};
template <class Value>
struct RowValue<Row<Value>> {
    using type = Value;
};
template <class Rows>
using row_value_t = typename RowValue<std::remove_cvref_t<decltype(std::declval<Rows&>()[0])>>::type;

// The rows of table `rows` for the case function `body`.
template <const auto& rows, auto body, const std::string_view& case_name>
struct TableOf {
    static std::size_t count() { return std::size(rows); }
    static std::span<const std::string> names() {
        // Made on first use and never changed: the entries' names view it.
        static const std::vector<std::string> made = [] {
            std::vector<std::string> names;
            for (std::size_t i = 0; i < std::size(rows); ++i) {
                std::string name(case_name);
                name += '/';
                if constexpr (requires { rows[0].label; }) {
                    name += rows[i].label.empty() ? std::to_string(i) : std::string(rows[i].label);
                } else {
                    name += std::to_string(i);
                }
                names.push_back(std::move(name));
            }
            return names;
        }();
        return made;
    }
    static std::string shown(std::size_t row) { return ::testkit::show(row_value(rows[row])); }
    static void run(std::size_t row) { body(row_value(rows[row])); }
    static constexpr TableRows table{&count, &names, &shown, &run};
};

// A type's name as the compiler writes it, tidied: the library's inline
// namespaces dropped, `std::basic_string<char>` written `std::string`.
[[nodiscard]] std::string tidy_type_name(std::string_view name);

// The case names of a typed case's types, `case/type`.
[[nodiscard]] std::vector<std::string> typed_case_names(std::string_view case_name,
                                                        std::initializer_list<std::pair<std::string_view, bool>> types);

// The types of a typed case as the rows of a table: `Body::body<T>` for
// each type T of `List`.
template <class List, class Body, const std::string_view& case_name>
struct TypedOf;

template <class... Types, class Body, const std::string_view& case_name>
struct TypedOf<::testkit::types<Types...>, Body, case_name> {
    static_assert(sizeof...(Types) > 0, "a typed case needs at least one type");
    static std::size_t count() { return sizeof...(Types); }
    static std::span<const std::string> names() {
        // Made on first use and never changed: the entries' names view it.
        static const std::vector<std::string> made = typed_case_names(
            case_name, {std::pair{type_label<Types>.empty() ? pretty_type_name<Types>() : type_label<Types>,
                                  !type_label<Types>.empty()}...});
        return made;
    }
    static void run(std::size_t row) {
        static constexpr std::array<void (*)(), sizeof...(Types)> bodies{&Body::template body<Types>...};
        bodies.at(row)();
    }
    static constexpr TableRows table{&count, &names, nullptr, &run};
};

}  // namespace detail

// The cases defined with TESTKIT_CASE in the source files that `registry`
// draws its entries from, but missing from it: such a case would silently
// never run. `run` refuses to run a suite that has any.
[[nodiscard]] std::vector<const CaseEntry*> unregistered_cases(Registry registry);

struct RegistrationError {
    std::string message;  // without the leading `error: `
};

// Every case defined with TESTKIT_CASE or TESTKIT_STATUS_CASE anywhere in the
// executable, sorted by name: a suite needs no hand-kept table. Two cases of
// one name are an error that names both places.
[[nodiscard]] std::variant<std::vector<CaseEntry>, RegistrationError> registered_cases();

}  // namespace testkit

// What the sections written straight in a case's body nest in; declared
// again by every case, which a typedef of the same type may be.
#define TESTKIT_DETAIL_SECTIONS_AT_TOP typedef ::testkit::detail::SectionLevel<nullptr> testkit_section_level;

// The section `testkit_cases` gathers a pointer to every case defined in the
// executable, so that a case left out of its suite's registry is found (see
// `unregistered_cases`); case.cpp reads it through the linker's bounds of it.
#define TESTKIT_DETAIL_CASE(return_type, opening, name, trailing, kind, ...)                                          \
    TESTKIT_DETAIL_SECTIONS_AT_TOP                                                                                    \
    return_type name();                                                                                               \
    inline constexpr ::testkit::CaseEntry name##_case =                                                               \
        ::testkit::detail::make_case_entry(opening, #name, trailing, ::testkit::CaseKind::kind, &name,                \
                                           ::testkit::SourcePosition::current() __VA_OPT__(, ) __VA_ARGS__);          \
    [[gnu::used, gnu::section("testkit_cases")]] constexpr const ::testkit::CaseEntry* name##_defined = &name##_case; \
    return_type name()

// Defines a case at namespace scope:
//
//     TESTKIT_CASE(parse_setup, integration) {
//         ...
//     }
//
// declares `void parse_setup()` and `inline constexpr testkit::CaseEntry
// parse_setup_case`, whose position points at the name. Modifiers follow the
// kind: `testkit::ignored()`, `testkit::ignored("reason")`,
// `testkit::expects_failure`, `testkit::description("...")`,
// `testkit::suite("name")` and `testkit::tags("tag", ...)`. Write the name right after the opening
// parenthesis (and, for clang builds, the whole invocation on one line with
// one space after each comma) so the recorded columns are exact.
#define TESTKIT_CASE(name, kind, ...)                                      \
    TESTKIT_DETAIL_CASE(void, ::testkit::detail::case_macro_opening, name, \
                        ::testkit::detail::spelled_after_name(#kind, #__VA_ARGS__), kind, __VA_ARGS__)

// The same for a case that returns a status: `int name()`, failing when the
// status is not 0.
#define TESTKIT_STATUS_CASE(name, kind, ...)                                     \
    TESTKIT_DETAIL_CASE(int, ::testkit::detail::status_case_macro_opening, name, \
                        ::testkit::detail::spelled_after_name(#kind, #__VA_ARGS__), kind, __VA_ARGS__)

// Ends the case at once; it is reported as ignored, with `reason`, and
// counts with the ignored cases.
#define TESTKIT_SKIP(reason) ::testkit::skip(reason)

// A case that runs on a fixture, made before it (the set-up) and destroyed
// after it (after its `tear_down()`, if it has one) on the case's thread:
//
//     TESTKIT_FIXTURE_CASE(reads_back, unit, TempDir) {
//         TESTKIT_CHECK(fixture.exists());
//     }
//
// The body sees the fixture as `fixture`. A failed check or an exception in
// the constructor or `tear_down()` fails the case, reported as the set-up's
// or the tear-down's (a destructor must not throw: checks go in
// `tear_down()`).
#define TESTKIT_FIXTURE_CASE(name, kind, fixture_type, ...)                                                  \
    void name##_on_fixture(fixture_type& fixture);                                                           \
    TESTKIT_DETAIL_CASE(void, ::testkit::detail::fixture_case_macro_opening, name,                           \
                        ::testkit::detail::spelled_after_name(#kind ", " #fixture_type, #__VA_ARGS__), kind, \
                        __VA_ARGS__) {                                                                       \
        ::testkit::detail::with_fixture<fixture_type>(&name##_on_fixture);                                   \
    }                                                                                                        \
    void name##_on_fixture([[maybe_unused]] fixture_type& fixture)

// One case over the rows of a table: each row runs, and is reported, as a
// case of its own named `name/label` (`name/index` for a row without one):
//
//     constexpr std::array sums{testkit::row("small", Sum{1, 2, 3}), testkit::row("zero", Sum{0, 0, 0})};
//     TESTKIT_TABLE_CASE(adds, unit, sums) {
//         TESTKIT_CHECK_EQ(row.left + row.right, row.total);
//     }
//
// `rows` is a constexpr array at namespace scope of values or of
// testkit::row(label, value); the body sees the row's value as `row`. A
// failure report shows the row through testkit::show. The rows are cases of
// registered_cases() (run_registered); in a fixed registry, `name_case` runs
// every row in turn.
#define TESTKIT_TABLE_CASE(name, kind, rows, ...)                                                                     \
    TESTKIT_DETAIL_SECTIONS_AT_TOP                                                                                    \
    void name(const ::testkit::detail::row_value_t<decltype(rows)>& row);                                             \
    inline constexpr std::string_view name##_table_name = #name;                                                      \
    inline constexpr ::testkit::CaseEntry name##_case = ::testkit::detail::make_case_entry(                           \
        ::testkit::detail::table_case_macro_opening, #name,                                                           \
        ::testkit::detail::spelled_after_name(#kind ", " #rows, #__VA_ARGS__), ::testkit::CaseKind::kind,             \
        static_cast<void (*)()>(nullptr), ::testkit::SourcePosition::current(),                                       \
        &::testkit::detail::TableOf<rows, &name, name##_table_name>::table __VA_OPT__(, ) __VA_ARGS__);               \
    [[gnu::used, gnu::section("testkit_cases")]] constexpr const ::testkit::CaseEntry* name##_defined = &name##_case; \
    void name([[maybe_unused]] const ::testkit::detail::row_value_t<decltype(rows)>& row)

#define TESTKIT_DETAIL_UNPAREN(...) __VA_ARGS__

// One body over a list of types, written in parentheses: each type runs, and is reported, as a case
// of its own named `name/type` (`name/int`, `name/std::string`):
//
//     TESTKIT_TYPED_CASE(round_trips, unit, (int, long, std::string)) {
//         TestType value{};
//         TESTKIT_CHECK_EQ(parse<TestType>(print(value)), value);
//     }
//
// The body sees the type as `TestType`. A type is named as the compiler
// writes it, tidied, or by `testkit::type_label`. The types are cases of
// registered_cases() (run_registered); in a fixed registry, `name_case` runs
// every type in turn. A typed case holds no sections.
#define TESTKIT_TYPED_CASE(name, kind, type_list, ...)                                                                \
    struct name##_typed {                                                                                             \
        typedef ::testkit::detail::NoSectionLevel testkit_section_level;                                              \
        template <class TestType>                                                                                     \
        static void body();                                                                                           \
    };                                                                                                                \
    inline constexpr std::string_view name##_table_name = #name;                                                      \
    inline constexpr ::testkit::CaseEntry name##_case = ::testkit::detail::make_case_entry(                           \
        ::testkit::detail::typed_case_macro_opening, #name,                                                           \
        ::testkit::detail::spelled_after_name(#kind ", " #type_list, #__VA_ARGS__), ::testkit::CaseKind::kind,        \
        static_cast<void (*)()>(nullptr), ::testkit::SourcePosition::current(),                                       \
        &::testkit::detail::TypedOf<::testkit::types<TESTKIT_DETAIL_UNPAREN type_list>, name##_typed,                 \
                                    name##_table_name>::table __VA_OPT__(, ) __VA_ARGS__);                            \
    [[gnu::used, gnu::section("testkit_cases")]] constexpr const ::testkit::CaseEntry* name##_defined = &name##_case; \
    template <class TestType>                                                                                         \
    void name##_typed::body()
