/*
 * Prints a path as one line, the target posture followed by the transitions in the order they are
 * taken; a path without transitions shows only its target.
 */
#include "misc/autonom/AniStatePath.h"

#include "misc/autonom/AniStateEdge.h"
#include "misc/autonom/AniStateVertex.h"

ErrorData CAniStatePath::readOut(FILE* file) const {
  if (file == nullptr) return ED_TRUE;
  const std::string name = target != nullptr ? target->getVType().t2s() : "Undefined";
  std::fprintf(file, "                Target: (%16s)  -  Path: ", name.c_str());
  for (const CAniStateEdge* e : edgeList)
    std::fprintf(file, "(%27s) ", e->getEType().t2s().c_str());
  std::fputs("\n", file);
  return ED_TRUE;
}
