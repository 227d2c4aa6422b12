// A suite without a table: its cases, here and in registered_more_cases.cpp,
// register themselves, defined out of name order on purpose.
#include "testkit/case.hpp"
#include "testkit/check.hpp"
#include "testkit/run.hpp"

namespace registered {

TESTKIT_CASE(zeta_last, unit) { TESTKIT_CHECK(true); }

TESTKIT_CASE(Upper_before_lower, unit) { TESTKIT_CHECK_EQ(2 * 2, 4); }

TESTKIT_STATUS_CASE(middle_returns_status, unit) { return 0; }

TESTKIT_CASE(fails_on_purpose, unit) { TESTKIT_FAIL("registered and run"); }

}  // namespace registered

int main(int argc, char** argv) { return testkit::run_registered(testkit::arguments(argc, argv)); }
