#pragma once
// The game keeps names in Windows-1252, one byte a character, as the score file stores
// them; the platform delivers typed text as UTF-8.
#include <string>

namespace zv {

// The Unicode code point of a Windows-1252 byte. The five bytes the code page leaves
// undefined map to the C1 control of the same value.
char32_t Cp1252ToUnicode(unsigned char c);
// Appends one code point (at most U+10FFFF) as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);
// Windows-1252 text as UTF-8.
std::string Cp1252ToUtf8(const std::string& text);
// UTF-8 text as Windows-1252. Characters the code page lacks, C1 controls and
// malformed sequences become "?".
std::string Utf8ToCp1252(const std::string& utf8);

}  // namespace zv
