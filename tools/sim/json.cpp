/*
 * Builds JSON text in one growing string, placing commas, line breaks and indentation as the calls
 * come in. Keys and values first pass through BeforeValue, which looks at the stack of open
 * containers and at the flag Key leaves behind. The caller keeps the order: one value after each
 * key, and an End call matching each Begin.
 */
#include "sim/json.h"

#include <cstdio>

#include "platform/charset.h"

namespace zv::sim {

namespace {

// Length of the valid UTF-8 sequence at text[i], or 0 when the bytes there are not
// one (overlong forms, surrogates and values above U+10FFFF included).
size_t Utf8SequenceLength(std::string_view text, size_t i) {
  const auto b = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t c = b(i);
  size_t n;
  uint32_t cp;
  if (c < 0x80) return 1;
  // C0 and C1 could only start overlong forms, so two-byte sequences need no range check further
  // down.
  if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1F; }
  else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0F; }
  else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07; }
  else return 0;
  // Must come before the loop, which reads n - 1 bytes past the first.
  if (i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
    return 0;
  return n;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c >= 0x80) {
      const size_t n = Utf8SequenceLength(text, i);
      if (n == 0) {
        AppendUtf8(out, 0xFFFD);
        // Only one byte is skipped, so a good character right after a stray byte survives: E2 41
        // gives U+FFFD and then A.
        ++i;
      } else {
        out.append(text.substr(i, n));
        i += n;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
}

// Indents by the current depth, so the End methods pop first to line the closing bracket up with
// its opening line.
void TJsonWriter::NewLine() {
  Out += '\n';
  Out.append(Stack.size() * 2, ' ');
}

void TJsonWriter::BeforeValue() {
  // The key already wrote the comma and the line break for this pair.
  if (AfterKey) {
    AfterKey = false;
    return;
  }
  if (Stack.empty()) return;
  TLevel& level = Stack.back();
  if (!level.Empty) Out += ',';
  level.Empty = false;
  if (Pretty) {
    if (level.Inline) {
      // The first item follows the bracket directly and gets no space, which gives [1, 2].
      if (Out.back() == ',') Out += ' ';
    } else {
      NewLine();
    }
  }
}

TJsonWriter& TJsonWriter::BeginObject() {
  BeforeValue();
  Out += '{';
  // Pushed after BeforeValue, so that the separator is worked out for the parent.
  Stack.push_back({true, false, true});
  return *this;
}

TJsonWriter& TJsonWriter::EndObject() {
  const bool empty = Stack.back().Empty;
  Stack.pop_back();
  if (Pretty && !empty) NewLine();
  Out += '}';
  if (Stack.empty() && Pretty) Out += '\n';
  return *this;
}

TJsonWriter& TJsonWriter::BeginArray(bool inlineItems) {
  BeforeValue();
  Out += '[';
  Stack.push_back({false, inlineItems, true});
  return *this;
}

TJsonWriter& TJsonWriter::EndArray() {
  // A copy, because pop_back destroys the element.
  const TLevel level = Stack.back();
  Stack.pop_back();
  if (Pretty && !level.Empty && !level.Inline) NewLine();
  Out += ']';
  return *this;
}

TJsonWriter& TJsonWriter::Key(std::string_view name) {
  BeforeValue();
  // Calling String here would run BeforeValue again and write a second separator.
  AppendJsonString(Out, name);
  Out += Pretty ? ": " : ":";
  AfterKey = true;
  return *this;
}

TJsonWriter& TJsonWriter::Int(int64_t value) {
  BeforeValue();
  Out += std::to_string(value);
  return *this;
}

// Kept apart from Int, where values above the signed 64-bit maximum would come out negative.
TJsonWriter& TJsonWriter::UInt(uint64_t value) {
  BeforeValue();
  Out += std::to_string(value);
  return *this;
}

TJsonWriter& TJsonWriter::Bool(bool value) {
  BeforeValue();
  Out += value ? "true" : "false";
  return *this;
}

TJsonWriter& TJsonWriter::String(std::string_view value) {
  BeforeValue();
  AppendJsonString(Out, value);
  return *this;
}

}  // namespace zv::sim
