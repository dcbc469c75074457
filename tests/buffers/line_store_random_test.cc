// Long random sequences of line operations, failing brackets, undo and redo on two file
// buffers and the Clipboard, compared after every step with a vector of strings per buffer
// and a model of each buffer's undo history. The page cache is tiny, so every read and write
// goes through evictions.

#include <gtest/gtest.h>

#include <random>

#include "buffers/line_store_fixture.h"

namespace codalith {
namespace {

using Text = std::vector<std::string>;

// The undo history as the commands see it: snapshots in order and the position.
struct ModelBuffer {
  FileBuffer* buffer = nullptr;
  Text lines;
  std::vector<Text> history;
  size_t position = 0;
  bool special = false;

  void Checkpoint() {
    if (special) return;
    history.resize(position);
    history.push_back(lines);
    ++position;
  }
  // A failed bracket restores an ordinary buffer and empties a special one.
  void RolledBack(const Text& before) {
    if (special) {
      lines.clear();
      return;
    }
    lines = before;
    --position;
  }
  bool Undo() {
    if (position == 0) return false;
    if (position == history.size()) history.push_back(lines);
    lines = history[position - 1];
    --position;
    return true;
  }
  bool Redo() {
    if (history.size() <= position + 1) return false;
    lines = history[position + 1];
    ++position;
    return true;
  }
};

class LineStoreRandomTest : public LineStoreTest {
 protected:
  LineStoreRandomTest() : LineStoreTest(4) {}
};

std::string RandomText(std::mt19937& rng) {
  static const char kBytes[] = {'a', 'b', ' ', '\t', '\r', '\0', '\x80', '\xff', 'z', '\n'};
  std::uniform_int_distribution<int> len(0, 12), pick(0, sizeof kBytes - 1), big(0, 30);
  std::string s(static_cast<size_t>(big(rng) == 0 ? 3000 : len(rng)), 'x');
  for (char& c : s) c = kBytes[pick(rng)];
  return s;
}

TEST_F(LineStoreRandomTest, MatchesAModel) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    ModelBuffer m[3];
    m[0].buffer = Load("one\ntwo\r\nthree\n", "a" + std::to_string(seed));
    m[0].lines = {"one", "two", "three"};
    m[1].buffer = NewFileBuffer("b", /*ownFile=*/false);
    m[1].lines = {""};
    m[2].buffer = special_.clipboard;
    ASSERT_TRUE(ClearBuffer(*m[2].buffer));
    m[2].special = true;

