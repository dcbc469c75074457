/*
 * Holds the fixed per-language data (display names, colour style names, reserved-word lists and
 * built-in keyword groups) and the program-wide keyword tables built from it. Reserved lists are
 * split from blank-separated text into sorted views once, on the first call of Reserved(), and
 * IsReservedName searches them. BuiltInKeywordEntries expands the keyword groups, and Add loads
 * them into a KeywordTable: a chained hash table whose entries_ vector keeps insertion order while
 * heads_ and next_ index into it. Tables() builds all nine current tables on first use;
 * SetKeywordTable replaces one, and ResetKeywordTables discards them so the next use rebuilds the
 * built-ins.
 */
#include "parse/language.h"

#include <algorithm>
#include <memory>

namespace codalith {
namespace {

// Indexed by the Language value, so the order here must follow the enum: index 2 is Assembly and
// index 3 is C++.
constexpr std::array<std::string_view, kLanguageCount> kLanguageNames = {
    "None",           "C Language",    "Assembly Language", "C++ Language",  "Editor Macro File",
    "Search Results", "Resource File", "Java Language",     "HTML Language",
};

// Indexed by the ColourStyle value; ColourStyleName and ColourStyleFromName rely on this order
// matching the enum.
constexpr std::array<std::string_view, kColourStyleCount> kStyleNames = {
    "Default Text", "Number",  "Operator", "Delimiter", "Comment", "String",
    "Keyword",      "Control", "Special",  "Boolean",   "Debug",   "Null Value",
    "System",       "API 1",   "API 2",    "API 3",     "API 4",
};

// The word lists are written as blank-separated text and split once.
constexpr std::string_view kCReserved =
    "__cdecl __except __try auto break case cdecl char class const continue default define "
    "delete do double DWORD elif else endif enum extern FAR far float for fortran friend goto "
    "HUGE huge if ifdef ifndef include inline int INT interface LONG long NEAR near new operator "
    "PASCAL pascal private protected public register REGISTER return SHORT short signed sizeof "
    "static struct switch this typedef UINT undef union unsigned VOID virtual void volatile while "
    "WORD";
constexpr std::string_view kMacroReserved = "break continue else end if macro return stop while";
constexpr std::string_view kAsmReserved =
    "ah al ax bh bl bp bx call cBegin cCall cEnd ch cl const cProc createSeg cs cx dh di dl ds dx "
    "eax ebp ebx ecx edi eds edx eip else end endif endm endp enter es esi extrn far fs gs if ifb "
    "ifdef ife ifndef int ip ja jae jb jbe jc jcxz je jecxz jg jge jl jle jmp jna jnae jnb jnbe "
    "jnc jne jng jnge jnl jnle jno jnp jns jnz jo jp jpe jpo js jz leave macro near proc ret "
    "sBegin sEnd si sp ss struc";
// Brackets and punctuation are listed as words too, but IsReservedName can never match them
// because it requires a first byte in 'a'..'z'.
constexpr std::string_view kJavaReserved =
    "( ) { } [ ] , ; abstract boolean break byte case catch char class const continue default do "
    "double else extends final finally false FALSE float for goto if implements import "
    "instanceof int interface long native new null package private protected public return "
    "short static super switch synchronized this throw throws TRUE true transient try void "
    "volatile while";
// IsReservedName scans this list linearly and ignores case, so neither its order nor its repeated
// words affect the answer.
constexpr std::string_view kResourceReserved =
    "( ) , ; ACCELERATORS AUTO3STATE AUTOCHECKBOX AUTORADIOBUTTON BEGIN BITMAP BLOCK CAPTION "
    "CHARACTERISTICS CHECKBOX CLASS COMBOBOX CONTROL CTEXT CURSOR define DEFPUSHBUTTON DIALOG "
    "DIALOGEX DISCARDABLE EDITTEXT elif else END endif EXSTYLE FALSE FIXED FONT GROUPBOX ICON if "
    "ifdef ifndef IMPURE include include LANGAUGE LISTBOX LOADONCALL LTEXT MENU MENUEX MENUITEM "
    "MESSAGETABLE MOVEABLE POPUP PRELOAD PURE PUSHBOX PUSHBUTTON RADIOBUTTON RCDATA RTEXT "
    "SCROLLBAR STATE3 STRINGTABLE STYLE TRUE undef VALUE VERSION VERSIONINFO [ ] { }";
// Every entry is punctuation, so IsReservedName is false for every HTML name.
constexpr std::string_view kHtmlReserved = "( ) { } [ ] , ;";

// One colour style and the blank-separated words it applies to; a language's keywords are an array
// of these, expanded in array order.
struct StyleWords {
  ColourStyle style;
  std::string_view words;
};

// Shared by the C, macro, Java and resource groups.
constexpr std::string_view kBrackets = "( ) { } [ ] , ;";

// Groups expand in this order and KeywordTable::Add keeps a word's first style, so an earlier
// group wins any word listed twice. C and C++ both use this array.
constexpr StyleWords kCKeywords[] = {
    {ColourStyle::Delimiter, kBrackets},
    {ColourStyle::Control,
     "__try __except auto break case class continue default delete do elif else endif enum for "
     "goto if ifdef ifndef interface new return sizeof struct switch typedef union while"},
    {ColourStyle::Boolean, "FALSE TRUE"},
    {ColourStyle::Debug, "assert Assert"},
    {ColourStyle::NullValue, "NULL"},
    {ColourStyle::Keyword,
     "__cdecl cdecl char const define double DWORD extern FAR far float fortran friend HUGE huge "
     "include inline INT int LONG long NEAR near operator PASCAL pascal pragma private protected "
     "public register REGISTER SHORT short signed static this UINT undef unsigned VOID virtual "
     "void volatile WORD"},
};
constexpr StyleWords kMacroKeywords[] = {
    {ColourStyle::Delimiter, kBrackets},
    {ColourStyle::Control, "break continue else end if macro return stop while"},
};
// Assembly's only delimiter is the comma.
constexpr StyleWords kAsmKeywords[] = {
    {ColourStyle::Delimiter, ","},
    {ColourStyle::Control,
     "call cBegin cCall cEnd cProc else end endif endm endp if ifb ifdef ife ifndef ja jae jb jbe "
     "jc jcxz je jecxz jg jge jl jle jmp jna jnae jnb jnbe jnc jne jng jnge jnl jnle jno jnp jns "
     "jnz jo jp jpe jpo js jz macro proc ret sBegin sEnd struc"},
    {ColourStyle::Keyword,
     "ah al ax bh bl bp bx ch cl cs cx dh di dl ds dx eax ebp ebx ecx edi eds edx eip es esi fs gs "
     "ip si sp ss const createSeg enter extrn far int leave near"},
};
constexpr StyleWords kJavaKeywords[] = {
    {ColourStyle::Delimiter, kBrackets},
    {ColourStyle::Control,
     "break case catch class continue default do else finally for goto if interface new return "
     "switch throw try while"},
    {ColourStyle::Boolean, "boolean false FALSE TRUE true"},
    {ColourStyle::Special, "synchronized"},
    {ColourStyle::NullValue, "null"},
    {ColourStyle::Keyword,
     "abstract byte char const double extends final float implements import instanceof int long "
     "native package private protected public short static super this throws transient void "
     "volatile"},
};
constexpr StyleWords kResourceKeywords[] = {
    {ColourStyle::Delimiter, kBrackets},
    {ColourStyle::Boolean, "FALSE TRUE"},
    {ColourStyle::Control,
     "if ifdef ifndef endif elif else undef DIALOG DIALOGEX MENU MENUEX STRINGTABLE BEGIN END"},
    {ColourStyle::Special, "PRELOAD LOADONCALL FIXED MOVEABLE DISCARDABLE PURE IMPURE"},
    {ColourStyle::Keyword,
     "include include define ACCELERATORS AUTO3STATE AUTOCHECKBOX AUTORADIOBUTTON BITMAP BLOCK "
     "CAPTION CHARACTERISTICS CHECKBOX CLASS COMBOBOX CONTROL CTEXT CURSOR DEFPUSHBUTTON EDITTEXT "
     "EXSTYLE FONT GROUPBOX ICON LANGAUGE LISTBOX LTEXT MENUITEM MESSAGETABLE POPUP PUSHBOX "
     "PUSHBUTTON RADIOBUTTON RCDATA RTEXT SCROLLBAR STATE3 STYLE VALUE VERSION VERSIONINFO"},
};
// LINK appears in Control and again in Keyword; because Control comes first, the built-in table
// keeps Control.
constexpr StyleWords kHtmlKeywords[] = {
    {ColourStyle::Delimiter, "( ) { } [ ] , ; < >"},
    {ColourStyle::Control,
     "TITLE HTML A APPLET ADDRESS BODY BR DIR LI DL DT DD H1 H2 H3 H4 H5 H6 HEAD HR IMG LINK MENU "
     "OL P PRE TABLE TR TD TH CAPTION WBR FORM INPUT SELECT"},
    {ColourStyle::Special, "HREF"},
    {ColourStyle::Keyword,
     "NAME REV REF B BASE BASEFONT BLINK BLOCKQUOTE BACKGROUND BGCOLOR TEXT LINK VLINK ALINK CLEAR "
     "CENTER CITE CODE DFN EM FONT SIZE ALIGN I SRC ALT ISMAP BORDER HSPACE VSPACE WIDTH HEIGHT "
     "ISINDEX KBD LISTING NOBR TYPE SAMP STRIKE STRONG CELLSPACING CELLPADDING COLSPAN ROWSPAN "
     "NOWRAP TT U VAR XMP ACTION METHOD OPTION TEXTAREA ROWS COLS MULTIPLE"},
};

// Calls fn with each maximal run of non-blank bytes, and only the space byte separates. Repeated,
// leading or trailing blanks give no empty words: " a  bc" calls fn with "a" and then "bc".
template <typename Fn>
void ForEachWord(std::string_view text, Fn&& fn) {
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) fn(text.substr(start, i - start));
  }
}

