// Declaring a posture the manikin's current one, or moving into it through
// a move-into-posture sub-action.
#ifndef KORVEL_MISC_AUTONOM_ACTIONREINITPOSTURE_H
#define KORVEL_MISC_AUTONOM_ACTIONREINITPOSTURE_H

#include <string>

#include "misc/autonom/Action.h"
#include "misc/autonom/AniState.h"

class CActionReInitPosture : public CAction {
 public:
  // Also makes the animation manager's current posture undefined.
  explicit CActionReInitPosture(CObjectBehaviourManager* manager);

  void setTargetPosture(CAniStateVertexType posture) { target_posture_ = posture; }
  CAniStateVertexType getTargetPosture() const { return target_posture_; }
  void setAnimationFlag(bool on) { animation_ = on; }
  bool getAnimationFlag() const { return animation_; }
  void setFloorUpdateFlag(bool on) { floor_update_ = on; }
  void setStartPostureFlag(bool on) { start_posture_ = on; }
  bool getStartPostureFlag() const { return start_posture_; }
  void setFloorName(const std::string& name) { floor_name_ = name; }
  void setAnchorName(const std::string& name) { anchor_name_ = name; }
  const std::string& getAnchorName() const { return anchor_name_; }
  CVHTime getApproxDuration() const override;  // 2000 ms

 protected:
  // TERMINATED after one act (ED_FALSE without a target posture).
  ErrorData act(const CVHTime& now) override;
  ErrorData initData(const CAction& other) override;
  ErrorData getCIDataOwn(tAutonomBehaviour* record) const override;
  // ED_FALSE (nothing taken) without an anchor name.
  ErrorData setVHBOwn(const tAutonomBehaviour* record) override;
  void writeOwn(FILE* file) const override;
  // "TargetPosture" keyword, then optionally "AnchorName", "StartFrame",
  // "AnimationFlag" with their values ("true"/"TRUE" set a flag).
  ErrorData readOwn(FILE* file) override;

 private:
  CAniStateVertexType target_posture_;
  std::string anchor_name_ = "PFSL";
  bool floor_update_ = true;
  bool animation_ = false;
  bool start_posture_ = true;
  std::string floor_name_;
  std::string other_name_;
};

#endif  // KORVEL_MISC_AUTONOM_ACTIONREINITPOSTURE_H
