// A record whose default its field's type refuses: parsing into it must not compile.
#include <cstdint>
#include <tuple>

#include "cmdline/record.hpp"

struct Tool {
    std::uint64_t limit;

    static constexpr cmdline::CommandInfo command_info{.name = "tool"};
    static constexpr auto fields() {
#ifdef BROKEN
        return std::tuple{cmdline::fields::option<"limit">(&Tool::limit).with_default("lots")};
#else
        return std::tuple{cmdline::fields::option<"limit">(&Tool::limit).with_default("5")};
#endif
    }
};

int main(int argc, char** argv) { return cmdline::parse_record<Tool>(argc, argv) ? 0 : 2; }
