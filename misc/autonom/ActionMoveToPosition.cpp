/*
 * Keeps a list of way points and turns it into a Hermite spline that starts at the manikin.
 * initializeWayPointSpline has generateWayPointList flatten position, heading and way points into
 * two parallel lists, builds the spline from them and measures it. The way points come from
 * setters, a copy, a record or the behaviour file; the spline is derived from them and stays with
 * its own action.
 */
#include "misc/autonom/ActionMoveToPosition.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/memory.h"
#include "misc/autonom/ActionWalk.h"
#include "misc/autonom/AutonomCInterface.h"
#include "misc/autonom/HermiteSpline.h"
#include "misc/autonom/KeywordValues.h"
#include "misc/autonom/ObjectAnimationManager.h"

CActionMoveToPosition::CActionMoveToPosition(CObjectBehaviourManager* manager)
    : CAction(ACTION_MOVE_TO_POSITION, manager) {}

CActionMoveToPosition::~CActionMoveToPosition() { delete spline_; }

CVHTime CActionMoveToPosition::getApproxDuration() const {
  CVHTime d;
  d.set(2000, 0, 0, 0);
  return d;
}

ErrorData CActionMoveToPosition::generateWayPointList(std::vector<double>& points,
                                                      std::vector<double>& tangents) {
  if (ani_ == nullptr) return ED_FALSE;
  const CVector3D p = ani_->getPosition();
  const CVector3D h = ani_->getHeading(false);
  // Both lists grow by three numbers per point. A manikin at (100, 200, 950) with one way point
  // (500, 200, 0) gives the points 100, 200, 0, 500, 200, 0.
  points.insert(points.end(), {p.x, p.y, 0.0});
  tangents.insert(tangents.end(), {h.x, h.y, h.z});
  for (const CVector3D& w : way_points_) {
    points.insert(points.end(), {w.x, w.y, 0.0});
    tangents.insert(tangents.end(), {0.0, 0.0, 0.0});
  }
  return ED_TRUE;
}

ErrorData CActionMoveToPosition::initializeWayPointSpline() {
  std::vector<double> points, tangents;
  if (generateWayPointList(points, tangents) != ED_TRUE) return ED_FALSE;
  delete spline_;
  spline_ = new CHermiteSpline;
  // Tangents go first and points second; both are vectors of double, so swapped arguments would
  // still compile.
  if (spline_->initialize(tangents, points) != HS_OK) return ED_FALSE;
  path_length_ = spline_->getSplineLength();
  // A length of exactly 5.0 is already too short.
  if (path_length_ > 5.0) return ED_TRUE;
  state_ = AA_TERMINATED;
  return ED_FALSE;
}

ErrorData CActionMoveToPosition::initData(const CAction& other) {
  // The spline is owned through a raw pointer and deleted in the destructor, so it is not shared
  // with the copy, which has to build its own.
  way_points_ = static_cast<const CActionMoveToPosition&>(other).way_points_;
  return ED_TRUE;
}

ErrorData CActionMoveToPosition::getCIDataOwn(tAutonomBehaviour* record) const {
  tAutonomMoveToPositionData& d = record->data.move_to_position;
  return WayPointsToRecord(way_points_, &d.way_points, &d.count);
}

ErrorData CActionMoveToPosition::setVHBOwn(const tAutonomBehaviour* record) {
  const tAutonomMoveToPositionData& d = record->data.move_to_position;
  // Clearing first means that a null array leaves an empty list.
  way_points_.clear();
  if (d.way_points != nullptr)
    for (int32_t i = 0; i < d.count; ++i)
      way_points_.emplace_back(d.way_points[i][0], d.way_points[i][1], d.way_points[i][2]);
  return ED_TRUE;
}

void CActionMoveToPosition::writeOwn(FILE* file) const {
  std::fprintf(file, "WayPoints[\n");
  for (const CVector3D& p : way_points_)
    std::fprintf(file, "WayPosition %.1f %.1f %.1f\n", p.x, p.y, p.z);
  std::fprintf(file, "]WayPoints\n");
}

ErrorData CActionMoveToPosition::readOwn(FILE* file) {
  using autonom_keyword::ReadTokenOrEnd;
  if (ReadTokenOrEnd(file) != "WayPoints[") return ED_FALSE;
  for (std::string word = ReadTokenOrEnd(file); word != "]WayPoints"; word = ReadTokenOrEnd(file)) {
    // An empty word is the end of the input; without this test a missing closing mark would keep
    // the loop running.
    if (word.empty()) return ED_FALSE;
    if (word != "WayPosition") continue;
    double v[3];
    for (double& x : v) {
      const std::string t = ReadTokenOrEnd(file);
      char* end = nullptr;
      x = std::strtod(t.c_str(), &end);
      // The whole token must be a finite number: 12.5 passes, 12.5mm and nan do not.
      if (t.empty() || *end != '\0' || !std::isfinite(x)) return ED_FALSE;
    }
    way_points_.emplace_back(v[0], v[1], v[2]);
  }
  return ED_TRUE;
}
