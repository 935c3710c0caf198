/*
 * Turns a FileDesc into a Plan and a Plan into live objects. Resolver first expands the tree,
 * prefabs included, into a flat node list with the raw fields kept beside it, and converts fields
 * only once every node exists, so a reference may point to an object further down. Nodes refer to
 * each other by index, and a parent comes before its children. instantiatePlan relies on that
 * order: it creates objects and components, then sets fields, then applies active flags and
 * optional checks, and removes what it built if anything failed.
 */
#include "engine/io/detail/scene_plan.h"

// GCC 12 misreads moves of rf::Value (a variant holding a vector) as uninitialised use.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/io/detail/field_rules.h"
#include "engine/io/paths.h"

namespace rf::detail {
namespace {

constexpr size_t kMaxNodes = 200000;  // a runaway prefab expansion stops here

// A field as written, before its name or value has been checked against the component's type.
// Copying a RawField copies the node handle, not the YAML data.
struct RawField {
  std::string name;
  YAML::Node value;  // shares the parsed file's node: rebind with reset(), never assign
  // Index into Resolver::scopes_ of the file that wrote the value, or -1 for the top file.
  // References inside value are looked up from there, not from the object that carries the field.
  int scope = -1;
  Origin at;
};

struct RawComponent {
  std::string typeName;
  Origin at;
  std::vector<RawField> fields;
};

// A file's namespace for references: the top file (-1) or one expanded prefab.
struct ScopeInfo {
  // Node index of the prefab's root; stays -1 until its expansion has finished.
  int root = -1;
  // The root's name inside the prefab file, taken before an instance renames it. If 'figure' has
  // the root Figure and an instance is called Bob, the prefab's own reference "Figure/Arm" still
  // resolves.
  std::string rootName;
  std::string label;  // "prefab 'figure'"
};

// Levenshtein distance that ignores letter case, kept in two rows: prev is the row for one
// character less of a. "Rigidbdy" and "Rigidbody" are 1 apart. After the last swap the result is
// in prev, which also covers an empty a.
size_t editDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> prev(b.size() + 1), cur(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) prev[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    cur[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (same ? 0 : 1)});
    }
    std::swap(prev, cur);
  }
  return prev[b.size()];
}

// " (did you mean 'x'?)" when a candidate is close enough to be a typo.
std::string suggestion(const std::string& wrong, const std::vector<std::string>& candidates) {
  const std::string* best = nullptr;
  size_t bestD = 0;
  for (const auto& c : candidates) {
    size_t d = editDistance(wrong, c);
    if (!best || d < bestD) best = &c, bestD = d;
  }
  // Allows two edits, or a third of the length for longer words: 2 for up to 8 characters, 4 for
  // 12. On a tie the earlier candidate wins.
  if (best && bestD <= std::max<size_t>(2, wrong.size() / 3)) return " (did you mean '" + *best + "'?)";
  return "";
}

// Keeps empty parts, so "A//B" gives "A", "" and "B", and an empty path gives one empty part. walk
// relies on this to report them.
std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t slash = path.find('/', start);
    out.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return out;
}

// Accepts quoted scalars, unlike the number readers, because an unquoted # after a space starts a
// YAML comment. "#ff8000" gives about (1, 0.502, 0, 1); without a fourth pair alpha stays 1.
bool readColorHex(const YAML::Node& n, vec4& out) {
  if (!n.IsScalar()) return false;
  const std::string& s = n.Scalar();
  if (s.size() != 7 && s.size() != 9) return false;
  if (s[0] != '#') return false;
  float c[4] = {0, 0, 0, 1};
  for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
    unsigned v = 0;
    for (size_t k = 1 + i * 2; k < 3 + i * 2; ++k) {
      const char ch = s[k];
      v *= 16;
      if (ch >= '0' && ch <= '9')
        v += static_cast<unsigned>(ch - '0');
      else if (ch >= 'a' && ch <= 'f')
        v += static_cast<unsigned>(ch - 'a' + 10);
      else if (ch >= 'A' && ch <= 'F')
        v += static_cast<unsigned>(ch - 'A' + 10);
      else
        return false;
    }
    c[i] = static_cast<float>(v) / 255.0f;
  }
  out = vec4(c[0], c[1], c[2], c[3]);
  return true;
}

bool isRefKind(FieldKind k) { return k == FieldKind::ObjectRef || k == FieldKind::ComponentRef; }

