#pragma once
// Which levels a command works on: play positions ("7", "1-10"), scene names
// ("level007") or both, in any mix, comma- or space-separated. None means all.
#include <string>
#include <vector>

namespace tools {

// `order`: entry i is the scene number - 1 played at index i. Fills `indices` with play
// indices (0-based) in play order without repeats; false with a message naming the
// argument when one is not a position, range or scene of the table.
bool selectLevels(const std::vector<std::string>& args, const std::vector<int>& order, std::vector<int>& indices,
                  std::string& error);

}  // namespace tools
