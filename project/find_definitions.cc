/*
 * Finds the definitions of a name for lookups and completion. FindDefinitions searches in order:
 * the open buffers (the start buffer's scopes innermost first, then every other buffer), the
 * current project's symbol index, the projects on the symbol path, the Base project and finally a
 * help topic; each later source is tried only under the conditions set by the scope and flags.
 * Every hit goes through one Results set that drops repeats, and RankDefinitions then filters weak
 * kinds and sorts what remains. ScopesAround parses function bodies on demand so that locals can
 * be found.
 */
#include "project/find_definitions.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <unordered_set>

#include "base/alerts.h"
#include "base/directories.h"
#include "buffers/file_buffer.h"
#include "core/app.h"
#include "core/main_loop.h"
#include "editor/buffer_parse.h"
#include "parse/c_parser.h"
#include "project/current_project.h"
#include "project/project_list.h"

namespace codalith {
namespace {

// The largest size_t, so a search with this limit never stops for count.
constexpr size_t kNoLimit = static_cast<size_t>(-1);
// A prefix lookup (completion) takes at most this many symbols from one project's index.
constexpr size_t kMaxPrefixResults = 500;

// A function-local static, created on first use; SetHelpTopicHook replaces it and LookupScopeOf
// copies it.
std::function<bool(const std::string&)>& HelpTopicHook() {
  static std::function<bool(const std::string&)> hook;
  return hook;
}

char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The form the name orderings compare first: leading underscores dropped, letters folded.
std::string FoldedStem(std::string_view s) {
  while (!s.empty() && s.front() == '_') s.remove_prefix(1);
  std::string out(s);
  // Example: "__Foo" becomes "foo", so "_foo" and "FOO" share one stem.
  for (char& c : out) c = Lower(c);
  return out;
}

bool StartsWithFolded(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(s[i]) != Lower(prefix[i])) return false;
  return true;
}

// The results of one lookup, refusing repeats (an earlier equal result stands for them).
class Results {
 public:
  explicit Results(std::vector<SymbolLocation>& out) : out_(out) {}

  void Add(SymbolLocation loc) {
    // Paths are compared byte for byte: on Linux two names that differ in letter case are two
    // files.
    std::string key = loc.name;
    // NUL separators keep name and path apart, so name "ab" in file "c" and name "a" in file "bc"
    // make different keys.
    key += '\0';
    key += loc.file;
    key += '\0';
    // Instance, level and file-or-symbol join the key, so the same name at two levels in one file
    // yields two results.
    key += std::to_string(loc.Instance()) + ':' + std::to_string(loc.Level()) +
           (loc.IsFile() ? "f" : "s");
    // Repeats are dropped here; the first result added keeps its place in the output.
    if (!seen_.insert(std::move(key)).second) return;
    out_.push_back(std::move(loc));
  }
  bool Empty() const { return out_.empty(); }
  size_t Size() const { return out_.size(); }

