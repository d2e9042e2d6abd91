#include "dbbmotsim/MiscFunctionality.h"

#include <cstring>
#include <map>
#include <sstream>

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
    constexpr int kSize = 286;
    if (slashed.size() >= static_cast<size_t>(kSize)) return path;
    char buffer[kSize];
    std::memcpy(buffer, slashed.c_str(), slashed.size() + 1);
    if (FlnEvaluatePath(buffer, kSize) != 0) return path;
    return std::string(buffer);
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
