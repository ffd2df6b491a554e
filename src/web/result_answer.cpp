#include "web/result_answer.h"

#include <cstdio>

#include "platform/words.h"

namespace zv {

namespace {

void AppendJsonString(std::string& out, const std::string& s) {
  out += '"';
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

// A reader for the one flat object above: string, whole-number and true/false values.
class TFlatJson {
 public:
  explicit TFlatJson(const std::string& s) : S(s) {}

  template <class F>
  bool Members(F&& member) {
    Space();
    if (!Eat('{')) return false;
    Space();
    if (Eat('}')) return End();
    for (;;) {
      std::string name;
      if (!String(name)) return false;
      Space();
      if (!Eat(':')) return false;
      Space();
      if (!member(name, *this)) return false;
      Space();
      if (Eat('}')) return End();
      if (!Eat(',')) return false;
      Space();
    }
  }
  bool String(std::string& out) {
    if (!Eat('"')) return false;
    while (P < S.size() && S[P] != '"') {
      char c = S[P++];
      if (c == '\\') {
        if (P >= S.size()) return false;
        c = S[P++];
        switch (c) {
          case 'n': c = '\n'; break;
          case 't': c = '\t'; break;
          case 'r': c = '\r'; break;
          case 'b': c = '\b'; break;
          case 'f': c = '\f'; break;
          case 'u': {
            if (P + 4 > S.size()) return false;
            unsigned v = 0;
            for (int i = 0; i < 4; ++i) {
              const char h = S[P++];
              v = v * 16 + static_cast<unsigned>(h >= '0' && h <= '9'   ? h - '0'
                                                 : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                                 : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                                        : 99);
              if (v > 0xFFFF) return false;
            }
            c = v < 0x100 ? static_cast<char>(v) : '?';  // the notes are Windows-1252
            break;
          }
          default: break;  // \" \\ \/
        }
      }
      out += c;
    }
    return Eat('"');
  }
  bool Number(int64_t& out) {
    const bool negative = Eat('-');
    const size_t start = P;
    int64_t v = 0;
    while (P < S.size() && S[P] >= '0' && S[P] <= '9' && P - start < 18) v = v * 10 + (S[P++] - '0');
    if (P == start || (P < S.size() && S[P] >= '0' && S[P] <= '9')) return false;
    out = negative ? -v : v;
    return true;
  }
  bool Bool(bool& out) {
    if (S.compare(P, 4, "true") == 0) {
      P += 4;
      return out = true;
    }
    if (S.compare(P, 5, "false") == 0) {
      P += 5;
      out = false;
      return true;
    }
    return false;
  }
  // Any other value: skipped when simple (a string, number, boolean or null).
  bool Skip() {
    std::string s;
    int64_t n;
    bool b;
    if (P < S.size() && S[P] == '"') return String(s);
    if (S.compare(P, 4, "null") == 0) return P += 4, true;
    return Bool(b) || Number(n);
  }

 private:
  bool Eat(char c) {
    if (P < S.size() && S[P] == c) return ++P, true;
    return false;
  }
  void Space() {
    while (P < S.size() && (S[P] == ' ' || S[P] == '\n' || S[P] == '\r' || S[P] == '\t')) ++P;
  }
  bool End() {
    Space();
    return P == S.size();
  }
  const std::string& S;
  size_t P = 0;
};

}  // namespace

std::string ResultAnswerJson(const TResultAnswer& a) {
  std::string j;
  if (!a.Accepted) {
    j = "{\"error\":";
    AppendJsonString(j, a.Error);
    return j + "}";
  }
  return "{\"rank\":" + std::to_string(a.Rank) + ",\"names\":" + std::to_string(a.Names) +
         ",\"score\":" + std::to_string(a.Score) + ",\"best\":" + std::to_string(a.Best) +
         ",\"repeat\":" + (a.Repeat ? "true" : "false") + "}";
}

bool ParseResultAnswer(const std::string& body, TResultAnswer& out) {
  TResultAnswer a;
  bool hasRank = false, hasError = false;
  TFlatJson j(body);
  const bool ok = j.Members([&](const std::string& name, TFlatJson& v) {
    if (name == "rank") return hasRank = v.Number(a.Rank);
    if (name == "names") return v.Number(a.Names);
    if (name == "score") return v.Number(a.Score);
    if (name == "best") return v.Number(a.Best);
    if (name == "repeat") return v.Bool(a.Repeat);
    if (name == "error") return hasError = v.String(a.Error);
    return v.Skip();
  });
  if (!ok || hasRank == hasError || (hasRank && a.Rank < 1)) return false;
  a.Accepted = hasRank;
  out = a;
  return true;
}

bool WantsJsonAnswer(const std::string& accept) {
  const std::string a = LowerAscii(accept);
  return a.find("application/json") != std::string::npos && a.find("text/html") == std::string::npos;
}

std::string ResultAnswerNote(const THttpAnswer& http) {
  if (http.Status == 0) return "The result server cannot be reached";
  TResultAnswer a;
  if (!ParseResultAnswer(http.Body, a))
    // A server that only writes pages took the result all the same when it says 200.
    return http.Status == 200 ? "Sent" : "The result server answered with HTTP status " + std::to_string(http.Status);
  if (!a.Accepted) return a.Error.empty() ? "The result server refused the result" : a.Error;
  std::string note = (a.Repeat ? "Sent before: rank " : "Sent: rank ") + std::to_string(a.Rank);
  if (a.Names >= a.Rank) note += " of " + std::to_string(a.Names);
  return note;
}

}  // namespace zv
