/*
 * Checks keyframe curves in two ways: a table of curves, each evaluated at one time, and a single
 * curve edited step by step. The edits build on each other, so an expected index depends on the
 * calls before it. Adding and moving return the key's resulting index, or -1 when refused.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animation_curve.h"

namespace {

using rf::AnimationCurve;
using rf::Keyframe;

TEST(AnimationCurveTest, EvaluatesHermiteSegments) {
  struct Row {
    const char* what;
    AnimationCurve curve;
    float t, expected;
  };
  AnimationCurve step({{0, 1, 0, 0}, {1, 5, 0, 0}});
  step.stepTangents();
  AnimationCurve loop = AnimationCurve::linear(0, 0, 2, 4);
  // Over a 2 s range, time 5 wraps to 1 and gives 2; for ping-pong, time 3 is 1 past the end and
  // runs back to 1, also 2.
  loop.postWrap = rf::CurveWrap::Loop;
  AnimationCurve pingPong = AnimationCurve::linear(0, 0, 2, 4);
  pingPong.postWrap = rf::CurveWrap::PingPong;
  // Slope 2 out of the first key, flat into the second: h10 term adds dt*m*(s^3-2s^2+s).
  AnimationCurve tangent({{0, 0, 0, 2}, {1, 1, 0, 0}});
  // With flat tangents the ease is 3s^2 - 2s^3: at 0.1 that is 0.03 - 0.002 = 0.028.
  const Row rows[] = {
      {"linear midpoint", AnimationCurve::linear(0, 2, 4, 10), 1, 4},
      {"ease midpoint is the average", AnimationCurve::easeInOut(0, 0, 2, 10), 1, 5},
      {"ease is slow near the start", AnimationCurve::easeInOut(0, 0, 1, 1), 0.1f, 0.028f},
      {"explicit out tangent", tangent, 0.5f, 0.5f + 2 * 0.125f},
      {"step holds the start value", step, 0.99f, 1},
      {"step reaches the key", step, 1, 5},
      {"clamped before", AnimationCurve::linear(1, 3, 2, 6), -5, 3},
      {"clamped after", AnimationCurve::linear(1, 3, 2, 6), 9, 6},
      {"loop wraps", loop, 5, 2},
      {"ping-pong comes back", pingPong, 3, 2},
      {"single key is constant", AnimationCurve({{3, 7, 0, 0}}), -1, 7},
      {"no keys is zero", AnimationCurve(), 1, 0},
  };
  for (const Row& r : rows) EXPECT_NEAR(r.curve.evaluate(r.t), r.expected, 1e-4) << r.what;
}

TEST(AnimationCurveTest, EditingKeepsKeysSortedAndUnique) {
  AnimationCurve c;
  EXPECT_EQ(c.addKey(1, 10), 0);
  EXPECT_EQ(c.addKey(0, 0), 0) << "inserted before";
  EXPECT_EQ(c.addKey(2, 20), 2);
  EXPECT_EQ(c.addKey(1, 99), -1) << "a second key at the same time is refused";
  EXPECT_EQ(c.addKey(NAN, 1), -1);
  EXPECT_EQ(c.length(), 3);
  EXPECT_FLOAT_EQ(c[1].value, 10);

  // Moving the middle key past the last reorders.
  EXPECT_EQ(c.moveKey(1, Keyframe{3, 30, 0, 0}), 2);
  EXPECT_FLOAT_EQ(c[1].time, 2);
  EXPECT_FLOAT_EQ(c[2].value, 30);
  EXPECT_EQ(c.moveKey(0, Keyframe{2, 5, 0, 0}), -1) << "onto another key's time";
  EXPECT_FLOAT_EQ(c[0].time, 0) << "a refused move leaves the curve";
  EXPECT_EQ(c.moveKey(7, Keyframe{}), -1);

  EXPECT_TRUE(c.removeKey(0));
  EXPECT_FALSE(c.removeKey(5));
  EXPECT_EQ(c.length(), 2);
  c.linearTangents();
  // The keys left are (2, 20) and (3, 30), so halfway between them is 25.
  EXPECT_NEAR(c.evaluate(2.5f), 25, 1e-4);
}

}  // namespace
