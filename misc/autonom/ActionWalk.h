// Walking along way points.
#ifndef KORVEL_MISC_AUTONOM_ACTIONWALK_H
#define KORVEL_MISC_AUTONOM_ACTIONWALK_H

#include <vector>

#include "misc/autonom/Action.h"
#include "misc/autonom/Vector3D.h"

// A walk, as far as the behaviour manager redirects a queued one.
class CActionWalk : public CAction {
 public:
  explicit CActionWalk(CObjectBehaviourManager* manager) : CAction(ACTION_WALK, manager) {}
  std::vector<CVector3D>& getWayPointVec() { return way_points_; }
  void resetWayPointVecs() { way_points_.clear(); }
  void setWayPointFlags(bool flag) { way_point_flags_ = flag; }
  void setTargetPositionVec(const CVector3D& position) { target_ = position; }
  void setRedirected(bool redirected) { redirected_ = redirected; }
  bool getRedirected() const { return redirected_; }
  const CVector3D& getTargetPositionVec() const { return target_; }

 protected:
  std::vector<CVector3D> way_points_;
  bool way_point_flags_ = false;
  bool redirected_ = false;
  CVector3D target_;
};

#endif  // KORVEL_MISC_AUTONOM_ACTIONWALK_H
