#pragma once
// The display option record lives with the display (view/display_options.h); the option
// dialogs and the configuration reach it through this name too.
#include "view/display_options.h"
