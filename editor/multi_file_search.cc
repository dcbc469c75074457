/*
 * Runs a search or a replace over a list of files, one file at a time, under a progress box.
 * SearchTargets and ProjectSearchTargets build the lists. SearchFiles asks the project's quick
 * search index once per run, skips the files it rules out and the results buffer, and hands each
 * remaining file to SearchOneFile. SearchOneFile searches an open buffer in memory or scans the
 * file on disk into the shared result block. ReplaceInFiles walks the same kind of list but edits
 * buffers, opening, saving and closing the files that were not already open.
 */
#include "editor/multi_file_search.h"

#include <cstring>
#include <optional>

#include "base/alerts.h"
#include "base/format.h"
#include "base/last_error.h"
#include "buffers/file_buffer.h"
#include "buffers/file_close.h"
#include "buffers/file_load.h"
#include "buffers/file_save.h"
#include "buffers/line_store.h"
#include "core/app.h"
#include "core/main_loop.h"
#include "core/services.h"
#include "editor/file_commands.h"
#include "editor/replace_confirmation.h"
#include "platform/file_io.h"
#include "search/file_scan.h"
#include "search/index_word.h"
#include "search/literal_scan.h"
#include "search/pattern.h"
#include "search/pattern_match.h"
#include "search/replace_run.h"
#include "search/search_options.h"

