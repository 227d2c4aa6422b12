/*
 * Words what a failed check reports, orders C strings against texts, measures how far apart two
 * floating-point numbers are, and names whatever exception is in flight. Two thread_local values,
 * the current CheckContext and a linked stack of Notes, are set by CheckScope and Note in nesting
 * order and read back when a CaseFailure is made. fail throws that failure; record_failure hands
 * it to the context's sink when there is one. Thread carries the starting thread's sink and notes
 * into a new thread, so failures there count for the case.
 */
#include "testkit/check.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <exception>
#include <typeinfo>

#include "testkit/internal/backtrace.hpp"
#include "testkit/internal/case_runner.hpp"
#include "testkit/thread.hpp"
#include "utf8/internal/utf8.hpp"

namespace testkit::detail {
// Both labels end at the same column (" right" is padded to the width of "  left"), so the two
// values line up; relation "==" with 1 and 2 gives three lines.
std::string comparison_message(std::string_view relation, std::string_view left, std::string_view right) {
    return "assertion `left " + std::string(relation) + " right` failed\n  left: " + std::string(left) +
           "\n right: " + std::string(right);
}

// Returns -1, 0 or 1 as the C string sorts before, with or after the text; a null pointer sorts
// before every text, the empty one too. "ab" against "abc" stops at index 2, where 0 < 'c', giving
// -1.
int c_string_order(const char* pointer, std::string_view text) noexcept {
    if (pointer == nullptr) return -1;
    for (std::size_t i = 0;; ++i) {
        // As unsigned bytes, as std::string_view orders texts.
        const auto mine = static_cast<unsigned char>(pointer[i]);
        // The text has ended: equal only if the C string ends here too, else it is the longer and
        // sorts after.
        if (i == text.size()) return mine == 0 ? 0 : 1;
        const auto theirs = static_cast<unsigned char>(text[i]);
        if (mine != theirs) return mine < theirs ? -1 : 1;
    }
}

namespace {

// The number's place among all the type's numbers, +0 and -0 sharing one:
// sign and magnitude turned into one unsigned order.
template <class Bits, class Number>
std::uint64_t ordinal(Number number) noexcept {
    const auto bits = std::bit_cast<Bits>(number);
    constexpr Bits sign = Bits{1} << (sizeof(Bits) * 8 - 1);
    const Bits magnitude = bits & ~sign;
    // Negatives count down from the sign bit and positives up from it, so +0 and -0 both map to
    // 2^63 for a double, and the smallest negative and smallest positive subnormals sit 2 apart.
    return (bits & sign) != 0 ? std::uint64_t{sign} - magnitude : std::uint64_t{sign} + magnitude;
}

std::uint64_t apart(std::uint64_t left, std::uint64_t right) noexcept {
    return left > right ? left - right : right - left;
}

}  // namespace

// Adjacent doubles, such as 1.0 and the next one above it, give 1; equal values and +0 against -0
// give 0.
std::uint64_t ulp_distance(double left, double right) noexcept {
    return apart(ordinal<std::uint64_t>(left), ordinal<std::uint64_t>(right));
}

std::uint64_t ulp_distance(float left, float right) noexcept {
    return apart(ordinal<std::uint32_t>(left), ordinal<std::uint32_t>(right));
}

std::string near_message(std::string_view condition, std::string_view left, std::string_view right,
                         std::string_view difference, std::string_view last_line) {
    return "assertion `" + std::string(condition) + "` failed\n  left: " + std::string(left) +
           "\n right: " + std::string(right) + "\n  difference: " + std::string(difference) + "\n" +
           std::string(last_line);
}

std::string pair_message(std::string_view what, std::string_view first_name, std::string_view first,
                         std::string_view second_name, std::string_view second) {
    return "assertion `" + std::string(what) + "` failed\n  " + std::string(first_name) + ": " + std::string(first) +
           "\n  " + std::string(second_name) + ": " + std::string(second);
}

std::string same_elements_message(std::string_view left, std::string_view right,
                                  const std::vector<std::string>& only_left,
                                  const std::vector<std::string>& only_right) {
    std::string message = "assertion `left and right hold the same elements` failed\n  left: " + std::string(left) +
                          "\n right: " + std::string(right);
    const auto list = [&message](std::string_view title, const std::vector<std::string>& shown) {
        // A side with nothing of its own adds no line.
        if (shown.empty()) return;
        message += "\n  ";
        message += title;
        message += ":";
        for (const auto& element : shown) {
            message += " ";
            message += element;
        }
    };
    list("only in left", only_left);
    list("only in right", only_right);
    return message;
}

// Must be called inside a catch handler, since it rethrows the exception being handled to find its
// type.
std::string thrown_description() {
    try {
        throw;
    } catch (const std::exception& error) {
        return demangled(typeid(error).name()) + ": " + error.what();
    } catch (const std::string& text) {
        return "std::string: " + text;
    } catch (std::string_view text) {
        return "std::string_view: " + std::string(text);
    } catch (const char* text) {  // also a thrown char*
        // A thrown char* is also caught by the const char* handler, so the ABI's record of the
        // thrown type tells which it was.
        const std::type_info* type = abi::__cxa_current_exception_type();
        const bool mutable_chars = type != nullptr && *type == typeid(char*);
        return std::string(mutable_chars ? "char*" : "const char*") + ": " + (text != nullptr ? text : "(null)");
    } catch (...) {
        // Any other type can only be named; the ABI still knows which it is.
        const std::type_info* type = abi::__cxa_current_exception_type();
        return type != nullptr ? demangled(type->name()) : "an exception of unknown type";
    }
}

// A CaseFailure is passed on rather than described, so a failed check inside the tested expression
// still fails the case as a check.
std::string thrown_instead() {
    // A thread that ends itself unwinds with no C++ exception (see invoke).
    if (!std::current_exception()) throw;
    try {
        throw;
    } catch (const CaseFailure&) {
        throw;
    } catch (...) {
        return thrown_description();
    }
}

std::string throws_with_message(std::string_view expression, std::string_view type, std::string_view expected,
                                std::string_view actual) {
    return "expected `" + std::string(expression) + "` to throw " + std::string(type) + " with message " +
           quoted(expected) + ", but its message was " + quoted(actual);
}

namespace {

// The calling thread's checks' context and innermost note.
thread_local CheckContext current_context;
// Head of the calling thread's notes, innermost first, each pointing to the one it encloses.
thread_local const Note* innermost_note = nullptr;

}  // namespace

// Pushes itself on construction and pops on destruction, so Notes must end in the reverse of the
// order they began.
Note::Note() noexcept : outer_(innermost_note) { innermost_note = this; }

Note::~Note() { innermost_note = outer_; }

std::vector<std::string> current_notes() {
    std::vector<std::string> texts;
    if (current_context.inherited_notes != nullptr) texts = *current_context.inherited_notes;
    const auto first_own = texts.size();
    for (const Note* note = innermost_note; note != nullptr; note = note->outer_) texts.push_back(note->text());
    // Inherited notes stay first as given; the own ones, gathered innermost first, are reversed to
    // read outermost first after them.
    std::reverse(texts.begin() + static_cast<std::ptrdiff_t>(first_own), texts.end());
    return texts;
}

CheckContext current_check_context() noexcept { return current_context; }

// Saves the enclosing context and puts it back on destruction, so nested scopes must end innermost
// first.
CheckScope::CheckScope(CheckContext context) noexcept : outer_(current_context) { current_context = context; }

CheckScope::~CheckScope() { current_context = outer_; }

}  // namespace testkit::detail

