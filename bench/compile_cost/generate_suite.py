#!/usr/bin/env python3
"""Writes a testkit suite of N cases in the style of examples/testkit-suite.

    generate_suite.py N OUTPUT_DIR [FILES]

Each case runs a small loop and one or two checks of the common forms
(TESTKIT_CHECK, TESTKIT_CHECK_EQ on integers, texts and vectors); the cases
register themselves and are spread over FILES source files (default 4) plus
main.cpp.
"""
import pathlib
import sys

HEADER = """\
#include <string>
#include <vector>

#include "testkit/case.hpp"
#include "testkit/check.hpp"

namespace {

int sum_to(int n) {
    int total = 0;
    for (int i = 1; i <= n; ++i) total += i;
    return total;
}

}  // namespace

"""

# Four shapes, taken in turn, so every form appears about as often.
SHAPES = [
    """TESTKIT_CASE(case_{i}, unit) {{
    int total = 0;
    for (int k = 0; k < {m}; ++k) total += k;
    TESTKIT_CHECK_EQ(total, {total});
}}
""",
    """TESTKIT_CASE(case_{i}, unit) {{
    std::string text;
    for (int k = 0; k < {m}; ++k) text += 'x';
    TESTKIT_CHECK_EQ(text.size(), {m}U);
    TESTKIT_CHECK_EQ(text, std::string({m}, 'x'));
}}
""",
    """TESTKIT_CASE(case_{i}, unit) {{
    std::vector<int> values;
    for (int k = 0; k < {m}; ++k) values.push_back(k * k);
    TESTKIT_CHECK(!values.empty());
    TESTKIT_CHECK_EQ(values, (std::vector<int>{{{squares}}}));
}}
""",
    """TESTKIT_CASE(case_{i}, unit) {{
    int count = 0;
    for (int k = 0; k < {m}; ++k) count += k % 2;
    TESTKIT_CHECK(count <= {m});
    TESTKIT_CHECK_EQ(sum_to({m}), {total_to});
}}
""",
]

MAIN = """\
#include "testkit/run.hpp"

int main(int argc, char** argv) { return testkit::run_registered(testkit::arguments(argc, argv)); }
"""


def case(i: int) -> str:
    m = i % 7 + 1
    return SHAPES[i % len(SHAPES)].format(
        i=i,
        m=m,
        total=m * (m - 1) // 2,
        total_to=m * (m + 1) // 2,
        squares=", ".join(str(k * k) for k in range(m)),
    )


def main() -> None:
    count = int(sys.argv[1])
    out = pathlib.Path(sys.argv[2])
    files = int(sys.argv[3]) if len(sys.argv) > 3 else 4
    out.mkdir(parents=True, exist_ok=True)
    for f in range(files):
        cases = "\n".join(case(i) for i in range(f, count, files))
        (out / f"cases_{f}.cpp").write_text(HEADER + cases)
    (out / "main.cpp").write_text(MAIN)


if __name__ == "__main__":
    main()
