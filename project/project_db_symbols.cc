// An open project's symbols: each file's chain of SymbolRecords in N.PS, and the symbol index
// over all of them. Storing a file's symbols brings its chain up to date with a new parse,
// touching only the records that changed.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/alerts.h"
#include "base/format.h"
#include "project/project_db.h"

namespace codalith {
namespace {

// The chain walk of one file, bounded: it ends at -2, and stops early at a number outside
// the file, a record seen before (a cycle), a slot that is not live, or a record owned by
// another file. `visit` sees each good record; answers whether the chain ended normally.
bool WalkChain(OpenProject& p, int32_t fileRec, int32_t head,
               const std::function<void(int32_t rec, SymbolRecord& r)>& visit) {
  std::unordered_set<int32_t> seen;
  int32_t cur = head;
  while (cur != kEndOfList) {
    SymbolRecord r;
    if (seen.count(cur) || !p.symbols.Read(cur, &r) || r.fileRecord != fileRec) return false;
    seen.insert(cur);
    int32_t next = r.next;
    visit(cur, r);
    cur = next;
  }
  return true;
}

std::string KeyForList(std::string_view name, uint8_t instance) {
  std::string k = FoldSymbolName(name);
  k.push_back('\0');
  k.push_back(static_cast<char>(instance));
  return k;
}

// Whether the record already holds what the parse found.
bool SameFields(const SymbolRecord& r, const SymbolInput& s) {
  return r.lnFirst == s.lnFirst && r.ichName == s.ichName && r.lnName == s.lnName &&
         r.lineCount == s.lineCount && r.extra == s.extra && r.type == static_cast<uint8_t>(s.type);
}

void CopyFields(SymbolRecord& r, const SymbolInput& s) {
  r.lnFirst = s.lnFirst;
  r.lineCount = s.lineCount;
  r.type = static_cast<uint8_t>(s.type);
  r.extra = s.extra;
  r.lnName = s.lnName;
  r.ichName = s.ichName;
}

// Only file-level symbols are stored, and #-directives never.
bool Stored(const SymbolInput& s) {
  return s.nesting == 0 && s.type != SymbolType::Directive;
}

// One store of a file's symbols, phase by phase: the file's chain is matched against the
// parse (records kept, rewritten or dropped), the file's stamp is recorded, the symbols the
// chain did not have are added at its head, and the file's needs-symbols flag is cleared.
class SymbolUpdate {
 public:
  SymbolUpdate(OpenProject& p, const StoreSymbolsRequest& request, const FileRecord& fr)
      : p_(p),
        store_(p.symbols),
        request_(request),
        fileRec_(request.fileRecord),
        fr_(fr),
        names_(request.symbols.size()),
        matched_(request.symbols.size(), false) {
    const size_t n = request.symbols.size();
    for (size_t i = 0; i < n; ++i)
      names_[i] = std::string_view(request.symbols[i].name).substr(0, kMaxSymbolNameLength);
    // A file without a chain (stored for the first time, as in a full synchronization) has
    // nothing to match.
    if (fr_.symbolHead != kEndOfList) {
      for (size_t i = 0; i < n; ++i)
        byKey_[KeyForList(names_[i], request.symbols[i].instance)].push_back(i);
    }
  }

  // 1. Keeps the chain's records that the parse still has, drops the others. Write failures
  // are remembered for RecordStamp.
  void MatchChain() {
    const bool whole = WalkChain(p_, fileRec_, fr_.symbolHead,
                                 [this](int32_t rec, SymbolRecord& r) { MatchRecord(rec, r); });
    // A chain that ran into a foreign, dead or repeated record ends at the last good one; a
    // sound database has no such chain.
    if (!whole) {
      Relink(kEndOfList);
      p_.NoteDamage(Format("the symbol chain of %s does not lead back to its file",
                           fr_.path.empty() ? request_.fileName : fr_.path));
    }
  }

  // 2. The file's stamp and line count. False when this or an earlier write failed.
  bool RecordStamp() {
    fr_.lastWrite = request_.stamp.time;
    fr_.size = request_.stamp.size;
    fr_.lineCount = request_.lineCount;
    ok_ &= p_.files.Write(fileRec_, fr_);
    return ok_;
  }

  // 3. The symbols no record matched enter at the head of the chain.
  bool AddUnmatched() {
    for (size_t i = 0; i < names_.size(); ++i) {
      if (matched_[i] || !Stored(request_.symbols[i])) continue;
      if (!AddSymbol(i)) return false;
    }
    return true;
  }

  // 5. Done: the file no longer needs its symbols stored.
  bool Finish() {
    size_t filePos = p_.files.PositionOf(fileRec_);
    if (filePos != ProjectFiles::npos)
      p_.files.SetEntry(filePos, p_.files.entries()[filePos] & ~kFileNeedsSymbols);
    return p_.files.Write(fileRec_, fr_);
  }

