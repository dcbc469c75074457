// The workspace and recovery file format: its bytes, a full round trip, and the reader's
// refusal of damaged or foreign files.

#include "buffers/state_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/byte_order.h"

namespace codalith {
namespace {

// Builds a LineTable by pushing each (length, line end) pair in the order given.
LineTable Lines(std::initializer_list<std::pair<uint32_t, LineEnd>> lines) {
  LineTable t;
  for (const auto& [length, end] : lines) t.PushBack(length, end);
  return t;
}

// Recovery state with two buffers and one window; the recovery flag makes the encoder write each
// buffer's text, and every section carries something, so offsets and round trips are checked
// against real contents.
StateFile SampleRecovery() {
  StateFile s;
  s.flags = kStateRecovery | kStateLinkedWindows;
  s.scratchFile = 3;
  s.scratchPath = "/home/u/.codalith/TFabcdef";
  s.projectPath = "/src/p.PR";
  s.currentBuffer = "a.c";
  s.nextMarkId = 77;
  s.searchPattern = "foo.*bar";
  s.replacement = "baz";
  s.linkPattern = "^\\(.*\\):\\([0-9]+\\)";
  s.linkOptions = 1;
  // Exactly kListSearchSize bytes, filling its fixed field to the last byte.
  s.listSearch = std::string(kListSearchSize, 'x');
  s.dialogHistory = "history bytes";
  StateBufferEntry dirty;
  dirty.flags = kEntryDirty | kEntryPrivateCopy | kEntryLastLineTerminated;
  dirty.identity = 1;
  dirty.backingFile = 5;
  dirty.lastWrite = 0x0102030405060708ull;
  dirty.name = "a.c";
  dirty.privateCopy = "/tmp/TF123456";
  dirty.undoFile = "/tmp/TF654321";
  StoredText t;
  t.runs.entries() = {LineRun::Make(0, 5, 0, false), LineRun::Make(2, 3, 100, true),
                      LineRun::Make(3, 5, 20, false)};
  t.runs.entries()[1].SetFlag(kRunPending, true);
  // Three lines, matching the line count the runs end at; the CrLf line is 7 bytes long, so it is
  // not shorter than its terminator.
  t.lines = Lines({{10, LineEnd::kLf}, {10, LineEnd::kLf}, {7, LineEnd::kCrLf}});
  dirty.text = t;
  // Only the second of the three mark lists is set; the others must read back empty.
  dirty.marks[1] = StoredMarkList{2, "bookmarks"};
  s.buffers.push_back(dirty);
  StateBufferEntry fresh;
  // A buffer that has text but no private copy or undo file set.
  fresh.flags = kEntryDirty | kEntryHidden;
  fresh.identity = 2;
  fresh.name = "New File 1";
  StoredText one;
  one.runs.entries() = {LineRun::Make(0, 3, 4, true), LineRun::Make(1, 3, 0, false)};
  one.lines = Lines({{6, LineEnd::kLf}});
  fresh.text = one;
  s.buffers.push_back(fresh);
  StateWindowEntry w;
  w.identity = 9;
  w.buffer = 1;
  w.rect = {1, 2, 300, 400};
  w.selection = {1, 2, 1, 5, 0, 0, 0, 0, 9, 0};
  w.topLine = 1;
  w.flags = 4;
  w.pane = {7, 8};
  s.windows.push_back(w);
  s.pendingLine = "typed text";
  return s;
}

// Reads fields at fixed byte offsets: the paths sit in 256-byte fields at 20, 276 and 532,
// followed by the buffer count, 2, and the window count, 1.
TEST(StateFile, HeaderAndSectionsLieWhereTheFormatSays) {
  std::string bytes = EncodeStateFile(SampleRecovery());
  ASSERT_GE(bytes.size(), kStateHeaderSize);
  EXPECT_EQ(LoadU32(bytes.data()), 2051u);
  EXPECT_EQ(LoadU32(bytes.data() + 4), 0x020A001Fu);
  EXPECT_EQ(LoadU32(bytes.data() + 8), 0x0200001Cu);
  EXPECT_EQ(LoadU32(bytes.data() + 12), 3u);
  EXPECT_EQ(LoadU32(bytes.data() + 16), 3u);
  EXPECT_STREQ(bytes.data() + 20, "/home/u/.codalith/TFabcdef");
  EXPECT_STREQ(bytes.data() + 276, "/src/p.PR");
  EXPECT_STREQ(bytes.data() + 532, "a.c");
  EXPECT_EQ(LoadU32(bytes.data() + 788), 2u);
  EXPECT_EQ(LoadU32(bytes.data() + 792), 1u);
  EXPECT_EQ(LoadU32(bytes.data() + 812), 77u);
  // The sections follow the header in their fixed order.
  EXPECT_EQ(LoadU32(bytes.data() + 944), kStateHeaderSize);
  // The first section, the symbol filter, is 36 bytes long, so the pending line starts right after
  // it.
  EXPECT_EQ(LoadU32(bytes.data() + 948), 36u);
  uint32_t pending = LoadU32(bytes.data() + 952);
  EXPECT_EQ(pending, kStateHeaderSize + 36);
  // A 2-byte length, the text, then a zero byte: 2 + 10 + 1 bytes before the search section
  // starts.
  EXPECT_EQ(LoadU16(bytes.data() + pending), 10u);
  EXPECT_EQ(std::string(bytes.data() + pending + 2), "typed text");
  uint32_t search = LoadU32(bytes.data() + 956);
  EXPECT_EQ(search, pending + 2 + 10 + 1);
  // The search section begins with 8, the length of "foo.*bar".
  EXPECT_EQ(bytes[search], 8);
  uint32_t buffers = LoadU32(bytes.data() + 968);
  EXPECT_EQ(LoadU32(bytes.data() + buffers),
            kEntryDirty | kEntryPrivateCopy | kEntryLastLineTerminated);
  // The backing file number, 5, sits at +12 and the 64-bit last write time at +16.
  EXPECT_EQ(LoadU32(bytes.data() + buffers + 12), 5u);
  EXPECT_EQ(LoadU64(bytes.data() + buffers + 16), 0x0102030405060708ull);
  EXPECT_STREQ(bytes.data() + buffers + 792, "/tmp/TF123456");
  // The text: run table block, line count, lengths, line ends; then the three mark lists.
  const char* text = bytes.data() + buffers + kBufferEntrySize;
  // Block size 48 = a 12-byte head plus three 12-byte runs; the runs start at text + 16.
  EXPECT_EQ(LoadU32(text), 12u + 3 * 12);
  EXPECT_EQ(LoadU32(text + 4), 3u);
  // Second run's flag word: 3 shifted left by 8, with the changed flag and the pending flag set on
  // it.
  EXPECT_EQ(LoadU32(text + 16 + 12 + 4), (3u << 8) | kRunChanged | kRunPending);
  // Line count at text + 52, right after the 48-byte block that starts at text + 4; the 4-byte
  // lengths follow at text + 56, then one end byte per line, then the mark lists at text + 71.
  EXPECT_EQ(LoadU32(text + 4 + 12 + 36), 3u);
  uint32_t windows = LoadU32(bytes.data() + 976);
  // One window takes two entries' worth of bytes: the second entry starts with a zero identity and
  // ends the section.
  EXPECT_EQ(LoadU32(bytes.data() + 980), 2 * kWindowEntrySize);
  EXPECT_EQ(LoadU32(bytes.data() + windows), 9u);
  EXPECT_EQ(LoadU32(bytes.data() + windows + kWindowEntrySize), 0u);
  // 13 is the length of "history bytes"; the file ends right after that section.
  EXPECT_EQ(LoadU32(bytes.data() + 996), 13u);
  EXPECT_EQ(bytes.size(), LoadU32(bytes.data() + 992) + 13u);
}

// Decodes what was encoded and compares field by field; a final re-encode must give identical
// bytes, so any field lost in decoding shows there.
TEST(StateFile, RecoveryFileReadsBackWhole) {
  StateFile s = SampleRecovery();
  StateFile back;
  ASSERT_EQ(DecodeStateFile(EncodeStateFile(s), StateKind::Recovery, back), StateReadStatus::kOk);
  EXPECT_EQ(back.scratchPath, s.scratchPath);
  EXPECT_EQ(back.projectPath, s.projectPath);
  EXPECT_EQ(back.searchPattern, s.searchPattern);
  EXPECT_EQ(back.linkPattern, s.linkPattern);
  EXPECT_EQ(back.linkOptions, 1u);
  EXPECT_EQ(back.pendingLine, s.pendingLine);
  EXPECT_EQ(back.listSearch, s.listSearch);
  EXPECT_EQ(back.dialogHistory, s.dialogHistory);
  ASSERT_EQ(back.buffers.size(), 2u);
  EXPECT_EQ(back.buffers[0].privateCopy, "/tmp/TF123456");
  ASSERT_TRUE(back.buffers[0].text);
  EXPECT_EQ(back.buffers[0].text->runs, s.buffers[0].text->runs);
  EXPECT_EQ(back.buffers[0].text->lines, s.buffers[0].text->lines);
  ASSERT_TRUE(back.buffers[0].marks[1]);
  EXPECT_EQ(back.buffers[0].marks[1]->bytes, "bookmarks");
  // Mark list 0 was never set and must not appear on reading.
  EXPECT_FALSE(back.buffers[0].marks[0]);
  ASSERT_EQ(back.windows.size(), 1u);
  EXPECT_EQ(back.windows[0].selection, s.windows[0].selection);
  EXPECT_EQ(back.windows[0].pane, s.windows[0].pane);
  EXPECT_EQ(EncodeStateFile(back), EncodeStateFile(s));
}

// With kEntryLinesFromFile only the runs that are not as loaded list their lines.
TEST(StateFile, LinesFromTheFileListOnlyTheOtherRuns) {
  // Only the pending second run lists lines here, so the line table holds that one line.
  StateFile s = SampleRecovery();
  StateBufferEntry& b = s.buffers[0];
  b.flags |= kEntryLinesFromFile;
  b.text->lines = Lines({{10, LineEnd::kLf}});  // the pending run's one line
  StateFile back;
  ASSERT_EQ(DecodeStateFile(EncodeStateFile(s), StateKind::Recovery, back), StateReadStatus::kOk);
  EXPECT_EQ(back.buffers[0].text->lines, b.text->lines);
  EXPECT_EQ(back.buffers[0].text->runs, b.text->runs);

  // All three lines listed while only one run is listed: the reader refuses the extra lines.
  StateFile all = s;
  all.buffers[0].text->lines = Lines({{10, LineEnd::kLf}, {10, LineEnd::kLf}, {7, LineEnd::kCrLf}});
  EXPECT_EQ(DecodeStateFile(EncodeStateFile(all), StateKind::Recovery, back),
            StateReadStatus::kInvalid)
      << "more lines than the listed runs hold";
  // Without a backing file the lines left out cannot be found, so the flag is refused.
  StateFile none = s;
  none.buffers[0].backingFile = -1;
  EXPECT_EQ(DecodeStateFile(EncodeStateFile(none), StateKind::Recovery, back),
            StateReadStatus::kInvalid)
      << "no file to find the lines in";
}

// With flags 0 the encoder writes no text and no scratch path; such bytes read as a workspace but
// are refused as a recovery file.
TEST(StateFile, WorkspaceKeepsNoTextAndIsNotARecoveryFile) {
  StateFile s = SampleRecovery();
  s.flags = 0;
  std::string bytes = EncodeStateFile(s);
  EXPECT_EQ(bytes[20], '\0');  // no scratch path in a workspace
  StateFile back;
  ASSERT_EQ(DecodeStateFile(bytes, StateKind::Workspace, back), StateReadStatus::kOk);
  EXPECT_FALSE(back.buffers[0].text);
  EXPECT_EQ(DecodeStateFile(bytes, StateKind::Recovery, back), StateReadStatus::kInvalid);
}

// The rest of the file is left good, so only the changed version word decides the status.
TEST(StateFile, VersionsDecideBeforeAnythingIsRead) {
  std::string bytes = EncodeStateFile(SampleRecovery());
  StateFile back;
  std::string old = bytes;
  // Lowered to the value stored at offset 8: read as an old format.
  StoreU32(old.data() + 4, 0x0200001C);
  EXPECT_EQ(DecodeStateFile(old, StateKind::Recovery, back), StateReadStatus::kOldFormat);
  std::string newer = bytes;
  // Raised above the value stored at offset 4: read as too new.
  StoreU32(newer.data() + 8, 0x020A0020);
  EXPECT_EQ(DecodeStateFile(newer, StateKind::Recovery, back), StateReadStatus::kTooNew);
}

// Names are cut on writing so the 256-byte field keeps a closing zero; on reading, a field with no
// zero gives at most 255 bytes.
TEST(StateFile, LongNamesAreCutAndUnendedNamesEndInTheirField) {
  StateFile s = SampleRecovery();
  s.buffers[0].name = std::string(400, 'n');
  std::string bytes = EncodeStateFile(s);
  uint32_t buffers = LoadU32(bytes.data() + 968);
  // A 400-byte name is written as 255 bytes and a zero.
  EXPECT_EQ(bytes[buffers + 24 + 255], '\0');
  // A writer that filled the field to its end: the name stops at the field's last byte.
  std::string(bytes.data() + buffers + 24, 256).swap(s.buffers[0].name);
  // Overwriting the zero leaves the name field with no terminator at all.
  bytes[buffers + 24 + 255] = 'z';
  StoreU32(bytes.data() + 532, 0x41414141);
  // The whole current-buffer field, 532 to 788, is 'c' with no zero in it.
  std::fill(bytes.begin() + 532, bytes.begin() + 788, 'c');
  StateFile back;
  ASSERT_EQ(DecodeStateFile(bytes, StateKind::Recovery, back), StateReadStatus::kOk);
  EXPECT_EQ(back.buffers[0].name.size(), 255u);
  EXPECT_EQ(back.currentBuffer, std::string(255, 'c'));
}

// Each damage is refused as a whole: the reader hands nothing on.
TEST(StateFile, DamageIsRefused) {
  // Each damage case is applied to a fresh copy of these bytes; the offsets below are taken from
  // them and captured by value in the lambdas.
  const std::string good = EncodeStateFile(SampleRecovery());
  const uint32_t buffers = LoadU32(good.data() + 968);
  const uint32_t text = buffers + kBufferEntrySize;
  // One way to damage the bytes, with a label that is printed when the reader does not refuse it.
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  // Offsets into text follow the layout checked in the first test: runs at +16 in 12-byte steps,
  // the line count at +52, lengths at +56 and end bytes at +68.
  const Case cases[] = {
      {"magic", [](std::string& b) { StoreU32(b.data(), 2050); }},
      {"short header", [](std::string& b) { b.resize(kStateHeaderSize - 1); }},
      {"cut off", [](std::string& b) { b.resize(b.size() - 1); }},
      {"section offset past the end", [](std::string& b) { StoreU32(b.data() + 956, 1u << 30); }},
      {"section offset inside the header", [](std::string& b) { StoreU32(b.data() + 944, 8); }},
      {"symbol filter size", [](std::string& b) { StoreU32(b.data() + 948, 40); }},
      {"buffer count", [](std::string& b) { StoreU32(b.data() + 788, 0x7FFFFFFF); }},
      {"buffer section size", [](std::string& b) { StoreU32(b.data() + 972, 0xFFFFFFF0u); }},
      {"entry size", [=](std::string& b) { StoreU32(b.data() + buffers + 4, 0xFFFFFFFFu); }},
      {"disk-file number", [=](std::string& b) { StoreU32(b.data() + buffers + 12, 200); }},
      {"run table size", [=](std::string& b) { StoreU32(b.data() + text, 12); }},
      {"run count", [=](std::string& b) { StoreU32(b.data() + text + 4, 0x10000000); }},
      {"runs out of order", [=](std::string& b) { StoreU32(b.data() + text + 16 + 12, 0); }},
      {"no sentinel at the line count",
       [=](std::string& b) { StoreU32(b.data() + text + 16 + 24, 9); }},
      {"line count", [=](std::string& b) { StoreU32(b.data() + text + 52, 0x40000000); }},
      {"line shorter than its terminator",
       [=](std::string& b) { StoreU32(b.data() + text + 56 + 8, 1); }},
      {"line end kind", [=](std::string& b) { b[text + 56 + 12] = 7; }},
      {"unknown run flag", [=](std::string& b) { b[text + 16 + 4] |= 0x40; }},
      {"mark list count", [=](std::string& b) { StoreU32(b.data() + text + 71, 0xFFFFFFFEu); }},
      {"window count", [](std::string& b) { StoreU32(b.data() + 792, 5); }},
      {"window section not ended",
       [](std::string& b) { StoreU32(b.data() + LoadU32(b.data() + 976) + 124, 3); }},
      {"duplicate buffer identity",
       [=](std::string& b) {
         // The second entry starts after the first entry's fixed part plus the size word stored at
         // +4; setting its identity to 1 repeats the first buffer's identity.
         uint32_t second = buffers + kBufferEntrySize + LoadU32(b.data() + buffers + 4);
         StoreU32(b.data() + second + 8, 1);
       }},
      {"pending line without its zero",
       [](std::string& b) { b[LoadU32(b.data() + 952) + 12] = 'x'; }},
  };
  // The output's search pattern is preset and must survive, which shows the reader wrote nothing
  // to the output on refusal.
  for (const Case& c : cases) {
    std::string bytes = good;
    c.damage(bytes);
    StateFile out;
    out.searchPattern = "untouched";
    EXPECT_EQ(DecodeStateFile(bytes, StateKind::Recovery, out), StateReadStatus::kInvalid)
        << c.what;
    EXPECT_EQ(out.searchPattern, "untouched") << c.what;
  }
}

}  // namespace
}  // namespace codalith
