/*
 * Splits a stored font description on commas and turns its family, point size, weight and style
 * fields into a short label for display.
 */
#include "base/font_description.h"

#include <cstdlib>
#include <vector>

#include "base/format.h"

namespace codalith {

std::string FontDescriptionLabel(std::string_view description) {
  std::vector<std::string> fields;
  size_t i = 0;
  // `<=` keeps a trailing empty field and gives one empty field for an empty description, so
  // fields[0] always exists; missing numeric fields read as 0.
  while (i <= description.size()) {
    size_t j = description.find(',', i);
    if (j == std::string_view::npos) j = description.size();
    fields.emplace_back(description.substr(i, j - i));
    i = j + 1;
  }
  auto number = [&](size_t at) { return at < fields.size() ? std::atof(fields[at].c_str()) : 0.0; };
  // Weights run from 100 to 900 (700 bold); the style field is 1 for italic.
  std::string style;
  if (number(4) >= 600) style += "Bold ";
  if (number(5) == 1) style += "Italic";
  // Points are rounded to the nearest whole number: "Mono,10.5,-1,5,700,1" gives "Mono 11 Bold
  // Italic".
  return Format("%s %d %s", fields[0], static_cast<int>(number(1) + 0.5), style);
}

}  // namespace codalith