  // 6. An index changed in memory must reach the trailer, whether or not the store went
  // through: a flush that thought the trailer current would leave entries of deleted records,
  // or without records added, behind a cleared crash mark.
  void NoteIndexChange() {
    if (indexChanged_) p_.state |= kProjTrailerModified;
  }

 private:
  // The first unmatched stored element of the parse with the record's key, or none.
  std::optional<size_t> ElementFor(const SymbolRecord& r) const {
    auto it = byKey_.find(KeyForList(r.name, r.instance));
    if (it == byKey_.end()) return std::nullopt;
    for (size_t i : it->second)
      if (!matched_[i] && Stored(request_.symbols[i])) return i;
    return std::nullopt;
  }

  void MatchRecord(int32_t rec, SymbolRecord& r) {
    const std::optional<size_t> element = ElementFor(r);
    if (!element) {
      DropRecord(rec, r);
      return;
    }
    const SymbolInput& s = request_.symbols[*element];
    matched_[*element] = true;
    if (!SameFields(r, s)) {
      if (r.type != static_cast<uint8_t>(s.type)) {
        size_t pos = store_.PositionOf(rec);
        if (pos != SymbolStore::npos) store_.SetEntryType(pos, static_cast<uint8_t>(s.type));
        indexChanged_ = true;
      }
      CopyFields(r, s);
      ok_ &= store_.Write(rec, r);
    }
    prev_ = rec;
    prevRecord_ = r;
  }

  // A record the parse no longer has: out of the index, deleted and unlinked from the chain.
  void DropRecord(int32_t rec, const SymbolRecord& r) {
    size_t pos = store_.PositionOf(rec);
    if (pos != SymbolStore::npos) store_.EraseEntry(pos);
    ok_ &= store_.Delete(rec);
    Relink(r.next);
    indexChanged_ = true;
  }

  // The last record kept (or the chain's head) continues at `next`.
  void Relink(int32_t next) {
    if (prev_ < 0) {
      fr_.symbolHead = next;
    } else {
      prevRecord_.next = next;
      ok_ &= store_.Write(prev_, prevRecord_);
    }
  }

  // Element i of the parse, which no record of the chain matched.
  bool AddSymbol(size_t i) {
    const SymbolInput& s = request_.symbols[i];
    SymbolKey key{names_[i], fileRec_, s.instance};
    bool found = false;
    size_t pos = store_.LowerBound(key, &found);
    size_t pendingPos = (!found && store_.bulk()) ? store_.FindPending(key) : SymbolStore::npos;
    if (found || pendingPos != SymbolStore::npos) return TakeOverRecord(i, found, pos, pendingPos);
    SymbolRecord r;
    r.name = names_[i];
    r.fileRecord = fileRec_;
    CopyFields(r, s);
    r.instance = s.instance;
    r.next = fr_.symbolHead;
    int32_t rec = store_.Add(r);
    if (rec < 0) {
      p_.files.Write(fileRec_, fr_);
      return false;
    }
    uint32_t entry = MakeSymbolIndexEntry(static_cast<uint32_t>(rec), r.type);
    if (!(store_.bulk() ? store_.AddPending(entry) : store_.InsertEntry(pos, entry))) {
      // 4. Out of memory: this symbol is lost and the file stays flagged for the next try.
      AlertF(AlertKind::Error, kTooManySymbols, "Cannot update symbol database for ",
             request_.fileName);
      store_.Delete(rec);
      p_.files.Write(fileRec_, fr_);
      return false;
    }
    fr_.symbolHead = rec;
    indexChanged_ = true;
    return true;
  }

  // A record with element i's key that was not on the chain (found in the index at `pos`, or
  // among the pending entries at `pendingPos`) takes the element's fields.
  bool TakeOverRecord(size_t i, bool found, size_t pos, size_t pendingPos) {
    const SymbolInput& s = request_.symbols[i];
    uint32_t entry = found ? store_.EntryAt(pos) : store_.pendingEntry(pendingPos);
    auto rec = static_cast<int32_t>(SymbolEntryRecord(entry));
    SymbolRecord r;
    if (!store_.Read(rec, &r)) return false;
    if (found)
      store_.SetEntryType(pos, static_cast<uint8_t>(s.type));
    else
      store_.SetPendingType(pendingPos, static_cast<uint8_t>(s.type));
    r.name = names_[i];
    CopyFields(r, s);
    return store_.Write(rec, r);
  }