// The views point into constexpr text that lives for the whole program, so they never dangle. The
// sort is what lets IsReservedName use binary_search.
std::vector<std::string_view> SortedWords(std::string_view text) {
  std::vector<std::string_view> words;
  ForEachWord(text, [&](std::string_view w) { words.push_back(w); });
  std::sort(words.begin(), words.end());  // string_view compares as unsigned bytes
  return words;
}

// None and SearchResults are never assigned, so their lists stay empty.
struct ReservedLists {
  std::array<std::vector<std::string_view>, kLanguageCount> lists;
  ReservedLists() {
    lists[static_cast<int>(Language::C)] = SortedWords(kCReserved);
    // C++ uses the same word list as C.
    lists[static_cast<int>(Language::Cpp)] = SortedWords(kCReserved);
    lists[static_cast<int>(Language::Assembly)] = SortedWords(kAsmReserved);
    lists[static_cast<int>(Language::EditorMacro)] = SortedWords(kMacroReserved);
    lists[static_cast<int>(Language::ResourceFile)] = SortedWords(kResourceReserved);
    lists[static_cast<int>(Language::Java)] = SortedWords(kJavaReserved);
    lists[static_cast<int>(Language::Html)] = SortedWords(kHtmlReserved);
  }
};

// A function-local static, built on the first call; C++ makes that initialization thread-safe.
const ReservedLists& Reserved() {
  static const ReservedLists lists;
  return lists;
}

