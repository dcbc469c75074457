/*
 * Ties lines to lines through marks in buffers' link lists. AddSourceLink and ParseSourceLinks
 * create source marks. Connect places a matching target mark in an open destination buffer once
 * per link serial, and ResolveLink follows a link from either end. ConnectLinksFrom and
 * ConnectLinksInto connect links when buffers are already open. ForgetLinksOf and RenameLinkFile
 * rewrite the live marks and the undo snapshots of other buffers. File-level statics hold the
 * current link and the Parse Source Links pattern with its group order.
 */
#include "search/source_links.h"

#include <algorithm>
#include <memory>

#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "buffers/undo.h"
#include "search/pattern.h"
#include "search/pattern_match.h"

namespace codalith {

namespace {

CurrentLink g_currentLink;
LinkPatternSetting g_linkPattern{kDefaultLinkPattern, LinkOrder::FileThenLine};

constexpr int32_t kParseCancelInterval = 40;

std::string LineName(int32_t line) {
  return "@" + std::to_string(line);
}

// `base`, or base.1, base.2, ... : the first that `taken` does not refuse.
template <typename Taken>
std::string FreeName(const std::string& base, Taken taken) {
  // Example: with "@5" and "@5.1" refused, the result is "@5.2"; the loop ends only when `taken`
  // accepts a name.
  if (!taken(base)) return base;
  for (int k = 1;; ++k) {
    std::string name = base + "." + std::to_string(k);
    if (!taken(name)) return name;
  }
}

// Connects one link of `source` to its open destination `dest`: a target mark at the recorded
// line, unless this link was connected to `dest` before (its target mark may since have gone
// with its line). A target mark of the wanted name that stands on another line belongs to an
// older link and is left alone: the new one gets a name of its own.
void Connect(FileBuffer& source, Mark& link, FileBuffer& dest) {
  // A link into its own buffer never gets a target mark; ResolveLink uses the recorded line for
  // it.
  if (&source == &dest) return;
  MarkList* list = EnsureMarkList(dest, MarkListKind::Links);
  if (!list || list->WasConnected(link.serial)) return;
  // The serial is noted before the range check, so a link whose recorded line is past the end also
  // counts as connected and gets no target mark later.
  list->NoteConnected(link.serial);
  if (link.number < 0 || link.number >= LineCount(dest)) return;  // past the end: gone
  // AddSourceLink presets otherName to "@targetLine", so that name is the usual base.
  const std::string base = link.otherName.empty() ? LineName(link.number) : link.otherName;
  // A target of the wanted name on the same line counts as free, so its name is reused rather than
  // suffixed.
  link.otherName = FreeName(base, [&](const std::string& name) {
    const Mark* t = list->Find(MarkKind::LinkTarget, name);
    return t != nullptr && t->line != link.number;
  });
  Mark target;
  target.kind = MarkKind::LinkTarget;
  target.line = link.number;
  target.name = link.otherName;
  target.file = source.name;
  target.otherName = link.name;
  target.number = link.line;
  list->Put(std::move(target));
}

// The link source marks of a buffer in their order: changed through `f` (see ForEachMark), or
// read through `read`.
void ForEachLinkSource(FileBuffer& b, const std::function<void(Mark&)>& f) {
  if (MarkList* l = FindMarkList(b, MarkListKind::Links))
    l->ForEachMark([&](Mark& m) {
      if (m.kind == MarkKind::LinkSource) f(m);
    });
}

// Read-only walk over marks() in list order; the count, index and at-index functions below all use
// it, so their indexes agree.
template <typename F>
void ReadLinkSources(const FileBuffer& b, F read) {
  if (const MarkList* l = FindMarkList(b, MarkListKind::Links))
    for (const Mark& m : l->marks())
      if (m.kind == MarkKind::LinkSource) read(m);
}

}  // namespace

bool AddSourceLink(FileBuffer& buffer, int32_t line, std::string_view targetFile,
                   int32_t targetLine) {
  MarkList* list = EnsureMarkList(buffer, MarkListKind::Links);
  if (!list) return false;
  if (line <= list->maxLine())
    list->RemoveIf([&](const Mark& m) { return m.kind == MarkKind::LinkSource && m.line == line; });
  Mark m;
  m.kind = MarkKind::LinkSource;
  m.line = line;
  // "@n" after the line; a mark of that name that has moved to another line keeps it.
  m.name = FreeName(LineName(line), [&](const std::string& name) {
    return list->Find(MarkKind::LinkSource, name) != nullptr;
  });
  m.file = std::string(targetFile);
  // Negative destination lines are stored as 0.
  m.number = std::max(targetLine, 0);
  m.otherName = LineName(m.number);
  m.serial = NewLinkSerial();
  // The name is copied because `m` is moved into the list; Connect needs the stored mark, since it
  // writes that mark's otherName.
  const std::string name = m.name;
  list->Put(std::move(m));
  if (FileBuffer* dest = FindFileBuffer(targetFile))
    Connect(buffer, *list->Find(MarkKind::LinkSource, name), *dest);
  return true;
}

void ConnectLinksFrom(FileBuffer& source) {
  ForEachLinkSource(source, [&](Mark& m) {
    if (FileBuffer* dest = FindFileBuffer(m.file)) Connect(source, m, *dest);
  });
}

void ConnectLinksInto(FileBuffer& destination) {
  // The destination's own links are skipped here; Connect would ignore them anyway.
  for (FileBuffer* b : AllFileBuffers()) {
    if (b == &destination) continue;
    ForEachLinkSource(*b, [&](Mark& m) {
      if (m.file == destination.name) Connect(*b, m, destination);
    });
  }
}

ResolvedLink ResolveLink(FileBuffer& buffer, int32_t line) {
  ResolvedLink r;
  MarkList* list = FindMarkList(buffer, MarkListKind::Links);
  if (!list) return r;
  const Mark* on = nullptr;
  // The first mark on the line wins, unless a later mark is a source and the chosen one is not: a
  // target followed by a source on one line resolves as the source.
  for (const Mark& m : list->marks()) {
    if (m.line != line) continue;
    if (!on || (m.kind == MarkKind::LinkSource && on->kind != MarkKind::LinkSource)) on = &m;
  }
  if (!on) return r;
  r.fromSource = on->kind == MarkKind::LinkSource;
  r.name = on->name;
  r.file = on->file;
  FileBuffer* other = FindFileBuffer(on->file);
  // A closed file, or a link into its own buffer (never connected): the recorded line.
  if (!other || other == &buffer) {
    r.answer = LinkAnswer::Found;
    r.line = on->number;
    return r;
  }
  // Copied before Connect can change the marks; for a source, the name is read again after
  // Connect, because Connect may have given it a suffix.
  const std::string otherName = on->otherName;
  if (r.fromSource) {
    Connect(buffer, *list->Find(MarkKind::LinkSource, r.name), *other);
    const std::string target = list->Find(MarkKind::LinkSource, r.name)->otherName;
    const MarkList* there = FindMarkList(*other, MarkListKind::Links);
    const Mark* t = there ? there->Find(MarkKind::LinkTarget, target) : nullptr;
    // Gone covers a target mark deleted with its line, and one never placed because the recorded
    // line was past the end.
    r.answer = t ? LinkAnswer::Found : LinkAnswer::Gone;
    if (t) r.line = t->line;
  } else {
    const MarkList* there = FindMarkList(*other, MarkListKind::Links);
    // A target's otherName is the source mark's name in the source buffer.
    const Mark* s = there ? there->Find(MarkKind::LinkSource, otherName) : nullptr;
    r.answer = s ? LinkAnswer::Found : LinkAnswer::Gone;
    if (s) r.line = s->line;
  }
  return r;
}

bool HasLinkOnLine(const FileBuffer& buffer, int32_t line) {
  return MarkOnLine(buffer, MarkListKind::Links, line) != nullptr;
}

int32_t LinkSourceCount(const FileBuffer& buffer) {
  int32_t n = 0;
  ReadLinkSources(buffer, [&](const Mark&) { ++n; });
  return n;
}

int32_t LinkSourceIndex(const FileBuffer& buffer, std::string_view name) {
  int32_t i = 0, found = -1;
  ReadLinkSources(buffer, [&](const Mark& m) {
    if (found < 0 && m.name == name) found = i;
    ++i;
  });
  return found;
}

std::optional<Mark> LinkSourceAt(const FileBuffer& buffer, int32_t index) {
  std::optional<Mark> out;
  int32_t i = 0;
  ReadLinkSources(buffer, [&](const Mark& m) {
    // A negative index, or one not below the count, leaves the result empty.
    if (i++ == index) out = m;
  });
  return out;
}

std::vector<Mark> LinkSources(const FileBuffer& buffer) {
  std::vector<Mark> out;
  ReadLinkSources(buffer, [&](const Mark& m) { out.push_back(m); });
  return out;
}

std::optional<Mark> LinkSourceOnLine(const FileBuffer& buffer, int32_t line) {
  const MarkList* l = FindMarkList(buffer, MarkListKind::Links);
  if (!l || line > l->maxLine()) return std::nullopt;
  // Most links still sit on the line they were named after.
  if (const Mark* m = l->Find(MarkKind::LinkSource, LineName(line)); m && m->line == line)
    return *m;
  for (const Mark& m : l->marks())
    if (m.kind == MarkKind::LinkSource && m.line == line) return m;
  return std::nullopt;
}

void DeleteSourceLinks(FileBuffer& buffer) {
  if (MarkList* l = FindMarkList(buffer, MarkListKind::Links))
    l->RemoveIf([](const Mark& m) { return m.kind == MarkKind::LinkSource; });
}

void ForgetLinksOf(const FileBuffer& closing) {
  const auto leadsBack = [&](const Mark& m) {
    return m.kind == MarkKind::LinkTarget && m.file == closing.name;
  };
  for (FileBuffer* b : AllFileBuffers()) {
    if (b == &closing) continue;
    if (MarkList* l = FindMarkList(*b, MarkListKind::Links)) l->RemoveIf(leadsBack);
    // Undo must not bring them back either.
    RewriteSnapshotLinks(*b, [&](const StoredMarkList& stored) {
      return ChangeStoredMarks(stored, MarkListKind::Links, [&](Mark& m) { return !leadsBack(m); });
    });
  }
  // The current link is cleared when it started in the closing buffer, so it does not point at a
  // freed buffer.
  if (g_currentLink.buffer == &closing) g_currentLink = {};
}

void RenameLinkFile(const std::string& oldName, const std::string& newName) {
  for (FileBuffer* b : AllFileBuffers())
    if (MarkList* l = FindMarkList(*b, MarkListKind::Links))
      l->ForEachMark([&](Mark& m) {
        if (m.file == oldName) m.file = newName;
      });
  // Second pass over undo snapshots; the predicate always returns true there, so marks are only
  // renamed, never dropped.
  for (FileBuffer* b : AllFileBuffers())
    RewriteSnapshotLinks(*b, [&](const StoredMarkList& stored) {
      return ChangeStoredMarks(stored, MarkListKind::Links, [&](Mark& m) {
        if (m.file == oldName) m.file = newName;
        return true;
      });
    });
}

CurrentLink& TheCurrentLink() {
  return g_currentLink;
}

FileBuffer* CurrentLinkBuffer() {
  // A stale pointer is reset here, so callers get nullptr instead of a closed buffer.
  if (!IsLiveBuffer(g_currentLink.buffer)) g_currentLink = {};
  return g_currentLink.buffer;
}

LinkPatternSetting& TheLinkPattern() {
  return g_linkPattern;
}

void ResetSourceLinks() {
  g_currentLink = {};
  g_linkPattern = {kDefaultLinkPattern, LinkOrder::FileThenLine};
}

void RestoreLinkState(uint32_t nextMarkId, const std::string& pattern, uint32_t order) {
  // The mark counter only ever grows: restoring a smaller value keeps the current one.
  SetNextMarkIdentity(std::max(NextMarkIdentity(), nextMarkId));
  if (pattern.empty()) return;
  g_linkPattern.pattern = pattern;
  // Any order word other than 1 means File, then Line.
  g_linkPattern.order = order == 1 ? LinkOrder::LineThenFile : LinkOrder::FileThenLine;
}

int32_t ParseSourceLinks(FileBuffer& buffer, std::string_view patternText,
                         const ParseLinksRequest& request) {
  std::unique_ptr<CompiledPattern> pattern;
  if (CompilePattern(patternText, {.regularExpression = true}, pattern) != PatternStatus::Ok)
    return -1;
  const int32_t groups = pattern->groupCount;
  // Without a group there is no file name, so no links are made; Line, then File needs two groups.
  if (groups < 1 || (request.order == LinkOrder::LineThenFile && groups < 2)) return 0;
  const bool lineFirst = request.order == LinkOrder::LineThenFile;
  const int fileGroup = lineFirst ? 1 : 0;
  const int lineGroup = lineFirst ? 0 : (groups >= 2 ? 1 : -1);
  auto groupText = [&](const std::string& text, int g) -> std::string {
    const GroupSlot& s = pattern->groups[static_cast<std::size_t>(g)];
    // A group that did not take part in the match gives an empty text.
    if (s.start < 0 || s.end < s.start) return {};
    return text.substr(static_cast<std::size_t>(s.start),
                       static_cast<std::size_t>(s.end - s.start));
  };

  int32_t made = 0;
  std::string text;
  const int32_t lines = LineCount(buffer);
  for (int32_t ln = 0; ln < lines; ++ln) {
    if (ln % kParseCancelInterval == kParseCancelInterval - 1 && request.cancelled &&
        request.cancelled())
      return -1;
    if (!GetLineBytes(buffer, ln, text)) return -1;
    pattern->forward = true;
    pattern->matchStart = 0;
    // Only a match that starts at column 0 counts.
    if (!MatchLine(*pattern, text) || pattern->matchStart != 0) continue;
    int32_t target = 0;
    if (lineGroup >= 0) {
      const std::string digits = groupText(text, lineGroup);
      int64_t n = 0;
      // Only the leading digits count, and the value is capped at INT32_MAX; "42" gives 41
      // (1-based to 0-based), while "0" or no digits give 0.
      for (char c : digits) {
        if (c < '0' || c > '9') break;
        n = std::min<int64_t>(n * 10 + (c - '0'), INT32_MAX);
      }
      target = n > 0 ? static_cast<int32_t>(n - 1) : 0;
    }
    std::string name = groupText(text, fileGroup);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.erase(0, 1);
    // A file group that is empty after trimming spaces and tabs makes no link.
    if (name.empty()) continue;
    const std::string path = request.fullPath ? request.fullPath(name) : name;
    if (!AddSourceLink(buffer, ln, path, target)) return -1;  // memory ran out: links made stay
    ++made;
  }
  // The parsed buffer becomes the current link buffer with no link visited yet; ConnectLinksFrom
  // then connects every link whose destination is open, and links already connected are skipped by
  // serial.
  g_currentLink = {&buffer, ""};
  ConnectLinksFrom(buffer);
  return made;
}

}  // namespace codalith
