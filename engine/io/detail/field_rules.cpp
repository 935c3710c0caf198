/*
 * Checks a component field's value against a table of rules keyed by type and field name, and
 * answers with an empty string or the reason for refusal. Numeric rules flatten the value to a
 * list of numbers and test them; name rules look the string up in the mesh library or the built-in
 * sounds, or try to load the animation file it names. A field without a row is accepted.
 */
#include "engine/io/detail/field_rules.h"

#include <fmt/format.h>

#include <cmath>
#include <vector>

#include "engine/anim/anim_assets.h"
#include "engine/audio/builtin_clips.h"
#include "engine/render/render_assets.h"

namespace rf::detail {
namespace {

// A new rule needs its own case in checkRule: without one it falls through to the final return and
// accepts everything.
enum class Rule {
  Positive,     // every number > 0
  NonNegative,  // every number >= 0
  Range,        // lo <= number <= hi
  NonZero,      // a direction: not the zero vector
  Mesh,         // a mesh of the mesh library
  Clip,         // an animation clip file
  Controller,   // an animator controller file
  Sound,        // a built-in sound clip
};

// The bounds are read for Range alone and are inclusive. A Range row that leaves them out accepts
// nothing but 0. The views don't own their text, so rows should be built from string literals.
struct FieldRule {
  std::string_view type, field;
  Rule rule;
  double lo = 0, hi = 0;
  std::string_view what = {};  // what the numbers mean, for Range messages
};

// Counts are capped where they become allocations: a burst of a million particles is a
// typo, not an effect.
constexpr FieldRule kRules[] = {
    {"Rigidbody", "mass", Rule::Positive},
    {"Rigidbody", "drag", Rule::NonNegative},
    {"Rigidbody", "angularDrag", Rule::NonNegative},
    {"Rigidbody", "maxAngularVelocity", Rule::NonNegative},
    {"Rigidbody", "constraints", Rule::Range, 0, 127, "a sum of freeze flags"},
    {"Rigidbody", "collisionDetectionMode", Rule::Range, 0, 3, "a mode"},
    {"BoxCollider", "size", Rule::Positive},
    {"SphereCollider", "radius", Rule::Positive},
    {"CapsuleCollider", "radius", Rule::Positive},
    {"CapsuleCollider", "height", Rule::NonNegative},
    {"CapsuleCollider", "direction", Rule::Range, 0, 2, "an axis: 0 x, 1 y, 2 z"},
    {"MeshCollider", "mesh", Rule::Mesh},
    {"ConfigurableJoint", "axis", Rule::NonZero},
    {"ConfigurableJoint", "secondaryAxis", Rule::NonZero},
    {"ConfigurableJoint", "xMotion", Rule::Range, 0, 2, "0 locked, 1 limited, 2 free"},
    {"ConfigurableJoint", "yMotion", Rule::Range, 0, 2, "0 locked, 1 limited, 2 free"},
    {"ConfigurableJoint", "zMotion", Rule::Range, 0, 2, "0 locked, 1 limited, 2 free"},
    {"ConfigurableJoint", "angularXMotion", Rule::Range, 0, 2, "0 locked, 1 limited, 2 free"},
    {"ConfigurableJoint", "angularYMotion", Rule::Range, 0, 2, "0 locked, 1 limited, 2 free"},
    {"ConfigurableJoint", "angularZMotion", Rule::Range, 0, 2, "0 locked, 1 limited, 2 free"},
    {"ConfigurableJoint", "linearLimit", Rule::NonNegative},
    {"Camera", "fieldOfView", Rule::Range, 1, 179, "degrees"},
    {"Camera", "nearClipPlane", Rule::Positive},
    {"Camera", "farClipPlane", Rule::Positive},
    {"Camera", "clearFlags", Rule::Range, 0, 3, "0 sky, 1 colour, 2 depth, 3 nothing"},
    {"MeshRenderer", "mesh", Rule::Mesh},
    {"Light", "intensity", Rule::NonNegative},
    {"Light", "shadows", Rule::Range, 0, 2, "0 none, 1 hard, 2 soft"},
    {"LineRenderer", "startWidth", Rule::NonNegative},
    {"LineRenderer", "endWidth", Rule::NonNegative},
    {"ParticleSystem", "duration", Rule::Positive},
    {"ParticleSystem", "startLifetime", Rule::NonNegative},
    {"ParticleSystem", "startSize", Rule::NonNegative},
    {"ParticleSystem", "endSize", Rule::NonNegative},
    {"ParticleSystem", "shapeRadius", Rule::NonNegative},
    {"ParticleSystem", "shapeSize", Rule::NonNegative},
    {"ParticleSystem", "emissionRate", Rule::Range, 0, 10000, "particles per second"},
    {"ParticleSystem", "burstCount", Rule::Range, 0, 10000, "particles"},
    {"ParticleSystem", "maxParticles", Rule::Range, 1, 10000, "particles"},
    {"ParticleSystem", "shape", Rule::Range, 0, 3, "0 sphere, 1 hemisphere, 2 cone, 3 box"},
    {"ParticleSystem", "sprite", Rule::Range, 0, 3, "0 soft disc, 1 disc, 2 square, 3 spark"},
    {"ParticleSystem", "simulationSpace", Rule::Range, 0, 1, "0 local, 1 world"},
    {"ParticleSystem", "stopAction", Rule::Range, 0, 2, "0 none, 1 disable, 2 destroy"},
    {"MeshExploder", "pieces", Rule::Range, 0, 512, "pieces"},
    {"MeshExploder", "lifetime", Rule::NonNegative},
    {"MeshExploder", "fadeTime", Rule::NonNegative},
    {"PuppetScale", "masterScale", Rule::Positive},
    {"Animation", "clip", Rule::Clip},
    {"Animator", "controller", Rule::Controller},
    {"LimbPlacement", "goal", Rule::Range, 0, 3, "0 left foot, 1 right foot, 2 left hand, 3 right hand"},
    {"LimbPlacement", "weight", Rule::Range, 0, 1, "a weight"},
    {"AudioSource", "clip", Rule::Sound},
    {"AudioSource", "volume", Rule::Range, 0, 1, "0 silent, 1 full"},
    {"AudioSource", "pitch", Rule::Positive},
};

// The numbers of a value (one for a number, each component for a vector).
std::vector<double> numbersOf(const Value& v) {
  // A whole number and a real one come out alike, so a rule needn't care which kind the field has.
  if (auto d = std::get_if<double>(&v.v)) return {*d};
  if (auto i = std::get_if<int64_t>(&v.v)) return {static_cast<double>(*i)};
  if (auto x = std::get_if<vec2>(&v.v)) return {x->x, x->y};
  if (auto x = std::get_if<vec3>(&v.v)) return {x->x, x->y, x->z};
  if (auto x = std::get_if<vec4>(&v.v)) return {x->x, x->y, x->z, x->w};
  // Strings and other kinds have no numbers, so the sign and range rules find nothing to object
  // to.
  return {};
}

// Gives the shortest digits that read back as the same number, so 0.1 is shown as 0.1 and not with
// a tail of rounding error.
std::string shown(double d) { return fmt::format("{}", d); }

// Starts with a space and brackets the text, so it can be appended straight to a message. With no
// errors it adds nothing.
std::string firstError(const std::vector<FileError>& errors) {
  return errors.empty() ? std::string() : " (" + errors.front().str() + ")";
}

// The name is null when the value is not a string, and the name rules then accept it. They accept
// an empty name too, since there is nothing to look up.
std::string checkRule(const FieldRule& r, const Value& v) {
  const std::string* name = std::get_if<std::string>(&v.v);
  switch (r.rule) {
    case Rule::Positive:
    case Rule::NonNegative: {
      const bool strict = r.rule == Rule::Positive;
      const auto ns = numbersOf(v);
      // The comparisons are negated so that NaN, which compares false with everything, is refused;
      // d <= 0 would let it through. The first bad part ends the check: a box size of (1, 0, 2) is
      // refused for its 0.
      for (double d : ns)
        if (strict ? !(d > 0) : !(d >= 0))
          return ns.size() == 1 ? fmt::format("must be {} 0, not {}", strict ? "above" : "at least", shown(d))
                                : fmt::format("every part must be {} 0, found {}", strict ? "above" : "at least",
                                              shown(d));
      return "";
    }
    case Rule::Range:
      // Each part of a vector must lie within the bounds, and NaN fails here as well. For
      // fieldOfView 179 passes and 179.5 does not.
      for (double d : numbersOf(v))
        if (!(d >= r.lo && d <= r.hi))
          return fmt::format("{} is out of range {}..{} ({})", shown(d), shown(r.lo), shown(r.hi), r.what);
      return "";
    case Rule::NonZero: {
      // This is the squared length, so the limit of 1e-12 stands for a length of 1e-6: (1e-7, 0,
      // 0) sums to 1e-14 and counts as zero. The vector need not be of unit length. Unlike the
      // other numeric rules, a value without numbers is refused, as its sum stays 0.
      double len = 0;
      for (double d : numbersOf(v)) len += d * d;
      return len > 1e-12 ? "" : "a direction cannot be the zero vector";
    }
    case Rule::Mesh:
      if (!name || name->empty() || MeshLibrary::has(*name)) return "";
      return "no mesh named '" + *name + "'";
    case Rule::Clip: {
      if (!name || name->empty()) return "";
      // The clip is really loaded, so a file that exists but can't be read as a clip is refused
      // too. The list is local: the caller gets one message, with the loader's first error in it.
      std::vector<FileError> errors;
      if (loadAnimationClip(*name, errors)) return "";
      return "no animation clip '" + *name + "'" + firstError(errors);
    }
    case Rule::Controller: {
      if (!name || name->empty()) return "";
      std::vector<FileError> errors;
      if (loadAnimatorController(*name, errors)) return "";
      return "no animator controller '" + *name + "'" + firstError(errors);
    }
    case Rule::Sound:
      if (!name || name->empty()) return "";
      // The match is exact, including case, and covers the built-in clips alone; no sound file is
      // looked for.
      for (const audio::ClipRecipe& c : audio::builtinClips())
        if (c.name == *name) return "";
      return "no sound clip '" + *name + "'";
  }
  return "";
}

}  // namespace

// The first matching row decides, so a second row for the same field would have no effect; a field
// that needs two conditions needs a Rule that covers both. Names must match the table exactly, so
// a renamed field loses its check without any message until its row is renamed too.
std::string checkFieldValue(std::string_view type, std::string_view field, const Value& value) {
  for (const FieldRule& r : kRules)
    if (r.type == type && r.field == field) return checkRule(r, value);
  return "";
}

}  // namespace rf::detail
