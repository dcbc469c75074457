/*
 * Exercises the record file: a 512-byte header of little-endian words, then fixed-size slots whose
 * first word is either the in-use marker or the next link of a free list that starts at the
 * header's free head, then an optional length-prefixed trailing value. The tests drive it through
 * create, open, add, delete, write, close, discard and rebuild, and compare the counts, the
 * free-list walk and raw disk bytes with expectations built by the fixture's byte helpers. The
 * flags word is a crash mark: it is set before the first change and cleared only by a successful
 * orderly close of the last holder, or by SetModified(false). A FaultyFileSystem swapped in with
 * SetFileSystem injects failures, and the fixture's TearDown checks that no test left a record
 * file open.
 */
#include "project/record_file.h"

#include <sys/stat.h>

#include <filesystem>

#include "record_file_fixture.h"

namespace codalith::testing {
namespace {

// Same value as RawHeader's default magic, so headers from HeaderBytes open under it unless a case
// overrides the field.
constexpr uint32_t kMagic = 0x814;

TEST_F(RecordFileTest, WritesTheDocumentedBytes) {
  const std::string path = dir_.File("golden.db");
  RecordFile* f = CreateRecordFile(path, kMagic, 16);
  ASSERT_NE(f, nullptr);
  // A new file is its header alone, carrying the crash mark.
  EXPECT_EQ(ReadFileBytes(path), HeaderBytes({.flags = 1}));

  auto a = Record(16, "alpha");
  auto b = Record(16, "beta");
  auto c = Record(16, "gamma");
  // Slots are numbered from 0 in append order while the free list is empty.
  EXPECT_EQ(f->Add(a), 0);
  EXPECT_EQ(f->Add(b), 1);
  EXPECT_EQ(f->Add(c), 2);
  EXPECT_TRUE(f->Delete(1));
  const uint8_t value[] = {7, 0, 0, 0};
  EXPECT_TRUE(f->WriteTrailingValue(value));
  EXPECT_TRUE(CloseRecordFile(f));

  // The trailing offset 560 is 512 header bytes plus three 16-byte slots; used is 2 because slot 1
  // was freed, and the free head is that slot.
  std::string expected = HeaderBytes(
      {.used = 2, .slots = 3, .freeHead = 1, .recordSize = 16, .trailing = 560, .flags = 0});
  // Live slots keep the in-use word; freed slot 1 holds end-of-list as its link because it is the
  // only free slot, while its old text "beta" stays in the bytes after the link.
  for (auto [marker, text] : {std::pair{kRecordInUse, "alpha"}, std::pair{kRecordEndOfList, "beta"},
                              std::pair{kRecordInUse, "gamma"}}) {
    std::string slot;
    AppendU32(slot, marker);
    slot += text;
    slot.resize(16, '\0');
    expected += slot;
  }
  // The trailing area is a length word (4 for the four-byte value) followed by the value itself.
  AppendU32(expected, 4);
  expected += std::string("\x07\0\0\0", 4);
  EXPECT_EQ(ReadFileBytes(path), expected);
}

TEST_F(RecordFileTest, ReusesFreedSlotsAndFindsRecords) {
  RecordFile* f = CreateRecordFile(dir_.File("a.db"), kMagic, 140);
  ASSERT_NE(f, nullptr);
  auto r = Record(140, "First");
  ASSERT_EQ(f->Add(r), 0);
  r = Record(140, "Second");
  ASSERT_EQ(f->Add(r), 1);
  // Freeing slot 0 makes it the free head, so the next add takes slot 0 again instead of growing
  // the file to three slots.
  ASSERT_TRUE(f->Delete(0));
  r = Record(140, "Third");
  EXPECT_EQ(f->Add(r), 0);
  EXPECT_EQ(f->slotCount(), 2u);
  EXPECT_EQ(f->usedCount(), 2u);

  std::vector<uint8_t> buf(140);
  // Matching ignores letter case but needs the whole name: "SECOND" finds "Second", "Thir" finds
  // nothing, and the freed "First" is no longer found.
  EXPECT_EQ(f->FindByName(buf, "SECOND"), 1);
  EXPECT_EQ(f->FindByName(buf, "third"), 0);
  EXPECT_EQ(f->FindByName(buf, "Thir"), kNoSlot);
  EXPECT_EQ(f->FindByName(buf, "First"), kNoSlot);
  // next-used with a filter, and the ends of the scan.
  auto startsWithS = [](RecordFile&, int32_t, std::span<const uint8_t> rec) {
    return rec[4] == 'S';
  };
  // A start of -1 begins the scan at slot 0; the filter skips slot 0 ("Third") and stops at slot 1
  // ("Second").
  EXPECT_EQ(f->NextUsed(-1, buf, startsWithS), 1);
  EXPECT_EQ(f->NextUsed(-1, buf), 0);
  EXPECT_EQ(f->NextUsed(1, buf), kNoSlot);
  // read-valid refuses the list ends and slots past the count; read-part reads in place.
  for (int32_t slot : {kEndOfList, kNoSlot, 2, 1000}) EXPECT_FALSE(f->ReadValid(slot, buf)) << slot;
  std::vector<uint8_t> part(140, 0xAA);
  // Reads bytes 5..7 of slot 1 into the same offsets of part; the payload "Second" starts at byte
  // 4, so they are "eco", and byte 4 keeps its 0xAA.
  EXPECT_TRUE(f->ReadPart(1, 5, 3, part));
  EXPECT_EQ(std::string(part.begin() + 5, part.begin() + 8), "eco");
  EXPECT_EQ(part[4], 0xAA);
  // An offset of 138 plus a length of 3 gives 141, past the 140-byte record, so the read is
  // refused.
  EXPECT_FALSE(f->ReadPart(1, 138, 3, part));  // past the record's end
  // Buffers smaller than a record are refused, never overrun.
  std::vector<uint8_t> small(100);
  EXPECT_FALSE(f->Read(0, small));
  EXPECT_EQ(f->Add(small), kNoSlot);
  EXPECT_TRUE(CloseRecordFile(f));
}

TEST_F(RecordFileTest, DeletingAFreeSlotIsRefused) {
  RecordFile* f = CreateRecordFile(dir_.File("a.db"), kMagic, 16);
  ASSERT_NE(f, nullptr);
  auto r = Record(16, "x");
  ASSERT_EQ(f->Add(r), 0);
  ASSERT_EQ(f->Add(r), 1);
  EXPECT_TRUE(f->Delete(0));
  // Slot 0 is already the free head; pushing it again would link it to itself.
  EXPECT_FALSE(f->Delete(0));  // would make the free list loop
  // Slot 2 is past the slot count of 2, and -2 is below every valid slot, so both are refused and
  // the used count stays 1.
  EXPECT_FALSE(f->Delete(2));
  EXPECT_FALSE(f->Delete(-2));
  EXPECT_EQ(f->usedCount(), 1u);
  EXPECT_TRUE(f->CheckFreeList());
  EXPECT_TRUE(CloseRecordFile(f));
}

TEST_F(RecordFileTest, SharesOneHandlePerPath) {
  const std::string path = dir_.File("a.db");
  RecordFile* f = CreateRecordFile(path, kMagic, 16);
  ASSERT_NE(f, nullptr);
  // Opening a path that is already open returns the same object with a raised open count instead
  // of a second handle.
  EXPECT_EQ(OpenRecordFile(path, kMagic, 16), f);
  EXPECT_EQ(f->openCount(), 2);
  // The same path asked for as another kind of file would overrun its reader's buffers.
  RecordOpenStatus status;
  EXPECT_EQ(OpenRecordFile(path, kMagic, 140, &status), nullptr);
  EXPECT_EQ(status, RecordOpenStatus::WrongFormat);
  // Creating over a path that is open is refused as well.
  EXPECT_EQ(CreateRecordFile(path, kMagic, 16), nullptr);
  EXPECT_TRUE(CloseRecordFile(f));
  // The first close only drops the open count; the file stays registered and the mark stays set
  // until the last holder closes.
  EXPECT_EQ(OpenRecordFileCount(), 1);
  EXPECT_EQ(DiskFlags(path), 1u);  // still open: the mark stays
  EXPECT_TRUE(CloseRecordFile(f));
  EXPECT_EQ(OpenRecordFileCount(), 0);
  EXPECT_EQ(DiskFlags(path), 0u);
}

TEST_F(RecordFileTest, TheModifiedFlagTracksOrderlyCloses) {
  const std::string path = dir_.File("a.db");
  RecordFile* f = CreateRecordFile(path, kMagic, 140);
  ASSERT_NE(f, nullptr);
  auto r = Record(140, "one");
  for (int i = 0; i < 3; ++i) ASSERT_EQ(f->Add(r), i);
  ASSERT_TRUE(CloseRecordFile(f));
  // DiskFlags reads the word at byte 28, the eighth header word, which is the flags field.
  ASSERT_EQ(DiskFlags(path), 0u);

  // Only read: the flag on disk stays as it was.
  f = OpenRecordFile(path, kMagic, 140);
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> buf(140);
  EXPECT_TRUE(f->ReadValid(2, buf));
  EXPECT_FALSE(f->Modified());
  ASSERT_TRUE(CloseRecordFile(f));
  EXPECT_EQ(DiskFlags(path), 0u);

  // The first change puts the mark on disk before anything else: a copy taken now is what a
  // killed program leaves behind.
  f = OpenRecordFile(path, kMagic, 140);
  ASSERT_NE(f, nullptr);
  // The delete is the first change after an orderly close, so the mark is written and reaches the
  // disk before the slot is touched; the copy taken next shows it.
  EXPECT_TRUE(f->Delete(1));
  const std::string crashed = dir_.File("crashed.db");
  WriteFileBytes(crashed, ReadFileBytes(path));
  EXPECT_EQ(DiskFlags(crashed), 1u);
  ASSERT_TRUE(CloseRecordFile(f));
  EXPECT_EQ(DiskFlags(path), 0u);

  RecordFile* c = OpenRecordFile(crashed, kMagic, 140);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->Modified());
  EXPECT_FALSE(c->Damaged());
  // Discarding keeps the mark; SetModified clears it.
  EXPECT_TRUE(DiscardRecordFile(c));
  EXPECT_EQ(DiskFlags(crashed), 1u);
  c = OpenRecordFile(crashed, kMagic, 140);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->SetModified(false));
  EXPECT_EQ(DiskFlags(crashed), 0u);
  EXPECT_TRUE(c->SetModified(true));
  EXPECT_EQ(DiskFlags(crashed), 1u);
  EXPECT_TRUE(DeleteRecordFile(c));
  EXPECT_FALSE(PathExists(crashed));
}

