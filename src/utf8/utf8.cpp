/*
 * Decodes UTF-8 through one table of lead bytes. lead_of gives a sequence's length and the range
 * its second byte must fall in, and decode, sequence_length, is_valid and append_escaped all go
 * through it, so they agree on what is well-formed. decode builds a code point from the lead
 * byte's low bits plus six bits from each continuation byte, and stops at the first byte that does
 * not fit. is_valid and append_escaped pass plain ASCII without decoding. append_escaped then
 * picks one escape for each decoded step.
 */
#include "utf8/internal/utf8.hpp"

#include <array>
#include <cstdint>

namespace vesk::utf8 {
namespace {

// A continuation byte is 10xxxxxx: masked by 0xC0, its top two bits must be exactly 10.
bool is_continuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The range that the second byte of a sequence must fall in, told by its
// first byte: narrower than a plain continuation after E0 and F0 (no
// overlongs), ED (no surrogates) and F4 (nothing past U+10FFFF).
struct Lead {
    std::size_t length;  // 0 when the byte cannot start a sequence
    // The defaults are the whole continuation range 80 to BF, which every lead byte keeps except
    // E0, ED, F0 and F4.
    std::uint8_t second_low = 0x80;
    std::uint8_t second_high = 0xBF;
};

// The tests run in ascending order, so each needs only an upper bound. E5 passes none of the
// earlier tests, is neither E0 nor ED and is below F0, so it gives a three-byte lead with the full
// second-byte range.
Lead lead_of(std::uint8_t byte) {
    if (byte < 0x80) return {1};
    if (byte < 0xC2) return {0};  // a continuation, or the start of an overlong two-byte form
    if (byte < 0xE0) return {2};
    // E0 80 to E0 9F would encode values below U+0800, which two bytes already reach.
    if (byte == 0xE0) return {3, 0xA0};
    // ED A0 to ED BF would be U+D800 to U+DFFF, the surrogates.
    if (byte == 0xED) return {3, 0x80, 0x9F};
    if (byte < 0xF0) return {3};
    // F0 80 to F0 8F would encode values below U+10000, which three bytes already reach.
    if (byte == 0xF0) return {4, 0x90};
    if (byte < 0xF4) return {4};
    // F4 90 and above would go past U+10FFFF.
    if (byte == 0xF4) return {4, 0x80, 0x8F};
    // F5 to FF.
    return {0};
}

// The bytes that append_escaped writes as they are, quoted or not, without
// decoding: printable ASCII but the quotes and the backslash, which go the
// longer way, where quoting decides.
constexpr auto plain_ascii = [] {
    std::array<bool, 256> plain{};
    // The range runs from space up to, but not including, DEL, so control bytes and every byte
    // from 80 up take the decoding path.
    for (std::size_t byte = 0x20; byte < 0x7F; ++byte) plain[byte] = byte != '"' && byte != '\'' && byte != '\\';
    return plain;
}();

}  // namespace

Step decode(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t offset) { return static_cast<std::uint8_t>(bytes[at + offset]); };
    const std::uint8_t first = byte(0);
    const Lead lead = lead_of(first);
    // A byte that cannot start a sequence is a stretch of one byte, so the walk resumes at the
    // very next byte.
    if (lead.length == 0) return {0, 1, false};
    if (lead.length == 1) return {first, 1, true};
    const std::size_t available = bytes.size() - at;
    // 0x7F shifted right by the length keeps the lead's payload bits: 5 for two bytes, 4 for
    // three, 3 for four. For C3 A9: C3 & 1F = 3, then (3 << 6) | (A9 & 3F) = 0xC0 | 0x29 = 0xE9,
    // which is U+00E9.
    char32_t code_point = first & (0x7F >> lead.length);
    for (std::size_t offset = 1; offset < lead.length; ++offset) {
        // Text that ends mid-sequence gives an ill-formed stretch of the `offset` bytes present,
        // and nothing is read past the end.
        if (offset >= available) return {0, offset, false};
        const std::uint8_t next = byte(offset);
        // Only the second byte's range depends on the lead. Later bytes need only be
        // continuations, because the second byte has already ruled out overlongs, surrogates and
        // values past U+10FFFF.
        const bool fits = offset == 1 ? next >= lead.second_low && next <= lead.second_high : is_continuation(next);
        // The stretch stops before the byte that does not fit, so that byte starts the next step:
        // E2 41 gives a one-byte stretch and then 'A'.
        if (!fits) return {0, offset, false};
        code_point = (code_point << 6) | (next & 0x3F);
    }
    return {code_point, lead.length, true};
}

std::size_t sequence_length(char byte) { return lead_of(static_cast<std::uint8_t>(byte)).length; }

