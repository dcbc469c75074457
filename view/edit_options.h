#pragma once
// The document options that editing reads for a buffer ("Word Wrap", "Auto Indenting",
// "Expand tabs to spaces", "Enter key -> new line", tab width, right margin). The document
// type table supplies them through a provider; without one every buffer gets the defaults of
// DocumentOptions.

#include <functional>

#include "parse/document_type.h"

namespace codalith {

struct FileBuffer;

using EditOptionsProvider = std::function<DocumentOptions(const FileBuffer&)>;
void SetEditOptionsProvider(EditOptionsProvider provider);
// The options for `buffer`, with the tab width kept within 1..20 and the margin within
// 10..2046.
DocumentOptions EditOptionsFor(const FileBuffer& buffer);

}  // namespace codalith