TEST_F(RecordFileTest, OpenStampsNothingAndCloseStampsTheVersion) {
  const std::string path = dir_.File("old.db");
  // A header stamped with a writer version other than kRecordWriterVersion at byte 4.
  WriteFileBytes(path, HeaderBytes({.version = 0x02000019}));
  RecordFile* f = OpenRecordFile(path, kMagic, 16);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->writerVersion(), 0x02000019u);
  // Opening only reports the stored version; the file still holds the old one until the close
  // rewrites the header.
  EXPECT_EQ(U32At(ReadFileBytes(path), 4), 0x02000019u);
  EXPECT_TRUE(CloseRecordFile(f));
  EXPECT_EQ(U32At(ReadFileBytes(path), 4), kRecordWriterVersion);
}

TEST_F(RecordFileTest, RefusesFilesOfAnotherFormat) {
  const struct {
    const char* what;
    std::string bytes;
    RecordOpenStatus status;
  } cases[] = {
      {"short header", HeaderBytes({}).substr(0, 100), RecordOpenStatus::WrongFormat},
      {"empty", "", RecordOpenStatus::WrongFormat},
      {"other magic", HeaderBytes({.magic = 0x1023}), RecordOpenStatus::WrongFormat},
      {"other record size", HeaderBytes({.recordSize = 140}), RecordOpenStatus::WrongFormat},
      {"record size 0", HeaderBytes({.recordSize = 0}), RecordOpenStatus::WrongFormat},
  };
  // Every case reuses bad.db, and the disk error bits are cleared first so each case shows its own
  // wrong-format bit.
  for (const auto& c : cases) {
    const std::string path = dir_.File("bad.db");
    WriteFileBytes(path, c.bytes);
    DiskFiles().ClearErrors();
    RecordOpenStatus status = RecordOpenStatus::Opened;
    EXPECT_EQ(OpenRecordFile(path, kMagic, 16, &status), nullptr) << c.what;
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_TRUE(DiskFiles().errors() & kDiskErrWrongFormat) << c.what;
    // A refused open must not rewrite or truncate the file it rejected.
    EXPECT_EQ(ReadFileBytes(path), c.bytes) << c.what;  // left untouched
  }
  RecordOpenStatus status;
  EXPECT_EQ(OpenRecordFile(dir_.File("missing.db"), kMagic, 16, &status), nullptr);
  EXPECT_EQ(status, RecordOpenStatus::NotFound);
  EXPECT_TRUE(DiskFiles().errors() & kDiskErrNotFound);
  // a.db was never written, yet the status is Failed rather than NotFound, so a record size of 2
  // is refused before the path is looked up.
  EXPECT_EQ(OpenRecordFile(dir_.File("a.db"), kMagic, 2, &status), nullptr);
  EXPECT_EQ(status, RecordOpenStatus::Failed);

  // open-or-create replaces what it cannot open.
  bool created = false;
  // bad.db still holds the last case, a header with record size 0, so this call replaces it with a
  // new empty file and reports created.
  RecordFile* f = OpenOrCreateRecordFile(dir_.File("bad.db"), kMagic, 16, &created);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(created);
  EXPECT_TRUE(CloseRecordFile(f));
  // The file just made opens normally, so this time nothing is created.
  f = OpenOrCreateRecordFile(dir_.File("bad.db"), kMagic, 16, &created);
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(created);
  EXPECT_TRUE(CloseRecordFile(f));
}

