// Control points: formulas in body measures of the standard Man, in
// prepared points of task objects and in design values; key-frame elements
// of one name join; the errors.
#include "dbbmotsim/ControlPoint.h"

#include <gtest/gtest.h>

#include <cmath>

#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/tests/model_xml.h"
#include "misc/xml_input_output_exception.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/motion_fixtures.h"

namespace KORVEL_UNITY_ID {

using NSAnimCore::BaseException;
using NSAnimCore::ControlPoint;

// Checks control points whose coordinates are computed per key frame as a sum of terms, a term
// being a coefficient times powers of body measures, object coordinates or design values. The
// sample element feeds the first test, which reads its structure, evaluates GRASP from the man
// alone, then prepares points and design values before evaluating END. The second test runs
// without a kernel session and covers what the constructor rejects and which of two elements for
// one coordinate survives.
const char* const kPoint =
    "<CONTROL_POINT BodyPointName=\"RG1R_0_6\">"
    " <C Coordinate=\"Z\">"
    "  <K KeyFrameName=\"GRASP\"><T Coefficient=\"0.53\">"
    "   <MANIKIN_PARAMETER Power=\"1\" Parameter=\"BODY_HEIGHT\"/></T></K>"
    "  <K KeyFrameName=\"END\"><T Coefficient=\"2\">"
    "   <GEOMETRY_PARAMETER Power=\"2\" ObjectName=\"handle\" Coordinate=\"Y\"/></T></K>"
    "  <K KeyFrameName=\"END\"><T Coefficient=\"7\"/>"
    "   <T Coefficient=\"1\"><GEOMETRY_PARAMETER Power=\"1\" ObjectName=\"D\" Coordinate=\"X\"/>"
    "   </T><T Coefficient=\"3\">"
    "    <GEOMETRY_PARAMETER Power=\"1\" ObjectName=\"unseen\" Coordinate=\"X\"/></T>"
    "   <T Coefficient=\"4\">"
    "    <GEOMETRY_PARAMETER Power=\"0\" ObjectName=\"unseen\" Coordinate=\"X\"/></T>"
    "   <T Coefficient=\"1\">"
    "    <GEOMETRY_PARAMETER Power=\"1\" ObjectName=\"floor\" Coordinate=\"Z\"/></T></K>"
    " </C>"
    " <C Coordinate=\"X\"><K KeyFrameName=\"START\"><T Coefficient=\"1\">"
    "  <MANIKIN_PARAMETER Power=\"1\" Parameter=\"WEIGHT\"/></T></K></C>"
    "</CONTROL_POINT>";

// The geometry kernel is started before the store is filled and ended in TearDown. A fatal failure
// in SetUp makes gtest skip the test body but still run TearDown.
class ControlPoints : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    ASSERT_EQ(KGS_Init(), 0);
    store_.Fill();
    man_ = Create("Man");
    ASSERT_GT(man_, 0);
  }
  void TearDown() override { EXPECT_EQ(KGS_End(), 0); }
  korvel_test::MotionStore store_;
  long man_ = 0;
};