// Upper-cases ASCII only: 'q' (113) becomes 'Q' (81), and every byte outside 'a'..'z', including
// 0x80 and above, is returned unchanged.
unsigned char Upper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

// Words of different lengths never match; equal-length words are compared byte by byte after
// Upper, so "Begin" equals "BEGIN".
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(static_cast<unsigned char>(a[i])) != Upper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

int Index(Language language) {
  return static_cast<int>(language);
}
// Guards array indexing against enum values outside 0..8 that a cast could produce.
bool Valid(Language language) {
  return Index(language) >= 0 && Index(language) < kLanguageCount;
}

// C and C++ share one group array. None and SearchResults fall to default and get an empty span,
// which leaves their built-in tables empty.
std::span<const StyleWords> KeywordSource(Language language) {
  switch (language) {
    case Language::C:
    case Language::Cpp:
      return kCKeywords;
    case Language::Assembly:
      return kAsmKeywords;
    case Language::EditorMacro:
      return kMacroKeywords;
    case Language::ResourceFile:
      return kResourceKeywords;
    case Language::Java:
      return kJavaKeywords;
    case Language::Html:
      return kHtmlKeywords;
    default:
      return {};
  }
}

// Null until Tables() first runs, and null again after ResetKeywordTables.
std::unique_ptr<std::array<KeywordTable, kLanguageCount>>& CurrentTables() {
  static std::unique_ptr<std::array<KeywordTable, kLanguageCount>> tables;
  return tables;
}