// Headers whose counts contradict the file open as damaged: marked for a rebuild, readable
// without stray reads, and never marked sound again before the rebuild.
TEST_F(RecordFileTest, HeadersThatDoNotFitTheFileOpenAsDamaged) {
  // Slot 0 is live (filled with 'a') and slot 1 is free with an end-of-list link; the file is 512
  // + 32 bytes, so only two slots really exist.
  const std::string twoSlots = SlotBytes(kRecordInUse, 16, 'a') + SlotBytes(kRecordEndOfList, 16);
  const struct {
    const char* what;
    RawHeader header;
    uint32_t slotsAfterRebuild;
  } cases[] = {
      {"slot count past the end", {.used = 1, .slots = 5, .freeHead = 1}, 2},
      {"huge slot count", {.used = 1, .slots = 0xFFFFFFFF, .freeHead = 1}, 2},
      {"used above slots", {.used = 3, .slots = 2}, 2},
      {"free head out of range", {.used = 1, .slots = 2, .freeHead = 9}, 2},
      {"free head with every slot used", {.used = 2, .slots = 2, .freeHead = 1}, 2},
  };
  // Every case's header contradicts those two slots: the slot count runs past the file, used
  // exceeds slots, or the free head is out of range or present when every slot is counted as used.
  for (const auto& c : cases) {
    const std::string path = dir_.File("damaged.db");
    WriteFileBytes(path, HeaderBytes(c.header) + twoSlots);
    RecordFile* f = OpenRecordFile(path, kMagic, 16);
    ASSERT_NE(f, nullptr) << c.what;
    EXPECT_TRUE(f->Damaged()) << c.what;
    EXPECT_TRUE(f->Modified()) << c.what;
    EXPECT_EQ(DiskFlags(path), 1u) << c.what;
    std::vector<uint8_t> buf(16);
    int32_t live = 0;
    // The scan stays inside the two slots the file holds and finds only slot 0, whatever the
    // header claims.
    for (int32_t s = f->NextUsed(-1, buf); s != kNoSlot; s = f->NextUsed(s, buf)) ++live;
    EXPECT_EQ(live, 1) << c.what;
    // Slot 4 is inside the header's claimed count but past the file, so it is refused.
    EXPECT_FALSE(f->ReadValid(4, buf)) << c.what;
    EXPECT_FALSE(f->SetModified(false)) << c.what;
    // Not changed before a rebuild: an append past a bogus slot count would grow the file.
    auto r = Record(16, "new");
    EXPECT_EQ(f->Add(r), kNoSlot) << c.what;
    EXPECT_FALSE(f->Write(0, r)) << c.what;
    EXPECT_FALSE(f->Delete(0)) << c.what;
    EXPECT_FALSE(f->WriteTrailingValue(r)) << c.what;
    // The file is still 512 header bytes plus two 16-byte slots: none of the refused changes
    // reached the disk.
    EXPECT_EQ(std::filesystem::file_size(path), 512u + 32u) << c.what;
    EXPECT_TRUE(DiscardRecordFile(f));

    // Closing does not clear the mark either; rebuilding does.
    f = OpenRecordFile(path, kMagic, 16);
    ASSERT_NE(f, nullptr);
    // The close reports failure and keeps the mark, because a damaged file cannot be declared
    // sound without a rebuild.
    EXPECT_FALSE(CloseRecordFile(f)) << c.what;
    EXPECT_EQ(DiskFlags(path), 1u) << c.what;
    f = OpenRecordFile(path, kMagic, 16);
    ASSERT_NE(f, nullptr);
    // The rebuild recounts from the slots actually present: two slots, slot 0 live and slot 1 free
    // as the head.
    EXPECT_TRUE(f->RebuildFreeList()) << c.what;
    EXPECT_FALSE(f->Damaged());
    EXPECT_EQ(f->slotCount(), c.slotsAfterRebuild) << c.what;
    EXPECT_EQ(f->usedCount(), 1u) << c.what;
    EXPECT_EQ(f->freeHead(), 1u) << c.what;
    EXPECT_TRUE(f->CheckFreeList()) << c.what;
    EXPECT_TRUE(CloseRecordFile(f)) << c.what;
    EXPECT_EQ(DiskFlags(path), 0u) << c.what;
  }
}

