// More self-registering cases of the suite in registered_cases.cpp.
#include "testkit/case.hpp"
#include "testkit/check.hpp"

namespace registered_more {

TESTKIT_CASE(alpha_first, unit) { TESTKIT_CHECK(1 < 2); }

TESTKIT_CASE(ignored_here, unit, testkit::ignored("kept out")) { TESTKIT_FAIL("an ignored case must not run"); }

}  // namespace registered_more
