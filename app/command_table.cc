// The built-in command table: 422 rows of constant data, row number = command number.
//
// Invariants (checked at compile time below, and by tests/app/command_table_test.cc):
//   1. every row is written at most once, by its explicit number;
//   2. exactly 158 rows are macro-language rows (window kind 1, hidden);
//   3. besides the macro rows, only rows 32, 114 and 136 are hidden;
//   4. among the rows of window kind 0, no two names are equal once trailing dots are dropped
//      and case is ignored, so resolving a name never shadows a command.
//
// Rows not written are empty: no name, no handler, masks 0, window kind 0. A row written
// without a handler is one whose feature is not built yet: it runs the "Command not
// implemented." handler, says so and can be found by name. Only rows 2, 27, 320, 321 and 348
// have no handler at all: the key layer or a tool window acts on them itself. The trailing
// comment of a general row names the group of rows that share one handler, which tells its
// rows apart by the command number.

#include "app/command_table.h"

#include <array>
#include <cassert>

#include "app/command_handlers.h"
#include "app/command_recorder.h"
#include "app/custom_commands_dialog.h"
#include "app/key_assignments.h"
#include "app/key_lists.h"
#include "app/option_dialogs.h"
#include "base/command_context.h"
#include "editor/document_options_dialog.h"
#include "editor/editing_commands.h"
#include "editor/file_commands.h"
#include "editor/file_manage_commands.h"
#include "editor/jump_history.h"
#include "editor/language_options_dialog.h"
#include "editor/link_commands.h"
#include "editor/mark_dialogs.h"
#include "editor/mouse_actions.h"
#include "editor/multi_file_commands.h"
#include "editor/print_job.h"
#include "editor/result_edits.h"
#include "editor/search_commands.h"
#include "editor/status_position.h"
#include "editor/symbol_navigation.h"
#include "editor/syntax_color_dialog.h"
#include "editor/window_commands.h"
#include "editor/workspace_file.h"
#include "macro/macro_commands.h"
#include "project/lookup_commands.h"
#include "project/project_commands.h"
#include "project/reference_commands.h"

namespace codalith {
namespace {

// A disable mask and a require mask (see IsCommandEnabled): disabled when any disable flag
// is set; when the require mask is non-zero, enabled only if one of its flags is set.
struct Masks {
  uint32_t disable;
  uint32_t require;
};

constexpr uint32_t kLow = kContextLowMemory;

constexpr Masks kNoMasks{0, 0};
constexpr Masks kNeedsFile{0, kContextFile};
constexpr Masks kNeedsAnyFile{0, kContextFile | kContextClipboardCurrent};
constexpr Masks kNeedsProject{0, kContextProjectOpen};
constexpr Masks kNeedsOtherWindow{0, kContextSeveralWindows};
constexpr Masks kUnlessNoFile{kContextNoFile, 0};
constexpr Masks kUnlessLow{kLow, 0};
constexpr Masks kFileUnlessLow{kLow, kContextFile};
constexpr Masks kAnyFileUnlessLow{kLow, kContextFile | kContextClipboardCurrent};
constexpr Masks kProjectUnlessLow{kLow, kContextProjectOpen};
constexpr Masks kUndoUnlessLow{kLow, kContextCanUndo};
constexpr Masks kSelectionUnlessLow{kLow, kContextSelection};
constexpr Masks kRedoUnlessLow{kLow, kContextCanRedo};
constexpr Masks kOtherWindowUnlessLow{kLow, kContextSeveralWindows};
constexpr Masks kRecordingUnlessLow{kLow, kContextRecording};
constexpr Masks kPlaybackUnlessLow{kLow, kContextRecordingExists};
constexpr Masks kClipboardTextToFile{kLow | kContextNoFile, kContextClipboardHasText};
constexpr Masks kUnlessReadOnlyOrLow{kLow | kContextProjectReadOnly, 0};
constexpr Masks kWritableProjectUnlessLow{kLow | kContextProjectReadOnly, kContextProjectOpen};
constexpr Masks kWritableProjectOutsideClipboard{
    kLow | kContextProjectReadOnly | kContextClipboardCurrent, kContextProjectOpen};
constexpr Masks kUnlinkedOtherWindow{kLow | kContextWindowsLinked, kContextSeveralWindows};
constexpr Masks kNotRecordingUnlessLow{kLow | kContextRecording, 0};

constexpr WindowKind kToolWindow = WindowKind::ToolWindow;
constexpr WindowKind kProjectWindow = WindowKind::ProjectWindow;
constexpr WindowKind kClipWindow = WindowKind::ClipWindow;
constexpr WindowKind kSymbolWindow = WindowKind::SymbolWindow;
constexpr WindowKind kContextWindow = WindowKind::ContextWindow;

// A general command (window kind 0).
constexpr CommandRow Cmd(Masks masks, const char* name, const char* description,
                         CommandHandler handler = HandleNotImplemented) {
  CommandRow row;
  row.disableMask = masks.disable;
  row.requireMask = masks.require;
  row.name = name;
  row.description = description;
  row.handler = handler;
  return row;
}

// A command of a tool window's own menu or of one particular tool window.
constexpr CommandRow Tool(WindowKind kind, Masks masks, const char* name, const char* description,
                          CommandHandler handler = HandleNotImplemented) {
  CommandRow row = Cmd(masks, name, description, handler);
  row.windowKind = kind;
  return row;
}

// An unnamed, hidden base row: user commands (and open files) borrow its fields.
constexpr CommandRow Base(Masks masks, const char* description, CommandHandler handler) {
  CommandRow row = Cmd(masks, "", description, handler);
  row.hidden = true;
  return row;
}

// A macro-language function, keyword or operator; the signature has one letter per argument.
// The macro interpreter supplies the behaviour of these rows.
constexpr CommandRow Fn(const char* name, const char* signature = "") {
  CommandRow row;
  row.name = name;
  row.windowKind = WindowKind::MacroFunction;
  row.hidden = true;
  row.signature = signature;
  return row;
}

// A macro row without an action: calling it ends the macro with
// "Macro procedure not implemented.".
constexpr CommandRow NoAction() {
  return Fn("");
}

// A macro row kept free in the macro block; it has no name, so no macro can reach it, and it
// behaves as NoAction if ever called by number.
constexpr CommandRow Reserved() {
  return Fn("");
}

// Deliberately not constexpr: reaching it while the table is built at compile time stops the
// build, which is how a row number written twice (or out of range) is caught.
void RowWrittenTwiceOrOutOfRange() {}

struct TableBuilder {
  std::array<CommandRow, kBuiltinCommandCount> rows{};
  std::array<bool, kBuiltinCommandCount> written{};

