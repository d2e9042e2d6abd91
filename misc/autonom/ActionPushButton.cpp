/*
 * Pushes a button through a small state machine: step_ tells act what to do next, and a started
 * activity is made a dependency before act returns. Step 0 finds the button by name or id and
 * takes its contact point and direction, from which step 3 computes the point to reach for. A
 * failed lookup leaves no activity, which ends the action with ED_FALSE. Record and file methods
 * carry the settings, not the progress.
 */
#include "misc/autonom/ActionPushButton.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/str.h"
#include "misc/autonom/AcvHandPushButton.h"
#include "misc/autonom/AcvReachFor.h"
#include "misc/autonom/AutonomCInterface.h"
#include "misc/autonom/EnvObject.h"
#include "misc/autonom/KeywordValues.h"

namespace {
// Marks a lookup by id. button_name_ starts with the same text in the header and act compares
// against it, so the two must stay equal.
const char kUndefinedName[] = "UNDEFINED_NAME";
}  // namespace

CActionPushButton::CActionPushButton(CObjectBehaviourManager* manager)
    : CActionHand(ACTION_PUSH_BUTTON, manager) {}

CVHTime CActionPushButton::getApproxDuration() const {
  CVHTime d;
  d.set(2000, 0, 0, 0);
  return d;
}

void CActionPushButton::setButtonName(const char* name) {
  button_name_ = name != nullptr ? std::string(name, strnlen(name, 511)) : std::string();
}

ErrorData CActionPushButton::getButtonData(CEnvObject* object) {
  // The type test is what makes the cast below valid.
  if (object == nullptr || object->getType() != EOT_BUTTON) return ED_FALSE;
  const auto* button = static_cast<CBaseButton*>(object);
  contact_ = button->getContact();
  direction_ = button->getDirOfOp();
  return ED_TRUE;
}

ErrorData CActionPushButton::act(const CVHTime& now) {
  CActivity* activity = nullptr;
  switch (step_) {
    case 0: {
      CEnvObject* object = button_name_ == kUndefinedName
                               ? getTopologyObject(nullptr, button_id_)
                               : getTopologyObject(button_name_.c_str(), button_id_);
      if (object == nullptr || getButtonData(object) != ED_TRUE) break;
      // step_ moves on before act calls itself, so the nested call enters case 1 and the recursion
      // is one level deep.
      step_ = 1;
      return act(now);
    }
    case 1:
      activity = new CAcvHandPushButton(this);
      step_ = 2;
      break;
    case 2:
      step_ = 3;
      return ED_TRUE;
    case 3: {
      auto* reach = new CAcvReachFor(this);
      // Contact (0, 500, 1000), direction (0, -1, 0) and offset 20 give the target (0, 480, 1000).
      reach->setTargetPoint(contact_ + direction_ * offset_);
      reach->setHandContact(HAND_CONTACT_POINT);
      reach->setHandType(hand_type_);
      activity = reach;
      step_ = 4;
      break;
    }
    case 4:
      state_ = AA_TERMINATED;
      return ED_TRUE;
    default:
      break;
  }
  if (activity == nullptr) {
    state_ = AA_TERMINATED;
    return ED_FALSE;
  }
  initAcv(activity, now);
  setDependencyOnActivity(addActivity(activity));
  return ED_TRUE;
}

// step_ is left out, so a newly made copy starts with the lookup and fetches contact and direction
// again.
ErrorData CActionPushButton::initData(const CAction& other) {
  const auto& o = static_cast<const CActionPushButton&>(other);
  button_name_ = o.button_name_;
  button_id_ = o.button_id_;
  contact_ = o.contact_;
  direction_ = o.direction_;
  offset_ = o.offset_;
  hand_type_ = o.hand_type_;
  return ED_TRUE;
}

ErrorData CActionPushButton::getCIDataOwn(tAutonomBehaviour* record) const {
  tAutonomPushButtonData& d = record->data.push_button;
  d.hand = hand_type_;
  d.offset = offset_;
  d.button_name = StrNewF2(button_name_.c_str(), __FILE__, __LINE__);
  return d.button_name != nullptr ? ED_TRUE : ED_FALSE;
}

ErrorData CActionPushButton::setVHBOwn(const tAutonomBehaviour* record) {
  const tAutonomPushButtonData& d = record->data.push_button;
  if (d.button_name == nullptr) return ED_FALSE;
  // A number outside 0 to 3, such as 7, becomes UNDEFINED_HAND; the record is still accepted.
  hand_type_ = d.hand >= 0 && d.hand <= 3 ? static_cast<tVHHandType>(d.hand) : UNDEFINED_HAND;
  setButtonName(d.button_name);
  offset_ = d.offset;
  return ED_TRUE;
}

void CActionPushButton::writeOwn(FILE* file) const {
  // readOwn demands the keys in this order. The offset is written with one decimal, so 12.34 reads
  // back as 12.3.
  std::fprintf(file, "Hand\t%s\n", mapHandType(hand_type_).c_str());
  std::fprintf(file, "Offset\t%.1lf\n", offset_);
  std::fprintf(file, "TargetName\t%s\n", autonom_keyword::WrittenName(button_name_));
}

// Values go into locals, and the members are set after the last test that can fail, so a rejected
// entry leaves the action as it was.
ErrorData CActionPushButton::readOwn(FILE* file) {
  using autonom_keyword::ReadTokenOrEnd;
  if (file == nullptr || ReadTokenOrEnd(file) != "Hand") return ED_FALSE;
  // Every hand word the writer uses reads back (a behaviour with both hands or
  // none is taken by the record functions too, and fails when it acts).
  const std::string word = ReadTokenOrEnd(file);
  const tVHHandType hand = mapHandType(word.c_str());
  // An unknown word maps to UNDEFINED_HAND too, so the word itself is compared to tell the two
  // cases apart.
  if (hand == UNDEFINED_HAND && word != mapHandType(UNDEFINED_HAND)) return ED_FALSE;
  if (ReadTokenOrEnd(file) != "Offset") return ED_FALSE;
  const std::string number = ReadTokenOrEnd(file);
  char* end = nullptr;
  const double offset = std::strtod(number.c_str(), &end);
  if (number.empty() || *end != '\0') return ED_FALSE;
  const std::string key = ReadTokenOrEnd(file);
  const std::string value = ReadTokenOrEnd(file);
  if (value.empty()) return ED_FALSE;
  if (key == "TargetName") {
    setButtonName(autonom_keyword::NameRead(value).c_str());
  } else if (key == "TargetID") {
    const long id = std::strtol(value.c_str(), &end, 10);
    // long can be wider than int, so the range is tested before the cast.
    if (*end != '\0' || id < INT_MIN || id > INT_MAX) return ED_FALSE;
    button_id_ = static_cast<int>(id);
    button_name_ = kUndefinedName;
  } else {
    return ED_FALSE;
  }
  hand_type_ = hand;
  offset_ = offset;
  return ED_TRUE;
}
