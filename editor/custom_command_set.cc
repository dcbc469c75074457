/*
 * Keeps the table of custom commands as parallel per-record stores: runs_, patterns_ and flags_
 * indexed by record number, plus names_ kept sorted by CompareSymbolNames, whose tags point back
 * to record numbers. Find binary-searches the names and returns the tag, and Get gathers one
 * record by that index. Add, Change and Remove keep the stores in step, undoing partial work when
 * a store refuses. AppendSection and ReadSection turn the table into a counted block of fixed-size
 * flag records followed by the three string lists, and back.
 */
#include "editor/custom_command_set.h"

#include <algorithm>

#include "parse/symbol_type.h"
#include "platform/byte_order.h"

namespace codalith {
namespace {

// Writes v as four bytes with StoreU32, the form ReadSection reads back with LoadU32.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t b[4];
  StoreU32(b, v);
  out.insert(out.end(), b, b + 4);
}

// Also true for an empty name, since find_first_not_of on an empty view gives npos.
bool OnlyBlanks(std::string_view s) {
  return s.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

int CustomCommandSet::Find(std::string_view name) const {
  // The position is in names_, which is ordered by name; its tag is the record index that Get,
  // Change and Remove take.
  const StringList::SearchResult r = names_.BinarySearch(name, CompareSymbolNames);
  return r.found ? names_.Tag(r.position) : -1;
}

CustomCommand CustomCommandSet::Get(int index) const {
  CustomCommand c;
  // An out-of-range index yields a default CustomCommand rather than a failure.
  if (index < 0 || static_cast<size_t>(index) >= Count()) return c;
  // names_ is ordered by name, not by index, so the name is found through its tag.
  if (std::optional<size_t> at = names_.FindTag(index)) c.name = names_.String(*at);
  c.run = runs_.String(static_cast<size_t>(index));
  c.pattern = patterns_.String(static_cast<size_t>(index));
  c.flags = flags_[static_cast<size_t>(index)];
  return c;
}

std::vector<std::pair<std::string, int>> CustomCommandSet::NamesInOrder() const {
  std::vector<std::pair<std::string, int>> out;
  for (size_t i = 0; i < names_.Count(); ++i)
    out.emplace_back(std::string(names_.String(i)), names_.Tag(i));
  return out;
}

bool CustomCommandSet::Add(const CustomCommand& command) {
  // The new record takes the next index, Count(), and its name goes in at its sorted place tagged
  // with that index.
  const auto index = static_cast<int32_t>(Count());
  const StringList::SearchResult at = names_.BinarySearch(command.name, CompareSymbolNames);
  if (!names_.Insert(at.position, command.name, index)) return false;
  // Each failure removes what the earlier steps added, so all lists keep one entry per record.
  if (!runs_.Append(command.run, index)) {
    names_.Delete(at.position);
    return false;
  }
  if (!patterns_.Append(command.pattern, index)) {
    names_.Delete(at.position);
    runs_.Delete(runs_.Count() - 1);
    return false;
  }
  // Flag bits outside cc::kAllFlags are dropped, here as in Change and ReadSection.
  flags_.push_back(command.flags & cc::kAllFlags);
  return true;
}

bool CustomCommandSet::Change(int index, uint32_t flags, std::string_view run,
                              std::string_view pattern) {
  if (index < 0 || static_cast<size_t>(index) >= Count()) return false;
  const auto i = static_cast<size_t>(index);
  // The old run is kept so a failed pattern replace can put it back, leaving the record as it was.
  const std::string oldRun(runs_.String(i));
  if (!runs_.Replace(i, run)) return false;
  if (!patterns_.Replace(i, pattern)) {
    runs_.Replace(i, oldRun);
    return false;
  }
  flags_[i] = flags & cc::kAllFlags;
  return true;
}

void CustomCommandSet::Remove(int index) {
  if (index < 0 || static_cast<size_t>(index) >= Count()) return;
  const auto i = static_cast<size_t>(index);
  if (std::optional<size_t> at = names_.FindTag(index)) names_.Delete(*at);
  // Later records move down by one, so their name tags must follow: removing record 1 of 3 turns
  // tag 2 into 1.
  names_.AddToTags(index + 1, -1);
  runs_.Delete(i);
  patterns_.Delete(i);
  flags_.erase(flags_.begin() + index);
}

bool CustomCommandSet::Merge(const CustomCommandSet& other) {
  for (size_t i = 0; i < other.Count(); ++i) {
    const CustomCommand c = other.Get(static_cast<int>(i));
    const int here = Find(c.name);
    // A same-named record here is overwritten, any other is appended; on failure the records
    // already merged stay.
    if (!(here >= 0 ? Change(here, c.flags, c.run, c.pattern) : Add(c))) return false;
  }
  return true;
}

void CustomCommandSet::Tidy() {
  // Runs from the last index down, because Remove shifts later records down and a forward loop
  // would skip the one after each removal.
  for (int i = static_cast<int>(Count()) - 1; i >= 0; --i) {
    const CustomCommand c = Get(i);
    if (OnlyBlanks(c.name)) {
      Remove(i);
    } else if (!(c.flags & cc::kParseLinks) && !c.pattern.empty()) {
      patterns_.Replace(static_cast<size_t>(i), "");
    }
  }
}

void CustomCommandSet::Clear() {
  *this = CustomCommandSet();
}

void CustomCommandSet::InstallDefaults() {
  using namespace cc;
  Clear();
  // What a new user on this system reaches for: a terminal, the build of the file's folder,
  // a compile of the file with its messages as links, and a sort of the file into the text.
  const CustomCommand defaults[] = {
      {"Terminal", "x-terminal-emulator", "", kNotIconic},
      {"Make", "make -C %d", kCompilerLinkPattern,
       kNotIconic | kCaptureOutput | kParseLinks | kSaveFilesFirst},
      {"Compile File", "cc -c -o /dev/null %f", kCompilerLinkPattern,
       kNotIconic | kCaptureOutput | kParseLinks | kSaveFilesFirst | kPauseWhenDone},
      {"Sort", "sort <%f", "", kNotIconic | kCaptureOutput | kPasteOutput | kPauseWhenDone},
      {"File Manager", "xdg-open %d", "", kNotIconic},
  };
  for (const CustomCommand& c : defaults) Add(c);
}

bool CustomCommandSet::AppendSection(std::vector<uint8_t>& out) {
  // Tidies first, so blank-named records and patterns without kParseLinks are never written.
  Tidy();
  const size_t start = out.size();
  PutU32(out, static_cast<uint32_t>(Count()));
  PutU32(out, static_cast<uint32_t>(Count() * kCustomCommandRecordSize));
  // Each record is its flags in the first four bytes, then zero padding up to
  // kCustomCommandRecordSize.
  for (uint32_t f : flags_) {
    PutU32(out, f);
    out.insert(out.end(), kCustomCommandRecordSize - 4, 0);
  }
  if (names_.AppendFileForm(out) && runs_.AppendFileForm(out) && patterns_.AppendFileForm(out))
    return true;
  // Cuts out back to its old size, so a failure leaves no partial section.
  out.resize(start);
  return false;
}

bool CustomCommandSet::ReadSection(std::span<const uint8_t> bytes, size_t* consumed) {
  if (bytes.size() < 8) return false;
  const uint32_t count = LoadU32(bytes.data());
  const uint32_t blockSize = LoadU32(bytes.data() + 4);
  // Division avoids overflow: with a record size of 16, count 3 needs a blockSize of at least 48,
  // and the block must also fit after the 8-byte header.
  if (count > kStringListMaxCapacity || blockSize / kCustomCommandRecordSize < count ||
      blockSize > bytes.size() - 8)
    return false;
  // Parsed into a fresh set, so *this changes only once the whole section has passed every check.
  CustomCommandSet read;
  for (uint32_t i = 0; i < count; ++i)
    read.flags_.push_back(LoadU32(bytes.data() + 8 + i * kCustomCommandRecordSize) & cc::kAllFlags);
  // The lists start after blockSize bytes, not after count records, so any extra block bytes are
  // skipped.
  size_t at = 8 + blockSize;
  for (StringList* list : {&read.names_, &read.runs_, &read.patterns_}) {
    size_t used = 0;
    if (list->ReadFileForm(bytes.subspan(at), &used) != StringListReadStatus::Ok) return false;
    at += used;
  }
  // Every list has one entry per record; the names are in order and tag each record once.
  if (read.names_.Count() != count || read.runs_.Count() != count ||
      read.patterns_.Count() != count)
    return false;
  // Marks each record index as a name claims it; a second claim fails, so the count names cover
  // every record exactly once.
  std::vector<bool> tagged(count, false);
  for (size_t i = 0; i < count; ++i) {
    const int32_t tag = read.names_.Tag(i);
    if (tag < 0 || static_cast<uint32_t>(tag) >= count || tagged[static_cast<size_t>(tag)])
      return false;
    tagged[static_cast<size_t>(tag)] = true;
    if (i > 0 && CompareSymbolNames(read.names_.String(i - 1), read.names_.String(i)) > 0)
      return false;
  }
  *this = std::move(read);
  if (consumed) *consumed = at;
  return true;
}

bool CustomCommandSet::operator==(const CustomCommandSet& other) const {
  // Records are compared by index, so the same commands in a different record order are unequal.
  if (Count() != other.Count()) return false;
  for (size_t i = 0; i < Count(); ++i)
    if (!(Get(static_cast<int>(i)) == other.Get(static_cast<int>(i)))) return false;
  return true;
}

CustomCommandSet& ProgramCustomCommands() {
  static CustomCommandSet set;
  return set;
}

}  // namespace codalith
