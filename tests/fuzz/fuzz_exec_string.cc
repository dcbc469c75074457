// Feeds arbitrary text to the execute-string reader and reads it to its end. Checks that the
// reader terminates, that every item is a faithful cut of the text, and that the final step
// stays final.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/exec_string.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using codalith::ExecuteItem;
  using codalith::ExecuteStringReader;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ExecuteStringReader reader(text);
  ExecuteItem item;
  std::size_t pos = 0;  // where the next item must start in the text
  // Every item takes at least "[(" and ")" plus the "]" checked before the next one.
  const std::size_t maxItems = size / 3 + 1;
  std::size_t items = 0;
  for (;;) {
    const ExecuteStringReader::Step step = reader.Next(item);
    if (step != ExecuteStringReader::Step::Item) {
      Check(reader.Next(item) == step);  // final
      break;
    }
    Check(++items <= maxItems);
    if (items > 1) {
      Check(pos < size && text[pos] == ']');
      ++pos;
    }
    const std::string raw = "[" + item.name + "(" + item.argument + ")";
    const std::string quoted = "[" + item.name + "(\"" + item.argument + "\")";
    const std::string_view rest = text.substr(pos);
    if (rest.substr(0, quoted.size()) == quoted) {
      pos += quoted.size();
    } else {
      Check(rest.substr(0, raw.size()) == raw);
      Check(item.argument.find(')') == std::string::npos);
      pos += raw.size();
    }
    Check(item.name.find('(') == std::string::npos);
    (void)codalith::LookupDdeCommand(item.name);
  }
  return 0;
}
