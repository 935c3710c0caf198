/*
 * Edits a YAML scene file as text, so that comments, spacing and key order outside the edited
 * places stay as written. The constructor parses the text once into a tree of objects, and find
 * follows a slash-separated path through it. The setters turn the parser's positions into offsets
 * in text_ and record replacements without touching text_ itself; text() applies them all to a
 * copy. Each setter therefore works from the text as loaded, not from the result of earlier edits.
 */
#include "tools/scene_patch.h"

#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tools {

// One object of the file. The root is an unnamed holder for the top-level list and has no map of
// its own, which is why find does not hand it out.
struct ScenePatch::Node {
  std::string name;
  // A handle that shares the parsed data, so it stays valid after the constructor's doc is gone.
  YAML::Node map;
  bool fromPrefab = false;  // a prefab instance: what it builds below is not in the file
  std::vector<std::unique_ptr<Node>> children;
};

namespace {

// Line breaks are left out on purpose: the loops that skip blanks must stop at the end of the
// line.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Cuts the first name off the caller's view: "a/b/c" returns "a" and leaves "b/c". The last name
// leaves an empty view, which ends the loop in find; a trailing slash makes no difference.
std::string splitFirst(std::string_view& path) {
  const size_t slash = path.find('/');
  std::string head(path.substr(0, slash));
  path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  return head;
}

}  // namespace

ScenePatch::ScenePatch(std::string text, std::function<std::string(const std::string&)> prefabRootName)
    : text_(std::move(text)), root_(std::make_unique<Node>()) {
  YAML::Node doc;
  try {
    doc = YAML::Load(text_);
  } catch (const YAML::Exception& e) {
    error_ = e.what();
    return;
  }
  if (!doc.IsMap() || !doc["objects"] || !doc["objects"].IsSequence()) {
    error_ = "no 'objects:' list";
    return;
  }
  // A std::function rather than a plain lambda, so that it can call itself for nested children.
  std::function<void(const YAML::Node&, Node&)> walk = [&](const YAML::Node& list, Node& parent) {
    for (const YAML::Node& entry : list) {
      if (!entry.IsMap()) continue;
      auto n = std::make_unique<Node>();
      n->map = entry;
      if (entry["name"] && entry["name"].IsScalar()) n->name = entry["name"].Scalar();
      if (entry["prefab"] && entry["prefab"].IsScalar()) {
        n->fromPrefab = true;
        // An unnamed instance goes by the name of its prefab's root object, if the caller supplied
        // a way to look it up.
        if (n->name.empty() && prefabRootName) n->name = prefabRootName(entry["prefab"].Scalar());
      }
      if (entry["children"] && entry["children"].IsSequence()) walk(entry["children"], *n);
      parent.children.push_back(std::move(n));
    }
  };
  walk(doc["objects"], *root_);
}

// Defined here because destroying the unique_ptr needs the complete Node type.
ScenePatch::~ScenePatch() = default;

bool ScenePatch::ok() const { return error_.empty(); }

const ScenePatch::Node* ScenePatch::find(const std::string& path, std::string& why) const {
  std::string_view rest = path;
  const Node* at = root_.get();
  bool insidePrefab = false;
  while (!rest.empty()) {
    const std::string name = splitFirst(rest);
    const Node* next = nullptr;
    // Looks at every sibling instead of stopping at the first match, so a duplicate name is
    // reported and not silently resolved.
    for (const auto& c : at->children)
      if (c->name == name) {
        if (next) {
          why = fmt::format("two objects are named '{}' there; rename one so the path says which", name);
          return nullptr;
        }
        next = c.get();
      }
    if (!next) {
      why = insidePrefab ? "it is built by a prefab, not written in this file: run the command on the prefab"
                         : "no such object in the file";
      return nullptr;
    }
    // Stays true for the rest of the path, so a miss at any depth below an instance is explained
    // by the prefab.
    insidePrefab = insidePrefab || next->fromPrefab;
    at = next;
  }
  // An empty path ends at the root, which stands for no object, and counts as not found.
  return at == root_.get() ? nullptr : at;
}

bool ScenePatch::hasObject(const std::string& path) const {
  std::string why;
  return ok() && find(path, why) != nullptr;
}

