// A list of way points and the path through them; no motion of its own.
#ifndef KORVEL_MISC_AUTONOM_ACTIONMOVETOPOSITION_H
#define KORVEL_MISC_AUTONOM_ACTIONMOVETOPOSITION_H

#include <vector>

#include "misc/autonom/Action.h"

class CHermiteSpline;

class CActionMoveToPosition : public CAction {
 public:
  explicit CActionMoveToPosition(CObjectBehaviourManager* manager);
  ~CActionMoveToPosition() override;
  void setTargetPositionVec(const CVector3D& position) { way_points_.push_back(position); }
  void setTargetPosVec(const std::vector<CVector3D>& points) { way_points_ = points; }
  const std::vector<CVector3D>& getWayPointVec() const { return way_points_; }
  // From the manikin's position (height 0, the full heading as tangent)
  // through the way points (height 0); appends to the lists.
  ErrorData generateWayPointList(std::vector<double>& points, std::vector<double>& tangents);
  // The path; ED_TRUE when it is longer than 5, else the action terminates
  // (ED_FALSE, also when the spline refuses the points).
  ErrorData initializeWayPointSpline();
  double getPathLength() const { return path_length_; }
  CVHTime getApproxDuration() const override;  // 2000 ms

 protected:
  ErrorData act(const CVHTime&) override { return ED_TRUE; }
  ErrorData initData(const CAction& other) override;
  ErrorData getCIDataOwn(tAutonomBehaviour* record) const override;
  ErrorData setVHBOwn(const tAutonomBehaviour* record) override;
  // "WayPoints[", a "WayPosition" line per point, "]WayPoints".
  void writeOwn(FILE* file) const override;
  ErrorData readOwn(FILE* file) override;

 private:
  CHermiteSpline* spline_ = nullptr;
  std::vector<CVector3D> way_points_;
  double path_length_ = 0.0;
};

#endif  // KORVEL_MISC_AUTONOM_ACTIONMOVETOPOSITION_H
