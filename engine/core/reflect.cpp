/*
 * Keeps the process-wide table of reflected types and the value conversions that the header's
 * templates rely on. registerTypeInfo moves a TypeInfo into the registry and indexes it by name
 * and by C++ type; findType, typeOf and callMethod read those indexes to get from a component to
 * its entry and on to a method. Nothing removes an entry, so the pointers handed out stay valid
 * until the registry itself is destroyed at exit.
 */
#include "engine/core/reflect.h"

#include <deque>
#include <map>
#include <unordered_map>

#include "engine/core/log.h"

namespace rf {
namespace {
struct Registry {
  std::deque<TypeInfo> types;  // stable addresses
  // std::less<> makes the comparison transparent, so find() takes a string_view without building a
  // std::string.
  std::map<std::string, TypeInfo*, std::less<>> byName;
  std::unordered_map<std::type_index, TypeInfo*> byType;
  std::vector<const TypeInfo*> list;
};
Registry& registry() {
  static Registry r;
  return r;
}
}  // namespace

const char* fieldKindName(FieldKind k) {
  switch (k) {
    case FieldKind::Bool:
      return "bool";
    case FieldKind::Int:
      return "int";
    case FieldKind::Float:
      return "float";
    case FieldKind::Double:
      return "double";
    case FieldKind::String:
      return "string";
    case FieldKind::Vec2:
      return "vector2";
    case FieldKind::Vec3:
      return "vector3";
    case FieldKind::Vec4:
      return "vector4/colour";
    case FieldKind::Quat:
      return "rotation";
    case FieldKind::ObjectRef:
      return "object reference";
    case FieldKind::ComponentRef:
      return "component reference";
    case FieldKind::Asset:
      return "asset name";
    case FieldKind::List:
      return "list";
  }
  return "?";
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::method(std::string_view n) const {
  for (auto& m : methods)
    if (m.name == n) return &m;
  return nullptr;
}

const TypeInfo* findType(std::string_view name) {
  auto& r = registry();
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : it->second;
}

const TypeInfo* findType(std::type_index type) {
  auto& r = registry();
  auto it = r.byType.find(type);
  return it == r.byType.end() ? nullptr : it->second;
}

// typeid on a reference gives the dynamic type, and the match is exact: an unregistered subclass
// of a registered type yields null.
const TypeInfo* typeOf(const Component& c) { return findType(std::type_index(typeid(c))); }

const std::vector<const TypeInfo*>& allTypes() { return registry().list; }

TypeInfo& registerTypeInfo(TypeInfo info) {
  auto& r = registry();
  if (auto it = r.byName.find(info.name); it != r.byName.end()) {
    // Registering twice (several engines in one test binary) keeps the first entry.
    return *it->second;
  }
  r.types.push_back(std::move(info));
  TypeInfo* t = &r.types.back();
  r.byName.emplace(t->name, t);
  // emplace keeps an existing key, so a C++ type registered under two names is found by both
  // names, while the lookup by type stays with the first.
  r.byType.emplace(t->type, t);
  r.list.push_back(t);
  return *t;
}

bool callMethod(Component& c, std::string_view method, const Value& arg) {
  const TypeInfo* t = typeOf(c);
  const MethodInfo* m = t ? t->method(method) : nullptr;
  if (!m) {
    log::warn("no method '{}' on {} of '{}'", method, t ? t->name : "an unregistered component", c.name());
    return false;
  }
  m->call(c, arg);
  return true;
}

namespace detail {

// ok separates the two null results: a null Value gives nullptr with ok true, a Value of another
// type gives nullptr with ok false.
Object* asObject(const Value& v, bool& ok) {
  ok = true;
  if (v.isNull()) return nullptr;
  if (auto p = std::get_if<Object*>(&v.v)) return *p;
  ok = false;
  return nullptr;
}

GameObject* gameObjectOf(Object* o) {
  if (!o) return nullptr;
  if (auto* g = dynamic_cast<GameObject*>(o)) return g;
  if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject();
  return nullptr;
}

bool toInt(const Value& v, int64_t& out) {
  if (auto p = std::get_if<int64_t>(&v.v)) return out = *p, true;
  if (auto p = std::get_if<double>(&v.v)) {
    // The round trip through int64_t accepts whole numbers only: 3.0 becomes 3, while 2.5
    // truncates to 2, differs and is refused.
    if (*p != static_cast<double>(static_cast<int64_t>(*p))) return false;
    out = static_cast<int64_t>(*p);
    return true;
  }
  if (auto p = std::get_if<bool>(&v.v)) return out = *p ? 1 : 0, true;
  return false;
}

// Unlike toInt this takes no bool, so true is refused for a float field.
bool toDouble(const Value& v, double& out) {
  if (auto p = std::get_if<double>(&v.v)) return out = *p, true;
  if (auto p = std::get_if<int64_t>(&v.v)) return out = static_cast<double>(*p), true;
  return false;
}

void addBuiltinFields(TypeInfo& info) {
  FieldInfo f;
  f.name = "enabled";
  f.kind = FieldKind::Bool;
  f.get = [](const Component& c) { return Value(c.enabled()); };
  f.set = [](Component& c, const Value& v) {
    bool b;
    if (!FieldTraits<bool>::from(v, b)) return false;
    c.setEnabled(b);
    return true;
  };
  info.fields.push_back(std::move(f));
}

}  // namespace detail
}  // namespace rf
