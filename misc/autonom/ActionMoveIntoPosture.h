// Moving into a posture: each act starts the activity of the first edge of
// the cheapest path through the posture graph from the posture the manikin
// is in to the target, until the manikin is there.
#ifndef KORVEL_MISC_AUTONOM_ACTIONMOVEINTOPOSTURE_H
#define KORVEL_MISC_AUTONOM_ACTIONMOVEINTOPOSTURE_H

#include <string>

#include "misc/autonom/Action.h"
#include "misc/autonom/AniState.h"

class CActionMoveIntoPosture : public CAction {
 public:
  explicit CActionMoveIntoPosture(CObjectBehaviourManager* manager);

  void setTargetPosture(CAniStateVertexType posture) { target_posture_ = posture; }
  CAniStateVertexType getTargetPosture() const { return target_posture_; }
  void setPostureType(CAniStateVertexType posture) { posture_type_ = posture; }
  CAniStateVertexType getPostureType() const { return posture_type_; }
  void setTargetAnchor(const std::string& anchor) { target_anchor_ = anchor; }
  const std::string& getTargetName() const { return target_name_; }
  // The object frame is not kept (nothing reads it): ED_TRUE.
  ErrorData getObjectPosition(const char*, int) { return ED_TRUE; }
  // 2000 ms.
  CVHTime getApproxDuration() const override;

 protected:
  // The stop-collision fall-back, else one edge of the path: ABORTED
  // without a path, TERMINATED (ED_TRUE) in the target posture, TERMINATED
  // with ED_FALSE for an edge without activity; else the edge's activity
  // is started and awaited.
  ErrorData act(const CVHTime& now) override;
  ErrorData initData(const CAction& other) override;
  ErrorData getCIDataOwn(tAutonomBehaviour* record) const override;
  ErrorData setVHBOwn(const tAutonomBehaviour* record) override;
  // "TargetPosture" and the posture's keyword.
  void writeOwn(FILE* file) const override;
  // ["TargetName" name] ["TargetPosture" keyword].
  ErrorData readOwn(FILE* file) override;

 private:
  CAniStateVertexType target_posture_;
  std::string target_name_;
  CAniStateVertexType posture_type_;
  std::string target_anchor_;
};

// The fall-back of a running action to the posture the manikin last
// reached and held: the animation finished, the last defined posture the
// action's last posture and the current one, a return activity started at
// `now` (awaited when `wait`).
void ReturnToLastDefinedPosture(CAction& action, const CVHTime& now, double speed, bool wait);

// A move into `posture` (with the posture type when not 0) queued at the
// front for `father`, started at `now`, and awaited by the father.
void QueueMoveIntoPosture(CAction& father, const CVHTime& now, CAniStateVertexType posture,
                          double speed, CAniStateVertexType posture_type = CAniStateVertexType());

#endif  // KORVEL_MISC_AUTONOM_ACTIONMOVEINTOPOSTURE_H
