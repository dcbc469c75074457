/*
 * Keeps symbols as a sorted vector plus an unsorted queue of appended ones. Append numbers each
 * instance from lastInstance_, records the parent and open places, and queues the element. Settle
 * runs before every read, and before Add and Remove: it sorts the queue on precomputed prefix
 * keys, merges it into the sorted elements, and turns queue indexes in parentIndex, open_ and
 * lastInserted_ into positions. A Place may point into either vector, so elements are reached only
 * through Element or after Settle.
 */
#include "parse/symbol_list.h"

#include <algorithm>

namespace codalith {
namespace {

// Empty names are refused for every language; a leading digit is refused except in resource
// scripts, so "101" passes there but not in C.
bool Refused(Language language, std::string_view name, uint8_t type) {
  if (name.empty()) return true;
  const bool cFamily =
      language == Language::C || language == Language::Cpp || language == Language::Java;
  if (cFamily && type != static_cast<uint8_t>(SymbolType::Directive) &&
      IsReservedName(language, name))
    return true;
  if (language != Language::ResourceFile && name[0] >= '0' && name[0] <= '9') return true;
  return false;
}

// Marks a parent index that is still a queue index (see Append).
constexpr int32_t kQueuedParent = 1 << 30;

}  // namespace

// This does not settle, so it is valid only after Settle; EqualRange calls it only then.
std::size_t SymbolList::UpperBound(std::string_view name) const {
  const auto it = std::upper_bound(
      elements_.begin(), elements_.end(), name,
      [](std::string_view n, const ParsedSymbol& e) { return CompareSymbolNames(n, e.name) < 0; });
  return static_cast<std::size_t>(it - elements_.begin());
}

void SymbolList::Settle() const {
  if (queue_.empty()) return;
  const std::size_t n = elements_.size();
  const std::size_t m = queue_.size();
  // Sorted by the first sixteen folded bytes of the name (names are read only on a tie),
  // then stably: equal names keep the order they were appended in.
  struct Keyed {
    // first holds folded bytes 0..7 after the underscores, second holds bytes 8..15.
    uint64_t first, second;
    uint32_t index;
  };
  std::vector<Keyed> keyed(m);
  for (std::size_t k = 0; k < m; ++k)
    keyed[k] = {SymbolNameOrderPrefix(queue_[k].name), SymbolNameOrderPrefix(queue_[k].name, 8),
                static_cast<uint32_t>(k)};
  std::sort(keyed.begin(), keyed.end(), [this](const Keyed& a, const Keyed& b) {
    if (a.first != b.first) return a.first < b.first;
    if (a.second != b.second) return a.second < b.second;
    const int c = CompareSymbolNames(queue_[a.index].name, queue_[b.index].name);
    // The index tiebreak turns std::sort into a stable sort.
    return c != 0 ? c < 0 : a.index < b.index;
  });
  std::vector<ParsedSymbol> merged;
  merged.reserve(n + m);
  std::vector<std::size_t> oldTo(n), queuedTo(m);
  std::size_t i = 0, k = 0;
  while (i < n || k < m) {
    // Among equal names the elements already sorted were inserted first.
    if (k < m &&
        (i == n || CompareSymbolNames(queue_[keyed[k].index].name, elements_[i].name) < 0)) {
      queuedTo[keyed[k].index] = merged.size();
      merged.push_back(std::move(queue_[keyed[k].index]));
      ++k;
    } else {
      oldTo[i] = merged.size();
      merged.push_back(std::move(elements_[i]));
      ++i;
    }
  }
  // Parent indexes name the element inserted before each queued one; it may have moved.
  for (ParsedSymbol& e : merged) {
    // The >= 0 test is needed because -1 also has bit 30 set.
    if (e.parentIndex >= 0 && (e.parentIndex & kQueuedParent)) {
      e.parentIndex = static_cast<int32_t>(queuedTo[e.parentIndex & ~kQueuedParent]);
    }
  }
  auto translate = [&](std::optional<Place>& p) {
    // After the merge every place refers to a sorted position.
    if (p) p = Place{p->queued ? queuedTo[p->index] : oldTo[p->index], false};
  };
  translate(open_);
  translate(lastInserted_);
  elements_ = std::move(merged);
  queue_.clear();
}

std::pair<std::size_t, std::size_t> SymbolList::EqualRange(std::string_view name) const {
  Settle();
  const auto lower = std::lower_bound(
      elements_.begin(), elements_.end(), name,
      [](const ParsedSymbol& e, std::string_view n) { return CompareSymbolNames(e.name, n) < 0; });
  return {static_cast<std::size_t>(lower - elements_.begin()), UpperBound(name)};
}

std::optional<std::size_t> SymbolList::Find(std::string_view name, uint32_t instance) const {
  const auto [first, last] = EqualRange(name);
  // Instances within the range ascend, so the scan returns the single match.
  for (std::size_t i = first; i < last; ++i) {
    if (elements_[i].Instance() == instance) return i;
  }
  return std::nullopt;
}

void SymbolList::CloseElement(Place place, std::size_t lnFirstOfNew) {
  ParsedSymbol& open = Element(place);
  std::size_t end = lnFirstOfNew;
  if (closeToNext_) {
    // The nearest element that starts after the open one bounds it.
    std::optional<std::size_t> nearest;
    for (const auto* part : {&elements_, &queue_}) {
      for (const ParsedSymbol& e : *part) {
        if (e.lnFirst > open.lnFirst && (!nearest || e.lnFirst < *nearest)) nearest = e.lnFirst;
      }
    }
    // With no later element, the extent is one line.
    end = nearest ? *nearest : open.lnFirst + 1;
  }
  // A new element on the same or an earlier line still leaves a one-line extent.
  open.lineCount = end > open.lnFirst ? end - open.lnFirst : 1;
}

bool SymbolList::Append(const SymbolSpec& entry) {
  // The cut comes before the refusal test and the instance key, so two names that agree in their
  // first 63 bytes share one instance count.
  const std::string_view name = entry.name.substr(0, std::min(entry.name.size(), kMaxSymbolName));
  if (Refused(language_, name, entry.type)) return false;

  const bool opens = !entry.lnLast.has_value();
  // The open element is closed only when it starts at or before the new one.
  if (opens && open_ && Element(*open_).lnFirst <= entry.lnFirst)
    CloseElement(*open_, entry.lnFirst);

  // A new element goes after every element of an equal name: its instance follows the last.
  uint32_t instance = 0;
  // The first element of a name gets instance 0 and each later one gets the previous instance plus
  // 1, capped at 255; a third "foo" gets 2.
  auto [slot, fresh] = lastInstance_.try_emplace(SymbolNameKey(name), 0);
  if (!fresh) instance = std::min(slot->second + 1, kMaxInstance);
  slot->second = instance;

  ParsedSymbol s;
  s.name.assign(name);
  s.lnFirst = entry.lnFirst;
  s.ichFirst = entry.ichFirst;
  // Given lnLast 12 and lnFirst 10, lineCount is 3; an lnLast before lnFirst gives 1.
  s.lineCount =
      opens ? 0 : (*entry.lnLast >= entry.lnFirst ? *entry.lnLast - entry.lnFirst + 1 : 1);
  s.lnName = entry.lnName;
  s.ichName = entry.ichName;
  s.typeWord = entry.type | (entry.parameter ? 1u << 8 : 0u) | (instance << 16) |
               (std::min(entry.level, kMaxNestingLevel) << 24);
  s.extra = entry.extra;
  s.classIndex = entry.classIndex;
  if (lastInserted_) {
    // A queued parent is named by its queue index until the merge gives it a position.
    s.parentIndex =
        static_cast<int32_t>(lastInserted_->index) | (lastInserted_->queued ? kQueuedParent : 0);
  }
  queue_.push_back(std::move(s));
  const Place here{queue_.size() - 1, true};
  if (opens) open_ = here;
  lastInserted_ = here;
  return true;
}

std::optional<std::size_t> SymbolList::Add(const SymbolSpec& entry) {
  if (!Append(entry)) return std::nullopt;
  // Settling turns lastInserted_ into a position; a refused name returns before any settling.
  Settle();
  return lastInserted_->index;
}

void SymbolList::Remove(std::size_t i) {
  Settle();
  if (i >= elements_.size()) return;
  // The name is copied because erase destroys the element.
  const std::string name = elements_[i].name;
  elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(i));
  // The next instance of the name follows its last remaining element.
  const auto [first, last] = EqualRange(name);
  if (first == last) {
    lastInstance_.erase(SymbolNameKey(name));
  } else {
    lastInstance_[SymbolNameKey(name)] = elements_[last - 1].Instance();
  }
  // A place on the removed element is dropped, and places after it shift down by one.
  auto shift = [i](std::optional<Place>& p) {
    if (!p) return;
    if (p->index == i) {
      p.reset();
    } else if (p->index > i) {
      --p->index;
    }
  };
  shift(open_);
  shift(lastInserted_);
}

// The language, the parent and the closing rule survive Clear.
void SymbolList::Clear() {
  elements_.clear();
  queue_.clear();
  lastInstance_.clear();
  classNames_.clear();
  open_.reset();
  lastInserted_.reset();
}

void SymbolList::CloseOpen(std::size_t lnLast) {
  if (!open_) return;
  ParsedSymbol& e = Element(*open_);
  // For example, open at 40 and closed at 99 gives 60 lines.
  e.lineCount = lnLast >= e.lnFirst ? lnLast - e.lnFirst + 1 : 1;
  open_.reset();
}

// The search is linear; a repeated name returns its first index, so indexes stay stable.
int32_t SymbolList::AddClassName(std::string_view name) {
  for (std::size_t i = 0; i < classNames_.size(); ++i) {
    if (classNames_[i] == name) return static_cast<int32_t>(i);
  }
  classNames_.emplace_back(name);
  return static_cast<int32_t>(classNames_.size() - 1);
}

}  // namespace codalith
