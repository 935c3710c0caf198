#pragma once
// RenderSystem: each frame gathers the live cameras, light, mesh renderers, lines,
// particles and fragments of the loaded scenes (render(), after lateUpdate) and draws
// them with the current renderer, followed by the overlay queued so far (present()).
// Its order() is high so its present() runs after every other system's: systems that
// queue overlay quads in present() must have a lower order. With the null renderer
// nothing is gathered and the overlay queue is just emptied.
//
// It also keeps rf::Screen in step with the window's drawable size when it changes, and
// owns the exploded-mesh fragments, so they fly on after the object that burst is gone
// (they are dropped when a scene unloads).

#include <cstdint>
#include <vector>

#include "engine/core/system.h"
#include "engine/render/fragments.h"
#include "engine/render/render_frame.h"

namespace rf {

class RenderSystem : public System {
 public:
  static constexpr int kOrder = 1000;
  int order() const override { return kOrder; }
  void beginFrame() override;
  void afterUpdate(float dt) override;  // moves fragments
  void endFrame() override;             // retires debug lines that were drawn
  void render() override;
  void present() override;
  void sceneUnloading() override;

  // Fragments: a new set to fill (see FragmentSet::explode); the id stays valid for
  // fragmentsAlive() after the set has died.
  FragmentSet& addFragments(uint32_t layer, uint64_t& id);
  bool fragmentsAlive(uint64_t id) const;
  size_t fragmentPieces(uint64_t id) const;

  // Drawing on (the default) or off. Off, frames are neither gathered nor drawn and the
  // overlay queue is just emptied, as with the null renderer: for a hidden window, and for
  // headless screenshot runs between the frames they save.
  void setDrawing(bool on) { drawing_ = on; }
  bool drawing() const { return drawing_; }

  // What was gathered this frame (for tests and tools).
  const RenderFrame& frame() const { return frame_; }
  // Gathers without drawing (render() calls this unless the renderer is null).
  void gather();

 private:
  void syncScreen();
  RenderFrame frame_;
  std::vector<class Camera*> cameras_;
  struct Fragments {
    FragmentSet set;
    uint32_t layer = 0;
    uint64_t id = 0;
  };
  std::vector<Fragments> fragments_;  // dead entries are reused (their storage too)
  uint64_t nextFragmentId_ = 1;
  size_t debugLinesGathered_ = 0;
  bool drawing_ = true;
};

// Registers the render components with reflection: Camera, MeshRenderer, Light,
// Environment, LineRenderer, ParticleSystem, MeshExploder.
void registerRenderTypes();

}  // namespace rf
