/*
 * Turns the YAML text of a scene, prefab or scene-list file into a FileDesc, a tree of objects,
 * components and overrides whose field values stay raw YAML nodes. parseText loads the YAML and
 * hands the root to Parser, which descends from object lists to objects to components, appends
 * problems to the caller's error list and reads on where it can. A non-null result can therefore
 * come with errors, so callers must compare the error count too. The number and bool readers serve
 * both Parser and the later conversion of field values. parsePrefabFile adds a cache of error-free
 * parses.
 */
#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include <fmt/format.h>

#include "engine/io/detail/file_text_cache.h"
#include "engine/io/detail/scene_desc.h"
#include "engine/io/detail/yaml_load.h"
#include "engine/io/text_file.h"

namespace rf::detail {
namespace {

// Bounds the recursion between parseObjectList and parseObject, so a deeply nested file gives an
// error instead of exhausting the stack. The top list is depth 0; a list at depth 64 is still read
// and one at 65 is refused.
constexpr int kMaxDepth = 64;

// Layer names every scene may use besides plain numbers 0..31.
struct NamedLayer {
  const char* name;
  int index;
};
// Names are compared exactly, case included. Index 3 and those above 5 have no name here and can
// be given only as numbers.
constexpr NamedLayer kLayers[] = {
    {"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5},
};

// Changes ASCII letters only and ignores the locale, so the bytes of other UTF-8 characters pass
// through untouched.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

class Parser {
 public:
  // err_ copies the name before file_ moves it away. Members are initialised in declaration order,
  // so err_ must stay declared above file_.
  Parser(std::vector<FileError>& errors, std::string file) : err_(errors, file), file_(std::move(file)) {}

  // Returns null only when the root is no map or has none of the three kind keys. After that it
  // returns whatever could be read, with the errors on the side.
  std::shared_ptr<FileDesc> parse(const YAML::Node& root) {
    auto out = std::make_shared<FileDesc>();
    out->file = file_;
    if (!root.IsMap()) {
      err_.add(posOf(root), "",
               "expected a map with 'scene:', 'prefab:' or 'scenes:' at the top, found " + describe(root));
      return nullptr;
    }
    // The first match decides the kind. With both 'scene' and 'prefab' present the file is a
    // scene, and the loop below then reports 'prefab' as an unknown key. A key with an empty value
    // still counts as present here and is refused later for its missing name.
    if (root["scene"]) {
      out->kind = FileKind::Scene;
    } else if (root["prefab"]) {
      out->kind = FileKind::Prefab;
    } else if (root["scenes"]) {
      out->kind = FileKind::SceneList;
    } else {
      err_.add(posOf(root), "", "the file needs a 'scene: NAME', 'prefab: NAME' or 'scenes:' key");
      return nullptr;
    }

    std::set<std::string> seen;
    for (auto it = root.begin(); it != root.end(); ++it) {
      const std::string key = keyOf(it->first);
      // The first entry wins; a repeat is reported and its value is not looked at.
      if (!seen.insert(key).second) {
        err_.add(posOf(it->first), key, "duplicate key");
        continue;
      }
      const YAML::Node v = it->second;  // a copy: it-> yields a temporary
      if ((key == "scene" && out->kind == FileKind::Scene) ||
          (key == "prefab" && out->kind == FileKind::Prefab)) {
        if (!v.IsScalar() || v.Scalar().empty())
          err_.add(valuePos(it), key, "expected a name, found " + describe(v));
        else
          out->declaredName = v.Scalar();
        out->namePos = valuePos(it);
      } else if (key == "objects" && out->kind != FileKind::SceneList) {
        parseObjectList(v, valuePos(it), "", out->objects, 0);
      } else if (key == "solution" && out->kind == FileKind::Scene) {
        if (!v.IsSequence() && !v.IsNull())
          err_.add(valuePos(it), key, "expected a list of pointer steps, found " + describe(v));
        else
          out->solution = v;
      } else if (key == "scenes" && out->kind == FileKind::SceneList) {
        parseSceneList(v, valuePos(it), *out);
      } else {
        err_.add(posOf(it->first), key,
                 fmt::format("unknown key '{}' in a {} file", key, kindName(out->kind)));
      }
    }
    // Entries that parseObject refused were not stored, so a prefab whose single root is not a map
    // is also reported here as having 0 objects.
    if (out->kind == FileKind::Prefab && out->objects.size() != 1)
      err_.add(root["objects"] ? posOf(root["objects"]) : posOf(root), "objects",
               fmt::format("a prefab holds exactly one root object, found {}", out->objects.size()));
    return out;
  }

 private:
  static const char* kindName(FileKind k) {
    return k == FileKind::Scene ? "scene" : k == FileKind::Prefab ? "prefab" : "scene list";
  }

  std::string keyOf(const YAML::Node& k) {
    if (k.IsScalar()) return k.Scalar();
    err_.add(posOf(k), "", "a key must be a plain name, found " + describe(k));
    // Stands in for the unusable key so that the loops can go on; they then treat "?" like any
    // other name.
    return "?";
  }

  // An empty value has no useful mark of its own (it points at the next line).
  static Pos valuePos(const YAML::const_iterator& it) {
    return it->second.IsNull() ? posOf(it->first) : posOf(it->second);
  }

  // Keeps out.scenes and out.scenePos in step: a refused entry goes into neither, so index i in
  // one belongs to index i in the other.
  void parseSceneList(const YAML::Node& v, Pos p, FileDesc& out) {
    if (!v.IsSequence()) {
      err_.add(p, "scenes", "expected a list of scene names, found " + describe(v));
      return;
    }
    if (v.size() == 0) {
      err_.add(p, "scenes", "the scene list is empty; the game needs at least one scene");
      return;
    }
    std::set<std::string> names;
    for (size_t i = 0; i < v.size(); ++i) {
      const YAML::Node e = v[i];
      const std::string field = fmt::format("scenes[{}]", i);
      if (!e.IsScalar() || e.Scalar().empty()) {
        err_.add(posOf(e), field, "expected a scene name, found " + describe(e));
        continue;
      }
      if (!names.insert(e.Scalar()).second) {
        err_.add(posOf(e), field, "scene '" + e.Scalar() + "' is listed twice");
        continue;
      }
      out.scenes.push_back(e.Scalar());
      out.scenePos.push_back(posOf(e));
    }
  }

  void parseObjectList(const YAML::Node& v, Pos p, const std::string& parentPath,
                       std::vector<ObjectDesc>& out, int depth) {
    const std::string field = parentPath.empty() ? "objects" : parentPath + "/children";
    // An empty 'objects:' or 'children:' counts as an empty list, not as an error.
    if (v.IsNull()) return;
    if (!v.IsSequence()) {
      err_.add(p, field, "expected a list of objects, found " + describe(v));
      return;
    }
    if (depth > kMaxDepth) {
      err_.add(p, field, fmt::format("objects nest deeper than {} levels", kMaxDepth));
      return;
    }
    for (size_t i = 0; i < v.size(); ++i) {
      ObjectDesc o;
      // i is the place in the file, not in out, so a label such as "#2" or "objects[2]" stays
      // right after earlier entries were refused.
      if (parseObject(v[i], parentPath, i, o, depth)) out.push_back(std::move(o));
    }
  }

  // Returns false only when the entry is not a map. An object with bad keys is still kept, without
  // the values that failed, so its remaining keys and children get checked in the same run.
  bool parseObject(const YAML::Node& n, const std::string& parentPath, size_t index, ObjectDesc& o,
                   int depth) {
    o.pos = posOf(n);
    if (!n.IsMap()) {
      err_.add(o.pos, fmt::format("{}[{}]", parentPath.empty() ? "objects" : parentPath + "/children", index),
               "expected an object (a map with name, components, ...), found " + describe(n));
      return false;
    }
    // Name first, so later messages can say which object they are about.
    if (auto prefab = n["prefab"]) {
      // The prefab must also be known before the loop because 'set' is refused when o.prefab is
      // empty, and 'set' may be written above 'prefab' in the file.
      if (!prefab.IsScalar() || prefab.Scalar().empty())
        err_.add(posOf(prefab), "prefab", "expected a prefab name, found " + describe(prefab));
      else
        o.prefab = prefab.Scalar();
      o.prefabPos = posOf(prefab);
    }
    // A malformed name is passed over silently here; the loop below reports it once.
    if (auto name = n["name"]; name && name.IsScalar() && !name.Scalar().empty()) o.name = name.Scalar();
    // Falls back from name to prefab to position: the third entry under Table, with neither name
    // nor prefab, is called "Table/#2" in messages.
    const std::string label =
        o.name.empty() ? (o.prefab.empty() ? fmt::format("#{}", index) : o.prefab) : o.name;
    const std::string path = parentPath.empty() ? label : parentPath + "/" + label;
    if (o.name.find('/') != std::string::npos)
      err_.add(posOf(n["name"]), path + ".name", "an object name cannot contain '/' (it separates paths)");

    std::set<std::string> seen;
    for (auto it = n.begin(); it != n.end(); ++it) {
      const std::string key = keyOf(it->first);
      const YAML::Node v = it->second;  // a copy: it-> yields a temporary
      const Pos vp = valuePos(it);
      const std::string f = path + "." + key;
      if (!seen.insert(key).second) {
        err_.add(posOf(it->first), f, "duplicate key");
        continue;
      }
      if (key == "name") {
        if (!v.IsScalar() || v.Scalar().empty()) err_.add(vp, f, "expected a name, found " + describe(v));
      } else if (key == "prefab") {
        // read above
      } else if (key == "tag") {
        if (!v.IsScalar() || v.Scalar().empty())
          err_.add(vp, f, "expected a tag name, found " + describe(v));
        else
          o.tag = v.Scalar();
      } else if (key == "layer") {
        parseLayer(v, vp, f, o);
      } else if (key == "active") {
        bool b;
        if (!readBool(v, b))
          err_.add(vp, f, "expected true or false, found " + describe(v));
        else
          o.active = b;
      } else if (key == "position" || key == "rotation") {
        vec3 x;
        // Asked first because readNumbers only says no. For [1, inf, 0] this gives "[1]: inf is
        // not a finite number" instead of the general message about the expected shape.
        if (std::string t = numberTrouble(v, true); !t.empty())
          err_.add(vp, f, t);
        else if (!readNumbers(v, 3, &x.x))
          err_.add(vp, f,
                   "expected [x, y, z] numbers" + std::string(key == "rotation" ? " (Euler degrees)" : "") +
                       ", found " + describe(v));
        else
          (key == "position" ? o.position : o.rotation) = x;
      } else if (key == "scale") {
        // Three numbers scale each axis and a single number scales all three, so 2 becomes (2, 2,
        // 2).
        vec3 x;
        double s;
        if (std::string t = numberTrouble(v, true); !t.empty())
          err_.add(vp, f, t);
        else if (readNumbers(v, 3, &x.x))
          o.scale = x;
        else if (readNumber(v, s))
          o.scale = vec3(static_cast<float>(s));
        else
          err_.add(vp, f, "expected [x, y, z] numbers or one number, found " + describe(v));
        // A zero scale flattens the object's colliders and cannot be undone by a child;
        // a negative one turns its shapes inside out.
        if (o.scale && !(o.scale->x > 0 && o.scale->y > 0 && o.scale->z > 0)) {
          // The test runs on the converted floats, so 1e-50, which turns into 0 as a float, is
          // refused too.
          err_.add(vp, f, "every part of a scale must be above 0");
          o.scale.reset();
        }
      } else if (key == "components") {
        parseComponents(v, vp, path, o);
      } else if (key == "children") {
        parseObjectList(v, vp, path, o.children, depth + 1);
      } else if (key == "set") {
        if (o.prefab.empty())
          err_.add(posOf(it->first), f,
                   "'set' overrides fields of a prefab instance; this object has no 'prefab'");
        else
          parseOverrides(v, vp, f, o);
      } else {
        err_.add(posOf(it->first), f,
                 "unknown key '" + key +
                     "' (an object has name, tag, layer, active, position, rotation, scale, components, "
                     "children, prefab, set)");
      }
    }
    // An instance may leave out its name and keep the one from the prefab's root. A 'name' key
    // that is present but bad was already reported in the loop, hence the lookup in n.
    if (o.name.empty() && o.prefab.empty() && !n["name"]) err_.add(o.pos, path, "an object needs a 'name'");
    return true;
  }

  // An unquoted whole number is taken as an index, any other scalar as a name. A quoted "4" is
  // therefore looked up as a name and refused, while a quoted "Water" gives 4.
  void parseLayer(const YAML::Node& v, Pos p, const std::string& f, ObjectDesc& o) {
    long long i;
    if (readInt(v, i)) {
      if (i < 0 || i > 31)
        err_.add(p, f, fmt::format("layer {} is out of range 0..31", i));
      else
        o.layer = static_cast<int>(i);
      return;
    }
    if (v.IsScalar())
      for (const auto& l : kLayers)
        if (v.Scalar() == l.name) {
          o.layer = l.index;
          return;
        }
    err_.add(p, f, "expected a layer number 0..31 or a layer name, found " + describe(v));
  }

  void parseComponents(const YAML::Node& v, Pos p, const std::string& path, ObjectDesc& o) {
    if (v.IsNull()) return;
    if (!v.IsSequence()) {
      err_.add(p, path + ".components",
               "expected a list of components (- Type: { field: value }), found " + describe(v));
      return;
    }
    for (size_t i = 0; i < v.size(); ++i) {
      const YAML::Node e = v[i];
      ComponentDesc c;
      c.pos = posOf(e);
      const std::string f = fmt::format("{}.components[{}]", path, i);
      // Must be a fresh node for each entry. Assigning to an empty YAML::Node just binds it,
      // whereas assigning to one that is already bound writes through to the node it shares, here
      // the fields of the previous component.
      YAML::Node fields;
      if (isPlainScalar(e) && !e.Scalar().empty()) {
        c.type = e.Scalar();  // "- NearestJointPicker": no fields
      } else if (e.IsMap() && e.size() == 1) {
        auto it = e.begin();
        c.type = keyOf(it->first);
        c.pos = posOf(it->first);
        fields = it->second;
      } else {
        err_.add(c.pos, f, "expected '- Type: { field: value }', found " + describe(e));
        continue;
      }
      // Has the shape of an override key, "Object/Component.field", so messages can be matched to
      // what a 'set' entry would say.
      const std::string cf = path + "/" + c.type;
      if (fields && !fields.IsNull()) {
        if (!fields.IsMap()) {
          err_.add(posOf(fields), cf, "expected a map of fields, found " + describe(fields));
          continue;
        }
        std::set<std::string> seen;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
          FieldDesc fd;
          fd.name = keyOf(it->first);
          fd.pos = posOf(it->first);
          fd.value = it->second;
          if (!seen.insert(fd.name).second) {
            err_.add(fd.pos, cf + "." + fd.name, "duplicate field");
            continue;
          }
          c.fields.push_back(std::move(fd));
        }
      }
      o.components.push_back(std::move(c));
    }
  }

  // Keeps the keys as whole strings in file order. Splitting them and finding their targets has to
  // wait until the prefab has been expanded.
  void parseOverrides(const YAML::Node& v, Pos p, const std::string& f, ObjectDesc& o) {
    if (v.IsNull()) return;
    if (!v.IsMap()) {
      err_.add(p, f, "expected a map of \"Path/Component.field\": value, found " + describe(v));
      return;
    }
    std::set<std::string> seen;
    for (auto it = v.begin(); it != v.end(); ++it) {
      OverrideDesc d;
      d.path = keyOf(it->first);
      d.pos = posOf(it->first);
      d.value = it->second;
      if (!seen.insert(d.path).second) {
        err_.add(d.pos, f + "." + d.path, "duplicate override");
        continue;
      }
      o.overrides.push_back(std::move(d));
    }
  }

  ErrorSink err_;
  std::string file_;
};

}  // namespace

Pos posOf(const YAML::Node& n) {
  if (!n.IsDefined()) return {};
  const YAML::Mark m = n.Mark();
  if (m.is_null()) return {};
  return {m.line + 1, m.column + 1};
}

// Missing map entries are "zombie" nodes whose type queries throw: test IsDefined first.
bool isPlainScalar(const YAML::Node& n) { return n.IsDefined() && n.IsScalar() && n.Tag() != "!"; }

// Accepts true and false in any letter case, but not yes, no, on or off. yaml-cpp tags quoted
// scalars with "!", so a quoted "true" is a string and is refused as well.
bool readBool(const YAML::Node& n, bool& out) {
  if (!isPlainScalar(n)) return false;
  const std::string s = lower(n.Scalar());
  if (s == "true") return out = true, true;
  if (s == "false") return out = false, true;
  return false;
}

// Decimal only, and the whole text must be used up: "1.5", "0x10" and "12abc" fail, as does a
// value too large for long long. After a failure out may hold a partial result, so read it only
// when this returns true.
bool readInt(const YAML::Node& n, long long& out) {
  if (!isPlainScalar(n)) return false;
  const std::string& s = n.Scalar();
  const char* b = s.data();
  const char* e = b + s.size();
  // from_chars does not accept a leading plus sign.
  if (b != e && *b == '+') ++b;
  auto [ptr, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && ptr == e && b != e;
}

namespace {

// Parses a plain scalar as written by a person: digits, sign and point first (so no
// "nan" or "inf"), and nothing left over. Also says whether it looked like a number.
bool parseNumber(const YAML::Node& n, double& out, bool* numeric = nullptr) {
  if (numeric) *numeric = false;
  if (!isPlainScalar(n)) return false;
  const std::string& s = n.Scalar();
  const char* b = s.data();
  const char* e = b + s.size();
  if (b != e && *b == '+') ++b;
  // from_chars would accept words such as "nan" and "inf". This keeps them out, except for signed
  // ones like "-inf", which the isfinite test below catches.
  if (b == e || !((*b >= '0' && *b <= '9') || *b == '-' || *b == '.')) return false;
  auto [ptr, ec] = std::from_chars(b, e, out);
  if (ptr != e) return false;
  // Set before the range test on purpose: 1e999 is read to its end but does not fit a double, and
  // numberTrouble needs to tell that apart from text that is no number.
  if (numeric) *numeric = true;
  return ec == std::errc() && std::isfinite(out);
}

constexpr double kFloatMax = std::numeric_limits<float>::max();

}  // namespace

bool readNumber(const YAML::Node& n, double& out) { return parseNumber(n, out); }

// The list must have exactly count entries. out is filled as the loop goes, so a failure at a
// later entry leaves the earlier ones written; callers pass a local and discard it.
bool readNumbers(const YAML::Node& n, int count, float* out) {
  if (!n.IsDefined() || !n.IsSequence() || static_cast<int>(n.size()) != count) return false;
  for (int i = 0; i < count; ++i) {
    double d;
    // The range is tested as a double, before the cast, because converting a double beyond the
    // range of float is undefined behaviour.
    if (!readNumber(n[i], d) || std::abs(d) > kFloatMax) return false;
    out[i] = static_cast<float>(d);
  }
  return true;
}

// Explains why something that looks like a number was refused. An empty result means there is no
// special reason and the caller should use its own message. Lists are searched in order and the
// first bad entry is named by its index.
std::string numberTrouble(const YAML::Node& n, bool asFloat) {
  if (!n.IsDefined()) return "";
  if (n.IsSequence()) {
    for (size_t i = 0; i < n.size(); ++i)
      if (std::string t = numberTrouble(n[i], asFloat); !t.empty()) return fmt::format("[{}]: {}", i, t);
    return "";
  }
  if (!isPlainScalar(n)) return "";
  double d;
  bool numeric;
  if (parseNumber(n, d, &numeric)) {
    if (asFloat && std::abs(d) > kFloatMax)
      return fmt::format("{} does not fit a float (at most about 3.4e38)", n.Scalar());
    return "";
  }
  const std::string s = lower(n.Scalar());
  if (numeric) return n.Scalar() + " is not a finite number";  // 1e999, -inf, -nan
  // These spellings fail in parseNumber without setting numeric, so they are matched as words, in
  // any letter case.
  for (const char* word : {"nan", ".nan", "inf", ".inf", "+.inf", "-.inf", "infinity", "+inf"})
    if (s == word) return n.Scalar() + " is not a finite number";
  return "";
}

std::string describe(const YAML::Node& n) {
  if (!n.IsDefined() || n.IsNull()) return "nothing (null)";
  if (n.IsScalar()) {
    std::string s = n.Scalar();
    // Text of 41 bytes or more is cut to 37 plus three dots, which makes 40.
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return (isPlainScalar(n) ? "" : "the quoted string ") + ("'" + s + "'");
  }
  if (n.IsSequence()) return fmt::format("a list of {}", n.size());
  if (n.IsMap()) return fmt::format("a map of {} key{}", n.size(), n.size() == 1 ? "" : "s");
  return "an unknown node";
}

std::shared_ptr<FileDesc> parseText(const std::string& text, const std::string& displayName,
                                    std::vector<FileError>& errors) {
  YAML::Node root;
  if (!loadYaml(text, displayName, root, errors)) return nullptr;
  try {
    return Parser(errors, displayName).parse(root);
  } catch (const YAML::Exception& e) {
    // A shape the checks above did not foresee: refuse the file rather than crash.
    errors.push_back(
        {displayName, e.mark.line + 1, e.mark.column + 1, "", std::string("cannot read: ") + e.what()});
    return nullptr;
  }
}

std::shared_ptr<FileDesc> parseFile(const std::string& path, std::vector<FileError>& errors) {
  std::string text, why;
  if (!readDataFile(path, text, why)) {
    // Position 0, 0 because the failure concerns the file as a whole and not a place in it.
    errors.push_back({path, 0, 0, "", why});
    return nullptr;
  }
  return parseText(text, path, errors);
}

namespace {
FileTextCache<FileDesc>& prefabParses() {
  static FileTextCache<FileDesc> cache;
  return cache;
}
}  // namespace

std::shared_ptr<const FileDesc> parsePrefabFile(const std::string& path, std::vector<FileError>& errors) {
  // The text is read on every call, even for a cached file, because the lookup takes the text
  // together with the path.
  std::string text, why;
  if (!readDataFile(path, text, why)) {
    errors.push_back({path, 0, 0, "", why});
    return nullptr;
  }
  if (auto kept = prefabParses().find(path, text)) return kept;
  const size_t before = errors.size();
  std::shared_ptr<const FileDesc> desc = parseText(text, path, errors);
  // A parse that reported errors is not stored, since a later hit would return its result without
  // repeating them. The stored tree is shared with later callers, and const does not protect its
  // YAML nodes from being written through.
  if (desc && errors.size() == before) prefabParses().store(path, std::move(text), desc);
  return desc;
}

void clearPrefabParseCache() { prefabParses().clear(); }

}  // namespace rf::detail
