// vesk, dry run: parses its own command line with the vesk grammar and prints
// the record it yields. It runs nothing else.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.hpp"
#include "cli/textual_form.hpp"

namespace {

// Exit status of a refused command line.
constexpr int usage_status = 2;

void write_all(std::FILE* stream, const std::string& text) { std::fwrite(text.data(), 1, text.size(), stream); }

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv, argv + argc);
    const auto parsed = cli::Cli::parse_args(args);
    if (!parsed) {
        const cli::ParseError& error = parsed.error();
        write_all(error.is_request() ? stdout : stderr, error.message);
        return error.is_request() ? 0 : usage_status;
    }
    const std::string record = parsed->command ? cli::textual_form(*parsed->command) : cli::textual_form(*parsed);
    write_all(stdout, record + "\n");
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
