#pragma once
// FigureLook: the dressing of a figure. setBroken() greys every mesh renderer below
// its object by swapping each shared material for a grey twin ("<name>.broken", made
// on first use from the original with the colours drained), once; it never recolours.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace rf {

struct Material;

class FigureLook : public Behaviour {
 public:
  void setBroken();
  bool broken() const { return broken_; }

  // The grey twin of a library material (created and registered on first use).
  static std::shared_ptr<Material> brokenVersion(const Material& original);

  static void reflect(TypeBuilder<FigureLook>& t);

 private:
  bool broken_ = false;
};

}  // namespace rf
