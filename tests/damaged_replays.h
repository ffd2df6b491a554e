#pragma once
// Damaged replay texts for the format tests: a good text with one piece replaced, and
// the check that each is refused naming the file and the fault.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "platform/errors.h"
#include "replay/format.h"

namespace zv::test {

// `text` with its first `from` replaced by `to`; a `from` that is not there fails the test
// (the case would test nothing).
inline std::string ReplacedOnce(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

struct TDamagedReplay {
  const char* Name;
  std::string Text;
  const char* Fault;  // a piece of the message
};

// Every case is refused by the reader with its fault, naming the file.
inline void ExpectRefused(std::span<const TDamagedReplay> cases) {
  for (const TDamagedReplay& c : cases) {
    try {
      ParseReplay(c.Text, "bad.replay");
      ADD_FAILURE() << c.Name << ": accepted";
    } catch (const TDataError& e) {
      EXPECT_EQ(e.FileName, "bad.replay") << c.Name;
      EXPECT_NE(std::string(e.what()).find(c.Fault), std::string::npos) << c.Name << ": " << e.what();
    }
  }
}

}  // namespace zv::test
