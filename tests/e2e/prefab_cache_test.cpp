// The real figure prefab built from its kept parse (as every level load after the first
// does) is the figure a fresh parse of the file builds: the same objects, transforms,
// components and field values, references included.
#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "e2e/level_fixture.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/io/detail/scene_desc.h"
#include "engine/io/scene_file.h"

namespace {

std::string pathOf(const rf::GameObject* g) {
  std::string p = g->name();
  for (rf::Transform* t = g->transform().parent(); t; t = t->parent()) p = t->gameObject()->name() + "/" + p;
  return p;
}

std::string text(const rf::Value& v) {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) return "~";
        else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int64_t> || std::is_same_v<T, double>)
          return fmt::format("{}", x);
        else if constexpr (std::is_same_v<T, std::string>) return '"' + x + '"';
        else if constexpr (std::is_same_v<T, rf::Object*>) {
          if (!x) return "null";
          if (auto* g = dynamic_cast<rf::GameObject*>(x)) return "ref " + pathOf(g);
          auto* c = dynamic_cast<rf::Component*>(x);
          const rf::TypeInfo* t = c ? rf::typeOf(*c) : nullptr;
          return "ref " + (c ? pathOf(c->gameObject()) : "?") + ":" + (t ? t->name : "?");
        } else if constexpr (std::is_same_v<T, rf::Value::List>) {
          std::string s = "[";
          for (const rf::Value& e : x) s += text(e) + ",";
          return s + "]";
        } else {
          std::string s = "(";
          for (int i = 0; i < x.length(); ++i) s += fmt::format("{},", x[i]);
          return s + ")";
        }
      },
      v.v);
}

// Every object below `g` with its transform, and every component with all its fields.
void describe(const rf::GameObject* g, std::string& out) {
  const rf::Transform& t = g->transform();
  out += fmt::format("{} tag={} layer={} active={} pos={} rot={} scale={}\n", pathOf(g), g->tag(), g->layer(),
                     g->activeSelf(), text(t.localPosition()), text(t.localRotation()), text(t.localScale()));
  for (const auto& c : g->components()) {
    const rf::TypeInfo* type = rf::typeOf(*c);
    out += "  " + (type ? type->name : std::string("?")) + "\n";
    if (type)
      for (const rf::FieldInfo& f : type->fields) out += "    " + f.name + " = " + text(f.get(*c)) + "\n";
  }
  for (rf::Transform* ch : t.children()) describe(ch->gameObject(), out);
}

TEST(PrefabCache, TheKeptFigureParseBuildsTheFigureAFreshParseBuilds) {
  e2e::LevelRun run;
  // Built with the lifecycle held, so what is compared is what the file made, before any
  // awake changes it.
  auto build = [&] {
    std::vector<rf::FileError> errors;
    run.engine.holdLifecycle();
    rf::GameObject* g = rf::instantiatePrefab("figure", nullptr, errors);
    std::string out;
    if (g) describe(g, out);
    EXPECT_TRUE(g) << rf::formatErrors(errors);
    if (g) run.engine.destroyImmediate(g);
    run.engine.releaseLifecycle({});
    return out;
  };
  rf::detail::clearPrefabParseCache();
  const std::string fresh = build();
  const std::string kept = build();
  ASSERT_GT(fresh.size(), 1000u);
  EXPECT_NE(fresh.find("ref figure/"), std::string::npos) << "no references compared";
  EXPECT_EQ(kept, fresh);
}

}  // namespace
