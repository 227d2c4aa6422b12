// A suite whose failed equalities show ranges, maps and texts of several
// lines: the end-to-end test compares its whole console output. The check
// lines hold unique marker texts, looked up by the test.
#include <map>
#include <string>
#include <vector>

#include "testkit/case.hpp"
#include "testkit/check.hpp"
#include "testkit/run.hpp"

namespace show_fixture {

TESTKIT_CASE(lines_differ, unit) {
    const std::string report = "name: vesk\nversion: 2\nstatus: ok\n";
    TESTKIT_CHECK_EQ(report, "name: vesk\nversion: 3\nstatus: ok\n");
}

TESTKIT_CASE(maps_differ, unit) {
    const std::map<std::string, int> counts{{"alpha", 1}, {"beta", 2}};
    TESTKIT_CHECK_EQ(counts, (std::map<std::string, int>{{"alpha", 1}, {"beta", 3}}));
}

TESTKIT_CASE(vectors_differ, unit) {
    std::vector<int> squares;
    for (int i = 0; i < 5; ++i) squares.push_back(i * i);
    TESTKIT_CHECK_EQ(squares, (std::vector<int>{0, 1, 4, 8}));
}

}  // namespace show_fixture

int main(int argc, char** argv) { return testkit::run_registered(testkit::arguments(argc, argv)); }