TEST_F(RecordFileTest, ABrokenFreeListFailsTheAddAndMarksTheFileDamaged) {
  const struct {
    const char* what;
    uint32_t used;
    std::string slots;
    int addsThatSucceed;
  } cases[] = {
      // 0 -> 1 -> 0 with one slot free by the counts: the list outlasts them.
      {"loop", 2, SlotBytes(1, 16) + SlotBytes(0, 16) + SlotBytes(kRecordInUse, 16), 0},
      // The same loop with counts that leave room: it comes back to a slot handed out.
      {"loop back to a live slot", 0, SlotBytes(1, 16) + SlotBytes(0, 16) + SlotBytes(0, 16), 2},
      {"head is live", 1,
       SlotBytes(kRecordInUse, 16) + SlotBytes(kRecordInUse, 16) + SlotBytes(kRecordInUse, 16), 0},
      {"loop onto itself", 1,
       SlotBytes(0, 16) + SlotBytes(kRecordInUse, 16) + SlotBytes(kRecordInUse, 16), 0},
      {"next out of range", 1,
       SlotBytes(77, 16) + SlotBytes(kRecordInUse, 16) + SlotBytes(kRecordInUse, 16), 0},
  };
  for (const auto& c : cases) {
    const std::string path = dir_.File("loop.db");
    // Every case has three slots and a free head of 0; only the used count and the slot words
    // differ.
    WriteFileBytes(path, HeaderBytes({.used = c.used, .slots = 3, .freeHead = 0}) + c.slots);
    RecordFile* f = OpenRecordFile(path, kMagic, 16);
    ASSERT_NE(f, nullptr);
    // Open checks the header's counts against the file size, not the free list, so these files
    // open as sound.
    EXPECT_FALSE(f->Damaged()) << c.what;  // the header alone fits the file
    EXPECT_FALSE(f->CheckFreeList()) << c.what;
    auto r = Record(16, "new");
    // In "loop back to a live slot" the first two adds take slots 0 and 1; the head then returns
    // to slot 0, which is live, so the third add is refused.
    for (int i = 0; i < c.addsThatSucceed; ++i) EXPECT_NE(f->Add(r), kNoSlot) << c.what;
    // The add that meets the broken link fails without handing out a live slot, and marks the file
    // damaged.
    EXPECT_EQ(f->Add(r), kNoSlot) << c.what;
    EXPECT_TRUE(f->Damaged()) << c.what;
    EXPECT_FALSE(CloseRecordFile(f)) << c.what;
    EXPECT_EQ(DiskFlags(path), 1u) << c.what;
  }
}

