#pragma once
// The state file: one format for the workspace file (.WK) and the recovery file (.RCO). This
// module turns a StateFile record into its bytes and back, and trusts nothing it reads.
//
//   0     header, 1056 bytes: u32 2051, u32 writer version, u32 oldest reader version,
//         u32 flags (bit 0 recovery, bit 1 linked windows), i32 scratch disk-file number,
//         char[256] scratch path, char[256] project path, char[256] current buffer,
//         u32 buffer count, u32 window count, 16 zero bytes, u32 next mark identity,
//         112 zero bytes, then section offsets (and sizes) from byte 928 on:
//           928 recorder  932 selection history  936 list-search text  940 0
//           944 symbol filter, 948 its size (36)  952 pending line  956 search pattern
//           960 replacement  964 link pattern  968/972 buffers  976/980 windows  984 8 zero bytes
//           992/996 dialog history  1000 56 zero bytes
//   then the sections, in this order: symbol filter (36 bytes), pending line (u16 n, n bytes,
//   0), search pattern, replacement (ShortStrings), link pattern (ShortString, u32 option
//   word), command recorder (2 × 2068 bytes), selection history (32-byte header and items),
//   list-search text (300 bytes), buffers, windows, dialog history.
//
//   buffer   := BufferEntry (1048 bytes) followed by `size` bytes of data:
//               [text] mark list × 3
//   BufferEntry: u32 flags (bit 0 dirty, 1 search results, 2 command output, 3 clip, 4 hidden,
//               5 private copy, 6 last line terminated, 7 line ends kept as loaded,
//               8 lines read from the backing file: see text),
//               u32 size, i32 identity,
//               i32 backing disk-file number, u64 last-write time, char[256] name,
//               char[256] display name, char[256] undo file, char[256] private copy
//   text     := the run table and lines exactly as an undo snapshot holds them (undo.h):
//               u32 12 + 12 × count, u32 count, u32 count, u32 12, count × run,
//               u32 line count n, n × u32 stored length, n × u8 line end
//               (recovery files only, for dirty buffers and clips without a backing file).
//               With entry flag 8 the lines of the runs still as loaded (not changed, not
//               pending, in the backing file) are not listed: n counts the other runs' lines,
//               and recovery finds those lines again by reading the backing file, so that a
//               checkpoint of a large file with a few edits stays small.
//   mark list := i32 -1 | i32 count, u32 byteCount, byteCount bytes
//   window   := WindowEntry (124 bytes); a record whose first word is 0 ends the section
//
// All numbers are little-endian. The sections other Parts own travel as opaque blocks.
//
// Reading checks every offset, size and count against the file; a name without its zero byte
// ends at the last byte of its field; a run table must be sorted, end in its sentinel and hold
// at most one pending run; every line length must hold its terminator. What can only be checked
// against other files (run offsets within their disk files) is the recovery's to check.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "buffers/file_buffer.h"
#include "buffers/line_listener.h"
#include "buffers/run_table.h"

