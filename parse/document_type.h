#pragma once
// Document types: the per-type options record, the default table and the choice of a type for a
// file name. The table keeps its four parts (options record, name, file filter, custom pattern)
// and the font descriptions together in one entry per type; type 0 is Default and always exists.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parse/language.h"

namespace codalith {

// Option bits of DocumentOptions::flags.
inline constexpr uint32_t kDocWordWrap = 1u << 0;
inline constexpr uint32_t kDocAutoIndent = 1u << 1;
inline constexpr uint32_t kDocExpandTabs = 1u << 2;
inline constexpr uint32_t kDocEnterNewLine = 1u << 3;
inline constexpr uint32_t kDocStatusBarShift =
    4;  // 0 "Line, Col, Symbol", 1 "Line, Col, Char, Byte"
inline constexpr uint32_t kDocStatusBarMask = 3u << kDocStatusBarShift;
inline constexpr uint32_t kDocSameAsDefault = 1u << 6;  // Make options same as Default type
inline constexpr uint32_t kDocNotInProjects = 1u
                                              << 7;  // inverse of "Include when adding to projects"
inline constexpr uint32_t kDocEmulateScreenFonts = 1u << 9;
inline constexpr uint32_t kDocFixedPitch = 1u << 10;  // Lay out as Fixed-Pitch
inline constexpr uint32_t kDocBuiltIn = 1u << 11;  // Default, Custom Command Output, Search Results
inline constexpr uint32_t kDocVisibleTabs = 1u << 12;

inline constexpr int32_t kMinTabWidth = 1;
inline constexpr int32_t kMaxTabWidth = 20;
inline constexpr int32_t kMinMarginWidth = 10;
inline constexpr int32_t kMaxMarginWidth = 2046;
inline constexpr std::size_t kMaxTypeNameLength = 39;
inline constexpr std::size_t kMaxFilterEntryLength = 255;

// The options record; stored as 48 bytes (PutDocumentOptions).
struct DocumentOptions {
  uint32_t flags = 0;
  int32_t tabWidth = 4;
  int32_t marginWidth = 80;
  int32_t reserved1[3] = {0, 0, 0};
  int32_t language = 0;       // a Language value, 0 = no stock parser
  int32_t customTagType = 0;  // 0 = no custom parser, else SymbolType + 1
  int32_t reserved2[4] = {0, 0, 0, 0};

  bool operator==(const DocumentOptions&) const = default;
};

inline constexpr std::size_t kDocumentOptionsSize = 48;
// Appends the 48 little-endian bytes of the record.
void PutDocumentOptions(const DocumentOptions& options, std::string& out);
// Reads a record from the first 48 bytes; nullopt when fewer are given.
std::optional<DocumentOptions> GetDocumentOptions(std::string_view bytes);

// Font descriptions in the user interface's own form; empty means the fixed-pitch stock font.
// The font handles made from them belong to the user interface.
struct DocumentFonts {
  std::string screen;
  std::string printer;
  bool operator==(const DocumentFonts&) const = default;
};

struct DocumentType {
  DocumentOptions options;
  std::string name;     // at most 39 bytes, unique without regard to letter case
  std::string filter;   // entries separated by blanks, tabs or ';'
  std::string pattern;  // custom tag pattern, one group; used when customTagType != 0
  DocumentFonts fonts;
};

// Splits a file filter into its entries (each cut to 255 bytes and of trailing '/').
std::vector<std::string_view> FilterEntries(std::string_view filter);

class DocumentTypeTable;
// The file types a file chooser offers: "All Files (*)", then "NAME (ENTRY ENTRY...)" for each
// document type that has a filter.
std::vector<std::string> ChooserFilters(const DocumentTypeTable& table);

class DocumentTypeTable {
 public:
  // The default table.
  DocumentTypeTable();

  void InitDefaults();
  std::size_t Count() const { return types_.size(); }

  // The type for a path: an entry equal to the base name (ignoring letter case) wins at once;
  // otherwise the first type with a matching wildcard entry; otherwise 0 (Default).
  int TypeForFile(std::string_view path) const;

  // Accessors; a type number out of range reads type 0.
  const DocumentType& Type(int type) const;
  const DocumentOptions& Record(int type) const { return Type(type).options; }
  const std::string& Name(int type) const { return Type(type).name; }
  const std::string& Filter(int type) const { return Type(type).filter; }
  const std::string& Pattern(int type) const { return Type(type).pattern; }
  const DocumentFonts& Fonts(int type) const { return Type(type).fonts; }
  Language LanguageOf(int type) const;
  int32_t CustomTagType(int type) const { return Record(type).customTagType; }
  bool IncludedInProjects(int type) const { return !(Record(type).flags & kDocNotInProjects); }
  // Editing, display and printing read options through this: the type's own record, or type 0's
  // when the type asks for the Default type's options. Parsing reads LanguageOf directly.
  const DocumentOptions& CurrentOptions(int type) const;

  // The type whose name equals the given one without regard to case, or -1.
  int FindByName(std::string_view name) const;
  // Stores the type: replaces the type of the same name, else appends. The name is cut to 39
  // bytes, tab and margin widths are clamped. Returns the type number; -1 for an empty name.
  int AddOrReplaceType(DocumentType type);
  // Removes a type; later types shift down by one. Type 0 cannot be removed.
  bool RemoveType(int type);

 private:
  std::vector<DocumentType> types_;
};

// Checks a custom tag pattern. groupCount compiles it and answers its number of groups, or
// nullopt when it does not compile. Returns the message to show, or nullopt when it is fine:
// "Parse pattern is not valid." or "Parse pattern must contain ONE group.".
std::optional<std::string_view> ValidateCustomPattern(
    std::string_view pattern,
    const std::function<std::optional<int>(std::string_view)>& groupCount);

}  // namespace codalith
