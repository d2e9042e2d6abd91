// The 3.8 length, circumference and posture readers on a manikin shaped
// like the 3.8 body model (tests/legacy_manikin.h), with files written by
// the fixture writer.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>

#include "ngkernel/interface/body_part.h"
#include "ngkernel/interface/body_points.h"
#include "ngkernel/interface/geometry_values.h"
#include "ngkernel/interface/interface_exception.h"
#include "ngkernel/interface/korvel_factory.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/surfaces.h"
#include "ngkernel/kvs_c_emulation/kvs38_body_meas.h"
#include "ngkernel/kvs_c_emulation/kvs38_posture.h"
#include "ngkernel/kvs_c_emulation/tests/legacy_fixture.h"
#include "ngkernel/kvs_c_emulation/tests/legacy_manikin.h"

namespace KORVEL_UNITY_ID {

using legacy_test::MakeFixture;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::KorvelFactory;
using NSKorvel::NSInterface::Manikin;

const double kDegree = 3.141592653589793 / 180.0;
// The fixation length's place in a posture file, and the last value of the
// right and left foot (detailed hands; 24 fewer with simple hands).
const int kSeh = 91, kFur = 98, kFul = 106;

class Kvs38LegacyManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    man_ = KorvelFactory::getInstance()->createManikin("Legacy", "Man");
    ASSERT_TRUE(man_.isValid());
  }
  void TearDown() override { man_.destroy(); }

  double Length(const std::string& part, int i) {
    return man_.getInnerModel().findBodyPart(part).getCurrentValue(i);
  }
  double Slice(const std::string& slice, int i) {
    return man_.findSkinSlice(slice).getCurrentValue(i);
  }
  double Angle(const std::string& part, int dof) {
    return man_.getInnerModel().findBodyPart(part).getStartJoint().getCurrentValue(dof);
  }
  std::string Measures() {
    std::string image;
    man_.saveMemoryBodyMeasure(image);
    return image;
  }
  std::string PostureImage() {
    std::string image;
    man_.saveMemoryPosture(image);
    return image;
  }
  // Writes the fixture and runs the reader on it; the error code or 0.
  long Read(const std::string& kind, const std::string& options, const Kvs38ModFlag& flags) {
    const std::string path = dir_.file("fixture");
    EXPECT_TRUE(MakeFixture(kind, path, options));
    std::ifstream in(path, std::ios::binary);
    if (kind != "length") in.exceptions(std::ios::badbit | std::ios::failbit | std::ios::eofbit);
    try {
      if (kind == "length") {
        Kvs38BodyMeas().readLengthFile(man_, in, flags);
      } else if (kind == "circumference") {
        Kvs38BodyMeas().readCircumferenceFile(man_, in, flags);
      } else {
        Kvs38Posture().readFile(man_, in);
      }
    } catch (const InterfaceException& e) {
      return e.getErrorcode();
    } catch (const std::ios_base::failure&) {
      return 90059;
    }
    return 0;
  }
  static Kvs38ModFlag Flags(bool detailed, bool shoes) {
    Kvs38ModFlag f;
    f.man = true;
    f.detailedHands = detailed;
    f.simpleHands = !detailed;
    f.noShoes = !shoes;
    f.shoeModel1 = shoes;
    return f;
  }

  legacy_test::LegacyManInstallation installation_;
  korvel_test::TempDir dir_;
  Manikin man_{nullptr, false};
};

