/*
 * Checks the conversion of points and vectors to and from text, the parsing of model codes, and
 * marker files from reading to the rotation of their coordinates. The marker tests share a fixture
 * that owns the marker list and the posture name: reading fills both, the rotation then works on
 * the list in place, and the end of the test releases them. A return value of 0 means success
 * throughout, and the other values tell the causes apart.
 */
#include "misc/tools/kv_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/str.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;

TEST(ValueStrings, Formatting) {
  char* text = nullptr;
  t3DVector v{1, -2.5, 1000};
  EXPECT_EQ(VectorToString(&v, &text, 2), 0);
  EXPECT_STREQ(text, "1.00, -2.50, 1000.00");
  // Each call hands out a new text that the caller owns; without the release the next call would
  // overwrite the only pointer to it.
  StrFree(&text);
  EXPECT_EQ(PointToString(&v, &text, 1), 0);
  EXPECT_STREQ(text, "1.0, -2.5, 1000.0");
  StrFree(&text);
  EXPECT_EQ(Vector2DToString(0.125, 4, &text, 3), 0);
  EXPECT_STREQ(text, "0.125, 4.000");
  StrFree(&text);
  EXPECT_EQ(VectorToString(nullptr, &text, 2), 3000);
  EXPECT_EQ(VectorToString(&v, nullptr, 2), 3000);
  EXPECT_EQ(Point2DToString(nullptr, &text, 2), 3000);
  // A part that does not fit: the text so far is handed out.
  t3DVector wide{1, 2, 3};
  // With 18 decimals a single number takes 20 characters, and the second one no longer fits. The
  // text then ends after the first number, without a separator, and still has to be released.
  EXPECT_EQ(VectorToString(&wide, &text, 18), 3007);
  EXPECT_STREQ(text, "1.000000000000000000");
  StrFree(&text);
}

TEST(ValueStrings, Parsing) {
  struct Case {
    const char* text;
    int result;
    double x, y, z;
  };
  // Numbers are separated by blanks, by one comma, or by both. A sign has to touch its number,
  // exponents are refused, and 123456.12 shows that nine characters are accepted.
  const Case cases[] = {
      {"1,2,3", 0, 1, 2, 3},
      {"1 ,  2  ,   3", 0, 1, 2, 3},
      {"1, 2, 3", 0, 1, 2, 3},
      {"1 2 3", 0, 1, 2, 3},
      {"  -1.5, -2,-3.25  ", 0, -1.5, -2, -3.25},
      {"1.00, -2.50, 1000.00", 0, 1, -2.5, 1000},
      {"1, 2", 3002, 0, 0, 0},
      {"1, 2, 3,", 3002, 0, 0, 0},  // trailing comma
      {"1, 2,", 3002, 0, 0, 0},
      {"1,, 2, 3", 3002, 0, 0, 0},
      {",1, 2, 3", 3002, 0, 0, 0},
      {"1-2, 3, 4", 3002, 0, 0, 0},
      {"1e3, 2, 3", 3002, 0, 0, 0},
      {"1, 2, 3, 4", 3002, 0, 0, 0},
      {"1, x, 3", 3002, 0, 0, 0},
      {"1234567.123, 2, 3", 3002, 0, 0, 0},     // ten characters
      {"123456.12, 2, 3", 0, 123456.12, 2, 3},  // nine
      {"1,2", 3002, 0, 0, 0},
      {"- 1, 2, 3", 3002, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting from 9 proves that a refused text sets all three components to 0 instead of leaving
    // them alone.
    t3DVector v{9, 9, 9};
    EXPECT_EQ(StringToVector(c.text, &v), c.result) << c.text;
    EXPECT_DOUBLE_EQ(v.x, c.x) << c.text;
    EXPECT_DOUBLE_EQ(v.y, c.y) << c.text;
    EXPECT_DOUBLE_EQ(v.z, c.z) << c.text;
  }
  t3DPoint p{};
  EXPECT_EQ(StringToPoint(nullptr, &p), 3000);
  EXPECT_EQ(StringToPoint("1, 2, 3", nullptr), 3000);

  double x = 9, y = 9;
  EXPECT_EQ(StringToVector2D("4, -5", &x, &y), 0);
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, -5);
  EXPECT_EQ(StringToVector2D("4, 5, 6", &x, &y), 3002);
  // Two good numbers had been read before the third one spoiled the text, yet the output is
  // cleared.
  EXPECT_EQ(x, 0);
  t2DPointD q{9, 9};
  // Digits without a separator are one number: "12" is not split into 1 and 2.
  EXPECT_EQ(StringToPoint2D("12", &q), 3002);
  EXPECT_EQ(q.x, 0);
  EXPECT_EQ(StringToPoint2D("1 2 ", &q), 0);
  EXPECT_EQ(q.y, 2);
}

TEST(ModelCode, Parsing) {
  int sex = 0, base = 0;
  // The sixth character decides the first output: m, f, k and x give 20561 to 20564 in this order.
  // The code has to be complete: with its last character missing it gives 1.
  EXPECT_EQ(KVutils_MapModCodStr2ModStruct("m0597f01", &sex, &base), 0);
  EXPECT_EQ(sex, 20562);
  EXPECT_EQ(base, 21283);
  EXPECT_EQ(KVutils_MapModCodStr2ModStruct("m1292m00", &sex, &base), 0);
  EXPECT_EQ(sex, 20561);
  EXPECT_EQ(base, 21280);
  EXPECT_EQ(KVutils_MapModCodStr2ModStruct("m0597k..", &sex, &base), 0);
  EXPECT_EQ(sex, 20563);
  EXPECT_EQ(KVutils_MapModCodStr2ModStruct("m0597x..", &sex, &base), 0);
  EXPECT_EQ(sex, 20564);
  EXPECT_EQ(KVutils_MapModCodStr2ModStruct("m0597f0", &sex, &base), 1);
  EXPECT_EQ(KVutils_MapModCodStr2ModStruct(nullptr, &sex, &base), 3);
}