    for (int step = 0; step < 400; ++step) {
      SCOPED_TRACE(::testing::Message() << "step " << step);
      ModelBuffer& x = m[pick(0, 2)];
      FileBuffer& b = *x.buffer;
      int n = static_cast<int>(x.lines.size());
      switch (pick(0, 11)) {
        case 0:
        case 1: {  // a bracket of inserts and deletes, sometimes failing half way
          Text before = x.lines;
          EditBracket edit(b);
          ASSERT_TRUE(edit.ok());
          x.Checkpoint();
          bool fail = pick(0, 3) == 0;
          for (int k = pick(1, 4); k > 0; --k) {
            n = static_cast<int>(x.lines.size());
            if (pick(0, 1) == 0) {
              int at = pick(0, n);
              std::string t = RandomText(rng);
              ASSERT_TRUE(InsertLine(b, at, t));
              x.lines.insert(x.lines.begin() + at, t);
            } else if (n > 0) {
              int at = pick(0, n - 1), c = pick(0, std::min(3, n - at));
              ASSERT_TRUE(DeleteLines(b, at, c));
              x.lines.erase(x.lines.begin() + at, x.lines.begin() + at + c);
            }
            if (fail && k == 2) EditFailure(kEditNotAllowed);
          }
          if (fail) EditFailure(kEditNotAllowed);
          EXPECT_EQ(edit.End(), !fail);
          if (fail) x.RolledBack(before);
          break;
        }
        case 2: {  // typing on one line
          if (n == 0) break;
          int at = pick(0, n - 1);
          EditBracket edit(b);
          x.Checkpoint();
          std::string t;
          ASSERT_TRUE(BeginLineEdit(b, at, t));
          EXPECT_EQ(t, x.lines[at]);
          for (int k = pick(1, 3); k > 0; --k) {
            t += RandomText(rng).substr(0, 2);
            ASSERT_TRUE(SetPendingText(t));
          }
          x.lines[at] = t;
          ASSERT_TRUE(edit.End());
          break;
        }
        case 3: {  // replace
          if (n == 0) break;
          int at = pick(0, n - 1);
          std::string t = RandomText(rng);
          x.Checkpoint();
          ASSERT_TRUE(ReplaceLine(b, at, t));
          x.lines[at] = t;
          break;
        }
        case 4: {  // bulk append
          x.Checkpoint();
          ASSERT_TRUE(BeginBulkAppend(b));
          for (int k = pick(0, 5); k > 0; --k) {
            std::string t = RandomText(rng);
            ASSERT_TRUE(BulkAppendLine(b, t));
            x.lines.push_back(t);
          }
          ASSERT_TRUE(EndBulkAppend(b));
          break;
        }
        case 5:
        case 6: {  // copy lines from any buffer (this one too) into this one
          ModelBuffer& s = m[pick(0, 2)];
          int sn = static_cast<int>(s.lines.size());
          int from = pick(0, sn), count = pick(0, std::min(4, sn - from));
          int to = pick(0, n), replace = pick(0, std::min(2, n - to));
          Text src(s.lines.begin() + from, s.lines.begin() + from + count);
          x.Checkpoint();
          ASSERT_TRUE(CopyLines(*s.buffer, from, count, b, to, replace, pick(0, 1) == 1));
          x.lines.erase(x.lines.begin() + to, x.lines.begin() + to + replace);
          x.lines.insert(x.lines.begin() + to, src.begin(), src.end());
          break;
        }
        case 7:
          if (x.special) break;
          EXPECT_EQ(Undo(b) == CommandStatus::Done, x.Undo());
          break;
        case 8:
          if (x.special) break;
          EXPECT_EQ(Redo(b) == CommandStatus::Done, x.Redo());
          break;
        case 9:
          if (x.special || pick(0, 3) != 0) break;
          while (x.Undo()) {
          }
          UndoAll(b);
          break;
        case 10:
          if (x.special || pick(0, 3) != 0) break;
          while (x.Redo()) {
          }
          RedoAll(b);
          break;
        case 11: {  // a typing run whose line is then deleted inside the same bracket
          if (n == 0) break;
          int at = pick(0, n - 1);
          EditBracket edit(b);
          x.Checkpoint();
          std::string t;
          ASSERT_TRUE(BeginLineEdit(b, at, t));
          ASSERT_TRUE(SetPendingText(t + "!"));
          ASSERT_TRUE(DeleteLines(b, at, 1));
          x.lines.erase(x.lines.begin() + at);
          ASSERT_TRUE(edit.End());
          break;
        }
      }
      for (ModelBuffer& y : m) {
        ASSERT_TRUE(CheckInvariants(*y.buffer));
        ASSERT_EQ(Lines(*y.buffer), y.lines) << y.buffer->name;
        ASSERT_EQ(CanUndo(*y.buffer), y.position > 0);
        ASSERT_EQ(CanRedo(*y.buffer), y.history.size() > y.position + 1);
      }
    }
    // Only the failures the sequence asked for were reported.
    for (const std::string& e : Alerts()) EXPECT_EQ(e, "Operation failed: operation not allowed.");
    FreeFileBuffer(m[0].buffer, /*deleteFile=*/false);
    FreeFileBuffer(m[1].buffer, /*deleteFile=*/false);
  }
}

}  // namespace
}  // namespace codalith