TEST_F(Kvs38LegacyManTest, LengthFile) {
  // Value 0 of the file is BEC's first; OLW's one is value 6; BRK's three
  // are 12 to 14; with simple hands FG1R-FG3R are values 26-28 and
  // FG1L-FG3L 40-42.
  ASSERT_EQ(Read("length", "{\"values\": {\"0\": \"12.5\", \"6\": \"7.25 cm\", \"13\": \"55\"}}",
                 Flags(true, false)),
            0);
  EXPECT_EQ(Length("BEC", 0), 12.5);
  EXPECT_EQ(Length("OLW", 0), 7.25);
  EXPECT_EQ(Length("BRK", 1), 0.0);  // a man's middle thorax length
  EXPECT_EQ(Length("ZG1R", 0), 1.0);

  // Simple hands: the one finger chain's value goes to the four chains.
  ASSERT_EQ(Read("length",
                 "{\"hands\": \"simple\", \"values\": {\"26\": \"40\", \"27\": \"30\", "
                 "\"28\": \"20\", \"40\": \"40\", \"41\": \"40\", \"42\": \"40\"}}",
                 Flags(false, false)),
            0);
  EXPECT_DOUBLE_EQ(Length("MG1R", 0), 40 * 1.0505458956732714);
  EXPECT_DOUBLE_EQ(Length("KG1R", 0), 40 * 0.7003639304488476);

  // Near a limit: moved onto it; farther: the whole file changes nothing.
  ASSERT_EQ(Read("length", "{\"values\": {\"6\": \"0.9995\"}}", Flags(true, false)), 0);
  EXPECT_EQ(Length("OLW", 0), 1.0);
  ASSERT_EQ(Read("length", "{\"values\": {\"0\": \"50\"}}", Flags(true, false)), 0);
  const std::string before = Measures();
  const struct {
    const char* options;
    long code;
  } rows[] = {
      {"{\"values\": {\"0\": \"60\", \"6\": \"0.998\"}}", 90079},
      {"{\"values\": {\"0\": \"60\", \"7\": \"abc\"}}", 90079},  // no number: NaN
      {"{\"values\": {\"0\": \"60\"}, \"drop_last\": true}", 90060},
      {"{\"values\": {\"0\": \"60\"}, \"extra\": true}", 90060},
      {"{\"hands\": \"simple\", \"values\": {\"0\": \"60\"}}", 90060},  // 59 values, 77 wanted
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Read("length", row.options, Flags(true, false)), row.code) << row.options;
    EXPECT_EQ(Measures(), before) << row.options;
  }
}

TEST_F(Kvs38LegacyManTest, CircumferenceFile) {
  // With shoes: the feet's records are read and skipped.
  const std::string options =
      "{\"shoes\": true, \"values\": {"
      "\"OAR/4\": [1, 2, 3, 4], \"OAR/5\": [9, 9, 9, 9], \"OAR/6\": [5, 6, 7, 8],"
      "\"UAR/1\": [11, 12, 13, 14], \"UAR/2\": [99, 99, 99, 99], \"UAR/3\": [15, 16, 17, 18],"
      "\"BEC/1\": [21, 22, 23, 24, 25, 26], \"FUR/7\": [500, 500, 500, 500, 500, 500]}}";
  ASSERT_EQ(Read("circumference", options, Flags(true, true)), 0);
  // A planar record a, b, c, e: parameters 0 and 1 are 1, 3 a, 2 b, 5 c, 4 e.
  EXPECT_EQ(Slice("OAR_3", 0), 1.0);
  EXPECT_EQ(Slice("OAR_3", 3), 1.0);
  EXPECT_EQ(Slice("OAR_3", 2), 2.0);
  EXPECT_EQ(Slice("OAR_3", 5), 3.0);
  EXPECT_EQ(Slice("OAR_3", 4), 4.0);
  // The record of kernel slice 5 (the sixth) is skipped.
  EXPECT_EQ(Slice("OAR_4", 3), 9.0);
  EXPECT_EQ(Slice("OAR_5", 3), 1.0);
  // UAR: the first record sets slice 0, the second is skipped, the third
  // sets slice 1.
  EXPECT_EQ(Slice("UAR_0", 3), 11.0);
  EXPECT_EQ(Slice("UAR_1", 3), 15.0);
  // A non-planar record: 1 a, 0 b, 3 c, 2 e, 5 f, 4 g.
  EXPECT_EQ(Slice("BEC_1", 1), 21.0);
  EXPECT_EQ(Slice("BEC_1", 0), 22.0);
  EXPECT_EQ(Slice("BEC_1", 4), 26.0);
  for (int s = 0; s <= 8; ++s) {
    if (man_.findSkinSlice("FUR_" + std::to_string(s)).isValid()) {
      EXPECT_EQ(Slice("FUR_" + std::to_string(s), 0), 1.0);
      EXPECT_NE(Slice("FUR_" + std::to_string(s), 3), 500.0);
    }
  }
  const std::string before = Measures();
  EXPECT_EQ(Read("circumference", "{\"extra\": true, \"values\": {\"BEC/4\": [7, 7, 7, 7]}}",
                 Flags(true, false)),
            90060);
  EXPECT_EQ(Read("circumference", "{\"compound_number\": {\"3\": 4}}", Flags(true, false)), 90060);
  EXPECT_EQ(Read("circumference", "{\"values\": {\"BEC/4\": [7, 7, 7, 0.01]}}", Flags(true, false)),
            90079);
  EXPECT_EQ(Measures(), before);
}

