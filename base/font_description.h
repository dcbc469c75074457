#pragma once
// Font descriptions as the program stores them (document types, printing): the comma-separated
// form the Qt front end writes and reads, "FAMILY,POINTS,PIXELS,HINT,WEIGHT,STYLE,...". The
// core never makes fonts; it keeps descriptions and shows them to the user.

#include <string>
#include <string_view>

namespace codalith {

// "FAMILY POINTS STYLE": the face name, the size in points and "Bold ", "Italic" or both.
std::string FontDescriptionLabel(std::string_view description);

}  // namespace codalith
