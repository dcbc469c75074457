/*
 * Appends result blocks to the results buffer and fills them. OpenResultsBuffer finds or creates
 * the buffer at ResultsBufferPath, flags it and adds a header through OpenResultBlockIn.
 * SearchBufferLines feeds each found line to a ResultLineSink, which appends it and its source
 * link. FinishResultBlock then writes the count over the header's marker and resets link walking.
 * Each edit runs through EditResults in its own bracket, so the calls must go open, add lines,
 * then finish on the same block.
 */
#include "editor/results_buffer.h"

#include <algorithm>
#include <utility>

#include "base/alerts.h"
#include "base/format.h"
#include "base/path_names.h"
#include "buffers/edit_bracket.h"
#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "buffers/output_file.h"
#include "core/app.h"
#include "core/main_loop.h"
#include "editor/file_commands.h"
#include "editor/result_edits.h"
#include "platform/fs_util.h"
#include "search/find.h"
#include "search/pattern_match.h"
#include "search/search_options.h"
#include "search/source_links.h"

namespace codalith {

namespace {

std::string ProjectDirectory(App& app) {
  return app.projects->Directory(app);
}

// One change to the results buffer in its own bracket, so that a failure loses only that line.
template <typename Change>
bool EditResults(FileBuffer& buffer, Change change) {
  // The change runs only when the bracket opened, and End is called whether or not it ran. The
  // result is true only when both the change and the closing succeed.
  EditBracket edit(buffer);
  const bool changed = edit.ok() && change();
  return edit.End() && changed;
}

}  // namespace

std::string ResultsBufferPath(App& app) {
  std::string folder = ProjectDirectory(app);
  // With no project directory the file goes to the working folder.
  if (folder.empty()) folder = app.dirs.workingFolder();
  return JoinPath(folder, kResultsFileName);
}

bool IsResultsBuffer(App& app, const FileBuffer& buffer) {
  // The flag still recognises a results buffer after the computed path has moved elsewhere. The
  // name comparison also catches a buffer at that path that lacks the flag.
  return (buffer.flags & kBufSearchResults) != 0 || buffer.name == ResultsBufferPath(app);
}

std::optional<ResultBlock> OpenResultBlockIn(FileBuffer& buffer, std::string_view patternText) {
  ResultBlock block;
  block.buffer = &buffer;
  block.shown = false;
  // The lambda holds the buffer by reference, so the block must not outlive the buffer.
  block.addLink = [&buffer](int32_t resultLine, const std::string& target, int32_t sourceLine) {
    return AddSourceLink(buffer, resultLine, target, sourceLine);
  };
  const std::string header = Format(kResultBlockHeader, patternText);
  // An empty buffer (one empty line) takes the header as its first line.
  const bool empty = !BufferHasText(buffer);
  block.headerLine = empty ? 0 : LineCount(buffer);
  const bool ok = EditResults(buffer, [&] {
    // The single empty line of an empty buffer is overwritten, so no blank line comes before the
    // header.
    return empty && LineCount(buffer) == 1 ? ReplaceLine(buffer, 0, header)
                                           : InsertLine(buffer, block.headerLine, header);
  });
  // On failure no block is returned, and the header may be missing from the buffer.
  if (!ok) return std::nullopt;
  return block;
}

std::optional<ResultBlock> OpenResultsBuffer(App& app, std::string_view patternText) {
  const std::string path = ResultsBufferPath(app);
  FileBuffer* buffer = FindFileBuffer(path);
  if (buffer == nullptr) buffer = NewFile(path);
  if (buffer == nullptr) return std::nullopt;
  // The flag is set before the header goes in, so the buffer counts as a results buffer from then
  // on.
  buffer->flags |= kBufSearchResults;
  std::optional<ResultBlock> block = OpenResultBlockIn(*buffer, patternText);
  if (!block) return std::nullopt;
  // Marking the block as shown makes FinishResultBlock show the window again at the end.
  block->shown = true;
  ShowBuffer(app, *buffer, block->headerLine);
  return block;
}

bool AppendResultLine(ResultBlock& block, std::string_view text) {
  FileBuffer& b = *block.buffer;
  // Lines always go at the buffer's end, so they belong to the newest block.
  return EditResults(b, [&] { return InsertLine(b, LineCount(b), text); });
}

bool FinishResultBlock(App& app, const ResultBlock& block) {
  FileBuffer& b = *block.buffer;
  // The count is the lines after the header minus the notes. With the header at 10, 15 lines and 1
  // note, it is 15 - 10 - 1 - 1 = 3; max keeps it from going below 0.
  const int32_t count = std::max(LineCount(b) - block.headerLine - 1 - block.notes, 0);
  std::string header;
  bool ok = GetLineBytes(b, block.headerLine, header);
  const std::size_t marker = header.find(kResultCountMarker);
  // Without the marker, or when the header can't be read, the header stays as it is. Only the
  // first marker is replaced, e.g. "(#count#)" becomes "(3)".
  if (ok && marker != std::string::npos) {
    const std::string counted =
        Format("%s%d%s", header.substr(0, marker), count,
               header.substr(marker + std::string_view(kResultCountMarker).size()));
    ok = EditResults(b, [&] { return ReplaceLine(b, block.headerLine, counted); });
  }
  // Link walking starts over at this block: Go To Next Link goes to its first result.
  std::string before;
  // This keeps the name of the last link, in LinkSources order, that lies above the header.
  for (const Mark& link : LinkSources(b))
    if (link.line < block.headerLine) before = link.name;
  TheCurrentLink() = {&b, before};
  if (block.shown) ShowBuffer(app, b, block.headerLine);
  return ok;
}

std::string ResultFileName(uint32_t options, std::string_view path, std::string_view projectDir) {
  // Without "Normalize File Names" the path is used exactly as given.
  if (!(options & kSearchNormalizeFileNames)) return std::string(path);
  return FileDisplayKey(RelativeToProject(path, projectDir));
}

std::string ResultLineText(uint32_t options, std::string_view fileName, int32_t line,
                           std::string_view text) {
  std::string out;
  if (options & kSearchListFileNames) out += fileName;
  if (options & kSearchListLineNumbers) {
    if (!out.empty()) out += ':';
    out += std::to_string(line + 1);
  }
  if (options & kSearchListLineText) {
    // The separator depends on the options, not on `out`. With names and text listed, the result
    // is "a.c:x".
    if (options & (kSearchListFileNames | kSearchListLineNumbers)) out += ':';
    out += text;
  }
  return out;
}

ResultLineSink::ResultLineSink(App& app, ResultBlock& block, std::string name, std::string path,
                               uint32_t options)
    : app_(app),
      block_(block),
      name_(std::move(name)),
      path_(std::move(path)),
      options_(options),
      firstOnly_((options & kSearchListFileNames) &&
                 !(options & (kSearchListLineNumbers | kSearchListLineText))),
      linking_((options & kSearchIncludeSourceLinks) && block.addLink) {}

bool ResultLineSink::Add(int32_t line, std::string_view text) {
  // Read before the append, this is the index the new result line gets.
  const int32_t resultLine = LineCount(*block_.buffer);
  if (!AppendResultLine(block_, ResultLineText(options_, name_, line, text))) return false;
  ++found_;
  if (linking_ && !block_.addLink(resultLine, path_, line)) {
    // A failed link is reported once. Linking stops for the rest of this file, but its lines are
    // still listed.
    Alert(AlertKind::Error, kNoMemoryForLinks);
    linking_ = false;
  } else if (linking_ && (options_ & kSearchListLineText)) {
    // The prefix (the text with an empty line text) and the source text are passed separately.
    NoteResultLine(*block_.buffer, resultLine, ResultLineText(options_, name_, line, ""),
                   std::string(text));
  }
  if (firstOnly_) {
    endedByChoice_ = true;
    return false;
  }
  // The cancel key is polled only every kFindCancelInterval results, and only when a main loop
  // exists.
  return !(found_ % kFindCancelInterval == 0 && app_.loop != nullptr &&
           app_.loop->UserBreakPressed());
}

bool SearchBufferLines(App& app, FileBuffer& source, int32_t firstLine, int32_t limitLine,
                       CompiledPattern& pattern, ListedLines listed, ResultBlock& block,
                       uint32_t& found) {
  found = 0;
  if (&source == block.buffer) return false;  // the results never list themselves
  const uint32_t options = CurrentSearch().options.flags;
  ResultLineSink sink(app, block, ResultFileName(options, source.name, ProjectDirectory(app)),
                      source.name, options);
  auto cancelled = [&app] { return app.loop != nullptr && app.loop->UserBreakPressed(); };

  // The range is clamped to the buffer; an inverted range lists nothing.
  firstLine = std::max(firstLine, 0);
  limitLine = std::min(limitLine, LineCount(source));
  std::string text;
  int32_t line = firstLine;
  bool more = true;
  while (line < limitLine && more) {
    if (listed == ListedLines::NonMatching) {
      // The cancel key is polled once every kFindCancelInterval lines read.
      if ((line - firstLine) % kFindCancelInterval == kFindCancelInterval - 1 && cancelled())
        return false;
      if (!GetLineBytes(source, line, text)) return false;
      // The pattern is reset on every line, so each match runs forwards from byte 0.
      pattern.forward = true;
      pattern.matchStart = 0;
      // Only the first kMaxMatchLineLength bytes of a longer line are tested.
      const std::size_t length = std::min<std::size_t>(text.size(), kMaxMatchLineLength);
      if (MatchLine(pattern, text.data(), length)) {
        ++line;
        continue;
      }
    } else {
      pattern.forward = true;
      int32_t start = 0;
      int32_t end = 0;
      // FindNext moves `line` to the next matching line. The ++line below then skips the rest of
      // that line, so one line with several matches gives one result line.
      const FindResult r = FindNext(source, line, limitLine, line, start, end, pattern, cancelled);
      // Running out of matches is a normal end: `more` stays true.
      if (r == FindResult::NotFound) break;
      if (r != FindResult::Found || !GetLineBytes(source, line, text)) {
        found = sink.found();
        return false;
      }
    }
    more = sink.Add(line, text);
    ++line;
  }
  found = sink.found();
  // Stopping after the first line in the file-names-only mode still counts as complete.
  return more || sink.endedByChoice();
}

}  // namespace codalith