TEST_F(Kvs38LegacyManTest, PostureFile) {
  const std::string fixation = "\"" + std::to_string(kSeh) + "\": " + std::to_string(50 / kDegree);
  // The position, an OLW angle and the feet's last values, stored offset.
  const std::string values = "{\"0\": 180.0, \"1\": 90.0, \"2\": -45.0, \"8\": 10.0, " + fixation +
                             ", \"" + std::to_string(kFur) + "\": 90.0, \"" + std::to_string(kFul) +
                             "\": 100.0}";
  ASSERT_EQ(Read("posture", "{\"values\": " + values + "}", Flags(true, false)), 0);
  const Point3d ghz = man_.getInnerModel().findBodyPoint("GHZ").getWorldCoordinates();
  EXPECT_NEAR(ghz.x(), 3.141592653589793, 1e-9);
  EXPECT_NEAR(ghz.y(), 90 * kDegree, 1e-9);
  EXPECT_NEAR(ghz.z(), -45 * kDegree, 1e-9);
  EXPECT_DOUBLE_EQ(Angle("OLW", 0), 10 * kDegree);  // OLW's values are 8 to 10
  EXPECT_NEAR(Angle("FUR", 1), 0.0, 1e-12);
  EXPECT_NEAR(Angle("FUL", 1), 10 * kDegree, 1e-12);
  EXPECT_NEAR(Length("SEH", 0), 50.0, 1e-6);

  // Simple hands: one set of finger values moves the four fingers alike.
  const std::string simple = "{\"hands\": \"simple\", \"values\": {\"" + std::to_string(kSeh - 24) +
                             "\": " + std::to_string(50 / kDegree) + ", \"45\": 20.0}}";
  ASSERT_EQ(Read("posture", simple, Flags(false, false)), 0);
  for (const char* finger : {"ZG1R", "MG1R", "RG1R", "KG1R"}) {
    EXPECT_DOUBLE_EQ(Angle(finger, 0), Angle("ZG1R", 0)) << finger;
  }

  // Stray bytes after the last record: up to three are the end of the file.
  for (int stray = 1; stray <= 3; ++stray) {
    EXPECT_EQ(Read("posture",
                   "{\"stray\": " + std::to_string(stray) + ", \"values\": {" + fixation + "}}",
                   Flags(true, false)),
              0);
  }
  const std::string before = PostureImage();
  const struct {
    std::string options;
    long code;
  } rows[] = {
      {"{\"stray\": 4, \"values\": {" + fixation + "}}", 90060},
      {"{\"count\": 107}", 90060},
      {"{\"gender\": \"woman\"}", 90073},
      {"{\"header\": \"POSITION V 2.1  12  10\"}", 90060},
      {"{\"flags\": [1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1]}", 90060},
      // 0.002 rad beyond a limit of 3 rad.
      {"{\"values\": {\"8\": " + std::to_string(3.002 / kDegree) + ", " + fixation + "}}", 90062},
      {"{\"values\": {\"2\": 5.0}}", 90079},  // a fixation length of 0
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Read("posture", row.options, Flags(true, false)), row.code) << row.options;
    EXPECT_EQ(PostureImage(), before) << row.options;
  }
  // 0.001 rad beyond passes.
  EXPECT_EQ(Read("posture",
                 "{\"values\": {\"8\": " + std::to_string(3.001 / kDegree) + ", " + fixation + "}}",
                 Flags(true, false)),
            0);
}

}  // namespace KORVEL_UNITY_ID
