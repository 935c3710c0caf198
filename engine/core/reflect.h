/*
 * Turns C++ member pointers into type-erased getters, setters and callers that exchange Value
 * variants, so code holding only a Component and a name can read, write or call members.
 * registerType fills a local TypeInfo, first with the built-in field and then through T::reflect
 * and a TypeBuilder, and hands it to the registry. FieldTraits picks the conversion for a member
 * type at compile time: its kind goes into the table, and its to and from do the work at run time.
 * The include at the end supplies the templates that need the complete GameObject class.
 */
#pragma once
// Reflection: one explicit registration per component type.
//
//   struct saw : rf::Behaviour {
//     float forceMagnitude = 100;
//     void Spin();
//     static void reflect(rf::TypeBuilder<saw>& t) {
//       t.field("forceMagnitude", &saw::forceMagnitude).method("Spin", &saw::Spin);
//     }
//   };
//   rf::registerType<saw>("saw");   // from the one list of types
//
// Defaults are whatever a freshly constructed component holds. Scene files, template
// copies, delayed calls, animation events and buttons all go through this table.
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <typeindex>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace rf {

class GameObject;
class Component;

// The name of an asset under assets/ (mesh, material, clip, prefab, controller...).
struct AssetName {
  std::string name;
  bool empty() const { return name.empty(); }
  bool operator==(const AssetName&) const = default;
};

enum class FieldKind {
  Bool,
  Int,
  Float,
  Double,
  String,
  Vec2,
  Vec3,
  Vec4,
  Quat,
  ObjectRef,
  ComponentRef,
  Asset,
  List
};
const char* fieldKindName(FieldKind k);

struct Value {
  using List = std::vector<Value>;
  // Object* is a GameObject or a Component; refs are resolved by the field's setter.
  std::variant<std::monostate, bool, int64_t, double, std::string, vec2, vec3, vec4, quat, Object*, List> v;

  Value() = default;
  // Being implicit, this lets the traits' to() functions return a bare bool, string or vector. The
  // variant picks its alternative from T, which is why integers and floats are cast to int64_t or
  // double first.
  template <class T>
  Value(T x) : v(std::move(x)) {}
  bool isNull() const { return std::holds_alternative<std::monostate>(v); }
};

struct FieldInfo {
  std::string name;
  FieldKind kind;
  FieldKind elementKind = FieldKind::Bool;  // for List
  std::string refTypeName;                  // component type a ref expects ("GameObject" for object refs)
  std::function<bool(Object*)> acceptsRef;  // for ref fields and lists of refs
  std::function<Value(const Component&)> get;
  std::function<bool(Component&, const Value&)> set;  // false when the value has the wrong type
};

struct MethodInfo {
  std::string name;
  int arity = 0;  // 0 or 1
  FieldKind argKind = FieldKind::Bool;
  std::function<void(Component&, const Value&)> call;
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  // Left empty for abstract types and those without a default constructor, so check it before
  // calling.
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;

  const FieldInfo* field(std::string_view n) const;
  const MethodInfo* method(std::string_view n) const;
};

// Registry lookups.
const TypeInfo* findType(std::string_view name);
const TypeInfo* findType(std::type_index type);
const TypeInfo* typeOf(const Component& c);
const std::vector<const TypeInfo*>& allTypes();
TypeInfo& registerTypeInfo(TypeInfo info);

// Calls a registered method by name; returns false (and logs) when there is none.
bool callMethod(Component& c, std::string_view method, const Value& arg = {});

// --- conversion traits ------------------------------------------------------------

namespace detail {
Object* asObject(const Value& v, bool& ok);
GameObject* gameObjectOf(Object* o);
template <class T>
T* componentFrom(Object* o);
bool toInt(const Value& v, int64_t& out);
bool toDouble(const Value& v, double& out);
}  // namespace detail

// Declared without a definition, so a member whose type has no specialisation below fails to
// compile when it is registered. The second parameter is the slot for enable_if conditions.
template <class M, class = void>
struct FieldTraits;

template <>
struct FieldTraits<bool> {
  static constexpr FieldKind kind = FieldKind::Bool;
  static Value to(const bool& m) { return m; }
  // Takes a real bool or a number equal to 0 or 1: 1.0 passes toInt as 1 and sets true, while 2 is
  // refused and m keeps its value.
  static bool from(const Value& v, bool& m) {
    if (auto p = std::get_if<bool>(&v.v)) return m = *p, true;
    int64_t i;
    if (detail::toInt(v, i) && (i == 0 || i == 1)) return m = i != 0, true;
    return false;
  }
};

template <class M>
struct FieldTraits<
    M, std::enable_if_t<(std::is_integral_v<M> && !std::is_same_v<M, bool>) || std::is_enum_v<M>>> {
  static constexpr FieldKind kind = FieldKind::Int;
  static Value to(const M& m) { return static_cast<int64_t>(m); }
  static bool from(const Value& v, M& m) {
    int64_t i;
    if (!detail::toInt(v, i)) return false;
    // Bounds are compared in int64_t, which can hold the limits of these narrower types: a uint8_t
    // field takes 255 and refuses 256 and -1. Enums are not integral types and skip this block.
    if constexpr (std::is_integral_v<M> && sizeof(M) < sizeof(int64_t)) {
      // A value that does not fit is the wrong type for this field, not a silent wrap.
      if (i < static_cast<int64_t>(std::numeric_limits<M>::min()) ||
          i > static_cast<int64_t>(std::numeric_limits<M>::max()))
        return false;
    }
    m = static_cast<M>(i);
    return true;
  }
};

template <class M>
struct FieldTraits<M, std::enable_if_t<std::is_floating_point_v<M>>> {
  static constexpr FieldKind kind = std::is_same_v<M, float> ? FieldKind::Float : FieldKind::Double;
  static Value to(const M& m) { return static_cast<double>(m); }
  static bool from(const Value& v, M& m) {
    double d;
    if (!detail::toDouble(v, d)) return false;
    m = static_cast<M>(d);
    return true;
  }
};

template <>
struct FieldTraits<std::string> {
  static constexpr FieldKind kind = FieldKind::String;
  static Value to(const std::string& m) { return m; }
  static bool from(const Value& v, std::string& m) {
    if (auto p = std::get_if<std::string>(&v.v)) return m = *p, true;
    return false;
  }
};

template <>
struct FieldTraits<AssetName> {
  static constexpr FieldKind kind = FieldKind::Asset;
  static Value to(const AssetName& m) { return m.name; }
  static bool from(const Value& v, AssetName& m) {
    if (auto p = std::get_if<std::string>(&v.v)) return m.name = *p, true;
    if (v.isNull()) return m.name.clear(), true;
    return false;
  }
};

template <class V, FieldKind K>
struct VecTraits {
  static constexpr FieldKind kind = K;
  static Value to(const V& m) { return m; }
  static bool from(const Value& v, V& m) {
    if (auto p = std::get_if<V>(&v.v)) return m = *p, true;
    return false;
  }
};
template <>
struct FieldTraits<vec2> : VecTraits<vec2, FieldKind::Vec2> {};
template <>
struct FieldTraits<vec3> : VecTraits<vec3, FieldKind::Vec3> {};
template <>
struct FieldTraits<vec4> : VecTraits<vec4, FieldKind::Vec4> {};
template <>
struct FieldTraits<quat> : VecTraits<quat, FieldKind::Quat> {};

template <>
struct FieldTraits<Ref<GameObject>> {
  static constexpr FieldKind kind = FieldKind::ObjectRef;
  static const char* refTypeName() { return "GameObject"; }
  static bool accepts(Object* o) { return detail::gameObjectOf(o) != nullptr; }
  // Defined in reflect_impl.h, because converting GameObject* to Object* needs the complete class.
  static Value to(const Ref<GameObject>& m);
  static bool from(const Value& v, Ref<GameObject>& m) {
    bool ok;
    Object* o = detail::asObject(v, ok);
    if (!ok) return false;
    // A component is stored as the object it sits on. Null clears the ref and succeeds, while a
    // non-null object that resolves to nothing also leaves the ref null but returns false.
    m = detail::gameObjectOf(o);
    return o == nullptr || m.get() != nullptr;
  }
};

template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static constexpr FieldKind kind = FieldKind::ComponentRef;
  // Reads the registry at the moment the field is described, so the name depends on registration
  // order: a T registered later, or the very type now being registered, yields "Component".
  static std::string refTypeName() {
    const TypeInfo* t = findType(std::type_index(typeid(T)));
    return t ? t->name : std::string("Component");
  }
  static bool accepts(Object* o) { return detail::componentFrom<T>(o) != nullptr; }
  static Value to(const Ref<T>& m) { return static_cast<Object*>(m.get()); }
  static bool from(const Value& v, Ref<T>& m) {
    bool ok;
    Object* o = detail::asObject(v, ok);
    if (!ok) return false;
    // componentFrom tries the object itself first, then getComponent on its game object, so a
    // Value holding a GameObject or a sibling component also resolves to the T beside it.
    m = detail::componentFrom<T>(o);
    return o == nullptr || m.get() != nullptr;
  }
};

