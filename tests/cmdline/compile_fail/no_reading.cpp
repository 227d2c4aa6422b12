// A field whose type has no reading: the declaration names the fault.
#include <string>
#include <tuple>

#include "cmdline/record.hpp"

struct Colour {
    int red, green, blue;
};

struct Paint {
#ifdef BROKEN
    Colour colour;
#else
    std::string colour;
#endif

    static constexpr cmdline::CommandInfo command_info{.name = "paint"};
    static constexpr auto fields() {
        return std::tuple{cmdline::fields::option<"colour">(&Paint::colour).with_help("The colour")};
    }
};

int main(int argc, char** argv) { return cmdline::parse_record<Paint>(argc, argv) ? 0 : 2; }