namespace testkit {

// Kept out of line so that skipping one frame skips exactly this constructor.
[[gnu::noinline]] CaseFailure::CaseFailure(std::string message, SourcePosition where)
    : message_(std::move(message)),
      file_(where.file),
      line_(where.line),
      column_(where.column),
      notes_(detail::current_notes()),
      frames_(detail::capture_stack(1)) {}

void fail(std::string message, SourcePosition where) { throw CaseFailure(std::move(message), where); }

// With a sink the failure is recorded and the case goes on; with none it is thrown, ending the
// case as fail does.
void record_failure(std::string message, SourcePosition where) {
    CaseFailure failure(std::move(message), where);
    auto* const sink = detail::current_check_context().sink;
    if (sink == nullptr) throw failure;
    sink->add(std::move(failure));
}

}  // namespace testkit

namespace testkit {

// Taken on the starting thread, so the new thread's checks go to the same sink with the notes in
// force where it started.
Thread::TakenOver::TakenOver(SourcePosition where_started)
    : notes(detail::current_notes()), sink(detail::current_check_context().sink), where(where_started) {}

void Thread::run(void (*call)(void*), void* function) {
    const detail::CheckScope scope({.sink = taken_over_.sink, .inherited_notes = &taken_over_.notes});
    try {
        call(function);
    } catch (...) {
        // A thread that ends itself unwinds with no C++ exception; with no
        // case to report to, the exception goes on as from a std::thread.
        auto* const sink = taken_over_.sink;
        // Any other exception that is not a CaseFailure is recorded as a failure at the position
        // where the thread started, and the thread ends normally.
        if (!std::current_exception() || sink == nullptr) throw;
        try {
            throw;
        } catch (const CaseFailure& failure) {
            sink->add(failure);
        } catch (...) {
            sink->add(CaseFailure("a thread of the case threw " + detail::thrown_description(), taken_over_.where));
        }
    }
}

}  // namespace testkit
