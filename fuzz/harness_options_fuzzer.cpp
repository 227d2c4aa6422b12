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
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> args = {"harness"};
    for (std::size_t start = 0; start <= input.size();) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        if (size > 0) args.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    // The log file option would write files wherever the input says.
    for (const std::string_view arg : args) {
        if (arg.starts_with("--logfile") || arg.starts_with("--log")) return 0;
    }
    const int status = testkit::run(args, cases);
    if (status != 0 && status != 101) std::abort();
    return 0;
}