TEST_F(RecordFileTest, RebuildsTheFreeListInDescendingOrder) {
  const std::string path = dir_.File("a.db");
  RecordFile* f = CreateRecordFile(path, kMagic, 16);
  ASSERT_NE(f, nullptr);
  auto r = Record(16, "r");
  // Slots 1 and 3 are freed in that order, so the list already reads 3 then 1 before the rebuild.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(f->Add(r), i);
  ASSERT_TRUE(f->Delete(1));
  ASSERT_TRUE(f->Delete(3));
  ASSERT_TRUE(f->RebuildFreeList());
  // The rebuild puts the highest free slot at the head: 3, then 1, then end of list.
  EXPECT_EQ(f->freeHead(), 3u);
  EXPECT_EQ(f->usedCount(), 3u);
  ASSERT_TRUE(CloseRecordFile(f));
  std::string bytes = ReadFileBytes(path);
  // Slot 3's link, at 512 + 48, points to slot 1; slot 1, at 512 + 16, ends the list; header byte
  // 16, the fifth word, holds the free head of 3.
  EXPECT_EQ(U32At(bytes, 512 + 3 * 16), 1u);
  EXPECT_EQ(U32At(bytes, 512 + 1 * 16), kRecordEndOfList);
  EXPECT_EQ(U32At(bytes, 16), 3u);
}

