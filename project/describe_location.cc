/*
 * Builds the one-line text that names a symbol location's kind, the symbol enclosing its line, its
 * file and its line. The enclosing symbol comes from the open buffer's parsed list when that
 * buffer still exists, otherwise from the file's symbol chain in the project database; both pick a
 * container with BetterContainer, so they agree on the answer.
 */
#include "project/describe_location.h"

#include "base/format.h"
#include "buffers/file_buffer.h"
#include "editor/buffer_parse.h"
#include "project/current_project.h"
#include "project/project_files.h"

namespace codalith {
namespace {

// Chains are read from disk and never trusted: a walk takes at most this many steps.
constexpr size_t kMaxChainWalk = 1u << 24;

// Compares against every open file buffer, so a pointer to a closed buffer is never followed.
bool BufferAlive(const FileBuffer* b) {
  if (!b) return false;
  for (const FileBuffer* x : AllFileBuffers())
    if (x == b) return true;
  return false;
}

// Whether extent a contains better than extent b (none when !haveB): more than one line
// first, then the one that starts later (the innermost).
bool BetterContainer(int32_t aFirst, int32_t aCount, bool haveB, int32_t bFirst, int32_t bCount) {
  if (!haveB) return true;
  if ((aCount > 1) != (bCount > 1)) return aCount > 1;
  // Between multi-line extents the later start is the more deeply nested; with equal starts the
  // shorter one wins.
  if (aFirst != bFirst) return aFirst > bFirst;
  return aCount < bCount;
}

// The name of the symbol around the location's line, or empty.
std::string EnclosingName(const SymbolLocation& l, int32_t line) {
  if (BufferAlive(l.buffer)) {
    const SymbolList* list = SymbolsOf(*l.buffer).list.get();
    if (!list) return {};
    const ParsedSymbol* best = nullptr;
    for (const ParsedSymbol& s : list->elements()) {
      const auto first = static_cast<int32_t>(s.lnFirst);
      const auto count = static_cast<int32_t>(std::max<size_t>(s.lineCount, 1));
      if (s.Type() == kBlockSymbolType || line < first || line >= first + count) continue;
      // A file-level symbol is skipped where it meets itself by name and instance, so it never
      // encloses itself.
      if (l.Level() == 0 && !l.IsFile() && s.name == l.name && s.Instance() == l.Instance())
        continue;
      if (BetterContainer(first, count, best != nullptr,
                          best ? static_cast<int32_t>(best->lnFirst) : 0,
                          best ? static_cast<int32_t>(std::max<size_t>(best->lineCount, 1)) : 0))
        best = &s;
    }
    // A symbol of one line contains only itself: it encloses nothing.
    return best && (best->lineCount > 1 || l.IsFile()) ? best->name : std::string();
  }
  const OpenProject* project = nullptr;
  ProjectHandle handle = kNoProject;
  // Finds the open project whose directory record matches; with several matches the last one
  // stands.
  for (ProjectHandle h = 0; h < kMaxOpenProjects && l.project >= 0; ++h)
    if (const OpenProject* p = GetProject(h); p && p->directoryRecord == l.project) {
      project = p;
      handle = h;
    }
  if (!project || l.fileRecord < 0) return {};
  // Excluding the location's own record keeps a symbol from enclosing itself.
  auto r = SymbolAtLine(handle, l.fileRecord, line, l.symbolRecord);
  return r && (r->lineCount > 1 || l.IsFile()) ? r->name : std::string();
}

}  // namespace

std::string LocationTypeText(const SymbolLocation& l) {
  const uint8_t t = l.Type();
  const std::string_view name = SymbolTypeName(t);
  // Checked before the level, so a nested parameter still reads Parameter.
  if (l.IsParameter()) return "Parameter";
  if (l.Level() > 0 && t != static_cast<uint8_t>(SymbolType::Member) &&
      t != static_cast<uint8_t>(SymbolType::Label))
    return "Local " + std::string(name);
  if (l.Level() == 0 && t == static_cast<uint8_t>(SymbolType::Variable))
    return "Global " + std::string(name);
  return std::string(name);
}

std::string LocationFileText(const SymbolLocation& l) {
  if (BufferAlive(l.buffer))
    return l.buffer->displayName.empty() ? l.buffer->name : l.buffer->displayName;
  const OpenProject* current = GetProject(CurrentProject());
  // Only current-project files are shown relative to its folder; other files keep full paths.
  if (current && l.project >= 0 && l.project == current->directoryRecord)
    return FileDisplayKey(RelativeToProject(l.file, current->directory));
  return FileDisplayKey(l.file);
}

std::string DescribeLocation(const SymbolLocation& l) {
  if (l.IsFile()) {
    if (l.lnFirst <= 0) return "File";
    const std::string inside = EnclosingName(l, l.lnFirst);
    if (!inside.empty()) return Format("inside %s at line %d", inside, l.lnFirst + 1);
    return Format("line %d", l.lnFirst + 1);
  }
  const std::string lines = l.lineCount != 1 ? Format("(%d lines)", l.lineCount) : std::string();
  const std::string inside = EnclosingName(l, l.lnFirst);
  if (!inside.empty())
    return Format("%s inside %s in %s at line %d %s", LocationTypeText(l), inside,
                  LocationFileText(l), l.lnFirst + 1, lines);
  return Format("%s in %s at line %d %s", LocationTypeText(l), LocationFileText(l), l.lnFirst + 1,
                lines);
}

std::optional<SymbolRecord> SymbolAtLine(ProjectHandle h, int32_t fileRecord, int32_t line,
                                         int32_t exclude) {
  FileRecord fr;
  if (!ReadFileRecord(h, fileRecord, &fr)) return std::nullopt;
  OpenProject* p = GetProject(h);
  std::optional<SymbolRecord> best;
  int32_t rec = fr.symbolHead;
  // Walks the file's chain from its head through next links; the step bound ends a chain from disk
  // that loops.
  for (size_t steps = 0; rec >= 0 && steps < kMaxChainWalk; ++steps) {
    SymbolRecord r;
    // An unreadable record, or one that belongs to another file, ends the walk with the best found
    // so far.
    if (!p->symbols.Read(rec, &r) || r.fileRecord != fileRecord) break;
    const int32_t count = std::max(r.lineCount, 1);
    if (rec != exclude && line >= r.lnFirst && line < r.lnFirst + count &&
        BetterContainer(r.lnFirst, count, best.has_value(), best ? best->lnFirst : 0,
                        best ? std::max(best->lineCount, 1) : 0))
      best = r;
    rec = r.next;
  }
  return best;
}

}  // namespace codalith
