// Turning on the spot: the start of a turn step twists the hips about the
// standing foot by half the step's angle each, the end brings the feet
// back together (the walking end step's key frames) with the manikin's
// position kept.
#ifndef KORVEL_MISC_AUTONOM_ACVTURN_H
#define KORVEL_MISC_AUTONOM_ACVTURN_H

#include <string>
#include <vector>

#include "misc/autonom/ActivityKeyFrame.h"

// The start of a turn step (computed key frames, linear).
class CAcvTurn : public CActivityKeyFrame {
 public:
  void setAngle(const CAngle3D& angle) { turn_ = angle; }
  const CAngle3D& getAngle() const { return turn_; }
  void setTargetHeading(const CVector3D& heading) { heading_ = heading; }

 protected:
  // The start posture STANDING; `end` START_TURN_LEFT or _RIGHT; 500 ms;
  // the two key frames at `first` (anchored at `first_anchor`) and 1.0.
  CAcvTurn(CAction* owner, int edge, int end, const char* anchor, double first,
           const char* first_anchor, const char* second_anchor);
  // Key frame 1: both hips at zero; key frame 2: "GHUR" |a|/2 and "GHUL"
  // -|a|/2 about x, a the step's turn (its third angle).
  ErrorData getPostureKeys(std::vector<CKeyFrame*>& frames, double value) override;
  // As the framework's, but the activity keeps its own anchor.
  ErrorData initialize(const CVHTime& now) override;
  // The joints (angles only) and the pelvis rotation that holds the
  // anchor; the pelvis is never translated.
  ErrorData getMovement(const CVHTime& now, std::vector<CMovement*>& movements, bool flag) override;

 private:
  CKeyFrame* frame(double time, const char* anchor, double half) const;
  CAngle3D turn_;
  CVector3D heading_;
  double first_;
  std::string first_anchor_, second_anchor_;
};

// The end of a turn step: the walking end step's key frames, back at the
// position the manikin had.
class CAcvEndTurn : public CActivityKeyFrame {
 protected:
  CAcvEndTurn(CAction* owner, int edge, int start, int duration_ms, const char* anchor);
  ErrorData getMovement(const CVHTime& now, std::vector<CMovement*>& movements, bool flag) override;
};

#endif  // KORVEL_MISC_AUTONOM_ACVTURN_H
