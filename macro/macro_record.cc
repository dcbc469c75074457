#include "macro/macro_record.h"

#include <strings.h>

#include "macro/macro_value.h"

namespace codalith {
namespace {

// One field found in a record: where its name and its quoted value lie.
struct FieldSpan {
  std::string_view name;
  std::size_t valueStart = 0;  // the opening quote
  std::size_t valueEnd = 0;    // one past the closing quote (or the end of the record)
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Reads the field starting at `at`; false at the end of the record or when what follows is not
// a field.
bool NextField(std::string_view record, std::size_t& at, FieldSpan& out) {
  while (at < record.size() && (record[at] == ';' || record[at] == ' ' || record[at] == '\t')) ++at;
  if (at >= record.size()) return false;
  const std::size_t equals = record.find('=', at);
  if (equals == std::string_view::npos) return false;
  out.name = Trim(record.substr(at, equals - at));
  std::size_t i = equals + 1;
  while (i < record.size() && (record[i] == ' ' || record[i] == '\t')) ++i;
  if (i >= record.size() || record[i] != '"') return false;
  out.valueStart = i;
  ++i;
  while (i < record.size() && record[i] != '"') {
    if (record[i] == '\\' && i + 1 < record.size() && record[i + 1] == '"') ++i;
    ++i;
  }
  out.valueEnd = i < record.size() ? i + 1 : i;
  at = out.valueEnd;
  return true;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string Unescape(std::string_view quoted) {
  // quoted holds the opening quote, the text and (normally) the closing quote.
  std::string_view inner = quoted.substr(1);
  if (!inner.empty() && inner.back() == '"') inner.remove_suffix(1);
  std::string out;
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '\\' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
    out += inner[i];
  }
  return out;
}

}  // namespace

std::optional<std::string> RecordField(std::string_view record, std::string_view name) {
  std::size_t at = 0;
  FieldSpan f;
  while (NextField(record, at, f)) {
    if (SameName(f.name, name))
      return Unescape(record.substr(f.valueStart, f.valueEnd - f.valueStart));
  }
  return std::nullopt;
}

std::optional<int32_t> RecordIntField(std::string_view record, std::string_view name) {
  std::optional<std::string> text = RecordField(record, name);
  if (!text) return std::nullopt;
  return ParseLeadingInt(*text);
}

std::string RecordFieldText(std::string_view name, std::string_view value) {
  std::string out(name);
  out += "=\"";
  for (char c : value) {
    if (c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

std::string WithRecordField(std::string_view record, std::string_view name,
                            std::string_view value) {
  std::size_t at = 0;
  FieldSpan f;
  const std::string field = RecordFieldText(name, value);
  while (NextField(record, at, f)) {
    if (!SameName(f.name, name)) continue;
    const std::size_t nameStart = static_cast<std::size_t>(f.name.data() - record.data());
    std::string out(record.substr(0, nameStart));
    out += field;
    out += record.substr(f.valueEnd);
    return out;
  }
  std::string out(record);
  if (!Trim(out).empty() && Trim(out).back() != ';') out += ';';
  out += field;
  return out;
}

}  // namespace codalith