 private:
  std::vector<SymbolLocation>& out_;
  std::unordered_set<std::string> seen_;
};

int32_t ProjectRecordOf(ProjectHandle h) {
  const OpenProject* p = GetProject(h);
  return p ? p->directoryRecord : -1;
}

// Adds the elements of one list that answer the request.
void SearchList(const SymbolList& list, FileBuffer& b, const LookupRequest& r, Results& out) {
  auto consider = [&](const ParsedSymbol& s) {
    // A result needs both a kind in the search mask and a name that answers the request.
    if (MaskHas(r.searchMask, s.Type()) && NameAnswers(s.name, r)) out.Add(LocationOfParsed(s, b));
  };
  if (r.wholeName) {
    // A whole-name request takes only the list's equal range for the name; a prefix request scans
    // every element.
    auto [first, last] = list.EqualRange(r.name);
    for (size_t i = first; i < last; ++i) consider(list[i]);
  } else {
    for (const ParsedSymbol& s : list.elements()) consider(s);
  }
}

// Kinds whose extent may hold nested symbols: functions, methods, classes, interfaces and blocks.
bool HasBody(uint8_t type) {
  switch (type) {
    case static_cast<uint8_t>(SymbolType::Function):
    case static_cast<uint8_t>(SymbolType::Method):
    case static_cast<uint8_t>(SymbolType::Class):
    case static_cast<uint8_t>(SymbolType::Interface):
    case kBlockSymbolType:
      return true;
    default:
      return false;
  }
}

bool ParsesBodies(Language language) {
  return language == Language::C || language == Language::Cpp || language == Language::Java;
}

// The innermost element of `list` whose extent holds the line and that has (or may get) a
// body; -1 when none.
int InnermostBody(const SymbolList& list, size_t line) {
  int best = -1;
  for (size_t i = 0; i < list.size(); ++i) {
    const ParsedSymbol& s = list[i];
    if (!HasBody(s.Type()) || line < s.lnFirst || line > s.LnLast()) continue;
    if (best < 0) {
      best = static_cast<int>(i);
      continue;
    }
    const ParsedSymbol& b = list[static_cast<size_t>(best)];
    if (s.lnFirst > b.lnFirst || (s.lnFirst == b.lnFirst && s.lineCount < b.lineCount))
      best = static_cast<int>(i);
  }
  return best;
}

}  // namespace

std::vector<const SymbolList*> ScopesAround(SymbolList& top, FileBuffer& b, size_t line) {
  std::vector<const SymbolList*> scopes{&top};
  SymbolList* list = &top;
  // Descends one body per step, at most kMaxNestedDepth + 1 levels, collecting each body's child
  // list.
  for (int depth = 0; depth <= kMaxNestedDepth; ++depth) {
    const int at = InnermostBody(*list, line);
    if (at < 0) break;
    ParsedSymbol& s = list->at(static_cast<size_t>(at));
    // A body not parsed yet is parsed now from the buffer's lines; block entries are never parsed
    // this way.
    if (!s.children && s.Type() != kBlockSymbolType && ParsesBodies(top.language())) {
      FileBufferLines lines(b);
      CParseOptions options;
      options.language = top.language();
      ParseBody(*list, static_cast<size_t>(at), lines, options);
    }
    if (!s.children) break;
    list = s.children.get();
    scopes.push_back(list);
  }
  // Reversed so the innermost scope comes first and the top list last.
  std::reverse(scopes.begin(), scopes.end());
  return scopes;
}

