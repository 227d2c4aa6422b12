// A suite of a library whose names could meet the harness's: built without
// optimisation, as a debugging build is, so that its inline functions are
// called, not inlined, and the linker picks which definition runs. Every
// definition of the harness lives in the project's own namespaces, so the
// library's are the ones called.
#include "foreign_utf8.hpp"
#include "testkit/case.hpp"
#include "testkit/check.hpp"
#include "testkit/run.hpp"

TESTKIT_CASE(library_calls_its_own_utf8_is_valid, unit) {
    const int before = utf8::is_valid_calls;
    TESTKIT_CHECK(!utf8::is_valid("caf\xC3\xA9"));  // the stand-in takes ASCII only; a UTF-8 check takes this
    TESTKIT_CHECK_EQ(utf8::is_valid_calls, before + 1);
}

int main(int argc, char** argv) { return testkit::run_registered(testkit::arguments(argc, argv)); }
