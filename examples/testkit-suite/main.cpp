// The suite's entry: the harness gathers every case of the executable,
// sorted by name.
#include "testkit/case.hpp"
#include "testkit/check.hpp"
#include "testkit/run.hpp"
#include "words.hpp"

TESTKIT_CASE(a_single_word, unit) { TESTKIT_CHECK_EQ(words::count("word"), 1U); }

int main(int argc, char** argv) { return testkit::run_registered(testkit::arguments(argc, argv)); }
