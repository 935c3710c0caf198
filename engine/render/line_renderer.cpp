/*
 * Holds the end points of a two-point line and converts them to world space on request. Enabled
 * lines register in a shared live list that all() exposes; disabling or destroying a line takes it
 * out again.
 */
#include "engine/render/line_renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/internal/live_list.h"

namespace rf {

using Lines = detail::LiveList<LineRenderer>;

const std::vector<LineRenderer*>& LineRenderer::all() { return Lines::items(); }
void LineRenderer::onEnable() { Lines::add(this); }
void LineRenderer::onDisable() { Lines::remove(this); }
LineRenderer::~LineRenderer() { Lines::remove(this); }

void LineRenderer::setPosition(int index, const vec3& p) {
  if (index == 0)
    start = p;
  else if (index == 1)
    end = p;
  else
    log::warn("LineRenderer on '{}': setPosition index {} is not 0 or 1", gameObject()->name(), index);
}

// Unlike setPosition(), this accepts any index without a warning: 0 gives start and everything
// else gives end.
vec3 LineRenderer::getPosition(int index) const { return index == 0 ? start : end; }

// Local points pass through the transform at each call, so the line follows its object;
// world-space points ignore the object's movement.
vec3 LineRenderer::worldStart() const { return useWorldSpace ? start : transform().transformPoint(start); }
vec3 LineRenderer::worldEnd() const { return useWorldSpace ? end : transform().transformPoint(end); }

void LineRenderer::reflect(TypeBuilder<LineRenderer>& t) {
  t.field("start", &LineRenderer::start)
      .field("end", &LineRenderer::end)
      .field("useWorldSpace", &LineRenderer::useWorldSpace)
      .field("startWidth", &LineRenderer::startWidth)
      .field("endWidth", &LineRenderer::endWidth)
      .field("startColor", &LineRenderer::startColor)
      .field("endColor", &LineRenderer::endColor);
}

}  // namespace rf
