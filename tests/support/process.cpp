/*
 * Starts a program with fork and execv, points its standard output and error at two pipes or at
 * what the options choose, and reads both pipes with poll until each ends before reaping the
 * child. Draining both together keeps a child that fills one pipe from stalling while the parent
 * waits on the other. Pipe owns a pair of close-on-exec descriptors and closes whichever are still
 * open when it goes.
 */
#include "process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

namespace test_support {
namespace {

class Pipe {
public:
    Pipe() {
        // Close-on-exec drops every copy except the ones dup2 placed on 1 and 2, so end of file
        // comes when the program itself closes its streams.
        if (::pipe2(ends_.data(), O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    }
    ~Pipe() {
        close_read();
        close_write();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    int read_end() const { return ends_[0]; }
    int write_end() const { return ends_[1]; }
    void close_read() { close_end(0); }
    void close_write() { close_end(1); }

private:
    void close_end(int which) {
        if (ends_[which] >= 0) ::close(ends_[which]);
        ends_[which] = -1;
    }
    std::array<int, 2> ends_{-1, -1};
};

}  // namespace

ProcessResult run_process(const std::string& program, const std::vector<std::string>& arguments,
                          const ProcessOptions& options) {
    Pipe out;
    Pipe err;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // The read end is closed before fork, so no process holds it and the child's writes to
    // standard output find no reader.
    if (options.broken_pipe) out.close_read();
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        if (options.close_stdout) {
            ::close(STDOUT_FILENO);
        } else if (options.stdout_path) {
            const int file = ::open(options.stdout_path->c_str(), O_WRONLY);
            // A failed redirection exits 126 and a failed execv exits 127, so setup failures show
            // in status.
            if (file < 0 || ::dup2(file, STDOUT_FILENO) < 0) ::_exit(126);
        } else if (::dup2(out.write_end(), STDOUT_FILENO) < 0) {
            ::_exit(126);
        }
        if (options.close_stderr) {
            ::close(STDERR_FILENO);
        } else if (::dup2(err.write_end(), STDERR_FILENO) < 0) {
            ::_exit(126);
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    // The parent's own write ends would otherwise keep both pipes from ever reaching end of file.
    out.close_write();
    err.close_write();

    ProcessResult result;
    std::array<pollfd, 2> streams{{{out.read_end(), POLLIN, 0}, {err.read_end(), POLLIN, 0}}};
    std::array<std::string*, 2> sinks{&result.out, &result.err};
    int open_streams = 0;
    // With broken_pipe the out read end is already -1, so only err is waited for.
    for (const pollfd& stream : streams) open_streams += stream.fd >= 0 ? 1 : 0;
    while (open_streams > 0) {
        if (::poll(streams.data(), streams.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (std::size_t i = 0; i < streams.size(); ++i) {
            if (streams[i].fd < 0 || streams[i].revents == 0) continue;
            char buffer[65536];
            const ssize_t got = ::read(streams[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                streams[i].fd = -1;  // poll ignores negative descriptors
                --open_streams;
            }
        }
    }
    int wait_status = 0;
    while (::waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {}
    // A child ended by signal 9, for example, reports 137.
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    return result;
}

}  // namespace test_support
