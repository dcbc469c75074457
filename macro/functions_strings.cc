// Macro functions on strings, characters, the environment and the program's settings.

#include <cctype>
#include <cstdlib>
#include <string>

#include "base/frontend.h"
#include "core/app.h"
#include "macro/macro_function.h"

namespace codalith {
namespace {

constexpr char kOutOfBounds[] = "subscript out of bounds";

bool StrLen(MacroCall& c) {
  return c.Return(static_cast<int32_t>(c.Str(0).size()));
}

// The first n characters; 0 <= n < length.
bool StrTrunc(MacroCall& c) {
  const std::string& s = c.Str(0);
  const int32_t n = c.Int(1);
  if (n < 0 || static_cast<std::size_t>(n) >= s.size()) return c.Fail(kOutOfBounds);
  return c.Return(std::string_view(s).substr(0, static_cast<std::size_t>(n)));
}

// The characters from ich up to ichLim; 0 <= ich < length, 0 <= ichLim <= length. A limit
// before the start gives the empty string.
bool StrMid(MacroCall& c) {
  const std::string& s = c.Str(0);
  const int32_t ich = c.Int(1);
  const int32_t lim = c.Int(2);
  const auto size = static_cast<int64_t>(s.size());
  if (ich < 0 || ich >= size || lim < 0 || lim > size) return c.Fail(kOutOfBounds);
  if (lim <= ich) return c.Return("");
  return c.Return(std::string_view(s).substr(static_cast<std::size_t>(ich),
                                             static_cast<std::size_t>(lim - ich)));
}

bool ToUpper(MacroCall& c) {
  std::string s = c.Str(0);
  for (char& ch : s) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return c.Return(s);
}

bool ToLower(MacroCall& c) {
  std::string s = c.Str(0);
  for (char& ch : s) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return c.Return(s);
}

bool IsUpper(MacroCall& c) {
  if (c.Str(0).empty()) return c.Fail(kOutOfBounds);
  const char ch = c.Str(0)[0];
  return c.Return(ch >= 'A' && ch <= 'Z' ? 1 : 0);
}

bool IsLower(MacroCall& c) {
  if (c.Str(0).empty()) return c.Fail(kOutOfBounds);
  const char ch = c.Str(0)[0];
  return c.Return(ch >= 'a' && ch <= 'z' ? 1 : 0);
}

bool AsciiFromChar(MacroCall& c) {
  if (c.Str(0).empty()) return c.Fail(kOutOfBounds);
  return c.Return(static_cast<int32_t>(static_cast<unsigned char>(c.Str(0)[0])));
}

bool CharFromAscii(MacroCall& c) {
  return c.Return(std::string(1, static_cast<char>(c.Int(0) & 0xFF)));
}

// 1 when, after leading blanks and tabs, the text is not empty and all decimal digits.
bool IsNumber(MacroCall& c) {
  const std::string& s = c.Str(0);
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  if (i == s.size()) return c.Return(0);
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return c.Return(0);
  }
  return c.Return(1);
}

bool GetEnv(MacroCall& c) {
  const char* value = std::getenv(c.Str(0).c_str());
  return c.Return(value ? value : "");
}

// NAME=value into the process environment; a text without `=` or with an empty name changes
// nothing. The second argument is not used.
bool PutEnv(MacroCall& c) {
  const std::string& text = c.Str(0);
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0) return true;
  const std::string name = text.substr(0, equals);
  setenv(name.c_str(), text.c_str() + equals + 1, /*overwrite=*/1);
  return true;
}

// A settings name must not be able to add or break lines of the settings file.
bool SafeSettingText(const std::string& text) {
  return text.find_first_of("\r\n") == std::string::npos;
}

bool SafeSettingName(const std::string& name) {
  return !name.empty() && SafeSettingText(name) && name.find('=') == std::string::npos;
}

bool GetReg(MacroCall& c) {
  if (!SafeSettingName(c.Str(0))) return c.Return("");
  return c.Return(c.app.settings.Get(c.Str(0)).value_or(""));
}

bool SetReg(MacroCall& c) {
  if (SafeSettingName(c.Str(0)) && SafeSettingText(c.Str(1)))
    c.app.settings.Set(c.Str(0), c.Str(1));
  return true;
}

bool DelReg(MacroCall& c) {
  if (SafeSettingName(c.Str(0))) c.app.settings.Remove(SettingsScope::User, c.Str(0));
  return true;
}

constexpr MacroFunctionEntry kFunctions[] = {
    {"STRLEN", StrLen},
    {"STRTRUNC", StrTrunc},
    {"STRMID", StrMid},
    {"TOUPPER", ToUpper},
    {"TOLOWER", ToLower},
    {"ISUPPER", IsUpper},
    {"ISLOWER", IsLower},
    {"ASCIIFROMCHAR", AsciiFromChar},
    {"CHARFROMASCII", CharFromAscii},
    {"ISNUMBER", IsNumber},
    {"GETENV", GetEnv},
    {"PUTENV", PutEnv},
    {"GETREG", GetReg},
    {"SETREG", SetReg},
    {"DELREG", DelReg},
};

}  // namespace

std::span<const MacroFunctionEntry> StringFunctions() {
  return kFunctions;
}

}  // namespace codalith