namespace codalith {

inline constexpr uint32_t kStateFileMagic = 2051;
inline constexpr uint32_t kStateWriterVersion = 0x020A001F;
inline constexpr uint32_t kStateOldestReader = 0x0200001C;
// Files written by an older program than this hold an older layout.
inline constexpr uint32_t kStateFirstCurrentVersion = 0x0200001D;

inline constexpr uint32_t kStateHeaderSize = 1056;
inline constexpr uint32_t kBufferEntrySize = 1048;
inline constexpr uint32_t kWindowEntrySize = 124;
inline constexpr uint32_t kStateNameField = 256;
inline constexpr uint32_t kSymbolFilterSize = 36;
inline constexpr uint32_t kRecorderSectionSize = 2 * 2068;
inline constexpr uint32_t kSelectionHistoryHeaderSize = 32;
inline constexpr uint32_t kListSearchSize = 300;

// StateFile::flags.
inline constexpr uint32_t kStateRecovery = 1;
inline constexpr uint32_t kStateLinkedWindows = 2;

// BufferEntry flags.
inline constexpr uint32_t kEntryDirty = 1;
inline constexpr uint32_t kEntrySearchResults = 2;
inline constexpr uint32_t kEntryCapture = 4;
inline constexpr uint32_t kEntryClip = 8;
inline constexpr uint32_t kEntryHidden = 16;
inline constexpr uint32_t kEntryPrivateCopy = 32;
inline constexpr uint32_t kEntryLastLineTerminated = 64;
inline constexpr uint32_t kEntryKeepLineEnds = 128;   // saved with each line's own terminator
inline constexpr uint32_t kEntryLinesFromFile = 256;  // loaded runs list no lines (see text)

// The text of a buffer as the line store holds it (with kEntryLinesFromFile, the lengths and
// line ends of the listed runs only).
struct StoredText {
  RunTable runs;
  LineTable lines;
};

struct StateBufferEntry {
  uint32_t flags = 0;
  int32_t identity = 0;
  int32_t backingFile = -1;
  uint64_t lastWrite = 0;
  std::string name;
  std::string displayName;
  std::string undoFile;
  std::string privateCopy;
  std::optional<StoredText> text;
  std::array<std::optional<StoredMarkList>, 3> marks;
};

struct StateWindowEntry {
  int32_t identity = 0;  // never 0
  int32_t buffer = 0;
  std::array<int32_t, 2> links{};
  std::array<int32_t, 4> rect{};
  std::array<int32_t, 4> layout{};
  // The Selection record: lnFirst, ichFirst, lnLast, ichLim, fExtended, fRect, xLeft, xRight,
  // the window's identity and one spare word.
  std::array<int32_t, 10> selection{};
  int32_t topLine = 0;
  int32_t leftColumn = 0;
  uint32_t flags = 0;
  std::array<int32_t, 2> pane{};
};

struct StateFile {
  uint32_t writerVersion = kStateWriterVersion;
  uint32_t oldestReader = kStateOldestReader;
  uint32_t flags = 0;
  int32_t scratchFile = -1;
  std::string scratchPath;
  std::string projectPath;
  std::string currentBuffer;
  uint32_t nextMarkId = 0;
  std::string symbolFilter = std::string(kSymbolFilterSize, '\0');
  std::optional<std::string> pendingLine;  // the pending line's text when one was pending
  std::string searchPattern;
  std::string replacement;
  std::string linkPattern;
  uint32_t linkOptions = 0;
  std::string recorder = std::string(kRecorderSectionSize, '\0');
  std::string selectionHistory = std::string(kSelectionHistoryHeaderSize, '\0');
  std::optional<std::string> listSearch;  // 300 bytes; absent when the offset was 0
  std::vector<StateBufferEntry> buffers;
  std::vector<StateWindowEntry> windows;
  std::string dialogHistory;

  bool recovery() const { return (flags & kStateRecovery) != 0; }
};

// Which kind of file a reader expects.
enum class StateKind { Workspace, Recovery };

enum class StateReadStatus {
  kOk,
  kInvalid,    // not a state file of the kind asked for, or damaged
  kTooNew,     // needs a newer program
  kOldFormat,  // written by a program older than this layout: nothing was read
};

// Whether a stored text with kEntryLinesFromFile lists the lines of run `r`: all but the runs
// still as loaded from the backing file `backingFile`.
inline bool ListsLines(const LineRun& r, int32_t backingFile) {
  return r.changed() || r.pending() || r.file() != backingFile;
}

// The bytes of the file. Texts longer than their fields are cut to fit (255 bytes and a zero).
std::string EncodeStateFile(const StateFile& state);
// Reads `bytes` as a file of `kind` into `out`. Only kOk fills `out` completely.
StateReadStatus DecodeStateFile(std::string_view bytes, StateKind kind, StateFile& out);

// The text and marks of one buffer entry's data, as written after its BufferEntry.
std::string EncodeStoredText(const StoredText& text);
// A mark list in its stored form (the same in state files and undo snapshots).
void AppendStoredMarks(std::string& out, const std::optional<StoredMarkList>& marks);

}  // namespace codalith
