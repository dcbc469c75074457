#pragma once
// The documents service of the editor: files opened, made and inserted for the spine (command
// line, execute strings), the current file, typing of unbound keys, the mouse and focus
// messages of document windows.

#include <memory>

#include "core/services.h"

namespace codalith {

std::unique_ptr<DocumentService> MakeEditorDocuments();

}  // namespace codalith
