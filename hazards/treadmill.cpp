/*
 * Scrolls a shared material from the game clock and pulses a magnet object on trigger entries.
 * update finds the material on demand and saves its offset before the first write, which onDestroy
 * needs to restore it.
 */
#include "hazards/treadmill.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/render_assets.h"

void Treadmill::update() {
  // The lookup repeats each frame while the belt is missing, so a material that becomes available
  // later is still picked up.
  if (!belt_ && !treadmillMaterial.empty()) {
    belt_ = rf::MaterialLibrary::find(treadmillMaterial.name);
    if (!belt_ && !warned_) {
      rf::log::warn("Treadmill on '{}': unknown treadmillMaterial '{}'", gameObject()->name(),
                    treadmillMaterial.name);
      warned_ = true;
    }
  }
  if (!belt_) return;
  if (!touched_) found_ = belt_->textureOffset, touched_ = true;
  // Taken from absolute time, so frame rate does not matter: at speed 0.5, 10 s gives an offset of
  // 5.
  belt_->textureOffset = {0.0f, static_cast<float>(rf::Time::timeAsDouble() * scrollSpeed)};
}

void Treadmill::onDestroy() {
  if (touched_ && belt_) belt_->textureOffset = found_;
}

void Treadmill::onTriggerEnter(rf::Collider& other) {
  if (!other.compareTag("ragdoll") || !magnetForce) return;
  magnetForce->setActive(true);
  invoke("DisableMagentForce", 1.5f);
}

void Treadmill::DisableMagentForce() {
  if (magnetForce) magnetForce->setActive(false);
  // Entries at 0 s and 1 s leave a call due at 2.5 s; cancelling it here keeps it from cutting
  // short a pulse begun at 2 s.
  cancelInvoke("DisableMagentForce");
}

void Treadmill::checkBuilt(std::vector<std::pair<std::string, std::string>>& problems) const {
  if (!treadmillMaterial.empty() && !rf::MaterialLibrary::has(treadmillMaterial.name))
    problems.emplace_back("treadmillMaterial", "unknown material '" + treadmillMaterial.name + "'");
}
