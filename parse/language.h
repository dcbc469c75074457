#pragma once
// Languages (the stock parsers), their reserved-word lists and their keyword colouring tables,
// and the names of the colour styles.
//
// The reserved-word lists are fixed; the parsers refuse a candidate symbol name found there
// (IsReservedName). The keyword tables map a word to the colour style syntax colouring gives it;
// the user may replace them (SetKeywordTable), and BuiltInKeywordTable gives the reset value.
// The current keyword tables are program-wide; ResetKeywordTables restores the built-in ones.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace codalith {

// The stock parser of a document type; the values are stored in configuration files.
enum class Language : int32_t {
  None = 0,
  C = 1,
  Assembly = 2,
  Cpp = 3,
  EditorMacro = 4,
  SearchResults = 5,
  ResourceFile = 6,
  Java = 7,
  Html = 8,
};
inline constexpr int kLanguageCount = 9;

// "None", "C Language", ... "HTML Language"; nullopt-like empty view for values out of range.
std::string_view LanguageName(Language language);
// A value read from a file or a dialog: nullopt when it is no Language.
std::optional<Language> LanguageFromInt(int32_t value);

// The 17 classes of syntax colouring, by index.
enum class ColourStyle : uint8_t {
  DefaultText = 0,
  Number,
  Operator,
  Delimiter,
  Comment,
  String,
  Keyword,
  Control,
  Special,
  Boolean,
  Debug,
  NullValue,
  System,
  Api1,
  Api2,
  Api3,
  Api4,
};
inline constexpr int kColourStyleCount = 17;

// "Default Text", "Number", ... "API 4".
std::string_view ColourStyleName(ColourStyle style);
// The style whose name equals the text without regard to letter case.
std::optional<ColourStyle> ColourStyleFromName(std::string_view name);

// The reserved-word list of a language, sorted in plain byte order (empty for None and Search
// Results). Duplicates of the built-in list are kept.
std::span<const std::string_view> ReservedWords(Language language);

// True when the name is in the language's reserved-word list (exact comparison; Resource File
// ignores letter case) and starts with a lower-case letter: while is reserved in C, WORD is not.
bool IsReservedName(Language language, std::string_view name);

struct KeywordEntry {
  std::string word;
  ColourStyle style = ColourStyle::Keyword;
};

// A word → style hash table of 101 buckets. Tables of C, C++ and Java compare words with regard
// to letter case, the others without. The first entry of a word wins; entries keep their order.
class KeywordTable {
 public:
  static constexpr std::size_t kBuckets = 101;

  explicit KeywordTable(bool ignoreCase = false);

  bool IgnoresCase() const { return ignoreCase_; }
  // Adds the word unless it is present; false when it was (its style is kept).
  bool Add(std::string_view word, ColourStyle style);
  // Adds the word, or changes its style when present.
  void Set(std::string_view word, ColourStyle style);
  bool Remove(std::string_view word);
  std::optional<ColourStyle> Find(std::string_view word) const;
  std::size_t Size() const { return entries_.size(); }
  const std::vector<KeywordEntry>& Entries() const { return entries_; }

 private:
  std::size_t Bucket(std::string_view word) const;
  bool Same(std::string_view a, std::string_view b) const;
  int32_t Lookup(std::string_view word) const;  // entry index or -1
  void Rehash();

  bool ignoreCase_;
  std::vector<KeywordEntry> entries_;
  std::vector<int32_t> next_;  // chain through entries_, -1 ends
  std::array<int32_t, kBuckets> heads_;
};

// Whether the keyword table of the language ignores letter case.
bool KeywordsIgnoreCase(Language language);

// The built-in (word, style) entries of a language as listed, duplicates included (HTML names
// LINK twice, first as Control; Resource File names include twice).
std::vector<KeywordEntry> BuiltInKeywordEntries(Language language);
// The built-in table: the entries above, first one of a word winning.
KeywordTable BuiltInKeywordTable(Language language);

// The current, program-wide tables.
std::optional<ColourStyle> KeywordStyle(Language language, std::string_view word);
const KeywordTable& CurrentKeywordTable(Language language);
// The table's case rule is forced to the language's own.
void SetKeywordTable(Language language, const KeywordTable& table);
void ResetKeywordTables();

}  // namespace codalith
