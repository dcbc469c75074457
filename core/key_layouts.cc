// The two default key layouts. Each entry is a command with its keys in table order; the table
// is the entries flattened in order. A key listed twice keeps both pairs, and the first pair
// wins a lookup.

#include <iterator>

#include "base/key_code.h"
#include "core/key_table.h"

namespace codalith {
namespace {

// Adds the Ctrl flag by OR, so modifier helpers nest in any order: C(S('L')) and S(C('L')) give
// the same code, and C(C(x)) is just C(x).
constexpr uint32_t C(uint32_t k) {
  return kKeyCtrl | k;
}
// Adds the Alt flag. With a character it names Alt plus that key, as A('F') for Activate File Menu
// in the standard layout; the flag alone is kAltAlone below.
constexpr uint32_t A(uint32_t k) {
  return kKeyAlt | k;
}
// Adds the Shift flag. On a mouse code it gives a modified click, as S(kLClick) for Select To in
// both layouts.
constexpr uint32_t S(uint32_t k) {
  return kKeyShift | k;
}
// Marks a key as coming from the numeric keypad. On a navigation constant the navigation flag
// stays, so KP(kPgUp) is kKeyKeypad | kKeyNavigation | kVkPageUp and differs from kPgUp only by
// the keypad flag. That lets both Page Up keys be listed as separate pairs of one command. On a
// character, as KP('*'), it names the keypad's own key.
constexpr uint32_t KP(uint32_t k) {
  return kKeyKeypad | k;
}
// Maps a function-key number counted from 1 onto consecutive codes from kVkF1 and adds the
// function flag. F(1) is kKeyFunction | kVkF1 and F(10) is kKeyFunction | (kVkF1 + 9); F(0) would
// name the code just below kVkF1.
constexpr uint32_t F(uint32_t n) {
  return kKeyFunction | (kVkF1 + n - 1);
}
// Adds the navigation flag to a virtual key code. Each constant from kIns to kEnd is built with
// it, and Ctrl, Shift or Alt then stack on top, as C(S(kHome)) for Select To Top Of File.
constexpr uint32_t Nav(uint32_t vk) {
  return kKeyNavigation | vk;
}
// Adds kMouseSelectFirst to a mouse code. The layouts use it only under Ctrl: on the left click
// for Select Word and on the right click for Symbol Info..., while the bare left click belongs to
// entry 31.
constexpr uint32_t Select(uint32_t mouse) {
  return mouse | kMouseSelectFirst;
}

// Insert alone toggles insert mode in the standard layout. The classic layout binds it to Paste
// instead and gives Toggle Insert Mode to A(kIns).
constexpr uint32_t kIns = Nav(kVkInsert);
// Delete alone deletes a character in both layouts; in the standard layout S(kDel) is Cut and
// C(kDel) is Copy To Clip....
constexpr uint32_t kDel = Nav(kVkDelete);
// The plain left arrow moves the cursor, Shift selects a character and Ctrl with Shift selects a
// word. Alt scrolls left in the standard layout but goes to the previous link in the classic one,
// where Ctrl scrolls left.
constexpr uint32_t kLeft = Nav(kVkLeft);
// Mirrors kLeft. In the classic layout A(kRight) is one of the keys of Go To Next Link and
// C(kRight) scrolls right.
constexpr uint32_t kRight = Nav(kVkRight);
// With Alt it scrolls one line up in the standard layout and jumps to a link in the classic one.
constexpr uint32_t kUp = Nav(kVkUp);
// With Alt it scrolls one line down in the standard layout; the classic layout gives Scroll Line
// Down to C('Z') and leaves A(kDown) unbound.
constexpr uint32_t kDown = Nav(kVkDown);
// Bare it pages up in both layouts. With Ctrl it scrolls half a page up in the standard layout,
// and with Shift it selects a page up.
constexpr uint32_t kPgUp = Nav(kVkPageUp);
// Bare it pages down in both layouts; with Ctrl it scrolls half a page down in the standard
// layout, and with Shift it selects a page down.
constexpr uint32_t kPgDn = Nav(kVkPageDown);
// Home alone goes to the line start and with Ctrl to the top of the file. The keypad Home,
// KP(kHome), goes to the top of the window instead, so the two Home keys differ in both layouts.
constexpr uint32_t kHome = Nav(kVkHome);
// Same pattern as kHome: line end when bare, bottom of file with Ctrl, bottom of window from the
// keypad.
constexpr uint32_t kEnd = Nav(kVkEnd);
// Enter, Tab, Backspace, Space and Escape are plain virtual codes without the navigation flag. The
// Enter entry lists KP(kEnter) beside the main key.
constexpr uint32_t kEnter = kVkEnter;
// Tab alone is the Tab command and Shift+Tab is Back Tab; Ctrl with or without Shift goes to the
// last window in both layouts.
constexpr uint32_t kTab = kVkTab;
// With Alt it is a second Undo key in the standard layout and opens the menu bar in the classic
// one.
constexpr uint32_t kBackSpace = kVkBackSpace;
// A(kSpace) activates the system menu in the standard layout but zooms the window in the classic
// one. C(A(kSpace)) redraws the screen in both, and the classic layout also uses C(kSpace) to
// select the next window.
constexpr uint32_t kSpace = kVkSpace;
// Both layouts bind it only to Cancel.
constexpr uint32_t kEsc = kVkEscape;
// Equals A(0): the Alt flag with no key code. Both layouts bind it to Activate Menu Bar.
constexpr uint32_t kAltAlone = kKeyAlt;  // pressing and releasing Alt
// Bare it goes to entry 31 with an empty name. Shift, Alt and Ctrl with Select give Select To,
// Make Column Selection and Select Word.
constexpr uint32_t kLClick = kKeyMouse | kMouseLeft;
// The right button appears only as C(Select(kRClick)), for Symbol Info... in both layouts.
constexpr uint32_t kRClick = kKeyMouse | kMouseRight;
// Both button bits in one code, a chord of left and right, bound to Copy in each layout.
constexpr uint32_t kLRClick = kKeyMouse | kMouseLeft | kMouseRight;
// The double bit is added to the left button, so this differs from kLClick and is listed as a
// separate pair of entry 31. With Ctrl it is Jump To Definition.
constexpr uint32_t kDoubleLClick = kKeyMouse | kMouseDouble | kMouseLeft;

// "Standard Windows Keys". Tile One Window comes before Select Next Window so that its
// Ctrl+F6 pair precedes the other one and wins the lookup.
constexpr KeyLayoutEntry kStandardLayout[] = {
    {33, "Help...", {F(1)}},
    {154, "Tile One Window", {C(F(6))}},
    {152, "Select Next Window", {F(2), S(F(2)), C(F(6))}},
    {150, "Search Backward", {F(3)}},
    {42, "Search Forward", {F(4)}},
    {66, "Go To Line...", {F(5), C('G')}},
    {41, "Tile Two Windows", {F(6)}},
    {61, "Browse Global Symbols...", {F(7), A('G')}},
    {105, "Browse Local File Symbols...", {F(8)}},
    {97, "Indent Left", {F(9)}},
    {98, "Indent Right", {F(10)}},
    {288, "SDK Help...", {A(F(1))}},
    {24, "Exit", {A(F(4))}},
    {110, "New Window", {A(F(5))}},
    {153, "Close Window", {A(F(6)), C(F(4))}},
    {290, "Sort Symbol Window", {A(F(7))}},
    {291, "Symbol Window", {A(F(8))}},
    {155, "Zoom Window", {A(F(10)), C(F(10))}},
    {113, "Select Previous Window", {S(F(1))}},
    {278, "Search Backward for Selection", {S(F(3))}},
    {277, "Search Forward for Selection", {S(F(4))}},
    {128, "Select Word", {S(F(5)), C(Select(kLClick))}},
    {130, "Select Line", {S(F(6))}},
    {129, "Select Sentence", {S(F(7)), C('.')}},
    {47, "Go To First Link", {S(F(8))}},
    {46, "Go To Next Link", {S(F(9)), C(S('L'))}},
    {54, "Show File Status", {S(F(10))}},
    {310, "Start Recording", {C(F(1))}},
    {311, "Stop Recording", {C(F(2))}},
    {312, "Play Recording", {C(F(3))}},
    {87, "Undo", {C('Z'), A(kBackSpace)}},
    {88, "Redo", {C('Y')}},
    {90, "Cut", {C('X'), S(kDel)}},
    {91, "Copy", {C('C'), kLRClick}},
    {92, "Paste", {C('V'), S(kIns)}},
    {27, "Activate Menu Bar", {kAltAlone}},
    {118, "Activate File Menu", {A('F')}},
    {119, "Activate Edit Menu", {A('E')}},
    {120, "Activate Search Menu", {A('S')}},
    {121, "Activate Project Menu", {A('P')}},
    {122, "Activate Window Menu", {A('W')}},
    {284, "Activate Help Menu", {A('H')}},
    {283, "Activate Options Menu", {A('O')}},
    {343, "Activate View Menu", {A('V')}},
    {143, "Activate System Doc Menu", {A('-')}},
    {373, "Activate System Menu", {A(kSpace)}},
    {292, "Select To End Of Line", {S(kEnd)}},
    {315, "Select To Start Of Line", {S(kHome)}},
    {313, "Select Word Left", {C(S(kLeft))}},
    {314, "Select Word Right", {C(S(kRight))}},
    {145, "Select Char Left", {S(kLeft)}},
    {146, "Select Char Right", {S(kRight)}},
    {147, "Select Line Up", {S(kUp)}},
    {148, "Select Line Down", {S(kDown)}},
    {361, "Select Page Down", {S(kPgDn), S(KP(kPgDn))}},
    {362, "Select Page Up", {S(kPgUp), S(KP(kPgUp))}},
    {253, "Select To Top Of File", {C(S(kHome))}},
    {254, "Select To End Of File", {C(S(kEnd))}},
    {12, "Page Up", {kPgUp, KP(kPgUp)}},
    {11, "Page Down", {kPgDn, KP(kPgDn)}},
    {36, "Scroll Half Page Down", {C(kPgDn), C(KP(kPgDn)), KP('*')}},
    {35, "Scroll Half Page Up", {C(kPgUp), C(KP(kPgUp)), KP('/')}},
    {26, "Scroll Line Up", {A(kUp)}},
    {25, "Scroll Line Down", {A(kDown)}},
    {124, "Scroll Left", {A(kLeft)}},
    {123, "Scroll Right", {A(kRight)}},
    {18, "Top Of File", {C(kHome), C(KP(kHome))}},
    {21, "Bottom Of File", {C(kEnd), C(KP(kEnd))}},
    {17, "Beginning Of Line", {kHome}},
    {19, "Top Of Window", {KP(kHome)}},
    {20, "End Of Line", {kEnd}},
    {22, "Bottom Of Window", {KP(kEnd)}},
    {7, "Cursor Up", {kUp, KP(kUp)}},
    {8, "Cursor Down", {kDown, KP(kDown)}},
    {9, "Cursor Left", {kLeft, KP(kLeft)}},
    {10, "Cursor Right", {kRight, KP(kRight)}},
    {13, "Word Left", {C(kLeft)}},
    {14, "Word Right", {C(kRight)}},
    {158, "Function Up", {KP('-')}},
    {159, "Function Down", {KP('+')}},
    {131, "Select Block", {C('-')}},
    {132, "Select Match", {A('=')}},
    {38, "Paren Left", {C('9')}},
    {37, "Paren Right", {C('0')}},
    {39, "Block Up", {C(S('['))}},
    {40, "Block Down", {C(S(']'))}},
    {149, "End Of Selection", {C(A(']'))}},
    {160, "Beginning Of Selection", {C(A('['))}},
    {107, "Go Back Toggle", {A('M')}},
    {43, "Go Back", {A(',')}},
    {106, "Go Forward", {A('.')}},
    {309, "Repeat Typing", {C('\\')}},
    {56, "New", {C('N')}},
    {57, "Open...", {C('O')}},
    {58, "Close", {C('W')}},
    {117, "Close All", {C(S('W'))}},
    {104, "Next File...", {C(S('N'))}},
    {59, "Save", {C('S')}},
    {89, "Save All", {C('A')}},
    {60, "Save As...", {C(S('S'))}},
    {142, "Revert", {C(S('O'))}},
    {329, "Activate Symbol Window", {A('L')}},
    {100, "Renumber...", {C('R')}},
    {62, "Search...", {C('F')}},
    {125, "Search Files...", {C(S('F'))}},
    {295, "Look Up References...", {C('/')}},
    {63, "Replace...", {C('H')}},
    {126, "Replace Files...", {C(S('H'))}},
    {84, "Jump To Link", {C('L')}},
    {86, "Jump To Definition", {C('='), C(kDoubleLClick)}},
    {23, "Toggle Insert Mode", {kIns}},
    {108, "Mark...", {C('M')}},
    {85, "Selection History...", {C(S('M'))}},
    {82, "Symbol Info...", {A('/'), C(Select(kRClick))}},
    {417, "Last Window", {C(kTab), C(S(kTab))}},
    {69, "Document Options...", {A('T')}},
    {347, "Project-Wide Rename...", {C('\'')}},
    {411, "Complete Symbol", {C('E')}},
    {74, "New Project...", {A(S('N'))}},
    {75, "Open Project...", {A(S('P'))}},
    {76, "Close Project", {A(S('W'))}},
    {78, "Add File...", {A(S('A'))}},
    {79, "Remove File...", {A(S('R'))}},
    {116, "Synchronize Files...", {A(S('S'))}},
    {4, "Backspace", {kBackSpace, S(kBackSpace)}},
    {15, "Delete Character", {kDel, KP(kDel)}},
    {102, "Copy Line", {C('K')}},
    {255, "Copy Line Right", {C(S('K'))}},
    {101, "Paste Line", {C('P')}},
    {16, "Cut Line", {C('U')}},
    {94, "Insert Line", {C('I')}},
    {30, "Cut Line Right", {C(';')}},
    {28, "Cut Word", {C(',')}},
    {95, "Insert Line Before Next", {C(kSpace)}},
    {96, "Join Lines", {C('J')}},
    {137, "Insert New Line", {C(kEnter)}},
    {344, "Cut To Clip...", {C(S('X'))}},
    {103, "Copy To Clip...", {C(kDel)}},
    {53, "Paste From Clip...", {C(kIns)}},
    {109, "Redraw Screen", {C(A(kSpace))}},
    {134, "Select To", {S(kLClick)}},
    {151, "Make Column Selection", {A(kLClick)}},
    {3, "Enter", {kEnter, kEnter, KP(kEnter)}},
    {2, "Cancel", {kEsc}},
    {5, "Tab", {kTab}},
    {6, "Back Tab", {S(kTab)}},
    {31, "", {kLClick, kDoubleLClick}},  // the document window's own click handling
};

// "Codalith Classic Keys".
constexpr KeyLayoutEntry kClassicLayout[] = {
    {11, "Page Down", {C('C'), kPgDn, KP(kPgDn)}},
    {12, "Page Up", {C('R'), kPgUp, KP(kPgUp)}},
    {36, "Scroll Half Page Down", {C('N'), KP('*')}},
    {35, "Scroll Half Page Up", {C('U'), KP('/')}},
    {25, "Scroll Line Down", {C('Z')}},
    {26, "Scroll Line Up", {C('W')}},
    {18, "Top Of File", {C(kHome), C(KP(kHome))}},
    {21, "Bottom Of File", {C(kEnd), C(KP(kEnd))}},
    {124, "Scroll Left", {C(kLeft)}},
    {123, "Scroll Right", {C(kRight)}},
    {17, "Beginning Of Line", {kHome, C('[')}},
    {19, "Top Of Window", {KP(kHome)}},
    {20, "End Of Line", {kEnd, C(']')}},
    {22, "Bottom Of Window", {KP(kEnd)}},
    {7, "Cursor Up", {C('E'), kUp, KP(kUp)}},
    {8, "Cursor Down", {C('X'), kDown, KP(kDown)}},
    {9, "Cursor Left", {C('S'), kLeft, KP(kLeft)}},
    {10, "Cursor Right", {C('D'), kRight, KP(kRight)}},
    {13, "Word Left", {C('A')}},
    {14, "Word Right", {C('F')}},
    {107, "Go Back Toggle", {C('L')}},
    {43, "Go Back", {C('B')}},
    {106, "Go Forward", {C('V')}},
    {46, "Go To Next Link", {A('T'), A(kRight), S(F(9))}},
    {158, "Function Up", {KP('-')}},
    {159, "Function Down", {KP('+')}},
    {145, "Select Char Left", {S(kLeft)}},
    {146, "Select Char Right", {S(kRight)}},
    {313, "Select Word Left", {C(S(kLeft))}},
    {314, "Select Word Right", {C(S(kRight))}},
    {147, "Select Line Up", {S(kUp)}},
    {148, "Select Line Down", {S(kDown)}},
    {131, "Select Block", {C('-'), S(F(3))}},
    {132, "Select Match", {C('='), S(F(4))}},
    {38, "Paren Left", {C('9')}},
    {37, "Paren Right", {C('0')}},
    {39, "Block Up", {C(S('['))}},
    {40, "Block Down", {C(S(']'))}},
    {129, "Select Sentence", {C('.'), S(F(7))}},
    {149, "End Of Selection", {C(A(']'))}},
    {160, "Beginning Of Selection", {C(A('['))}},
    {405, "Go To Previous Link", {A(kLeft)}},
    {253, "Select To Top Of File", {C(S(kHome))}},
    {254, "Select To End Of File", {C(S(kEnd))}},
    {27, "Activate Menu Bar", {A(kBackSpace), kAltAlone}},
    {118, "Activate File Menu", {C(A('F'))}},
    {119, "Activate Edit Menu", {C(A('E'))}},
    {120, "Activate Search Menu", {C(A('S'))}},
    {121, "Activate Project Menu", {C(A('P'))}},
    {122, "Activate Window Menu", {C(A('W'))}},
    {284, "Activate Help Menu", {C(A('H'))}},
    {283, "Activate Options Menu", {C(A('O'))}},
    {343, "Activate View Menu", {C(A('V'))}},
    {88, "Redo", {A('Y')}},
    {309, "Repeat Typing", {C('\\')}},
    {56, "New", {A('N')}},
    {57, "Open...", {A('O')}},
    {58, "Close", {A('W')}},
    {117, "Close All", {A(S('W'))}},
    {104, "Next File...", {A('P')}},
    {59, "Save", {A('S')}},
    {89, "Save All", {A('A')}},
    {60, "Save As...", {A(S('S'))}},
    {142, "Revert", {A(S('O'))}},
    {329, "Activate Symbol Window", {A('L')}},
    {100, "Renumber...", {A('R')}},
    {62, "Search...", {A('F')}},
    {125, "Search Files...", {A(S('F'))}},
    {295, "Look Up References...", {C('/')}},
    {347, "Project-Wide Rename...", {C('\'')}},
    {63, "Replace...", {A('H')}},
    {126, "Replace Files...", {A(S('H'))}},
    {66, "Go To Line...", {A('G'), F(5)}},
    {84, "Jump To Link", {A(kUp)}},
    {24, "Exit", {A('Q'), A(F(4))}},
    {86, "Jump To Definition", {A('='), C(kDoubleLClick)}},
    {23, "Toggle Insert Mode", {A(kIns)}},
    {108, "Mark...", {C('M')}},
    {85, "Selection History...", {A('M')}},
    {82, "Symbol Info...", {A('/'), C(Select(kRClick))}},
    {411, "Complete Symbol", {C('Q')}},
    {75, "Open Project...", {A(S('P'))}},
    {78, "Add File...", {A(S('A'))}},
    {79, "Remove File...", {A(S('R'))}},
    {116, "Synchronize Files...", {A(S('U'))}},
    {87, "Undo", {A('U')}},
    {90, "Cut", {A('X')}},
    {91, "Copy", {A('C'), kLRClick}},
    {102, "Copy Line", {C('K')}},
    {255, "Copy Line Right", {C(S('K'))}},
    {92, "Paste", {A('V'), kIns, KP(kIns)}},
    {101, "Paste Line", {C('P')}},
    {16, "Cut Line", {C('Y')}},
    {30, "Cut Line Right", {C('H')}},
    {28, "Cut Word", {C('T')}},
    {94, "Insert Line", {C('I')}},
    {95, "Insert Line Before Next", {C('O')}},
    {15, "Delete Character", {C('G'), kDel, KP(kDel)}},
    {96, "Join Lines", {C('J')}},
    {137, "Insert New Line", {C(kEnter)}},
    {103, "Copy To Clip...", {C(kDel)}},
    {53, "Paste From Clip...", {C(kIns)}},
    {417, "Last Window", {C(kTab), C(S(kTab))}},
    {33, "Help...", {F(1)}},
    {152, "Select Next Window", {F(2), A(F(2)), C(F(6)), C(kSpace)}},
    {150, "Search Backward", {F(3)}},
    {42, "Search Forward", {F(4)}},
    {41, "Tile Two Windows", {F(6)}},
    {61, "Browse Global Symbols...", {F(7)}},
    {105, "Browse Local File Symbols...", {F(8)}},
    {97, "Indent Left", {F(9)}},
    {98, "Indent Right", {F(10)}},
    {110, "New Window", {A(F(5))}},
    {153, "Close Window", {A(F(6)), C(F(4)), C(F(4))}},
    {155, "Zoom Window", {A(F(10)), A(kSpace)}},
    {44, "Select All", {S(F(1))}},
    {133, "Select Function or Symbol", {S(F(2))}},
    {128, "Select Word", {S(F(5)), C(Select(kLClick))}},
    {130, "Select Line", {S(F(6))}},
    {361, "Select Page Down", {S(kPgDn), S(KP(kPgDn))}},
    {362, "Select Page Up", {S(kPgUp), S(KP(kPgUp))}},
    {47, "Go To First Link", {S(F(8))}},
    {54, "Show File Status", {S(F(10))}},
    {310, "Start Recording", {C(F(1))}},
    {311, "Stop Recording", {C(F(2))}},
    {312, "Play Recording", {C(F(3))}},
    {109, "Redraw Screen", {C(A(kSpace))}},
    {134, "Select To", {S(kLClick)}},
    {151, "Make Column Selection", {A(kLClick)}},
    {4, "Backspace", {kBackSpace, S(kBackSpace)}},
    {3, "Enter", {kEnter, kEnter, KP(kEnter)}},
    {2, "Cancel", {kEsc}},
    {5, "Tab", {kTab}},
    {6, "Back Tab", {S(kTab)}},
    {31, "", {kLClick, kDoubleLClick}},  // the document window's own click handling
};

}  // namespace

// Hands out a layout's table as a pointer with its entry count from std::size, so callers walk the
// entries in table order, where the first pair for a key wins. The arrays are namespace-scope
// constexpr objects with static storage, so the pointer stays valid for the whole run.
KeyLayoutEntries DefaultKeyLayoutEntries(int layout) {
  switch (layout) {
    // kStandardKeyLayout is the number App's constructor passes to keys.ResetKeys before any
    // configuration is read.
    case kStandardKeyLayout:
      return {kStandardLayout, std::size(kStandardLayout)};
    case kClassicKeyLayout:
      return {kClassicLayout, std::size(kClassicLayout)};
    // Any other layout number gets a value-initialised KeyLayoutEntries with no table chosen.
    default:
      return {};
  }
}

}  // namespace codalith
