/*
 * Translates between key codes and their names through one table. A key's numeric value is its
 * index there, so the table must keep the order of the enum.
 */
#include "engine/input/key.h"

#include <array>
#include <cctype>

namespace rf {
namespace {

// Key::A is 1 and finds its name in slot 1. A name left out would shift those after it and leave a
// null pointer at the end.
constexpr std::array<const char*, kKeyCount> kNames = {
    "None",      "A",         "B",          "C",           "D",
    "E",         "F",         "G",          "H",           "I",
    "J",         "K",         "L",          "M",           "N",
    "O",         "P",         "Q",          "R",           "S",
    "T",         "U",         "V",          "W",           "X",
    "Y",         "Z",         "0",          "1",           "2",
    "3",         "4",         "5",          "6",           "7",
    "8",         "9",         "Space",      "Escape",      "Return",
    "Backspace", "Tab",       "Up",         "Down",        "Left",
    "Right",     "LeftShift", "RightShift", "LeftControl", "RightControl",
    "LeftAlt",   "RightAlt",  "F1",         "F2",          "F3",
    "F4",        "F5",        "F6",         "F7",          "F8",
    "F9",        "F10",       "F11",        "F12",
};

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // std::tolower is undefined for negative values, hence the casts.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

const char* keyName(Key key) {
  auto i = static_cast<size_t>(key);
  // Key::Count and anything above it read as "None".
  return i < kNames.size() ? kNames[i] : "None";
}

std::optional<Key> keyFromName(std::string_view name) {
  // Starts at 1, so the text "None" gives nullopt rather than a key.
  for (size_t i = 1; i < kNames.size(); ++i) {
    if (equalsIgnoreCase(name, kNames[i])) return static_cast<Key>(i);
  }
  return std::nullopt;
}

}  // namespace rf
