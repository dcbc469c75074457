/*
 * Maps the names used in macros to command-table rows. Build chains the named rows of the two
 * macro-visible window kinds into hash buckets. Find walks the bucket of a name's hash, tests each
 * row with Matches, falls back to the alias list, and remembers the answer. Build must run first;
 * until then Find returns nullopt. A name that matches nothing is cached too, so repeating an
 * unknown name skips the search until another name is looked up or Build runs again.
 */
#include "macro/name_table.h"

#include <strings.h>

namespace codalith {
namespace {

// An alternative spelling and its row. Aliases are tried only when no row of the hash chain
// matches, and they are compared whole and without regard to case, with no ".." continuation.
struct Alias {
  const char* name;
  CommandNumber row;
};

// Older and alternative spellings of macro functions.
constexpr Alias kAliases[] = {
    {"STR_TRUNC", 267},
    {"STR_MID", 268},
    {"GET_CUR_SYMBOL", 271},
    {"GET_SYM_LINE", 272},
    {"GETSYMLINE", 272},
    {"ASCII", 304},
    {"NEW_BUF", 195},
    {"OPEN_BUF", 201},
    {"CLOSE_BUF", 202},
    {"SAVE_BUF", 203},
    {"SAVE_BUF_AS", 204},
    {"SET_BUF_FOCUS", 205},
    {"SETBUFFOCUS", 205},
    {"GET_BUF_FOCUS", 218},
    {"GETBUFFOCUS", 218},
    {"GET_BUF_LINE", 206},
    {"PUT_BUF_LINE", 207},
    {"INS_BUF_LINE", 208},
    {"APPEND_BUF_LINE", 209},
    {"DEL_BUF_LINE", 210},
    {"CUT_BUF_LINE", 211},
    {"GET_BUF_LINE_COUNT", 214},
    {"GET_BUF_LINE_LEN", 215},
    {"GET_BUF_NAME", 259},
    {"SET_BUF_SEL_STR", 262},
    {"SET_BUF_INS", 275},
    {"GET_BUF_LINE_CUR", 244},
    {"GETBUFLNCUR", 244},
    {"GET_BUF_SEL_STR", 245},
    {"GET_BUF_HANDLE", 200},
    {"ISCTRLKEY", 301},
    {"ISALTKEY", 302},
    {"NEW_WND", 227},
    {"CLOSE_WND", 228},
    {"GET_WND_HANDLE", 229},
    {"GETWNDHANDLE", 229},
    {"GET_WND_FOCUS", 230},
    {"GETWNDFOCUS", 230},
    {"SET_WND_FOCUS", 231},
    {"SETWNDFOCUS", 231},
    {"GET_WND_SEL_FIRST_LINE", 322},
    {"GET_WND_SEL_LAST_LINE", 323},
    {"GET_WND_SEL_FIRST_ICHAR", 324},
    {"GET_WND_SEL_LIM_ICHAR", 325},
};

// The character as the hash counts it. Setting bit 0x20 lowers upper-case letters, so "Abc" and
// "abc" hash alike. `_` is kept because `_` | 0x20 would be 0x7F, and a blank becomes `_` so that
// a row name with a blank and a lookup with `_` share a bucket.
char Folded(char c) {
  if (c == ' ') return '_';
  if (c == '_') return c;
  return static_cast<char>(c | 0x20);
}

}  // namespace

int32_t MacroNameTable::Hash(std::string_view name) {
  uint32_t sum = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // A row named "Search..." therefore hashes as "Search" and lands in the bucket that a lookup
    // of "Search" probes.
    if (name[i] == '.' && i + 1 < name.size() && name[i + 1] == '.') break;
    sum += static_cast<unsigned char>(Folded(name[i]));
  }
  // Build and Find both reduce this as uint32 modulo kBuckets, so only the agreement between them
  // matters.
  return static_cast<int32_t>(0u - sum);
}

void MacroNameTable::Build(RowLookup rows) {
  rows_ = rows;
  heads_.fill(-1);
  links_.assign(kBuiltinCommandCount, -1);
  lastValid_ = false;
  // Rows go in from the highest down so that each chain lists its rows in ascending order.
  for (CommandNumber row = kBuiltinCommandCount; row-- > 0;) {
    const CommandRow& r = rows(row);
    // Rows of other window kinds never enter a chain, so Find can reach them only through an
    // alias.
    if (r.windowKind != WindowKind::General && r.windowKind != WindowKind::MacroFunction) continue;
    if (r.name[0] == '\0') continue;
    const uint32_t bucket = static_cast<uint32_t>(Hash(r.name)) % kBuckets;
    links_[row] = heads_[bucket];
    heads_[bucket] = static_cast<int32_t>(row);
  }
}

bool MacroNameTable::Matches(CommandNumber row, std::string_view name) const {
  const CommandRow& r = rows_(row);
  if (r.hidden && r.windowKind != WindowKind::MacroFunction) return false;
  std::string_view rowName = r.name;
  // A shorter row name cannot match. A longer one must go on with "..", so "Sea" does not find
  // "Search...".
  if (rowName.size() < name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char a = rowName[i];
    const char b = name[i];
    // A blank in the row's name accepts only `_` at that place in the looked-up name; every other
    // pair is compared one character at a time without regard to case.
    if (a == ' ' ? b != '_' : (strncasecmp(&a, &b, 1) != 0)) return false;
  }
  const std::string_view rest = rowName.substr(name.size());
  return rest.empty() || rest.substr(0, 2) == "..";
}

std::optional<CommandNumber> MacroNameTable::Find(std::string_view name) {
  if (!rows_ || name.empty()) return std::nullopt;
  // The cache compares the exact text, so looking up "search" right after "Search" searches again.
  if (lastValid_ && name == lastName_) return lastRow_;
  std::optional<CommandNumber> found;
  const uint32_t bucket = static_cast<uint32_t>(Hash(name)) % kBuckets;
  // Because Build chains rows in ascending order, the lowest matching row wins.
  for (int32_t row = heads_[bucket]; row >= 0; row = links_[static_cast<std::size_t>(row)]) {
    if (Matches(static_cast<CommandNumber>(row), name)) {
      found = static_cast<CommandNumber>(row);
      break;
    }
  }
  if (!found) {
    for (const Alias& a : kAliases) {
      // The copy gives strcasecmp a terminated string, which a string_view is not.
      if (strcasecmp(a.name, std::string(name).c_str()) == 0) {
        found = a.row;
        break;
      }
    }
  }
  lastName_.assign(name);
  lastRow_ = found;
  lastValid_ = true;
  return found;
}

}  // namespace codalith
