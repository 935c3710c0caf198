#pragma once
// Breaks its object's visible meshes into pieces that fly apart and fade (fragments.h).
// explode() cuts every live MeshRenderer on this object and below, hides them (when
// hideOriginal) and launches the pieces from this object's position. Pieces bounce on
// the plane y = groundHeight and are gone after lifetime seconds. They belong to the
// render system (moved on scaled time, not physics bodies), so destroying the object
// right after explode() leaves them flying.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/render/fragments.h"

namespace rf {

class MeshExploder : public Component {
 public:
  int pieces = 16;
  float speed = 4;
  float upward = 2;
  float spin = 540;
  float lifetime = 2.5f;
  float fadeTime = 0.8f;
  float gravity = 9.81f;
  float groundHeight = 0;
  bool ground = true;
  float bounciness = 0.35f;
  bool hideOriginal = true;
  bool destroyWhenDone = false;  // destroys the object once the last piece is gone

  void explode();
  // Same, with the pieces pushed away from a world point and given an extra velocity.
  void explodeFrom(const vec3& origin, const vec3& velocity = vec3(0));
  bool exploding() const;
  int pieceCount() const;

  void update() override;
  static void reflect(TypeBuilder<MeshExploder>& t);

 private:
  std::vector<uint64_t> fragmentIds_;
  uint32_t explosions_ = 0;
  bool wasExploding_ = false;
};

}  // namespace rf
