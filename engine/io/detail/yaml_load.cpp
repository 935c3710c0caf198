/*
 * Parses YAML text into a node tree and hands it over only after a depth-first walk has accepted
 * it. File loading feeds the text loader, which parses and then runs the walk; whichever step
 * fails appends one FileError and returns false. Node and byte totals run across the whole tree,
 * so an alias costs as much as writing its content out again. The walk stops at the first problem,
 * and the steps then on its path become the error's field.
 */
#include "engine/io/detail/yaml_load.h"

#include <fmt/format.h>

#include "engine/io/text_file.h"

namespace rf::detail {
namespace {

FileError errorAt(const std::string& file, const YAML::Mark& m, std::string message) {
  FileError e;
  e.file = file;
  if (!m.is_null() && m.line >= 0) {
    e.line = m.line + 1;
    e.column = m.column + 1;
  }
  e.message = std::move(message);
  return e;
}

class Walker {
 public:
  Walker(const YamlLimits& limits) : limits_(limits) {}

  // False at the first problem, with `problem` and `at` set.
  bool visit(const YAML::Node& n, int depth) {
    if (!n.IsDefined()) return true;
    if (depth > limits_.maxDepth)
      return fail(n, fmt::format("nested deeper than {} levels (an alias inside its own anchor?)",
                                 limits_.maxDepth));
    // Map keys count as well as values: {a: 1, b: 2} adds five, one for the map and two for each
    // pair.
    if (++nodes_ > limits_.maxNodes)
      return fail(n, fmt::format("the file stands for more than {} values once its aliases (*name) are "
                                 "expanded; write the values out, or use fewer nested aliases",
                                 limits_.maxNodes));
    switch (n.Type()) {
      case YAML::NodeType::Scalar:
        return text(n, n.Scalar());
      case YAML::NodeType::Sequence: {
        size_t i = 0;
        for (auto it = n.begin(); it != n.end(); ++it, ++i) {
          // When a visit fails, fail() has already turned path_ into the field, so the early
          // return can skip the pop.
          path_.push_back({nullptr, i});
          if (!visit(*it, depth + 1)) return false;
          path_.pop_back();
        }
        return true;
      }
      case YAML::NodeType::Map:
        for (auto it = n.begin(); it != n.end(); ++it) {
          const YAML::Node key = it->first;
          // The key is visited before its step is pushed, so a problem inside a key is located at
          // the map that holds it.
          if (!visit(key, depth + 1)) return false;
          // The step points at the scalar inside `key`, which stays alive until the pop. A key
          // that is itself a list or map has no scalar and appears in the field as [0].
          path_.push_back({key.IsScalar() ? &key.Scalar() : nullptr, 0});
          if (!visit(it->second, depth + 1)) return false;
          path_.pop_back();
        }
        return true;
      default:
        return true;
    }
  }

  std::string problem;
  std::string field;  // where, as "objects[0].name"
  YAML::Mark at = YAML::Mark::null_mark();

 private:
  struct Step {
    const std::string* key;  // a map's key, else a list index
    size_t index;
  };
  bool text(const YAML::Node& n, const std::string& s) {
    bytes_ += s.size();
    if (bytes_ > limits_.maxTextBytes)
      return fail(n, fmt::format("the file stands for more than {} MiB of text once its aliases (*name) "
                                 "are expanded",
                                 limits_.maxTextBytes >> 20));
    if (s.find('\0') != std::string::npos) return fail(n, "text holds a NUL byte");
    if (!isValidUtf8(s)) return fail(n, "text is not valid UTF-8");
    return true;
  }

  bool fail(const YAML::Node& n, std::string message) {
    problem = std::move(message);
    at = n.Mark();
    for (const Step& s : path_) {
      if (!s.key)
        field += fmt::format("[{}]", s.index);
      else
        field += (field.empty() ? "" : ".") + printable(*s.key);
    }
    return false;
  }

  // A key as it can be shown: bytes that are not plain ASCII as \xNN.
  static std::string printable(const std::string& key) {
    std::string out;
    for (unsigned char c : key) {
      if (c >= 0x20 && c < 0x7F)
        out += static_cast<char>(c);
      else
        out += fmt::format("\\x{:02X}", c);
    }
    return out;
  }

  std::vector<Step> path_;

  const YamlLimits& limits_;
  std::size_t nodes_ = 0;
  std::size_t bytes_ = 0;
};

}  // namespace

bool isValidUtf8(const std::string& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    const unsigned c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int extra;
    unsigned cp;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3, cp = c & 0x07;
    } else {
      return false;  // a continuation byte first, an overlong lead (C0, C1) or past F4
    }
    // A sequence needs extra + 1 bytes. With E2 82 at the end of the text, 2 bytes remain and
    // extra is 2, so it is refused before p[2] is read.
    if (end - p <= extra) return false;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: C3 A9 starts with cp = 3 and ends as 0xE9.
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Two-byte forms need no overlong test, since a lead of C2 or more already gives at least
    // 0x80. E0 80 AF passes the lead test but decodes to 0x2F, below 0x800, and is refused here.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    p += extra + 1;
  }
  return true;
}

bool checkYaml(const YAML::Node& root, const std::string& displayName, std::vector<FileError>& errors,
               const YamlLimits& limits) {
  Walker w(limits);
  try {
    if (w.visit(root, 0)) return true;
  } catch (const YAML::Exception& e) {
    errors.push_back(errorAt(displayName, e.mark, std::string("cannot read: ") + e.what()));
    return false;
  }
  FileError e = errorAt(displayName, w.at, w.problem);
  e.field = w.field;
  errors.push_back(std::move(e));
  return false;
}

bool loadYaml(const std::string& text, const std::string& displayName, YAML::Node& out,
              std::vector<FileError>& errors, const YamlLimits& limits) {
  YAML::Node root;
  // ParserException derives from YAML::Exception, so its handler must come first to be reached.
  try {
    root = YAML::Load(text);
  } catch (const YAML::ParserException& e) {
    errors.push_back(errorAt(displayName, e.mark, "YAML syntax: " + e.msg));
    return false;
  } catch (const YAML::Exception& e) {
    errors.push_back(errorAt(displayName, e.mark, std::string("YAML: ") + e.what()));
    return false;
  }
  if (!checkYaml(root, displayName, errors, limits)) return false;
  out.reset(root);  // rebinds; operator= would write into a node `out` already held
  return true;
}

bool loadYamlFile(const std::string& path, YAML::Node& out, std::vector<FileError>& errors,
                  const YamlLimits& limits) {
  std::string text, why;
  if (!readDataFile(path, text, why)) {
    // A failed read has no position, hence line and column 0.
    errors.push_back({path, 0, 0, "", why});
    return false;
  }
  return loadYaml(text, path, out, errors, limits);
}

}  // namespace rf::detail
