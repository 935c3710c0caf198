#pragma once
// Internal: the parsed form of scene, prefab and scene-list files, before anything is
// looked up in the type registry. Field values stay raw YAML (their meaning depends on
// the field's registered kind); everything structural is checked here.

#include <yaml-cpp/yaml.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/io/file_error.h"

namespace rf::detail {

struct Pos {
  int line = 0;  // 1-based, 0 = unknown
  int column = 0;
};
Pos posOf(const YAML::Node& n);

// Collects errors of one file with its name.
class ErrorSink {
 public:
  explicit ErrorSink(std::vector<FileError>& out, std::string file) : out_(out), file_(std::move(file)) {}
  void add(Pos p, std::string field, std::string message) {
    out_.push_back({file_, p.line, p.column, std::move(field), std::move(message)});
  }
  const std::string& file() const { return file_; }
  size_t count() const { return out_.size(); }

 private:
  std::vector<FileError>& out_;
  std::string file_;
};

struct FieldDesc {
  std::string name;
  Pos pos;           // of the key
  YAML::Node value;  // raw; converted against the field's kind later
};

struct ComponentDesc {
  std::string type;
  Pos pos;
  std::vector<FieldDesc> fields;
};

struct OverrideDesc {
  std::string path;  // "Root/Child/Component.field" inside the instance
  Pos pos;
  YAML::Node value;
};

struct ObjectDesc {
  Pos pos;
  std::string name;  // empty on a prefab instance that keeps the prefab's name
  std::optional<std::string> tag;
  std::optional<int> layer;
  std::optional<bool> active;
  std::optional<vec3> position;
  std::optional<vec3> rotation;  // Euler degrees
  std::optional<vec3> scale;
  std::vector<ComponentDesc> components;
  std::vector<ObjectDesc> children;

  std::string prefab;  // set on a prefab instance
  Pos prefabPos;
  std::vector<OverrideDesc> overrides;
};

enum class FileKind { Scene, Prefab, SceneList };

struct FileDesc {
  std::string file;  // as shown in messages
  FileKind kind = FileKind::Scene;
  std::string declaredName;  // value of the scene:/prefab: key
  Pos namePos;
  std::vector<ObjectDesc> objects;
  YAML::Node solution;              // scenes only; raw pointer track
  std::vector<std::string> scenes;  // scene lists only
  std::vector<Pos> scenePos;
};

// Parses YAML text. Returns null when the file could not be read as the expected shape
// (errors say why); a non-null result may still carry errors for individual entries.
std::shared_ptr<FileDesc> parseText(const std::string& text, const std::string& displayName,
                                    std::vector<FileError>& errors);
std::shared_ptr<FileDesc> parseFile(const std::string& path, std::vector<FileError>& errors);
// parseFile for the prefabs that scenes instantiate: the file is read at every call, but
// parsed again only when its bytes changed since the last good parse, which is shared
// (levels instantiate the same prefabs at every load). A parse with errors is not kept.
std::shared_ptr<const FileDesc> parsePrefabFile(const std::string& path, std::vector<FileError>& errors);
// Drops the kept prefab parses (tests).
void clearPrefabParseCache();

// Scalar readers shared with the resolver. Plain (unquoted) scalars only for numbers and
// booleans: a quoted "1" is a string. Numbers are finite, and those read into floats
// (readNumbers) fit a float.
bool isPlainScalar(const YAML::Node& n);
bool readBool(const YAML::Node& n, bool& out);
bool readInt(const YAML::Node& n, long long& out);
bool readNumber(const YAML::Node& n, double& out);
// A sequence of exactly `count` numbers.
bool readNumbers(const YAML::Node& n, int count, float* out);
// Why a value that looks numeric cannot be used ("-inf is not a finite number", "1e300
// does not fit a float"), "" when it can or is not a number at all; lists name the part.
std::string numberTrouble(const YAML::Node& n, bool asFloat);
// Short description of a node for messages: `"fast"`, `a list of 2`, `a map`, `null`.
std::string describe(const YAML::Node& n);

}  // namespace rf::detail
