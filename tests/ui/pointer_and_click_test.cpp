/*
 * Checks which elements the pointer hits and when a press turns into a button click. The
 * PointerOverUi tests query EventSystem at fixed pixel positions, mostly without running a frame,
 * while the Clicks tests queue pointer events and need engine frames to deliver them. Clicks are
 * counted on the fixture's ClickReceiver, which the buttons reach by object and method name.
 * Positions are in pixels and element sizes in canvas units, two to a pixel.
 */
#include "ui_fixture.h"

#include "engine/core/world.h"

namespace rf::testing {
namespace {

// The centre of the 540 × 960 screen. Elements placed at {0, 0} on the canvas are centred here, so
// this point hits them whatever their size.
const vec2 kOnButton{270, 480};
const vec2 kEmpty{20, 20};

using PointerOverUi = UiFixture;

TEST_F(PointerOverUi, TrueOverAButtonFalseOverEmptyScreen) {
  Button* button = makeButton();
  EXPECT_TRUE(EventSystem::isPointerOverGameObject(kOnButton));
  EXPECT_FALSE(EventSystem::isPointerOverGameObject(kEmpty));
  EXPECT_EQ(EventSystem::raycastAll(kOnButton), std::vector<GameObject*>{button->gameObject()});
  EXPECT_TRUE(EventSystem::raycastAll(kEmpty).empty());
  // Edges: the rect is 170..370 × 430..530 pixels, max side open.
  EXPECT_TRUE(EventSystem::isPointerOverGameObject({170, 430}));
  EXPECT_FALSE(EventSystem::isPointerOverGameObject({370, 480}));
  EXPECT_FALSE(EventSystem::isPointerOverGameObject({270, 530}));

  // The no-argument form reads the primary pointer.
  input->queuePointerMove(kOnButton);
  // A queued move has no effect until a frame processes it, so the no-argument query is only
  // meaningful after this call.
  engine->frame();
  EXPECT_TRUE(EventSystem::isPointerOverGameObject());
  input->queuePointerMove(kEmpty);
  engine->frame();
  EXPECT_FALSE(EventSystem::isPointerOverGameObject());
}

// Turns off one condition at a time and restores it before the next, so each false result has a
// single cause.
TEST_F(PointerOverUi, WhatCountsAsATarget) {
  GameObject* panel = element("Panel", {0, 0}, {400, 400});
  auto* img = panel->addComponent<UiImage>();
  img->color = Color(0, 0, 0, 0);  // invisible panels still block
  EXPECT_TRUE(EventSystem::isPointerOverGameObject(kOnButton));
  img->raycastTarget = false;
  EXPECT_FALSE(EventSystem::isPointerOverGameObject(kOnButton));
  img->raycastTarget = true;

  // 600 units below the centre is 300 pixels, which puts the label's middle at (270, 180), clear
  // of the panel.
  auto* label = element("Label", {0, -600}, {400, 100})->addComponent<Text>();
  label->text = "Level 1";
  EXPECT_FALSE(EventSystem::isPointerOverGameObject({270, 180}));  // labels do not block by default
  label->raycastTarget = true;
  EXPECT_TRUE(EventSystem::isPointerOverGameObject({270, 180}));

  img->setEnabled(false);
  EXPECT_FALSE(EventSystem::isPointerOverGameObject(kOnButton));
  img->setEnabled(true);
  panel->setActive(false);
  EXPECT_FALSE(EventSystem::isPointerOverGameObject(kOnButton));
  panel->setActive(true);
  auto* group = panel->addComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  EXPECT_FALSE(EventSystem::isPointerOverGameObject(kOnButton));
  group->blocksRaycasts = true;
  canvas->setEnabled(false);
  EXPECT_FALSE(EventSystem::isPointerOverGameObject(kOnButton));
  canvas->setEnabled(true);
  // With everything switched back on the panel is hit again, so none of the earlier steps left it
  // blocked.
  EXPECT_TRUE(EventSystem::isPointerOverGameObject(kOnButton));
}

TEST_F(PointerOverUi, RaycastOrderIsTopMostFirst) {
  GameObject* back = element("Back", {0, 0}, {800, 800});
  back->addComponent<UiImage>();
  GameObject* front = element("Front", {0, 0}, {200, 200}, back);
  front->addComponent<UiImage>();
  GameObject* later = element("Later", {0, 0}, {100, 100});
  later->addComponent<UiImage>();
  // A later sibling comes before an earlier one and a child before its parent, the reverse of the
  // order in which they are drawn.
  EXPECT_EQ(EventSystem::raycastAll(kOnButton), (std::vector<GameObject*>{later, front, back}));

  // A second canvas sorted above the first takes the top.
  GameObject* overlay = GameObject::create("Overlay");
  overlay->addComponent<Canvas>()->sortingOrder = 5;
  GameObject* top = element("Top", {0, 0}, {50, 50}, overlay);
  top->addComponent<UiImage>();
  // The overlay wins through its sortingOrder. Its element is centred on the same point, so the
  // canvas's own scale doesn't matter.
  EXPECT_EQ(EventSystem::raycastAll(kOnButton).front(), top);
}

using Clicks = UiFixture;

TEST_F(Clicks, ReachTheBoundMethodOnlyWhileInteractable) {
  Button* button = makeButton();
  tap(kOnButton, kOnButton);
  EXPECT_EQ(receiver->clicks, 1);

  button->interactable = false;
  tap(kOnButton, kOnButton);
  EXPECT_EQ(receiver->clicks, 1);
  EXPECT_TRUE(EventSystem::isPointerOverGameObject(kOnButton));  // still blocks the pointer

  button->interactable = true;
  // The group sits on the canvas object, so its setting has to reach the button through the parent
  // chain.
  auto* group = canvasObject->addComponent<CanvasGroup>();
  group->interactable = false;
  tap(kOnButton, kOnButton);
  EXPECT_EQ(receiver->clicks, 1);
  group->interactable = true;
  tap(kOnButton, kOnButton);
  EXPECT_EQ(receiver->clicks, 2);
}

TEST_F(Clicks, NeedDownAndUpOverTheSameButton) {
  Button* a = makeButton();
  // 600 units up is 300 pixels, so this button is centred on (270, 780), the release point used
  // below.
  GameObject* bObj = element("Other", {0, 600}, {400, 200});
  bObj->addComponent<UiImage>();
  // Both buttons report to the same receiver, so a wrong click on either one shows up in the
  // count.
  bObj->addComponent<Button>()->addBinding(receiver->gameObject(), "onPressed");

  tap(kOnButton, kEmpty);      // slid off
  tap(kEmpty, kOnButton);      // slid on
  tap(kOnButton, {270, 780});  // from one button to the other
  EXPECT_EQ(receiver->clicks, 0);

  // Held across frames, with moves, then released on it: one click, on release.
  input->queuePointerDown(kOnButton);
  engine->frame();
  EXPECT_TRUE(a->isPressed());
  // (200, 450) is away from the centre but still inside 170..370 × 430..530, so the press is kept.
  input->queuePointerMove({200, 450});
  engine->frame();
  EXPECT_EQ(receiver->clicks, 0);
  input->queuePointerUp({200, 450});
  engine->frame();
  EXPECT_EQ(receiver->clicks, 1);
  EXPECT_FALSE(a->isPressed());

  // Down and up inside one frame still clicks.
  input->queuePointerDown(kOnButton);
  input->queuePointerUp(kOnButton);
  // Both events are handled in order within this one frame; neither replaces the other.
  engine->frame();
  EXPECT_EQ(receiver->clicks, 2);
}

TEST_F(Clicks, ChildHitsBubbleUpAndCoversBlock) {
  Button* button = makeButton();
  auto* label = element("Label", {0, 0}, {300, 100}, button->gameObject())->addComponent<Text>();
  label->text = "Retry";
  label->raycastTarget = true;
  // The label is the top hit and has no Button of its own, so the press has to climb to its
  // parent.
  tap(kOnButton, kOnButton);
  EXPECT_EQ(receiver->clicks, 1);

  // A panel drawn over the button takes the touch.
  element("Cover", {0, 0}, {1080, 1920})->addComponent<UiImage>()->color = Color(0, 0, 0, 0.5f);
  // The cover is a later sibling of the button and fills the canvas. It has no Button among its
  // parents, so the touch ends there and the count stays at 1.
  tap(kOnButton, kOnButton);
  EXPECT_EQ(receiver->clicks, 1);
}

TEST_F(Clicks, BindingsWithArgumentsAndListeners) {
  Button* button = makeButton(nullptr, "setLevel");
  // Arguments are given as text and converted to the method's parameter type, here the int 7.
  button->onClickArguments = {"7"};
  int heard = 0;
  button->addListener([&] { ++heard; });
  tap(kOnButton, kOnButton);
  EXPECT_EQ(receiver->level, 7);
  EXPECT_EQ(heard, 1);

  // Broken bindings are logged and skipped; the rest still run.
  button->onClickArguments = {"seven"};
  button->addBinding(nullptr, "onPressed");
  button->addBinding(receiver->gameObject(), "noSuchMethod");
  button->addBinding(receiver->gameObject(), "onPressed");
  // Calls the handlers directly, without pointer events. "seven" is not an int, so the level stays
  // at 7, while the last binding and the listener still run.
  button->click();
  EXPECT_EQ(receiver->level, 7);
  EXPECT_EQ(receiver->clicks, 1);
  EXPECT_EQ(heard, 2);

  // A destroyed target is skipped too.
  destroy(receiver->gameObject());
  // Lets the destruction take effect before the next click. From here on receiver must not be
  // read, so only the listener's count is checked.
  engine->frame();
  button->click();
  EXPECT_EQ(heard, 3);
}

TEST_F(Clicks, BindingsFromReflectedFields) {
  const TypeInfo* t = findType("Button");
  ASSERT_NE(t, nullptr);
  GameObject* g = element("FromFile", {0, 0}, {400, 200});
  // Types are looked up by registered name, which can differ from the C++ one: "Image" here is
  // UiImage.
  g->addComponent(*findType("Image"));
  Component* b = g->addComponent(*t);
  // Sets the binding through its two list fields, one target and one method, in place of
  // addBinding.
  ASSERT_TRUE(t->field("onClickTargets")
                  ->set(*b, Value(Value::List{Value(static_cast<Object*>(receiver->gameObject()))})));
  ASSERT_TRUE(t->field("onClickMethods")->set(*b, Value(Value::List{Value(std::string("onPressed"))})));
  tap(kOnButton, kOnButton);
  EXPECT_EQ(receiver->clicks, 1);
  for (const char* name : {"Canvas", "CanvasGroup", "RectTransform", "Image", "Text", "EventSystem"})
    EXPECT_NE(findType(name), nullptr) << name;
}

}  // namespace
}  // namespace rf::testing
