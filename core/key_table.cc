/*
 * Keeps the key bindings as a flat vector of (command, normalized key) pairs that is searched
 * linearly from the front, so the earliest pair for a key wins and a pair put at the front
 * overrides later duplicates. Keys are normalized on each way in (BindKey, Assign,
 * DefaultKeyLayout) and on each lookup. Every mutation that changes the table ends in Changed,
 * which passes the affected command, or nullopt after a whole-table replacement, to each listener
 * in the order it was added.
 */
#include "core/key_table.h"

#include <algorithm>
#include <new>

#include "base/key_code.h"

namespace codalith {

CommandNumber KeyTable::CommandForKey(uint32_t key) const {
  // Key 0 and plain printable characters return 0 before any search, so a pair stored for such a
  // key is never found here.
  if (key == 0 || IsPlainCharacterKey(key)) return 0;
  std::optional<size_t> p = PositionOfKey(key);
  return p ? pairs_[*p].command : 0;
}

MouseCommand KeyTable::CommandForMouseKey(uint32_t mouseKey) const {
  // The select-first bit is cleared for the first lookup, so a plain binding wins over a
  // select-first binding for the same click.
  if (CommandNumber c = CommandForKey(mouseKey & ~kMouseSelectFirst)) return {c, false};
  if (CommandNumber c = CommandForKey(mouseKey | kMouseSelectFirst)) return {c, true};
  return {};
}

uint32_t KeyTable::FirstKeyForCommand(CommandNumber command) const {
  std::optional<size_t> p = NextKeyForCommand(command, 0);
  return p ? pairs_[*p].key : 0;
}

std::optional<size_t> KeyTable::NextKeyForCommand(CommandNumber command, size_t start) const {
  for (size_t i = start; i < pairs_.size(); ++i)
    if (pairs_[i].command == command) return i;
  return std::nullopt;
}

std::vector<uint32_t> KeyTable::KeysForCommand(CommandNumber command) const {
  std::vector<uint32_t> keys;
  for (const KeyBinding& b : pairs_)
    if (b.command == command) keys.push_back(b.key);
  return keys;
}

std::optional<size_t> KeyTable::PositionOfKey(uint32_t key) const {
  uint32_t normalized = NormalizeKey(key);
  for (size_t i = 0; i < pairs_.size(); ++i)
    if (pairs_[i].key == normalized) return i;
  return std::nullopt;
}

bool KeyTable::BindKey(CommandNumber command, uint32_t key) {
  try {
    // Inserting one trivially copyable element either succeeds or leaves the vector as it was.
    pairs_.insert(pairs_.begin(), KeyBinding{command, NormalizeKey(key)});
  } catch (const std::bad_alloc&) {
    return false;
  }
  Changed(command);
  return true;
}

bool KeyTable::UnbindKey(size_t position) {
  if (position >= pairs_.size()) return false;
  CommandNumber command = pairs_[position].command;
  pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(position));
  Changed(command);
  return true;
}

bool KeyTable::MoveKey(CommandNumber command, uint32_t key) {
  std::optional<size_t> old = PositionOfKey(key);
  if (!old) return BindKey(command, key);
  // Reuse the old pair's slot: rotate it to the front and rename it, which needs no memory.
  CommandNumber previous = pairs_[*old].command;
  // Rotating [begin, old+1) brings the pair at old to the front and shifts the pairs before it
  // back by one: with A,B,C and the key in C at position 2, the order becomes C,A,B.
  std::rotate(pairs_.begin(), pairs_.begin() + static_cast<std::ptrdiff_t>(*old),
              pairs_.begin() + static_cast<std::ptrdiff_t>(*old) + 1);
  pairs_.front().command = command;
  // When the key was already bound to this command, only one notification goes out.
  if (previous != command) Changed(previous);
  Changed(command);
  return true;
}

void KeyTable::UnbindCommand(CommandNumber command) {
  auto end = std::remove_if(pairs_.begin(), pairs_.end(),
                            [&](const KeyBinding& b) { return b.command == command; });
  if (end == pairs_.end()) return;
  pairs_.erase(end, pairs_.end());
  Changed(command);
}

bool KeyTable::ResetKeys(int layout) {
  if (layout != kStandardKeyLayout && layout != kClassicKeyLayout) return false;
  std::vector<KeyBinding> pairs;
  try {
    // The layout is built in a local vector and swapped in only on success, so running out of
    // memory leaves the table and its listeners untouched.
    pairs = DefaultKeyLayout(layout);
  } catch (const std::bad_alloc&) {
    return false;
  }
  pairs_.swap(pairs);
  Changed(std::nullopt);
  return true;
}

void KeyTable::Assign(std::vector<KeyBinding> pairs) {
  for (KeyBinding& b : pairs) b.key = NormalizeKey(b.key);
  pairs_ = std::move(pairs);
  Changed(std::nullopt);
}

void KeyTable::Changed(std::optional<CommandNumber> command) {
  for (const ChangeListener& listener : listeners_) listener(command);
}

const char* KeyLayoutName(int layout) {
  switch (layout) {
    case kStandardKeyLayout:
      return "Standard Windows Keys";
    case kClassicKeyLayout:
      return "Codalith Classic Keys";
    default:
      return "";
  }
}

std::vector<KeyBinding> DefaultKeyLayout(int layout) {
  std::vector<KeyBinding> pairs;
  KeyLayoutEntries entries = DefaultKeyLayoutEntries(layout);
  for (size_t i = 0; i < entries.count; ++i) {
    const KeyLayoutEntry& e = entries.entries[i];
    for (uint32_t key : e.keys)
      if (key != 0) pairs.push_back({e.command, NormalizeKey(key)});
  }
  return pairs;
}

}  // namespace codalith
