#pragma once
// The handle of a document window: stable while its window list lives, never reused. A type of
// its own so that a window id cannot be passed where a key code, a line or a count is meant.

#include <cstdint>
#include <functional>

namespace codalith {

struct WindowId {
  int32_t value = 0;  // 0 names no window (the frame itself in messages)

  explicit operator bool() const { return value != 0; }
  friend bool operator==(WindowId, WindowId) = default;
};

inline constexpr WindowId kNoWindow{};

// How a document window is shown in the frame's client area.
enum class WindowShow : uint8_t { Normal, Maximized, Minimized };

}  // namespace codalith

template <>
struct std::hash<codalith::WindowId> {
  std::size_t operator()(codalith::WindowId id) const noexcept {
    return std::hash<int32_t>{}(id.value);
  }
};
