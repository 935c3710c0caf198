/*
 * Registers the interface components for reflection under their string names. A component added to
 * this list needs a name of its own, and must come after any type its fields refer to.
 */
#include "engine/core/reflect.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace rf {

void registerUiTypes() {
  registerType<Canvas>("Canvas");
  registerType<CanvasGroup>("CanvasGroup");
  registerType<RectTransform>("RectTransform");
  registerType<UiImage>("Image");  // before Button: its targetGraphic refers to it
  registerType<Text>("Text");
  registerType<Button>("Button");
  registerType<EventSystem>("EventSystem");
}

}  // namespace rf
