/*
 * Checks the two-way mapping between the six signed axis codes and their unit vectors. Three tests
 * cover the round trip, how far a vector may stray from an axis, and the exception with number 27
 * that both directions raise for input without a counterpart.
 */
#include "ngkernel/common_code/posture_prediction/restrictions/perm_codes.h"

#include <gtest/gtest.h>

#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"

namespace NSCommonCode {
namespace NSPosturePrediction {
namespace KORVEL_UNITY_ID {

using NSModelFoundation::ModelBaseException;

TEST(PermCodesTest, EachCodeRoundTripsThroughItsUnitVector) {
  const struct {
    const char* code;
    Vector3d v;
  } table[] = {{"+x", {1, 0, 0}},  {"-x", {-1, 0, 0}}, {"+y", {0, 1, 0}},
               {"-y", {0, -1, 0}}, {"+z", {0, 0, 1}},  {"-z", {0, 0, -1}}};
  for (const auto& row : table) {
    EXPECT_EQ(PermCodeToVector(row.code), row.v) << row.code;
    EXPECT_EQ(VectorToPermCode(row.v), row.code) << row.code;
  }
}

TEST(PermCodesTest, MatchingIsStrictlyWithinTheTolerance) {
  // Deviations of 5e-8 and 9e-8 still match while 2e-7 does not, so the tolerance lies between the
  // last two.
  EXPECT_EQ(VectorToPermCode(Vector3d(0.99999995, 5e-8, -5e-8)), "+x");
  EXPECT_EQ(VectorToPermCode(Vector3d(0, 0, -1 + 9e-8)), "-z");
  // A component off by 2e-7 (or a non-unit axis) matches nothing.
  for (const Vector3d& v : {Vector3d(1, 2e-7, 0), Vector3d(0.7071, 0.7071, 0), Vector3d()}) {
    try {
      VectorToPermCode(v);
      ADD_FAILURE() << "no error for " << v;
    } catch (const ModelBaseException& e) {
      EXPECT_EQ(e.getErrorNum(), 27);
    }
  }
}

TEST(PermCodesTest, UnknownCodesAreRejected) {
  // Codes must match exactly: case counts, and blanks are not trimmed.
  for (const char* code : {"x", "+X", " +x", "+x ", "", "+w"}) {
    try {
      PermCodeToVector(code);
      ADD_FAILURE() << "no error for '" << code << "'";
    } catch (const ModelBaseException& e) {
      EXPECT_EQ(e.getErrorNum(), 27);
      // The rejected text comes back unchanged, blanks included.
      EXPECT_EQ(e.getAddInfo(), code);
    }
  }
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
