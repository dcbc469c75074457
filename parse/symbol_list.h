#pragma once
// The symbol list: the symbols a parse found in one text, kept sorted by (name by
// CompareSymbolNames, instance).
//
// Invariants:
//   1. Elements are sorted by name (CompareSymbolNames) and, among equal names, by instance;
//      a new element goes after every element of an equal name, so instances count insertions.
//   2. The instance saturates at 255: it never spills into the nesting-level bits of the type
//      word, so a file with more than 255 symbols of one name keeps 255 for the later ones.
//   3. At most one element is open (line count 0, extent waiting for the next symbol); adding
//      another open element closes it.
//   4. Names are 1..63 bytes.
//
// A parse adds tens of thousands of symbols to one list (generated register headers hold more
// than 70,000), so Append does not insert in place: it numbers the instance from a table of
// the last instance per name and queues the element; the queue is merged into the sorted
// elements (a stable sort of the queue, then one merge in which earlier elements come first
// among equal names) before anything reads the list. The result is exactly the list that
// inserting one at a time gives.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "parse/language.h"
#include "parse/symbol_type.h"

namespace codalith {

class SymbolList;

inline constexpr std::size_t kMaxSymbolName = 63;
inline constexpr uint32_t kMaxInstance = 255;
inline constexpr uint32_t kMaxNestingLevel = 127;

struct ParsedSymbol {
  std::string name;
  std::size_t lnFirst = 0;
  std::size_t ichFirst = 0;
  std::size_t lineCount = 0;  // lnLast - lnFirst + 1; 0 while the extent is open
  std::size_t lnName = 0;
  std::size_t ichName = 0;
  // Bits 0..7 type, 8..15 parameter mark, 16..23 instance, 24..30 nesting level, 31 matched.
  uint32_t typeWord = 0;
  uint32_t extra = 0;
  int32_t parentIndex = -1;              // list position of the element inserted before it
  int32_t classIndex = -1;               // index into the class-name table, or -1
  std::unique_ptr<SymbolList> children;  // filled by ParseBody

  uint8_t Type() const { return static_cast<uint8_t>(typeWord & 0xFF); }
  uint32_t Instance() const { return (typeWord >> 16) & 0xFF; }
  uint32_t Level() const { return (typeWord >> 24) & 0x7F; }
  bool IsParameter() const { return ((typeWord >> 8) & 0xFF) != 0; }
  std::size_t LnLast() const { return lineCount ? lnFirst + lineCount - 1 : lnFirst; }
};

// One symbol to add. With lnLast unset the extent stays open until the next open symbol or
// CloseOpen.
struct SymbolSpec {
  std::string_view name;
  uint8_t type = 0;
  std::size_t lnFirst = 0;
  std::size_t ichFirst = 0;
  std::optional<std::size_t> lnLast;
  std::size_t lnName = 0;
  std::size_t ichName = 0;
  uint32_t level = 0;
  bool parameter = false;
  int32_t classIndex = -1;
  uint32_t extra = 0;
};

class SymbolList {
 public:
  // The language decides which names are refused (reserved words, leading digits).
  explicit SymbolList(Language language = Language::None, SymbolList* parent = nullptr)
      : language_(language), parent_(parent) {}

  Language language() const { return language_; }
  SymbolList* parent() const { return parent_; }
  std::size_t size() const { return elements_.size() + queue_.size(); }
  bool empty() const { return elements_.empty() && queue_.empty(); }
  const ParsedSymbol& operator[](std::size_t i) const {
    Settle();
    return elements_[i];
  }
  ParsedSymbol& at(std::size_t i) {
    Settle();
    return elements_[i];
  }
  const std::vector<ParsedSymbol>& elements() const {
    Settle();
    return elements_;
  }

  // Inserts the symbol; returns its position, or nullopt when the name is refused: empty; a
  // reserved word of a C, C++ or Java list (unless the type is #-Directive); beginning with a
  // digit (except in resource scripts). The name is cut to 63 bytes.
  std::optional<std::size_t> Add(const SymbolSpec& entry);
  // Add for callers that do not need the position: the element is queued (see above). False
  // when the name is refused.
  bool Append(const SymbolSpec& entry);
  // Removes the element at i (positions after it shift down).
  void Remove(std::size_t i);
  void Clear();

  // Closing rule for open extents: false (default) closes the open element where the next open
  // element starts; true makes it reach the first line of the nearest element that starts after
  // it (the rule for texts with both a stock parser and a custom tag pass).
  void SetCloseToNextSymbol(bool on) { closeToNext_ = on; }
  // Closes the open element, if any, so that its extent ends at lnLast.
  void CloseOpen(std::size_t lnLast);

  // Positions of the elements whose name compares equal (CompareSymbolNames): [first, last).
  std::pair<std::size_t, std::size_t> EqualRange(std::string_view name) const;
  // The element of that name and instance, or nullopt.
  std::optional<std::size_t> Find(std::string_view name, uint32_t instance = 0) const;

  // The class-name table: names of classes whose bodies contributed members.
  int32_t AddClassName(std::string_view name);
  const std::vector<std::string>& classNames() const { return classNames_; }

 private:
  // Where an element is: a position in the sorted elements, or an index into the queue.
  struct Place {
    std::size_t index = 0;
    bool queued = false;
  };
  std::size_t UpperBound(std::string_view name) const;
  ParsedSymbol& Element(Place p) const { return p.queued ? queue_[p.index] : elements_[p.index]; }
  void CloseElement(Place open, std::size_t lnFirstOfNew);
  // Merges the queue into the sorted elements.
  void Settle() const;

  Language language_;
  SymbolList* parent_;
  mutable std::vector<ParsedSymbol> elements_;
  mutable std::vector<ParsedSymbol> queue_;  // appended, in insertion order
  // For every name present (SymbolNameKey): the instance of the last element of its run.
  std::unordered_map<std::string, uint32_t> lastInstance_;
  std::vector<std::string> classNames_;
  mutable std::optional<Place> lastInserted_;
  mutable std::optional<Place> open_;
  bool closeToNext_ = false;
};

}  // namespace codalith
