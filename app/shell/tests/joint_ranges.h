// The joint angles and points of a model data export, read here, and the
// published ranges of motion of runtime/data/sources/joints.csv (the table
// the standard bodies are built from, not the kernel's files): the readers
// of the tests that hold computed postures against those ranges.
#ifndef KORVEL_APP_SHELL_TESTS_JOINT_RANGES_H
#define KORVEL_APP_SHELL_TESTS_JOINT_RANGES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/tests/startup_fixture.h"

namespace korvel_rom {

using korvel_test::ReadFile;
using korvel_test::RepoDir;

struct RomV {
  double x = 0, y = 0, z = 0;
};
inline RomV operator-(RomV a, RomV b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline double RomDot(RomV a, RomV b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double RomNorm(RomV a) { return std::sqrt(RomDot(a, a)); }
inline double RomBetween(RomV u, RomV v) {
  const double c = RomDot(u, v) / (RomNorm(u) * RomNorm(v));
  return std::acos(std::max(-1.0, std::min(1.0, c))) * 180.0 / 3.14159265358979323846;
}

// A model data export: points (skeleton and skin) and the three angles of
// every joint (x, y, z, degrees).
struct RomExport {
  std::map<std::string, RomV> points;
  std::map<std::string, std::vector<double>> joints;
};

inline std::vector<double> RomNumbers(const std::string& text) {
  std::vector<double> out;
  std::stringstream in(text);
  for (std::string w; in >> w;) {
    char* end = nullptr;
    const double v = std::strtod(w.c_str(), &end);
    if (end && *end == '\0') out.push_back(v);
  }
  return out;
}

inline RomExport ReadRomExport(const std::string& path) {
  RomExport e;
  std::stringstream in(ReadFile(path));
  std::string section;
  for (std::string line; std::getline(in, line);) {
    std::stringstream words(line);
    std::string first;
    words >> first;
    if (first == "SECTION") {
      words >> section;
      continue;
    }
    if (first == "ENDSECTION") {
      section.clear();
      continue;
    }
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::vector<double> n = RomNumbers(line.substr(tab + 1));
    if ((section == "SKELETON_POINTS" || section == "SKIN_POINTS") && n.size() >= 3)
      e.points[first] = {n[n.size() - 3], n[n.size() - 2], n[n.size() - 1]};
    else if (section == "JOINTS" && n.size() == 6)
      e.joints[first] = {n[3], n[4], n[5]};
  }
  return e;
}

// The published range of every degree of freedom that has one, by sex
// ("man", "woman"), from the bodies' source table; a side without a
// published bound is open.
using RomRanges = std::map<std::string, std::pair<double, double>>;
inline RomRanges ReadPublishedRanges(const std::string& sex) {
  RomRanges ranges;
  std::stringstream in(ReadFile(RepoDir() + "/runtime/data/sources/joints.csv"));
  std::string line;
  std::getline(in, line);
  std::vector<std::string> header;
  {
    std::stringstream h(line);
    for (std::string f; std::getline(h, f, ',');) header.push_back(f);
  }
  const auto column = [&](const std::string& name) {
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  const std::size_t dof = column("dof"), lo = column("lower_" + sex), hi = column("upper_" + sex);
  while (std::getline(in, line)) {
    // The range columns come before the source column, the only one that
    // may hold a comma.
    std::vector<std::string> f;
    std::stringstream row(line);
    for (std::string c; std::getline(row, c, ',');) f.push_back(c);
    if (f.size() <= std::max(lo, hi) || (f[lo].empty() && f[hi].empty())) continue;
    ranges[f[dof]] = {f[lo].empty() ? -HUGE_VAL : std::strtod(f[lo].c_str(), nullptr),
                      f[hi].empty() ? HUGE_VAL : std::strtod(f[hi].c_str(), nullptr)};
  }
  return ranges;
}

// Every exported joint angle that has a published range inside it; the
// degrees of freedom checked are counted.
inline int ExpectWithinRanges(const RomExport& e, const RomRanges& ranges,
                              const std::string& what) {
  int checked = 0;
  for (const auto& [joint, angles] : e.joints) {
    for (int k = 0; k < 3; ++k) {
      const std::string dof = joint + "-" + "xyz"[k];
      const auto it = ranges.find(dof);
      if (it == ranges.end()) continue;
      ++checked;
      // The export writes three decimals.
      EXPECT_GE(angles[k], it->second.first - 0.01) << what << ": " << dof;
      EXPECT_LE(angles[k], it->second.second + 0.01) << what << ": " << dof;
    }
  }
  return checked;
}

}  // namespace korvel_rom

#endif  // KORVEL_APP_SHELL_TESTS_JOINT_RANGES_H
