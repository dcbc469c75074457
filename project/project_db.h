#pragma once
// Open projects: up to 16 at a time, each named by its slot number (the project handle). An
// open project holds its project file (N.PR, see project_files.h), its symbol file (N.PS, see
// symbol_store.h), the Quick Search Index (N.PI, opened on first need while the option is on),
// and both sorted indexes in memory.
//
// Consistency: the indexes are written, inside the project file's trailer, only by a flush or
// a close, and a flush clears the record files' modified flags only after everything reached
// the disk. A project whose files carry the flag at open was not closed in order; its indexes
// are rebuilt from the record files alone (RebuildDatabase).
//
// Every function takes a handle; an invalid handle gives the failure result. Chains and lists
// read from disk are never trusted: every walk is bounded and stops at a record that does not
// belong to it.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "parse/symbol_type.h"
#include "platform/file_stamp.h"
#include "project/project_files.h"
#include "project/quick_search_index.h"
#include "project/record_file.h"
#include "project/symbol_store.h"

namespace codalith {

using ProjectHandle = int;
inline constexpr ProjectHandle kNoProject = -1;
inline constexpr int kMaxOpenProjects = 16;

// OpenProject::state bits.
inline constexpr uint32_t kProjTrailerModified = 1;
inline constexpr uint32_t kProjReadOnly = 2;
inline constexpr uint32_t kProjOlderVersion = 4;
inline constexpr uint32_t kProjAbandoned = 8;
// Opened with DatabaseUse::Query (read-only, symbol index deferred).
inline constexpr uint32_t kProjQueryOnly = 16;
// A read found the files damaged (OpenProject::NoteDamage): the crash marks are raised and
// stay, so that the next open rebuilds; the rebuild is offered once while it is open.
inline constexpr uint32_t kProjDamaged = 32;
inline constexpr uint32_t kProjRebuildOffered = 64;

// The message of a symbol index that does not fit in memory, filled with what could not be
// done and the name of the project or file.
inline constexpr const char* kTooManySymbols =
    "%s \"%s\"; it contains too many symbols for available memory.";

// Project files written by an earlier writer than this are re-flagged at the next time-stamp
// check.
inline constexpr uint32_t kOldestCurrentWriter = 0x0200001A;

// One symbol handed to the database, as a parser found it; the buffer's symbol list is
// converted to these. Names longer than 63 characters are stored cut to 63.
struct SymbolInput {
  std::string name;
  SymbolType type = SymbolType::Function;
  uint8_t instance = 0;
  uint8_t nesting = 0;  // only level 0 is stored
  int32_t lnFirst = 0;
  int32_t lineCount = 1;
  int32_t lnName = 0;
  int32_t ichName = 0;
  uint32_t extra = 0;
};

struct StoreSymbolsRequest {
  int32_t fileRecord = -1;
  FileStamp stamp;        // of the file the symbols were parsed from
  int32_t lineCount = 0;  // of the buffer
  std::string fileName;   // for messages
  std::span<const SymbolInput> symbols;
};

struct SymbolFindResult {
  size_t position = 0;  // in the symbol index: where the key is or would be inserted
  bool found = false;
};

struct SyncCount {
  uint32_t files = 0;
  bool quickSearchOn = false;
};

// Reads a line of the file into `text`; false when it cannot.
using LineReader = std::function<bool(int32_t line, std::string* text)>;

// One open project: its record files, both indexes in memory, and its state. The functions
// that take a handle below find it by its slot and call these members, which are grouped by
// what they keep, each group in a file of its own:
//
//   project_db.cc               the slots; opening, flushing and closing
//   project_db_trailer.cc       the trailer: the options and both indexes as stored
//   project_db_files.cc         the file table and its index
//   project_db_symbols.cc       the symbols: storing a file's, the symbol index
//   project_db_quick_search.cc  the Quick Search Index
struct OpenProject {
  ProjectFiles files;   // N.PR and the file index
  SymbolStore symbols;  // N.PS and the symbol index
  RecordFile* quickSearch = nullptr;
  int32_t directoryRecord = -1;
  int openCount = 0;
  uint32_t state = 0;
  uint32_t options = 0;
  std::string directory;  // the directory part of the name
  std::string name;       // N, the full path without extension
  // The file index as the trailer on disk holds it (read at open, or last written). File
  // flags change without kProjTrailerModified: the trailer needs writing when the entries
  // differ from these (a flag raised and cleared again leaves it as it is).
  std::vector<uint32_t> storedFileEntries;
  // What NoteDamage was told first.
  std::string damage;

