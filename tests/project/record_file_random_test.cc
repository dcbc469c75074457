// Random operations on a record file checked against a plain model: the live records and their
// bytes, the slot count, and the exact free list (a stack: the last slot freed is reused first;
// a rebuild orders it by descending slot number). Closing and reopening, crash copies of the
// file as it stands on disk, and rebuilds are mixed in.

#include <map>
#include <random>

#include "project/record_file.h"
#include "record_file_fixture.h"

namespace codalith::testing {
namespace {

constexpr uint32_t kMagic = 0x715;
constexpr uint32_t kSize = 100;  // slots straddle the 512-byte pages

struct Model {
  std::map<int32_t, std::string> live;  // slot -> bytes 4..kSize
  uint32_t slots = 0;
  std::vector<uint32_t> freeList;  // back() is the head
  bool changedSinceClean = true;   // a new file carries the mark
  std::string trailing;
  bool trailingValid = false;
};

class RecordFileRandomTest : public RecordFileTest {
 protected:
  std::string RandomPayload() {
    std::string s(kSize - 4, '\0');
    for (char& c : s) c = static_cast<char>(rng_() & 0xFF);
    return s;
  }
  std::vector<uint8_t> RecordOf(const std::string& payload) {
    std::vector<uint8_t> r(kSize, 0);
    std::copy(payload.begin(), payload.end(), r.begin() + 4);
    return r;
  }
  int32_t AnyLive(const Model& m) {
    auto it = m.live.begin();
    std::advance(it, static_cast<long>(rng_() % m.live.size()));
    return it->first;
  }
  void ExpectSame(RecordFile* f, const Model& m, bool readAll) {
    ASSERT_EQ(f->usedCount(), m.live.size());
    ASSERT_EQ(f->slotCount(), m.slots);
    ASSERT_TRUE(f->InvariantsHold());
    std::vector<uint32_t> walked;
    ASSERT_TRUE(f->CheckFreeList([&](uint32_t s) { walked.push_back(s); }));
    ASSERT_EQ(walked, std::vector<uint32_t>(m.freeList.rbegin(), m.freeList.rend()));
    if (!readAll) return;
    std::vector<uint8_t> buf(kSize);
    for (uint32_t s = 0; s < m.slots; ++s) {
      auto it = m.live.find(static_cast<int32_t>(s));
      ASSERT_EQ(f->ReadValid(static_cast<int32_t>(s), buf), it != m.live.end()) << s;
      if (it != m.live.end()) {
        ASSERT_EQ(Payload(buf), it->second) << s;
      }
    }
  }

  std::mt19937 rng_;
};

TEST_F(RecordFileRandomTest, MatchesAModel) {
  ASSERT_TRUE(InitDiskFiles(4));
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    rng_.seed(seed);
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    const std::string path = dir_.File("random.db");
    RecordFile* f = CreateRecordFile(path, kMagic, kSize);
    ASSERT_NE(f, nullptr);
    Model m;
    for (int step = 0; step < 400; ++step) {
      const unsigned op = rng_() % 100;
      if (op < 40 || m.live.empty()) {
        std::string payload = RandomPayload();
        auto record = RecordOf(payload);
        int32_t slot = f->Add(record);
        uint32_t expected = m.freeList.empty() ? m.slots : m.freeList.back();
        ASSERT_EQ(slot, static_cast<int32_t>(expected));
        if (m.freeList.empty()) {
          ++m.slots;
          m.trailingValid = false;  // the slot area grew over it
        } else {
          m.freeList.pop_back();
        }
        m.live[slot] = payload;
        m.changedSinceClean = true;
      } else if (op < 60) {
        int32_t slot = AnyLive(m);
        ASSERT_TRUE(f->Delete(slot));
        m.live.erase(slot);
        m.freeList.push_back(static_cast<uint32_t>(slot));
        m.changedSinceClean = true;
      } else if (op < 75) {
        int32_t slot = AnyLive(m);
        std::string payload = RandomPayload();
        auto record = RecordOf(payload);
        ASSERT_TRUE(f->Write(slot, record));
        m.live[slot] = payload;
        m.changedSinceClean = true;
      } else if (op < 80) {
        std::string value = RandomPayload().substr(0, rng_() % 40);
        ASSERT_TRUE(f->WriteTrailingValue(
            std::span(reinterpret_cast<const uint8_t*>(value.data()), value.size())));
        m.trailing = value;
        m.trailingValid = true;
        m.changedSinceClean = true;
      } else if (op < 85) {
        ASSERT_TRUE(CloseRecordFile(f));
        ASSERT_EQ(DiskFlags(path), 0u);
        f = OpenRecordFile(path, kMagic, kSize);
        ASSERT_NE(f, nullptr);
        ASSERT_FALSE(f->Modified());
        m.changedSinceClean = false;
        if (m.trailingValid) {
          std::vector<uint8_t> buf(64);
          uint32_t length = 0;
          ASSERT_TRUE(f->ReadTrailingValue(buf, &length));
          ASSERT_EQ(std::string(buf.begin(), buf.begin() + length), m.trailing);
        }
      } else if (op < 92) {
        // What a killed program leaves: the bytes on disk now. The mark must be there
        // whenever anything changed since the last orderly close, and the rebuild must turn
        // the copy into a consistent file.
        const std::string crashed = dir_.File("crashed.db");
        WriteFileBytes(crashed, ReadFileBytes(path));
        RecordFile* c = OpenRecordFile(crashed, kMagic, kSize);
        ASSERT_NE(c, nullptr);
        if (m.changedSinceClean) {
          ASSERT_TRUE(c->Modified());
        }
        ASSERT_TRUE(c->RebuildFreeList());
        ASSERT_TRUE(c->CheckFreeList());
        std::vector<uint8_t> buf(kSize);
        uint32_t live = 0;
        for (int32_t s = c->NextUsed(-1, buf); s != kNoSlot; s = c->NextUsed(s, buf)) ++live;
        ASSERT_EQ(live, c->usedCount());
        ASSERT_TRUE(DeleteRecordFile(c));
      } else if (op < 96) {
        ASSERT_TRUE(f->RebuildFreeList());
        m.freeList.clear();
        for (uint32_t s = 0; s < m.slots; ++s)
          if (!m.live.count(static_cast<int32_t>(s))) m.freeList.push_back(s);
        m.changedSinceClean = true;
      } else {
        ASSERT_TRUE(f->SetModified(false));
        ASSERT_EQ(DiskFlags(path), 0u);
        m.changedSinceClean = false;
      }
      ExpectSame(f, m, step % 25 == 0);
      if (::testing::Test::HasFatalFailure()) return;
    }
    ExpectSame(f, m, true);
    ASSERT_TRUE(DeleteRecordFile(f));
  }
}

}  // namespace
}  // namespace codalith::testing
