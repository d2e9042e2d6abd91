/*
 * Sets the manikin's posture by declaration or by movement, depending on start_posture_. When that
 * flag is set, act writes the target into the animation manager as current and last defined
 * posture; otherwise it queues a CActionMoveIntoPosture as a sub-action that does the moving. In
 * both cases the object manager, if there is one, is notified and the action ends after one act.
 * The file reader accepts optional keys in a fixed order by holding one token ahead.
 */
#include "misc/autonom/ActionReInitPosture.h"

#include "base/str.h"
#include "misc/autonom/ActionMoveIntoPosture.h"
#include "misc/autonom/AutonomCInterface.h"
#include "misc/autonom/AutonomObjectManager.h"
#include "misc/autonom/KeywordValues.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/ObjectBehaviourManager.h"

CActionReInitPosture::CActionReInitPosture(CObjectBehaviourManager* manager)
    : CAction(ACTION_RE_INIT_POSTURE, manager) {
  // This happens on construction, before act runs, so merely creating the action discards the
  // current posture.
  if (ani_ != nullptr) ani_->setCurrentPosture(CAniStateVertexType());
}

CVHTime CActionReInitPosture::getApproxDuration() const {
  CVHTime d;
  d.set(2000, 0, 0, 0);
  return d;
}

ErrorData CActionReInitPosture::act(const CVHTime& now) {
  if (target_posture_.getValue() == 0 || ani_ == nullptr) {
    state_ = AA_TERMINATED;
    return ED_FALSE;
  }
  if (start_posture_) {
    ani_->setCurrentPosture(target_posture_);
    // With both set to the same posture, a CActionReturnToLastDefinedPosture acting next finds
    // nothing to do.
    ani_->setLastDefinedPosture(target_posture_);
  }
  // Notified after the postures above are written, so an observer that reads them gets the new
  // ones.
  if (CAutonomObjectManager* objects = ani_->getObjManager()) objects->notify(MODE_NEEDS_UPDATE);
  if (!start_posture_ && manager_ != nullptr) {
    auto* move = new CActionMoveIntoPosture(manager_);
    move->setTargetPosture(target_posture_);
    // An empty anchor name leaves the move's own anchor untouched.
    if (!anchor_name_.empty()) move->setTargetAnchor(anchor_name_);
    move->setSpeed(speed_);
    move->init(now, time_, this);
    setDependencyOnAction(manager_->addAction(move, true, true, false));
  }
  state_ = AA_TERMINATED;
  return ED_TRUE;
}

ErrorData CActionReInitPosture::initData(const CAction& other) {
  const auto& o = static_cast<const CActionReInitPosture&>(other);
  target_posture_ = o.target_posture_;
  floor_update_ = o.floor_update_;
  animation_ = o.animation_;
  start_posture_ = o.start_posture_;
  anchor_name_ = o.anchor_name_;
  floor_name_ = o.floor_name_;
  other_name_ = o.other_name_;
  return ED_TRUE;
}

ErrorData CActionReInitPosture::getCIDataOwn(tAutonomBehaviour* record) const {
  tAutonomReInitPostureData& d = record->data.re_init_posture;
  d.target_posture = target_posture_.getValue();
  d.start_frame = start_posture_ ? 1 : 0;
  d.animation_flag = animation_ ? 1 : 0;
  d.anchor_name = StrNewF2(anchor_name_.c_str(), __FILE__, __LINE__);
  return d.anchor_name != nullptr ? ED_TRUE : ED_FALSE;
}

ErrorData CActionReInitPosture::setVHBOwn(const tAutonomBehaviour* record) {
  const tAutonomReInitPostureData& d = record->data.re_init_posture;
  if (d.anchor_name == nullptr) return ED_FALSE;
  // As for moving into a posture: only targets the file can name.
  if (d.target_posture != 0 && CAniStateVertexType::keyword(d.target_posture) == nullptr)
    return ED_FALSE;
  target_posture_ = d.target_posture;
  anchor_name_ = d.anchor_name;
  // Just the value 1 sets a flag; 2 reads as false.
  start_posture_ = d.start_frame == 1;
  animation_ = d.animation_flag == 1;
  return ED_TRUE;
}

// The keys are written in the order in which readOwn looks for them, which its one-token
// look-ahead depends on.
void CActionReInitPosture::writeOwn(FILE* file) const {
  std::fprintf(file, "TargetPosture\t");
  target_posture_.writeData(file);
  std::fprintf(file, "AnchorName\t%s\n", autonom_keyword::WrittenName(anchor_name_));
  std::fprintf(file, "StartFrame\t%s", start_posture_ ? "TRUE\n" : "FALSE\n");
  std::fprintf(file, "AnimationFlag\t%s", animation_ ? "TRUE\n" : "FALSE\n");
}

namespace {
constexpr const char* kUndefinedPosture = "UNDEFINED_ANI_STATE_VERTEX";
}  // namespace

ErrorData CActionReInitPosture::readOwn(FILE* file) {
  using autonom_keyword::ReadTokenOrEnd;
  if (ReadTokenOrEnd(file) != "TargetPosture") return ED_FALSE;
  // Posture 0 is written as the undefined keyword; it reads back as 0.
  const std::string posture = ReadTokenOrEnd(file);
  target_posture_ = posture;
  // An unknown keyword ends up as 0 as well, so the word itself decides whether 0 was meant.
  if (target_posture_.getValue() == 0 && posture != kUndefinedPosture) return ED_FALSE;
  // From here token holds the next unhandled word. For "StartFrame TRUE ]Behaviour" the anchor
  // test is passed over, v becomes TRUE, token becomes the end mark, and the last branch reports
  // it.
  std::string token = ReadTokenOrEnd(file);
  if (token.empty()) return ED_FALSE;
  auto flag = [](const std::string& v) { return v == "true" || v == "TRUE"; };
  if (token == "AnchorName") {
    const std::string name = ReadTokenOrEnd(file);
    token = ReadTokenOrEnd(file);
    if (name.empty() || token.empty()) return ED_FALSE;
    anchor_name_ = autonom_keyword::NameRead(name);
  }
  if (token == "StartFrame") {
    const std::string v = ReadTokenOrEnd(file);
    token = ReadTokenOrEnd(file);
    if (v.empty() || token.empty()) return ED_FALSE;
    start_posture_ = flag(v);
  }
  // After this key's value nothing more is read, so the end mark is left for the behaviour reader.
  if (token == "AnimationFlag") {
    const std::string v = ReadTokenOrEnd(file);
    if (v.empty()) return ED_FALSE;
    animation_ = flag(v);
  } else if (token == "]Behaviour" && manager_ != nullptr) {
    // The entry's end was read already.
    manager_->setEndOfBehaviour(true);
  }
  return ED_TRUE;
}
