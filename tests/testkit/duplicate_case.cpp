// A second case named like one in registered_cases.cpp: linked with it, the
// suite must refuse to run.
#include "testkit/case.hpp"
#include "testkit/check.hpp"

namespace duplicate {

TESTKIT_CASE(zeta_last, unit) { TESTKIT_CHECK(true); }

}  // namespace duplicate
