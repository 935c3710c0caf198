/*
 * Turns level arguments from a command line into play indices. Arguments are split at commas, each
 * item is read as a scene name, a position or a range, and the results gather in a set, which
 * sorts them and drops repeats. The first bad item ends the call with a message and leaves indices
 * untouched.
 */
#include "tools/level_selection.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <sstream>

namespace tools {
namespace {

// Accepts the whole string or nothing: "7x" fails because parsing stops before the end. Six
// characters at most keep the value well within int. A minus sign passes, so callers check the
// range.
bool number(const std::string& s, int& out) {
  if (s.empty() || s.size() > 6) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace

bool selectLevels(const std::vector<std::string>& args, const std::vector<int>& order, std::vector<int>& indices,
                  std::string& error) {
  const int n = int(order.size());
  std::set<int> chosen;
  std::vector<std::string> items;
  for (const std::string& a : args) {
    std::stringstream ss(a);
    for (std::string item; std::getline(ss, item, ',');)
      if (!item.empty()) items.push_back(item);
  }
  const std::string range = "1-" + std::to_string(n);
  for (const std::string& item : items) {
    if (item.rfind("level", 0) == 0) {
      int scene = 0;
      if (!number(item.substr(5), scene)) {
        error = "LEVELS: " + quoted(item) + " is not a scene name like level007";
        return false;
      }
      // The table holds scene numbers less one, so level007 looks for 6; where it is found is the
      // play index.
      const auto it = std::find(order.begin(), order.end(), scene - 1);
      if (it == order.end()) {
        error = "LEVELS: " + quoted(item) + " is not in the play order table";
        return false;
      }
      chosen.insert(int(it - order.begin()));
      continue;
    }
    // Searching from the second character keeps a leading minus out of the split: "-3" parses as a
    // number and is then refused as out of range.
    const size_t dash = item.find('-', 1);
    int lo = 0, hi = 0;
    const bool ok = dash == std::string::npos
                        ? number(item, lo) && (hi = lo, true)
                        : number(item.substr(0, dash), lo) && number(item.substr(dash + 1), hi);
    if (!ok) {
      error = "LEVELS: " + quoted(item) + " is not a play position (7), a range (1-10) or a scene name (level007)";
      return false;
    }
    if (lo < 1 || hi < 1 || lo > n || hi > n) {
      error = "LEVELS: " + quoted(item) + " is outside the play positions " + range;
      return false;
    }
    if (lo > hi) {
      error = "LEVELS: " + quoted(item) + " is an empty range (write it low-high)";
      return false;
    }
    for (int i = lo; i <= hi; ++i) chosen.insert(i - 1);
  }
  indices.clear();
  // Arguments made only of commas or empty strings also end up here and select all levels.
  if (items.empty())
    for (int i = 0; i < n; ++i) indices.push_back(i);
  else
    indices.assign(chosen.begin(), chosen.end());
  return true;
}

}  // namespace tools