bool ScenePatch::setObjectKey(const std::string& path, const std::string& key, const std::string& flow,
                              std::string& why) {
  // The comma stores the reason first and then returns false; the other failure returns use the
  // same form.
  if (!ok()) return why = error_, false;
  const Node* n = find(path, why);
  return n && setInMap(*n, key, flow, why);
}

bool ScenePatch::setComponentField(const std::string& path, const std::string& type, const std::string& field,
                                   const std::string& flow, std::string& why) {
  if (!ok()) return why = error_, false;
  const Node* n = find(path, why);
  if (!n) return false;
  const YAML::Node list = n->map["components"];
  if (!list || !list.IsSequence()) return why = fmt::format("'{}' has no components list", path), false;
  int found = 0;
  size_t index = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const YAML::Node e = list[i];
    // A component is written either as a bare name, "- Foo", or as a map with one key, "- Foo:"
    // followed by its fields.
    const bool match = (e.IsScalar() && e.Scalar() == type) ||
                       (e.IsMap() && e.size() == 1 && e.begin()->first.IsScalar() && e.begin()->first.Scalar() == type);
    // index ends at the last match, but is used only when found is 1.
    if (match) index = i, ++found;
  }
  if (found == 0) return why = fmt::format("'{}' has no {} component written in the file", path, type), false;
  if (found > 1) return why = fmt::format("'{}' has {} {} components", path, found, type), false;
  const YAML::Node entry = list[index];

  if (entry.IsScalar()) {  // "- Type": give it a field map
    const size_t at = static_cast<size_t>(entry.Mark().pos);
    // A quoted name has its quote at this position, so the comparison fails and the edit is
    // refused instead of damaging the text.
    if (text_.compare(at, type.size(), type) != 0) return why = "cannot locate the component in the text", false;
    // "- Foo" becomes "- Foo: { a: 1 }".
    record(at, type.size(), fmt::format("{}: {{ {}: {} }}", type, field, flow));
    return true;
  }
  const YAML::Node key = entry.begin()->first;
  const YAML::Node fields = entry.begin()->second;
  if (fields.IsNull()) {  // "- Type:" with nothing after it
    // Searching starts behind the type name, so a colon inside the name is not taken for the
    // separator.
    const size_t colon = text_.find(':', static_cast<size_t>(key.Mark().pos) + type.size());
    if (colon == std::string::npos) return why = "cannot locate the component in the text", false;
    record(colon + 1, 0, fmt::format(" {{ {}: {} }}", field, flow));
    return true;
  }
  if (!fields.IsMap()) return why = fmt::format("the {} fields of '{}' are not a map", type, path), false;
  // A temporary node around the field map lets setInMap serve components as well as objects; it
  // reads only the map.
  Node holder;
  holder.map = fields;
  return setInMap(holder, field, flow, why);
}

