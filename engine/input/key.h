#pragma once
// Keyboard keys, our own codes (independent of SDL's).

#include <cstdint>
#include <optional>
#include <string_view>

namespace rf {

enum class Key : uint8_t {
  None = 0,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Space,
  Escape,
  Return,
  Backspace,
  Tab,
  Up,
  Down,
  Left,
  Right,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Count
};

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

// "R", "7", "Escape", "Space", "Up", "F5"... Key::None gives "None".
const char* keyName(Key key);
// Inverse of keyName, case-insensitive; nullopt for an unknown name.
std::optional<Key> keyFromName(std::string_view name);

}  // namespace rf