namespace {

SymbolList* ParsedListOf(App& app, FileBuffer& b) {
  // A stale buffer is reparsed in the foreground first, so the list matches the text.
  if (SymbolsStale(b)) ReparseBuffer(app, b, /*background=*/false);
  return SymbolsOf(b).list.get();
}

// Open buffers. True when a local ended the search (kLookupStopAtLocal).
bool SearchOpenBuffers(App& app, const LookupRequest& r, uint32_t flags, Results& out) {
  FileBuffer* start = r.startBuffer;
  const auto& all = AllFileBuffers();
  // A start buffer that is no longer in the open list is treated as absent.
  if (start && std::find(all.begin(), all.end(), start) == all.end()) start = nullptr;
  if (start && !start->special()) {
    if (SymbolList* top = ParsedListOf(app, *start)) {
      const auto scopes = ScopesAround(*top, *start, static_cast<size_t>(r.startLine));
      for (const SymbolList* scope : scopes) {
        // With kLookupStopAtLocal, reaching the top list after a nested scope has found a result
        // ends the search with those locals.
        if (scope == top && (flags & kLookupStopAtLocal) && !out.Empty()) return true;
        SearchList(*scope, *start, r, out);
      }
    }
  }
  // A copy: parsing never opens or closes buffers, but the list is not ours to hold.
  const std::vector<FileBuffer*> buffers = all;
  for (FileBuffer* b : buffers) {
    if (b == start || b->special()) continue;
    if (SymbolList* list = ParsedListOf(app, *b)) SearchList(*list, *b, r, out);
  }
  return false;
}

FileBuffer* OpenBufferOf(const std::string& path) {
  return FindFileBuffer(path);
}

void SearchProjectFiles(ProjectHandle h, const LookupRequest& r, Results& out) {
  OpenProject* p = GetProject(h);
  if (!p) return;
  // Keys are compared by folded stem, so "Main.c" and "main.c (src)" both fall in the run for
  // "main.c".
  const std::string stem = FoldedStem(r.name);
  const auto& entries = p->files.entries();
  // Keys are "NAME (DIR)" or "NAME"; every key whose folded stem starts with the name's sits
  // in one run from the lower bound on.
  for (size_t pos = p->files.LowerBound(r.name); pos < entries.size(); ++pos) {
    const uint32_t rec = FileEntryRecord(entries[pos]);
    const std::string key = p->files.KeyOf(rec);
    if (!FoldedStem(key).starts_with(stem)) break;
    FileRecord fr;
    if (!ReadFileRecord(h, static_cast<int32_t>(rec), &fr)) continue;
    std::string_view base = fr.path;
    if (size_t slash = base.rfind('/'); slash != std::string_view::npos)
      base.remove_prefix(slash + 1);
    // The run holds keys whose stems merely start with the request; only a base name equal byte
    // for byte is kept.
    if (base != r.name) continue;
    SymbolLocation l;
    l.project = p->directoryRecord;
    l.fileRecord = static_cast<int32_t>(rec);
    l.typeWord = MakeTypeWord(static_cast<uint8_t>(SymbolType::File), 0);
    l.flags = kLocFile;
    l.name = std::string(base);
    l.file = JoinProjectPath(fr.path, p->directory);
    l.buffer = OpenBufferOf(l.file);
    out.Add(std::move(l));
  }
}

// The current project or one opened for the lookup: the run of the name in the symbol index.
void SearchProject(ProjectHandle h, const LookupRequest& r, uint32_t flags, Results& out,
                   size_t limit = kNoLimit) {
  OpenProject* p = GetProject(h);
  if (!p || (r.wholeName && r.name.empty())) return;
  const size_t count = SymbolCount(h);  // settles a pending bulk store first
  const std::string stem = FoldedStem(r.name);
  // Caches each file record's path, so many symbols in one file cost a single path read.
  std::unordered_map<int32_t, std::string> paths;  // by FileRecord, read once each
  size_t added = 0;
  // Starts at the position FindSymbol returns for the name and walks forward while keys still
  // belong to its run.
  for (size_t pos = FindSymbol(h, r.name, -1, 0).position; pos < count && added < limit; ++pos) {
    const uint32_t entry = SymbolIndexEntry(h, pos);
    const uint32_t rec = SymbolEntryRecord(entry);
    const std::string_view key = p->symbols.KeyOf(rec).name;
    // The first key past the run ends the walk: an unequal name for a whole-name search, otherwise
    // a stem that no longer starts with the request's.
    if (r.wholeName ? CompareSymbolNames(key, r.name) != 0 : !FoldedStem(key).starts_with(stem))
      break;
    // Keys inside the run can still fail the type mask or NameAnswers; those are skipped and do
    // not count toward the limit.
    if (!MaskHas(r.searchMask, SymbolEntryType(entry)) || !NameAnswers(key, r)) continue;
    SymbolLocation l;
    if (!LocationAtIndex(h, pos, paths, &l)) continue;
    out.Add(std::move(l));
    // The count includes every Add call, also repeats that Results drops.
    ++added;
  }
  // File names are searched only when the caller asks with kLookupFilesByName.
  if (flags & kLookupFilesByName) SearchProjectFiles(h, r, out);
}

// A name on the symbol path as a project name N: a bare name registered in the project
// directory file, else a path made absolute; the extension is dropped.
std::string ProjectNameOnPath(std::string entry, const std::string& workingDir) {
  const size_t slash = entry.rfind('/');
  // Drops an extension after the last slash: "lib/x.prj" becomes "lib/x", while ".x", whose only
  // dot starts it, stays as is.
  if (size_t dot = entry.rfind('.');
      dot != std::string::npos && (slash == std::string::npos || dot > slash) && dot > 0)
    entry.erase(dot);
  // A bare name registered in the project directory file resolves to its recorded name; otherwise
  // it falls through to path handling.
  if (slash == std::string::npos) {
    if (int32_t rec = FindProjectRecord(entry); rec >= 0)
      if (auto name = ProjectRecordName(rec)) return *name;
  }
  // A relative path is joined to the working folder; an absolute path or an empty working folder
  // leaves it unchanged.
  if (!entry.starts_with('/') && !workingDir.empty()) entry = workingDir + "/" + entry;
  return entry;
}

std::vector<std::string> SplitSymbolPath(std::string_view path) {
  std::vector<std::string> names;
  size_t i = 0;
  while (i < path.size()) {
    // Spaces, tabs and semicolons separate names, and empty pieces are skipped: "a;;b c" gives a,
    // b and c.
    size_t end = path.find_first_of(" \t;", i);
    if (end == std::string_view::npos) end = path.size();
    if (end > i) names.emplace_back(path.substr(i, end - i));
    i = end + 1;
  }
  return names;
}

// Opens a project for the lookup with every message held back, searches it, closes it.
void SearchOtherProject(const std::string& name, const LookupRequest& r, uint32_t flags,
                        Results& out) {
  AlertSuppression quiet;
  const ProjectHandle h = OpenDatabase(name);
  // A project that cannot be opened adds nothing, and the caller goes on to the next one.
  if (h == kNoProject) return;
  SearchProject(h, r, flags, out, r.wholeName ? kNoLimit : kMaxPrefixResults);
  CloseDatabase(h);
}

bool IsPunctuation(std::string_view name) {
  // Example: "+" counts as punctuation and ends the lookup, while "_", "$" and "~" are allowed as
  // names.
  return name.size() == 1 && std::ispunct(static_cast<unsigned char>(name[0])) && name[0] != '_' &&
         name[0] != '$' && name[0] != '~';
}

}  // namespace