  bool readOnly() const { return (state & kProjReadOnly) != 0; }
  bool damaged() const { return (state & kProjDamaged) != 0; }
  // A read found something no sound database holds (`what` says what, for the message): the
  // project is marked damaged and, unless it is open only for reading, both crash marks are
  // raised on disk and kept, so that the next open rebuilds it. Shown once.
  void NoteDamage(const std::string& what);
  // Any pending bulk insertions join the symbol index before something reads or changes it.
  void Settle();

  // --- opening, flushing and closing --------------------------------------------------------
  bool Flush();
  // After the last user closed it: the trailer written when stale, the files closed. False
  // when something could not be written; the files then keep their crash marks.
  bool Close();
  // What closing does to the record files' crash marks: cleared by a normal close, kept by a
  // discard (the project was abandoned, or never opened in order).
  enum class FileClose { Normal, Discard };
  // Closes both record files and the Quick Search Index.
  bool CloseFiles(FileClose how);

  // --- the trailer --------------------------------------------------------------------------
  enum class TrailerRead { Ok, Damaged, NoMemory };
  // Whether the symbol index is read at open, or left on disk and read as lookups reach it
  // (a project opened only for queries, which never writes its files).
  enum class SymbolIndexLoad { Now, Deferred };
  // Reads the options and both indexes from the project file's trailing area.
  TrailerRead ReadTrailer(SymbolIndexLoad load);
  bool WriteTrailer();
  // Whether the trailer on disk no longer matches the indexes and options in memory.
  bool TrailerStale() const;

  // --- the file table -----------------------------------------------------------------------
  int32_t AddFileRecord(const FileRecord& record, int32_t existing);
  std::vector<int32_t> AddFileRecords(std::span<const FileRecord> records);
  bool RemoveFile(int32_t rec);
  bool RenameFile(int32_t rec, std::string_view newPath);
  int32_t FindFile(std::string_view path);
  std::string FilePath(int32_t rec);
  // Reads a file of the index; one that cannot be read is damage.
  bool ReadIndexedFile(int32_t rec, FileRecord* out);
  bool ForEachFileRecord(const std::function<bool(uint32_t entry, const FileRecord& r)>& visit);
  bool SetFileFlags(int32_t rec, std::optional<bool> needsSymbols, std::optional<bool> needsIndex);
  SyncCount CountFilesNeedingSync() const;

  // --- the symbols --------------------------------------------------------------------------
  bool StoreSymbols(const StoreSymbolsRequest& request);
  bool RemoveSymbols(int32_t fileRec);
  SymbolFindResult FindSymbol(std::string_view name, int32_t fileRec, uint8_t instance);
  bool SymbolRecordAt(size_t position, SymbolRecord* out);
  bool EndBulkStore();

