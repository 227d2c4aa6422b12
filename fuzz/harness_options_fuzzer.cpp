// Feeds arbitrary command lines to the harness's option parsing and run, over
// a tiny registry. The input is split on NUL bytes into the arguments that
// follow the program name. Run it with -close_fd_mask=3: the harness writes
// its results and errors to standard output and error.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <vector>

#include "split_words.hpp"
#include "testkit/case.hpp"
#include "testkit/check.hpp"
#include "testkit/run.hpp"

namespace {

TESTKIT_CASE(passes, unit) {}

TESTKIT_CASE(fails, unit) { TESTKIT_CHECK(1 + 1 == 3); }

TESTKIT_CASE(writes, unit) { std::cout << "some output\n"; }

constexpr testkit::CaseEntry cases[] = {fails_case, passes_case, writes_case};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> args = split_words("harness", data, size);
    // The log file option would write files wherever the input says.
    for (const std::string_view arg : args) {
        if (arg.starts_with("--logfile") || arg.starts_with("--log")) return 0;
    }
    const int status = testkit::run(args, cases);
    if (status != 0 && status != 101) std::abort();
    return 0;
}