TEST_F(ControlPoints, FormulasOfMeasuresPointsAndDesignValues) {
  motion_test::ModelXml xml(kPoint);
  ControlPoint point(xml.node());
  EXPECT_EQ(point.getBodyPointName(), "RG1R_0_6");
  // X has index 0 and Z index 2. The result is an ordered set, so Z standing before X in the
  // element makes no difference.
  EXPECT_EQ(point.getCoordinates(), (std::set<int>{0, 2}));
  EXPECT_EQ(point.getKeyFrameNames(2), (std::set<std::string>{"END", "GRASP"}));
  // Both END elements joined: one formula of six terms.
  EXPECT_EQ(point.getFormulas().at(2).at("END").size(), 6u);

  tManState state{};
  ASSERT_EQ(KVS_GetManState(man_, &state), KVSERR_OK);
  // The kernel fills in a string that the caller has to free; the measures read below are plain
  // numbers and stay usable.
  StrFreeF2(&state.shoeModel, __FILE__, __LINE__);
  EXPECT_DOUBLE_EQ(point.eval(man_, 2, "GRASP"), 0.53 * state.leadMeasures[0]);

  // "handle" the point P (1, 2, 3); "floor" the plane z = -2 (the origin
  // projected); "broken" an unknown object stores nothing; D a design value.
  point.prepareEvaluation({{"handle", "P"}, {"broken", "NoSuch"}}, {{"floor", "E"}}, {{"D", 0.25}});
  // In order: 2 * handle.y squared = 8, the bare coefficient 7, D = 0.25, 3 times the unprepared
  // "unseen" = 0, 4 times "unseen" to the power 0 = 4, and floor.z = -2, together 17.25. D is
  // found by name although its factor also gives a coordinate.
  EXPECT_DOUBLE_EQ(point.eval(man_, 2, "END"), 2 * 4 + 7 + 0.25 + 0 + 4 - 2);

  try {
    point.eval(man_, 2, "MIDDLE");
    ADD_FAILURE();
  } catch (const BaseException& e) {
    EXPECT_EQ(e.getErrorCode(), 70);
    EXPECT_EQ(e.getMessage(), "ControlPoint::eval(), unknown keyframe nameMIDDLE");
  }
  // Z and X are the coordinates present, so 1 has no element and 5 is no axis at all; both end in
  // the same error.
  for (int c : {1, 5}) {
    try {
      point.eval(man_, c, "END");
      ADD_FAILURE();
    } catch (const BaseException& e) {
      EXPECT_EQ(e.getMessage(), "ControlPoint::eval(), unknown coordinate index");
    }
    EXPECT_THROW(point.getKeyFrameNames(c), BaseException);
  }
  // WEIGHT passes the constructor and fails only when its term is evaluated.
  try {
    point.eval(man_, 0, "START");
    ADD_FAILURE();
  } catch (const BaseException& e) {
    EXPECT_EQ(e.getErrorCode(), 70);
    EXPECT_EQ(e.getMessage(), "");
  }
}

TEST(ControlPointReading, ErrorsOfTheElement) {
  const struct {
    const char* xml;
    // Selects the expected exception: true for BaseException with code 70 and the message, false
    // for the XML exception of a missing attribute, where the message is not compared.
    bool base;
    const char* message;
  } cases[] = {
      {"<CONTROL_POINT BodyPointName=\"B\"><C Coordinate=\"W\"/></CONTROL_POINT>", true,
       "ControlPoint::coordinateName2Index"},
      {"<CONTROL_POINT BodyPointName=\"B\"><C Coordinate=\"X\"><K KeyFrameName=\"S\">"
       "<T Coefficient=\"1\"><FACTOR Power=\"1\"/></T></K></C></CONTROL_POINT>",
       true, "ControlPoint: unknown factor element FACTOR"},
      {"<CONTROL_POINT BodyPointName=\"B\"><C Coordinate=\"X\"><K KeyFrameName=\"S\">"
       "<T Coefficient=\"1\"><MANIKIN_PARAMETER Parameter=\"BODY_HEIGHT\"/></T></K></C>"
       "</CONTROL_POINT>",
       false, ""},
      {"<CONTROL_POINT><C Coordinate=\"X\"/></CONTROL_POINT>", false, ""},
  };
  for (const auto& c : cases) {
    motion_test::ModelXml xml(c.xml);
    if (c.base) {
      try {
        ControlPoint point(xml.node());
        ADD_FAILURE() << c.xml;
      } catch (const BaseException& e) {
        EXPECT_EQ(e.getErrorCode(), 70);
        EXPECT_EQ(e.getMessage(), c.message);
      }
    } else {
      EXPECT_THROW(ControlPoint{xml.node()}, NS_XMLInputOutput::XMLInputOutputException) << c.xml;
    }
  }
  // A later element of a coordinate replaces the earlier one.
  motion_test::ModelXml twice(
      "<CONTROL_POINT BodyPointName=\"B\"><C Coordinate=\"X\"><K KeyFrameName=\"A\"/></C>"
      "<C Coordinate=\"X\"><K KeyFrameName=\"B\"><T Coefficient=\"2.5\"/></K></C></CONTROL_POINT>");
  const ControlPoint point(twice.node());
  EXPECT_EQ(point.getKeyFrameNames(0), (std::set<std::string>{"B"}));
  // A term without factors is just its coefficient, so no manikin has to exist for the id 1.
  EXPECT_EQ(point.eval(1, 0, "B"), 2.5);
}

}  // namespace KORVEL_UNITY_ID
