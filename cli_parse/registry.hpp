#pragma once
// The suite's fixed table of cases, in byte order of their names.

#include "testkit/case.hpp"

namespace cli_parse {

testkit::Registry registry();

}  // namespace cli_parse
