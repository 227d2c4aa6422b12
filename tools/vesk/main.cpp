// vesk, dry run: parses its own command line with the vesk grammar and prints
// the record it yields. It runs nothing else.
//
// Exit status: 0 for a parsed command line and for help and version asked
// for (-h, --help, help, --version; written to standard output), 2 for a
// refused command line (the message on standard error), 1 when the output
// cannot be written. A command line with nothing to do ("vesk", "vesk --",
// "vesk live") is refused: its help goes to standard error with status 2, so
// that a script whose variable came out empty does not see success.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.hpp"
#include "cli/textual_form.hpp"
#include "cmdline/presentation.hpp"

namespace {

constexpr int refused_status = 2;
constexpr int output_failed_status = 1;

bool write_all(std::FILE* stream, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv, argv + argc);
    const auto parsed = cli::Cli::parse_args(args);
    std::FILE* stream = stdout;
    std::string text;
    int status = 0;
    if (!parsed) {
        const cli::ParseError& error = parsed.error();
        if (!error.is_request()) {
            stream = stderr;
            status = refused_status;
        }
        text = cmdline::present(error.document, cmdline::terminal_style(fileno(stream)));
    } else {
        // This grammar refuses an empty command line, but a record without a command prints whole.
        text = (parsed->command ? cli::textual_form(*parsed->command) : cli::textual_form(*parsed)) + "\n";
    }
    if (!write_all(stream, text)) {
        std::fprintf(stderr, "vesk: cannot write the output: %s\n", std::strerror(errno));
        return output_failed_status;
    }
    return status;
}
