// An open project's Quick Search Index (N.PI, quick_search_index.h draws its records): opened
// on first need while the option is on, one record per file, and the word test a multi-file
// search asks before it reads a file.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_io.h"
#include "platform/fs_util.h"
#include "project/project_db.h"

namespace codalith {

RecordFile* OpenProject::OpenQuickSearchIndex() {
  if (!(options & kOptQuickSearchIndex)) return nullptr;
  if (quickSearch) return quickSearch;
  if (readOnly()) {
    // A reader takes the index as it is; one not closed in order cannot be trusted.
    if (!(state & kProjQueryOnly)) return nullptr;
    RecordFile* qs = OpenRecordFile(name + ".PI", kQuickSearchMagic, kQuickSearchRecordSize,
                                    nullptr, RecordAccess::ReadOnly);
    if (qs && qs->Modified()) {
      CloseRecordFile(qs);
      qs = nullptr;
    }
    return quickSearch = qs;
  }
  std::string path = name + ".PI";
  bool created = false;
  RecordFile* qs =
      OpenOrCreateRecordFile(path, kQuickSearchMagic, kQuickSearchRecordSize, &created);
  if (qs && !created && qs->Modified()) {
    // Not closed in order: its records cannot be trusted, and all of them can be rebuilt.
    DeleteRecordFile(qs);
    qs = CreateRecordFile(path, kQuickSearchMagic, kQuickSearchRecordSize);
    created = true;
  }
  if (!qs) return nullptr;
  quickSearch = qs;
  if (created) {
    // Every file needs its record made again.
    Settle();
    for (size_t i = 0; i < files.entries().size(); ++i) {
      uint32_t e = files.entries()[i];
      auto rec = static_cast<int32_t>(FileEntryRecord(e));
      FileRecord fr;
      if (files.Read(rec, &fr) && fr.quickSearch != -1) {
        fr.quickSearch = -1;
        files.Write(rec, fr);
      }
      files.SetEntry(i, e | kFileNeedsIndex);
    }
    state |= kProjTrailerModified;
  }
  return qs;
}

bool OpenProject::BuildQuickSearchRecord(int32_t fileRec, int32_t lineCount,
                                         const LineReader& lines,
                                         const std::function<bool()>& inputPending) {
  FileRecord fr;
  if (readOnly() || !files.Read(fileRec, &fr)) return false;
  RecordFile* qs = OpenQuickSearchIndex();
  if (!qs) return false;
  QuickSearchRecord q;
  std::string text;
  for (int32_t ln = 0; ln < lineCount; ++ln) {
    if (inputPending && ln > 0 && ln % 50 == 0 && inputPending()) return false;
    if (!lines(ln, &text)) return false;
    q.AddLine(text);
  }
  q.fileRecord = fileRec;
  uint8_t buf[kQuickSearchRecordSize] = {};
  EncodeQuickSearchRecord(q, buf);
  // The file's own record is rewritten in place; a number outside the index, a dead slot or
  // another file's record (the index was made again since) gets a new record instead.
  bool own = fr.quickSearch >= 0 && static_cast<uint32_t>(fr.quickSearch) < qs->slotCount();
  if (own) {
    uint8_t old[kQuickSearchRecordSize];
    own = qs->ReadValid(fr.quickSearch, old) && DecodeQuickSearchRecord(old).fileRecord == fileRec;
  }
  if (own) {
    if (!qs->Write(fr.quickSearch, buf)) return false;
  } else {
    int32_t rec = qs->Add(buf);
    if (rec < 0) return false;
    fr.quickSearch = rec;
    if (!files.Write(fileRec, fr)) return false;
  }
  SetFileFlags(fileRec, std::nullopt, false);
  return true;
}

bool OpenProject::DeleteQuickSearchIndex() {
  if (quickSearch) {
    bool ok = DeleteRecordFile(quickSearch);
    quickSearch = nullptr;
    return ok;
  }
  int rc = CurrentFileSystem().Unlink(name + ".PI");
  return rc == 0 || !PathExists(name + ".PI");
}

bool OpenProject::WordTest(size_t filePosition, const WordHash& hash, bool bufferModified) {
  if (filePosition >= files.entries().size()) return true;
  uint32_t e = files.entries()[filePosition];
  FileRecord fr;
  if ((e & kFileNeedsIndex) || bufferModified ||
      !files.Read(static_cast<int32_t>(FileEntryRecord(e)), &fr) || fr.quickSearch < 0)
    return true;
  RecordFile* qs = OpenQuickSearchIndex();
  if (!qs || static_cast<uint32_t>(fr.quickSearch) >= qs->slotCount()) return true;
  // Bitmap B is read only when bitmap A lets the word through.
  uint8_t buf[kQuickSearchRecordSize];
  if (!qs->ReadPart(fr.quickSearch, 0, kQuickSearchBitmapB, buf)) return true;
  if (!QuickSearchBit(buf, kQuickSearchBitmapA, hash.a)) return false;
  if (!qs->ReadPart(fr.quickSearch, kQuickSearchBitmapB, kQuickSearchBitmapBytes, buf)) return true;
  return QuickSearchBit(buf, kQuickSearchBitmapB, hash.b);
}

std::vector<uint8_t> OpenProject::WordTestAll(const WordHash& hash) {
  Settle();
  const std::vector<uint32_t>& entries = files.entries();
  std::vector<uint8_t> may(entries.size(), 1);
  RecordFile* qs = OpenQuickSearchIndex();
  if (!qs) return may;
  // Each file's index record, from the file records read in record order.
  std::vector<int32_t> indexRecord;
  ForEachFileRecord([&](uint32_t entry, const FileRecord& r) {
    const size_t rec = FileEntryRecord(entry);
    if (indexRecord.size() <= rec) indexRecord.resize(rec + 1, -1);
    indexRecord[rec] = r.quickSearch;
    return true;
  });
  // (index record, file position) of the files the index can answer for, in record order.
  std::vector<std::pair<int32_t, size_t>> asked;
  for (size_t i = 0; i < entries.size(); ++i) {
    const uint32_t e = entries[i];
    const size_t rec = FileEntryRecord(e);
    if ((e & kFileNeedsIndex) || rec >= indexRecord.size()) continue;
    const int32_t q = indexRecord[rec];
    if (q >= 0 && static_cast<uint32_t>(q) < qs->slotCount()) asked.emplace_back(q, i);
  }
  std::sort(asked.begin(), asked.end());
  constexpr int32_t kWindow = 256;
  std::vector<uint8_t> window(static_cast<size_t>(kWindow) * kQuickSearchRecordSize);
  for (size_t i = 0; i < asked.size();) {
    const int32_t first = asked[i].first;
    size_t end = i;
    while (end < asked.size() && asked[end].first - first < kWindow) ++end;
    const auto count = static_cast<uint32_t>(asked[end - 1].first - first + 1);
    const bool read = qs->ReadSlots(first, count, window);
    for (; i < end; ++i) {
      if (!read) continue;  // unread: the file is searched
      const std::span<const uint8_t> record(
          window.data() + static_cast<size_t>(asked[i].first - first) * kQuickSearchRecordSize,
          kQuickSearchRecordSize);
      may[asked[i].second] = QuickSearchBit(record, kQuickSearchBitmapA, hash.a) &&
                             QuickSearchBit(record, kQuickSearchBitmapB, hash.b);
    }
  }
  return may;
}

// --- by handle ---------------------------------------------------------------------------------

RecordFile* OpenQuickSearchIndex(ProjectHandle h) {
  OpenProject* p = GetProject(h);
  return p ? p->OpenQuickSearchIndex() : nullptr;
}

bool BuildQuickSearchRecord(ProjectHandle h, int32_t fileRec, int32_t lineCount,
                            const LineReader& lines, const std::function<bool()>& inputPending) {
  OpenProject* p = GetProject(h);
  return p && p->BuildQuickSearchRecord(fileRec, lineCount, lines, inputPending);
}

bool DeleteQuickSearchIndex(ProjectHandle h) {
  OpenProject* p = GetProject(h);
  return p && p->DeleteQuickSearchIndex();
}

bool WordTest(ProjectHandle h, size_t filePosition, const WordHash& hash, bool bufferModified) {
  OpenProject* p = GetProject(h);
  return !p || p->WordTest(filePosition, hash, bufferModified);
}

std::vector<uint8_t> WordTestAll(ProjectHandle h, const WordHash& hash) {
  OpenProject* p = GetProject(h);
  return p ? p->WordTestAll(hash) : std::vector<uint8_t>();
}

}  // namespace codalith
