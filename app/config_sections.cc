/*
 * Converts the option records to the byte form of each configuration section and back, and
 * assembles or takes apart a whole configuration. SerializeConfiguration first checks lengths that
 * cannot be stored, then lets BuildConfigFile pull each section chosen by the mask from a
 * callback. ParseConfiguration reads the sections of a ConfigImage produced by ReadConfigImage
 * into a ConfigSnapshot and reports in `loaded` which ones it took. Each single-section Parse
 * helper writes its output only after the whole section has been validated. The language section
 * holds absolute file offsets, so it is built and read with the section's own start.
 */
#include "app/config_sections.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/format.h"
#include "base/stringlist.h"
#include "platform/byte_order.h"

namespace codalith {
namespace {

// A cursor over a section's bytes that never reads past them.
class SectionReader {
 public:
  // at_ never exceeds bytes_.size(), so the subtractions below cannot wrap. U32 and Counted leave
  // the cursor in place on failure; Block may already have consumed its length word.
  explicit SectionReader(std::string_view bytes) : bytes_(bytes) {}
  bool U32(uint32_t& v) {
    if (bytes_.size() - at_ < 4) return false;
    v = LoadU32At(bytes_, at_);
    at_ += 4;
    return true;
  }
  // Example: bytes 03 'a' 'b' 'c' give "abc" and advance the cursor by 4, while a length byte of 5
  // with only three characters left fails.
  bool Counted(std::string& s) {
    if (at_ >= bytes_.size()) return false;
    const std::size_t n = static_cast<uint8_t>(bytes_[at_]);
    if (bytes_.size() - at_ - 1 < n) return false;
    s.assign(bytes_.substr(at_ + 1, n));
    at_ += 1 + n;
    return true;
  }
  // Reads a 32-bit length followed by that many bytes; the view points into the section rather
  // than holding a copy.
  bool Block(std::string_view& out) {
    uint32_t n = 0;
    if (!U32(n) || bytes_.size() - at_ < n) return false;
    out = bytes_.substr(at_, n);
    at_ += n;
    return true;
  }
  // The string list reports how many bytes its file form used, and the cursor moves past exactly
  // those bytes.
  bool List(StringList& list) {
    std::size_t used = 0;
    if (list.ReadFileForm(bytes_.substr(at_), &used) != StringListReadStatus::Ok) return false;
    at_ += used;
    return true;
  }
  std::size_t at() const { return at_; }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// A counted string: a length byte and the characters. Longer text cannot be stored.
bool AppendCounted(std::string& out, std::string_view text) {
  // Text over kMaxShortStringLength is refused and nothing is appended. SerializeGeneral and
  // SerializeKeys ignore this result, so SerializeConfiguration checks those lengths first.
  if (text.size() > kMaxShortStringLength) return false;
  out.push_back(static_cast<char>(text.size()));
  out.append(text);
  return true;
}

// Only user commands in this range carry a stored name after the key pairs.
bool IsStoredUserCommand(uint32_t command) {
  return command >= kFirstUserCommandNumber && command <= kLastStoredUserCommand;
}

void SetWhy(std::string* why, std::string text) {
  if (why) *why = std::move(text);
}

// Builds one string list from plain strings, each with tag 0, and returns its file form. It
// returns nullopt for too many strings, for any string over kMaxShortStringLength, or when the
// list cannot be created or written. The size estimate counts each string plus one byte.
std::optional<std::string> ListFileForm(const std::vector<std::string>& strings) {
  std::size_t bytes = 0;
  for (const std::string& s : strings) bytes += std::min(s.size(), kMaxShortStringLength) + 1;
  if (strings.size() > kStringListMaxCapacity) return std::nullopt;
  std::optional<StringList> list = StringList::Create(bytes, strings.size(), 0, false);
  if (!list) return std::nullopt;
  for (const std::string& s : strings) {
    if (s.size() > kMaxShortStringLength || !list->Append(s, 0)) return std::nullopt;
  }
  std::vector<uint8_t> form;
  if (!list->AppendFileForm(form)) return std::nullopt;
  return std::string(form.begin(), form.end());
}

}  // namespace

// Indexed by the in-memory bit of the general word. Each entry is the bit that bit occupies in the
// file word, and -1 marks a bit that is not stored. No entry equals kBackupFileBit, which holds
// the separate backups flag.
const std::array<int8_t, 32> kGeneralFileBits = {
    22, 0,  -1, 1,  2,  3,  12, 13, 4,  5,  6,  7,  8,  9,  10, -1,
    17, 18, 19, 20, 21, -1, 24, 25, 26, 27, 14, -1, -1, -1, -1, -1,
};
constexpr int kBackupFileBit = 16;

// Example: if entry 5 held 9, a word with bit 5 set would give a file word with bit 9 set; bits
// marked -1 are dropped.
uint32_t GeneralWordToFile(uint32_t word) {
  uint32_t file = 0;
  for (int bit = 0; bit < 32; ++bit) {
    if (kGeneralFileBits[bit] >= 0 && (word >> bit & 1)) file |= 1u << kGeneralFileBits[bit];
  }
  return file;
}

// Starts from `keep`, so unmapped in-memory bits keep their current values while every mapped bit
// is set or cleared from the file word.
uint32_t GeneralWordFromFile(uint32_t fileWord, uint32_t keep) {
  uint32_t word = keep;
  for (int bit = 0; bit < 32; ++bit) {
    if (kGeneralFileBits[bit] < 0) continue;
    if (fileWord >> kGeneralFileBits[bit] & 1)
      word |= 1u << bit;
    else
      word &= ~(1u << bit);
  }
  return word;
}

// --- display ----------------------------------------------------------------------------

std::string SerializeDisplay(const DisplayOptions& d) {
  // Writes the word, background, three old colours, two width characters, then the spare bytes,
  // matching the offsets ParseDisplay reads.
  std::string out;
  AppendU32(out, d.word);
  AppendU32(out, d.background);
  for (uint32_t c : d.oldColours) AppendU32(out, c);
  out.push_back(d.spaceWidthChar);
  out.push_back(d.delimWidthChar);
  out.append(reinterpret_cast<const char*>(d.spare.data()), d.spare.size());
  return out;
}

bool ParseDisplay(std::string_view b, DisplayOptions& out) {
  // Only a record of exactly kDisplayRecordSize is read; otherwise `out` is left untouched.
  if (b.size() != kDisplayRecordSize) return false;
  DisplayOptions d;
  d.word = LoadU32At(b, 0);
  d.background = LoadU32At(b, 4);
  for (std::size_t i = 0; i < 3; ++i) d.oldColours[i] = LoadU32At(b, 8 + 4 * i);
  d.spaceWidthChar = b[20];
  d.delimWidthChar = b[21];
  std::memcpy(d.spare.data(), b.data() + 22, d.spare.size());
  out = d;
  return true;
}

// --- general ----------------------------------------------------------------------------

std::string SerializeGeneral(const GeneralOptions& g, uint32_t spareWord) {
  std::string out;
  // The backups flag is not part of the word; it is merged into the file word at kBackupFileBit.
  uint32_t file = GeneralWordToFile(g.word);
  if (g.backups) file |= 1u << kBackupFileBit;
  AppendU32(out, file);
  AppendU32(out, spareWord);
  AppendU32(out, g.syncIntervalMinutes);
  AppendU32(out, g.checkpointSeconds);
  AppendU32(out, g.undoLevelLimit);
  // The five words are zero-padded to kGeneralRecordSize, and the counted path follows the fixed
  // record.
  out.append(kGeneralRecordSize - out.size(), '\0');
  // The caller has checked the path's length (SerializeConfiguration).
  AppendCounted(out, g.projectSymbolPath);
  return out;
}

bool ParseGeneral(std::string_view b, GeneralOptions& out, uint32_t& spareWord) {
  if (b.size() < kGeneralRecordSize) return false;
  // The path is read first, so a truncated or overlong length byte fails before anything changes;
  // bytes after the path are ignored.
  SectionReader r(b.substr(kGeneralRecordSize));
  std::string path;
  if (!r.Counted(path)) return false;
  // Starts from the current options, so fields and word bits that the file does not hold keep
  // their values.
  GeneralOptions g = out;
  const uint32_t file = LoadU32At(b, 0);
  g.word = GeneralWordFromFile(file, out.word);
  g.backups = (file >> kBackupFileBit) & 1;
  spareWord = LoadU32At(b, 4);
  g.syncIntervalMinutes = LoadU32At(b, 8);
  // A stored checkpoint interval of 0 is raised to 1.
  g.checkpointSeconds = std::max<uint32_t>(LoadU32At(b, 12), 1);
  g.undoLevelLimit = LoadU32At(b, 16);
  g.projectSymbolPath = std::move(path);
  out = std::move(g);
  return true;
}

// --- keys -------------------------------------------------------------------------------

std::string SerializeKeys(const std::vector<StoredKey>& keys) {
  // Layout: the count, then count pairs of (command, key), then the names of stored user commands
  // only, in the same order as their pairs.
  std::string out;
  AppendU32(out, static_cast<uint32_t>(keys.size()));
  for (const StoredKey& k : keys) {
    AppendU32(out, k.command);
    AppendU32(out, k.key);
  }
  for (const StoredKey& k : keys) {
    if (IsStoredUserCommand(k.command)) AppendCounted(out, k.name);
  }
  return out;
}

bool ParseKeys(std::string_view b, std::vector<StoredKey>& out) {
  SectionReader r(b);
  uint32_t n = 0;
  // The size check guarantees 8 bytes for each pair, so the unchecked reads below cannot fail.
  // b.size() - 4 cannot wrap because the count itself was read. Example: n = 3 needs at least 28
  // bytes.
  if (!r.U32(n) || n > kMaxStoredKeys || (b.size() - 4) / 8 < n) return false;
  std::vector<StoredKey> keys(n);
  for (StoredKey& k : keys) {
    r.U32(k.command);
    r.U32(k.key);
  }
  for (StoredKey& k : keys) {
    // A missing name for any user-command pair fails the whole section.
    if (IsStoredUserCommand(k.command) && !r.Counted(k.name)) return false;
  }
  out = std::move(keys);
  return true;
}

// --- project report ---------------------------------------------------------------------

std::string SerializeReport(const ReportOptions& o) {
  std::string out;
  // Flags are stored as all-ones or zero words; ParseReport treats any nonzero word as set.
  auto flag = [&out](bool on) { AppendU32(out, on ? 0xFFFFFFFFu : 0u); };
  flag(o.size);
  flag(o.lineCount);
  flag(o.objSize);
  flag(o.date);
  flag(o.normalizeNames);
  flag(o.lineNumbers);
  flag(o.sortByName);
  flag(o.includeSymbols);
  // The criteria word sits between the eighth flag and the last one, at byte 32.
  AppendU32(out, o.criteria);
  flag(o.parameters);
  return out;
}

bool ParseReport(std::string_view b, ReportOptions& out) {
  if (b.size() != kProjectReportSize) return false;
  // Reads by word index, so index 8 is skipped among the flags and read as criteria instead.
  auto on = [&b](std::size_t word) { return LoadU32At(b, 4 * word) != 0; };
  ReportOptions o;
  o.size = on(0);
  o.lineCount = on(1);
  o.objSize = on(2);
  o.date = on(3);
  o.normalizeNames = on(4);
  o.lineNumbers = on(5);
  o.sortByName = on(6);
  o.includeSymbols = on(7);
  o.criteria = LoadU32At(b, 32);
  o.parameters = on(9);
  out = o;
  return true;
}

// --- syntax styles ----------------------------------------------------------------------

std::string SerializeStyles(const SyntaxStyleTable& t) {
  std::string out;
  // Each style is its colour followed by its nine words, 40 bytes in all; ParseStyles reads them
  // back at 40 * i.
  for (const SyntaxStyle& s : t) {
    AppendU32(out, s.colour);
    for (uint32_t w : s.words) AppendU32(out, w);
  }
  return out;
}

bool ParseStyles(std::string_view b, SyntaxStyleTable& out) {
  // The whole table must be present at exactly kSyntaxStylesSize; `out` changes only on success.
  if (b.size() != kSyntaxStylesSize) return false;
  SyntaxStyleTable t{};
  for (std::size_t i = 0; i < t.size(); ++i) {
    t[i].colour = LoadU32At(b, 40 * i);
    for (std::size_t w = 0; w < 9; ++w) t[i].words[w] = LoadU32At(b, 40 * i + 4 + 4 * w);
  }
  out = t;
  return true;
}

// --- fonts ------------------------------------------------------------------------------
// The program's descriptions are "FAMILY,POINTS,PIXELS,HINT,WEIGHT,STYLE,UNDERLINE,STRIKE,...";
// the stored form keeps the face, the size in quarter points and the style bits.

std::string FontDescBytes(std::string_view description) {
  // Stored form: style bits at 0, size in quarter points at 2, face from 4. An empty description
  // stays all zeros.
  std::string out(kFontDescSize, '\0');
  if (description.empty()) return out;
  std::vector<std::string> f;
  // Splitting with i <= size yields an empty last field after a trailing comma, so "Face," gives
  // two fields; f always has at least one entry.
  for (std::size_t i = 0; i <= description.size();) {
    std::size_t j = description.find(',', i);
    if (j == std::string_view::npos) j = description.size();
    f.emplace_back(description.substr(i, j - i));
    i = j + 1;
  }
  if (f[0].empty()) return out;  // no face: the stock font, as an empty description
  // Missing fields count as 0, and atof turns text that is not a number into 0.
  auto number = [&f](std::size_t at) { return at < f.size() ? std::atof(f[at].c_str()) : 0.0; };
  uint16_t style = 0;
  // A WEIGHT of 600 or more becomes 0x1, a STYLE of 1 becomes 0x2, a nonzero STRIKE becomes 0x4
  // and a nonzero UNDERLINE becomes 0x8.
  if (number(4) >= 600) style |= 0x1;
  if (number(5) == 1) style |= 0x2;
  if (number(7) != 0) style |= 0x4;
  if (number(6) != 0) style |= 0x8;
  double points = number(1);
  if (!(points >= 0 && points <= 16000)) points = 0;  // also NaN

  StoreU16(out.data(), style);
  // The size is rounded to the nearest quarter point: 10.5 points store 42, and 10.6 points also
  // store 42.
  StoreU16(out.data() + 2, static_cast<uint16_t>(points * 4 + 0.5));
  const std::string& face = f[0];
  // At most 31 face bytes are copied into the zeroed buffer, so a NUL follows the face.
  std::memcpy(out.data() + 4, face.data(), std::min<std::size_t>(face.size(), 31));
  return out;
}

std::string FontDescriptionFromBytes(std::string_view b) {
  const std::string_view faceField = b.substr(4, 32);
  const std::string face(faceField.substr(0, faceField.find('\0')));
  // An empty face gives the empty description, the inverse of the stock-font case in
  // FontDescBytes.
  if (face.empty()) return {};
  const uint16_t style = LoadU16(b.data());
  const uint16_t quarters = LoadU16(b.data() + 2);
  // Converts quarter points back to text: 42 gives "10.50", 41 gives "10.25", 40 gives "10".
  std::string points = Format("%d", quarters / 4);
  if (quarters % 4) points += Format(".%d", (quarters % 4) * 25);
  // Weight comes back as 700 or 400, and the remaining fields are fixed values.
  return Format("%s,%s,-1,5,%d,%d,%d,%d,0,0,0,0,0,0,0,1", face, points, (style & 0x1) ? 700 : 400,
                (style & 0x2) ? 1 : 0, (style & 0x8) ? 1 : 0, (style & 0x4) ? 1 : 0);
}

// --- document types ---------------------------------------------------------------------

std::optional<std::string> SerializeDocumentTypes(const std::vector<DocumentType>& types) {
  std::vector<std::string> names, filters, patterns;
  std::string records, fonts;
  // Each type contributes one options record, three strings in parallel lists, and two font
  // descriptors, screen before printer.
  for (const DocumentType& t : types) {
    names.push_back(t.name);
    filters.push_back(t.filter);
    patterns.push_back(t.pattern);
    PutDocumentOptions(t.options, records);
    fonts += FontDescBytes(t.fonts.screen);
    fonts += FontDescBytes(t.fonts.printer);
  }
  // All three lists are built before any check, so the count limit and any list failure both end
  // in the same nullopt.
  std::optional<std::string> n = ListFileForm(names), f = ListFileForm(filters),
                             p = ListFileForm(patterns);
  if (!n || !f || !p || types.size() > kMaxStoredDocumentTypes) return std::nullopt;
  std::string out;
  // Layout: the count, the length and bytes of the records, the three lists, then the length and
  // bytes of the fonts.
  AppendU32(out, static_cast<uint32_t>(types.size()));
  AppendU32(out, static_cast<uint32_t>(records.size()));
  out += records;
  out += *n + *f + *p;
  AppendU32(out, static_cast<uint32_t>(fonts.size()));
  out += fonts;
  return out;
}

bool ParseDocumentTypes(std::string_view b, std::vector<DocumentType>& out) {
  SectionReader r(b);
  uint32_t n = 0;
  std::string_view records, fonts;
  StringList names, filters, patterns;
  // A section with no types is refused, as is a count above kMaxStoredDocumentTypes.
  if (!r.U32(n) || n == 0 || n > kMaxStoredDocumentTypes) return false;
  if (!r.Block(records) || records.size() != n * kDocumentOptionsSize) return false;
  if (!r.List(names) || !r.List(filters) || !r.List(patterns)) return false;
  // Each list must hold one entry per type, so that index i lines up across all three.
  if (names.Count() != n || filters.Count() != n || patterns.Count() != n) return false;
  if (!r.Block(fonts) || fonts.size() != n * 2 * kFontDescSize) return false;
  std::vector<DocumentType> types(n);
  for (uint32_t i = 0; i < n; ++i) {
    DocumentType& t = types[i];
    // 48 and 72 are the per-type strides in the records and fonts blocks, and the printer
    // descriptor lies 36 bytes after the screen one.
    std::optional<DocumentOptions> o = GetDocumentOptions(records.substr(i * 48, 48));
    if (!o) return false;
    t.options = *o;
    t.name = std::string(names.String(i));
    t.filter = std::string(filters.String(i));
    t.pattern = std::string(patterns.String(i));
    t.fonts.screen = FontDescriptionFromBytes(fonts.substr(i * 72, kFontDescSize));
    t.fonts.printer = FontDescriptionFromBytes(fonts.substr(i * 72 + 36, kFontDescSize));
    // A type without a name fails the whole section, leaving `out` unchanged.
    if (t.name.empty()) return false;
  }
  out = std::move(types);
  return true;
}

// --- language keywords ------------------------------------------------------------------

std::optional<std::string> SerializeLanguages(const std::vector<LanguageKeywords>& languages,
                                              uint32_t sectionOffset) {
  std::string out;
  // Each language is a header followed by its keyword list, and each word's style rides in its
  // list entry's tag.
  for (const LanguageKeywords& l : languages) {
    std::size_t bytes = 0;
    for (const KeywordEntry& e : l.words) bytes += e.word.size() + 1;
    if (l.words.size() > kStringListMaxCapacity) return std::nullopt;
    std::optional<StringList> list = StringList::Create(bytes, l.words.size(), 0, false);
    if (!list) return std::nullopt;
    for (const KeywordEntry& e : l.words) {
      if (e.word.size() > kMaxShortStringLength ||
          !list->Append(e.word, static_cast<int32_t>(e.style)))
        return std::nullopt;
    }
    std::vector<uint8_t> form;
    if (!list->AppendFileForm(form)) return std::nullopt;
    // Offsets are absolute within the file: the header sits at sectionOffset plus the bytes
    // written so far, the list follows right after the header, and `next` points just past the
    // list. Example: a section at 1000 whose first list takes 50 bytes gets data at 1000 +
    // kLanguageHeaderSize and next at 1050 + kLanguageHeaderSize.
    const uint64_t here = sectionOffset + out.size();
    const uint64_t data = here + kLanguageHeaderSize;
    const uint64_t next = data + form.size();
    // 64-bit arithmetic catches chains that would run past the 32-bit offset range.
    if (next > 0xFFFFFFFFu) return std::nullopt;
    std::string header(kLanguageHeaderSize, '\0');
    StoreU32(header.data(), static_cast<uint32_t>(l.language));
    StoreU32(header.data() + 8, static_cast<uint32_t>(next));
    StoreU32(header.data() + 12, static_cast<uint32_t>(data));
    out += header;
    out.append(form.begin(), form.end());
  }
  // A zeroed header ends the chain; ParseLanguages stops at its language value of 0.
  out.append(kLanguageHeaderSize, '\0');
  return out;
}

bool ParseLanguages(std::string_view b, uint32_t sectionOffset,
                    std::vector<LanguageKeywords>& out) {
  std::vector<LanguageKeywords> result;
  uint64_t at = 0;  // within the section
  // The guard bounds how many headers are read, at most kLanguageCount + 1.
  for (int guard = 0;; ++guard) {
    // The last clause keeps a header from being read past the end of the section.
    if (guard > kLanguageCount || b.size() < kLanguageHeaderSize ||
        at > b.size() - kLanguageHeaderSize)
      return false;
    const std::string_view h = b.substr(at, kLanguageHeaderSize);
    const uint32_t language = LoadU32At(h, 0);
    // Language 0 marks the end of the chain.
    if (language == 0) break;
    std::optional<Language> lang = LanguageFromInt(static_cast<int32_t>(language));
    if (!lang) return false;
    const uint64_t next = LoadU32At(h, 8), data = LoadU32At(h, 12);
    // Both must lie inside the section, after this header: the chain only moves forward.
    if (next < sectionOffset || data < sectionOffset) return false;
    const uint64_t nextAt = next - sectionOffset, dataAt = data - sectionOffset;
    // next must lie strictly ahead of this header and the data must start after it, so every step
    // moves forward.
    if (nextAt <= at || dataAt < at + kLanguageHeaderSize || dataAt > b.size()) return false;
    StringList list;
    // The list is read from dataAt up to the end of the section, and its own form decides how much
    // it uses.
    if (list.ReadFileForm(b.substr(dataAt)) != StringListReadStatus::Ok) return false;
    LanguageKeywords l;
    l.language = *lang;
    for (std::size_t i = 0; i < list.Count(); ++i) {
      const int32_t tag = list.Tag(i);
      // A tag outside the ColourStyle range fails the section.
      if (tag < 0 || tag >= kColourStyleCount) return false;
      l.words.push_back({std::string(list.String(i)), static_cast<ColourStyle>(tag)});
    }
    result.push_back(std::move(l));
    at = nextAt;
  }
  out = std::move(result);
  return true;
}

// --- whole files ------------------------------------------------------------------------

std::optional<std::string> SerializeConfiguration(const ConfigSnapshot& s, uint32_t mask,
                                                  std::string_view description, std::string* why) {
  // SerializeGeneral and SerializeKeys drop overlong strings without error, so these lengths are
  // checked before anything is built.
  if (s.general.projectSymbolPath.size() > kMaxShortStringLength) {
    SetWhy(why, Format("The project symbol path is longer than %d characters.",
                       static_cast<int>(kMaxShortStringLength)));
    return std::nullopt;
  }
  for (const StoredKey& k : s.keys) {
    if (IsStoredUserCommand(k.command) && k.name.size() > kMaxShortStringLength) {
      SetWhy(why, "A key is bound to a command whose name is too long to store.");
      return std::nullopt;
    }
  }
  std::optional<std::string> docTypes, languages;
  // Document types are built before the file, so a failure can stop the save with a reason.
  if (mask & config_mask::kDocTypesReplace) {
    docTypes = SerializeDocumentTypes(s.docTypes);
    if (!docTypes) {
      SetWhy(why, "The document types hold more entries than a configuration file can store.");
      return std::nullopt;
    }
  }
  // The language section can only be built inside the callback, because it needs its own offset; a
  // failure is recorded here and checked once the file is built.
  bool languagesFailed = false;
  std::string file = BuildConfigFile(
      description, [&](ConfigSection section, uint32_t offset) -> std::optional<std::string> {
        // Sections whose mask bit is clear are left out; the window and style sections follow
        // kDisplay.
        if (!(mask & SectionMaskBit(section))) return std::nullopt;
        auto raw = [](const auto& bytes) {
          return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        };
        switch (section) {
          case ConfigSection::Display:
            return SerializeDisplay(s.display);
          case ConfigSection::General:
            return SerializeGeneral(s.general, s.spareWord);
          case ConfigSection::Reserved:
            return std::string(kReservedSectionSize, '\0');
          case ConfigSection::Keys:
            return SerializeKeys(s.keys);
          case ConfigSection::Menus:
            // Menus, custom commands and page setup are stored as the snapshot holds them, and
            // nullopt leaves the section out.
            return s.menus;
          case ConfigSection::Search: {
            const auto bytes = SerializeSearchOptions(s.search);
            return raw(bytes);
          }
          case ConfigSection::CustomCommands:
            return s.customCommands;
          case ConfigSection::DocumentTypes:
            // Built before the file; the callback only hands it over.
            return docTypes;
          case ConfigSection::Languages: {
            std::optional<std::string> l = SerializeLanguages(s.languages, offset);
            if (!l) languagesFailed = true;
            return l;
          }
          case ConfigSection::Empty:
            // Never written, even when kEmpty is in the mask.
            return std::nullopt;
          case ConfigSection::ProjectReport:
            return SerializeReport(s.report);
          case ConfigSection::PageSetup:
            return s.pageSetup;
          case ConfigSection::ProjectWindow:
            return raw(s.projectWindow);
          case ConfigSection::ClipWindow:
            return raw(s.clipWindow);
          case ConfigSection::SymbolWindow:
            return raw(s.symbolWindow);
          case ConfigSection::ContextWindow:
            return raw(s.contextWindow);
          case ConfigSection::SyntaxStyles:
            return SerializeStyles(s.styles);
        }
        return std::nullopt;
      });
  if (languagesFailed) {
    SetWhy(why, "A keyword list holds more entries than a configuration file can store.");
    return std::nullopt;
  }
  return file;
}

namespace {

// Copies a section into a fixed-size record only when it exists with exactly N bytes.
template <std::size_t N>
bool CopyExact(const std::optional<std::string>& b, std::array<uint8_t, N>& out) {
  if (!b || b->size() != N) return false;
  std::memcpy(out.data(), b->data(), N);
  return true;
}

}  // namespace

bool ParseConfiguration(const ConfigImage& image, uint32_t mask, ConfigSnapshot& out,
                        uint32_t& loaded) {
  using namespace config_mask;
  const uint32_t v = image.version;
  auto present = [&image](ConfigSection s) -> const std::optional<std::string>& {
    return image[s];
  };
  // kEmpty is always reported as loaded, since that section carries nothing.
  loaded = kEmpty;
  // Sections with a wrong size are skipped quietly, while a malformed general, keys, language,
  // document type or page setup section fails the whole load. By then `out` may already hold the
  // sections read earlier.
  if (mask & kDisplay) {
    const auto& d = present(ConfigSection::Display);
    if (d && d->size() == kDisplayRecordSize) {
      ParseDisplay(*d, out.display);
      loaded |= kDisplay;
      // The window records and the style table come with the display record; each one that is
      // not in the file takes its default.
      if (!(v >= 0x02000004 && CopyExact(present(ConfigSection::ProjectWindow), out.projectWindow)))
        out.projectWindow = {};
      // Each window record is taken only from writers at or after the version given in its test;
      // an older or wrongly sized record is reset to its default.
      if (!(v >= 0x02000004 && CopyExact(present(ConfigSection::ClipWindow), out.clipWindow)))
        out.clipWindow = {};
      if (!(v >= 0x0200000C && CopyExact(present(ConfigSection::SymbolWindow), out.symbolWindow)))
        out.symbolWindow = {};
      if (!(v >= 0x0200000E && CopyExact(present(ConfigSection::ContextWindow), out.contextWindow)))
        out.contextWindow = {};
      // The style table also needs a writer at or after 0x02000030 and must parse; otherwise
      // DefaultSyntaxStyles replaces it.
      const auto& st = present(ConfigSection::SyntaxStyles);
      if (!(v >= 0x02000030 && st && ParseStyles(*st, out.styles)))
        out.styles = DefaultSyntaxStyles();
    }
  }
  if (mask & kGeneral) {
    if (const auto& g = present(ConfigSection::General)) {
      if (!ParseGeneral(*g, out.general, out.spareWord)) return false;
      loaded |= kGeneral;
    }
  }
  // The reserved section holds nothing to read, and it counts as loaded only when its size is
  // right.
  if ((mask & kReserved) && present(ConfigSection::Reserved) &&
      present(ConfigSection::Reserved)->size() == kReservedSectionSize)
    loaded |= kReserved;
  if (mask & kSearch) {
    const auto& s = present(ConfigSection::Search);
    if (s && s->size() == kSearchOptionsSize) {
      ParseSearchOptions(std::span(reinterpret_cast<const uint8_t*>(s->data()), s->size()),
                         out.search);
      loaded |= kSearch;
    }
  }
  if (mask & kProjectReport) {
    const auto& r = present(ConfigSection::ProjectReport);
    if (r && ParseReport(*r, out.report)) loaded |= kProjectReport;
  }
  if (mask & kKeys) {
    if (const auto& k = present(ConfigSection::Keys)) {
      if (!ParseKeys(*k, out.keys)) return false;
      loaded |= kKeys;
    }
  }
  // Menus are taken only from writers at or after 0x02000005 and are copied without parsing.
  if ((mask & kMenus) && v >= 0x02000005 && present(ConfigSection::Menus)) {
    out.menus = present(ConfigSection::Menus);
    loaded |= kMenus;
  }
  if ((mask & (kCustomReplace | kCustomMerge)) && present(ConfigSection::CustomCommands)) {
    out.customCommands = present(ConfigSection::CustomCommands);
    // loaded echoes whichever of Replace and Merge the caller asked for, and the bytes are copied
    // unparsed.
    loaded |= mask & (kCustomReplace | kCustomMerge);
  }
  if (mask & kLanguages) {
    if (const auto& l = present(ConfigSection::Languages)) {
      // The stored section offset turns the absolute offsets inside the chain back into positions
      // within the section.
      if (!ParseLanguages(*l, image.offsets[SectionIndex(ConfigSection::Languages)], out.languages))
        return false;
      loaded |= kLanguages;
    }
  }
  // As with custom commands, loaded reports the Replace or Merge bits the caller asked for.
  if (mask & (kDocTypesReplace | kDocTypesMerge)) {
    if (const auto& d = present(ConfigSection::DocumentTypes)) {
      if (!ParseDocumentTypes(*d, out.docTypes)) return false;
      loaded |= mask & (kDocTypesReplace | kDocTypesMerge);
    }
  }
  if ((mask & kPageSetup) && present(ConfigSection::PageSetup)) {
    const std::string& p = *present(ConfigSection::PageSetup);
    // A page setup shorter than kPageSetupSize fails the load, and a longer one keeps only its
    // first kPageSetupSize bytes.
    if (p.size() < kPageSetupSize) return false;
    out.pageSetup = p.substr(0, kPageSetupSize);
    loaded |= kPageSetup;
  }
  return true;
}

}  // namespace codalith
