// Writes the completion scripts and the manual page of vesk, generated from
// its command definition: vesk.bash, _vesk (zsh), vesk.fish and vesk.1.
//
// Usage: vesk-completions FOLDER DATE
// DATE goes into the manual page's title line. Exit status 0 when every file
// was written, 1 otherwise, 2 for a wrong command line.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "cli/commands.hpp"
#include "cmdline/completion.hpp"
#include "cmdline/man_page.hpp"

namespace {

bool write_file(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) {
        std::fprintf(stderr, "vesk-completions: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vesk-completions FOLDER DATE\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::string_view date = argv[2];
    const cmdline::Command definition = cli::Cli::build_command();
    bool written = write_file(folder + "/vesk.bash", cmdline::bash_completion(definition));
    written = write_file(folder + "/_vesk", cmdline::zsh_completion(definition)) && written;
    written = write_file(folder + "/vesk.fish", cmdline::fish_completion(definition)) && written;
    written = write_file(folder + "/vesk.1", cmdline::man_page(definition, date)) && written;
    return written ? 0 : 1;
}