// Converts a value without references to the field's kind; `why` says what was expected.
// The message for a value that cannot be converted, with what was found.
std::string refusal(FieldKind k, const YAML::Node& n, const std::string& why) {
  // -inf, nan and numbers past a float's range have a reason of their own, which names them.
  const bool numeric = k == FieldKind::Int || k == FieldKind::Float || k == FieldKind::Double ||
                       k == FieldKind::Vec2 || k == FieldKind::Vec3 || k == FieldKind::Vec4 ||
                       k == FieldKind::Quat;
  // Double and Int are not held to the range of a float. An Int of 1e300 gets no number trouble
  // and falls through to "expected a whole number".
  if (numeric)
    if (std::string t = numberTrouble(n, k != FieldKind::Double && k != FieldKind::Int); !t.empty()) return t;
  return why + ", found " + describe(n);
}

// Fills out on success and why on failure, not both. Reference and list kinds end in the default
// branch; convertField handles those before it calls this.
bool convertPlain(FieldKind k, const YAML::Node& n, Value& out, std::string& why) {
  switch (k) {
    case FieldKind::Bool: {
      bool b;
      if (readBool(n, b)) return out = Value(b), true;
      why = "expected true or false";
      return false;
    }
    case FieldKind::Int: {
      long long i;
      if (readInt(n, i)) return out = Value(static_cast<int64_t>(i)), true;
      // Read a second time just to choose the message: 2.5 and 1e3 are numbers but not written as
      // whole ones, so both are refused with "expected a whole number".
      double d;
      why = readNumber(n, d) ? "expected a whole number" : "expected a number";
      return false;
    }
    case FieldKind::Float:
    case FieldKind::Double: {
      double d;
      if (readNumber(n, d) && (k == FieldKind::Double || std::abs(d) <= std::numeric_limits<float>::max()))
        return out = Value(d), true;
      why = "expected a number";
      return false;
    }
    case FieldKind::String:
      // Takes the text of unquoted scalars too, so 12 or true becomes a string as written. A null
      // is refused, while a quoted empty string is accepted.
      if (n.IsScalar()) return out = Value(n.Scalar()), true;
      why = "expected a string";
      return false;
    case FieldKind::Vec2: {
      vec2 v;
      if (readNumbers(n, 2, &v.x)) return out = Value(v), true;
      why = "expected [x, y]";
      return false;
    }
    case FieldKind::Vec3: {
      vec3 v;
      if (readNumbers(n, 3, &v.x)) return out = Value(v), true;
      why = "expected [x, y, z]";
      return false;
    }
    case FieldKind::Vec4: {
      vec4 v;
      if (readNumbers(n, 4, &v.x) || readColorHex(n, v)) return out = Value(v), true;
      why = "expected [x, y, z, w] (or a colour \"#rrggbb\" / \"#rrggbbaa\")";
      return false;
    }
    case FieldKind::Quat: {
      vec3 e;
      vec4 q;
      if (readNumbers(n, 3, &e.x)) return out = Value(math::euler(e)), true;
      if (readNumbers(n, 4, &q.x)) {
        // The file order is x, y, z, w, but the glm constructor takes w first.
        quat r(q.w, q.x, q.y, q.z);
        // A zero quaternion has no direction to normalise. Others need not have unit length in the
        // file: [0, 0, 0, 2] becomes the identity rotation.
        if (glm::length(q) < 1e-6f) {
          why = "a rotation quaternion cannot be zero";
          return false;
        }
        return out = Value(glm::normalize(r)), true;
      }
      why = "expected Euler degrees [x, y, z] or a quaternion [x, y, z, w]";
      return false;
    }
    case FieldKind::Asset: {
      // An empty value means no asset and is stored as an empty string.
      if (n.IsNull()) return out = Value(std::string()), true;
      if (!n.IsScalar()) {
        why = "expected an asset name";
        return false;
      }
      // Resolved only to check the name; the value stored is the name as written, not the resolved
      // path.
      auto r = resolveAssetPath(n.Scalar());
      if (!r) {
        why = r.error;
        return false;
      }
      return out = Value(n.Scalar()), true;
    }
    default:
      why = "cannot be set from a file";
      return false;
  }
}

// Holds the state of one resolve. raw_ and plan_.nodes grow together and share indices, and
// expansion must be complete before convertAll runs.
class Resolver {
 public:
  Resolver(Plan& plan, std::vector<FileError>& errors) : plan_(plan), errors_(errors) {}

  // True only if this call added no errors; ones already in the list do not count. The plan is
  // filled in either case and should be used only after true.
  bool run(const FileDesc& file) {
    const size_t before = errors_.size();
    plan_.kind = file.kind;
    plan_.declaredName = file.declaredName;
    plan_.solution = file.solution;
    // Shared so that the Origin of each object, component and field can point to one copy of the
    // file name.
    auto name = std::make_shared<const std::string>(file.file);
    for (const ObjectDesc& o : file.objects) {
      int idx = addObject(o, name, -1, -1);
      if (idx >= 0) plan_.roots.push_back(idx);
    }
    // Must follow the loop: references from the top file search plan_.roots, and overrides replace
    // raw values that would otherwise be converted already.
    convertAll();
    return errors_.size() == before;
  }

