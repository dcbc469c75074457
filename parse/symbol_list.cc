#include "parse/symbol_list.h"

#include <algorithm>

namespace codalith {
namespace {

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

}  // namespace

std::size_t SymbolList::UpperBound(std::string_view name) const {
  const auto it = std::upper_bound(
      elements_.begin(), elements_.end(), name,
      [](std::string_view n, const ParsedSymbol& e) { return CompareSymbolNames(n, e.name) < 0; });
  return static_cast<std::size_t>(it - elements_.begin());
}

std::pair<std::size_t, std::size_t> SymbolList::EqualRange(std::string_view name) const {
  const auto lower = std::lower_bound(
      elements_.begin(), elements_.end(), name,
      [](const ParsedSymbol& e, std::string_view n) { return CompareSymbolNames(e.name, n) < 0; });
  return {static_cast<std::size_t>(lower - elements_.begin()), UpperBound(name)};
}

std::optional<std::size_t> SymbolList::Find(std::string_view name, uint32_t instance) const {
  const auto [first, last] = EqualRange(name);
  for (std::size_t i = first; i < last; ++i) {
    if (elements_[i].Instance() == instance) return i;
  }
  return std::nullopt;
}

void SymbolList::CloseElement(std::size_t index, std::size_t lnFirstOfNew) {
  ParsedSymbol& open = elements_[index];
  std::size_t end = lnFirstOfNew;
  if (closeToNext_) {
    // The nearest element that starts after the open one bounds it.
    std::optional<std::size_t> nearest;
    for (const ParsedSymbol& e : elements_) {
      if (e.lnFirst > open.lnFirst && (!nearest || e.lnFirst < *nearest)) nearest = e.lnFirst;
    }
    end = nearest ? *nearest : open.lnFirst + 1;
  }
  open.lineCount = end > open.lnFirst ? end - open.lnFirst : 1;
}

std::optional<std::size_t> SymbolList::Add(const SymbolSpec& entry) {
  const std::string_view name = entry.name.substr(0, std::min(entry.name.size(), kMaxSymbolName));
  if (Refused(language_, name, entry.type)) return std::nullopt;

  const bool opens = !entry.lnLast.has_value();
  if (opens && open_ && *open_ < elements_.size() && elements_[*open_].lnFirst <= entry.lnFirst) {
    CloseElement(*open_, entry.lnFirst);
  }

  const std::size_t at = UpperBound(name);
  uint32_t instance = 0;
  if (at > 0 && CompareSymbolNames(elements_[at - 1].name, name) == 0) {
    instance = std::min(elements_[at - 1].Instance() + 1, kMaxInstance);
  }
  ParsedSymbol s;
  s.name.assign(name);
  s.lnFirst = entry.lnFirst;
  s.ichFirst = entry.ichFirst;
  s.lineCount =
      opens ? 0 : (*entry.lnLast >= entry.lnFirst ? *entry.lnLast - entry.lnFirst + 1 : 1);
  s.lnName = entry.lnName;
  s.ichName = entry.ichName;
  s.typeWord = entry.type | (entry.parameter ? 1u << 8 : 0u) | (instance << 16) |
               (std::min(entry.level, kMaxNestingLevel) << 24);
  s.extra = entry.extra;
  s.classIndex = entry.classIndex;
  s.parentIndex = lastInserted_ ? static_cast<int32_t>(*lastInserted_) : -1;
  elements_.insert(elements_.begin() + static_cast<std::ptrdiff_t>(at), std::move(s));
  if (open_ && *open_ >= at) ++*open_;
  if (opens) open_ = at;
  lastInserted_ = at;
  return at;
}

void SymbolList::Remove(std::size_t i) {
  if (i >= elements_.size()) return;
  elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(i));
  auto shift = [i](std::optional<std::size_t>& p) {
    if (!p) return;
    if (*p == i) {
      p.reset();
    } else if (*p > i) {
      --*p;
    }
  };
  shift(open_);
  shift(lastInserted_);
}

void SymbolList::Clear() {
  elements_.clear();
  classNames_.clear();
  open_.reset();
  lastInserted_.reset();
}

void SymbolList::CloseOpen(std::size_t lnLast) {
  if (!open_ || *open_ >= elements_.size()) return;
  ParsedSymbol& e = elements_[*open_];
  e.lineCount = lnLast >= e.lnFirst ? lnLast - e.lnFirst + 1 : 1;
  open_.reset();
}

int32_t SymbolList::AddClassName(std::string_view name) {
  for (std::size_t i = 0; i < classNames_.size(); ++i) {
    if (classNames_[i] == name) return static_cast<int32_t>(i);
  }
  classNames_.emplace_back(name);
  return static_cast<int32_t>(classNames_.size() - 1);
}

}  // namespace codalith
