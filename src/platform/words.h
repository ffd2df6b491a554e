#pragma once
// Words as the settings file and the command lines take them: ASCII letters in either
// case, and an enumeration's words in one table that both writes and reads them.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

// ASCII letters in lower case; other bytes as they are, in any locale.
inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
inline std::string LowerAscii(std::string s) {
  for (char& c : s) c = LowerAscii(c);
  return s;
}

inline bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// One word of an enumeration, in lower case.
template <class E>
struct TWord {
  E Value;
  const char* Text;
};

// The word of `v`; a value the table lacks has the first entry's word.
template <class E, size_t N>
const char* WordOf(const TWord<E> (&words)[N], E v) {
  for (const TWord<E>& w : words)
    if (w.Value == v) return w.Text;
  return words[0].Text;
}

// The value a word names, in any case, or none.
template <class E, size_t N>
std::optional<E> ValueOfWord(const TWord<E> (&words)[N], const std::string& text) {
  const std::string l = LowerAscii(text);
  for (const TWord<E>& w : words)
    if (l == w.Text) return w.Value;
  return std::nullopt;
}

}  // namespace zv