 private:
  void error(const Origin& at, std::string field, std::string message) {
    errors_.push_back({at.file ? *at.file : std::string(), at.pos.line, at.pos.column, std::move(field),
                       std::move(message)});
  }

  std::string pathOf(int idx) const {
    std::string p;
    for (int i = idx; i >= 0; i = plan_.nodes[static_cast<size_t>(i)].parent)
      p = p.empty() ? plan_.nodes[static_cast<size_t>(i)].name
                    : plan_.nodes[static_cast<size_t>(i)].name + "/" + p;
    return p;
  }

  // Returns an index because plan_.nodes may reallocate whenever a node is added, which
  // invalidates references to nodes. Returns -1 when the limit is reached, and tooMany_ keeps that
  // error from being repeated for each further object.
  int newNode(const std::string& name, int parent, Origin at) {
    if (plan_.nodes.size() >= kMaxNodes) {
      if (!tooMany_)
        error(at, name, fmt::format("more than {} objects; is a prefab nested in itself?", kMaxNodes));
      tooMany_ = true;
      return -1;
    }
    const int idx = static_cast<int>(plan_.nodes.size());
    plan_.nodes.emplace_back();
    raw_.emplace_back();
    PlanNode& n = plan_.nodes.back();
    n.name = name;
    n.parent = parent;
    n.at = std::move(at);
    if (parent >= 0) plan_.nodes[static_cast<size_t>(parent)].children.push_back(idx);
    return idx;
  }

  // Overwrites only what was written. A prefab root gets the prefab's keys first and the
  // instance's keys second, so an instance that gives just a position keeps the prefab's layer and
  // tag.
  void applyObjectKeys(const ObjectDesc& o, PlanNode& n) {
    if (!o.name.empty()) n.name = o.name;
    if (o.tag) n.tag = o.tag;
    if (o.layer) n.layer = o.layer;
    if (o.active) n.active = o.active;
    if (o.position) n.position = o.position;
    if (o.rotation) n.rotation = o.rotation;
    if (o.scale) n.scale = o.scale;
  }

  // Appends and does not merge: a component listed on an instance comes in addition to the
  // prefab's own, even when the type is the same. Changing an existing one takes a 'set' entry.
  void addComponents(const ObjectDesc& o, const std::shared_ptr<const std::string>& file, int idx,
                     int scope) {
    for (const ComponentDesc& c : o.components) {
      RawComponent rc{c.type, {file, c.pos}, {}};
      for (const FieldDesc& f : c.fields) rc.fields.push_back({f.name, f.value, scope, {file, f.pos}});
      raw_[static_cast<size_t>(idx)].push_back(std::move(rc));
    }
  }

  // Adds one object of `file` (and everything below it) under `parent`; -1 on overflow.
  int addObject(const ObjectDesc& o, const std::shared_ptr<const std::string>& file, int parent, int scope) {
    const Origin at{file, o.pos};
    int idx;
    // An instance gets no node of its own: the prefab's root becomes the object, and the keys,
    // components and children written on the instance are applied on top of it.
    if (!o.prefab.empty()) {
      idx = expandPrefab(o.prefab, Origin{file, o.prefabPos}, parent);
      if (idx < 0) return -1;
    } else {
      idx = newNode(o.name, parent, at);
      if (idx < 0) return -1;
    }
    applyObjectKeys(o, plan_.nodes[static_cast<size_t>(idx)]);
    addComponents(o, file, idx, scope);
    for (const ObjectDesc& child : o.children) addObject(child, file, idx, scope);
    // Overrides come last, so their paths can start with the instance's new name and can reach
    // components and children that the instance itself adds.
    for (const OverrideDesc& ov : o.overrides) applyOverride(idx, o.prefab, ov, file, scope);
    return idx;
  }

  // Leaves a placeholder in the tree where a prefab failed. walk and applyOverride go quiet on it
  // and convertAll skips it, so one bad prefab does not set off a string of follow-up errors.
  int brokenNode(const std::string& name, int parent, const Origin& at) {
    int idx = newNode(name, parent, at);
    if (idx >= 0) plan_.nodes[static_cast<size_t>(idx)].broken = true;
    return idx;
  }

