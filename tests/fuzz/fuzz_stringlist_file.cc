// Feeds arbitrary bytes to the StringList file-form reader. Input layout: a list in the file form
// (possibly corrupt), then bytes that choose edits. When the reader accepts the block, every
// accessor is exercised, the edits are applied to the list and to a plain model side by side,
// and the list must survive a write-read round trip unchanged.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/stringlist.h"

namespace {

using codalith::StringList;
using codalith::StringListReadStatus;

// Aborting turns a failed check into a crash that the fuzzer reports.
void Check(bool condition) {
  if (!condition) std::abort();
}

// A plain model of one list entry, kept beside the real list and edited in step with it.
struct Entry {
  std::string text;
  std::int32_t tag;
  std::vector<std::uint8_t> extra;
};

std::vector<Entry> Snapshot(const StringList& list) {
  std::vector<Entry> out;
  for (std::size_t i = 0; i < list.Count(); ++i) {
    const auto extra = list.Extra(i);
    out.push_back({std::string(list.String(i)), list.Tag(i), {extra.begin(), extra.end()}});
  }
  return out;
}

// Called after every edit: it compares each entry and then the list's own invariants.
void CheckSame(const StringList& list, const std::vector<Entry>& model) {
  Check(list.Count() == model.size());
  for (std::size_t i = 0; i < model.size(); ++i) {
    Check(list.String(i) == model[i].text);
    Check(list.Tag(i) == model[i].tag);
    const auto extra = list.Extra(i);
    Check(std::equal(extra.begin(), extra.end(), model[i].extra.begin(), model[i].extra.end()));
  }
  Check(list.CheckInvariants());
}

// Touches every byte the accessors hand out, so that the sanitizers see any stray read.
unsigned TouchAll(const StringList& list) {
  unsigned sum = 0;
  // The loop runs two indexes past the last entry, so out-of-range indexes must give an empty
  // string and empty extra bytes rather than read beyond the list.
  for (std::size_t i = 0; i <= list.Count() + 1; ++i) {
    for (char c : list.String(i)) sum += static_cast<unsigned char>(c);
    for (std::uint8_t b : list.Extra(i)) sum += b;
    sum += static_cast<unsigned>(list.Tag(i));
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StringList list;
  std::size_t consumed = 0;
  // consumed reports how many input bytes the block used. The bytes after it drive the edits.
  const auto status = list.ReadFileForm(std::span<const std::uint8_t>(data, size), &consumed);
  if (status != StringListReadStatus::Ok) {
    Check(list.Count() == 0);  // a refused block leaves the list as it was
    return 0;
  }
  Check(consumed >= 4 && consumed <= size);
  const std::vector<std::uint8_t> block = list.Block();
  // The file form is a 4-byte header followed by the block. For example, a consumed count of 10
  // means a 6-byte block starting at data+4.
  Check(block.size() == consumed - 4 && std::equal(block.begin(), block.end(), data + 4));
  Check(list.Count() <= list.Capacity() && list.BytesInUse() == block.size());
  // volatile keeps the sum, so the reads cannot be dropped.
  volatile unsigned sink = TouchAll(list);
  (void)sink;

  if (list.Count() != 0) {
    // The list may not be sorted here, so only the range of the returned position is checked.
    const auto r = list.BinarySearch(list.String(0));
    Check(r.position <= list.Count());
    Check(list.BinarySearchTag(list.Tag(0)).position <= list.Count());
    const auto found = list.FindString(list.String(list.Count() - 1));
    // FindString may return an earlier entry with the same text, so the text is compared rather
    // than the index.
    Check(found && list.String(*found) == list.String(list.Count() - 1));
    Check(list.FindTag(list.Tag(0)).has_value());
  }

  std::vector<Entry> model = Snapshot(list);
  // Read once, because every inserted entry gets this many zero extra bytes.
  const std::size_t extraSize = list.ExtraSize();
  FuzzedDataProvider edits(data + consumed, size - consumed);
  for (int step = 0; step < 64 && edits.remaining_bytes() != 0; ++step) {
    switch (edits.ConsumeIntegralInRange(0, 9)) {
      case 0:
      case 1: {
        // pos can be one past the end of the list plus one, so that a refused insert is also
        // tested.
        const std::size_t pos = edits.ConsumeIntegralInRange<std::size_t>(0, model.size() + 1);
        const std::string text = edits.ConsumeRandomLengthString(300);
        const auto tag = edits.ConsumeIntegral<std::int32_t>();
        const bool ok = list.Insert(pos, text, tag);
        const bool room = model.size() < codalith::kStringListMaxCapacity;
        Check(ok == (pos <= model.size() && room));
        if (ok) {
          // Text longer than 255 bytes is stored cut to 255, and the model does the same.
          model.insert(model.begin() + static_cast<std::ptrdiff_t>(pos),
                       {text.substr(0, 255), tag, std::vector<std::uint8_t>(extraSize, 0)});
        }
        break;
      }
      case 2: {
        const std::size_t i = edits.ConsumeIntegralInRange<std::size_t>(0, model.size());
        const std::size_t capacity = list.Capacity();
        Check(list.Delete(i) == (i < model.size()));
        if (i < model.size()) {
          model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
          // A successful delete also lowers Capacity by one.
          Check(list.Capacity() == capacity - 1);
        }
        break;
      }
      case 3: {
        const std::size_t i = edits.ConsumeIntegralInRange<std::size_t>(0, model.size());
        const std::string text = edits.ConsumeRandomLengthString(300);
        Check(list.Replace(i, text) == (i < model.size()));
        if (i < model.size()) model[i].text = text.substr(0, 255);
        break;
      }
      case 4: {
        const std::size_t i = edits.ConsumeIntegralInRange<std::size_t>(0, model.size());
        const auto tag = edits.ConsumeIntegral<std::int32_t>();
        Check(list.SetTag(i, tag) == (i < model.size()));
        if (i < model.size()) model[i].tag = tag;
        break;
      }
      case 5:
        Check(list.Sort());
        // A stable sort keeps entries with equal text in their old order, so the list's Sort must
        // do the same for CheckSame to pass.
        std::stable_sort(model.begin(), model.end(),
                         [](const Entry& a, const Entry& b) { return a.text < b.text; });
        break;
      case 6:
        Check(list.RemoveNeighbouringDuplicates());
        // Only runs of neighbouring equal texts shrink, and the first entry of each run stays.
        model.erase(std::unique(model.begin(), model.end(),
                                [](const Entry& a, const Entry& b) { return a.text == b.text; }),
                    model.end());
        break;
      case 7:
        list.Compact();
        // Compact must bring Capacity down to exactly the entry count.
        Check(list.Capacity() == model.size());
        break;
      case 8: {
        const auto atOrAbove = edits.ConsumeIntegral<std::int32_t>();
        const auto delta = edits.ConsumeIntegral<std::int32_t>();
        list.AddToTags(atOrAbove, delta);
        for (Entry& e : model) {
          if (e.tag >= atOrAbove) {
            // The sum is done in uint32_t so that it wraps without signed overflow, so INT32_MAX
            // plus 1 becomes INT32_MIN.
            e.tag = static_cast<std::int32_t>(static_cast<std::uint32_t>(e.tag) +
                                              static_cast<std::uint32_t>(delta));
          }
        }
        break;
      }
      case 9: {
        const std::size_t i = edits.ConsumeIntegralInRange<std::size_t>(0, model.size());
        // Extra hands out a writable span, which is empty for the one-past-the-end index. The last
        // byte is changed in both the list and the model.
        const auto extra = list.Extra(i);
        Check(extra.size() == (i < model.size() ? extraSize : 0));
        if (!extra.empty()) {
          const auto b = edits.ConsumeIntegral<std::uint8_t>();
          extra[extra.size() - 1] = b;
          model[i].extra.back() = b;
        }
        break;
      }
    }
    CheckSame(list, model);
  }

  // Write and read back: equal entry by entry, and byte for byte.
  std::vector<std::uint8_t> bytes;
  // The list's output is read into a fresh list, which must use every byte and give the same
  // entries and an identical block.
  Check(list.AppendFileForm(bytes));
  StringList back;
  std::size_t backConsumed = 0;
  Check(back.ReadFileForm(std::span<const std::uint8_t>(bytes), &backConsumed) ==
        StringListReadStatus::Ok);
  Check(backConsumed == bytes.size());
  Check(back.SameEntries(list));
  Check(back.Block() == list.Block());
  CheckSame(back, model);
  return 0;
}
