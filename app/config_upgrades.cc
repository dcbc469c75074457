// Upgrades of configuration files written by older versions of the program, applied to what
// was read before it is installed. Each condition names the first version that no longer
// needs the upgrade. Menu upgrades wait for the menus' owner: the menus section is carried as
// it was read.
#include <algorithm>
#include <cctype>

#include "base/key_code.h"

#include "app/config_store.h"
#include "core/key_table.h"
#include "platform/byte_order.h"

namespace codalith {
namespace {

// Binds `key` to `command` at the front when nothing in the list uses the key.
bool BindIfUnbound(std::vector<StoredKey>& keys, uint32_t key, uint32_t command) {
  // An existing binding of the key, to any command, keeps it: only an unused key gets the new
  // binding, inserted at the front with its third field value-initialized.
  for (const StoredKey& k : keys) {
    if (k.key == key) return false;
  }
  keys.insert(keys.begin(), StoredKey{command, key, {}});
  return true;
}

// Treats the record as 32-bit words read and written through the byte order helpers: `word` 13
// addresses bytes 52 to 55, so the record must hold at least 56 bytes. True only when a bit was
// newly set.
template <std::size_t N>
bool SetWordBits(std::array<uint8_t, N>& record, std::size_t word, uint32_t bits) {
  const uint32_t before = LoadU32(record.data() + 4 * word);
  StoreU32(record.data() + 4 * word, before | bits);
  return (before | bits) != before;
}

// Sets `on` and then clears `off`, so a bit in both ends up clear. For example, 0x00800000 with on
// 0x01400000 and off 0x00800000 becomes 0x01400000 and returns true.
bool SetBits(uint32_t& word, uint32_t on, uint32_t off = 0) {
  const uint32_t before = word;
  word = (word | on) & ~off;
  return word != before;
}

// Names match without regard to case, lengths compared first, and the filter is not compared. A
// new type gets tab width 4 and margin width 80.
bool AddTypeIfMissing(std::vector<DocumentType>& types, const char* name, const char* filter,
                      Language language, uint32_t flags) {
  for (const DocumentType& t : types) {
    if (t.name.size() == std::char_traits<char>::length(name) &&
        std::equal(t.name.begin(), t.name.end(), name,
                   [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
      return false;
  }
  DocumentType t;
  t.name = name;
  t.filter = filter;
  t.options.language = static_cast<int32_t>(language);
  t.options.tabWidth = 4;
  t.options.marginWidth = 80;
  t.options.flags = flags;
  types.push_back(std::move(t));
  return true;
}

}  // namespace

// Each group runs only when its section was read, so an upgrade never alters settings the load is
// not replacing. Versions compare as plain unsigned integers.
bool UpgradeConfiguration(ConfigSnapshot& s, uint32_t loaded, uint32_t v) {
  using namespace config_mask;
  bool changed = false;
  if (loaded & kDisplay) {
    DisplayOptions& d = s.display;
    if (v < 0x02000012) changed |= SetWordBits(s.clipWindow, 13, 0x2 | 0x4);
    if (v < 0x02000014) changed |= SetWordBits(s.contextWindow, 13, 0x8);
    if (v < 0x02000023) changed |= SetBits(d.word, display::kSmoothScrolling);
    // Copies three old colour slots into styles 0, 7 and 4 and counts as a change without
    // comparing the old and new values.
    if (v < 0x0200002F) {
      s.styles[0].colour = d.oldColours[0];
      s.styles[7].colour = d.oldColours[1];
      s.styles[4].colour = d.oldColours[2];
      changed = true;
    }
    if (v < 0x02000031) changed |= SetBits(d.word, display::kBookMarks);
    if (v < 0x020A0008) changed |= SetBits(d.word, display::kTileSourceLinks);
    // Counts as a change only when either character was not already '1'.
    if (v < 0x020A0009 && (d.spaceWidthChar != '1' || d.delimWidthChar != '1')) {
      d.spaceWidthChar = d.delimWidthChar = '1';
      changed = true;
    }
  }
  if (loaded & kGeneral) {
    uint32_t& g = s.general.word;
    if (v < 0x0200001B) changed |= SetBits(g, (1u << 22) | (1u << 24), 1u << 23);
    if (v < 0x0200002D) changed |= SetBits(g, 1u << 26);
  }
  if (loaded & kSearch) {
    if (v < 0x0200000B) changed |= SetBits(s.search.flags, 0, 1u << 16);
    if (v < 0x020A0001) changed |= SetBits(s.search.flags, 0, 1u << 20);
  }
  if (loaded & kKeys) {
    std::vector<StoredKey>& k = s.keys;
    // Key codes pass through NormalizeKey first so they compare equal to the stored keys.
    if (v < 0x02000010) changed |= BindIfUnbound(k, NormalizeKey(0x0427), 347);
    if (v < 0x02000018) {
      // Each key in a pair is bound on its own, so one already in use does not stop the other.
      for (uint32_t key : {0x8322u, 0xC322u}) changed |= BindIfUnbound(k, NormalizeKey(key), 361);
      for (uint32_t key : {0x8321u, 0xC321u}) changed |= BindIfUnbound(k, NormalizeKey(key), 362);
    }
    if (v < 0x0200001D) {
      for (uint32_t key : {0x8324u, 0xC324u}) changed |= BindIfUnbound(k, NormalizeKey(key), 253);
      for (uint32_t key : {0x8323u, 0xC323u}) changed |= BindIfUnbound(k, NormalizeKey(key), 254);
    }
    if (v < 0x02000023) changed |= BindIfUnbound(k, NormalizeKey(0x0820), 373);
    if (v < 0x020A0003) changed |= BindIfUnbound(k, NormalizeKey(0x0445), 411);
  }
  // Document types are upgraded whether they were loaded to replace or to merge.
  if (loaded & (kDocTypesReplace | kDocTypesMerge)) {
    if (v < 0x02000028)
      changed |= AddTypeIfMissing(s.docTypes, "Java Source File", "*.java;*.jav", Language::Java,
                                  kDocAutoIndent | kDocEnterNewLine | kDocFixedPitch);
    if (v < 0x020A0004)
      changed |= AddTypeIfMissing(s.docTypes, "HTML File", "*.html;*.htm", Language::Html,
                                  kDocEnterNewLine);
  }
  return changed;
}

}  // namespace codalith