template <class E>
struct FieldTraits<std::vector<E>> {
  static constexpr FieldKind kind = FieldKind::List;
  static Value to(const std::vector<E>& m) {
    Value::List l;
    l.reserve(m.size());
    for (const auto& e : m) l.push_back(FieldTraits<E>::to(e));
    return l;
  }
  static bool from(const Value& v, std::vector<E>& m) {
    auto p = std::get_if<Value::List>(&v.v);
    if (!p) return false;
    // Elements are converted into a temporary that is moved in at the end, so one bad element
    // leaves m untouched: for a list of int, [1, 2.5] converts 1, fails on 2.5 and returns false.
    std::vector<E> out(p->size());
    for (size_t i = 0; i < p->size(); ++i)
      if (!FieldTraits<E>::from((*p)[i], out[i])) return false;
    m = std::move(out);
    return true;
  }
};

template <class M>
void describeRef(FieldInfo& f) {
  // if constexpr discards this block for other kinds, whose traits have no refTypeName or accepts.
  if constexpr (FieldTraits<M>::kind == FieldKind::ObjectRef ||
                FieldTraits<M>::kind == FieldKind::ComponentRef) {
    f.refTypeName = FieldTraits<M>::refTypeName();
    f.acceptsRef = &FieldTraits<M>::accepts;
  }
}