SymbolLocation LocationOfParsed(const ParsedSymbol& s, FileBuffer& b) {
  SymbolLocation l;
  l.buffer = &b;
  if (b.project >= 0) {
    l.project = ProjectRecordOf(b.project);
    l.fileRecord = b.projectFile;
  }
  l.lnFirst = static_cast<int32_t>(s.lnFirst);
  l.ichFirst = static_cast<int32_t>(s.ichFirst);
  l.lineCount = static_cast<int32_t>(std::max<size_t>(s.lineCount, 1));
  l.lnName = static_cast<int32_t>(s.lnName);
  l.ichName = static_cast<int32_t>(s.ichName);
  l.typeWord = s.typeWord & 0x7FFFFFFF;  // the matched mark is the store's business
  l.extra = s.extra;
  l.name = s.name;
  l.file = b.name;
  return l;
}

bool LocationAtIndex(ProjectHandle h, size_t position,
                     std::unordered_map<int32_t, std::string>& paths, SymbolLocation* out) {
  const OpenProject* p = GetProject(h);
  SymbolRecord sr;
  if (!p || !SymbolRecordAt(h, position, &sr)) return false;
  SymbolLocation& l = *out;
  l = SymbolLocation{};
  l.project = p->directoryRecord;
  // The record number comes from the index entry at that position, so a later description can
  // exclude the symbol itself.
  l.symbolRecord = static_cast<int32_t>(SymbolEntryRecord(SymbolIndexEntry(h, position)));
  l.fileRecord = sr.fileRecord;
  l.lnFirst = sr.lnFirst;
  l.lineCount = std::max(sr.lineCount, 1);
  l.lnName = sr.lnName;
  l.ichName = sr.ichName;
  l.typeWord = MakeTypeWord(sr.type, sr.instance);
  l.extra = sr.extra;
  l.name = sr.name;
  auto [it, fresh] = paths.try_emplace(sr.fileRecord);
  if (fresh) it->second = FilePath(h, sr.fileRecord);
  l.file = it->second;
  l.buffer = FindFileBuffer(l.file);
  return true;
}

