#pragma once
// RenderSystem: each frame gathers the live cameras, light, mesh renderers, lines,
// particles and fragments of the loaded scenes (render(), after lateUpdate) and draws
// them with the current renderer, followed by the overlay queued so far (present()).
// Its order() is high so its present() runs after every other system's: systems that
// queue overlay quads in present() must have a lower order. With the null renderer
// nothing is gathered and the overlay queue is just emptied.
//
// It also keeps rf::Screen in step with the window's drawable size when it changes.

#include <vector>

#include "engine/core/system.h"
#include "engine/render/render_frame.h"

namespace rf {

class RenderSystem : public System {
public:
    static constexpr int kOrder = 1000;
    int order() const override { return kOrder; }
    void beginFrame() override;
    void render() override;
    void present() override;

    // What was gathered this frame (for tests and tools).
    const RenderFrame& frame() const { return frame_; }
    // Gathers without drawing (render() calls this unless the renderer is null).
    void gather();

private:
    void syncScreen();
    RenderFrame frame_;
    std::vector<class Camera*> cameras_;
};

// Registers the render components with reflection: Camera, MeshRenderer, Light,
// Environment, LineRenderer, ParticleSystem, MeshExploder.
void registerRenderTypes();

} // namespace rf