// When no array exists, builds every language's table from the built-in lists, so the first lookup
// after start-up or a reset pays that cost. References into the array stay valid until
// ResetKeywordTables frees it.
std::array<KeywordTable, kLanguageCount>& Tables() {
  auto& tables = CurrentTables();
  if (!tables) {
    tables = std::make_unique<std::array<KeywordTable, kLanguageCount>>();
    for (int i = 0; i < kLanguageCount; ++i)
      (*tables)[i] = BuiltInKeywordTable(static_cast<Language>(i));
  }
  return *tables;
}

}  // namespace

// An out-of-range value gives an empty view instead of reading past the array.
std::string_view LanguageName(Language language) {
  return Valid(language) ? kLanguageNames[Index(language)] : std::string_view();
}

// Converts by range only: 8 gives Html, while 9 or -1 give nullopt.
std::optional<Language> LanguageFromInt(int32_t value) {
  if (value < 0 || value >= kLanguageCount) return std::nullopt;
  return static_cast<Language>(value);
}

std::string_view ColourStyleName(ColourStyle style) {
  const auto i = static_cast<std::size_t>(style);
  return i < kStyleNames.size() ? kStyleNames[i] : std::string_view();
}

// Scans the 17 names ignoring case, so "api 1" gives Api1.
std::optional<ColourStyle> ColourStyleFromName(std::string_view name) {
  for (std::size_t i = 0; i < kStyleNames.size(); ++i) {
    if (EqualIgnoringCase(kStyleNames[i], name)) return static_cast<ColourStyle>(i);
  }
  return std::nullopt;
}

// The span views a vector inside the static ReservedLists, so it stays valid for the rest of the
// program.
std::span<const std::string_view> ReservedWords(Language language) {
  if (!Valid(language)) return {};
  return Reserved().lists[Index(language)];
}

// The first-byte test runs before any lookup. In C "while" is reserved but "WORD" is not; in
// Resource File "dialog" is reserved because it matches DIALOG when case is ignored.
bool IsReservedName(Language language, std::string_view name) {
  if (name.empty() || name[0] < 'a' || name[0] > 'z') return false;
  const std::span<const std::string_view> words = ReservedWords(language);
  // The byte-ordered sort cannot serve a case-ignoring comparison, so Resource File is scanned
  // linearly.
  if (language == Language::ResourceFile) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view w) { return EqualIgnoringCase(w, name); });
  }
  // Exact byte comparison over the sorted list.
  return std::binary_search(words.begin(), words.end(), name);
}

// --- KeywordTable ---

KeywordTable::KeywordTable(bool ignoreCase) : ignoreCase_(ignoreCase) {
  // -1 marks an empty bucket; Lookup stops its chain walk at any negative index.
  heads_.fill(-1);
}

// A polynomial hash with multiplier 31, wrapping in 32 bits and reduced mod 101. A case-ignoring
// table upper-cases each byte first, so words that Same treats as equal land in the same bucket:
// "ab" and "AB" both give 65*31+66 = 2081, which is bucket 61.
std::size_t KeywordTable::Bucket(std::string_view word) const {
  uint32_t h = 0;
  for (char ch : word) {
    auto c = static_cast<unsigned char>(ch);
    if (ignoreCase_) c = Upper(c);
    h = h * 31 + c;
  }
  return h % kBuckets;
}

bool KeywordTable::Same(std::string_view a, std::string_view b) const {
  return ignoreCase_ ? EqualIgnoringCase(a, b) : a == b;
}

// Follows the word's bucket from heads_ through next_ and returns the first entry index that Same
// accepts.
int32_t KeywordTable::Lookup(std::string_view word) const {
  for (int32_t i = heads_[Bucket(word)]; i >= 0; i = next_[i]) {
    if (Same(entries_[i].word, word)) return i;
  }
  return -1;
}

