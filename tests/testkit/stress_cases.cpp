// Many cases that write, fail and throw at once: a suite for running the
// harness under the thread sanitizer with many workers, on a fresh thread
// per case, or on pooled workers when built with POOLED.
#include <array>
#include <cstddef>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "testkit/case.hpp"
#include "testkit/check.hpp"
#include "testkit/run.hpp"

namespace stress {
namespace {

constexpr std::size_t case_count = 200;
constexpr std::size_t name_length = 8;  // case_NNN

constexpr auto names = [] {
    std::array<std::array<char, name_length>, case_count> all{};
    for (std::size_t i = 0; i < case_count; ++i) {
        all[i] = {'c',
                  'a',
                  's',
                  'e',
                  '_',
                  static_cast<char>('0' + i / 100),
                  static_cast<char>('0' + i / 10 % 10),
                  static_cast<char>('0' + i % 10)};
    }
    return all;
}();

template <std::size_t Index>
void busy() {
    for (int line = 0; line < 50; ++line) {
        std::cout << "case " << Index << " line " << line << '\n';
        std::cerr << '.';
        std::clog << ',' << std::flush;
    }
    if (Index % 13 == 0) {
        // A thread the case starts itself writes past the capture.
        std::jthread helper([] { std::cout << ""; });
    }
    if (Index % 7 == 3) TESTKIT_CHECK_EQ(Index % 7, std::size_t{0});
    if (Index % 11 == 5) throw std::runtime_error("case " + std::to_string(Index) + " threw");
}

template <std::size_t... Index>
constexpr auto make_registry(std::index_sequence<Index...>) {
    const auto where = testkit::SourcePosition::current();
    return std::array{testkit::CaseEntry{
        .name = std::string_view(names[Index].data(), name_length),
        .ignored = Index % 17 == 1,
        .ignore_reason = std::nullopt,
        .source = where.file,
        .first_line = where.line,
        .first_column = where.column,
        .last_line = where.line,
        .last_column = where.column,
        .expects_failure = false,
        .kind = testkit::CaseKind::unit,
        .run = &busy<Index>,
    }...};
}

constexpr auto registry = make_registry(std::make_index_sequence<case_count>{});
static_assert(testkit::is_sorted_and_unique(registry));

}  // namespace
}  // namespace stress

int main(int argc, char** argv) {
#ifdef POOLED
    return testkit::run(testkit::arguments(argc, argv), stress::registry, testkit::CaseThreads::pooled);
#else
    return testkit::run(testkit::arguments(argc, argv), stress::registry);
#endif
}
