/*
 * Holds the constant arrays that turn enumeration values into names by plain indexing, and one
 * linear search that turns a name back into its index. Position is the only link between a value
 * and its name, so the order of the entries must match the enumeration.
 */
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_name_tables.h"

namespace NSModelFoundation {

// Runs parallel to kHandPostureNames: index 3 is "PRESS" here and "Press" there, so an insertion
// or move must be made in both. A surplus name fails to compile, but a missing one leaves a null
// pointer in the last slot.
const char* const kGraspTypeNames[kNumGraspTypes] = {
    "STRETCHED_HAND",
    "GRASP_FIRMLY",
    "GRASP_SOFTLY",
    "PRESS",
    "PULL",
    "TOUCH_WITH_INDEX_FINGER_A",
    "TOUCH_WITH_INDEX_FINGER_B",
    "TOUCH_WITH_TWO_FINGERS_A",
    "TOUCH_WITH_TWO_FINGERS_B",
    "TOUCH_WITH_THREE_FINGERS_A",
    "TOUCH_WITH_THREE_FINGERS_B",
    "TOUCH_WITH_THUMB",
    "TOUCH_WITH_HAND_A",
    "TOUCH_WITH_HAND_B",
    "TOUCH_WITH_HAND_C",
    "GRIP_WITH_TWO_FINGERS_A",
    "GRIP_WITH_TWO_FINGERS_B",
    "GRIP_WITH_THREE_FINGERS_A",
    "GRIP_WITH_THREE_FINGERS_B",
    "GRIP_WITH_FOUR_FINGERS_A",
    "GRIP_WITH_FOUR_FINGERS_B",
    "GRIP_WITH_FIVE_FINGERS_A",
    "GRIP_WITH_FIVE_FINGERS_B",
    "GRIP_WITH_HAND",
    "SURROUND_WITH_TWO_FINGERS",
    "SURROUND_WITH_THREE_FINGERS",
    "SURROUND_WITH_FOUR_FINGERS",
    "SURROUND_WITH_FIVE_FINGERS",
    "SURROUND_WITH_HAND",
};

const char* const kHandPostureNames[kNumGraspTypes] = {
    "StretchedHand",
    "GraspFirmly",
    "GraspSoftly",
    "Press",
    "Pull",
    "TouchWithIndexFingerA",
    "TouchWithIndexFingerB",
    "TouchWithTwoFingersA",
    "TouchWithTwoFingersB",
    "TouchWithThreeFingersA",
    "TouchWithThreeFingersB",
    "TouchWithThumb",
    "TouchWithHandA",
    "TouchWithHandB",
    "TouchWithHandC",
    "GripWithTwoFingersA",
    "GripWithTwoFingersB",
    "GripWithThreeFingersA",
    "GripWithThreeFingersB",
    "GripWithFourFingersA",
    "GripWithFourFingersB",
    "GripWithFiveFingersA",
    "GripWithFiveFingersB",
    "GripWithHand",
    "SurroundWithTwoFingers",
    "SurroundWithThreeFingers",
    "SurroundWithFourFingers",
    "SurroundWithFiveFingers",
    "SurroundWithHand",
};

const char* const kHandTypeNames[kNumHandTypes] = {"LEFT_HAND", "RIGHT_HAND"};

const char* const kStanceTypeNames[kNumStanceTypes] = {"LEFT_FOOT", "RIGHT_FOOT", "BOTH_FEET"};

const char* const kExtGraspParamTypeNames[kNumExtGraspParamTypes] = {"VALUE", "DIRECTION",
                                                                     "GEOMETRY"};

// The match is exact, including case: in kGraspTypeNames "PULL" gives 4 and "Pull" gives -1.
// `size` must not exceed the table's length, and no entry before the match may be null.
int findNameIndex(const char* const* table, int size, const std::string& name) {
  for (int i = 0; i < size; ++i) {
    if (name == table[i]) return i;
  }
  return -1;
}

}  // namespace NSModelFoundation