std::vector<SymbolLocation> SearchProjectIndex(ProjectHandle h, const LookupRequest& request,
                                               size_t limit) {
  std::vector<SymbolLocation> found;
  Results out(found);
  SearchProject(h, request, 0, out, limit);
  return found;
}

void SetHelpTopicHook(std::function<bool(const std::string&)> hook) {
  HelpTopicHook() = std::move(hook);
}

std::string BaseProjectName(const std::string& programDirectory) {
  return programDirectory.empty() ? std::string("BASE") : programDirectory + "/BASE";
}

LookupScope LookupScopeOf(App& app) {
  LookupScope s;
  s.app = &app;
  s.current = CurrentProject();
  s.symbolPath = app.options.projectSymbolPath;
  s.searchPathAlways = app.options.Has(opt::kSearchSymbolPathAlways);
  s.tryHelpTopic = app.options.Has(opt::kTryHelpTopic);
  // Falls back to ProgramDirectoryPath when the app has no program directory set.
  s.baseProject =
      BaseProjectName(app.dirs.program.empty() ? ProgramDirectoryPath() : app.dirs.program);
  s.workingDir = app.dirs.workingFolder();
  // The check captures app by reference, so the scope must not outlive the app; without a loop it
  // stays empty and never stops a search.
  if (app.loop) s.inputPending = [&app] { return app.loop->InputPending(); };
  s.showHelpTopic = HelpTopicHook();
  return s;
}

bool NameAnswers(std::string_view name, const LookupRequest& r) {
  return r.wholeName ? CompareSymbolNames(name, r.name) == 0 : StartsWithFolded(name, r.name);
}

int TypeRank(uint8_t type) {
  // Lower ranks sort first among results at the same level and line; a type not listed gets 1000.
  switch (static_cast<SymbolType>(type)) {
    case SymbolType::CustomTag:
      return 0;
    case SymbolType::Class:
      return 1;
    case SymbolType::Interface:
      return 2;
    case SymbolType::Struct:
      return 3;
    case SymbolType::Union:
      return 4;
    case SymbolType::Enum:
      return 5;
    case SymbolType::Typedef:
      return 6;
    case SymbolType::EnumConstant:
      return 7;
    case SymbolType::Constant:
      return 8;
    case SymbolType::Macro:
      return 9;
    case SymbolType::Variable:
      return 10;
    case SymbolType::Method:
      return 11;
    case SymbolType::Function:
      return 12;
    case SymbolType::Label:
      return 13;
    case SymbolType::EditorMacro:
      return 14;
    case SymbolType::Prototype:
      return 15;
    case SymbolType::Member:
      return 30;
    case SymbolType::SearchResult:
      return 50;
    case SymbolType::Directive:
      return 100;
    case SymbolType::Resource:
      return 150;
    case SymbolType::File:
      return 200;
  }
  return 1000;
}