TEST_F(RecordFileTest, RebuildDropsSlotsTheFileDoesNotFullyHold) {
  const std::string path = dir_.File("cut.db");
  std::string bytes = HeaderBytes({.used = 3, .slots = 3, .recordSize = 140, .flags = 1});
  for (int i = 0; i < 3; ++i) bytes += SlotBytes(kRecordInUse, 140, 'x');
  // The file ends 70 bytes into slot 2, so only slots 0 and 1 are whole, while the header claims
  // three used slots.
  bytes.resize(512 + 2 * 140 + 70);  // cut in the middle of slot 2
  WriteFileBytes(path, bytes);
  RecordFile* f = OpenRecordFile(path, kMagic, 140);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Damaged());
  ASSERT_TRUE(f->RebuildFreeList());
  // The cut slot is dropped: two whole slots remain, both live, with no free list.
  EXPECT_EQ(f->slotCount(), 2u);
  EXPECT_EQ(f->usedCount(), 2u);
  EXPECT_EQ(f->freeHead(), kRecordEndOfList);
  EXPECT_TRUE(CloseRecordFile(f));
}

TEST_F(RecordFileTest, RebuildReportsProgressAndCanBeCancelled) {
  const std::string path = dir_.File("a.db");
  RecordFile* f = CreateRecordFile(path, kMagic, 8);
  ASSERT_NE(f, nullptr);
  auto r = Record(8, "r");
  for (int i = 0; i < 250; ++i) ASSERT_EQ(f->Add(r), i);
  // Every third slot from 0 is freed, 0 through 249, which leaves 166 live slots.
  for (int i = 0; i < 250; i += 3) ASSERT_TRUE(f->Delete(i));
  const uint32_t used = f->usedCount();
  const uint32_t head = f->freeHead();

  std::vector<uint32_t> calls;
  // The callback is called after every 100 slots and at the end; returning true cancels the
  // rebuild, here at 200.
  EXPECT_FALSE(f->RebuildFreeList([&](uint32_t done) {
    calls.push_back(done);
    return done >= 200;
  }));
  EXPECT_EQ(calls, (std::vector<uint32_t>{100, 200}));
  EXPECT_EQ(f->usedCount(), used);
  // A cancelled rebuild keeps the old counts and head but leaves the file damaged, since part of
  // the list on disk was already rewritten.
  EXPECT_EQ(f->freeHead(), head);
  EXPECT_TRUE(f->Damaged());  // part of the list was rewritten

  calls.clear();
  EXPECT_TRUE(f->RebuildFreeList([&](uint32_t done) {
    calls.push_back(done);
    return false;
  }));
  EXPECT_EQ(calls, (std::vector<uint32_t>{100, 200, 250}));
  EXPECT_EQ(f->usedCount(), used);
  // The complete rebuild reports 100, 200, then the total of 250, and heads the list with slot
  // 249, the highest freed slot.
  EXPECT_EQ(f->freeHead(), 249u);
  EXPECT_TRUE(f->CheckFreeList());
  EXPECT_TRUE(CloseRecordFile(f));
}

TEST_F(RecordFileTest, TrailingArea) {
  const std::string path = dir_.File("a.db");
  RecordFile* f = CreateRecordFile(path, kMagic, 140);
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> buf(16);
  uint32_t length = 99;
  // A new file has no trailing value yet: the read fails and sets the length to 0.
  EXPECT_FALSE(f->ReadTrailingValue(buf, &length));  // nothing written yet
  EXPECT_EQ(length, 0u);
  auto r = Record(140, "r");
  for (int i = 0; i < 3; ++i) ASSERT_EQ(f->Add(r), i);
  const uint8_t value[] = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(f->WriteTrailingValue(value));
  // The value is placed after the three 140-byte slots: 512 + 420 = 932.
  EXPECT_EQ(f->trailingOffset(), 932u);
  ASSERT_TRUE(CloseRecordFile(f));

  f = OpenRecordFile(path, kMagic, 140);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->trailingOffset(), 932u);
  // Ten bytes follow the offset: the 4-byte length word plus the 6 value bytes.
  EXPECT_EQ(f->TrailingBytesAvailable(), 10u);
  ASSERT_TRUE(f->ReadTrailingValue(buf, &length));
  EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + length),
            std::vector<uint8_t>(std::begin(value), std::end(value)));
  std::vector<uint8_t> tiny(5);
  // The 6-byte value does not fit a 5-byte buffer, so the read is refused instead of cut short.
  EXPECT_FALSE(f->ReadTrailingValue(tiny, &length));  // longer than the buffer
  // A caller's own layout: positioned at the recomputed offset, with the mark raised first.
  ASSERT_TRUE(f->PositionAtTrailingArea());
  // Positioning for a caller's own writes counts as a change, so the mark is on disk before the
  // position is returned.
  EXPECT_EQ(DiskFlags(path), 1u);
  EXPECT_EQ(DiskFiles().filePosition(f->diskFile()), 932u);
  EXPECT_TRUE(CloseRecordFile(f));

  // A length word that claims more than the file holds.
  std::string bytes = ReadFileBytes(path);
  // Overwrites the length word at offset 932 with a length far larger than the file.
  bytes.replace(932, 4, std::string("\xff\xff\xff\x7f", 4));
  WriteFileBytes(path, bytes);
  f = OpenRecordFile(path, kMagic, 140);
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> big(1 << 16);
  EXPECT_FALSE(f->ReadTrailingValue(big, &length));
  EXPECT_TRUE(CloseRecordFile(f));
  // A trailing offset beyond the end of the file.
  bytes.replace(24, 4, std::string("\x00\x00\x01\x00", 4));
  WriteFileBytes(path, bytes);
  f = OpenRecordFile(path, kMagic, 140);
  ASSERT_NE(f, nullptr);
  // An offset past the end leaves no bytes available, and both the seek and the read fail.
  EXPECT_EQ(f->TrailingBytesAvailable(), 0u);
  EXPECT_FALSE(f->SeekTrailingOffset());
  EXPECT_FALSE(f->ReadTrailingValue(big, &length));
  EXPECT_TRUE(CloseRecordFile(f));
}

