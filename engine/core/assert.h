#pragma once
// Two assertion forms:
//  RF_ASSERT      a programmer error; aborts in debug builds, logs in release.
//  RF_CHECK_DATA  bad data (scene values, stored settings); logs with context and
//                 returns the given value from the calling function, so bad content
//                 never crashes a release build.
#include <cstdlib>

#include "engine/core/log.h"

#ifndef NDEBUG
#define RF_ASSERT(cond)                                                            \
  do {                                                                             \
    if (!(cond)) {                                                                 \
      ::rf::log::error("assertion failed: {} ({}:{})", #cond, __FILE__, __LINE__); \
      std::abort();                                                                \
    }                                                                              \
  } while (0)
#else
#define RF_ASSERT(cond)                                                                       \
  do {                                                                                        \
    if (!(cond)) ::rf::log::error("assertion failed: {} ({}:{})", #cond, __FILE__, __LINE__); \
  } while (0)
#endif

#define RF_CHECK_DATA(cond, ret, ...) \
  do {                                \
    if (!(cond)) {                    \
      ::rf::log::warn(__VA_ARGS__);   \
      return ret;                     \
    }                                 \
  } while (0)
