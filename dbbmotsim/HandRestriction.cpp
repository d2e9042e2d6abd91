/*
 * Sets a grasp on one hand of a manikin and translates between the texts of the motion model and
 * the kernel's constants. Two forward tables drive the node constructor; print goes the other way
 * through reversed copies built from the same tables, so a new text needs one entry in the forward
 * table only. The constants are stored as plain ints and go to the kernel unchanged.
 */
#include "dbbmotsim/HandRestriction.h"

#include <map>

#include "dbbmotsim/BaseException.h"
#include "misc/i_model_node.h"
#include "ngkernel/flat_interface/kvs.h"

namespace NSAnimCore {

namespace {

const std::map<std::string, int>& HandTable() {
  static const std::map<std::string, int> table = {{"RIGHT_HAND", HT_RIGHT},
                                                   {"LEFT_HAND", HT_LEFT}};
  return table;
}

const std::map<std::string, int>& GripTable() {
  static const std::map<std::string, int> table = {
      {"STRETCHED", GRIP_MITTEN_LIKE_LONG},
      {"GRASP_FIRMLY", GRIP_MITTEN_LIKE_FIRMLY},
      {"GRASP_SOFTLY", GRIP_MITTEN_LIKE_SOFTLY},
      {"PRESS", GRIP_MITTEN_LIKE_PUSH},
      {"PULL", GRIP_MITTEN_LIKE_PULL},
      {"TOUCH_WITH_HAND", GRIP_5F_TOUCH_W_HAND_2},
      {"TIP_WITH_INDEX_FINGER", GRIP_5F_TOUCH_W_INDEXFINGER_1}};
  return table;
}

// Fills the caller's map and returns it by reference, so that map must outlive the result. Because
// emplace keeps the first entry, two texts sharing a constant would reverse to the alphabetically
// first one.
const std::map<int, std::string>& Reverse(const std::map<std::string, int>& forward,
                                          std::map<int, std::string>& reverse) {
  for (const auto& entry : forward) reverse.emplace(entry.second, entry.first);
  return reverse;
}

int HandType(const std::string& text) {
  const auto it = HandTable().find(text);
  if (it == HandTable().end())
    throw BaseException("HandRestriction", __LINE__, 22, "Unknown hand string ( " + text + " )");
  return it->second;
}

int GripMode(const std::string& text) {
  const auto it = GripTable().find(text);
  if (it == GripTable().end())
    throw BaseException("HandRestriction", __LINE__, 24, "Unknown grip string ( " + text + " )");
  return it->second;
}

// The static storage is declared before the table that refers to it, and both are built once, on
// the first call.
const std::string& HandText(int type) {
  static std::map<int, std::string> storage;
  static const std::map<int, std::string>& table = Reverse(HandTable(), storage);
  const auto it = table.find(type);
  if (it == table.end())
    throw BaseException("HandRestriction", __LINE__, 23,
                        "Unknown hand type ( " + std::to_string(type) + " )");
  return it->second;
}

const std::string& GripText(int mode) {
  static std::map<int, std::string> storage;
  static const std::map<int, std::string>& table = Reverse(GripTable(), storage);
  const auto it = table.find(mode);
  if (it == table.end())
    throw BaseException("HandRestriction", __LINE__, 25,
                        "Unknown grip type ( " + std::to_string(mode) + " )");
  return it->second;
}

}  // namespace

// Members initialise in declaration order, so a node with both texts unknown fails on the hand
// (22) before the grip is looked at.
HandRestriction::HandRestriction(const NS_XMLInputOutput::IModelNode& node)
    : Restriction(node.getStringAttribute("KeyFrameName"), true),
      handType_(HandType(node.getStringAttribute("HandName"))),
      gripMode_(GripMode(node.getStringAttribute("GraspingMode"))) {}

// The constants are taken unchecked; one without a text is noticed only when print looks it up.
HandRestriction::HandRestriction(int handType, int gripMode, const std::string& keyFrameName,
                                 bool active)
    : Restriction(keyFrameName, active), handType_(handType), gripMode_(gripMode) {}

HandRestriction* HandRestriction::clone() const { return new HandRestriction(*this); }

// A kernel refusal comes back as the return code and is not thrown, so callers have to check it.
int HandRestriction::applyToManikin(int manikin) const {
  long id = -1;
  return static_cast<int>(KVS_SetGraspingRestri(manikin, handType_, gripMode_, "", &id));
}

// Both texts are looked up before anything is written, so an unknown constant throws with the
// stream still untouched.
std::ostream& HandRestriction::print(std::ostream& out) const {
  const std::string& hand = HandText(handType_);
  const std::string& grip = GripText(gripMode_);
  out << "HandRestriction: "
      << "HandType=>" << hand << "<, "
      << "GripMode=>" << grip << "<, ";
  return Restriction::print(out);
}

}  // namespace NSAnimCore
