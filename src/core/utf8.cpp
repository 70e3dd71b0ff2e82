// UTF-8 in and out of the characters a line editor holds, with every other byte kept as itself.
#include "core/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/work_tally.h"

namespace starveling {

namespace {

// A byte that starts no UTF-8 character is kept as a low surrogate, which no
// valid UTF-8 decodes to, so it comes back out as the very same byte.
constexpr wchar_t BYTE_ESCAPE = 0xDC00;
constexpr wchar_t FIRST_ESCAPED = BYTE_ESCAPE + 0x80;
constexpr wchar_t LAST_ESCAPED = BYTE_ESCAPE + 0xFF;

unsigned char byte_at(std::string_view bytes, std::size_t i)
{
    return static_cast<unsigned char>(bytes[i]);
}

// The length of the character these bytes begin, or 0 when they begin none:
// overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
// Only the bytes present are checked, so a character may still be incomplete.
std::size_t sequence_length(std::string_view bytes)
{
    unsigned char lead = byte_at(bytes, 0);
    std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    for (std::size_t i = 1; i < std::min(length, bytes.size()); ++i) {
        unsigned char next = byte_at(bytes, i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
    }
    return length;
}

wchar_t decode_sequence(std::string_view bytes, std::size_t length)
{
    static constexpr std::array<unsigned char, 5> lead_bits{0, 0, 0x1F, 0x0F, 0x07};
    auto code = static_cast<wchar_t>(byte_at(bytes, 0) & lead_bits[length]);
    for (std::size_t i = 1; i < length; ++i)
        code = static_cast<wchar_t>((code << 6) | (byte_at(bytes, i) & 0x3F));
    return code;
}

void append_utf8(std::string& bytes, wchar_t code)
{
    auto put = [&](unsigned value) { bytes += static_cast<char>(value); };
    // wchar_t is signed; every character here is a code point, never negative.
    auto value = static_cast<std::uint32_t>(static_cast<std::int32_t>(code));
    if (value < 0x80) {
        put(value);
    } else if (value < 0x800) {
        put(0xC0 | (value >> 6)), put(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        put(0xE0 | (value >> 12)), put(0x80 | ((value >> 6) & 0x3F)), put(0x80 | (value & 0x3F));
    } else {
        put(0xF0 | (value >> 18)), put(0x80 | ((value >> 12) & 0x3F));
        put(0x80 | ((value >> 6) & 0x3F)), put(0x80 | (value & 0x3F));
    }
}

}  // namespace

// The bytes decoded are erased once, at the end: erasing each character's bytes as it went
// moved the rest of a long line once per character.
void decode_bytes(std::string& held, std::wstring& text, bool utf8, bool input_ended)
{
    std::size_t at = 0;
    while (at < held.size()) {
        std::string_view rest = std::string_view(held).substr(at);
        unsigned char lead = byte_at(rest, 0);
        std::size_t length = lead < 0x80 ? 1 : utf8 ? sequence_length(rest) : 0;
        if (length > rest.size() && !input_ended) break;
        if (length == 1) {
            text += static_cast<wchar_t>(lead);
        } else if (length == 0 || length > rest.size()) {
            text += static_cast<wchar_t>(BYTE_ESCAPE + lead);
            length = 1;
        } else {
            text += decode_sequence(rest, length);
        }
        at += length;
    }
    work_tally.bytes_shifted += held.size() - at;
    held.erase(0, at);
}

std::wstring wide_from_bytes(std::string_view bytes, bool utf8)
{
    std::string held(bytes);
    std::wstring text;
    decode_bytes(held, text, utf8, true);
    return text;
}

std::string bytes_from_wide(std::wstring_view text)
{
    std::string bytes;
    for (wchar_t code : text) {
        if (code >= FIRST_ESCAPED && code <= LAST_ESCAPED)
            bytes += static_cast<char>(code - BYTE_ESCAPE);
        else
            append_utf8(bytes, code);
    }
    return bytes;
}

}  // namespace starveling
