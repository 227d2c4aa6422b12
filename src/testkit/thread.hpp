// testkit::Thread: a thread that a case starts, whose checks count for the
// case.
#pragma once

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testkit/check.hpp"
#include "testkit/source_position.hpp"

namespace testkit {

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
        : notes_(detail::current_notes()),
          context_{.sink = detail::current_check_context().sink, .inherited_notes = &notes_},
          where_(where),
          thread_([this, function = std::move(function)]() mutable { run([&function] { function(); }); }) {}

    ~Thread() { join(); }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Waits for the thread to end; once is enough, more does nothing.
    void join() {
        if (thread_.joinable()) thread_.join();
    }

private:
    template <class Body>
    void run(Body body) {
        const detail::CheckScope scope(context_);
        try {
            body();
        } catch (...) {
            ended_by_exception();
        }
    }

    // Inside the catch handler at the thread's top: records what ended it.
    void ended_by_exception();

    std::vector<std::string> notes_;
    detail::CheckContext context_;
    SourcePosition where_;
    std::thread thread_;  // last: it starts once the rest is in place
};

}  // namespace testkit
