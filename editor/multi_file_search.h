#pragma once
// Searching and replacing across many files, into the results buffer.
//
// A file that is open is searched in its buffer (with its unsaved changes); any other file is
// read straight from the disk (search/file_scan.h), never loaded into a buffer. The results
// buffer itself is never searched. With a whole-word search for one plain word, the current
// project's Quick Search Index is asked first, and a project file whose index record says the
// word cannot occur in it is not read at all.
//
// A file that cannot be read gets the line "Can't search NAME." in the result block (not
// counted as a result) and is counted apart, so that it never passes for a file without
// matches.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/file_list.h"
#include "editor/results_buffer.h"

namespace codalith {

struct App;
struct CompiledPattern;

// One file of a multi-file search: its full path and, for a file of the current project, its
// position in the project's file index (-1 otherwise).
struct SearchTarget {
  std::string path;
  int32_t projectPosition = -1;
};

// The files of a file list, folders left out.
std::vector<SearchTarget> SearchTargets(const std::vector<FileListEntry>& list);
// The current project's files in file-index order.
std::vector<SearchTarget> ProjectSearchTargets(App& app);

struct SearchCounts {
  uint32_t matches = 0;  // lines found
  int32_t filesMatching = 0;
  int32_t filesSearched = 0;
  int32_t unreadable = 0;  // files that could not be read
  bool indexUsed = false;
};

// "%u Matches in %d files", with " (%d searched)" when the index was not used, and a note of
// the files that could not be read.
std::string SearchStatusText(const SearchCounts& counts);

enum class SearchRunEnd { Completed, Cancelled, Stopped };

// Searches one file into the block; `found` counts its lines listed. Unreadable: false with
// `unreadable` set (the block names the file).
bool SearchOneFile(App& app, const SearchTarget& target, CompiledPattern& pattern,
                   ResultBlock& block, uint32_t& found, bool& unreadable);

// Searches the files in order, with the progress box ("Searching...") and its Cancel; the
// status bar keeps the final counts.
SearchRunEnd SearchFiles(App& app, const std::vector<SearchTarget>& files, CompiledPattern& pattern,
                         ResultBlock& block, SearchCounts& counts);

// How a multi-file replace asks and reports.
struct ReplaceFilesSettings {
  bool confirmEachReplacement = false;
  bool confirmEachFile = false;
};

enum class ReplaceFilesEnd { Completed, Stopped };

// Replaces in each file (the files not open are loaded without a window, saved when changed,
// or, with "Confirm Each File", shown and closed with the save question, and then closed).
// Each replaced line is first listed in `block` when there is one. When a file's run stops or
// fails, "Do you want to continue searching other files?" is asked. `count` is the number of
// replacements made in all files.
ReplaceFilesEnd ReplaceInFiles(App& app, const std::vector<SearchTarget>& files,
                               CompiledPattern& pattern, std::string_view replacement,
                               const ReplaceFilesSettings& settings, ResultBlock* block,
                               int32_t& count);

inline constexpr char kContinueOtherFiles[] = "Do you want to continue searching other files?";

}  // namespace codalith
