// A member that the field list forgets, between two that it lists: the
// compiler names the member.
#include <cstdint>
#include <string>
#include <tuple>

#include "cmdline/record.hpp"

struct Paint {
    std::string colour;
#ifdef BROKEN
    bool wet;
#endif
    std::uint64_t coats;

    static constexpr cmdline::CommandInfo command_info{.name = "paint"};
    static constexpr auto fields() {
        return std::tuple{cmdline::fields::option<"colour">(&Paint::colour),
                          cmdline::fields::option<"coats">(&Paint::coats)};
    }
};

int main(int argc, char** argv) { return cmdline::parse_record<Paint>(argc, argv) ? 0 : 2; }
