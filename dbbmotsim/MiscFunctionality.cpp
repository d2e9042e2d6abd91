/*
 * Converts coordinate letters, paths and numbers between text and the forms the motion simulation
 * uses. The functions keep no changing state.
 */
#include "dbbmotsim/MiscFunctionality.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

#include "base/bsxresult.h"
#include "base/fname.h"
#include "dbbmotsim/BaseException.h"

int AC_String2Coordinate(const std::string& text) {
  static const std::map<std::string, int> table = {
      {"X", NSAnimCore::X}, {"Y", NSAnimCore::Y}, {"Z", NSAnimCore::Z}};
  const auto it = table.find(text);
  if (it == table.end())
    throw NSAnimCore::BaseException("MiscFunctionality", 75, 57,
                                    "Unknown coordinate string ( " + text + " )");
  return it->second;
}

std::string AC_EvaluatePath(const std::string& path) {
  try {
    std::string slashed = path;
    for (char& c : slashed)
      if (c == '\\') c = '/';
    // The buffer grows until the expansion fits (up to the largest buffer
    // the path evaluation takes), so that long installation paths expand.
    constexpr size_t kLargest = 63000;
    // A path of 100 characters starts with 1124 bytes, then 2248 and so on, the last try being
    // 63000.
    for (size_t size = std::max<size_t>(286, slashed.size() + 1024);; size *= 2) {
      size = std::min(size, kLargest);
      // Equality fails too, as the terminating zero needs a byte.
      if (slashed.size() >= size) return path;
      // Filled afresh from the slashed path for each try, so a failed expansion leaves no trace in
      // the next.
      std::vector<char> buffer(slashed.begin(), slashed.end());
      buffer.resize(size, '\0');
      if (FlnEvaluatePath(buffer.data(), static_cast<int>(size)) == 0)
        return std::string(buffer.data());
      // Only this error code leads to a larger buffer; others return the input with its
      // backslashes.
      if (GetBSXresult() != FNAME_E_INTERNAL || size == kLargest) return path;
    }
  } catch (...) {
    return path;
  }
}

std::string AC_DoubleToString(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string AC_PathSeparator() { return "/"; }
