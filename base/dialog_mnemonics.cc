/*
 * Picks a distinct mnemonic letter or digit for each labelled control that can take one, reading
 * the '&' markers in labels. AssignMnemonics filters the controls with IsCandidate, orders them
 * with marked labels first and shorter labels next, and hands out characters from one table of 36
 * slots shared by the whole dialog. The positions it returns count in the label as
 * LabelWithoutMarker produces it, and MarkerPosition counts the same way.
 */
#include "base/dialog_mnemonics.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>

namespace codalith {

std::string LabelWithoutMarker(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '&' && p[1] == '&') {
      out += '&';  // "&&" is a literal ampersand
      ++p;
      continue;
    }
    // A single '&' before a character is dropped; one at the very end of the label is kept as
    // text.
    if (*p == '&' && p[1] != '\0') continue;
    out += *p;
  }
  return out;
}

namespace {

// Where the letter marked with a single '&' stands in the label without markers.
std::optional<size_t> MarkerPosition(const char* text) {
  size_t plain = 0;
  // The increment runs after each continue too, so "&&" advances plain by one, the width of the
  // single ampersand it becomes.
  for (const char* p = text ? text : ""; *p; ++p, ++plain) {
    if (*p != '&') continue;
    if (p[1] == '&') {
      ++p;  // a literal ampersand
      continue;
    }
    if (p[1] != '\0') return plain;
  }
  return std::nullopt;
}

bool HasText(const ControlRecord& c) {
  return c.text != nullptr && c.text[0] != '\0';
}

bool IsCandidate(const std::vector<ControlRecord>& controls, size_t i) {
  const ControlRecord& c = controls[i];
  if (!HasText(c)) return false;
  switch (c.type) {
    case ControlType::StaticText: {
      // Static text takes a mnemonic only as the label of the next control: an edit field, or a
      // list or drop-down list without a label of its own.
      if (i + 1 >= controls.size()) return false;
      const ControlRecord& next = controls[i + 1];
      if (next.type == ControlType::Edit) return true;
      return (next.type == ControlType::List || next.type == ControlType::DropDownList) &&
             !HasText(next);
    }
    case ControlType::PushButton:
      return c.id != kCancelId && std::strcmp(c.text, "OK") != 0;
    case ControlType::CheckBox:
    case ControlType::RadioButton:
    case ControlType::List:
    case ControlType::DropDownList:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::vector<int> AssignMnemonics(const std::vector<ControlRecord>& controls) {
  std::vector<int> result(controls.size(), -1);
  std::vector<size_t> order;
  for (size_t i = 0; i < controls.size() && controls[i].type != ControlType::End; ++i) {
    if (IsCandidate(controls, i)) order.push_back(i);
  }
  auto marked = [&](size_t i) { return MarkerPosition(controls[i].text).has_value(); };
  // The stable sort keeps template order among equals; length is measured on the raw text, markers
  // included.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (marked(a) != marked(b)) return marked(a);
    return std::strlen(controls[a].text) < std::strlen(controls[b].text);
  });
  bool taken[36] = {};
  for (size_t i : order) {
    const char* text = controls[i].text;
    // Scan positions in the label without its marker, from the marked letter when there is one.
    std::string plain = LabelWithoutMarker(text);
    size_t start = 0;
    if (const std::optional<size_t> marker = MarkerPosition(text)) start = *marker;
    // The scan never goes back before the marked letter and gives up after 36 positions; for
    // example, once "&Save" has taken S, "Search" gets E at position 1.
    for (size_t k = start; k < plain.size() && k < start + 36; ++k) {
      int up = std::toupper(static_cast<unsigned char>(plain[k]));
      // Letters fill slots 0–25 and digits 26–35, so 'c' is slot 2 and '7' slot 33; any other
      // character is passed over.
      int slot = up >= 'A' && up <= 'Z' ? up - 'A' : up >= '0' && up <= '9' ? 26 + up - '0' : -1;
      if (slot < 0 || taken[slot]) continue;
      taken[slot] = true;
      result[i] = static_cast<int>(k);
      break;
    }
  }
  return result;
}

}  // namespace codalith
