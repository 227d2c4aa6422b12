// An archive for the symbol check to refuse: three global symbols planted
// outside the project's namespaces, beside the kinds of symbol that it must
// let pass.
#include <string>
#include <string_view>
#include <vector>

// Planted: a strong function in a namespace of another library's name, a
// C-linkage helper, and an inline function at global scope (weak, but no
// less able to take the place of another's).
namespace utf8 {
bool is_valid(std::string_view text) { return text.empty(); }
}  // namespace utf8

extern "C" int planted_c_helper() { return 1; }

inline int planted_inline(int value) { return value + 1; }

namespace vesk {

struct Row {
    std::string name;
};

namespace {
int hidden(int value) { return value * 2; }  // internal linkage: not global
}  // namespace

// Passes: in the project's namespace, and instantiating std::vector<Row>
// (weak, folded with every other copy).
int fine(const std::string& name) {
    std::vector<Row> rows;
    rows.push_back({name});
    return hidden(static_cast<int>(rows.size())) + planted_inline(0);
}

}  // namespace vesk