  constexpr void Put(CommandNumber number, const CommandRow& row) {
    if (number >= kBuiltinCommandCount || written[number]) {
      RowWrittenTwiceOrOutOfRange();
      return;
    }
    written[number] = true;
    rows[number] = row;
  }
};

// clang-format off
constexpr void PutGeneralRows(TableBuilder& t) {
  // Rows 0 and 31 stay empty. Row 140, empty in the first table, holds Apply Result Edits.
  t.Put(1, Cmd(kUnlessLow, "Open Last", "Opens the file that was closed last.", HandleOpenLast));
  t.Put(2, Cmd(kNoMasks, "Cancel", "Cancels the current operation or mode.", nullptr));
  t.Put(3, Cmd(kFileUnlessLow, "Enter", "Starts a new line at the cursor.", HandleTypingCommand));  // typing
  t.Put(4, Cmd(kFileUnlessLow, "Backspace", "Deletes the character before the cursor or the selection.", HandleTypingCommand));  // typing
  t.Put(5, Cmd(kFileUnlessLow, "Tab", "Inserts a tab or indents the selected lines.", HandleTypingCommand));  // typing
  t.Put(6, Cmd(kFileUnlessLow, "Back Tab", "Moves back one tab stop or outdents the selected lines.", HandleTypingCommand));  // typing
  t.Put(7, Cmd(kNeedsFile, "Cursor Up", "Moves the cursor up one line.", HandleCursorCommand));  // cursor movement and selection
  t.Put(8, Cmd(kNeedsFile, "Cursor Down", "Moves the cursor down one line.", HandleCursorCommand));  // cursor movement and selection
  t.Put(9, Cmd(kNeedsFile, "Cursor Left", "Moves the cursor left one character.", HandleCursorCommand));  // cursor movement and selection
  t.Put(10, Cmd(kNeedsFile, "Cursor Right", "Moves the cursor right one character.", HandleCursorCommand));  // cursor movement and selection
  t.Put(11, Cmd(kUnlessNoFile, "Page Down", "Scrolls down one window.", HandleScrollCommand));  // scrolling
  t.Put(12, Cmd(kUnlessNoFile, "Page Up", "Scrolls up one window.", HandleScrollCommand));  // scrolling
  t.Put(13, Cmd(kNeedsFile, "Word Left", "Moves the cursor to the start of the previous word.", HandleCursorCommand));  // cursor movement and selection
  t.Put(14, Cmd(kNeedsFile, "Word Right", "Moves the cursor to the start of the next word.", HandleCursorCommand));  // cursor movement and selection
  t.Put(15, Cmd(kFileUnlessLow, "Delete Character", "Deletes the character at the cursor or the selection.", HandleTypingCommand));  // typing
  t.Put(16, Cmd(kFileUnlessLow, "Cut Line", "Cuts the current line to the clipboard.", HandleLineEditing));  // line editing
  t.Put(17, Cmd(kNeedsFile, "Beginning Of Line", "Moves the cursor to the beginning of the line.", HandleCursorCommand));  // cursor movement and selection
  t.Put(18, Cmd(kUnlessNoFile, "Top Of File", "Moves the cursor to the beginning of the file.", HandleCursorCommand));  // cursor movement and selection
  t.Put(19, Cmd(kNeedsFile, "Top Of Window", "Moves the cursor to the first line in the window.", HandleCursorCommand));  // cursor movement and selection
  t.Put(20, Cmd(kNeedsFile, "End Of Line", "Moves the cursor to the end of the line.", HandleCursorCommand));  // cursor movement and selection
  t.Put(21, Cmd(kUnlessNoFile, "Bottom Of File", "Moves the cursor to the end of the file.", HandleCursorCommand));  // cursor movement and selection
  t.Put(22, Cmd(kNeedsFile, "Bottom Of Window", "Moves the cursor to the last line in the window.", HandleCursorCommand));  // cursor movement and selection
  t.Put(23, Cmd(kNeedsFile, "Toggle Insert Mode", "Switches between insert and overstrike mode.", HandleLineEditing));  // line editing
  t.Put(24, Cmd(kNoMasks, "Exit", "Quits Codalith.", HandleExit));
  t.Put(25, Cmd(kUnlessNoFile, "Scroll Line Down", "Scrolls the window down one line.", HandleScrollCommand));  // scrolling
  t.Put(26, Cmd(kUnlessNoFile, "Scroll Line Up", "Scrolls the window up one line.", HandleScrollCommand));  // scrolling
  t.Put(27, Cmd(kNoMasks, "Activate Menu Bar", "Moves the keyboard focus to the menu bar.", nullptr));  // key layer
  t.Put(28, Cmd(kFileUnlessLow, "Cut Word", "Cuts to the start of the next word.", HandleLineEditing));  // line editing
  t.Put(29, Cmd(kFileUnlessLow, "Cut Line Left", "Cuts from the beginning of the line to the cursor.", HandleLineEditing));  // line editing
  t.Put(30, Cmd(kFileUnlessLow, "Cut Line Right", "Cuts from the cursor to the end of the line.", HandleLineEditing));  // line editing
  t.Put(32, Base(kNoMasks, "Custom Command or Editor Macro.", HandleRunByName));  // run by name
  t.Put(33, Cmd(kUnlessLow, "Help...", "Shows the help contents."));  // help
  t.Put(34, Cmd(kUnlessLow, "Rename...", "Renames the current file.", HandleRename));
  t.Put(35, Cmd(kUnlessNoFile, "Scroll Half Page Up", "Scrolls the window up half a page.", HandleScrollCommand));  // scrolling
  t.Put(36, Cmd(kUnlessNoFile, "Scroll Half Page Down", "Scrolls the window down half a page.", HandleScrollCommand));  // scrolling
  t.Put(37, Cmd(kNeedsFile, "Paren Right", "Moves the cursor to the matching right parenthesis.", HandleCursorCommand));  // matching parenthesis
  t.Put(38, Cmd(kNeedsFile, "Paren Left", "Moves the cursor to the matching left parenthesis.", HandleCursorCommand));  // matching parenthesis
  t.Put(39, Cmd(kNeedsFile, "Block Up", "Moves the cursor to the matching left brace.", HandleCursorCommand));  // matching brace
  t.Put(40, Cmd(kNeedsFile, "Block Down", "Moves the cursor to the matching right brace.", HandleCursorCommand));  // matching brace
  t.Put(41, Cmd(kOtherWindowUnlessLow, "Tile Two Windows", "Tiles the current window with the window used before it.", HandleTileWindows));  // tile one or two windows
  t.Put(42, Cmd(kFileUnlessLow, "Search Forward", "Searches forward for the current pattern.", HandleSearchAgain));  // search forward or backward
  t.Put(43, Cmd(kFileUnlessLow, "Go Back", "Returns to the previous position in the jump history.", HandleJumpHistory));  // jump history
  t.Put(44, Cmd(kFileUnlessLow, "Select All", "Selects the whole file.", HandleCursorCommand));  // cursor movement and selection
  t.Put(45, Cmd(kFileUnlessLow, "Parse Source Links...", "Turns the lines of a file into links to source positions.", HandleParseSourceLinks));
  t.Put(46, Cmd(kFileUnlessLow, "Go To Next Link", "Jumps to the position of the next source link.", HandleLinkWalk));  // links
  t.Put(47, Cmd(kFileUnlessLow, "Go To First Link", "Jumps to the position of the first source link.", HandleLinkWalk));  // links
  t.Put(48, Cmd(kNeedsFile, "", "", HandleNotImplemented));  // placeholder
  t.Put(49, Cmd(kNeedsFile, "", "", HandleNotImplemented));  // placeholder
  t.Put(50, Cmd(kNeedsFile, "Blank Line Up", "Moves the cursor to the previous blank line.", HandleCursorCommand));  // cursor movement and selection
  t.Put(51, Cmd(kNeedsFile, "Blank Line Down", "Moves the cursor to the next blank line.", HandleCursorCommand));  // cursor movement and selection
  t.Put(52, Cmd(kFileUnlessLow, "Toggle Extend Mode", "Switches extend mode on or off.", HandleToggleExtendMode));  // cursor movement and selection
  t.Put(53, Cmd(kFileUnlessLow, "Paste From Clip...", "Pastes the contents of a named clip."));  // named clips
  t.Put(54, Cmd(kNeedsFile, "Show File Status", "Shows the line count and size of the current file.",
                HandleShowFileStatus));
  t.Put(55, Cmd(kUnlessLow, "Custom Commands...", "Adds, changes and runs custom commands.",
                HandleCustomCommands));
  t.Put(56, Cmd(kUnlessLow, "New", "Creates a new file.", HandleNewFile));
  t.Put(57, Cmd(kUnlessLow, "Open...", "Opens a file.", HandleOpenFile));  // opening
  t.Put(58, Cmd(kNeedsAnyFile, "Close", "Closes the current file.", HandleCloseFile));
  t.Put(59, Cmd(kNeedsFile, "Save", "Saves the current file.", HandleSaveFile));
  t.Put(60, Cmd(kNeedsFile, "Save As...", "Saves the current file under a new name.", HandleSaveFile));
  t.Put(61, Cmd(kProjectUnlessLow, "Browse Global Symbols...", "Lists the symbols of the current project.", HandleBrowseSymbols));  // symbol browsers
  t.Put(62, Cmd(kFileUnlessLow, "Search...", "Searches for text or a regular expression.", HandleSearchDialog));
  t.Put(63, Cmd(kFileUnlessLow, "Replace...", "Replaces text in the current file.", HandleReplaceDialog));
  t.Put(64, Cmd(kNoMasks, "About Codalith...", "Shows the program's version and copyright."));  // about
  t.Put(65, Cmd(kUnlessLow, "Help Mode", "Shows help for the next command chosen."));
  t.Put(66, Cmd(kFileUnlessLow, "Go To Line...", "Moves the cursor to a line number.", HandleGoToLine));
  t.Put(67, Cmd(kUnlessReadOnlyOrLow, "Project Options...", "Changes the options of the current project.", HandleProjectOptions));
  t.Put(68, Cmd(kFileUnlessLow, "Select Paragraph", "Selects whole paragraphs.", HandleCursorCommand));  // cursor movement and selection
  t.Put(69, Cmd(kUnlessLow, "Document Options...", "Changes the options of the document types.", HandleDocumentOptions));
  t.Put(70, Cmd(kUnlessLow, "Page Setup...", "Changes the page layout for printing.", HandlePageSetup));
  t.Put(71, Cmd(kUnlessLow, "General Options...", "Changes the general program options.", HandleGeneralOptions));
  t.Put(72, Cmd(kUnlessLow, "Key Assignments...", "Assigns commands to keys.", HandleKeyAssignments));
  t.Put(73, Cmd(kUnlessLow, "Menu Assignments...", "Assigns commands to menus."));
  t.Put(74, Cmd(kUnlessLow, "New Project...", "Creates a new project.", HandleNewProject));
  t.Put(75, Cmd(kUnlessLow, "Open Project...", "Opens a project.", HandleOpenProject));
  t.Put(76, Cmd(kNeedsProject, "Close Project", "Closes the current project.", HandleCloseProject));
  t.Put(77, Cmd(kUnlessLow, "Remove Project...", "Deletes a project.", HandleRemoveProject));
  t.Put(78, Cmd(kWritableProjectOutsideClipboard, "Add File...", "Adds files to the current project.", HandleAddFile));
  t.Put(79, Cmd(kWritableProjectOutsideClipboard, "Remove File...", "Removes files from the current project.", HandleRemoveFile));
  t.Put(80, Cmd(kFileUnlessLow, "Reform Paragraph", "Reflows the paragraph to the right margin.", HandleReformParagraph));
  t.Put(81, Cmd(kProjectUnlessLow, "Project Report...", "Writes a report of the current project's files and symbols.", HandleProjectReport));
  t.Put(82, Cmd(kFileUnlessLow, "Symbol Info...", "Shows the declaration of the symbol at the cursor.", HandleSymbolInfo));
  t.Put(83, Cmd(kWritableProjectUnlessLow, "Add File List...", "Adds the files named in a list file to the current project.", HandleAddFileList));
  t.Put(84, Cmd(kFileUnlessLow, "Jump To Link", "Jumps to the target of the source link on the current line.", HandleJumpToLink));
  t.Put(85, Cmd(kFileUnlessLow, "Selection History...", "Lists the recent selection positions.", HandleSelectionHistory));  // marks and selection history
  t.Put(86, Cmd(kFileUnlessLow, "Jump To Definition", "Jumps to the definition of the symbol at the cursor.", HandleJumpToDefinition));
  t.Put(87, Cmd(kUndoUnlessLow, "Undo", "Undoes the last edit.", HandleUndo));  // undo
  t.Put(88, Cmd(kRedoUnlessLow, "Redo", "Redoes the last undone edit.", HandleRedo));  // redo
  t.Put(89, Cmd(kNeedsFile, "Save All", "Saves all modified files.", HandleSaveAll));  // save all
  t.Put(90, Cmd(kSelectionUnlessLow, "Cut", "Cuts the selection to the clipboard.", HandleClipboardCommand));
  t.Put(91, Cmd(kSelectionUnlessLow, "Copy", "Copies the selection to the clipboard.", HandleClipboardCommand));
  t.Put(92, Cmd(kClipboardTextToFile, "Paste", "Inserts the clipboard contents at the cursor.", HandleClipboardCommand));
  t.Put(93, Cmd(kFileUnlessLow, "Cut Word Left", "Cuts from the start of the previous word to the cursor.", HandleLineEditing));  // line editing
  t.Put(94, Cmd(kFileUnlessLow, "Insert Line", "Inserts a new line above the current line.", HandleLineEditing));  // line editing
  t.Put(95, Cmd(kFileUnlessLow, "Insert Line Before Next", "Inserts a new line below the current line.", HandleLineEditing));  // line editing
  t.Put(96, Cmd(kFileUnlessLow, "Join Lines", "Joins the current line with the next line.", HandleJoinLines));
  t.Put(97, Cmd(kFileUnlessLow, "Indent Left", "Moves the selected lines left one tab stop.", HandleIndent));  // indent
  t.Put(98, Cmd(kFileUnlessLow, "Indent Right", "Moves the selected lines right one tab stop.", HandleIndent));  // indent
  t.Put(99, Cmd(kFileUnlessLow, "Run Macro", "Runs the editor macro statements at the cursor.", HandleRunMacro));
  t.Put(100, Cmd(kFileUnlessLow, "Renumber...", "Renumbers the selected lines.", HandleRenumber));
  t.Put(101, Cmd(kFileUnlessLow, "Paste Line", "Pastes the clipboard contents above the current line.", HandleLineEditing));  // line editing
  t.Put(102, Cmd(kFileUnlessLow, "Copy Line", "Copies the current line to the clipboard.", HandleLineEditing));  // line editing
  t.Put(103, Cmd(kSelectionUnlessLow, "Copy To Clip...", "Copies the selection to a named clip."));  // named clips
  t.Put(104, Cmd(kFileUnlessLow, "Next File...", "Closes the current file and opens another.", HandleNextFile));
  t.Put(105, Cmd(kFileUnlessLow, "Browse Local File Symbols...", "Lists the symbols of the current file.", HandleBrowseSymbols));  // symbol browsers
  t.Put(106, Cmd(kFileUnlessLow, "Go Forward", "Returns to the next position in the jump history.", HandleJumpHistory));  // jump history
  t.Put(107, Cmd(kFileUnlessLow, "Go Back Toggle", "Alternates between the last two positions in the jump history.", HandleJumpHistory));  // jump history
  t.Put(108, Cmd(kFileUnlessLow, "Mark...", "Sets, removes or goes to bookmarks.", HandleMarkDialog));  // marks and selection history
  t.Put(109, Cmd(kNoMasks, "Redraw Screen", "Redraws all windows.", HandleRedrawScreen));
  t.Put(110, Cmd(kAnyFileUnlessLow, "New Window", "Opens another window on the current file.", HandleNewWindow));
  t.Put(111, Cmd(kUnlinkedOtherWindow, "Link Window...", "Links the current window's scrolling to another window.", HandleLinkWindow));
  t.Put(112, Cmd(kUnlessLow, "Show Clipboard", "Shows the clipboard in a window.", HandleShowClipboard));
  t.Put(113, Cmd(kNeedsOtherWindow, "Select Previous Window", "Activates the previous window.", HandleSelectNextWindow));
  t.Put(114, Base(kNoMasks, "Views a file in a window.", HandleNotImplemented));
  t.Put(115, Cmd(kNoMasks, "Save Workspace...", "Saves the open files and windows as a workspace.",
                HandleSaveWorkspace));
  t.Put(116, Cmd(kWritableProjectUnlessLow, "Synchronize Files...", "Updates the project's symbols from its changed files.", HandleSynchronizeFiles));  // synchronize
  t.Put(117, Cmd(kNeedsAnyFile, "Close All", "Closes all files.", HandleCloseAll));
  t.Put(118, Cmd(kNoMasks, "Activate File Menu", "Opens the File menu."));  // menu activation
  t.Put(119, Cmd(kNoMasks, "Activate Edit Menu", "Opens the Edit menu."));  // menu activation
  t.Put(120, Cmd(kNoMasks, "Activate Search Menu", "Opens the Search menu."));  // menu activation
  t.Put(121, Cmd(kNoMasks, "Activate Project Menu", "Opens the Project menu."));  // menu activation
  t.Put(122, Cmd(kNoMasks, "Activate Window Menu", "Opens the Window menu."));  // menu activation
  t.Put(123, Cmd(kUnlessNoFile, "Scroll Right", "Scrolls the window to the right.", HandleScrollCommand));  // scrolling
  t.Put(124, Cmd(kUnlessNoFile, "Scroll Left", "Scrolls the window to the left.", HandleScrollCommand));  // scrolling
  t.Put(125, Cmd(kUnlessLow, "Search Files...", "Searches for text in many files.", HandleSearchFiles));
  t.Put(126, Cmd(kUnlessLow, "Replace Files...", "Replaces text in many files.", HandleReplaceFiles));
  t.Put(127, Cmd(kFileUnlessLow, "Cut Selection or Paste", "Cuts the selection, or pastes when nothing is selected.", HandleLineEditing));  // line editing
  t.Put(128, Cmd(kFileUnlessLow, "Select Word", "Selects the word at the cursor.", HandleCursorCommand));  // cursor movement and selection
  t.Put(129, Cmd(kFileUnlessLow, "Select Sentence", "Selects the sentence at the cursor.", HandleCursorCommand));
  t.Put(130, Cmd(kFileUnlessLow, "Select Line", "Selects the current line.", HandleCursorCommand));  // cursor movement and selection
  t.Put(131, Cmd(kFileUnlessLow, "Select Block", "Selects the innermost enclosing parentheses or braces.", HandleSelectBlock));
  t.Put(132, Cmd(kFileUnlessLow, "Select Match", "Selects up to the matching bracket, quote or preprocessor line.", HandleSelectMatch));
  t.Put(133, Cmd(kFileUnlessLow, "Select Function or Symbol", "Selects the function or symbol at the cursor.", HandleSelectFunctionOrSymbol));
  t.Put(134, Cmd(kFileUnlessLow, "Select To", "Extends the selection to the mouse pointer.", HandleMouseSelectCommand));  // mouse selection
  t.Put(135, Cmd(kWritableProjectUnlessLow, "", "", HandleSynchronizeFiles));  // synchronize; without the dialog
  t.Put(136, Base(kNoMasks, "Runs a command or macro.", HandleRunByName));  // run by name
  t.Put(137, Cmd(kFileUnlessLow, "Insert New Line", "Splits the line at the cursor without moving the cursor.", HandleLineEditing));  // line editing
  t.Put(138, Cmd(kNoMasks, "", ""));  // about; unnamed alias of 64
  t.Put(139, Cmd(kUnlessLow, "Save Configuration...", "Saves the keys, menus and options to a configuration file.", HandleSaveConfiguration));
  t.Put(140, Cmd(kUnlessLow, "Apply Result Edits", "Writes the edited text of search result lines back to their files.", HandleApplyResultEdits));
  t.Put(141, Cmd(kNoMasks, "Exit and Suspend", "Quits Codalith, keeping unsaved changes for the next start.", HandleExitAndSuspend));
  t.Put(142, Cmd(kFileUnlessLow, "Revert", "Discards the changes made since the file was last saved.", HandleRevert));
  t.Put(143, Cmd(kUnlessLow, "Activate System Doc Menu", "Opens the current window's system menu."));  // menu activation
  t.Put(144, Cmd(kUnlessLow, "Create Key List", "Lists the key assignments in a file.", HandleCreateKeyList));  // key and command lists
  t.Put(145, Cmd(kFileUnlessLow, "Select Char Left", "Extends the selection left one character.", HandleCursorCommand));  // selection extension
  t.Put(146, Cmd(kFileUnlessLow, "Select Char Right", "Extends the selection right one character.", HandleCursorCommand));  // selection extension
  t.Put(147, Cmd(kFileUnlessLow, "Select Line Up", "Extends the selection up one line.", HandleCursorCommand));  // selection extension
  t.Put(148, Cmd(kFileUnlessLow, "Select Line Down", "Extends the selection down one line.", HandleCursorCommand));  // selection extension
  t.Put(149, Cmd(kFileUnlessLow, "End Of Selection", "Moves the cursor to the end of the selection.", HandleCursorCommand));  // cursor movement and selection
  t.Put(150, Cmd(kFileUnlessLow, "Search Backward", "Searches backward for the current pattern.", HandleSearchAgain));  // search forward or backward
  t.Put(151, Cmd(kFileUnlessLow, "Make Column Selection", "Starts a column selection at the mouse pointer.", HandleMouseSelectCommand));  // mouse selection
  t.Put(152, Cmd(kNeedsOtherWindow, "Select Next Window", "Activates the next window.", HandleSelectNextWindow));
  t.Put(153, Cmd(kNeedsAnyFile, "Close Window", "Closes the current window.", HandleCloseWindow));
  t.Put(154, Cmd(kFileUnlessLow, "Tile One Window", "Minimizes the other windows so that the current one fills the area.", HandleTileWindows));  // tile one or two windows
  t.Put(155, Cmd(kNeedsAnyFile, "Zoom Window", "Maximizes or restores the current window.", HandleZoomWindow));
  t.Put(157, Cmd(kFileUnlessLow, "Restore Lines", "Restores the changed lines to their saved text.", HandleRestoreLines));
  t.Put(158, Cmd(kFileUnlessLow, "Function Up", "Moves the cursor to the previous function.", HandleFunctionStep));  // function steps
  t.Put(159, Cmd(kFileUnlessLow, "Function Down", "Moves the cursor to the next function.", HandleFunctionStep));  // function steps
  t.Put(160, Cmd(kFileUnlessLow, "Beginning Of Selection", "Moves the cursor to the beginning of the selection.", HandleCursorCommand));  // cursor movement and selection
  t.Put(161, Cmd(kUnlessLow, "", "", HandleNotImplemented));  // placeholder
  t.Put(162, Cmd(kUnlessLow, "", "", HandleNotImplemented));  // placeholder
  t.Put(248, Cmd(kSelectionUnlessLow, "Duplicate", "Inserts a copy of the selection after it.", HandleClipboardCommand));
  t.Put(249, Cmd(kProjectUnlessLow, "", "", HandleNotImplemented));  // placeholder
  t.Put(250, Cmd(kProjectUnlessLow, "Rebuild Corrupt Project...", "Rebuilds the symbol database of a damaged project.", HandleRebuildCorruptProject));
  t.Put(251, Cmd(kFileUnlessLow, "Insert File...", "Inserts the text of a file at the cursor.", HandleInsertFile));
  t.Put(252, Cmd(kSelectionUnlessLow, "Save Selection...", "Saves the selection to a file.", HandleSaveSelection));
  t.Put(253, Cmd(kFileUnlessLow, "Select To Top Of File", "Extends the selection to the beginning of the file.", HandleCursorCommand));  // cursor movement and selection
  t.Put(254, Cmd(kFileUnlessLow, "Select To End Of File", "Extends the selection to the end of the file.", HandleCursorCommand));  // cursor movement and selection
  t.Put(255, Cmd(kFileUnlessLow, "Copy Line Right", "Copies from the cursor to the end of the line.", HandleLineEditing));  // line editing
  t.Put(256, Cmd(kNeedsFile, "Save All Quietly", "Saves all modified files without asking.", HandleSaveAll));  // save all
  t.Put(258, Cmd(kUnlessLow, "Display Options...", "Changes the display options.", HandleDisplayOptions));
  t.Put(263, Cmd(kUnlessLow, "Load Configuration...", "Loads keys, menus and options from a configuration file.", HandleLoadConfiguration));
  t.Put(264, Cmd(kNoMasks, "Link All Windows", "Links or unlinks the scrolling of all windows.", HandleLinkAllWindows));
  t.Put(265, Cmd(kOtherWindowUnlessLow, "Sync File Windows", "Scrolls the other windows on this file to the current line.", HandleSyncFileWindows));
  t.Put(277, Cmd(kNeedsFile, "Search Forward for Selection", "Searches forward for the selected text.", HandleSearchForSelection));  // search for selection
  t.Put(278, Cmd(kNeedsFile, "Search Backward for Selection", "Searches backward for the selected text.", HandleSearchForSelection));  // search for selection
  t.Put(279, Cmd(kNeedsFile, "Load Search String", "Makes the selected text the search pattern.", HandleSearchForSelection));
  t.Put(280, Cmd(kNeedsFile, "Cascade Windows", "Arranges the windows so that they overlap.", HandleArrangeWindows));  // tiling
  t.Put(281, Cmd(kNeedsFile, "Tile Horizontal", "Arranges the windows one above another.", HandleArrangeWindows));  // tiling
  t.Put(282, Cmd(kFileUnlessLow, "Print...", "Prints the current file or selection.", HandlePrint));
  t.Put(283, Cmd(kNoMasks, "Activate Options Menu", "Opens the Options menu."));  // menu activation
  t.Put(284, Cmd(kNoMasks, "Activate Help Menu", "Opens the Help menu."));  // menu activation
  t.Put(285, Cmd(kNoMasks, "Exit Windows", "Quits Codalith and logs off.", HandleEndPlatformSession));  // exit and restart the platform session
  t.Put(286, Cmd(kNoMasks, "Restart Windows", "Quits Codalith and restarts the system.", HandleEndPlatformSession));  // exit and restart the platform session
  t.Put(287, Cmd(kNeedsFile, "Tile Vertical", "Arranges the windows side by side.", HandleArrangeWindows));  // tiling
  t.Put(288, Cmd(kUnlessLow, "SDK Help...", "Looks up the word at the cursor in the SDK help file."));  // help
  t.Put(289, Cmd(kProjectUnlessLow, "Project Window", "Shows or hides the project window."));
  t.Put(290, Cmd(kFileUnlessLow, "Sort Symbol Window", "Switches the symbol window to its next sort order."));  // symbol window
  t.Put(291, Cmd(kFileUnlessLow, "Symbol Window", "Shows or hides the symbol window."));
  t.Put(292, Cmd(kNeedsFile, "Select To End Of Line", "Extends the selection to the end of the line.", HandleCursorCommand));  // selection extension
  t.Put(293, Cmd(kNoMasks, "Delete File...", "Deletes a file from disk.", HandleDeleteFile));
  t.Put(294, Cmd(kUnlessLow, "Browse Files...", "Opens a file chosen from a folder.", HandleBrowseFiles));  // opening
  t.Put(295, Cmd(kProjectUnlessLow, "Look Up References...", "Lists the references to the symbol at the cursor.", HandleLookUpReferences));
  t.Put(307, Cmd(kUndoUnlessLow, "Undo All", "Undoes all edits of the current file.", HandleUndo));  // undo
  t.Put(308, Cmd(kRedoUnlessLow, "Redo All", "Redoes all undone edits of the current file.", HandleRedo));  // redo
  t.Put(309, Cmd(kFileUnlessLow, "Repeat Typing", "Types the last typed text again.",
                 HandleRecorderCommand));
  t.Put(310, Cmd(kNotRecordingUnlessLow, "Start Recording", "Starts recording keystrokes.",
                 HandleRecorderCommand));
  t.Put(311, Cmd(kRecordingUnlessLow, "Stop Recording", "Stops recording keystrokes.",
                 HandleRecorderCommand));
  t.Put(312, Cmd(kPlaybackUnlessLow, "Play Recording", "Plays back the recorded keystrokes.",
                 HandleRecorderCommand));
  t.Put(313, Cmd(kFileUnlessLow, "Select Word Left", "Extends the selection to the start of the previous word.", HandleCursorCommand));  // selection extension
  t.Put(314, Cmd(kFileUnlessLow, "Select Word Right", "Extends the selection to the start of the next word.", HandleCursorCommand));  // selection extension
  t.Put(315, Cmd(kNeedsFile, "Select To Start Of Line", "Extends the selection to the beginning of the line.", HandleCursorCommand));  // selection extension
  t.Put(316, Cmd(kFileUnlessLow, "Sort Symbols By Name", "Sorts the symbol window by name."));  // symbol window
  t.Put(317, Cmd(kFileUnlessLow, "Sort Symbols By Line", "Sorts the symbol window by line."));  // symbol window
  t.Put(318, Cmd(kFileUnlessLow, "Sort Symbols By Type", "Sorts the symbol window by type."));  // symbol window
  t.Put(319, Cmd(kFileUnlessLow, "Horizontal Scroll Bar",
                 "Shows or hides the window's horizontal scroll bar.", HandleHorizontalScrollBar));
  t.Put(320, Cmd(kNoMasks, "Activate Context Menu", "Opens the pop-up menu of the current window.", nullptr));  // key layer
  t.Put(321, Tool(kToolWindow, kNoMasks, "Hide", "Hides the window.", nullptr));  // tool window menus
  t.Put(326, Cmd(kNoMasks, "Tool Bar", "Shows or hides the tool bar."));
  t.Put(327, Cmd(kNoMasks, "Status Bar", "Shows or hides the status bar.", HandleStatusBar));
  t.Put(328, Cmd(kProjectUnlessLow, "Activate Project Window", "Moves the focus to the project window."));
  t.Put(329, Cmd(kFileUnlessLow, "Activate Symbol Window", "Moves the focus to the symbol window."));
  t.Put(330, Cmd(kUnlessLow, "Clip Window", "Shows or hides the clip window."));
  t.Put(331, Cmd(kUnlessLow, "Activate Clip Window", "Moves the focus to the clip window."));  // named clips
  t.Put(332, Tool(kToolWindow, kNoMasks, "Rollup Window", "Rolls the window up to its caption or down again."));
  t.Put(333, Cmd(kUnlessLow, "New Clip...", "Creates a new named clip."));  // clip management
  t.Put(334, Tool(kClipWindow, kNoMasks, "Delete Clip", "Deletes the selected clip."));  // clip window
  t.Put(335, Tool(kClipWindow, kUnlessLow, "Clip Properties...", "Changes the name and key of the selected clip."));  // clip window
  t.Put(336, Cmd(kUnlessLow, "Clip Window Properties...", "Changes the options of the clip window."));  // clip management
  t.Put(337, Tool(kClipWindow, kSelectionUnlessLow, "Cut To Clip", "Cuts the selection to the selected clip."));  // clip window
  t.Put(338, Tool(kClipWindow, kSelectionUnlessLow, "Copy To Clip", "Copies the selection to the selected clip."));  // clip window
  t.Put(339, Tool(kClipWindow, kFileUnlessLow, "Paste From Clip", "Pastes the selected clip at the cursor."));  // clip window
  t.Put(340, Tool(kClipWindow, kUnlessLow, "View Clip", "Opens the selected clip in a window."));  // clip window
  t.Put(341, Cmd(kNoMasks, "Delete All Clips", "Deletes all named clips."));  // clip management
  t.Put(342, Cmd(kUnlessLow, "Open Files...", "Opens files of the current project.", HandleOpenFiles));  // opening
  t.Put(343, Cmd(kNoMasks, "Activate View Menu", "Opens the View menu."));  // menu activation
  t.Put(344, Cmd(kSelectionUnlessLow, "Cut To Clip...", "Cuts the selection to a named clip."));  // named clips
  t.Put(345, Cmd(kUnlessLow, "Change the SDK Help File", "Chooses the help file that SDK Help uses."));
  t.Put(346, Tool(kProjectWindow, kUnlessLow, "Open", "Opens the selected file."));  // project window
  t.Put(347, Cmd(kUnlessLow, "Project-Wide Rename...", "Renames a symbol in all files of the project.", HandleProjectWideRename));
  t.Put(348, Tool(kToolWindow, kUnlessLow, "Change Default To This", "Makes this window's sort order, types and width the default.", nullptr));  // tool window menus
  t.Put(349, Cmd(kUnlessLow, "Context Window", "Shows or hides the context window."));
  t.Put(350, Cmd(kUnlessLow, "Activate Context Window", "Moves the focus to the context window."));
  t.Put(351, Tool(kContextWindow, kUnlessLow, "Font...", "Changes the context window's font."));  // context window
  t.Put(352, Tool(kContextWindow, kUnlessLow, "Jump To Definition", "Jumps to the definition of the symbol shown."));  // context window
  t.Put(353, Tool(kContextWindow, kProjectUnlessLow, "Look Up References...", "Lists the references to the symbol shown."));  // context window
  t.Put(354, Cmd(kNeedsAnyFile, "Split Window", "Splits the current window into two.", HandleSplitWindow));
  t.Put(355, Tool(kContextWindow, kProjectUnlessLow, "Browse Global Symbols...", "Lists the symbols of the current project."));  // context window
  t.Put(356, Tool(kContextWindow, kUnlessLow, "Symbol Info...", "Shows the declaration of the symbol shown."));  // context window
  t.Put(357, Cmd(kUnlessLow, "Activate Global Symbol List", "Lists the project's symbols, starting at the word at the cursor."));
  t.Put(358, Cmd(kUnlessLow, "Lock Context Window", "Keeps the context window from following the cursor."));
  t.Put(359, Tool(kContextWindow, kProjectUnlessLow, "Project-Wide Rename", "Renames the symbol shown in all files of the project."));  // context window
  t.Put(360, Cmd(kUnlessLow, "Context Window Properties...", "Changes the options of the context window."));
  t.Put(361, Cmd(kUnlessNoFile, "Select Page Down", "Extends the selection down one page.", HandleCursorCommand));  // selection extension
  t.Put(362, Cmd(kUnlessNoFile, "Select Page Up", "Extends the selection up one page.", HandleCursorCommand));  // selection extension
  t.Put(363, Tool(kSymbolWindow, kFileUnlessLow, "Select Symbol", "Selects the symbol in its file."));  // symbol window
  t.Put(364, Tool(kSymbolWindow, kFileUnlessLow, "Cut Symbol", "Cuts the symbol's lines to the clipboard."));  // symbol window
  t.Put(365, Tool(kSymbolWindow, kFileUnlessLow, "Copy Symbol", "Copies the symbol's lines to the clipboard."));  // symbol window
  t.Put(366, Tool(kSymbolWindow, kFileUnlessLow, "Paste Symbol", "Pastes the clipboard above the symbol."));  // symbol window
  t.Put(367, Tool(kSymbolWindow, kFileUnlessLow, "Duplicate Symbol", "Inserts a copy of the symbol's lines after it."));  // symbol window
  t.Put(368, Tool(kToolWindow, kUnlessLow, "Search List...", "Searches the list for a regular expression.", HandleNotImplemented));
  t.Put(369, Cmd(kUnlessLow, "File Options...", "Changes the options for loading and saving files.", HandleFileOptions));
  t.Put(370, Cmd(kNoMasks, "Unimplemented Command", "Undefined command; possibly from a newer configuration file.", HandleNotImplemented));
  t.Put(371, Cmd(kFileUnlessLow, "Reload Modified Files", "Reloads the files that other programs have changed.", HandleReloadModifiedFiles));
  t.Put(372, Tool(kProjectWindow, kWritableProjectUnlessLow, "Quick Remove Project File...", "Removes the selected file from the project."));  // project window
  t.Put(373, Cmd(kNoMasks, "Activate System Menu", "Opens the program's system menu."));  // menu activation
  t.Put(405, Cmd(kFileUnlessLow, "Go To Previous Link", "Jumps to the position of the previous source link.", HandleLinkWalk));  // links
  t.Put(408, Cmd(kUnlessLow, "Syntax Color...", "Changes the colors of syntax elements.", HandleSyntaxColor));
  t.Put(409, Cmd(kUnlessLow, "Language Options...", "Changes the keywords and options of a language.", HandleLanguageOptions));
  t.Put(410, Cmd(kUnlessLow, "Activate Search Results", "Shows the search results file.", HandleActivateSearchResults));
  t.Put(411, Cmd(kUnlessLow, "Complete Symbol", "Completes the word at the cursor to a symbol name.", HandleCompleteSymbol));  // context window
  t.Put(417, Cmd(kOtherWindowUnlessLow, "Last Window", "Activates the window used before the current one.", HandleLastWindow));
  t.Put(418, Cmd(kUnlessLow, "Create Command List", "Lists all commands and their descriptions in a file.", HandleCreateKeyList));  // key and command lists
  t.Put(422, Cmd(kPlaybackUnlessLow, "Recording As Macro", "Writes the recorded commands and typing out as an editor macro in a new file.", HandleRecorderCommand));
}

// Macro-language rows. How the rows were assigned: the rows named by the interpreter (the
// assignments 169, 266 and 217, the reads 182, 167 and 216, the operators 170-174 and 185-193)
// and by the macro alias list (195, 200-211, 214, 215, 218, 227-231, 244, 245, 259, 262, 267,
// 268, 271, 272, 275, 301, 302, 304, 322-325) are fixed. The remaining keywords fill the free
// rows of the keyword block 165-194; the other functions fill the rows next to their pinned
// relatives (buffers around 195-226, windows 227-247, symbols 271-276, keys and characters
// 296-306) and then, group by group, the free rows 374-421. The rows 240 and 242 and
// GETWNDHANDLE (229) have no action. Eight free rows (156, 163, 164, 199, 260, 261, 269 and 270)
// are reserved macro rows without a name or an action, which makes 158 macro rows; row 140 is
// an empty general row.
constexpr void PutMacroRows(TableBuilder& t) {
  t.Put(156, Reserved());
  t.Put(163, Reserved());
  t.Put(164, Reserved());
  // keywords, operators and the interpreter's own rows
  t.Put(165, Fn("MACRO", "s"));
  t.Put(166, Fn("RETURN", "s"));
  t.Put(167, Fn("<index>", "iv"));  // name[index]: index, variable name
  t.Put(168, Fn("INC", "v"));
  t.Put(169, Fn("<assign>", "vs"));  // name = value
  t.Put(170, Fn("CAT", "ss"));  // also the operator #
  t.Put(171, Fn("+", "ii"));
  t.Put(172, Fn("-", "ii"));
  t.Put(173, Fn("*", "ii"));
  t.Put(174, Fn("/", "ii"));
  t.Put(175, Fn("DEC", "v"));
  t.Put(176, Fn("IF", "s"));
  t.Put(177, Fn("ELSE"));
  t.Put(178, Fn("ENDIF"));
  t.Put(179, Fn("WHILE", "s"));
  t.Put(180, Fn("WEND"));
  t.Put(181, Fn("BREAK"));
  t.Put(182, Fn("<variable>", "v"));  // variable read
  t.Put(183, Fn("CONTINUE"));
  t.Put(184, Fn("STOP"));
  t.Put(185, Fn("==", "ss"));
  t.Put(186, Fn("!=", "ss"));
  t.Put(187, Fn(">", "ii"));
  t.Put(188, Fn("<", "ii"));
  t.Put(189, Fn("<=", "ii"));
  t.Put(190, Fn(">=", "ii"));
  t.Put(191, Fn("&&", "ii"));
  t.Put(192, Fn("||", "ii"));
  t.Put(193, Fn("!", "i"));
  t.Put(194, Fn("END"));
  // buffers
  t.Put(195, Fn("NEWBUF", "s"));
  t.Put(196, Fn("OPENMISCFILE", "s"));
  t.Put(197, Fn("CLEARBUF", "i"));
  t.Put(198, Fn("MAKECLIPBUF", "ii"));
  t.Put(199, Reserved());
  // buffers
  t.Put(200, Fn("GETBUFHANDLE", "s"));
  t.Put(201, Fn("OPENBUF", "s"));
  t.Put(202, Fn("CLOSEBUF", "i"));
  t.Put(203, Fn("SAVEBUF", "i"));
  t.Put(204, Fn("SAVEBUFAS", "is"));
  t.Put(205, Fn("SETCURRENTBUF", "i"));
  t.Put(206, Fn("GETBUFLINE", "ii"));
  t.Put(207, Fn("PUTBUFLINE", "iis"));
  t.Put(208, Fn("INSBUFLINE", "iis"));
  t.Put(209, Fn("APPENDBUFLINE", "is"));
  t.Put(210, Fn("DELBUFLINE", "ii"));
  t.Put(211, Fn("CUTBUFLINE", "ii"));
  t.Put(212, Fn("COPYBUFLINE", "ii"));
  t.Put(213, Fn("PASTEBUFLINE", "ii"));
  t.Put(214, Fn("GETBUFLINECOUNT", "i"));
  t.Put(215, Fn("GETBUFLINELENGTH", "ii"));
  // interpreter: fields
  t.Put(216, Fn("<field>", "sv"));  // name.field: field name, variable name
  t.Put(217, Fn("<assign field>", "vss"));  // name.field = value
  // buffers
  t.Put(218, Fn("GETCURRENTBUF"));
  // buffer symbols, searches and links
  t.Put(219, Fn("GETBUFSYMCOUNT", "i"));
  t.Put(220, Fn("GETBUFSYMNAME", "ii"));
  t.Put(221, Fn("GETBUFSYMLOCATION", "ii"));
  t.Put(222, Fn("GETSYMBOLLOCATIONFROMLN", "ii"));
  t.Put(223, Fn("SEARCHINBUF", "isiiiii"));
  t.Put(224, Fn("SEARCHFORREFS", "isi"));
  t.Put(225, Fn("GETSOURCELINK", "ii"));
  t.Put(226, Fn("SETSOURCELINK", "iisi"));
  // windows
  t.Put(227, Fn("NEWWND", "i"));
  t.Put(228, Fn("CLOSEWND", "i"));
  t.Put(229, Fn("GETWNDHANDLE"));  // no action
  t.Put(230, Fn("GETCURRENTWND"));
  t.Put(231, Fn("SETCURRENTWND", "i"));
  t.Put(232, Fn("GETNEXTWND", "i"));
  t.Put(233, Fn("GETWNDBUF", "i"));
  t.Put(234, Fn("MAXIMIZEWND", "i"));
  t.Put(235, Fn("MINIMIZEWND", "i"));
  t.Put(236, Fn("RESTOREWND", "i"));
  t.Put(237, Fn("TOGGLEWNDMAX", "i"));
  t.Put(238, Fn("ISWNDMAX", "i"));
  t.Put(239, Fn("ISWNDMIN", "i"));
  t.Put(240, NoAction());
  t.Put(241, Fn("ISWNDRESTORED", "i"));
  t.Put(242, NoAction());
  t.Put(243, Fn("GETWNDLINECOUNT", "i"));
  // buffer selections
  t.Put(244, Fn("GETBUFLNCUR", "i"));
  t.Put(245, Fn("GETBUFSELTEXT", "i"));
  // window selections
  t.Put(246, Fn("GETWNDSEL", "i"));
  t.Put(247, Fn("SETWNDSEL", "is"));
  // buffers
  t.Put(257, Fn("ISBUFDIRTY", "i"));
  t.Put(259, Fn("GETBUFNAME", "i"));
  t.Put(260, Reserved());
  t.Put(261, Reserved());
  // buffer selections
  t.Put(262, Fn("SETBUFSELTEXT", "is"));
  // interpreter: indexed assignment
  t.Put(266, Fn("<assign index>", "vis"));  // name[index] = value
  // strings
  t.Put(267, Fn("STRTRUNC", "si"));
  t.Put(268, Fn("STRMID", "sii"));
  t.Put(269, Reserved());
  t.Put(270, Reserved());
  // symbols
  t.Put(271, Fn("GETCURSYMBOL"));
  t.Put(272, Fn("GETSYMBOLLINE", "s"));
  t.Put(273, Fn("GETSYMBOLLOCATION", "s"));
  t.Put(274, Fn("GETSYMBOLLOCATIONEX", "siiii"));
  // buffer selections
  t.Put(275, Fn("SETBUFINS", "iii"));
  // symbols
  t.Put(276, Fn("JUMPTOSYMBOLDEF", "s"));
  // keys and characters
  t.Put(296, Fn("GETKEY"));
  t.Put(297, Fn("GETCHAR"));
  t.Put(298, Fn("CHARFROMKEY", "i"));
  t.Put(299, Fn("FUNCFROMKEY", "i"));
  t.Put(300, Fn("ISFUNCKEY", "i"));
  t.Put(301, Fn("ISCTRLKEYDOWN", "i"));
  t.Put(302, Fn("ISALTKEYDOWN", "i"));
  t.Put(303, Fn("ISSHIFTKEYDOWN", "i"));
  t.Put(304, Fn("ASCIIFROMCHAR", "s"));
  t.Put(305, Fn("CHARFROMASCII", "i"));
  // strings
  t.Put(306, Fn("STRLEN", "s"));
  // window selections
  t.Put(322, Fn("GETWNDSELLNFIRST", "i"));
  t.Put(323, Fn("GETWNDSELLNLAST", "i"));
  t.Put(324, Fn("GETWNDSELICHFIRST", "i"));
  t.Put(325, Fn("GETWNDSELICHLIM", "i"));
  // window scrolling
  t.Put(374, Fn("SCROLLWNDTOLINE", "ii"));
  t.Put(375, Fn("SCROLLWNDVERT", "ii"));
  t.Put(376, Fn("SCROLLWNDHORIZ", "ii"));
  t.Put(377, Fn("GETWNDVERTSCROLL", "i"));
  t.Put(378, Fn("GETWNDHORIZSCROLL", "i"));
  // symbols
  t.Put(379, Fn("JUMPTOLOCATION", "s"));
  // messages and input
  t.Put(380, Fn("MSG", "s"));
  t.Put(381, Fn("STARTMSG", "s"));
  t.Put(382, Fn("ENDMSG"));
  t.Put(383, Fn("ASK", "s"));
  t.Put(384, Fn("BEEP"));
  // strings
  t.Put(385, Fn("TOUPPER", "s"));
  t.Put(386, Fn("TOLOWER", "s"));
  t.Put(387, Fn("ISUPPER", "s"));
  t.Put(388, Fn("ISLOWER", "s"));
  t.Put(389, Fn("ISNUMBER", "s"));
  // environment and settings
  t.Put(390, Fn("GETENV", "s"));
  t.Put(391, Fn("PUTENV", "ss"));
  t.Put(392, Fn("GETREG", "s"));
  t.Put(393, Fn("SETREG", "ss"));
  t.Put(394, Fn("DELREG", "s"));
  // commands and search
  t.Put(395, Fn("RUNCMD", "s"));
  t.Put(396, Fn("ISCMDENABLED", "s"));
  t.Put(397, Fn("LOADSEARCHPATTERN", "siii"));
  t.Put(398, Fn("ICACHE", "i"));
  // projects
  t.Put(399, Fn("GETCURRENTPROJ"));
  t.Put(400, Fn("OPENPROJ", "s"));
  t.Put(401, Fn("NEWPROJ", "s"));
  t.Put(402, Fn("CLOSEPROJ", "i"));
  t.Put(403, Fn("DELETEPROJ", "s"));
  t.Put(404, Fn("GETPROJNAME", "i"));
  t.Put(406, Fn("GETPROJDIR", "i"));
  t.Put(407, Fn("GETPROJFILECOUNT", "i"));
  t.Put(412, Fn("GETPROJFILENAME", "ii"));
  t.Put(413, Fn("GETPROJSYMCOUNT", "i"));
  t.Put(414, Fn("GETPROJSYMNAME", "ii"));
  t.Put(415, Fn("GETPROJSYMLOCATION", "ii"));
  t.Put(416, Fn("ADDFILETOPROJ", "is"));
  t.Put(419, Fn("REMOVEFILEFROMPROJ", "is"));
  t.Put(420, Fn("SYNCPROJ", "i"));
  t.Put(421, Fn("SYNCPROJEX", "iiii"));
}
// clang-format on

constexpr std::array<CommandRow, kBuiltinCommandCount> BuildTable() {
  TableBuilder t;
  PutGeneralRows(t);
  PutMacroRows(t);
  return t.rows;
}

constexpr std::array<CommandRow, kBuiltinCommandCount> kTable = BuildTable();

constexpr int CountMacroRows() {
  int count = 0;
  for (const CommandRow& row : kTable) {
    if (row.windowKind == WindowKind::MacroFunction && row.hidden) ++count;
  }
  return count;
}
static_assert(CountMacroRows() == 158, "the table has 158 macro-language rows");

}  // namespace

const CommandRow& CommandTableRow(CommandNumber row) {
  assert(row < kBuiltinCommandCount);
  // Numbers past the table read as "Unimplemented Command" rather than past the array.
  return kTable[row < kBuiltinCommandCount ? row : 370];
}

}  // namespace codalith
