#pragma once
// The custom commands: external tools the user names, each with a run string (a command line
// with substitution codes, command_expansion.h), option flags and a link pattern that turns
// lines of its output into source links. One set for the program, saved in the configuration.
//
// Records are identified by their index. The name list is kept sorted by CompareSymbolNames
// (letter case and leading underscores ignored), each entry's tag being its record's index;
// run strings and link patterns are kept in record order.
//
// Configuration section (little-endian):
//   u32 count
//   u32 byte size, then the records: one 20-byte record per command (u32 flags, 16 zero bytes)
//   the names, the run strings and the link patterns, each in the file form of a StringList

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/stringlist.h"

namespace codalith {

namespace cc {
constexpr uint32_t kShareFiles = 0x1;       // "Share Files"
constexpr uint32_t kCaptureOutput = 0x2;    // "Capture Output"
constexpr uint32_t kPauseWhenDone = 0x4;    // "Pause When Done"
constexpr uint32_t kParseLinks = 0x8;       // "Parse Links in Output"
constexpr uint32_t kNotIconic = 0x10;       // "Iconic Window" not checked
constexpr uint32_t kPasteOutput = 0x20;     // "Paste Output"
constexpr uint32_t kSaveFilesFirst = 0x40;  // "Save Files First"
constexpr uint32_t kLineThenFile = 0x80;    // "Line, then File"
constexpr uint32_t kExitFirst = 0x100;      // "Exit to Windows": end the program, then run
constexpr uint32_t kBeepWhenDone = 0x200;   // "Beep When Done"
constexpr uint32_t kWaitUntilDone = 0x800;  // "Wait Until Done"
constexpr uint32_t kAllFlags = 0xBFF;
}  // namespace cc

inline constexpr size_t kCustomCommandRecordSize = 20;
inline constexpr size_t kMaxCustomCommandName = 64;
inline constexpr size_t kMaxCustomCommandRun = 127;
inline constexpr size_t kMaxCustomCommandPattern = 255;
// The custom command run after every successful save, when it exists.
inline constexpr char kPostSaveCommandName[] = "AtPostSave";
// Compiler messages as GNU tools write them: "FILE:LINE:" at the start of a line.
inline constexpr char kCompilerLinkPattern[] = "^\\([^: ]*\\):\\([0-9][0-9]*\\):";

struct CustomCommand {
  std::string name;
  std::string run;
  std::string pattern;
  uint32_t flags = 0;
  bool operator==(const CustomCommand&) const = default;
};

class CustomCommandSet {
 public:
  size_t Count() const { return flags_.size(); }
  // The record index of the command of that name, or -1.
  int Find(std::string_view name) const;
  CustomCommand Get(int index) const;
  // The names in name order, with their record indexes.
  std::vector<std::pair<std::string, int>> NamesInOrder() const;

  // False (nothing kept) when a list cannot take the strings.
  bool Add(const CustomCommand& command);
  bool Change(int index, uint32_t flags, std::string_view run, std::string_view pattern);
  void Remove(int index);
  // Each command of `other` changes the command of the same name here, or is added.
  bool Merge(const CustomCommandSet& other);
  // Empties the pattern of commands that do not parse links; removes commands whose name is
  // empty or only blanks.
  void Tidy();
  void Clear();
  // The set a new configuration starts with.
  void InstallDefaults();

  // The configuration section (after Tidy). False when a list cannot be written.
  bool AppendSection(std::vector<uint8_t>& out);
  // Reads a section into this set; false (this set unchanged) when the bytes are not a whole,
  // consistent section: counts, sizes and every list are checked against the bytes.
  bool ReadSection(std::span<const uint8_t> bytes, size_t* consumed = nullptr);

  bool operator==(const CustomCommandSet& other) const;

 private:
  std::vector<uint32_t> flags_;
  StringList names_;  // sorted, tag = record index
  StringList runs_;
  StringList patterns_;
};

// The program's set.
CustomCommandSet& ProgramCustomCommands();

}  // namespace codalith