  int expandPrefab(const std::string& prefab, const Origin& at, int parent) {
    const std::string field = "prefab";
    auto path = resolveAssetPath(prefabAssetName(prefab));
    if (!path) {
      error(at, field, "prefab '" + prefab + "': " + path.error);
      return brokenNode(prefab, parent, at);
    }
    // The resolved path serves as identity, so 'figure' and 'prefabs/figure.yaml' share one cache
    // entry and one cycle check.
    const std::string key = path.path.string();
    // stack_ lists the files being expanded at this moment. Finding the key there means a cycle,
    // as when A holds B and B holds A; using a prefab twice side by side is fine because its entry
    // is popped in between.
    if (std::find(stack_.begin(), stack_.end(), key) != stack_.end()) {
      error(at, field, "prefab '" + prefab + "' contains itself");
      return brokenNode(prefab, parent, at);
    }
    std::shared_ptr<const FileDesc> desc;
    if (auto it = cache_.find(key); it != cache_.end()) {
      desc = it->second;
    } else {
      std::error_code ec;
      if (!std::filesystem::is_regular_file(path.path, ec)) {
        error(at, field, "prefab '" + prefab + "' not found (looked for " + key + ")");
        // The null entry records the failure, so later uses skip the disk and get the shorter
        // "could not be read" error at their own position.
        cache_[key] = nullptr;
        return brokenNode(prefab, parent, at);
      }
      // Errors inside the prefab go straight into errors_, so run fails because of them even when
      // a usable desc comes back.
      desc = parsePrefabFile(key, errors_);
      if (desc && desc->kind != FileKind::Prefab) {
        error({std::make_shared<const std::string>(key), {1, 1}}, "",
              "expected a prefab file ('prefab: NAME' at the top)");
        desc = nullptr;
      }
      cache_[key] = desc;
    }
    if (!desc || desc->objects.size() != 1) {
      // A desc with the wrong number of roots gets no message here, because the parser reported
      // that when it read the file.
      if (!desc) error(at, field, "prefab '" + prefab + "' could not be read (see the errors above)");
      return brokenNode(prefab, parent, at);
    }
    stack_.push_back(key);
    // Fixed before the recursion, since prefabs nested in this one push scopes of their own. Each
    // expansion gets a new scope, which keeps two instances of one prefab from resolving into each
    // other.
    const int scope = static_cast<int>(scopes_.size());
    scopes_.push_back({-1, "", "prefab '" + prefab + "'"});
    auto file = std::make_shared<const std::string>(key);
    const int idx = addObject(desc->objects.front(), file, parent, scope);
    stack_.pop_back();
    if (idx >= 0) {
      // Filled in only now that the root's index is known. Nothing reads it earlier, because
      // references are resolved after all expansion is done.
      scopes_[static_cast<size_t>(scope)].root = idx;
      scopes_[static_cast<size_t>(scope)].rootName = plan_.nodes[static_cast<size_t>(idx)].name;
      plan_.nodes[static_cast<size_t>(idx)].scopeName = plan_.nodes[static_cast<size_t>(idx)].name;
    }
    return idx;
  }

  // Follows a path from `first` candidates; returns -1 (reported), -2 (through a broken
  // prefab: not reported again), or the node.
  int walk(const std::vector<std::string>& segs, const std::vector<std::pair<int, std::string>>& first,
           const Origin& at, const std::string& field, const std::string& path, const std::string& where) {
    // The starting nodes come with names of their own because a prefab's root may have to be found
    // under its original name. After the first part the candidates are the current node's children
    // under their present names.
    std::vector<std::pair<int, std::string>> candidates = first;
    int current = -1;
    for (size_t s = 0; s < segs.size(); ++s) {
      if (segs[s].empty()) {
        error(at, field, "object path '" + path + "' has an empty part");
        return -1;
      }
      int found = -1;
      int count = 0;
      std::vector<std::string> names;
      for (auto& [node, name] : candidates) {
        names.push_back(name);
        if (name == segs[s]) {
          if (found < 0) found = node;
          ++count;
        }
      }
      // Tested before the miss is reported: what a broken prefab would have contained is unknown,
      // so a missing child there says nothing new.
      if (current >= 0 && plan_.nodes[static_cast<size_t>(current)].broken) return -2;
      if (count == 0) {
        std::string inside = current < 0 ? where : "'" + pathOf(current) + "'";
        error(at, field,
              "no object '" + segs[s] + "' in " + inside + " (path '" + path + "')" +
                  suggestion(segs[s], names));
        return -1;
      }
      // Siblings may share a name as long as no path goes through them; here the path cannot tell
      // which one is meant.
      if (count > 1) {
        error(at, field,
              fmt::format("object path '{}' is ambiguous: {} objects are named '{}'", path, count, segs[s]));
        return -1;
      }
      current = found;
      candidates.clear();
      for (int c : plan_.nodes[static_cast<size_t>(current)].children)
        candidates.emplace_back(c, plan_.nodes[static_cast<size_t>(c)].name);
    }
    return current;
  }

