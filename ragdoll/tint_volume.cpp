/*
 * Fades a library material from initialColor to targetColor, then breaks the limbs gathered under
 * puppet in start. figureCrossed leads through StartColorChange to the routine, which runs across
 * frames. setColor saves the material's colour before its first write, and onDestroy puts it back.
 */
#include "ragdoll/tint_volume.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/puppet/puppet.h"
#include "engine/render/material.h"
#include "engine/render/render_assets.h"
#include "ragdoll/head_collision_break.h"

void TintVolume::start() {
  headCollisionBreak.clear();
  if (puppet)
    for (::headCollisionBreak* h : puppet->gameObject()->getComponentsInChildren<::headCollisionBreak>())
      headCollisionBreak.emplace_back(h);
  resolved_ = material.empty() ? nullptr : rf::MaterialLibrary::find(material.name);
  setColor(initialColor);
}

void TintVolume::onDestroy() {
  if (touched_ && resolved_) resolved_->color = found_;
}

void TintVolume::figureCrossed() {
  if (destroy) StartColorChange();
}

void TintVolume::StartColorChange() {
  // Blocks a second fade while one runs; once it has ended, another call starts over.
  if (!isChanging) startRoutine(ChangeColorOverTime());
}

rf::Routine TintVolume::ChangeColorOverTime() {
  isChanging = true;
  float elapsed = 0;
  // A duration of zero or less skips the loop, and with it the division, going straight to the
  // final colour and the break.
  while (elapsed < duration) {
    const float t = rf::math::clamp01(elapsed / duration);
    setColor(initialColor + (targetColor - initialColor) * t);
    elapsed += rf::Time::deltaTime();
    co_await rf::nextFrame();
  }
  // The loop exits before writing a full t of 1, so the exact end colour is set here.
  setColor(targetColor);
  for (auto& h : headCollisionBreak) {
    if (!h) continue;
    if (breakKind.empty()) h->explodeBy(::headCollisionBreak::propName(*gameObject()));
    else h->explodeBy(breakKind);
  }
  isChanging = false;
}

void TintVolume::setColor(const rf::Color& c) {
  if (!resolved_ && !material.empty()) resolved_ = rf::MaterialLibrary::find(material.name);
  if (!resolved_) return;
  if (!touched_) found_ = resolved_->color, touched_ = true;
  resolved_->color = c;
}
