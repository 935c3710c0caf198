/*
 * Writes flat JSON objects as text and reads JSON into a tree of Node values. Writing goes from
 * object through quote and number; reading lets yaml-cpp parse the text, then convert copies the
 * result into plain nodes, so callers never handle yaml-cpp types.
 */
#include "engine/platform/json_text.h"

#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include <cmath>

namespace rf::json {

std::string quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string number(double v) { return std::isfinite(v) ? fmt::format("{}", v) : "null"; }

std::string object(const Members& members) {
  std::string out = "{";
  for (const auto& [k, v] : members) {
    // More than the opening brace means a member was already written.
    if (out.size() > 1) out += ',';
    out += quote(k);
    out += ':';
    out += std::holds_alternative<std::string>(v) ? quote(std::get<std::string>(v)) : number(std::get<double>(v));
  }
  return out + "}";
}

// The first match wins when a key is repeated. The pointer refers into this node and lives no
// longer than it.
const Node* Node::find(std::string_view key) const {
  for (const auto& [k, v] : members)
    if (k == key) return &v;
  return nullptr;
}

std::optional<double> Node::asDouble() const {
  if (kind != Kind::Scalar || scalar.empty()) return std::nullopt;
  char* end = nullptr;
  double d = std::strtod(scalar.c_str(), &end);
  // The whole text must be a number: "12" gives 12, while "12ms" stops early and gives nothing.
  if (end != scalar.c_str() + scalar.size()) return std::nullopt;
  return d;
}

namespace {

Node convert(const YAML::Node& y, int depth) {
  Node n;
  // The root has depth 0; anything nested below level 64 becomes a Null node.
  if (depth > 64) return n;  // a hostile body cannot recurse without bound
  if (y.IsScalar()) {
    n.kind = Node::Kind::Scalar;
    n.scalar = y.Scalar();
  } else if (y.IsSequence()) {
    n.kind = Node::Kind::Array;
    for (const auto& item : y) n.items.push_back(convert(item, depth + 1));
  } else if (y.IsMap()) {
    n.kind = Node::Kind::Object;
    for (const auto& kv : y) n.members.emplace_back(kv.first.as<std::string>(""), convert(kv.second, depth + 1));
  }
  return n;
}

}  // namespace

std::optional<Node> parse(std::string_view text, std::string& error) {
  try {
    return convert(YAML::Load(std::string(text)), 0);
  } catch (const YAML::Exception& e) {
    // The parser counts lines and columns from 0.
    error = fmt::format("line {}, column {}: {}", e.mark.line + 1, e.mark.column + 1, e.msg);
    return std::nullopt;
  }
}

}  // namespace rf::json
