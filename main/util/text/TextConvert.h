#pragma once
// Text conversions between UTF-8 narrow strings, wide strings of 4-byte
// characters holding code points, and Shift-JIS (for card printing). None
// fails: what cannot be converted is replaced.
#include <string>

// UTF-8 to code points, byte by byte: sequences of up to six bytes; a stray
// continuation byte, or 0xFE/0xFF outside a sequence, gives U+0000; a broken
// sequence is dropped; U+F8F0 becomes U+30FB. No other check.
std::wstring Utf8ToUnicode(const std::string& utf8);

// Code points to UTF-8: one to five bytes (values of 2^26 and above are left
// out; a negative value is written as its low byte).
std::string Unicode2Utf8(const std::wstring& text);

// Code points to Shift-JIS through the compiled-in table; a character not in
// it becomes 0x81 0x40 (ideographic space) when 128 or above, else a blank.
std::string Unicode2Sjis(const std::wstring& text);