  // --- the Quick Search Index ---------------------------------------------------------------
  RecordFile* OpenQuickSearchIndex();
  bool BuildQuickSearchRecord(int32_t fileRec, int32_t lineCount, const LineReader& lines,
                              const std::function<bool()>& inputPending);
  bool DeleteQuickSearchIndex();
  bool WordTest(size_t filePosition, const WordHash& hash, bool bufferModified);
  // WordTest for every file of the index at once (without open buffers: the caller lets a
  // file open with unsaved changes through): element i for file position i, 1 when the file
  // may contain the word. The file records and the index records are read in large pieces.
  std::vector<uint8_t> WordTestAll(const WordHash& hash);
};

// The per-project lock against other instances; the default takes nothing and succeeds.
struct ProjectLockHooks {
  std::function<bool(const std::string& name)> acquire;
  std::function<void(const std::string& name)> release;
};
void SetProjectLockHooks(ProjectLockHooks hooks);

// The options new and rebuilt projects take.
void SetDefaultProjectOptions(uint32_t options);
uint32_t DefaultProjectOptions();

// --- lifecycle ---------------------------------------------------------------------------------
ProjectHandle CreateDatabase(std::string_view name);
// Edit opens for any use. Query opens for lookups only, as a one-shot process does: the files
// are opened for reading only and nothing is written (no header, no project list, no lock),
// and the symbol index stays on disk, read as lookups reach it (one lookup then reads
// kilobytes instead of the whole index). A project whose files were not closed in order
// cannot be rebuilt by a query and fails to open. A project open for Query cannot be opened
// for Edit in the same process (kNoProject).
enum class DatabaseUse { Edit, Query };
ProjectHandle OpenDatabase(std::string_view name, DatabaseUse use = DatabaseUse::Edit);
bool CloseDatabase(ProjectHandle h);
// False for a damaged project: its crash marks stay until it is rebuilt.
bool FlushDatabase(ProjectHandle h);
void FlushAllDatabases();
// Closes every open project (end of run, tests).
void CloseAllDatabases();
OpenProject* GetProject(ProjectHandle h);
ProjectHandle FindOpenProject(std::string_view name);
// The first open project that a read found damaged and whose rebuild was not offered yet
// (marking it offered), or kNoProject.
ProjectHandle TakeDamagedProjectToOffer();

// --- files -------------------------------------------------------------------------------------
// Adds a file index entry (both flags set) for `existing`, or with -1 first adds `record` to
// the project file (its path made relative). The record number, or -1.
int32_t AddFileRecord(ProjectHandle h, const FileRecord& record, int32_t existing = -1);
// AddFileRecord(h, r) for each new record in turn, in one pass over the file index: the same
// records and the same index. The record numbers, -1 for a record that could not be added.
std::vector<int32_t> AddFileRecords(ProjectHandle h, std::span<const FileRecord> records);
bool RemoveFile(ProjectHandle h, int32_t rec);
bool RenameFile(ProjectHandle h, int32_t rec, std::string_view newPath);
int32_t FindFile(ProjectHandle h, std::string_view path);
std::string FilePath(ProjectHandle h, int32_t rec);
bool ReadFileRecord(ProjectHandle h, int32_t rec, FileRecord* out);
// Every file of the index with its index entry, visited in record order (the project file
// read in large pieces, not a record at a time); `visit` answers false to stop. The visit may
// change or remove the file it is given, not others. A record that cannot be read is skipped.
// False when stopped.
bool ForEachFileRecord(ProjectHandle h,
                       const std::function<bool(uint32_t entry, const FileRecord& r)>& visit);
// nullopt leaves a flag as it is.
bool SetFileFlags(ProjectHandle h, int32_t rec, std::optional<bool> needsSymbols,
                  std::optional<bool> needsIndex);
uint32_t FileIndexEntry(ProjectHandle h, size_t position);
size_t FileCount(ProjectHandle h);
SyncCount CountFilesNeedingSync(ProjectHandle h);

// --- symbols -----------------------------------------------------------------------------------
bool StoreSymbols(ProjectHandle h, const StoreSymbolsRequest& request);
bool RemoveSymbols(ProjectHandle h, int32_t fileRec);
// Binary search by (name, file, instance); with file -1 only name and instance are tested at
// the position found.
SymbolFindResult FindSymbol(ProjectHandle h, std::string_view name, int32_t fileRec,
                            uint8_t instance);
size_t SymbolCount(ProjectHandle h);
uint32_t SymbolIndexEntry(ProjectHandle h, size_t position);
bool SymbolRecordAt(ProjectHandle h, size_t position, SymbolRecord* out);
// While many files are stored at once (a full synchronization): index insertions are merged
// in one pass at EndBulkStore (or before any other operation that reads the index).
void BeginBulkStore(ProjectHandle h);
bool EndBulkStore(ProjectHandle h);

// --- Quick Search Index ------------------------------------------------------------------------
RecordFile* OpenQuickSearchIndex(ProjectHandle h);
// Hashes the file's lines into its QuickSearchRecord and clears its needs-index flag. With
// `inputPending` (background) the scan asks every 50 lines and abandons the record when it
// answers true.
bool BuildQuickSearchRecord(ProjectHandle h, int32_t fileRec, int32_t lineCount,
                            const LineReader& lines,
                            const std::function<bool()>& inputPending = {});
bool DeleteQuickSearchIndex(ProjectHandle h);
// Whether the file at `filePosition` of the file index may contain the word of `hash`;
// `bufferModified` when it is open with unsaved changes.
bool WordTest(ProjectHandle h, size_t filePosition, const WordHash& hash, bool bufferModified);
std::vector<uint8_t> WordTestAll(ProjectHandle h, const WordHash& hash);

// --- damage --------------------------------------------------------------------------------------
// Rebuilds free lists, chains and both indexes from the record files, then flushes. Shows its
// progress and the result messages.
bool RebuildDatabase(ProjectHandle h);
// The Rebuild Corrupt Project form: a failure marks the project abandoned, so that closing it
// keeps the crash mark and the next open asks again.
bool RebuildProjectCommand(ProjectHandle h);

}  // namespace codalith
