// testkit::Thread: a thread that a case starts, whose checks count for the
// case.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "testkit/check.hpp"
#include "testkit/source_position.hpp"

namespace testkit {

namespace detail {
class FailureSink;  // the record of a case's failed non-fatal checks
}  // namespace detail

// Runs `function()` on a new thread that reports to the case that started
// it: its non-fatal checks record their failures for the case, a failed
// fatal check ends this thread alone (the case fails with its report), and
// an exception escaping `function` fails the case as a check at the place
// where the thread was started would. Its failures also show the notes in
// force where it was started. Joined at the latest when destroyed; neither
// copied nor moved, so it ends within the scope that started it and that
// scope's notes and the case outlive it.
class Thread {
public:
    template <class Function>
    explicit Thread(Function function, SourcePosition where = SourcePosition::current())
        : taken_over_(where),
          thread_([this, function = std::move(function)]() mutable { run(&call<Function>, &function); }) {}

    ~Thread() { join(); }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Waits for the thread to end; once is enough, more does nothing.
    void join() {
        if (thread_.joinable()) thread_.join();
    }

private:
    // What the new thread takes over from the one that starts it: the case
    // it reports to and the notes in force.
    struct TakenOver {
        explicit TakenOver(SourcePosition where);
        std::vector<std::string> notes;
        detail::FailureSink* sink;
        SourcePosition where;
    };

    template <class Function>
    static void call(void* function) {
        (*static_cast<Function*>(function))();
    }

    // On the new thread: calls `function` reporting to the case, and records
    // an exception that escapes it as the case's failure.
    void run(void (*call)(void*), void* function);

    TakenOver taken_over_;
    std::thread thread_;  // last: it starts once the rest is in place
};

}  // namespace testkit
