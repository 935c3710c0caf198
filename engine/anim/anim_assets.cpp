/*
 * Turns YAML text into animation clips and animator controllers, appending problems to the
 * caller's error list. The load functions find and read a file, ask a cache keyed by name and
 * text, and parse on a miss; the parse functions start from text already in memory. Parser holds
 * the grammar: small typed readers report a problem and return false, and the larger readers
 * mostly skip the broken piece and go on, so one pass can report several errors. A clip or
 * controller is returned only if its own parse added no error.
 */
#include "engine/anim/anim_assets.h"

#include <cmath>
#include <map>
#include <set>

#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include "engine/core/reflect.h"
#include "engine/io/detail/file_text_cache.h"
#include "engine/io/detail/yaml_load.h"
#include "engine/io/paths.h"
#include "engine/io/text_file.h"

namespace rf {
namespace {

// Selects how tangents are filled in for a whole track. Explicit in and out tangents on single
// keys are applied afterwards and win.
enum class Interp { Smooth, Linear, Step };

// One Parser serves one document. It remembers how long the caller's list was at construction, so
// ok() judges this document alone even when the list already held errors. The list is held by
// reference and must outlive the parser.
class Parser {
 public:
  Parser(std::vector<FileError>& errors, std::string file)
      : errors_(errors), file_(std::move(file)), start_(errors.size()) {}

  bool ok() const { return errors_.size() == start_; }
  const std::string& file() const { return file_; }

  void add(const YAML::Node& n, const std::string& field, std::string msg) {
    FileError e;
    e.file = file_;
    const YAML::Mark m = n.IsDefined() ? n.Mark() : YAML::Mark::null_mark();
    if (m.line >= 0) {
      e.line = m.line + 1;
      e.column = m.column + 1;
    }
    e.field = field;
    e.message = std::move(msg);
    errors_.push_back(std::move(e));
  }

  static std::string describe(const YAML::Node& n) {
    switch (n.Type()) {
      case YAML::NodeType::Null:
        return "nothing";
      case YAML::NodeType::Scalar:
        return "'" + n.Scalar() + "'";
      case YAML::NodeType::Sequence:
        return "a list";
      case YAML::NodeType::Map:
        return "a map";
      default:
        return "no value";
    }
  }

  // YAML can spell infinity and NaN as .inf and .nan. Both are refused here, which also keeps NAN
  // free to mean "not given" in curveKeys.
  bool number(const YAML::Node& n, const std::string& field, float& out) {
    double d;
    if (n.IsScalar() && YAML::convert<double>::decode(n, d) && std::isfinite(d)) {
      out = static_cast<float>(d);
      return true;
    }
    add(n, field, "expected a number, found " + describe(n));
    return false;
  }
  bool boolean(const YAML::Node& n, const std::string& field, bool& out) {
    if (n.IsScalar() && YAML::convert<bool>::decode(n, out)) return true;
    add(n, field, "expected true or false, found " + describe(n));
    return false;
  }
  bool name(const YAML::Node& n, const std::string& field, std::string& out) {
    if (n.IsScalar() && !n.Scalar().empty()) {
      out = n.Scalar();
      return true;
    }
    add(n, field, "expected a name, found " + describe(n));
    return false;
  }
  // Unlike name(), this accepts an empty value: a bare 'path:' is null in YAML and gives an empty
  // string.
  bool text(const YAML::Node& n, const std::string& field, std::string& out) {
    if (n.IsNull()) return out.clear(), true;
    if (n.IsScalar()) return out = n.Scalar(), true;
    add(n, field, "expected text, found " + describe(n));
    return false;
  }
  // The number is written to out before the sign is checked, so out holds the negative value when
  // this returns false. Callers must go by the result.
  bool time(const YAML::Node& n, const std::string& field, float& out) {
    if (!number(n, field, out)) return false;
    if (out < 0) {
      add(n, field, "a time cannot be negative");
      return false;
    }
    return true;
  }

