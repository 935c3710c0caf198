/*
 * Sets spdlog's global level by name.
 */
#include "engine/core/log.h"

namespace rf::log {

bool setLevel(std::string_view level) {
  auto lv = spdlog::level::from_str(std::string(level));
  // from_str also answers off for names it does not know.
  if (lv == spdlog::level::off && level != "off") return false;
  spdlog::set_level(lv);
  return true;
}

}  // namespace rf::log