// A word already present is refused, so the first style given to a word is the one kept.
bool KeywordTable::Add(std::string_view word, ColourStyle style) {
  if (Lookup(word) >= 0) return false;
  const std::size_t bucket = Bucket(word);
  entries_.push_back({std::string(word), style});
  // The new entry goes to the head of its bucket's chain; next_ stays parallel to entries_ and the
  // same length.
  next_.push_back(heads_[bucket]);
  heads_[bucket] = static_cast<int32_t>(entries_.size() - 1);
  return true;
}

void KeywordTable::Set(std::string_view word, ColourStyle style) {
  const int32_t i = Lookup(word);
  if (i >= 0) {
    entries_[i].style = style;
  } else {
    Add(word, style);
  }
}

bool KeywordTable::Remove(std::string_view word) {
  const int32_t i = Lookup(word);
  if (i < 0) return false;
  // Erasing shifts the index of every later entry, which would leave heads_ and next_ pointing at
  // the wrong entries, so every chain is rebuilt.
  entries_.erase(entries_.begin() + i);
  Rehash();
  return true;
}

// Rebuilds all chains from entries_ in order, so within a bucket later entries come first, the
// same layout a run of Add calls produces.
void KeywordTable::Rehash() {
  heads_.fill(-1);
  next_.assign(entries_.size(), -1);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const std::size_t bucket = Bucket(entries_[i].word);
    next_[i] = heads_[bucket];
    heads_[bucket] = static_cast<int32_t>(i);
  }
}

std::optional<ColourStyle> KeywordTable::Find(std::string_view word) const {
  const int32_t i = Lookup(word);
  if (i < 0) return std::nullopt;
  return entries_[i].style;
}

// Only C, C++ and Java are case-sensitive. None and SearchResults count as ignoring case but have
// no built-in words.
bool KeywordsIgnoreCase(Language language) {
  return language != Language::C && language != Language::Cpp && language != Language::Java;
}

// Entries come group by group and word by word in listed order, duplicates kept; the first-wins
// rule in Add later acts on this order.
std::vector<KeywordEntry> BuiltInKeywordEntries(Language language) {
  std::vector<KeywordEntry> entries;
  for (const StyleWords& group : KeywordSource(language)) {
    ForEachWord(group.words, [&](std::string_view w) {
      entries.push_back({std::string(w), group.style});
    });
  }
  return entries;
}

KeywordTable BuiltInKeywordTable(Language language) {
  KeywordTable table(KeywordsIgnoreCase(language));
  // Add drops repeated words, keeping the style from the earliest group.
  for (const KeywordEntry& e : BuiltInKeywordEntries(language)) table.Add(e.word, e.style);
  return table;
}

std::optional<ColourStyle> KeywordStyle(Language language, std::string_view word) {
  // An invalid language finds nothing; a valid one builds the current tables on first use.
  if (!Valid(language)) return std::nullopt;
  return Tables()[Index(language)].Find(word);
}

const KeywordTable& CurrentKeywordTable(Language language) {
  static const KeywordTable empty;
  // An invalid language gets a static empty, case-sensitive table, so the caller always receives a
  // live reference.
  return Valid(language) ? Tables()[Index(language)] : empty;
}

void SetKeywordTable(Language language, const KeywordTable& table) {
  if (!Valid(language)) return;
  // The table is rebuilt under the language's case rule, not its own. Under a case-ignoring rule,
  // entries that differ only in case collapse to the first: "Foo" followed by "FOO" leaves just
  // "Foo".
  KeywordTable copy(KeywordsIgnoreCase(language));
  for (const KeywordEntry& e : table.Entries()) copy.Add(e.word, e.style);
  // Assigns into the existing array element, so references obtained earlier from
  // CurrentKeywordTable see the new content.
  Tables()[Index(language)] = std::move(copy);
}

void ResetKeywordTables() {
  // Frees the array, and the next lookup rebuilds the built-in tables; references returned earlier
  // by CurrentKeywordTable no longer refer to a live table.
  CurrentTables().reset();
}

}  // namespace codalith