  void applyOverride(int inst, const std::string& prefab, const OverrideDesc& ov,
                     const std::shared_ptr<const std::string>& file, int scope) {
    const Origin at{file, ov.pos};
    const std::string field = "set." + ov.path;
    if (plan_.nodes[static_cast<size_t>(inst)].broken) return;
    // The last slash ends the object path and the first dot after it ends the component name, so
    // object names may contain dots. "Figure/Arm.L/Light.intensity" gives the object
    // "Figure/Arm.L", component Light and field intensity. Without a slash the target is the
    // instance's root.
    const size_t slash = ov.path.rfind('/');
    const std::string objPath = slash == std::string::npos ? "" : ov.path.substr(0, slash);
    const std::string rest = slash == std::string::npos ? ov.path : ov.path.substr(slash + 1);
    const size_t dot = rest.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == rest.size()) {
      error(at, field, "expected \"Object/Path/Component.field\" (the path starts with the instance's name)");
      return;
    }
    const std::string compName = rest.substr(0, dot);
    const std::string fieldName = rest.substr(dot + 1);
    int target = inst;
    if (!objPath.empty()) {
      const PlanNode& root = plan_.nodes[static_cast<size_t>(inst)];
      target = walk(splitPath(objPath), {{inst, root.name}}, at, field, objPath,
                    "the instance of prefab '" + prefab + "' (its paths start with '" + root.name + "')");
      if (target < 0) return;
    }
    auto& comps = raw_[static_cast<size_t>(target)];
    // Takes the first component of that type, so when an object has two, a 'set' entry reaches
    // only the first.
    auto it = std::find_if(comps.begin(), comps.end(),
                           [&](const RawComponent& c) { return c.typeName == compName; });
    if (it == comps.end()) {
      std::vector<std::string> names;
      for (auto& c : comps) names.push_back(c.typeName);
      error(at, field,
            "object '" + pathOf(target) + "' has no component '" + compName + "'" +
                suggestion(compName, names));
      return;
    }
    auto fit = std::find_if(it->fields.begin(), it->fields.end(),
                            [&](const RawField& x) { return x.name == fieldName; });
    if (fit == it->fields.end()) {
      // The prefab did not write this field, so it is added. Whether the type has such a field is
      // checked later, in convertAll.
      it->fields.push_back({fieldName, ov.value, scope, at});
      return;
    }
    // YAML::Node's operator= writes through to the shared node (the cached prefab's
    // own value); reset() only rebinds this handle.
    fit->value.reset(ov.value);
    // The value now belongs to the file that wrote the override, so a reference in it is looked up
    // from that file and errors point there, not into the prefab.
    fit->scope = scope;
    fit->at = at;
  }

  // Resolves a `{ ref: ..., component: ... }` value; false when reported.
  bool convertRef(const FieldInfo& fi, FieldKind kind, const YAML::Node& n, const RawField& rf,
                  const std::string& label, RefSlot& out) {
    out.at = rf.at;
    if (n.IsNull()) return true;  // a null reference
    if (!n.IsMap() || !n["ref"]) {
      error(rf.at, label,
            fmt::format("expected a reference {{ ref: \"Object/Path\" }}{}, found {}",
                        kind == FieldKind::ComponentRef ? " (optionally with component: Type)" : "",
                        describe(n)));
      return false;
    }
    for (auto it = n.begin(); it != n.end(); ++it) {
      const std::string k = it->first.IsScalar() ? it->first.Scalar() : "?";
      if (k != "ref" && k != "component") {
        error({rf.at.file, posOf(it->first)}, label,
              "unknown key '" + k + "' in a reference (ref, component)");
        return false;
      }
    }
    const YAML::Node refNode = n["ref"];
    if (!refNode.IsScalar() || refNode.Scalar().empty()) {
      error(rf.at, label, "expected an object path after 'ref:', found " + describe(refNode));
      return false;
    }
    out.path = refNode.Scalar();
    if (const YAML::Node comp = n["component"]) {
      if (kind != FieldKind::ComponentRef) {
        error(rf.at, label, "this field holds an object, so its reference takes no 'component'");
        return false;
      }
      // findType runs inside the condition and its result is stored in out.component; null means
      // the name is unknown.
      if (!comp.IsScalar() || !(out.component = findType(comp.Scalar()))) {
        error({rf.at.file, posOf(comp)}, label, "unknown component type " + describe(comp));
        return false;
      }
    }
    std::vector<std::pair<int, std::string>> first;
    std::string where;
    // A reference from the top file may start at any of its roots. One from a prefab starts only
    // at that instance's root, so it cannot reach objects outside the prefab.
    if (rf.scope < 0) {
      for (int r : plan_.roots) first.emplace_back(r, plan_.nodes[static_cast<size_t>(r)].name);
      where = plan_.kind == FileKind::Prefab ? "this prefab" : "this scene";
    } else {
      const ScopeInfo& s = scopes_[static_cast<size_t>(rf.scope)];
      // The prefab's expansion ran into the node limit, which has been reported already.
      if (s.root < 0) return false;
      first.emplace_back(s.root, s.rootName);
      where = s.label + " (its paths start with '" + s.rootName + "')";
    }
    const int node = walk(splitPath(out.path), first, rf.at, label, out.path, where);
    if (node == -2) return false;  // already reported at the broken prefab
    if (node < 0) return false;
    out.node = node;
    // Checks the raw list because the target may come later in the node order, in which case its
    // plan components do not exist yet.
    const auto& comps = raw_[static_cast<size_t>(node)];
    auto has = [&](const std::string& type) {
      return std::any_of(comps.begin(), comps.end(),
                         [&](const RawComponent& c) { return c.typeName == type; });
    };
    if (out.component && !has(out.component->name)) {
      error(rf.at, label, "object '" + out.path + "' has no " + out.component->name + " component");
      return false;
    }
    (void)fi;
    return true;
  }

  // Returns false once an error has been reported, and pf may then be half filled; the caller
  // drops it. Lists are read to the end, so each bad entry gets its own error.
  bool convertField(const FieldInfo& fi, const RawField& rf, const std::string& label, PlanField& pf) {
    pf.info = &fi;
    pf.at = rf.at;
    pf.label = label;
    const YAML::Node& n = rf.value;
    if (isRefKind(fi.kind)) {
      pf.isRef = true;
      return convertRef(fi, fi.kind, n, rf, label, pf.ref);
    }
    if (fi.kind == FieldKind::List) {
      // An empty value is accepted as an empty list.
      if (!n.IsNull() && !n.IsSequence()) {
        error(rf.at, label,
              fmt::format("expected a list of {}, found {}", fieldKindName(fi.elementKind), describe(n)));
        return false;
      }
      bool ok = true;
      if (isRefKind(fi.elementKind)) {
        pf.isRefList = true;
        for (size_t i = 0; n.IsSequence() && i < n.size(); ++i) {
          RawField el = rf;
          el.at.pos = n[i].IsNull() ? rf.at.pos : posOf(n[i]);
          RefSlot slot;
          if (convertRef(fi, fi.elementKind, n[i], el, fmt::format("{}[{}]", label, i), slot))
            pf.refs.push_back(std::move(slot));
          else
            ok = false;
        }
        return ok;
      }
      Value::List list;
      for (size_t i = 0; n.IsSequence() && i < n.size(); ++i) {
        Value v;
        std::string why;
        if (!convertPlain(fi.elementKind, n[i], v, why)) {
          error({rf.at.file, n[i].IsNull() ? rf.at.pos : posOf(n[i])}, fmt::format("{}[{}]", label, i),
                refusal(fi.elementKind, n[i], why));
          ok = false;
        }
        // A failed entry is pushed as well, but the field is then dropped because ok is false.
        list.push_back(std::move(v));
      }
      pf.plain = Value(std::move(list));
      return ok;
    }
    std::string why;
    if (!convertPlain(fi.kind, n, pf.plain, why)) {
      // A null has no useful position of its own, so the error points at the field's key.
      const Pos p = n.IsNull() ? rf.at.pos : posOf(n);
      error({rf.at.file, p}, label, refusal(fi.kind, n, why));
      return false;
    }
    return true;
  }

  // Turns raw components into typed ones, node by node. Entries that fail are left out, so
  // positions in the plan's component list can differ from those in raw_. The plan keeps pointers
  // to the type and field descriptions, which must outlive it.
  void convertAll() {
    std::vector<std::string> typeNames;
    for (const TypeInfo* t : allTypes()) typeNames.push_back(t->name);
    for (size_t i = 0; i < plan_.nodes.size(); ++i) {
      if (plan_.nodes[i].broken) continue;
      const std::string objPath = pathOf(static_cast<int>(i));
      for (const RawComponent& rc : raw_[i]) {
        const TypeInfo* type = findType(rc.typeName);
        const std::string compLabel = objPath + "/" + rc.typeName;
        if (!type) {
          error(rc.at, compLabel,
                "unknown component type '" + rc.typeName + "'" + suggestion(rc.typeName, typeNames));
          continue;
        }
        if (!type->create) {
          error(rc.at, compLabel, "component type '" + rc.typeName + "' cannot be added from a file");
          continue;
        }
        PlanComponent pc;
        pc.type = type;
        pc.at = rc.at;
        std::vector<std::string> fieldNames;
        for (const FieldInfo& f : type->fields) fieldNames.push_back(f.name);
        for (const RawField& rf : rc.fields) {
          const std::string label = compLabel + "." + rf.name;
          const FieldInfo* fi = type->field(rf.name);
          if (!fi) {
            error(rf.at, label,
                  "unknown field '" + rf.name + "' of " + type->name + suggestion(rf.name, fieldNames));
            continue;
          }
          PlanField pf;
          if (!convertField(*fi, rf, label, pf)) continue;
          // checkFieldValue looks at pf.plain, which is left unset for references; those were
          // checked in convertRef.
          if (!pf.isRef && !pf.isRefList) {
            if (std::string why = checkFieldValue(type->name, rf.name, pf.plain); !why.empty()) {
              const Pos p = rf.value.IsNull() ? rf.at.pos : posOf(rf.value);
              error({rf.at.file, p}, label, why);
              continue;
            }
          }
          pc.fields.push_back(std::move(pf));
        }
        plan_.nodes[i].components.push_back(std::move(pc));
      }
    }
    // Runs after the loop because a joint may connect to a body on a node that has not been
    // converted before then.
    checkJoints();
  }

  // Looks at converted components, unlike the check in convertRef, so its answer is complete only
  // once the loop in convertAll has finished.
  bool hasComponent(size_t node, std::string_view type) const {
    for (const PlanComponent& c : plan_.nodes[node].components)
      if (c.type && c.type->name == type) return true;
    return false;
  }

  // A joint ties its own body to another body (or to the world when it names none).
  void checkJoints() {
    for (size_t i = 0; i < plan_.nodes.size(); ++i)
      for (const PlanComponent& c : plan_.nodes[i].components) {
        if (c.type->name != "ConfigurableJoint") continue;
        const std::string label = pathOf(static_cast<int>(i)) + "/" + c.type->name;
        if (!hasComponent(i, "Rigidbody"))
          error(c.at, label, "a joint needs a Rigidbody on its own object");
        for (const PlanField& f : c.fields) {
          // A node below 0 is an explicit null, which leaves the joint tied to the world, so there
          // is no target to check.
          if (!f.isRef || f.info->name != "connectedBody" || f.ref.node < 0) continue;
          const size_t target = static_cast<size_t>(f.ref.node);
          if (target == i)
            error(f.ref.at, f.label, "a joint cannot connect its object's body to itself");
          else if (!hasComponent(target, "Rigidbody"))
            error(f.ref.at, f.label, "object '" + f.ref.path + "' has no Rigidbody to connect to");
        }
      }
  }

  Plan& plan_;
  std::vector<FileError>& errors_;
  // Components of plan_.nodes[i] as written, at the same index i.
  std::vector<std::vector<RawComponent>> raw_;
  std::vector<ScopeInfo> scopes_;
  std::vector<std::string> stack_;
  // Parsed prefabs by resolved path; a null value means that loading was tried and failed.
  std::map<std::string, std::shared_ptr<const FileDesc>> cache_;
  bool tooMany_ = false;
};