// 1. A call that searched open buffers, for a whole name that asks for its letter case, keeps
//    only the names spelled exactly so.
// 2. Among several, when any is a preferred kind other than Prototype and Search Result, the
//    Prototypes, Search Results and kinds not preferred go.
// 3. Among several still, deeper nesting first, then later lines first, then by kind; a result
//    at the same project, file record and line as the one before it goes. (Results outside any
//    project file have no file record; their paths must agree as well.)
void RankDefinitions(std::vector<SymbolLocation>& results, const LookupRequest& r, uint32_t flags) {
  if ((flags & kLookupOpenBuffers) && r.wholeName && r.caseSensitive)
    std::erase_if(results, [&](const SymbolLocation& l) { return l.name != r.name; });
  if (results.size() > 1) {
    auto weak = [](uint8_t t) {
      return t == static_cast<uint8_t>(SymbolType::Prototype) ||
             t == static_cast<uint8_t>(SymbolType::SearchResult);
    };
    // Example: a Function and a Prototype, both in the preferred mask: the Prototype goes. Two
    // Prototypes alone: nothing goes, since no stronger preferred kind is present.
    const bool anyDefinition = std::any_of(results.begin(), results.end(), [&](const auto& l) {
      return MaskHas(r.preferredMask, l.Type()) && !weak(l.Type());
    });
    if (anyDefinition)
      std::erase_if(results, [&](const SymbolLocation& l) {
        return weak(l.Type()) || !MaskHas(r.preferredMask, l.Type());
      });
  }
  if (results.size() > 1) {
    // The stable sort keeps discovery order among results that compare equal, so the earlier
    // source survives the merge below.
    std::stable_sort(results.begin(), results.end(),
                     [](const SymbolLocation& a, const SymbolLocation& b) {
                       if (a.Level() != b.Level()) return a.Level() > b.Level();
                       if (a.lnFirst != b.lnFirst) return a.lnFirst > b.lnFirst;
                       return TypeRank(a.Type()) < TypeRank(b.Type());
                     });
    std::vector<SymbolLocation> kept;
    kept.reserve(results.size());
    for (SymbolLocation& l : results) {
      if (!kept.empty()) {
        const SymbolLocation& prev = kept.back();
        // Only neighbours are compared, so a duplicate is dropped only where the sort placed it
        // next to its twin.
        if (prev.project == l.project && prev.fileRecord == l.fileRecord &&
            prev.lnFirst == l.lnFirst && (l.fileRecord >= 0 || prev.file == l.file))
          continue;
      }
      kept.push_back(std::move(l));
    }
    results = std::move(kept);
  }
}

std::vector<SymbolLocation> FindDefinitions(const LookupScope& scope, const LookupRequest& r,
                                            uint32_t flags) {
  std::vector<SymbolLocation> found;
  const bool quiet = (flags & kLookupQuiet) != 0;
  // An empty name finds nothing and makes no sound or alert.
  if (r.name.empty()) return found;
  if (IsPunctuation(r.name)) {
    if (!quiet) PlaySound(kSoundWarning);
    return found;
  }
  auto stop = [&] { return quiet && scope.inputPending && scope.inputPending(); };
  Results out(found);

  if ((flags & kLookupOpenBuffers) && scope.app) {
    // Open buffers come first; stopping at a local returns the ranked locals without opening any
    // project.
    if (SearchOpenBuffers(*scope.app, r, flags, out)) {
      RankDefinitions(found, r, flags);
      return found;
    }
  }
  const OpenProject* current = GetProject(scope.current);
  if (current && !stop())
    SearchProject(scope.current, r, flags, out, r.wholeName ? kNoLimit : kMaxPrefixResults);

  // The symbol path is searched when asked always, or when nothing has been found yet.
  if (!stop() && (scope.searchPathAlways || out.Empty())) {
    for (const std::string& entry : SplitSymbolPath(scope.symbolPath)) {
      const std::string name = ProjectNameOnPath(entry, scope.workingDir);
      // The current project is skipped on the path, since it was searched above.
      if (current && name == current->name) continue;
      SearchOtherProject(name, r, flags, out);
      if (stop()) break;
    }
  }
  // The Base project is the last resort: searched only when nothing else was found, and skipped
  // when it is the current project.
  if (out.Empty() && !stop() && !scope.baseProject.empty() &&
      !(current && current->name == scope.baseProject))
    SearchOtherProject(scope.baseProject, r, flags, out);

  // A help topic answers only when nothing was found and the hook returns true; that single entry
  // skips ranking.
  if (out.Empty() && scope.tryHelpTopic && (flags & kLookupHelpTopic) && scope.showHelpTopic &&
      scope.showHelpTopic(r.name)) {
    SymbolLocation help;
    help.flags = kLocHelpTopic;
    help.name = r.name;
    found.push_back(std::move(help));
    return found;
  }
  RankDefinitions(found, r, flags);
  if (found.empty() && !quiet && (flags & kLookupOpenBuffers))
    AlertF(AlertKind::Info, kMsgSymbolNotFound, r.name);
  return found;
}

}  // namespace codalith
