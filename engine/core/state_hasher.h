#pragma once
// StateHasher: a 64-bit FNV-1a hash for determinism checks (--state-hash).
//
// The function is fixed so hashes can be compared across runs, builds and machines of
// the same float behaviour: offset basis 0xcbf29ce484222325, prime 0x100000001b3, one
// byte at a time. Values go in as bytes, least significant first:
//   bool          1 byte (0 or 1)
//   int, int64    8 bytes (two's complement)
//   float         the 4 bytes of its bit pattern as it is (so -0 and 0 differ, and a NaN
//                 hashes by its payload: the hash tells whether two runs computed the
//                 same bits, not whether the values compare equal)
//   double        the 8 bytes of its bit pattern
//   vec3, quat    their floats in x, y, z (, w) order
//   string        its length (8 bytes), then its bytes
// No allocation; cheap enough to run every frame.
#include <bit>
#include <cstdint>
#include <string_view>

#include "engine/core/math.h"

namespace rf {

class StateHasher {
 public:
  static constexpr uint64_t kOffsetBasis = 0xcbf29ce484222325ull;
  static constexpr uint64_t kPrime = 0x100000001b3ull;

  void addByte(uint8_t b) { h_ = (h_ ^ b) * kPrime; }
  void addU32(uint32_t v) {
    for (int i = 0; i < 4; ++i) addByte(static_cast<uint8_t>(v >> (8 * i)));
  }
  void addU64(uint64_t v) {
    for (int i = 0; i < 8; ++i) addByte(static_cast<uint8_t>(v >> (8 * i)));
  }
  void add(bool b) { addByte(b ? 1 : 0); }
  void add(int v) { addU64(static_cast<uint64_t>(static_cast<int64_t>(v))); }
  void add(int64_t v) { addU64(static_cast<uint64_t>(v)); }
  void add(float f) { addU32(std::bit_cast<uint32_t>(f)); }
  void add(double d) { addU64(std::bit_cast<uint64_t>(d)); }
  void add(const vec3& v) {
    add(v.x);
    add(v.y);
    add(v.z);
  }
  void add(const quat& q) {
    add(q.x);
    add(q.y);
    add(q.z);
    add(q.w);
  }
  void add(std::string_view s) {
    addU64(s.size());
    for (char c : s) addByte(static_cast<uint8_t>(c));
  }
  void add(const char* s) { add(std::string_view(s)); }  // not the pointer's bool

  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = kOffsetBasis;
};

}  // namespace rf