namespace codalith {

namespace {

// Progress box titles; the per-file text is given with each tick.
constexpr char kSearchingTitle[] = "Searching...";
constexpr char kReplacingTitle[] = "Searching and Replacing in files...";

// The file's buffer when it is open; a file open under another spelling of its path is not
// looked for.
FileBuffer* OpenBufferOf(const std::string& path) {
  return FindFileBuffer(path);
}

// The index's answers for the project's files, asked once per search; empty when the index
// cannot narrow this search (every file is then searched).
std::vector<uint8_t> IndexCandidates(App& app, const CompiledPattern& pattern, uint32_t options) {
  // No index word for this pattern, or no index, gives an empty answer, which IndexAllows reads as
  // "search everything"; a non-empty answer is indexed by SearchTarget::projectPosition.
  const std::optional<std::string> word = QuickIndexWord(pattern, options);
  if (!word || !app.projects->HasQuickSearchIndex(app)) return {};
  return app.projects->QuickSearchCandidates(app, *word);
}

// Whether the index lets the file through: also when it has nothing to say about it, and
// always for a file open with unsaved changes (the index describes the file on disk).
bool IndexAllows(const std::vector<uint8_t>& may, const SearchTarget& t) {
  const auto position = static_cast<size_t>(t.projectPosition);
  // A target outside the project (position -1), or past the answer's end, passes: with three
  // answers, position 5 is searched. A zero entry rules the file out only when it has no dirty
  // open buffer.
  if (may.empty() || t.projectPosition < 0 || position >= may.size() || may[position]) return true;
  const FileBuffer* open = OpenBufferOf(t.path);
  return open && (open->flags & kBufDirty);
}

bool UserBreak(App& app) {
  // Asked after a file's scan ended early, to tell a Cancel from any other stop.
  return app.loop != nullptr && app.loop->UserBreakPressed();
}

// Appends "Can't search NAME." for a file that could not be read; not counted as a result.
void NoteUnreadable(ResultBlock& block, std::string_view name) {
  // block.notes grows only when the line was really appended.
  if (AppendResultLine(block, Format(kCantSearch, name))) ++block.notes;
}

}  // namespace

std::vector<SearchTarget> SearchTargets(const std::vector<FileListEntry>& list) {
  std::vector<SearchTarget> out;
  out.reserve(list.size());
  // A negative tag other than a folder becomes position -1, so the index never rules such a file
  // out.
  for (const FileListEntry& e : list)
    if (e.tag != kFolderEntry) out.push_back({e.path, e.tag >= 0 ? e.tag : -1});
  return out;
}

std::vector<SearchTarget> ProjectSearchTargets(App& app) {
  std::vector<SearchTarget> out;
  std::vector<std::string> paths = app.projects->FilePaths(app);
  out.reserve(paths.size());
  // The position is the index in FilePaths, which is how IndexCandidates' answer is read.
  for (size_t i = 0; i < paths.size(); ++i)
    out.push_back({std::move(paths[i]), static_cast<int32_t>(i)});
  return out;
}

std::string SearchStatusText(const SearchCounts& c) {
  // Example: 12 matches in 3 files, 40 searched, 2 unreadable, no index gives "12 Matches in 3
  // files (40 searched); 2 could not be read".
  std::string text = c.indexUsed ? Format("%u Matches in %d files", c.matches, c.filesMatching)
                                 : Format("%u Matches in %d files (%d searched)", c.matches,
                                          c.filesMatching, c.filesSearched);
  if (c.unreadable > 0) text += Format("; %d could not be read", c.unreadable);
  return text;
}

bool SearchOneFile(App& app, const SearchTarget& target, CompiledPattern& pattern,
                   ResultBlock& block, uint32_t& found, bool& unreadable) {
  found = 0;
  unreadable = false;
  // The listing mode and the touch flag come from the current search's options, read at each call.
  const uint32_t options = CurrentSearch().options.flags;
  const ListedLines listed =
      (options & kSearchFindNonMatching) ? ListedLines::NonMatching : ListedLines::Matching;
  if (FileBuffer* open = OpenBufferOf(target.path)) {
    if (open == block.buffer) return true;  // the results never list themselves
    const bool whole =
        SearchBufferLines(app, *open, 0, LineCount(*open), pattern, listed, block, found);
    // TouchModified returning 0 is taken as success, and only then is the buffer's copy stamp
    // renewed.
    if (found > 0 && (options & kSearchTouchFiles) &&
        CurrentFileSystem().TouchModified(target.path) == 0)
      TakeCopyStamp(*open, open->name);  // our own touch is no outside change
    return whole;
  }
  // A file read from disk gets its display name from ResultFileName with the project directory;
  // the sink writes and counts its lines.
  const std::string name = ResultFileName(options, target.path, app.projects->Directory(app));
  ResultLineSink sink(app, block, name, target.path, options);
  // The block's read buffer is reused from file to file.
  FileReadBuffer& scratch = block.readBuffer;
  ScanEnd end = ScanEnd::Completed;
  const int rc = ScanDiskFile(
      target.path, pattern, listed,
      [&](int32_t line, std::string_view text) { return sink.Add(line, text); }, scratch, &end);
  found = sink.found();
  // An unreadable file returns true so the run goes on; the caller counts it through `unreadable`.
  if (rc != 0) {
    unreadable = true;
    NoteUnreadable(block, name);
    return true;
  }
  if (found > 0 && (options & kSearchTouchFiles)) CurrentFileSystem().TouchModified(target.path);
  // False only when the scan stopped before the end for a reason other than the sink's own choice;
  // SearchFiles then ends the run.
  return end == ScanEnd::Completed || sink.endedByChoice();
}

SearchRunEnd SearchFiles(App& app, const std::vector<SearchTarget>& files, CompiledPattern& pattern,
                         ResultBlock& block, SearchCounts& counts) {
  counts = {};
  const uint32_t options = CurrentSearch().options.flags;
  const std::vector<uint8_t> may = IndexCandidates(app, pattern, options);
  counts.indexUsed = !may.empty();
  // Lines already in the results buffer before this run: the buffer is shown, at its last line,
  // only when this run added lines.
  const int32_t resultLines = LineCount(*block.buffer);
  SearchRunEnd end = SearchRunEnd::Completed;
  app.frontend.ProgressBegin(kSearchingTitle);
  for (const SearchTarget& t : files) {
    if (!IndexAllows(may, t)) continue;
    // The results buffer is also skipped by name, before the tick and the count, so it never adds
    // to filesSearched.
    if (block.buffer->name == t.path) continue;
    const std::string status = SearchStatusText(counts);
    // With the index in use the path is left out of the progress text; the counts so far follow on
    // a second line.
    const std::string text = counts.indexUsed ? Format("Searching...\n%s", status)
                                              : Format("Searching %s ...\n%s", t.path, status);
    // ProgressTick returning false is the Cancel button; the current file is then not searched.
    if (!app.frontend.ProgressTick(text, -1)) {
      end = SearchRunEnd::Cancelled;
      break;
    }
    ShowStatus(status);
    ++counts.filesSearched;
    uint32_t found = 0;
    bool unreadable = false;
    const bool whole = SearchOneFile(app, t, pattern, block, found, unreadable);
    counts.matches += found;
    if (found > 0) ++counts.filesMatching;
    if (unreadable) ++counts.unreadable;
    // A file cut short ends the whole run: Cancelled when the user's break key is down, Stopped
    // otherwise.
    if (!whole) {
      end = UserBreak(app) ? SearchRunEnd::Cancelled : SearchRunEnd::Stopped;
      break;
    }
    // Low memory stops between files, after the current file's lines are in the block.
    if (IsMemoryLow()) {
      end = SearchRunEnd::Stopped;
      break;
    }
  }
  app.frontend.ProgressEnd();
  if (LineCount(*block.buffer) > resultLines)
    ShowBuffer(app, *block.buffer, LineCount(*block.buffer) - 1);
  ShowStatus(SearchStatusText(counts));
  return end;
}

ReplaceFilesEnd ReplaceInFiles(App& app, const std::vector<SearchTarget>& files,
                               CompiledPattern& pattern, std::string_view replacement,
                               const ReplaceFilesSettings& how, ResultBlock* block,
                               int32_t& count) {
  count = 0;
  const SearchState& s = CurrentSearch();
  const uint32_t options = s.options.flags;
  const std::vector<uint8_t> may = IndexCandidates(app, pattern, options);
  const FileOptions fileOptions = CurrentFileOptions(app);
  ReplaceConfirmation confirmation(app);
  ReplaceFilesEnd end = ReplaceFilesEnd::Completed;
  // A file that is not open is opened (and saved) only when it holds the literal every match
  // contains: read from disk, the others are never turned into buffers.
  const std::optional<ScanKey> key = RequiredLiteral(pattern);
  std::optional<LiteralScanner> scanner;
  if (key) scanner.emplace(*key);
  // One read buffer is reused for the literal pre-check of every file that is not open.
  FileReadBuffer scratch;
  app.frontend.ProgressBegin(kReplacingTitle);
  for (const SearchTarget& t : files) {
    if (!IndexAllows(may, t)) continue;
    // The block may be null when replaced lines are not listed; otherwise its buffer is skipped by
    // name as in SearchFiles.
    if (block && block->buffer->name == t.path) continue;
    // Cancel in the progress box stops at once, without the continue question.
    if (!app.frontend.ProgressTick(Format("Searching %s ...", t.path), -1)) {
      end = ReplaceFilesEnd::Stopped;
      break;
    }
    FileBuffer* existing = OpenBufferOf(t.path);
    // Any open results buffer is left alone, not only the block's.
    if (existing && IsResultsBuffer(app, *existing)) continue;
    // The pre-check runs only for a file not open, with a required literal and a successful read;
    // a file without the literal is skipped unopened, while one that cannot be read still goes to
    // OpenFileBuffer, which reports it.
    if (!existing && scanner && scratch.Read(t.path) == 0) {
      const std::string_view text = scratch.text();
      // Reset drops the scanner state left by the last file before this file is searched from
      // offset 0.
      scanner->Reset();
      if (scanner->FindFirst(reinterpret_cast<const uint8_t*>(text.data()), 0, text.size()) ==
          LiteralScanner::kNone)
        continue;
    }
    const bool wasOpen = existing != nullptr;
    FileBuffer* b = existing;
    // Opening can fail; b then stays null and outcome stays Failed, which brings up the continue
    // question.
    if (!b) b = OpenFileBuffer(t.path, fileOptions, MissingFile::Report).buffer;

    ReplaceOutcome outcome = ReplaceOutcome::Failed;
    int32_t replaced = 0;
    int32_t stopLine = -1;
    if (b) {
      // Settings are built anew for each file from the current search options.
      ReplaceSettings settings;
      settings.useRegularExpressions = s.options.Has(kSearchRegularExpressions);
      settings.preserveOldCase = s.options.Has(kSearchPreserveOldCase);
      settings.oneOccurrencePerLine = s.options.Has(kSearchOneOccurrencePerLine);
      if (how.confirmEachReplacement) {
        // Each match to confirm is shown in a window at its line; when no window can be shown, the
        // answer is Cancel.
        settings.confirm = [&](FileBuffer& buffer, int32_t line, int32_t start, int32_t stop) {
          DocumentWindow* w = ShowBuffer(app, buffer, line);
          return w ? confirmation.Ask(*w, line, start, stop) : ReplaceAnswer::Cancel;
        };
      }
      std::optional<ResultLineSink> sink;
      // Listed lines always carry the file name and line text, plus source links when the search
      // asked for them; beforeLine hands each line to the sink before it is changed.
      if (block) {
        sink.emplace(
            app, *block,
            ResultFileName(kSearchListFileNames | kSearchListLineText, t.path,
                           app.projects->Directory(app)),
            t.path,
            kSearchListFileNames | kSearchListLineText | (options & kSearchIncludeSourceLinks));
        settings.beforeLine = [&](int32_t line, std::string_view text) {
          return sink->Add(line, text);
        };
      }
      // stopLine receives the line where the run stopped, which the too-long message names.
      outcome = ReplaceInBuffer(*b, 0, LineCount(*b), pattern, replacement, settings, replaced,
                                &stopLine);
      // Replacements made before a stop or a failure still count.
      count += replaced;
      if (outcome == ReplaceOutcome::LineTooLong)
        Alert(AlertKind::Error, LineTooLongMessage(b->name, stopLine));
      // Only files this loop opened are saved and closed; a file that was already open keeps its
      // changes unsaved in its buffer.
      if (!wasOpen) {
        bool closed = false;
        if (b->flags & kBufDirty) {
          // The close question may leave the file open, and closed then stays false.
          if (how.confirmEachFile) {
            ShowBuffer(app, *b, 0);
            closed = CloseFileBuffer(*b, CloseQuestion::Ask, fileOptions, MakeFileCloseHooks(app));
          } else if (SaveFile(*b, SaveKind::Save, std::nullopt, fileOptions, {}) !=
                     CommandStatus::Done) {
            // The changes are not lost: the file stays open in a window, unsaved.
            ShowBuffer(app, *b, 0);
            outcome = ReplaceOutcome::Failed;
          }
        }
        // Closed quietly only while it is still the buffer for this path and has no unsaved
        // changes, so a file kept by the question or left dirty by a failed save stays open.
        if (!closed && FindFileBuffer(t.path) == b && !(b->flags & kBufDirty))
          CloseFileBuffer(*b, CloseQuestion::DontAsk, fileOptions, MakeFileCloseHooks(app));
      }
    }
    // Any outcome but Done, a file that could not be opened included, asks whether to go on; any
    // answer but Yes stops the run.
    if (outcome != ReplaceOutcome::Done &&
        Alert(AlertKind::YesNo, kContinueOtherFiles) != AlertButton::Yes) {
      end = ReplaceFilesEnd::Stopped;
      break;
    }
  }
  app.frontend.ProgressEnd();
  return end;
}

}  // namespace codalith
