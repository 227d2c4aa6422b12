// A suite for bench/capture_memory.sh: one case that writes 100 MiB to
// std::cout and then fails, so the harness must hold and show all of it, and
// one that fails having written nothing, for the baseline.
#include <array>
#include <cstddef>
#include <iostream>
#include <string>

#include "testkit/case.hpp"
#include "testkit/check.hpp"
#include "testkit/run.hpp"

namespace {

constexpr std::size_t line_length = 1024;
constexpr std::size_t line_count = 100 * 1024;  // 100 MiB in all

TESTKIT_CASE(fails_after_writing_100_mib, unit) {
    std::string line(line_length - 1, 'x');
    line += '\n';
    for (std::size_t i = 0; i < line_count; ++i) std::cout << line;
    TESTKIT_FAIL("failing so that the output is shown");
}

TESTKIT_CASE(fails_writing_nothing, unit) { TESTKIT_FAIL("failing with no output"); }

constexpr std::array registry{fails_after_writing_100_mib_case, fails_writing_nothing_case};
static_assert(testkit::is_sorted_and_unique(registry));

}  // namespace

int main(int argc, char** argv) { return testkit::run(testkit::arguments(argc, argv), registry); }
