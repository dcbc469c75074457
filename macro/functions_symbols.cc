// Macro functions on symbols: the symbol at the cursor, lookups by name, Location records and
// jumps.

#include <string>
#include <unordered_map>

#include "base/frontend.h"
#include "buffers/edit_bracket.h"
#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "core/app.h"
#include "editor/buffer_parse.h"
#include "macro/macro_function.h"
#include "macro/macro_interpreter.h"
#include "macro/macro_record.h"
#include "parse/symbol_list.h"
#include "parse/symbol_type.h"
#include "project/find_definitions.h"
#include "project/lookup_commands.h"
#include "project/open_location.h"
#include "project/symbol_location.h"
#include "view/document_window.h"

namespace codalith {
namespace {

constexpr char kBadLocation[] = "bad Location record values";

// Empty or overlong names return no locations without searching. inputPending is set to null, the
// help-topic attempt is off unless kLookupHelpTopic is passed, and kLookupQuiet is always added.
std::vector<SymbolLocation> Lookup(MacroCall& c, const std::string& name, uint32_t flags) {
  if (name.empty() || name.size() > kMaxSymbolName) return {};
  LookupScope scope = LookupScopeOf(c.app);
  scope.inputPending = nullptr;
  if (!(flags & kLookupHelpTopic)) scope.tryHelpTopic = false;
  return FindDefinitions(scope, RequestForName(name), flags | kLookupQuiet);
}

// The record text includes the location's project name.
std::string RecordOf(const SymbolLocation& loc) {
  return LocationRecordText(loc, LocationProjectName(loc));
}

// The name of the innermost symbol whose lines hold the cursor's line; without one the macro
// ends.
bool GetCurSymbol(MacroCall& c) {
  DocumentWindow* w = c.app.windows.current();
  if (!w || !w->buffer) return c.Fail("no file open");
  FileBuffer& b = *w->buffer;
  // A stale buffer is reparsed in the foreground first, so the symbol list matches the current
  // text before the cursor line is tested.
  if (SymbolsStale(b)) ReparseBuffer(c.app, b, /*background=*/false);
  const SymbolList* list = SymbolsOf(b).list.get();
  if (!list) return false;
  const auto line = static_cast<std::size_t>(w->selection.range.lnFirst);
  const ParsedSymbol* best = nullptr;
  for (const ParsedSymbol& s : list->elements()) {
    if (s.lnFirst <= line && line <= s.LnLast() && (!best || s.lnFirst >= best->lnFirst)) best = &s;
  }
  if (!best) return false;
  return c.Return(best->name);
}

bool GetSymbolLine(MacroCall& c) {
  std::vector<SymbolLocation> found = Lookup(c, c.Str(0), kLookupOpenBuffers);
  // Returns -1 when nothing is found; otherwise the name line of the first match.
  return c.Return(found.empty() ? -1 : found.front().NameLine());
}

bool GetSymbolLocation(MacroCall& c) {
  std::vector<SymbolLocation> found = Lookup(c, c.Str(0), kLookupOpenBuffers);
  return c.Return(found.empty() ? std::string() : RecordOf(found.front()));
}

// Name, output buffer and the three lookup options in their order (search open buffers,
// include files by name, try the help topic): one Location record per line of the buffer.
bool GetSymbolLocationEx(MacroCall& c) {
  // The second argument is the output buffer's handle. An unknown handle ends the macro before any
  // lookup runs.
  FileBuffer* out = c.interpreter.handles().Buffer(c.Int(1));
  if (!out) return c.Fail("invalid buffer handle");
  uint32_t flags = 0;
  if (c.Int(2) != 0) flags |= kLookupOpenBuffers;
  if (c.Int(3) != 0) flags |= kLookupFilesByName;
  if (c.Int(4) != 0) flags |= kLookupHelpTopic;
  std::vector<SymbolLocation> found = Lookup(c, c.Str(0), flags);
  for (const SymbolLocation& loc : found) {
    // Help-topic locations are not written, but the count returned is found.size(), so they are
    // still counted.
    if (loc.flags & kLocHelpTopic) continue;
    EditBracket bracket(*out);
    // Each record is appended after the buffer's last line inside its own edit bracket. If a
    // bracket cannot start or end, or the insert fails, the call returns false and lines already
    // written stay.
    if (!bracket.ok() || !InsertLine(*out, LineCount(*out), RecordOf(loc)) || !bracket.End())
      return false;
  }
  return c.Return(static_cast<int32_t>(found.size()));
}

// Reads a Location record and jumps to its symbol: it must be found by name in that file with
// the same type and instance (and project, when the record names one).
bool JumpToLocationRecord(MacroCall& c) {
  const std::string& rec = c.Str(0);
  auto symbol = RecordField(rec, "Symbol");
  auto type = RecordField(rec, "Type");
  auto file = RecordField(rec, "File");
  auto lnFirst = RecordIntField(rec, "lnFirst");
  auto lnLim = RecordIntField(rec, "lnLim");
  auto lnName = RecordIntField(rec, "lnName");
  auto ichName = RecordIntField(rec, "ichName");
  // These seven fields must all be present. Instance and Project are optional, and lnName and
  // ichName only need to exist.
  if (!symbol || !type || !file || !lnFirst || !lnLim || !lnName || !ichName)
    return c.Fail(kBadLocation);
  const std::optional<SymbolType> kind = SymbolTypeFromName(*type);
  // The line span must be non-empty: lnFirst 10 with lnLim 10 is rejected. The type name must also
  // map to a known SymbolType.
  if (symbol->empty() || symbol->size() > kMaxSymbolName || !kind || file->empty() ||
      file->size() > kMaxMacroString || *lnLim <= *lnFirst)
    return c.Fail(kBadLocation);
  // A record without Instance matches only instance 0.
  const uint32_t instance = static_cast<uint32_t>(RecordIntField(rec, "Instance").value_or(0));
  const std::optional<std::string> project = RecordField(rec, "Project");
  for (SymbolLocation& loc : Lookup(c, *symbol, kLookupOpenBuffers)) {
    if (loc.IsFile() || loc.Type() != static_cast<uint8_t>(*kind) || loc.Instance() != instance)
      continue;
    // An open buffer's name is compared instead of the stored file path, and the comparison with
    // the record's File is exact.
    const std::string path = loc.buffer ? loc.buffer->name : loc.file;
    if (path != *file) continue;
    // An empty Project field is treated the same as no Project field.
    if (project && !project->empty() && LocationProjectName(loc) != *project) continue;
    loc.flags |= kLocQuiet;
    // Only the first candidate that matches is tried; if its jump fails, the call fails without
    // looking at later candidates.
    if (!JumpToLocation(c.app, loc)) return c.Fail(kBadLocation);
    return true;
  }
  return c.Fail(kBadLocation);
}

bool JumpToSymbolDef(MacroCall& c) {
  // Unlike the record jump, a bad name or a missing definition returns 0 instead of ending the
  // macro; 1 means the jump happened.
  if (c.Str(0).empty() || c.Str(0).size() > kMaxSymbolName) return c.Return(0);
  std::optional<SymbolLocation> loc =
      FindOneDefinition(c.app, RequestForName(c.Str(0)), kLookupOpenBuffers | kLookupQuiet);
  if (!loc) return c.Return(0);
  return c.Return(JumpToLocation(c.app, *loc) ? 1 : 0);
}

constexpr MacroFunctionEntry kFunctions[] = {
    {"GETCURSYMBOL", GetCurSymbol},           {"GETSYMBOLLINE", GetSymbolLine},
    {"GETSYMBOLLOCATION", GetSymbolLocation}, {"GETSYMBOLLOCATIONEX", GetSymbolLocationEx},
    {"JUMPTOLOCATION", JumpToLocationRecord}, {"JUMPTOSYMBOLDEF", JumpToSymbolDef},
};

}  // namespace

std::span<const MacroFunctionEntry> SymbolFunctions() {
  return kFunctions;
}

}  // namespace codalith
