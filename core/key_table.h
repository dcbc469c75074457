#pragma once
// The key table: an ordered array of (command, normalized key) pairs, one live instance in
// App::keys. A lookup takes the first pair with the key, so the order decides between
// duplicates; a command may have several keys, and its first pair gives the key its menu item
// shows. Binding inserts at the front, unbinding closes the gap. Every change tells the
// change listeners which command's keys changed (nullopt: possibly all of them), so that
// menus refresh.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/command_row.h"

namespace codalith {

struct KeyBinding {
  CommandNumber command = 0;
  uint32_t key = 0;  // normalized
  bool operator==(const KeyBinding&) const = default;
};

// The two default layouts.
inline constexpr int kStandardKeyLayout = 1;  // "Standard Windows Keys", the default
inline constexpr int kClassicKeyLayout = 2;   // "Codalith Classic Keys"

// The command of a mouse click and whether the cursor moves to the click first.
struct MouseCommand {
  CommandNumber command = 0;  // 0: nothing bound
  bool selectFirst = false;
};

class KeyTable {
 public:
  using ChangeListener = std::function<void(std::optional<CommandNumber> command)>;

  // The command bound to the key, or 0 when the key is a printable character without flags
  // (those are typed, never looked up) or is not bound.
  CommandNumber CommandForKey(uint32_t key) const;
  // A document window's mouse lookup: the plain mouse key, and when that is not bound the key
  // with the select-first bit added (then `selectFirst` is set).
  MouseCommand CommandForMouseKey(uint32_t mouseKey) const;

  // The command's first key in array order, or 0 when it has none.
  uint32_t FirstKeyForCommand(CommandNumber command) const;
  // The position of the command's first pair at or after `start`; nullopt past the last one.
  // Enumerate with: for (auto p = NextKeyForCommand(c, 0); p; p = NextKeyForCommand(c, *p + 1))
  std::optional<size_t> NextKeyForCommand(CommandNumber command, size_t start) const;
  // All keys of a command in array order.
  std::vector<uint32_t> KeysForCommand(CommandNumber command) const;
  // The position of the pair a lookup of `key` finds, if any.
  std::optional<size_t> PositionOfKey(uint32_t key) const;

  // Binds `key` (normalized here) to `command` at the front of the table. False, with the
  // table unchanged, when memory runs out.
  bool BindKey(CommandNumber command, uint32_t key);
  // Removes the pair at `position`; false when there is none.
  bool UnbindKey(size_t position);
  // Moves `key` to `command`: removes the pair a lookup finds (when there is one) and binds the
  // key at the front, where it becomes the command's first key. False, unchanged, without memory.
  bool MoveKey(CommandNumber command, uint32_t key);
  // Removes every pair of a command (a deleted user command).
  void UnbindCommand(CommandNumber command);

  // Replaces the whole table with default layout 1 or 2; false (unchanged) for other numbers.
  bool ResetKeys(int layout);
  // Replaces the whole table (a loaded configuration, a cancelled dialog). Keys are normalized.
  void Assign(std::vector<KeyBinding> pairs);

  const std::vector<KeyBinding>& Pairs() const { return pairs_; }
  size_t Count() const { return pairs_.size(); }
  const KeyBinding& At(size_t position) const { return pairs_[position]; }

  void AddChangeListener(ChangeListener listener) { listeners_.push_back(std::move(listener)); }

 private:
  void Changed(std::optional<CommandNumber> command);

  std::vector<KeyBinding> pairs_;
  std::vector<ChangeListener> listeners_;
};

// The name of a default layout ("Standard Windows Keys", "Codalith Classic Keys"), "" otherwise.
const char* KeyLayoutName(int layout);

// Default layouts, written as the listing shows them: each command with its keys in table
// order. The table is these keys flattened entry by entry.
struct KeyLayoutEntry {
  CommandNumber command;
  const char* name;  // the command's name in the command table ("" for row 31)
  uint32_t keys[4];  // the command's keys, unused slots 0
};
struct KeyLayoutEntries {
  const KeyLayoutEntry* entries = nullptr;
  size_t count = 0;
};
KeyLayoutEntries DefaultKeyLayoutEntries(int layout);
std::vector<KeyBinding> DefaultKeyLayout(int layout);

}  // namespace codalith