TEST_F(RecordFileTest, RefusesToGrowPastTwentyFourBitRecordNumbers) {
  const std::string path = dir_.File("big.db");
  const uint32_t slots = kMaxSlotCount - 1;
  // The file is extended to hold every claimed 4-byte slot, so the header fits the file and the
  // open is not damaged.
  WriteFileBytes(path, HeaderBytes({.used = slots, .slots = slots, .recordSize = 4}));
  std::filesystem::resize_file(path, 512 + static_cast<uint64_t>(slots) * 4);  // sparse
  RecordFile* f = OpenRecordFile(path, kMagic, 4);
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->Damaged());
  auto r = Record(4, "");
  // One slot short of kMaxSlotCount, the add appends the last slot number allowed; the next add
  // would need one more and is refused with the counts unchanged.
  EXPECT_EQ(f->Add(r), static_cast<int32_t>(kMaxSlotCount - 1));
  EXPECT_EQ(f->Add(r), kNoSlot);
  EXPECT_EQ(f->slotCount(), kMaxSlotCount);
  EXPECT_EQ(f->usedCount(), kMaxSlotCount);
  EXPECT_TRUE(CloseRecordFile(f));
  // A header past the limit is damaged.
  WriteFileBytes(path, HeaderBytes({.used = 0, .slots = kMaxSlotCount + 1, .recordSize = 4}));
  // A slot count past kMaxSlotCount is damage even when the file is long enough to hold it.
  std::filesystem::resize_file(path, 512 + static_cast<uint64_t>(kMaxSlotCount + 1) * 4);
  f = OpenRecordFile(path, kMagic, 4);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Damaged());
  EXPECT_TRUE(DiscardRecordFile(f));
}

TEST_F(RecordFileTest, AReadOnlyFileIsReadButNeverWritten) {
  const std::string path = dir_.File("ro.db");
  // Trailing offset 528 is 512 plus one 16-byte slot, and the flags word is 1 on disk.
  const std::string bytes = HeaderBytes({.used = 1, .slots = 1, .trailing = 528, .flags = 1}) +
                            SlotBytes(kRecordInUse, 16, 'q');
  WriteFileBytes(path, bytes);
  // Without write permission the file is opened read-only instead of being refused.
  chmod(path.c_str(), 0444);
  RecordFile* f = OpenRecordFile(path, kMagic, 16);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->readOnly());
  std::vector<uint8_t> buf(16);
  EXPECT_TRUE(f->ReadValid(0, buf));
  EXPECT_EQ(f->Add(buf), kNoSlot);
  EXPECT_FALSE(f->Write(0, buf));
  EXPECT_EQ(f->usedCount(), 1u);
  // Flush succeeds with nothing to write, and the closing bytes match the original exactly, the
  // set mark included.
  EXPECT_TRUE(f->Flush());
  CloseRecordFile(f);
  EXPECT_EQ(ReadFileBytes(path), bytes);
}

// --- Failures of the file system ----------------------------------------------------------------

