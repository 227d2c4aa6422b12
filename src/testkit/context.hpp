// Scoped notes (TESTKIT_NOTE, TESTKIT_CAPTURE): what a failed check of the
// thread shows besides its message.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testkit::detail {

// A scoped note of the calling thread; notes nest as their scopes do (a
// per-thread stack through `outer_`), so one also reaches the failures of
// the functions its scope calls. Neither copied nor moved: it lives where its
// scope put it.
class Note {
public:
    Note(const Note&) = delete;
    Note& operator=(const Note&) = delete;

    // Built only when a failure shows it.
    [[nodiscard]] virtual std::string text() const = 0;

protected:
    Note() noexcept;
    ~Note();
    // For the destructor of each derived note, while its text can still be
    // made: when an exception unwinds its scope, keeps the text for the
    // report should the exception escape the case.
    void leaving() const noexcept;

private:
    friend std::vector<std::string> current_notes();
    const Note* outer_;
    // Exceptions in flight when the note was made: one more when it goes
    // means an exception is unwinding its scope (see unwound_notes).
    int uncaught_;
};

template <class Make>
class LazyNote final : public Note {
public:
    explicit LazyNote(Make make) : make_(std::move(make)) {}
    ~LazyNote() { leaving(); }
    LazyNote(const LazyNote&) = delete;
    LazyNote& operator=(const LazyNote&) = delete;
    [[nodiscard]] std::string text() const override { return make_(); }

private:
    Make make_;
};

// The texts of the calling thread's notes, outermost first, after those it
// took over from the thread that started it.
[[nodiscard]] std::vector<std::string> current_notes();

}  // namespace testkit::detail

#define TESTKIT_DETAIL_JOIN2(a, b) a##b
#define TESTKIT_DETAIL_JOIN(a, b) TESTKIT_DETAIL_JOIN2(a, b)

// Until the end of the enclosing scope, every failed check of this thread
// (and of the testkit::Thread objects it starts) shows `note: MESSAGE`.
// MESSAGE (anything a std::string can be made from) is evaluated only when a
// failure shows it, so it reads the variables it names as they are then.
#define TESTKIT_NOTE(message)                                            \
    const ::testkit::detail::LazyNote TESTKIT_DETAIL_JOIN(testkit_note_, \
                                                          __COUNTER__)([&] { return ::std::string(message); })

// As TESTKIT_NOTE, with `NAME := VALUE`: the variable's name as written and
// its value, shown through testkit::show when a failure shows it.
#define TESTKIT_CAPTURE(variable)                          \
    const ::testkit::detail::LazyNote TESTKIT_DETAIL_JOIN( \
        testkit_note_, __COUNTER__)([&] { return ::std::string(#variable " := ") + ::testkit::show(variable); })