  // Checks that a map holds only the given keys (and no key twice).
  bool keys(const YAML::Node& n, const std::string& field, std::initializer_list<const char*> allowed) {
    if (!n.IsMap()) {
      add(n, field, "expected a map, found " + describe(n));
      return false;
    }
    // Duplicates are looked for here because a later lookup by key yields a single entry and would
    // hide the other. The loop runs to the end before returning, so one pass reports each bad key
    // in the map.
    std::set<std::string> seen;
    bool good = true;
    for (auto it = n.begin(); it != n.end(); ++it) {
      const std::string k = it->first.Scalar();
      if (!seen.insert(k).second) {
        add(it->first, field, fmt::format("duplicate key '{}'", k));
        good = false;
        continue;
      }
      bool known = false;
      for (const char* a : allowed) known = known || k == a;
      if (!known) {
        std::string list;
        for (const char* a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
        add(it->first, field, fmt::format("unknown key '{}' (expected {})", k, list));
        good = false;
      }
    }
    return good;
  }

  // ---- clips --------------------------------------------------------------------

  // Keys of N curves: [t, a, b, ...], [t, [a, b, ...]] or { t:, v: [..], in: [..], out: [..] }.
  bool curveKeys(const YAML::Node& n, const std::string& field, int dims, AnimationCurve* curves,
                 Interp interp) {
    if (!n.IsSequence() || n.size() == 0) {
      add(n, field, "expected a list of keys, found " + describe(n));
      return false;
    }
    // Explicit tangents wait in this list until the curves exist and the interpolation pass has
    // run. NAN in either member means that side was not given and keeps the computed tangent.
    struct Tan {
      int key;
      int dim;
      float in, out;
    };
    std::vector<Tan> tangents;
    // Four is the largest dims passed in: 3 for transforms, 4 for colours. A larger value would
    // run past this array.
    std::vector<Keyframe> perDim[4];
    // Times are never negative, so -1 lets a first key at 0 pass the strictly increasing test.
    float last = -1;
    bool good = true;
    for (size_t i = 0; i < n.size(); ++i) {
      const YAML::Node k = n[i];
      const std::string kf = fmt::format("{}[{}]", field, i);
      float t = 0;
      std::vector<float> v, in, out;
      // Reports its own error. A failure can leave dst partly filled, so its content counts only
      // when this returns true.
      auto vec = [&](const YAML::Node& x, const std::string& f, std::vector<float>& dst) {
        if (dims == 1 && x.IsScalar()) {
          float s;
          if (!number(x, f, s)) return false;
          dst = {s};
          return true;
        }
        if (!x.IsSequence() || static_cast<int>(x.size()) != dims) {
          add(x, f, fmt::format("expected {} numbers, found {}", dims, describe(x)));
          return false;
        }
        dst.resize(static_cast<size_t>(dims));
        for (int d = 0; d < dims; ++d)
          if (!number(x[static_cast<size_t>(d)], f, dst[static_cast<size_t>(d)])) return false;
        return true;
      };
      if (k.IsMap()) {
        // The check for 't' and 'v' inside runs whichever test failed, so a map with an unknown
        // key and no 'v' gets both messages.
        if (!keys(k, kf, {"t", "v", "in", "out"}) || !k["t"] || !k["v"]) {
          if (k.IsMap() && (!k["t"] || !k["v"])) add(k, kf, "a key needs 't' and 'v'");
          good = false;
          continue;
        }
        if (!time(k["t"], kf + ".t", t) || !vec(k["v"], kf + ".v", v)) {
          good = false;
          continue;
        }
        // An absent side leaves its vector empty, which is how the code further down tells it from
        // a given one. A broken tangent fails the curve, yet the key still takes part in the time
        // check so later keys have something to compare with.
        if (k["in"] && !vec(k["in"], kf + ".in", in)) good = false;
        if (k["out"] && !vec(k["out"], kf + ".out", out)) good = false;
      } else if (k.IsSequence() && k.size() == 2 && k[1].IsSequence()) {
        // The nested form [t, [a, b, c]] is tested before the flat one because with one dimension
        // both have two elements; only the inner list tells them apart.
        if (!time(k[0], kf, t) || !vec(k[1], kf, v)) {
          good = false;
          continue;
        }
      } else if (k.IsSequence() && static_cast<int>(k.size()) == dims + 1) {
        if (!time(k[0], kf, t)) {
          good = false;
          continue;
        }
        v.resize(static_cast<size_t>(dims));
        // Flat form: with dims 3, [0.5, 1, 2, 3] gives t = 0.5 and v = 1, 2, 3. The old vg stands
        // last in the && so number() still runs after a failure and each bad value is reported.
        bool vg = true;
        for (int d = 0; d < dims; ++d)
          vg = number(k[static_cast<size_t>(d + 1)], kf, v[static_cast<size_t>(d)]) && vg;
        if (!vg) {
          good = false;
          continue;
        }
      } else {
        add(k, kf, fmt::format("expected a key [time, {} values], found {}", dims, describe(k)));
        good = false;
        continue;
      }
      // Equal times are refused too. last moves only on accepted keys: for times 0, 2, 1, 1.5 both
      // 1 and 1.5 are reported, since each is compared with 2.
      if (t <= last) {
        add(k, kf, "key times must increase");
        good = false;
        continue;
      }
      last = t;
      // The per-dimension lists grow together, so the size of the first is the index this key gets
      // in each curve.
      const int idx = static_cast<int>(perDim[0].size());
      for (int d = 0; d < dims; ++d) {
        perDim[d].push_back({t, v[static_cast<size_t>(d)], 0, 0});
        if (!in.empty() || !out.empty()) {
          Tan tn{idx, d, NAN, NAN};
          if (!in.empty()) tn.in = in[static_cast<size_t>(d)];
          if (!out.empty()) tn.out = out[static_cast<size_t>(d)];
          tangents.push_back(tn);
        }
      }
    }
    // Nothing is written to curves unless the whole list is valid, so the caller can simply drop
    // the track on false.
    if (!good) return false;
    for (int d = 0; d < dims; ++d) {
      AnimationCurve c(std::move(perDim[d]));
      switch (interp) {
        case Interp::Smooth:
          c.smoothTangents();
          break;
        case Interp::Linear:
          c.linearTangents();
          break;
        case Interp::Step:
          c.stepTangents();
          break;
      }
      for (const Tan& tn : tangents) {
        if (tn.dim != d) continue;
        // Works on a copy, replaces just the given sides and writes it back. The time stays the
        // same, so the indices stored in tangents still fit the curve.
        Keyframe kf = c[tn.key];
        if (!std::isnan(tn.in)) kf.inTangent = tn.in;
        if (!std::isnan(tn.out)) kf.outTangent = tn.out;
        c.moveKey(tn.key, kf);
      }
      curves[d] = std::move(c);
    }
    return true;
  }

  // Gives up at the first bad key, where curveKeys goes on through the list. out may then already
  // hold the earlier keys, so the caller has to discard it when this returns false.
  bool stepKeys(const YAML::Node& n, const std::string& field, std::vector<StepKey>& out) {
    if (!n.IsSequence() || n.size() == 0) {
      add(n, field, "expected a list of [time, true/false] keys, found " + describe(n));
      return false;
    }
    float last = -1;
    for (size_t i = 0; i < n.size(); ++i) {
      const YAML::Node k = n[i];
      const std::string kf = fmt::format("{}[{}]", field, i);
      StepKey s;
      if (!k.IsSequence() || k.size() != 2) {
        add(k, kf, "expected [time, true/false], found " + describe(k));
        return false;
      }
      if (!time(k[0], kf, s.time) || !boolean(k[1], kf, s.value)) return false;
      if (s.time <= last) {
        add(k, kf, "key times must increase");
        return false;
      }
      last = s.time;
      out.push_back(s);
    }
    return true;
  }

  // One YAML track can give several clip tracks: each property present becomes its own entry under
  // the same path. The properties fail separately, so a bad position does not hide an error in
  // scale. A missing path is the empty string.
  void track(const YAML::Node& n, const std::string& field, AnimationClip& clip) {
    if (!keys(n, field,
              {"path", "position", "rotation", "scale", "active", "enabled", "color", "interpolation"}))
      return;
    std::string path;
    if (n["path"] && !text(n["path"], field + ".path", path)) return;
    Interp interp = Interp::Smooth;
    if (const YAML::Node i = n["interpolation"]) {
      const std::string s = i.IsScalar() ? i.Scalar() : "";
      if (s == "smooth")
        interp = Interp::Smooth;
      else if (s == "linear")
        interp = Interp::Linear;
      else if (s == "step")
        interp = Interp::Step;
      else
        add(i, field + ".interpolation", "expected smooth, linear or step, found " + describe(i));
    }
    // Records that a property was present, not that it parsed, so a track whose sole property is
    // broken does not also get the "needs position, ..." message.
    bool any = false;
    const std::pair<const char*, TransformProperty> props[] = {{"position", TransformProperty::Position},
                                                               {"rotation", TransformProperty::Rotation},
                                                               {"scale", TransformProperty::Scale}};
    for (const auto& [key, prop] : props)
      if (const YAML::Node v = n[key]) {
        any = true;
        TransformTrack t;
        t.path = path;
        t.property = prop;
        if (curveKeys(v, field + "." + key, 3, t.curves, interp)) clip.transforms.push_back(std::move(t));
      }
    if (const YAML::Node v = n["color"]) {
      any = true;
      ColorTrack t;
      t.path = path;
      // Colours have no smooth mode: smooth, whether by default or written out, becomes linear
      // here, while step is kept.
      if (curveKeys(v, field + ".color", 4, t.curves, interp == Interp::Smooth ? Interp::Linear : interp))
        clip.colors.push_back(std::move(t));
    }
    if (const YAML::Node v = n["active"]) {
      any = true;
      ActiveTrack t;
      t.path = path;
      if (stepKeys(v, field + ".active", t.keys)) clip.actives.push_back(std::move(t));
    }
    if (const YAML::Node v = n["enabled"]) {
      any = true;
      EnabledTrack t;
      t.path = path;
      if (keys(v, field + ".enabled", {"component", "keys"})) {
        if (!v["component"] || !v["keys"]) {
          add(v, field + ".enabled", "needs 'component' and 'keys'");
        } else if (name(v["component"], field + ".enabled.component", t.component)) {
          // The component name is checked while parsing, so its type must already be known to
          // findType when the clip is read, or the clip is refused.
          if (!findType(t.component))
            add(v["component"], field + ".enabled.component",
                fmt::format("unknown component type '{}'", t.component));
          else if (stepKeys(v["keys"], field + ".enabled.keys", t.keys))
            clip.enables.push_back(std::move(t));
        }
      }
    }
    if (!any) add(n, field, "a track needs position, rotation, scale, active, enabled or color");
  }

  void event(const YAML::Node& n, const std::string& field, AnimationClip& clip) {
    if (!keys(n, field, {"time", "method", "arg"})) return;
    AnimationEvent e;
    if (!n["time"] || !n["method"]) {
      add(n, field, "an event needs 'time' and 'method'");
      return;
    }
    if (!time(n["time"], field + ".time", e.time) || !name(n["method"], field + ".method", e.method)) return;
    if (const YAML::Node a = n["arg"]) {
      if (!a.IsScalar()) {
        add(a, field + ".arg", "expected a number or text, found " + describe(a));
        return;
      }
      long long i;
      double d;
      // The integer test comes first because a whole number also decodes as a double: 3 is stored
      // as an integer, 3.5 as a double, and 'left' as text.
      if (YAML::convert<long long>::decode(a, i))
        e.arg = Value(static_cast<int64_t>(i));
      else if (YAML::convert<double>::decode(a, d))
        e.arg = Value(d);
      else
        e.arg = Value(a.Scalar());
    }
    clip.events.push_back(std::move(e));
  }

  // Body of a clip (`clip:` allowed only in a clip file).
  std::shared_ptr<AnimationClip> clip(const YAML::Node& n, const std::string& field, std::string clipName,
                                      bool file) {
    auto c = std::make_shared<AnimationClip>();
    c->name = std::move(clipName);
    // Compared with the size on entry, not through ok(), so an inline clip is judged by its own
    // errors and is not lost because an earlier clip in the same controller was broken.
    const size_t before = errors_.size();
    if (file ? !keys(n, field, {"clip", "loop", "length", "tracks", "events"})
             : !keys(n, field, {"loop", "length", "tracks", "events"}))
      return nullptr;
    // Prefix for error fields: a clip file gives 'tracks[0]', an inline clip called walk gives
    // 'clips.walk.tracks[0]'.
    const std::string pre = field.empty() ? "" : field + ".";
    if (n["loop"]) boolean(n["loop"], pre + "loop", c->loop);
    float length = 0;
    if (n["length"] && time(n["length"], pre + "length", length)) c->setLength(length);
    if (const YAML::Node t = n["tracks"]) {
      if (!t.IsSequence())
        add(t, pre + "tracks", "expected a list of tracks, found " + describe(t));
      else
        for (size_t i = 0; i < t.size(); ++i) track(t[i], fmt::format("{}tracks[{}]", pre, i), *c);
    }
    if (const YAML::Node e = n["events"]) {
      if (!e.IsSequence())
        add(e, pre + "events", "expected a list of events, found " + describe(e));
      else
        for (size_t i = 0; i < e.size(); ++i) event(e[i], fmt::format("{}events[{}]", pre, i), *c);
    }
    // Must follow the loops above, once tracks and events have been added. It also runs after
    // errors, but that clip is then discarded by the return below.
    c->finish();
    return errors_.size() == before ? c : nullptr;
  }

  // ---- controllers --------------------------------------------------------------

  std::shared_ptr<AnimatorController> controller(const YAML::Node& root) {
    // References are resolved while reading, so the sections are taken in a fixed order whatever
    // their order in the file. A parameter or state that is skipped as broken can bring a further
    // error from each transition that names it.
    if (!keys(root, "", {"controller", "parameters", "default", "states", "transitions", "clips"}))
      return nullptr;
    std::string cname;
    if (!name(root["controller"], "controller", cname)) return nullptr;
    auto c = std::make_shared<AnimatorController>(cname);
    c->setFile(file_);

    // Holds the inline clips that parsed. A broken one is missing here but still found in
    // root["clips"]; the state loop uses that difference to avoid reporting it twice.
    std::map<std::string, std::shared_ptr<const AnimationClip>> clips;
    if (const YAML::Node cl = root["clips"]) {
      if (!cl.IsMap())
        add(cl, "clips", "expected a map of clip names to clips, found " + describe(cl));
      else
        for (auto it = cl.begin(); it != cl.end(); ++it) {
          const std::string k = it->first.Scalar();
          if (auto body = clip(it->second, "clips." + k, k, false)) clips[k] = body;
        }
    }

    if (const YAML::Node ps = root["parameters"]) {
      if (!ps.IsSequence())
        add(ps, "parameters", "expected a list of parameters, found " + describe(ps));
      else
        for (size_t i = 0; i < ps.size(); ++i) {
          const YAML::Node p = ps[i];
          const std::string f = fmt::format("parameters[{}]", i);
          if (!keys(p, f, {"name", "type", "default"})) continue;
          std::string pn, tn;
          if (!name(p["name"], f + ".name", pn) || !name(p["type"], f + ".type", tn)) continue;
          if (c->findParameter(pn) >= 0) {
            add(p["name"], f + ".name", fmt::format("parameter '{}' defined twice", pn));
            continue;
          }
          AnimParamType type;
          if (tn == "float")
            type = AnimParamType::Float;
          else if (tn == "int")
            type = AnimParamType::Int;
          else if (tn == "bool")
            type = AnimParamType::Bool;
          else if (tn == "trigger")
            type = AnimParamType::Trigger;
          else {
            add(p["type"], f + ".type", "expected float, int, bool or trigger, found " + describe(p["type"]));
            continue;
          }
          // Defaults of every type are passed on as float: true is 1, false is 0, and an int must
          // have no fraction, so 2 is accepted and 2.5 is reported.
          float dv = 0;
          if (const YAML::Node d = p["default"]) {
            if (type == AnimParamType::Bool || type == AnimParamType::Trigger) {
              bool b;
              if (!boolean(d, f + ".default", b)) continue;
              dv = b ? 1.0f : 0.0f;
            } else {
              if (!number(d, f + ".default", dv)) continue;
              if (type == AnimParamType::Int && dv != std::floor(dv)) {
                add(d, f + ".default", "expected a whole number");
                continue;
              }
            }
          }
          c->addParameter(pn, type, dv);
        }
    }

    const YAML::Node ss = root["states"];
    if (!ss || !ss.IsSequence() || ss.size() == 0) {
      // A missing section has no position of its own, so the error then points at the root map.
      add(ss ? ss : root, "states", "a controller needs a list of states");
      return nullptr;
    }
    for (size_t i = 0; i < ss.size(); ++i) {
      const YAML::Node s = ss[i];
      const std::string f = fmt::format("states[{}]", i);
      if (!keys(s, f, {"name", "clip", "speed"})) continue;
      std::string sn;
      if (!name(s["name"], f + ".name", sn)) continue;
      if (c->findState(sn) >= 0) {
        add(s["name"], f + ".name", fmt::format("state '{}' defined twice", sn));
        continue;
      }
      float speed = 1;
      if (s["speed"] && !number(s["speed"], f + ".speed", speed)) continue;
      // Stays null for a state without a clip, which is allowed. Otherwise an inline clip takes
      // precedence over a clip file of the same name.
      std::shared_ptr<const AnimationClip> body;
      if (const YAML::Node cl = s["clip"]) {
        std::string cn;
        if (!name(cl, f + ".clip", cn)) continue;
        if (auto it = clips.find(cn); it != clips.end()) {
          body = it->second;
        } else if (root["clips"] && root["clips"][cn]) {
          continue;  // defined inline but broken: already reported
        } else {
          // Collected apart so that the message at the state comes first, followed by the reasons
          // from the clip file.
          std::vector<FileError> sub;
          body = loadAnimationClip(cn, sub);
          // Keeps the exact clip pointer, which loadAnimatorController later compares to learn
          // whether the file still gives the same clip. Inline clips need no entry: they are part
          // of the controller's own text.
          if (body && clipFiles) clipFiles->emplace_back(cn, body);
          if (!body) {
            add(cl, f + ".clip", fmt::format("clip '{}' is neither under clips: nor a clip file", cn));
            for (auto& e : sub) errors_.push_back(std::move(e));
            continue;
          }
        }
      }
      c->addState(sn, body, speed);
    }

    if (const YAML::Node d = root["default"]) {
      std::string dn;
      if (name(d, "default", dn)) {
        int idx = c->findState(dn);
        if (idx < 0)
          add(d, "default", fmt::format("no state '{}'", dn));
        else
          c->setDefaultState(idx);
      }
    }

    if (const YAML::Node ts = root["transitions"]) {
      if (!ts.IsSequence())
        add(ts, "transitions", "expected a list of transitions, found " + describe(ts));
      else
        for (size_t i = 0; i < ts.size(); ++i) transition(ts[i], fmt::format("transitions[{}]", i), *c);
    }
    // finish() runs only when this document has given no error so far, so the problems it reports
    // cannot stem from entries skipped above.
    if (!ok()) return nullptr;
    std::vector<std::string> problems;
    if (!c->finish(&problems)) {
      for (auto& p : problems) add(root, "", p);
      return nullptr;
    }
    return c;
  }

  // Returns a state index, kAnyState for the word 'any' where allowed, or -2 once an error has
  // been reported. kAnyState must therefore differ from -2. 'any' is tested before the state
  // names, so a state of that name cannot be chosen as a source.
  int stateRef(const YAML::Node& n, const std::string& field, const AnimatorController& c, bool allowAny) {
    std::string s;
    if (!name(n, field, s)) return -2;
    if (allowAny && s == "any") return AnimTransition::kAnyState;
    int idx = c.findState(s);
    if (idx < 0) add(n, field, fmt::format("no state '{}'", s));
    return idx < 0 ? -2 : idx;
  }

  // Adds one test to t. A failure is reported but not returned, so transition() goes on to the
  // next condition; the added error is what later makes controller() return null.
  void condition(const YAML::Node& n, const std::string& field, const AnimatorController& c,
                 AnimTransition& t) {
    if (!keys(n, field, {"param", "is", "greater", "less", "equals", "notEqual"})) return;
    std::string pn;
    if (!name(n["param"], field + ".param", pn)) return;
    int idx = c.findParameter(pn);
    if (idx < 0) {
      add(n["param"], field + ".param", fmt::format("no parameter '{}'", pn));
      return;
    }
    const AnimParamType type = c.parameters()[static_cast<size_t>(idx)].type;
    const char* ops[] = {"is", "greater", "less", "equals", "notEqual"};
    const char* op = nullptr;
    // Looks at all five operators and does not stop at the first, so { param: x, greater: 1, less:
    // 5 } is refused; each test takes its own list entry.
    for (const char* o : ops)
      if (n[o]) {
        if (op) {
          add(n, field, "a condition has one test");
          return;
        }
        op = o;
      }
    const std::string of = field + "." + (op ? op : "");
    const bool flag = type == AnimParamType::Bool || type == AnimParamType::Trigger;
    // Leaving the operator out means 'is: true', so { param: grounded } is complete for a bool.
    // With 'is: false' the same test becomes IfNot.
    if (!op || std::string(op) == "is") {
      bool v = true;
      if (op && !boolean(n[op], of, v)) return;
      if (!flag) {
        add(n, field,
            fmt::format("{} '{}' needs greater, less, equals or notEqual", animParamTypeName(type), pn));
        return;
      }
      if (type == AnimParamType::Trigger && !v) {
        add(n[op], of, fmt::format("trigger '{}' can only be tested for being set", pn));
        return;
      }
      t.when(pn, v ? ConditionMode::If : ConditionMode::IfNot);
      return;
    }
    float v;
    if (!number(n[op], of, v)) return;
    const std::string o = op;
    // What reaches this point is a comparison with a number. Ints take all four, floats take
    // greater and less but no equality test, and bools and triggers take none.
    if (flag || (type == AnimParamType::Float && (o == "equals" || o == "notEqual"))) {
      add(n[op], of, fmt::format("{} '{}' cannot be tested with {}", animParamTypeName(type), pn, o));
      return;
    }
    ConditionMode m = o == "greater"  ? ConditionMode::Greater
                      : o == "less"   ? ConditionMode::Less
                      : o == "equals" ? ConditionMode::Equals
                                      : ConditionMode::NotEqual;
    t.when(pn, m, v);
  }

  // Builds the transition in a local and hands it to the controller as the last step, so an early
  // return leaves no half-built entry behind.
  void transition(const YAML::Node& n, const std::string& field, AnimatorController& c) {
    if (!keys(n, field,
              {"from", "to", "trigger", "conditions", "exitTime", "duration", "canTransitionToSelf"}))
      return;
    if (!n["from"] || !n["to"]) {
      add(n, field, "a transition needs 'from' and 'to'");
      return;
    }
    const int from = stateRef(n["from"], field + ".from", c, true);
    const int to = stateRef(n["to"], field + ".to", c, false);
    if (from == -2 || to == -2) return;
    AnimTransition t;
    t.from = from;
    t.to = to;
    if (const YAML::Node tr = n["trigger"]) {
      std::string pn;
      if (!name(tr, field + ".trigger", pn)) return;
      int idx = c.findParameter(pn);
      if (idx < 0 || c.parameters()[static_cast<size_t>(idx)].type != AnimParamType::Trigger) {
        add(tr, field + ".trigger", fmt::format("no trigger parameter '{}'", pn));
        return;
      }
      // Adds its test to the same t as the conditions list below, so a transition may have both.
      t.when(pn);
    }
    if (const YAML::Node cs = n["conditions"]) {
      if (!cs.IsSequence()) {
        add(cs, field + ".conditions", "expected a list of conditions, found " + describe(cs));
        return;
      }
      for (size_t i = 0; i < cs.size(); ++i)
        condition(cs[i], fmt::format("{}.conditions[{}]", field, i), c, t);
    }
    if (const YAML::Node e = n["exitTime"]) {
      float v;
      if (!time(e, field + ".exitTime", v)) return;
      t.atExit(v);
    }
    if (const YAML::Node d = n["duration"]) {
      if (!time(d, field + ".duration", t.duration)) return;
    }
    if (const YAML::Node s = n["canTransitionToSelf"]) {
      if (!boolean(s, field + ".canTransitionToSelf", t.canTransitionToSelf)) return;
    }
    // Judges what was accepted, not what was written: an empty conditions list counts as none, and
    // a transition whose sole condition was refused gets this message as well.
    if (t.pending.empty() && !t.hasExitTime) {
      add(n, field, "a transition needs a trigger, conditions or an exit time");
      return;
    }
    // The move replaces the whole new entry, from and to included, which is why t needs both set
    // above.
    AnimTransition& added = c.addTransition(t.from, t.to);
    added = std::move(t);
  }

  // When set, the clip files the controller took its states from (name, clip).
  std::vector<std::pair<std::string, std::shared_ptr<const AnimationClip>>>* clipFiles = nullptr;

 private:
  std::vector<FileError>& errors_;
  std::string file_;
  size_t start_;
};

bool loadYaml(std::string_view text, const std::string& displayName, YAML::Node& out,
              std::vector<FileError>& errors) {
  return detail::loadYaml(std::string(text), displayName, out, errors);
}

// Clips and controllers share one folder: the name walk is read from animators/walk.yaml for
// either. Errors carry the bare name until the path is resolved, then the path, with line and
// column 0 because no text has been parsed. path and text are complete only when this returns
// true.
bool readAsset(std::string_view name, std::string& path, std::string& text, std::vector<FileError>& errors) {
  auto r = resolveAssetPath("animators/" + std::string(name) + ".yaml");
  if (!r) {
    errors.push_back({std::string(name), 0, 0, "", r.error});
    return false;
  }
  path = r.path.string();
  std::string why;
  if (!readDataFile(r.path, text, why)) {
    errors.push_back({path, 0, 0, "", why});
    return false;
  }
  return true;
}

// One static cache per type, created on first use, so a clip and a controller asked for under the
// same name cannot be mixed up.
template <class T>
detail::FileTextCache<T>& cache() {
  static detail::FileTextCache<T> c;
  return c;
}

using ClipFiles = std::vector<std::pair<std::string, std::shared_ptr<const AnimationClip>>>;

std::shared_ptr<AnimatorController> parseController(std::string_view yaml, const std::string& displayName,
                                                    std::vector<FileError>& errors, ClipFiles* clipFiles) {
  YAML::Node root;
  if (!loadYaml(yaml, displayName, root, errors)) return nullptr;
  Parser p(errors, displayName);
  p.clipFiles = clipFiles;
  // IsMap() has to come first: yaml-cpp throws on a key lookup in a document that is a plain
  // scalar.
  if (!root.IsMap() || !root["controller"]) {
    p.add(root, "", "a controller file starts with 'controller: NAME'");
    return nullptr;
  }
  return p.controller(root);
}

}  // namespace

// Does not touch the cache: each successful call makes a new clip that the caller may change,
// while the loaders hand out shared const ones.
std::shared_ptr<AnimationClip> parseAnimationClip(std::string_view yaml, const std::string& displayName,
                                                  std::vector<FileError>& errors) {
  YAML::Node root;
  if (!loadYaml(yaml, displayName, root, errors)) return nullptr;
  Parser p(errors, displayName);
  if (!root.IsMap() || !root["clip"]) {
    p.add(root, "", "a clip file starts with 'clip: NAME'");
    return nullptr;
  }
  std::string name;
  if (!p.name(root["clip"], "clip", name)) return nullptr;
  return p.clip(root, "", name, true);
}

// A clip name that is not defined inline still goes through loadAnimationClip, so even this call
// can read files and fill the clip cache.
std::shared_ptr<AnimatorController> parseAnimatorController(std::string_view yaml,
                                                            const std::string& displayName,
                                                            std::vector<FileError>& errors) {
  return parseController(yaml, displayName, errors, nullptr);
}

// Both loaders read the file at every call and parse it only when its bytes changed, so
// an edited controller or clip shows at the next load. A controller is kept only while
// every clip file it took states from still loads as the same clip.
std::shared_ptr<const AnimatorController> loadAnimatorController(std::string_view name,
                                                                 std::vector<FileError>& errors) {
  std::string path, text;
  if (!readAsset(name, path, text, errors)) return nullptr;
  const std::string key(name);
  if (auto kept = cache<AnimatorController>().find(key, text)) return kept;
  const size_t before = errors.size();
  ClipFiles clipFiles;
  std::shared_ptr<const AnimatorController> ctrl = parseController(text, path, errors, &clipFiles);
  // A failed parse is not stored, so the next load parses the file again and reports its errors
  // again.
  if (ctrl && errors.size() == before) {
    std::vector<detail::FileTextCache<AnimatorController>::Dep> deps;
    // Each dependency reloads its clip and compares pointers. An unchanged file gives back the
    // cached object, while an edited one gives a new object and so a mismatch. The captured
    // shared_ptr keeps the old clip alive, so a new clip cannot land at the same address and pass
    // for it.
    for (auto& [clipName, clip] : clipFiles)
      deps.push_back([clipName, clip] {
        // These errors can be dropped: a failed reload returns null, which differs from clip and
        // so already counts as a change.
        std::vector<FileError> ignored;
        return loadAnimationClip(clipName, ignored) == clip;
      });
    cache<AnimatorController>().store(key, std::move(text), ctrl, std::move(deps));
  }
  return ctrl;
}

// A clip refers to no other file, so its name and text are enough to recognise it. Cached
// controllers depend on this returning the same pointer for an unchanged file.
std::shared_ptr<const AnimationClip> loadAnimationClip(std::string_view name,
                                                       std::vector<FileError>& errors) {
  std::string path, text;
  if (!readAsset(name, path, text, errors)) return nullptr;
  const std::string key(name);
  if (auto kept = cache<AnimationClip>().find(key, text)) return kept;
  const size_t before = errors.size();
  std::shared_ptr<const AnimationClip> clip = parseAnimationClip(text, path, errors);
  if (clip && errors.size() == before) cache<AnimationClip>().store(key, std::move(text), clip);
  return clip;
}

// Clips and controllers already handed out stay valid through their shared pointers. Later loads
// parse again and give new objects, even for unchanged files, so pointers from before and after
// must not be compared.
void clearAnimAssetCache() {
  cache<AnimatorController>().clear();
  cache<AnimationClip>().clear();
}

}  // namespace rf