// --- the builder ------------------------------------------------------------------

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class M, class C>
  TypeBuilder& field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    FieldInfo f;
    f.name = std::move(name);
    f.kind = FieldTraits<M>::kind;
    if constexpr (FieldTraits<M>::kind == FieldKind::List) {
      using E = typename M::value_type;
      // A list takes its ref details from the element type, so a std::vector<Ref<T>> of components
      // has kind List, elementKind ComponentRef and the acceptsRef of Ref<T>.
      f.elementKind = FieldTraits<E>::kind;
      describeRef<E>(f);
    } else {
      describeRef<M>(f);
    }
    // The static_cast to T is unchecked, so c must really be a T; fetching the entry with
    // typeOf(c) guarantees that.
    f.get = [member](const Component& c) { return FieldTraits<M>::to(static_cast<const T&>(c).*member); };
    f.set = [member](Component& c, const Value& v) {
      return FieldTraits<M>::from(v, static_cast<T&>(c).*member);
    };
    replace(info_.fields, std::move(f));
    return *this;
  }

  template <class C>
  TypeBuilder& method(std::string name, void (C::*fn)()) {
    static_assert(std::is_base_of_v<C, T>);
    MethodInfo m;
    m.name = std::move(name);
    m.call = [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); };
    replace(info_.methods, std::move(m));
    return *this;
  }

  template <class C, class A>
  TypeBuilder& method(std::string name, void (C::*fn)(A)) {
    static_assert(std::is_base_of_v<C, T>);
    using Arg = std::remove_cvref_t<A>;
    MethodInfo m;
    m.name = std::move(name);
    m.arity = 1;
    m.argKind = FieldTraits<Arg>::kind;
    m.call = [fn](Component& c, const Value& v) {
      // The argument is converted into a local that lives until the call returns, so a const
      // std::string& parameter has something to bind to. It starts value-initialised, which is
      // what fn receives when from() leaves it unset.
      Arg a{};
      FieldTraits<Arg>::from(v, a);
      (static_cast<T&>(c).*fn)(a);
    };
    replace(info_.methods, std::move(m));
    return *this;
  }

 private:
  // Names are unique within a list: a later item takes over the position of an earlier one with
  // the same name. T::reflect can thus override the built-in "enabled", which is added before it
  // runs, and two overloads cannot share a name.
  template <class V, class I>
  static void replace(V& list, I item) {
    for (auto& e : list)
      if (e.name == item.name) {
        e = std::move(item);
        return;
      }
    list.push_back(std::move(item));
  }
  TypeInfo& info_;
};

namespace detail {
// An inherited reflect that takes TypeBuilder<Base>& does not satisfy this, since TypeBuilder<T>
// is an unrelated class; such a T registers with "enabled" alone.
template <class T>
concept HasReflect = requires(TypeBuilder<T>& b) {
  T::reflect(b);
};
void addBuiltinFields(TypeInfo& info);  // "enabled" on every component
}  // namespace detail

template <class T>
const TypeInfo& registerType(std::string name) {
  static_assert(std::is_base_of_v<Component, T>);
  TypeInfo info;
  info.name = std::move(name);
  info.type = std::type_index(typeid(T));
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
    info.create = [] { return std::unique_ptr<Component>(new T()); };
  detail::addBuiltinFields(info);
  if constexpr (detail::HasReflect<T>) {
    TypeBuilder<T> b(info);
    T::reflect(b);
  }
  return registerTypeInfo(std::move(info));
}

}  // namespace rf

#include "engine/core/reflect_impl.h"
