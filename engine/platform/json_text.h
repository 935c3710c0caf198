#pragma once
// Small JSON text helpers for the event queue and its uploads: writing strings and
// numbers, and reading the flat objects the services exchange.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rf::json {

// A quoted JSON string with quotes, backslashes and control characters escaped.
std::string quote(std::string_view s);
// Shortest text that reads back as the same double; non-finite values become null.
std::string number(double v);

using Value = std::variant<std::string, double>;
using Members = std::vector<std::pair<std::string, Value>>;
// {"a":"x","b":2} in the given order.
std::string object(const Members& members);

// Parses `text` as JSON (or YAML flow text); nullopt with `error` set when it is not.
// Gives the document root as a tree the callers walk with the accessors below.
struct Node;
struct Node {
  enum class Kind { Null, Scalar, Array, Object } kind = Kind::Null;
  std::string scalar;                          // Scalar
  std::vector<Node> items;                     // Array
  std::vector<std::pair<std::string, Node>> members;  // Object, in file order
  const Node* find(std::string_view key) const;
  std::optional<double> asDouble() const;
};
std::optional<Node> parse(std::string_view text, std::string& error);

}  // namespace rf::json
