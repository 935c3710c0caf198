#pragma once
// MolotovFireZo: a bottle that shatters when anything enters its trigger volume.
//
// On each entry (unless isentered): every turnOnObject (the flames) is shown, the intact
// bottle's renderer is hidden, turnOfCans hides every turnOffObject (the glass pieces)
// 0.2 s later and bombBlast detonates the bottle's bomb 0.3 s later (scaled time). A
// later entry repeats all of it; the bomb's second detonation breaks nothing new.
//
// ownRenderer and bomb, when unset, are taken on the first frame from this object. The
// bomb's detonation reports its breaks as "molotov".
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/render/mesh_renderer.h"
#include "hazards/bombs.h"

class MolotovFireZo : public rf::Behaviour {
 public:
  std::vector<rf::Ref<rf::GameObject>> turnOffObject;
  std::vector<rf::Ref<rf::GameObject>> turnOnObject;
  rf::Ref<rf::MeshRenderer> ownRenderer;
  rf::Ref<::bomb> bomb;
  bool isentered = false;

  static constexpr float kGlassDelay = 0.2f;
  static constexpr float kBlastDelay = 0.3f;

  void start() override;
  void onTriggerEnter(rf::Collider& other) override;
  void turnOfCans();
  void bombBlast();

  static void reflect(rf::TypeBuilder<MolotovFireZo>& t);
};
