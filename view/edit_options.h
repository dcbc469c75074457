#pragma once
// The document options that editing reads for a buffer ("Word Wrap", "Auto Indenting",
// "Expand tabs to spaces", "Enter key -> new line", tab width, right margin). The document
// type table supplies them through a provider that the window list holds
// (WindowList::SetOptionsProvider); a window reads them with DocumentWindow::Options. Without a
// provider every buffer gets the defaults of DocumentOptions.

#include <functional>

#include "parse/document_type.h"

namespace codalith {

struct FileBuffer;

using EditOptionsProvider = std::function<DocumentOptions(const FileBuffer&)>;

// `options` with the tab width kept within 1..20 and the margin within 10..2046.
DocumentOptions LimitEditOptions(DocumentOptions options);

}  // namespace codalith
