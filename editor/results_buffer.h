#pragma once
// The results buffer: the buffer of the file SEARCH.OUT, which collects what the searches
// find. Every search appends one result block to it:
//
//   ---- PATTERN Matches (#count#) ----      header; the marker becomes the count at the end
//   NAME:NUMBER:TEXT                         one result line per found line
//   ...
//
// The count written over the marker is the number of lines that follow the header when the
// block is finished. A result line holds up to three pieces, each switched by a search option
// (List File Names, List Line Numbers, List Line Text), joined by ':'. Earlier blocks are never
// touched again, so each header keeps its own count.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "search/file_scan.h"

namespace codalith {

struct App;
struct FileBuffer;
struct CompiledPattern;

inline constexpr char kResultsFileName[] = "SEARCH.OUT";
inline constexpr char kResultBlockHeader[] = "---- %s Matches (#count#) ----";
inline constexpr char kResultCountMarker[] = "#count#";
inline constexpr char kCantSearch[] = "Can't search %s.";
inline constexpr char kNoMemoryForLinks[] = "Low on memory; cannot insert Source Links.";

// SEARCH.OUT in the current project's directory, else in the working directory.
std::string ResultsBufferPath(App& app);
// Whether `buffer` is a results buffer (this one, or one left from another project).
bool IsResultsBuffer(App& app, const FileBuffer& buffer);

struct ResultBlock {
  FileBuffer* buffer = nullptr;
  int32_t headerLine = 0;
  // Lines of the block that are notes, not results ("Can't search NAME."): the header's count
  // leaves them out.
  int32_t notes = 0;
  // Adds a source link from a result line to the place it lists (the file's full path and the
  // line, from 0): AddSourceLink on the results buffer, set by OpenResultsBuffer.
  std::function<bool(int32_t resultLine, const std::string& path, int32_t sourceLine)> addLink;
  // Memory for the files read from disk, kept from one file to the next.
  FileReadBuffer readBuffer;
  // Whether the block is shown in a window (a block written into a buffer a macro gave is not).
  bool shown = true;
};

// The results buffer (open, or made empty) with a new header for `patternText` appended, shown
// in a window at the header. nullopt when it cannot be made or changed (reported).
std::optional<ResultBlock> OpenResultsBuffer(App& app, std::string_view patternText);
// A block appended to a buffer of the caller's in the same form, not shown.
std::optional<ResultBlock> OpenResultBlockIn(FileBuffer& buffer, std::string_view patternText);
// Appends one line to the block. False when the buffer could not take it (reported).
bool AppendResultLine(ResultBlock& block, std::string_view text);
// Writes the count (the lines after the header, notes left out) over the header's marker, makes
// the block the place Go To Next Link goes on from, and shows the results window at the header.
bool FinishResultBlock(App& app, const ResultBlock& block);

// The result line for `line` (from 0) of the file `fileName`, from the listing options.
std::string ResultLineText(uint32_t options, std::string_view fileName, int32_t line,
                           std::string_view text);
// The name a result line gives a file: with "Normalize File Names" the base name followed by
// the directory in parentheses (relative to `projectDir` for a file under it); otherwise the
// path as it is.
std::string ResultFileName(uint32_t options, std::string_view path, std::string_view projectDir);

// Takes the lines one file's search finds into the block: builds each result line from the
// listing options, adds its source link, and in the one-line-per-file mode (file names listed
// alone) ends the file after its first line.
class ResultLineSink {
 public:
  ResultLineSink(App& app, ResultBlock& block, std::string name, std::string path,
                 uint32_t options);
  // False when the file's search is to end: the first line taken in the one-line-per-file
  // mode (endedByChoice()), a line the results buffer could not take, or the cancel key.
  bool Add(int32_t line, std::string_view text);
  uint32_t found() const { return found_; }
  bool endedByChoice() const { return endedByChoice_; }

 private:
  App& app_;
  ResultBlock& block_;
  std::string name_;
  std::string path_;
  uint32_t options_;
  bool firstOnly_;
  bool linking_;
  uint32_t found_ = 0;
  bool endedByChoice_ = false;
};

// Lists the lines [firstLine, limitLine) of `source` that the pattern matches (with
// ListedLines::NonMatching, those it does not match) into the block, one result line per found
// line, or only the first found line when the options list file names alone. `found` counts the
// lines listed. False when the search stopped early (cancelled, or the results buffer could
// not take a line); what was listed stays.
bool SearchBufferLines(App& app, FileBuffer& source, int32_t firstLine, int32_t limitLine,
                       CompiledPattern& pattern, ListedLines listed, ResultBlock& block,
                       uint32_t& found);

}  // namespace codalith
