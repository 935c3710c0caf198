#pragma once
// A straight line between two points, drawn as a camera-facing ribbon (unlit).
// Points are in world space, or in the object's local space when useWorldSpace is off.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace rf {

class LineRenderer : public Component {
 public:
  vec3 start{0};
  vec3 end{0, 0, 1};
  bool useWorldSpace = true;
  float startWidth = 0.05f;  // world units
  float endWidth = 0.05f;
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 1};

  static constexpr int positionCount = 2;
  void setPosition(int index, const vec3& p);  // 0 = start, 1 = end; others ignored
  vec3 getPosition(int index) const;
  void setWidth(float w) { startWidth = endWidth = w; }
  void setColor(const Color& c) { startColor = endColor = c; }

  // The two points in world space.
  vec3 worldStart() const;
  vec3 worldEnd() const;

  static const std::vector<LineRenderer*>& all();
  void onEnable() override;
  void onDisable() override;
  ~LineRenderer() override;
  static void reflect(TypeBuilder<LineRenderer>& t);
};

}  // namespace rf