class MarkerFile : public ::testing::Test {
 protected:
  TempDir dir;
  tMarkerList list{};
  char* posture = nullptr;
  // Runs after refused reads too, so the release has to accept an empty list and a null posture.
  void TearDown() override {
    KVutils_DestroyMarkerListCont(&list);
    StrFree(&posture);
  }
  // The file is written as m.mrk but asked for as "m": the reader adds the extension itself.
  int Read(const std::string& content) {
    dir.write("m.mrk", content);
    return KVutils_ReadVordaxMRKFile(dir.path().c_str(), "m", &list, &posture);
  }
};

TEST_F(MarkerFile, ReadsMarkersAndPosture) {
  ASSERT_EQ(Read("# test person 4\r\n"
                 "posture: sitting_04.pos\r\n"
                 "1 1.0 2.0 3.0 100 200 300 hip_r PELVIS\n"
                 "2 1.0 x 3.0 100 200 300 knee_r THIGH_R\n"  // skipped
                 "3\t0 0 1\t10 20 30 ankle_r SHANK_R\n"
                 "4 1 2 3 4 5 6 nameonly\n"),  // skipped
            0);
  // The extension is dropped and the name put in upper case, as are the marker names.
  EXPECT_STREQ(posture, "SITTING_04");
  // All four marker lines count, although two of them are skipped. The good ones move up to the
  // front and the rest stay null, so a user of the list has to test the name before using an
  // entry.
  EXPECT_EQ(list.count, 4);
  EXPECT_STREQ(list.markerNames[0], "HIP_R");
  EXPECT_STREQ(list.elementNames[0], "PELVIS");
  EXPECT_EQ(list.localCoords[0].z, 3.0);
  EXPECT_EQ(list.globalCoords[0].y, 200);
  EXPECT_STREQ(list.markerNames[1], "ANKLE_R");
  EXPECT_EQ(list.globalCoords[1].z, 30);
  EXPECT_EQ(list.markerNames[2], nullptr);
  EXPECT_EQ(list.markerNames[3], nullptr);
}

TEST_F(MarkerFile, Refusals) {
  using namespace std::string_literals;
  // The suffix s on the last text keeps its NUL bytes; a plain literal would end at the first one
  // when turned into a string.
  const std::string cases[] = {
      "1 1 2 3 4 5 6 a B\n",                  // no posture line
      "posture: s.POS\n1 1 2 3 4 5 6 a B\n",  // extension case-sensitive
      "posture: .pos\n1 1 2 3 4 5 6 a B\n",   // empty name
      "posture:\n1 1 2 3 4 5 6 a B\n",        // no name
      "posture: s.pos\n# nothing else\n",     // no markers
      // A NUL byte ends its line: the name after it is not read.
      "posture: \0\0sit.pos\n1 1 2 3 4 5 6 a B\n"s,
  };
  for (const std::string& content : cases) {
    EXPECT_EQ(Read(content), 1) << content;
    EXPECT_EQ(list.count, 0) << content;
    EXPECT_EQ(list.markerNames, nullptr) << content;
    EXPECT_EQ(posture, nullptr) << content;
  }
  EXPECT_EQ(KVutils_ReadVordaxMRKFile(dir.path().c_str(), "absent", &list, &posture), 1);
  EXPECT_EQ(KVutils_ReadVordaxMRKFile(nullptr, "m", &list, &posture), 3);
  EXPECT_EQ(KVutils_DestroyMarkerListCont(nullptr), 3);
}

TEST_F(MarkerFile, RotationOfGlobalCoordinates) {
  // The first three numbers of a marker line are local, the next three global, so the global
  // points are (2, 1, 1) and (1, 1, 3).
  ASSERT_EQ(Read("posture: p.pos\n1 0 0 0 2 1 1 a E\n2 5 5 5 1 1 3 b E\n"), 0);
  // Angles are in degrees. The turn about x comes before the one about z, and the opposite order
  // would give other points.
  const double angles[3] = {90, 0, 90}, centre[3] = {1, 1, 1};
  ASSERT_EQ(KVutils_CorrectVORDAXGlobalCoords(&list, angles, centre), 0);
  // (1,0,0) about the centre: Rx leaves it, Rz(90) turns it to (0,1,0).
  EXPECT_NEAR(list.globalCoords[0].x, 1, 1e-12);
  EXPECT_NEAR(list.globalCoords[0].y, 2, 1e-12);
  EXPECT_NEAR(list.globalCoords[0].z, 1, 1e-12);
  // (0,0,2): Rx(90) gives (0,-2,0), Rz(90) then (2,0,0).
  EXPECT_NEAR(list.globalCoords[1].x, 3, 1e-12);
  EXPECT_NEAR(list.globalCoords[1].y, 1, 1e-12);
  EXPECT_NEAR(list.globalCoords[1].z, 1, 1e-12);
  // Only the global coordinates turn; the angles used are kept in the list.
  EXPECT_EQ(list.localCoords[1].x, 5);
  EXPECT_EQ(list.rotationAngles[2], 90);
  EXPECT_EQ(KVutils_CorrectVORDAXGlobalCoords(&list, nullptr, centre), 3);
}

}  // namespace KORVEL_UNITY_ID
