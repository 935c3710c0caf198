#pragma once
// ScenePatch: edits a scene or prefab file's text in place, keeping everything it does
// not touch (comments, layout, key order) byte for byte. Used by the authoring commands
// to write what an operation changed back into the file the designer works on.
//
// Objects are named by their path as the file spells it ("Dummy/Skeleton/pelvis"): an
// entry's `name`, else (a prefab instance) the prefab root's name. Values are YAML flow
// text ("[1, 2, 3]", "{ ref: \"A/B\" }"). Edits are collected and applied together by
// text(); each returns false with a reason when the file cannot take it (the object is
// not written in this file, two siblings share its name, a shape the patcher does not
// edit), and then nothing of that edit is recorded.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

class ScenePatch {
 public:
  // `prefabRootName` gives the root object's name of a prefab asset ("" when unknown).
  ScenePatch(std::string text, std::function<std::string(const std::string&)> prefabRootName);
  ~ScenePatch();

  // False when the text is not YAML with an `objects:` list; see error().
  bool ok() const;
  const std::string& error() const { return error_; }

  // True when the object is written in this file (not only built from a prefab).
  bool hasObject(const std::string& path) const;
  // An object key such as position or rotation.
  bool setObjectKey(const std::string& path, const std::string& key, const std::string& flow, std::string& why);
  // A field of the object's (single) component of that type.
  bool setComponentField(const std::string& path, const std::string& type, const std::string& field,
                         const std::string& flow, std::string& why);

  int editCount() const { return static_cast<int>(edits_.size()); }
  // The text with every recorded edit applied.
  std::string text() const;

 private:
  struct Node;
  struct Edit {
    size_t at, length;
    std::string with;
  };
  const Node* find(const std::string& path, std::string& why) const;
  bool setInMap(const Node& map, const std::string& key, const std::string& flow, std::string& why);
  size_t entryEnd(size_t keyPos) const;  // end of a block map entry (its last line's end)
  size_t flowValueEnd(size_t pos) const;
  size_t lineEnd(size_t pos) const;
  int columnOf(size_t pos) const;
  void record(size_t at, size_t length, std::string with);

  std::string text_;
  std::string error_;
  std::unique_ptr<Node> root_;
  std::vector<Edit> edits_;
};

// Flow text for numbers: the shortest form that reads back to the same float, with
// -0 written as 0.
std::string flowNumber(float v);
std::string flowVec3(float x, float y, float z);

}  // namespace tools