void fail(std::vector<FileError>& errors, const Origin& at, const std::string& field, std::string message) {
  errors.push_back(
      {at.file ? *at.file : std::string(), at.pos.line, at.pos.column, field, std::move(message)});
}

}  // namespace

// A name that ends in ".yaml" is used as the asset path itself; otherwise 'figure' becomes
// "prefabs/figure.yaml".
std::string prefabAssetName(const std::string& prefab) {
  if (prefab.size() > 5 && prefab.compare(prefab.size() - 5, 5, ".yaml") == 0) return prefab;
  return "prefabs/" + prefab + ".yaml";
}

std::string sceneAssetName(const std::string& scene) { return "scenes/" + scene + ".yaml"; }

// Returns false if anything was reported, with plan possibly filled in part. YAML exceptions end
// here as errors and do not reach the caller.
bool resolvePlan(const FileDesc& file, Plan& plan, std::vector<FileError>& errors) {
  try {
    return Resolver(plan, errors).run(file);
  } catch (const YAML::Exception& e) {
    errors.push_back(
        {file.file, e.mark.line + 1, e.mark.column + 1, "", std::string("cannot read: ") + e.what()});
    return false;
  }
}

// Expects a plan for which resolvePlan returned true. roots should be empty on entry, because on
// failure everything in it is destroyed. Either all objects are built and true is returned, or
// errors say why and roots comes back empty.
bool instantiatePlan(const Plan& plan, Scene& scene, Transform* parent, std::vector<GameObject*>& roots,
                     std::vector<FileError>& errors, bool checkBuilt) {
  const size_t before = errors.size();
  std::vector<GameObject*> objs(plan.nodes.size(), nullptr);
  std::vector<std::vector<Component*>> comps(plan.nodes.size());
  for (size_t i = 0; i < plan.nodes.size(); ++i) {
    const PlanNode& n = plan.nodes[i];
    // The parent's index is lower than i, so its object exists already. Top nodes go under the
    // caller's parent.
    Transform* p = n.parent >= 0 ? &objs[static_cast<size_t>(n.parent)]->transform() : parent;
    GameObject* g = scene.createObject(n.name, p);
    objs[i] = g;
    if (n.parent < 0) roots.push_back(g);
    if (n.tag) g->setTag(*n.tag);
    if (n.layer) g->setLayer(*n.layer);
    if (n.position) g->transform().setLocalPosition(*n.position);
    if (n.rotation) g->transform().setLocalRotation(math::euler(*n.rotation));
    if (n.scale) g->transform().setLocalScale(*n.scale);
    for (const PlanComponent& pc : n.components) {
      Component* c = g->addComponent(*pc.type);
      if (!c) fail(errors, pc.at, n.name + "/" + pc.type->name, "component could not be created");
      // Pushed even when null, so that comps[i][k] keeps matching component k of plan node i.
      comps[i].push_back(c);
    }
  }
  auto target = [&](const RefSlot& s) -> Object* {
    if (s.node < 0) return nullptr;
    const size_t node = static_cast<size_t>(s.node);
    // Without a named component the object itself is handed over, and the field's setter decides
    // whether it fits.
    if (!s.component) return objs[node];
    const auto& pcs = plan.nodes[node].components;
    for (size_t k = 0; k < pcs.size(); ++k)
      if (pcs[k].type == s.component && comps[node][k]) return comps[node][k];
    return nullptr;
  };
  auto refMismatch = [&](const PlanField& f, const RefSlot& s, const std::string& label) {
    fail(errors, s.at, label,
         "object '" + s.path + "' has no component that fits this field (" +
             (f.info->refTypeName.empty() ? std::string(fieldKindName(f.info->kind)) : f.info->refTypeName) +
             ")");
  };
  // A second pass, because a field may refer to an object or component that the first pass creates
  // later.
  for (size_t i = 0; i < plan.nodes.size(); ++i) {
    for (size_t k = 0; k < plan.nodes[i].components.size(); ++k) {
      Component* c = comps[i][k];
      if (!c) continue;
      for (const PlanField& f : plan.nodes[i].components[k].fields) {
        if (f.isRef) {
          Object* o = target(f.ref);
          if (!f.info->set(*c, Value(o))) refMismatch(f, f.ref, f.label);
        } else if (f.isRefList) {
          Value::List list;
          bool each = true;
          for (size_t r = 0; r < f.refs.size(); ++r) {
            Object* o = target(f.refs[r]);
            // Entries are tested one by one so that the message can name the index that does not
            // fit. Null entries are allowed.
            if (o && f.info->acceptsRef && !f.info->acceptsRef(o)) {
              refMismatch(f, f.refs[r], fmt::format("{}[{}]", f.label, r));
              each = false;
            }
            list.push_back(Value(o));
          }
          // Skipped when an entry was already refused, which avoids a second error for the same
          // cause.
          if (each && !f.info->set(*c, Value(std::move(list))))
            fail(errors, f.at, f.label, "the list of references does not fit this field");
        } else if (!f.info->set(*c, f.plain)) {
          fail(errors, f.at, f.label,
               std::string("value does not fit a field of kind ") + fieldKindName(f.info->kind));
        }
      }
    }
  }
  // Only a written false has an effect here; an object with true or no 'active' key stays as
  // createObject left it. This waits until the fields of all components are set.
  for (size_t i = 0; i < plan.nodes.size(); ++i)
    if (plan.nodes[i].active && !*plan.nodes[i].active) objs[i]->setActive(false);

  // Runs only after an error-free build, since a component with a missing field could complain
  // about that gap as well.
  if (checkBuilt && errors.size() == before) {
    std::vector<std::pair<std::string, std::string>> problems;
    for (size_t i = 0; i < plan.nodes.size(); ++i)
      for (size_t k = 0; k < plan.nodes[i].components.size(); ++k) {
        if (!comps[i][k]) continue;
        // The list is reused, so without this an earlier component's problems could be reported
        // again under this one.
        problems.clear();
        comps[i][k]->checkBuilt(problems);
        const PlanComponent& pc = plan.nodes[i].components[k];
        for (auto& [field, message] : problems) {
          // Point at the field as written, else at the component.
          Origin at = pc.at;
          std::string label = plan.nodes[i].name + "/" + pc.type->name + "." + field;
          for (const PlanField& f : pc.fields)
            if (f.info && f.info->name == field) at = f.at, label = f.label;
          fail(errors, at, label, message);
        }
      }
  }

  if (errors.size() == before) return true;
  // Without a current engine nothing is destroyed here. roots is emptied in both cases, so the
  // caller keeps no pointers to removed objects.
  if (Engine* e = Engine::currentOrNull())
    for (GameObject* r : roots) e->destroyImmediate(r);
  roots.clear();
  return false;
}

}  // namespace rf::detail