TEST_F(RecordFileTest, AMarkThatCannotBeWrittenStopsTheChange) {
  const std::string path = dir_.File("a.db");
  RecordFile* f = CreateRecordFile(path, kMagic, 16);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(CloseRecordFile(f));
  const std::string clean = ReadFileBytes(path);

  FaultyFileSystem faulty;
  SetFileSystem(&faulty);
  faulty.OnlyFor(path);
  f = OpenRecordFile(path, kMagic, 16);
  ASSERT_NE(f, nullptr);
  // The first change must sync the mark to disk; failing that sync refuses the add, and the counts
  // show nothing was added.
  faulty.Fail(FaultyFileSystem::Op::Sync);
  auto r = Record(16, "r");
  EXPECT_EQ(f->Add(r), kNoSlot);
  EXPECT_EQ(f->usedCount(), 0u);
  EXPECT_EQ(f->slotCount(), 0u);
  faulty.Heal();
  // Once syncs work again, the same add succeeds, taking slot 0, and the mark is on disk.
  EXPECT_EQ(f->Add(r), 0);
  EXPECT_EQ(DiskFlags(path), 1u);
  EXPECT_TRUE(CloseRecordFile(f));
  EXPECT_EQ(DiskFlags(path), 0u);
}

TEST_F(RecordFileTest, AFailedCloseLeavesTheMarkOnDisk) {
  const FaultyFileSystem::Op ops[] = {FaultyFileSystem::Op::Write, FaultyFileSystem::Op::Sync};
  for (auto op : ops) {
    const std::string path = dir_.File("a.db");
    RecordFile* f = CreateRecordFile(path, kMagic, 100);
    ASSERT_NE(f, nullptr);
    auto r = Record(100, "r");
    for (int i = 0; i < 20; ++i) ASSERT_EQ(f->Add(r), i);
    FaultyFileSystem faulty;
    SetFileSystem(&faulty);
    // A failure of the chosen kind during the close's writes or sync makes the close report
    // failure and leave the mark.
    faulty.Fail(op);
    EXPECT_FALSE(CloseRecordFile(f));
    SetFileSystem(nullptr);
    EXPECT_EQ(DiskFlags(path), 1u);
    f = OpenRecordFile(path, kMagic, 100);
    ASSERT_NE(f, nullptr);
    // Reopening sees the mark as Modified; a rebuild makes the free list consistent before the
    // copy is deleted.
    EXPECT_TRUE(f->Modified());
    EXPECT_TRUE(f->RebuildFreeList());
    EXPECT_TRUE(f->CheckFreeList());
    EXPECT_TRUE(DeleteRecordFile(f));
  }
}

TEST_F(RecordFileTest, AFullDiskFailsAddsWithConsistentCountsAndLeavesTheMark) {
  // A smaller cache than the fixture's, so added slots reach the file system sooner and meet the
  // full disk.
  ASSERT_TRUE(InitDiskFiles(2));
  const std::string path = dir_.File("full.db");
  RecordFile* f = CreateRecordFile(path, kMagic, 100);
  ASSERT_NE(f, nullptr);
  auto r = Record(100, "r");
  ASSERT_EQ(f->Add(r), 0);
  FaultyFileSystem faulty;
  SetFileSystem(&faulty);
  faulty.DiskFullAfter(1000);
  int added = 1;
  while (added < 100 && f->Add(r) != kNoSlot) ++added;
  ASSERT_LT(added, 100) << "the full disk never stopped an add";
  // The failed add left no trace in the counts: used equals the adds that succeeded.
  EXPECT_EQ(f->usedCount(), static_cast<uint32_t>(added));
  EXPECT_TRUE(f->InvariantsHold());
  EXPECT_FALSE(CloseRecordFile(f));
  SetFileSystem(nullptr);
  EXPECT_EQ(DiskFlags(path), 1u);  // what reached the disk does not claim to be sound
  f = OpenRecordFile(path, kMagic, 100);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Modified());
  EXPECT_TRUE(f->RebuildFreeList());
  EXPECT_TRUE(f->CheckFreeList());
  EXPECT_TRUE(CloseRecordFile(f));
  EXPECT_EQ(DiskFlags(path), 0u);
}

TEST_F(RecordFileTest, AFailedCreateLeavesNoFileBehind) {
  FaultyFileSystem faulty;
  SetFileSystem(&faulty);
  // Failing the sync makes the create fail; the partly written file is removed instead of being
  // left with a header.
  faulty.Fail(FaultyFileSystem::Op::Sync);
  const std::string path = dir_.File("a.db");
  RecordOpenStatus status;
  EXPECT_EQ(CreateRecordFile(path, kMagic, 16, &status), nullptr);
  EXPECT_EQ(status, RecordOpenStatus::Failed);
  EXPECT_FALSE(PathExists(path));
}

}  // namespace
}  // namespace codalith::testing
