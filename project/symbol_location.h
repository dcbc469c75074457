#pragma once
// SymbolLocation: one symbol (or one file) that a lookup found, handed between the lookup,
// the windows that show it and the macros that read it.
//
// A location names where the symbol came from (an open buffer, and/or a project's database
// record) and carries a copy of its positions; opening it (open_location.h) checks those
// positions against the file as it is now. The type word packs the SymbolType in bits 0..7,
// the parameter mark in bits 8..15, the instance in bits 16..23 and the nesting level in bits
// 24..31, exactly as a symbol list's elements do.

#include <cstdint>
#include <string>

#include "parse/symbol_type.h"
#include "project/project_db.h"

namespace codalith {

struct FileBuffer;

// SymbolLocation::flags.
inline constexpr uint32_t kLocLeaveFileOpen = 1;      // the buffer opened for it stays open
inline constexpr uint32_t kLocFile = 2;               // a file, not a symbol
inline constexpr uint32_t kLocHelpTopic = 4;          // a help topic was shown instead
inline constexpr uint32_t kLocQuiet = 0x10;           // no messages (background)
inline constexpr uint32_t kLocFirstOfSeveral = 0x20;  // taken without asking among several
inline constexpr uint32_t kLocAsFound = 0x40;         // use as found: no refresh

struct SymbolLocation {
  FileBuffer* buffer = nullptr;  // the buffer holding the symbol while its file is open
  int32_t project = -1;          // ProjectDirectoryRecord of the project it came from
  int32_t symbolRecord = -1;     // SymbolRecord in that project
  int32_t fileRecord = -1;       // FileRecord in that project
  int32_t lnFirst = 0;
  int32_t ichFirst = 0;
  int32_t lineCount = 1;  // lnLim = lnFirst + lineCount
  int32_t lnName = 0;
  int32_t ichName = 0;
  uint32_t typeWord = 0;
  uint32_t flags = 0;
  uint32_t extra = 0;
  std::string name;  // at most 63 characters
  std::string file;  // full path

  // Bookkeeping for release: what opening this location opened on its behalf.
  bool openedBuffer = false;
  ProjectHandle openedProject = kNoProject;

  uint8_t Type() const { return static_cast<uint8_t>(typeWord & 0xFF); }
  bool IsParameter() const { return ((typeWord >> 8) & 0xFF) != 0; }
  uint32_t Instance() const { return (typeWord >> 16) & 0xFF; }
  uint32_t Level() const { return typeWord >> 24; }
  bool IsFile() const { return (flags & kLocFile) != 0; }
  int32_t LnLim() const { return lnFirst + lineCount; }
  // The name's position; (0, 0) stands for the start of the extent.
  int32_t NameLine() const { return lnName == 0 && ichName == 0 ? lnFirst : lnName; }
  int32_t NameColumn() const { return lnName == 0 && ichName == 0 ? ichFirst : ichName; }
};

inline uint32_t MakeTypeWord(uint8_t type, uint32_t instance, uint32_t level = 0,
                             bool parameter = false) {
  return type | (parameter ? 1u << 8 : 0u) | (instance & 0xFF) << 16 | (level & 0xFF) << 24;
}

// The record macros see: Symbol="%s";Type="%s";Project="%s";File="%s";lnFirst="%d";lnLim="%d";
// lnName="%d";ichName="%d";Instance="%d", with the type's display name and `projectName`
// (empty when the location has no project).
std::string LocationRecordText(const SymbolLocation& location, const std::string& projectName);

// The name of the project a location came from (its PROJECTS.DB record), empty for none.
std::string LocationProjectName(const SymbolLocation& location);

}  // namespace codalith
