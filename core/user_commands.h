#pragma once
// The user command list: commands numbered from 2000 that stand for a custom command or
// macro called by name (base row 32) or for an open file (base row 114). Entry i has the
// number 2000 + i; a deleted entry leaves a free slot, so other numbers never change.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_row.h"

namespace codalith {

inline constexpr CommandNumber kBaseNamedCommand = 32;
inline constexpr CommandNumber kBaseOpenFile = 114;

struct UserCommand {
  CommandNumber baseRow = kBaseNamedCommand;
  uint32_t key = 0;  // base 114: the file buffer it stands for; base 32: 0
  std::string name;  // base 32: the custom command's or macro's name
};

class UserCommandList {
 public:
  // The base 32 command of that name (exact, case-sensitive), created when missing.
  CommandNumber ForName(std::string_view name);
  // The command with that base row and key, or 0.
  CommandNumber Find(CommandNumber baseRow, uint32_t key) const;
  // Adds an entry in the first free slot and returns its number.
  CommandNumber Add(UserCommand command);
  // Removes every reference (through the listeners) and frees the slot.
  void Delete(CommandNumber number);
  const UserCommand* Get(CommandNumber number) const;
  size_t SlotCount() const { return slots_.size(); }
  void Clear() { slots_.clear(); }

  // Menus and the key table listen here to drop the items and bindings of a deleted command.
  void AddDeleteListener(std::function<void(CommandNumber)> listener) {
    deleteListeners_.push_back(std::move(listener));
  }

 private:
  std::vector<std::optional<UserCommand>> slots_;
  std::vector<std::function<void(CommandNumber)>> deleteListeners_;
};

}  // namespace codalith
