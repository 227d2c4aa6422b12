// A suite of cases that end their process or never end: the end-to-end
// tests run it in-process (one case at a time) and with --isolate. Lines the
// tests look for hold a unique marker text. The functions that a test
// expects to see in a trace are kept out of line, and each call to them is
// followed by something, so that no build type inlines them or turns the
// call into a jump.
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

#include "crash_library.hpp"

#include "testkit/case.hpp"
#include "testkit/check.hpp"
#include "testkit/run.hpp"

namespace crash {
namespace {

// After a call whose caller must stay in the trace: no tail call.
void keep_the_caller() { asm volatile("" ::: "memory"); }

[[gnu::noinline]] void check_positive(int value) {
    TESTKIT_CHECK(value > 0);  // the check that fails
}

TESTKIT_CASE(aborts, unit) { std::abort(); }

// Its demangled name is some nine thousand characters long; even its
// name in the line tables is longer than 4,096.
template <int... Numbers>
[[gnu::noinline]] void crash_in_a_long_name(std::integer_sequence<int, Numbers...> /*numbers*/) {
    volatile int* volatile pointer = nullptr;
    *pointer = sizeof...(Numbers);  // the null dereference in a long name
}

TESTKIT_CASE(crashes_in_a_long_name, unit) {
    crash_in_a_long_name(std::make_integer_sequence<int, 900>{});
    keep_the_caller();
}

TESTKIT_CASE(derefs_null, unit) {
    // Long enough for a case started beside it to be running when it crashes.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    volatile int* volatile pointer = nullptr;
    *pointer = 1;  // the null dereference
}

TESTKIT_CASE(exits_with_status_3, unit) { std::exit(3); }

// A failure whose file name is made while the case runs, and gone once the
// case has unwound.
TESTKIT_CASE(fails_at_a_file_named_at_run_time, unit) {
    const std::string file = std::string("generated/while/the/case/runs/") + "position.cpp";
    testkit::fail("failed at a file made at run time", testkit::SourcePosition{file, 3, 1});
}

// A failure from inside a shared library, at a file name held there.
TESTKIT_CASE(fails_in_a_library, unit) {
    crash_library::call_through([] {
        testkit::fail("failed in a library", testkit::SourcePosition{crash_library::file_name(), 5, 2});
    });
}

TESTKIT_CASE(never_ends, unit) {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Deep enough to overflow any thread's stack; the limit only keeps the
// compiler from calling the recursion endless.
[[gnu::noinline]] int recurse(int depth, int limit) {
    std::array<volatile char, 1024> frame{};
    frame[0] = static_cast<char>(depth);
    if (depth == limit) return frame[0];
    return recurse(depth + 1, limit) + frame[0];
}

TESTKIT_CASE(overflows_the_stack, unit) {
    volatile int limit = 1 << 30;
    TESTKIT_CHECK(recurse(0, limit) != 0);
}

TESTKIT_CASE(passes, unit) { TESTKIT_CHECK(1 + 1 == 2); }

TESTKIT_CASE(printf_then_fails, unit) {
    std::printf("written with printf\n");
    volatile int value = -1;  // not a constant that a copy of the callee could be made for
    check_positive(value);    // the call of the failing check
    keep_the_caller();
}

constexpr std::array registry{aborts_case,
                              crashes_in_a_long_name_case,
                              derefs_null_case,
                              exits_with_status_3_case,
                              fails_at_a_file_named_at_run_time_case,
                              fails_in_a_library_case,
                              never_ends_case,
                              overflows_the_stack_case,
                              passes_case,
                              printf_then_fails_case};
static_assert(testkit::is_sorted_and_unique(registry));

}  // namespace
}  // namespace crash

int main(int argc, char** argv) { return testkit::run(testkit::arguments(argc, argv), crash::registry); }
