// Typed bytes as characters and back, exactly: what a line editor holds is characters, and the
// player's bytes must come back out as typed.
#pragma once

#include <string>
#include <string_view>

namespace starveling {

// Valid UTF-8 becomes its character, and every other byte stands for itself in a range no
// keyboard produces; without UTF-8 every byte past ASCII stands alone.
std::wstring wide_from_bytes(std::string_view bytes, bool utf8);
std::string bytes_from_wide(std::wstring_view text);

// For bytes that come one read at a time: moves every whole character out of held onto the end
// of text; the start of a character whose last bytes have not come yet waits in held, unless
// the input has ended.
void decode_bytes(std::string& held, std::wstring& text, bool utf8, bool input_ended);

}  // namespace starveling
