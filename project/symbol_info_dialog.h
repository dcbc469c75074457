#pragma once
// The Symbol Info dialog: a found symbol's description as its heading, the lines of its extent
// from the file, the buttons Close, Jump and References, and the check box Leave File Open.

#include <cstdint>
#include <string>
#include <vector>

#include "project/symbol_location.h"

namespace codalith {

struct App;

inline constexpr char kSymbolInfoTitle[] = "Symbol Info";
// Symbol Info shows at most this many lines of an extent.
inline constexpr int32_t kMaxInfoLines = 500;

// How the dialog ended. Jump and References are left to the caller, after the dialog is gone.
enum class InfoChoice { Close, Jump, References };

// The lines the dialog lists for an opened location: its extent, at most kMaxInfoLines.
std::vector<std::string> SymbolInfoLines(const SymbolLocation& location);

// Runs the dialog for an opened location. The Leave File Open box starts as the location's
// kLocLeaveFileOpen flag and sets or clears it, however the dialog ends.
InfoChoice ShowSymbolInfo(App& app, SymbolLocation& location);

}  // namespace codalith