// Replaces the value of a key that is present, or adds the key, in a map of either style. `flow`
// goes into the text unchanged, so the caller must pass finished YAML on one line, already quoted
// where needed.
bool ScenePatch::setInMap(const Node& node, const std::string& key, const std::string& flow, std::string& why) {
  const YAML::Node& map = node.map;
  const size_t mapPos = static_cast<size_t>(map.Mark().pos);
  const bool flowMap = mapPos < text_.size() && text_[mapPos] == '{';
  // Positions, not nodes: assigning to a YAML::Node rebinds what it refers to.
  // A new key goes after the last entry written on one line (name, position...), so it
  // lands above nested blocks such as children and components.
  long keyPos = -1, lastKeyPos = -1, lastInlinePos = -1;
  for (auto it = map.begin(); it != map.end(); ++it) {
    lastKeyPos = it->first.Mark().pos;
    if (!it->second.IsMap() && !it->second.IsSequence()) lastInlinePos = lastKeyPos;
    else if (text_.find('\n', static_cast<size_t>(lastKeyPos)) > static_cast<size_t>(it->second.Mark().pos))
      lastInlinePos = lastKeyPos;  // a flow collection on the key's line
    if (it->first.IsScalar() && it->first.Scalar() == key) keyPos = it->first.Mark().pos;
  }

  if (keyPos >= 0) {
    const size_t colon = text_.find(':', static_cast<size_t>(keyPos) + key.size());
    if (text_.compare(static_cast<size_t>(keyPos), key.size(), key) != 0 || colon == std::string::npos)
      return why = "cannot locate '" + key + "' in the text", false;
    size_t start = colon + 1;
    while (start < text_.size() && isBlank(text_[start])) ++start;
    const bool onKeyLine = start < text_.size() && text_[start] != '\n' && text_[start] != '\r' && text_[start] != '#';
    if (!onKeyLine) {
      if (flowMap) return why = "cannot edit an empty value inside a flow map", false;
      // The old value goes with all its lines: "pos:" over two lines of items becomes "pos: [3,
      // 4]". entryEnd stops before the line break, so the next entry keeps its own line.
      record(colon + 1, entryEnd(static_cast<size_t>(keyPos)) - (colon + 1), " " + flow);  // a block value below the key
      return true;
    }
    size_t end;
    const char c = text_[start];
    // Brackets and quotes show their own end, and inside a flow map a comma or brace can end any
    // value. Only a plain value in a block map runs to the end of its line.
    if (c == '[' || c == '{' || c == '"' || c == '\'' || flowMap) {
      end = flowValueEnd(start);
    } else {
      end = lineEnd(start);
      // A # starts a comment only after a blank, so "a#b" stays whole. In "speed: 5  # fast" just
      // the 5 is replaced, and the trimming below keeps the gap before the comment.
      const size_t hash = text_.find(" #", start);
      if (hash != std::string::npos && hash < end) end = hash;
      while (end > start && isBlank(text_[end - 1])) --end;
    }
    record(start, end - start, flow);
    return true;
  }

  if (flowMap) {
    const size_t close = flowValueEnd(mapPos) - 1;  // the matching '}'
    size_t last = close;
    while (last > mapPos + 1 && (isBlank(text_[last - 1]) || text_[last - 1] == '\n')) --last;
    // "{}" becomes "{ a: 1 }", while "{ a: 1 }" becomes "{ a: 1, b: 2 }": inserting behind the
    // last value keeps the spacing before the brace.
    if (last == mapPos + 1)
      record(mapPos + 1, close - mapPos - 1, fmt::format(" {}: {} ", key, flow));
    else
      record(last, 0, fmt::format(", {}: {}", key, flow));
    return true;
  }
  if (lastKeyPos < 0) return why = "cannot add a key to an empty map", false;
  const size_t at = entryEnd(static_cast<size_t>(lastInlinePos >= 0 ? lastInlinePos : lastKeyPos));
  // A block map is marked at its first key. For "- name: A" at the start of a line that is column
  // 2, so the new key lines up under name and not under the dash.
  record(at, 0, fmt::format("\n{}{}: {}", std::string(static_cast<size_t>(columnOf(mapPos)), ' '), key, flow));
  return true;
}

// Leaves out a '\r' before the line break, so edits at the end of a line keep Windows line endings
// intact.
size_t ScenePatch::lineEnd(size_t pos) const {
  const size_t nl = text_.find('\n', pos);
  size_t end = nl == std::string::npos ? text_.size() : nl;
  if (end > pos && text_[end - 1] == '\r') --end;
  return end;
}

// Zero-based. Position 0 is handled apart because pos - 1 would wrap around.
int ScenePatch::columnOf(size_t pos) const {
  const size_t nl = pos == 0 ? std::string::npos : text_.rfind('\n', pos - 1);
  return static_cast<int>(nl == std::string::npos ? pos : pos - nl - 1);
}

