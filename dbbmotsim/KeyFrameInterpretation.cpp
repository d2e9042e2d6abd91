/*
 * Maps key-frame names to 0-based frame indices in one static table that each interpretation
 * clears and refills. Trial rows go in first and the definitions then overwrite them, apart from
 * the protected "START" and "END".
 */
#include "dbbmotsim/KeyFrameInterpretation.h"

#include <cmath>
#include <limits>

#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/CsvTable.h"

namespace {

std::map<std::string, int>& Table() {
  static std::map<std::string, int> table;
  return table;
}

// Truncation toward zero, kept within int.
int Truncated(double v) {
  // Infinity becomes the highest int, while NaN and minus infinity become -1. The bounds below
  // matter because casting an out-of-range double to int is undefined.
  if (!std::isfinite(v)) return v > 0 ? std::numeric_limits<int>::max() : -1;
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

}  // namespace

void AC_ReadKeyFrameTable(const std::string& path, std::map<std::string, int>& table) {
  const NSAnimCore::CsvTable csv(path, "");
  const int rows = csv.getNumRows();
  if (rows == 0) throw NSAnimCore::BaseException("KeyFrameInterpretation", 199, 63, path);
  for (int r = 0; r < rows; ++r) {
    const int number = csv.getInt("KeyFrameNumber", r);
    // Frame numbers count from 1; the lowest int has no predecessor.
    table[csv.getString("KeyFrameName", r)] =
        number == std::numeric_limits<int>::min() ? number : number - 1;
  }
}

void AC_InterpretKeyFrames(const NSAnimCore::KeyFrameIdentification& identification, int n,
                           const std::string& keyFrameTablePath) {
  std::map<std::string, int>& table = Table();
  table.clear();
  if (identification.importFunction == "TRIAL_KEY_FRAME_TABLE") {
    // Rows are collected in a local map, so a read that throws halfway leaves no partial trial
    // data in the shared table.
    std::map<std::string, int> trial;
    AC_ReadKeyFrameTable(keyFrameTablePath, trial);
    table = trial;
  }
  for (const auto& entry : identification.keyFrames) {
    const std::string& name = entry.first;
    if ((name == "START" || name == "END") && table.count(name) != 0) continue;
    const NSAnimCore::KeyFrameDefinition& d = entry.second;
    int index = -1;
    switch (d.interpretation) {
      case NSAnimCore::KFI_RELATIVE:
        // With n = 101 the number 0.5 gives index 50 and 1.0 gives 100, the last frame.
        index = Truncated((n - 1) * d.number);
        break;
      case NSAnimCore::KFI_ABSOLUTE:
        // Frame 5 gives 4.5 and so index 4.
        index = Truncated(d.number - 0.5);
        break;
      case NSAnimCore::KFI_ALL:
      default:
        index = -1;
        break;
    }
    table[name] = index;
  }
}

const std::map<std::string, int>& AC_GetKeyFrameTable() { return Table(); }
