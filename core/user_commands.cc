/*
 * Keeps user commands in slots where slot i answers to kFirstUserCommand + i; Add refills the
 * first freed slot and Delete only empties one, so other numbers never shift.
 */
#include "core/user_commands.h"

namespace codalith {

CommandNumber UserCommandList::ForName(std::string_view name) {
  for (size_t i = 0; i < slots_.size(); ++i) {
    const auto& s = slots_[i];
    if (s && s->baseRow == kBaseNamedCommand && s->name == name)
      return kFirstUserCommand + static_cast<CommandNumber>(i);
  }
  // No match: a new name entry with key 0 is added, so later calls for that name return the same
  // number.
  return Add(UserCommand{kBaseNamedCommand, 0, std::string(name)});
}

CommandNumber UserCommandList::Find(CommandNumber baseRow, uint32_t key) const {
  for (size_t i = 0; i < slots_.size(); ++i) {
    const auto& s = slots_[i];
    if (s && s->baseRow == baseRow && s->key == key)
      return kFirstUserCommand + static_cast<CommandNumber>(i);
  }
  return 0;
}

CommandNumber UserCommandList::Add(UserCommand command) {
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i]) {
      slots_[i] = std::move(command);
      return kFirstUserCommand + static_cast<CommandNumber>(i);
    }
  }
  slots_.push_back(std::move(command));
  return kFirstUserCommand + static_cast<CommandNumber>(slots_.size() - 1);
}

void UserCommandList::Delete(CommandNumber number) {
  if (!Get(number)) return;
  // Listeners run before the slot is cleared, so they can still read the entry through Get.
  for (auto& listener : deleteListeners_) listener(number);
  slots_[number - kFirstUserCommand].reset();
}

const UserCommand* UserCommandList::Get(CommandNumber number) const {
  // kMenuSeparator and numbers below the first user command name no entry.
  if (number < kFirstUserCommand || number == kMenuSeparator) return nullptr;
  size_t i = number - kFirstUserCommand;
  if (i >= slots_.size() || !slots_[i]) return nullptr;
  return &*slots_[i];
}

}  // namespace codalith
