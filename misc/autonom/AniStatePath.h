// The cheapest chain of transitions from a vertex of the posture state
// graph to one target vertex.
#ifndef KORVEL_MISC_AUTONOM_ANISTATEPATH_H
#define KORVEL_MISC_AUTONOM_ANISTATEPATH_H

#include <cstdio>
#include <vector>

#include "misc/autonom/ErrorData.h"

class CAniStateEdge;
class CAniStateVertex;

class CAniStatePath {
 public:
  CAniStatePath() = default;
  // "Target: (...)  -  Path: " and the transitions; ED_TRUE.
  ErrorData readOut(FILE* file) const;

  CAniStateVertex* target = nullptr;  // not owned
  double cost = 0.0;
  std::vector<CAniStateEdge*> edgeList;  // in order from the owning vertex; not owned
};

#endif  // KORVEL_MISC_AUTONOM_ANISTATEPATH_H