  OpenProject& p_;
  SymbolStore& store_;
  const StoreSymbolsRequest& request_;
  const int32_t fileRec_;
  FileRecord fr_;
  std::vector<std::string_view> names_;  // cut to the stored length
  std::vector<bool> matched_;
  // The parse's elements by key, for matching the chain's records.
  std::unordered_map<std::string, std::vector<size_t>> byKey_;
  bool indexChanged_ = false;
  bool ok_ = true;
  // The last record the chain walk kept, whose next field an unlink rewrites.
  int32_t prev_ = -1;
  SymbolRecord prevRecord_;
};

}  // namespace

bool OpenProject::StoreSymbols(const StoreSymbolsRequest& request) {
  FileRecord fr;
  const int32_t fileRec = request.fileRecord;
  if (readOnly() || !files.Read(fileRec, &fr)) return false;
  if (symbols.bulk() && symbols.HasPendingFor(fileRec)) Settle();
  if (symbols.bulk()) symbols.ForgetPendingKeys();
  SymbolUpdate update(*this, request, fr);
  update.MatchChain();
  const bool ok = update.RecordStamp() && update.AddUnmatched() && update.Finish();
  update.NoteIndexChange();
  return ok;
}

bool OpenProject::RemoveSymbols(int32_t fileRec) {
  FileRecord fr;
  if (readOnly() || !files.Read(fileRec, &fr)) return false;
  Settle();
  bool ok = true;
  WalkChain(*this, fileRec, fr.symbolHead, [&](int32_t rec, SymbolRecord&) {
    size_t pos = symbols.PositionOf(rec);
    if (pos != SymbolStore::npos) symbols.EraseEntry(pos);
    ok &= symbols.Delete(rec);
  });
  fr.symbolHead = kEndOfList;
  ok &= files.Write(fileRec, fr);
  state |= kProjTrailerModified;
  return ok;
}

SymbolFindResult OpenProject::FindSymbol(std::string_view name, int32_t fileRec, uint8_t instance) {
  SymbolFindResult out;
  Settle();
  std::string cut(name.substr(0, kMaxSymbolNameLength));
  SymbolKey key{cut, fileRec, instance};
  out.position = symbols.LowerBound(key, &out.found);
  if (fileRec < 0 && out.position < symbols.EntryCount()) {
    SymbolKey at = symbols.KeyOf(SymbolEntryRecord(symbols.EntryAt(out.position)));
    out.found = CompareSymbolNames(at.name, cut) == 0 && at.instance == instance;
  }
  return out;
}

// Every record handed to a lookup is checked against what it is used for: a live, well
// formed record of the type its index entry names, owned by a file of the file index.
bool OpenProject::SymbolRecordAt(size_t position, SymbolRecord* out) {
  Settle();
  if (position >= symbols.EntryCount()) return false;
  const uint32_t entry = symbols.EntryAt(position);
  const auto rec = static_cast<int32_t>(SymbolEntryRecord(entry));
  SymbolRecord r;
  const char* problem = symbols.ReadChecked(rec, &r);
  if (!problem && r.type != SymbolEntryType(entry)) problem = "a type other than its index entry's";
  if (!problem && !files.Indexed(r.fileRecord))
    problem = "an owner that is not a file of the project";
  if (problem) {
    NoteDamage(Format("symbol record %d has %s", static_cast<int64_t>(rec), problem));
    return false;
  }
  *out = std::move(r);
  return true;
}

bool OpenProject::EndBulkStore() {
  if (!symbols.bulk()) return true;
  if (symbols.EndBulk()) return true;
  AlertF(AlertKind::Error, kTooManySymbols, "Cannot open project", name);
  return false;
}

// --- by handle ---------------------------------------------------------------------------------

bool StoreSymbols(ProjectHandle h, const StoreSymbolsRequest& request) {
  OpenProject* p = GetProject(h);
  return p && p->StoreSymbols(request);
}

bool RemoveSymbols(ProjectHandle h, int32_t fileRec) {
  OpenProject* p = GetProject(h);
  return p && p->RemoveSymbols(fileRec);
}

SymbolFindResult FindSymbol(ProjectHandle h, std::string_view name, int32_t fileRec,
                            uint8_t instance) {
  OpenProject* p = GetProject(h);
  return p ? p->FindSymbol(name, fileRec, instance) : SymbolFindResult();
}

size_t SymbolCount(ProjectHandle h) {
  OpenProject* p = GetProject(h);
  if (!p) return 0;
  p->Settle();
  return p->symbols.EntryCount();
}

uint32_t SymbolIndexEntry(ProjectHandle h, size_t position) {
  OpenProject* p = GetProject(h);
  if (!p) return 0;
  p->Settle();
  return position < p->symbols.EntryCount() ? p->symbols.EntryAt(position) : 0;
}

bool SymbolRecordAt(ProjectHandle h, size_t position, SymbolRecord* out) {
  OpenProject* p = GetProject(h);
  return p && p->SymbolRecordAt(position, out);
}

void BeginBulkStore(ProjectHandle h) {
  OpenProject* p = GetProject(h);
  if (p && !p->symbols.bulk()) p->symbols.BeginBulk();
}

bool EndBulkStore(ProjectHandle h) {
  OpenProject* p = GetProject(h);
  return p && p->EndBulkStore();
}

}  // namespace codalith
