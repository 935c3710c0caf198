#pragma once
// Animator controllers and clips as YAML assets under assets/animators/.
//
//   controller: door                    # a controller file (NAME.yaml)
//   parameters:
//     - { name: open, type: trigger }   # float | int | bool | trigger; default: value
//   default: closed                     # else the first state
//   states:
//     - { name: closed, clip: shut }    # clip: a name under clips:, else a clip file
//     - { name: opening, clip: swing, speed: 1.5 }
//   transitions:
//     - { from: closed, to: opening, trigger: open }
//     - { from: opening, to: closed, exitTime: 1, duration: 0.2 }
//     - { from: any, to: closed, conditions: [ { param: n, equals: 0 } ] }
//   clips:
//     swing:
//       loop: false                     # length: seconds (else the last key)
//       tracks:
//         - path: Hinge                 # "" = the animated object itself
//           rotation: [[0, 0, 0, 0], [1, 0, 90, 0]]   # [t, x, y, z]; Euler degrees
//           interpolation: smooth       # smooth | linear | step
//         - path: Hinge/Light
//           active: [[0, false], [0.5, true]]
//         - path: Panel
//           enabled: { component: BoxCollider, keys: [[0, true], [1, false]] }
//         - path: Panel
//           color: [[0, [1, 1, 1, 1]], [1, [1, 0, 0, 1]]]
//       events:
//         - { time: 1, method: opened }         # arg: a string or number, optional
//
// A clip file has `clip: NAME` at the top and the clip's keys beside it. Keys may also
// be written { t: 0, v: [x, y, z], in: [..], out: [..] } to give tangents. Conditions:
// { param: p } (trigger or bool set), { param: p, is: false }, or one of greater / less
// (floats, ints) and equals / notEqual (ints) with a number.
//
// Loaders are all or nothing: on any error they return null and list every error as
// file:line:column: field: message. Loaded assets are shared: each load reads the file
// again but parses it only when its bytes changed, so edits show at the next load.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"
#include "engine/io/file_error.h"

namespace rf {

std::shared_ptr<const AnimatorController> loadAnimatorController(std::string_view name,
                                                                 std::vector<FileError>& errors);
std::shared_ptr<const AnimationClip> loadAnimationClip(std::string_view name, std::vector<FileError>& errors);

// From text; `displayName` stands for the file in messages. Clip names a controller
// does not define inline are loaded as clip files.
std::shared_ptr<AnimatorController> parseAnimatorController(std::string_view yaml,
                                                            const std::string& displayName,
                                                            std::vector<FileError>& errors);
std::shared_ptr<AnimationClip> parseAnimationClip(std::string_view yaml, const std::string& displayName,
                                                  std::vector<FileError>& errors);

// Drops the kept parses (tests).
void clearAnimAssetCache();

}  // namespace rf