// Returns one past the end of the value starting at pos, or the text size when a quote or bracket
// is not closed.
size_t ScenePatch::flowValueEnd(size_t pos) const {
  const size_t n = text_.size();
  auto skipQuoted = [&](size_t i) {  // i at the opening quote; returns one past the closing one
    const char q = text_[i++];
    while (i < n) {
      // A backslash escapes only inside double quotes. Single quotes escape by doubling, so
      // 'it''s' is one value.
      if (q == '"' && text_[i] == '\\') {
        i += 2;
        continue;
      }
      if (text_[i] == q) {
        if (q == '\'' && i + 1 < n && text_[i + 1] == '\'') {
          i += 2;
          continue;
        }
        return i + 1;
      }
      ++i;
    }
    return n;
  };
  if (pos >= n) return n;
  const char c = text_[pos];
  if (c == '"' || c == '\'') return skipQuoted(pos);
  if (c == '[' || c == '{') {
    int depth = 0;
    for (size_t i = pos; i < n;) {
      const char d = text_[i];
      // Quoted parts are stepped over whole, so a bracket inside a string does not change the
      // depth.
      if (d == '"' || d == '\'') {
        i = skipQuoted(i);
        continue;
      }
      if (d == '[' || d == '{') ++depth;
      if (d == ']' || d == '}') {
        if (--depth == 0) return i + 1;
      }
      ++i;
    }
    return n;
  }
  size_t i = pos;
  while (i < n && text_[i] != ',' && text_[i] != ']' && text_[i] != '}' && text_[i] != '\n' &&
         !(text_[i] == '#' && i > pos && isBlank(text_[i - 1])))
    ++i;
  while (i > pos && isBlank(text_[i - 1])) --i;
  return i;
}

// A block map entry runs from its key over every following line indented deeper (or a
// sequence at the key's own indentation); blank and comment lines at its end stay out.
size_t ScenePatch::entryEnd(size_t keyPos) const {
  const int keyCol = columnOf(keyPos);
  const size_t colon = text_.find(':', keyPos);
  size_t start = colon == std::string::npos ? keyPos : colon + 1;
  while (start < text_.size() && isBlank(text_[start])) ++start;
  // Such a value may span lines at any indentation, so its closing character decides and not the
  // columns below.
  if (start < text_.size() && (text_[start] == '[' || text_[start] == '{' || text_[start] == '"' || text_[start] == '\''))
    return lineEnd(flowValueEnd(start) - 1);
  size_t end = lineEnd(keyPos);
  size_t line = end;
  while (line < text_.size()) {
    // In text with '\r' line ends, line rests on the '\r', so the next round sees the '\n' as a
    // blank line and moves on.
    const size_t next = line + 1;  // start of the next line
    if (next >= text_.size()) break;
    size_t i = next;
    while (i < text_.size() && isBlank(text_[i])) ++i;
    const size_t thisEnd = lineEnd(next);
    line = thisEnd;
    // Moves line but not end: a comment between two nested lines is taken in once the second is
    // accepted, and one after the last stays out.
    if (i >= thisEnd || text_[i] == '#') continue;  // blank or comment: decided by what follows
    const int col = static_cast<int>(i - next);
    const bool dash = text_[i] == '-' && (i + 1 >= text_.size() || text_[i + 1] == ' ' || text_[i + 1] == '\n');
    // YAML lets the items of a list start at the key's own column, so a dash there still belongs
    // to the entry, while another key there ends it.
    if (col > keyCol || (col == keyCol && dash)) {
      end = thisEnd;
      continue;
    }
    break;
  }
  return end;
}

// at and length refer to the text as loaded, and the ranges must not overlap, since text()
// replaces them one by one.
void ScenePatch::record(size_t at, size_t length, std::string with) {
  edits_.push_back({at, length, std::move(with)});
}

std::string ScenePatch::text() const {
  std::vector<size_t> order(edits_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Back to front, so earlier offsets stay valid; of two inserts at one point the one
  // recorded first ends up first.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (edits_[a].at != edits_[b].at) return edits_[a].at > edits_[b].at;
    return a > b;
  });
  std::string out = text_;
  for (size_t i : order) out.replace(edits_[i].at, edits_[i].length, edits_[i].with);
  return out;
}

// Negative zero also equals 0, so "-0" is not written. to_chars gives the shortest digits that
// read back as the same float: 0.1f becomes "0.1".
std::string flowNumber(float v) {
  if (v == 0 || !std::isfinite(v)) return "0";
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars adds no terminating zero, so the end pointer gives the length.
  return std::string(buf, r.ptr);
}

std::string flowVec3(float x, float y, float z) {
  return fmt::format("[{}, {}, {}]", flowNumber(x), flowNumber(y), flowNumber(z));
}

}  // namespace tools
