#include "app/analysis/kvr.h"

#include <cstring>

extern "C" int KV_GetKVRTrajectoryType(const char* word) {
  static const struct {
    const char* word;
    int type;
  } kWords[] = {{"Marker3D", 1}, {"Marker6DByVectors", 3}, {"Marker6DByAngles", 4}, {"Angle", 5}};
  if (!word) return 0;
  for (const auto& w : kWords)
    if (std::strcmp(w.word, word) == 0) return w.type;
  return 0;
}
