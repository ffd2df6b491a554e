#pragma once
// A small JSON writer for the runner's state, trace and draw log. Strings are
// escaped and always come out as valid UTF-8: bytes that are not UTF-8 become
// U+FFFD, so a file name or message with stray bytes cannot break the output.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zv::sim {

// Appends `text` as a quoted JSON string.
void AppendJsonString(std::string& out, std::string_view text);

class TJsonWriter {
 public:
  // Pretty output puts every member on its own line, indented by two spaces; arrays
  // opened with BeginArray(true) keep their scalar items on one line.
  explicit TJsonWriter(bool pretty = false) : Pretty(pretty) {}

  TJsonWriter& BeginObject();
  TJsonWriter& EndObject();
  TJsonWriter& BeginArray(bool inlineItems = false);
  TJsonWriter& EndArray();
  TJsonWriter& Key(std::string_view name);
  TJsonWriter& Int(int64_t value);
  TJsonWriter& UInt(uint64_t value);
  TJsonWriter& Bool(bool value);
  TJsonWriter& String(std::string_view value);
  template <class T>
    requires(std::is_integral_v<T> || std::is_enum_v<T>)
  TJsonWriter& Value(T value) {
    if constexpr (std::is_same_v<T, bool>)
      return Bool(value);
    else if constexpr (std::is_enum_v<T>)
      return Int(static_cast<int64_t>(value));
    else if constexpr (std::is_signed_v<T>)
      return Int(value);
    else
      return UInt(value);
  }

  // Key and value in one call.
  // Integers and enumerations come out as numbers (never as characters).
  template <class T>
    requires(std::is_integral_v<T> || std::is_enum_v<T>)
  TJsonWriter& Field(std::string_view name, T value) {
    Key(name);
    return Value(value);
  }
  TJsonWriter& Field(std::string_view name, bool value) { return Key(name).Bool(value); }
  TJsonWriter& Field(std::string_view name, std::string_view value) { return Key(name).String(value); }
  TJsonWriter& Field(std::string_view name, const char* value) { return Key(name).String(value); }

  const std::string& Text() const { return Out; }
  std::string Take() { return std::move(Out); }

 private:
  struct TLevel {
    bool IsObject;
    bool Inline;
    bool Empty;
  };
  void BeforeValue();
  void NewLine();

  bool Pretty;
  bool AfterKey = false;
  std::string Out;
  std::vector<TLevel> Stack;
};

}  // namespace zv::sim
