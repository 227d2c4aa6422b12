#pragma once
// UTF-8: decoding one character at a time, checking a whole text, and
// writing a text in an escaped form that shows its control characters and
// the bytes that are not UTF-8. A leaf: it depends on nothing but the
// standard library.
//
// Well-formed means the shortest form of a code point up to U+10FFFF that is
// not a surrogate. An ill-formed stretch is taken as the longest start of a
// sequence that could still have become well-formed (at least one byte), so
// that one fault costs one step and a walk never swallows a byte that starts
// the next character.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vesk::utf8 {

inline constexpr char32_t last_code_point = 0x10FFFF;

// One step of a walk over UTF-8.
struct Step {
    char32_t code_point = 0;  // meaningful only when well-formed
    std::size_t length = 0;   // the bytes taken: the character's, or the ill-formed stretch's
    bool well_formed = false;

    constexpr bool operator==(const Step&) const = default;
};

// The step that starts at byte `at` of `bytes`; `at` must be before the end.
[[nodiscard]] Step decode(std::string_view bytes, std::size_t at = 0);

// Calls on_step(step, the step's bytes) for each step over `bytes`, in order.
template <class OnStep>
void for_each_step(std::string_view bytes, OnStep&& on_step) {
    for (std::size_t at = 0; at < bytes.size();) {
        const Step step = decode(bytes, at);
        on_step(step, bytes.substr(at, step.length));
        at += step.length;
    }
}

// The length of the sequence that `byte` begins: 1 for ASCII, 2 to 4 for a
// lead byte, 0 for a byte that cannot begin one (a continuation byte, C0,
// C1, F5 to FF).
[[nodiscard]] std::size_t sequence_length(char byte);

// Where the character that holds byte `at` may begin: `at` moved back over
// continuation bytes, at most three (the most that follow a lead byte), so a
// cut made there never falls inside a well-formed character.
[[nodiscard]] std::size_t sequence_start(std::string_view bytes, std::size_t at);

// How many bytes at the end of `bytes` begin a sequence that is longer than
// what is left: the bytes that follow may complete it. 0 when the text ends
// where a character may end.
[[nodiscard]] std::size_t unfinished_tail(std::string_view bytes);

// True when all of `bytes` is well-formed.
[[nodiscard]] bool is_valid(std::string_view bytes);

// The number of steps over `bytes`: its characters when it is well-formed.
[[nodiscard]] std::size_t count_steps(std::string_view bytes);

// Whether `code_point` is a control character: C0, DEL or C1.
[[nodiscard]] bool is_control(char32_t code_point);

enum class HexCase : bool { lower, upper };

// Appends `number` in hexadecimal, with at least `least_digits` digits
// (zeros in front), its letters in `letters` case.
void append_hex(std::string& out, std::uint32_t number, std::size_t least_digits, HexCase letters);

// How append_escaped writes a text.
struct Escaping {
    // The quote written around the text, or 0 for none. Inside quotes the
    // quote and the backslash are escaped too (\" or \', and \\), so that
    // the text reads back; without quotes they are written as they are.
    char quote = 0;
    // Which other characters are written as \u{hex}. It is asked only about
    // characters beyond printable ASCII: space to tilde are never escaped.
    bool (*escaped)(char32_t) = is_control;
};

// Appends `text` in a form that shows every byte: tab, carriage return, line
// feed and NUL as \t, \r, \n and \0; another character for which
// `escaped(code_point)` holds as \u{hex} (lower case, no leading zeros);
// each byte of an ill-formed stretch as \xHH (upper case); the rest as it is.
void append_escaped(std::string& out, std::string_view text, const Escaping& escaping = {});

}  // namespace vesk::utf8