std::size_t sequence_start(std::string_view bytes, std::size_t at) {
    constexpr std::size_t most_continuations = 3;
    // The lower bound keeps the walk to at most three steps back and never below byte 0. If it is
    // reached, that position is returned even when it holds a continuation byte.
    const std::size_t lowest = at > most_continuations ? at - most_continuations : 0;
    while (at > lowest && is_continuation(static_cast<std::uint8_t>(bytes[at]))) --at;
    return at;
}

std::size_t unfinished_tail(std::string_view bytes) {
    if (bytes.empty()) return 0;
    // For "ab" followed by E2 82, the walk starts at index 3 (82), moves back to the E2 at index
    // 2, and finds two bytes left where E2 wants three, so 2 is returned.
    const std::size_t start = sequence_start(bytes, bytes.size() - 1);
    const std::size_t left = bytes.size() - start;
    // A continuation byte has length 0, which is never above `left`, so a tail that holds no lead
    // byte counts as finished.
    return sequence_length(bytes[start]) > left ? left : 0;
}

bool is_valid(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        if (static_cast<std::uint8_t>(bytes[at]) < 0x80) {  // the common case, without the decoder
            ++at;
            continue;
        }
        // Only bytes from 80 up reach decode, and the first ill-formed step ends the check.
        const Step step = decode(bytes, at);
        if (!step.well_formed) return false;
        at += step.length;
    }
    return true;
}

std::size_t count_steps(std::string_view bytes) {
    std::size_t steps = 0;
    // An ill-formed stretch counts as one step, the same as a character.
    for_each_step(bytes, [&steps](const Step&, std::string_view) { ++steps; });
    return steps;
}

// C0 is 00 to 1F. DEL (7F) and C1 (80 to 9F) are tested together as the one range 7F to 9F.
bool is_control(char32_t code_point) { return code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0); }

void append_hex(std::string& out, std::uint32_t number, std::size_t least_digits, HexCase letters) {
    static constexpr std::string_view digits = "0123456789abcdef0123456789ABCDEF";
    // The lower-case digits come first and the upper-case digits after, so the offset 16 selects
    // the upper half.
    const std::string_view table = digits.substr(letters == HexCase::upper ? 16 : 0, 16);
    // Eight hex digits are enough for any 32-bit number.
    char buffer[8];
    std::size_t length = 0;
    // Digits come out lowest first, so the buffer is read backwards. Because the loop is a
    // do-while, zero still writes one '0'.
    do {
        buffer[length++] = table[number & 0xF];
        number >>= 4;
    } while (number != 0);
    // The padding zeros go out before the digits: 5 with least_digits 2 gives "05".
    for (; least_digits > length; --least_digits) out += '0';
    while (length > 0) out += buffer[--length];
}

void append_escaped(std::string& out, std::string_view text, const Escaping& escaping) {
    const bool quoted = escaping.quote != 0;
    if (quoted) out += escaping.quote;
    for (std::size_t at = 0; at < text.size();) {
        // Printable ASCII, most of most texts, goes out in runs, without the decoder.
        const std::size_t run = at;
        while (at < text.size() && plain_ascii[static_cast<std::uint8_t>(text[at])]) ++at;
        // The run is copied in one call. Quotes and the backslash end it, so that the checks below
        // can escape them when the text is quoted.
        out.append(text.data() + run, at - run);
        if (at == text.size()) break;
        const Step step = decode(text, at);
        const std::string_view sequence = text.substr(at, step.length);
        at += step.length;
        if (!step.well_formed) {
            // Each byte of the stretch gets its own \xHH, so E2 41 gives \xE2 followed by the
            // character A.
            for (const char byte : sequence) {
                out += "\\x";
                append_hex(out, static_cast<std::uint8_t>(byte), 2, HexCase::upper);
            }
        } else if (quoted &&
                   (step.code_point == '\\' || step.code_point == static_cast<unsigned char>(escaping.quote))) {
            // This branch runs only when quoted. Without quotes, the quote characters and the
            // backslash fall through to the last branch and are copied as they are.
            out += '\\';
            out += static_cast<char>(step.code_point);
        } else if (step.code_point == '\t') {
            out += "\\t";
        } else if (step.code_point == '\r') {
            out += "\\r";
        } else if (step.code_point == '\n') {
            out += "\\n";
        } else if (step.code_point == '\0') {
            out += "\\0";
        } else if (escaping.escaped(step.code_point)) {
            out += "\\u{";
            append_hex(out, static_cast<std::uint32_t>(step.code_point), 1, HexCase::lower);
            out += '}';
        } else {
            // The character's own bytes: any character from 80 up that escaped turns down, or an
            // unquoted quote or backslash.
            out += sequence;
        }
    }
    if (quoted) out += escaping.quote;
}

}  // namespace vesk::utf8
