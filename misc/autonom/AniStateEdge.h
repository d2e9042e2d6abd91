// A transition of the posture state graph: its kind, its weight and the
// postures it leads from and to.
#ifndef KORVEL_MISC_AUTONOM_ANISTATEEDGE_H
#define KORVEL_MISC_AUTONOM_ANISTATEEDGE_H

#include <cstdio>
#include <vector>

#include "misc/autonom/AniState.h"
#include "misc/autonom/AniStateEdgeType.h"

class CActivity;
class CAniStateVertex;

class CAniStateEdge : public CAniState {
 public:
  CAniStateEdge() : CAniState(AST_EDGE) {}
  // An unattached edge of the transition.
  explicit CAniStateEdge(CAniStateEdgeType transition)
      : CAniState(AST_EDGE), transition_(transition) {}

  // A new activity of the edge's transition, without owner (the caller
  // assigns itself, configures, initialises and registers it, and owns it
  // until the animation manager does); null for a transition without an
  // activity class.  The return to the last defined posture (66) takes its
  // end posture and anchor from the animation manager in `init`.
  CActivity* getActivity() const;

  // Reads the transition keyword, the weight and the source and target
  // posture keywords, then resolves both ends in the vertex list (the first
  // vertex of each posture).  With both ends found and a weight that is
  // finite and not negative, the edge joins its source's list (ED_TRUE);
  // otherwise it stays unattached (ED_FALSE) and no path uses it.
  ErrorData readASG(FILE* file, const std::vector<CAniStateVertex*>& vertices);
  // One line: transition, weight, source and target; ED_TRUE.
  ErrorData readOut(FILE* file) override;

  CAniStateEdgeType getEType() const { return transition_; }
  double getWeight() const { return weight_; }
  CAniStateVertex* getVertex1() const { return from_; }
  CAniStateVertex* getVertex2() const { return to_; }
  bool isAttached() const { return attached_; }

 private:
  CAniStateEdgeType transition_;
  double weight_ = 1.0;
  CAniStateVertex* from_ = nullptr;
  CAniStateVertex* to_ = nullptr;
  bool attached_ = false;
};

#endif  // KORVEL_MISC_AUTONOM_ANISTATEEDGE_H
