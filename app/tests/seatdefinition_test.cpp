// Seat definition: the keyed text lines, the kinematics of the height and
// longitudinal mechanisms, the travel field points and the text file.
#include "app/vehicle/seatdefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace KORVEL_UNITY_ID {

constexpr double kPi = 3.14159265358979323846;

// The name goes behind a fixed prefix, so two tests that pass the same name share one file. A name
// with a folder in it, such as "missing/none.txt", points into a directory that nothing here
// creates; the failing opens in VersionsAndFailures depend on that.
std::string TempPath(const std::string& name) { return ::testing::TempDir() + "seatdef_" + name; }

// Binary mode keeps carriage returns and byte offsets as they are on disk, which the searches for
// exact "\n" sequences and the archive edits rely on. A file that can't be opened gives an empty
// string, so a following find reports npos.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Binary mode stops the platform from turning "\n" into "\r\n", so the CRLF test controls each
// line end itself. The stream closes at the end of the function, which puts the whole text on disk
// before a reader opens it.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

double Dist(t3DPoint a, t3DPoint b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

// Uses EXPECT rather than ASSERT so that one wrong coordinate doesn't hide the other two.
void ExpectPoint(t3DPoint expected, t3DPoint actual, double tol = 1e-9) {
  EXPECT_NEAR(expected.x, actual.x, tol);
  EXPECT_NEAR(expected.y, actual.y, tol);
  EXPECT_NEAR(expected.z, actual.z, tol);
}

// Builds a rectangle in the plane y = 0: s1 and s2 lie on the floor 400 apart, w1 and w2 stand 300
// above them. That makes the starting height 90 degrees for kinds 1 and 2, and 300 for kind 3. The
// point k lies (100, 0, 20) from w1 and l lies (-20, 0, 20) from it; the expected values below add
// these offsets. Coupling 0 ties l to the track, 1 ties it to the pan.
SeatDefKinematics Seat(int kind, int coupling) {
  SeatDefKinematics k{};
  k.s1 = {0, 0, 0};
  k.s2 = {400, 0, 0};
  k.w1 = {0, 0, 300};
  k.w2 = {400, 0, 300};
  k.k = {100, 0, 320};
  k.l = {-20, 0, 320};
  k.s1Defined = k.s2Defined = k.w1Defined = k.w2Defined = k.kDefined = k.lDefined = 1;
  k.heightAdjustmentKind = kind;
  k.backCoupling = coupling;
  return k;
}

// Sets all four flags, so a test that wants an incomplete range clears a single flag afterwards.
SeatDefAdjustmentRange Range(double initial, double lo, double hi) {
  return {initial, lo, hi, 1, 1, 1, 1};
}

// Mode 1 describes the travel by two track lengths, ahead of and behind the neutral position. The
// initial heights match Seat(): 90 degrees and 300 for the link length. Changing one of them
// without the other makes the neutral position in the travel field test disagree with the
// geometry.
SeatDefAdjustmentParameters Relative(double front, double back) {
  SeatDefAdjustmentParameters a{};
  a.longitudinalMode = 1;
  a.frontTrackLength = front;
  a.backTrackLength = back;
  a.frontTrackLengthValid = a.backTrackLengthValid = 1;
  a.heightDegree = Range(90, 60, 120);
  a.heightMM = Range(300, 250, 350);
  a.backAngle = Range(20, 0, 40);
  a.cushionAngle = Range(10, 0, 20);
  a.heightUnit = 1;
  return a;
}

TEST(SeatDefReadString, KeyedLines) {
  const std::string path = TempPath("keys.txt");
  WriteText(path,
            "  name = []  \n"
            "name = \"\"\n"
            "name = \"open to the end\n"
            "other = \"x\"\n"
            "name = \"a\" trailing\n");
  std::FILE* f = std::fopen(path.c_str(), "r");
  ASSERT_TRUE(f);
  char out[256];
  // One entry for each call, as the reader moves one line further every time. An empty bracket and
  // an empty quote both count as found with empty text, and a missing closing quote takes the rest
  // of the line. The line with the key "other" gives 0 but is still consumed, since the next call
  // already returns "a". The sixth call meets the end of the file and gives 0.
  struct Expect {
    int result;
    const char* text;
  } expected[] = {{1, ""}, {1, ""}, {1, "open to the end"}, {0, ""}, {1, "a"}, {0, ""}};
  for (const Expect& e : expected) {
    // Refilled before each call so that an empty result proves the function cleared the buffer,
    // also when it returns 0.
    std::strcpy(out, "junk");
    EXPECT_EQ(e.result, KV_SeatDefReadString(f, "name", out));
    EXPECT_STREQ(e.text, out);
  }
  std::fclose(f);
  // The path comes back with the environment variable still unexpanded.
  EXPECT_STREQ("%USERPROFILE%/", KV_SeatDefGetGlobalPath());
}

TEST(SeatDefKinematics, FourJointHeight) {
  SeatDefKinematics k = Seat(1, 0);
  EXPECT_NEAR(90.0, KV_SeatDefCurrentHeight(&k), 1e-9);
  // The mechanism turns by the difference between its two height arguments, so equal values must
  // leave every point in place.
  SeatDefKinematics same = k;
  KV_SeatDefHeightMechanism(&same, 90, 90);
  ExpectPoint(k.w1, same.w1);
  ExpectPoint(k.w2, same.w2);
  ExpectPoint(k.k, same.k);

  KV_SeatDefHeightMechanism(&k, 80, 90);
  // Going from 90 to 80 degrees tilts the 300 long links forward by 10 degrees, which puts w1 at
  // about (52.09, 0, 295.44). The other expected points are this one plus their fixed offsets from
  // w1.
  const double s = std::sin(10 * kPi / 180), c = std::cos(10 * kPi / 180);
  ExpectPoint({300 * s, 0, 300 * c}, k.w1);
  ExpectPoint({300 * s + 400, 0, 300 * c}, k.w2);  // the pan stays parallel
  EXPECT_NEAR(300.0, Dist(k.s2, k.w2), 1e-9);      // the links keep their lengths
  ExpectPoint({300 * s + 100, 0, 300 * c + 20}, k.k);
  ExpectPoint({-20, 0, 320}, k.l);  // track coupling: l stays
  // Measuring the moved points must give the height that was set, so the two functions have to
  // agree on the sign and the zero of the angle.
  EXPECT_NEAR(80.0, KV_SeatDefCurrentHeight(&k), 1e-9);

  SeatDefKinematics pan = Seat(1, 1);
  KV_SeatDefHeightMechanism(&pan, 80, 90);
  ExpectPoint({300 * s - 20, 0, 300 * c + 20}, pan.l);  // pan coupling: l moves with it
}

TEST(SeatDefKinematics, CushionLiftAndShockCushioning) {
  // Kind 2 keeps w2 fixed and swings w1 around it, unlike kind 1 where both points travel
  // together.
  SeatDefKinematics k = Seat(2, 0);
  EXPECT_NEAR(90.0, KV_SeatDefCurrentHeight(&k), 1e-9);
  SeatDefKinematics same = k;
  KV_SeatDefHeightMechanism(&same, 90, 90);
  ExpectPoint(k.w1, same.w1);
  KV_SeatDefHeightMechanism(&k, 85, 90);
  EXPECT_NEAR(400.0, Dist(k.w1, k.w2), 1e-9);  // turned about its front point
  ExpectPoint({400, 0, 300}, k.w2);
  EXPECT_NEAR(85.0, KV_SeatDefCurrentHeight(&k), 1e-9);
  EXPECT_LT(k.w1.z, 300.0);  // the rear of the pan goes down

  // Kind 3 measures the height as the distance from s1 to w1, a length and not an angle, hence 300
  // for the starting geometry.
  SeatDefKinematics shock = Seat(3, 1);
  EXPECT_NEAR(300.0, KV_SeatDefCurrentHeight(&shock), 1e-12);
  // The last argument is 0 here and the result is still exactly 340, so for this kind the height
  // is taken as an absolute length. The points w2 and l rise by the same 40: 300 becomes 340 and
  // 320 becomes 360.
  KV_SeatDefHeightMechanism(&shock, 340, 0);
  EXPECT_NEAR(340.0, Dist(shock.w1, shock.s1), 1e-9);
  ExpectPoint({400, 0, 340}, shock.w2);
  ExpectPoint({-20, 0, 360}, shock.l);
  // Kind 0 has no height mechanism: the arguments 10 and 90 would turn a four-joint seat by 80
  // degrees, but here w1 stays and the height reads 0.
  SeatDefKinematics none = Seat(0, 1);
  KV_SeatDefHeightMechanism(&none, 10, 90);
  ExpectPoint({0, 0, 300}, none.w1);
  EXPECT_EQ(0.0, KV_SeatDefCurrentHeight(&none));
}

TEST(SeatDefKinematics, LongitudinalValueAndDisplacement) {
  const SeatDefAdjustmentParameters a = Relative(100, 50);
  // With 100 in front and 50 behind, x runs from 0 to 150 and the value is 50 - x. So 25 gives 25
  // and 150 gives -100, both within the limits. 200 is cut to 150 and also gives -100, and -10 is
  // cut to 0 and gives 50, this time with the limited flag set.
  struct Case {
    double x, value;
    int limited;
  } cases[] = {{0, 50, 0}, {200, -100, 1}, {150, -100, 0}, {-10, 50, 1}, {25, 25, 0}};
  for (const Case& c : cases) {
    // Starting from -1 shows that the flag is written on every call, also when nothing was cut.
    int limited = -1;
    EXPECT_DOUBLE_EQ(c.value, KV_SeatDefLongAdjValue(&a, c.x, &limited)) << c.x;
    EXPECT_EQ(c.limited, limited) << c.x;
  }
  SeatDefKinematics k = Seat(1, 0);
  KV_SeatDefLongitudinalDisplace(&k, &a, 50);  // positive values move rearwards
  // A value of 50 shifts the seat by -50 in x: s1 goes from 0 to -50 and l from -20 to -70. Here l
  // moves although the height mechanism leaves it alone under track coupling.
  ExpectPoint({-50, 0, 0}, k.s1);
  ExpectPoint({-70, 0, 320}, k.l);

  SeatDefAdjustmentParameters abs = a;
  // Mode 0 describes the travel by two points. They lie 300 apart, so x runs from 0 to 300 and is
  // the value itself, counted from the back point; 500 is cut to 300.
  abs.longitudinalMode = 0;
  abs.backPoint = {-100, 0, 0};
  abs.frontPoint = {200, 0, 0};
  abs.frontPointDefined = abs.backPointDefined = 1;
  int limited = 0;
  EXPECT_DOUBLE_EQ(300.0, KV_SeatDefLongAdjValue(&abs, 500, &limited));
  EXPECT_EQ(1, limited);
  k = Seat(1, 0);
  // The value 30 puts s1 at -100 + 30 = -70, 30 ahead of the back point. The other points take the
  // same shift of -70, which brings w2 from 400 to 330.
  KV_SeatDefLongitudinalDisplace(&k, &abs, 30);
  ExpectPoint({-70, 0, 0}, k.s1);
  ExpectPoint({330, 0, 300}, k.w2);
}

TEST(SeatDefKinematics, ValidationOrderAndProjection) {
  SeatDefRecords r;
  r.kinematics = Seat(1, 0);
  r.parameters = Relative(100, 50);
  const char* label = nullptr;
  int projected = 0;
  // Each case breaks complete records in one way and names the expected code. 1030 is an undefined
  // point and comes with the label of the first one missing, so S2 wins over L. Code 1 is a link
  // without length, 1055 a design point that is asked for but not given, 1056 a negative track
  // length, and 1033 an incomplete adjustment parameter. The lambdas capture nothing, which lets
  // them convert to plain function pointers.
  struct Case {
    const char* name;
    void (*change)(SeatDefRecords*);
    int code;
    const char* label;
  } cases[] = {
      {"complete", [](SeatDefRecords*) {}, 0, nullptr},
      {"no L", [](SeatDefRecords* x) { x->kinematics.lDefined = 0; }, 1030, "L"},
      {"no S2 and L",
       [](SeatDefRecords* x) { x->kinematics.lDefined = x->kinematics.s2Defined = 0; }, 1030, "S2"},
      {"w1 on s1", [](SeatDefRecords* x) { x->kinematics.w1 = x->kinematics.s1; }, 1, nullptr},
      {"travel field without point", [](SeatDefRecords* x) { x->travelField.useDesignHPoint = 1; },
       1055, nullptr},
      {"negative track", [](SeatDefRecords* x) { x->parameters.frontTrackLength = -1; }, 1056,
       nullptr},
      {"invalid track", [](SeatDefRecords* x) { x->parameters.backTrackLengthValid = 0; }, 1033,
       nullptr},
      {"absolute without points", [](SeatDefRecords* x) { x->parameters.longitudinalMode = 0; },
       1033, nullptr},
      {"back angle range", [](SeatDefRecords* x) { x->parameters.backAngle.maximumSet = 0; }, 1033,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case keeps one change from leaking into the next.
    SeatDefRecords x = r;
    c.change(&x);
    EXPECT_EQ(c.code, KV_SeatDefValidateRecords(&x, &label, &projected));
    // The label is only compared where the case expects one; label is shared by the loop and may
    // still hold the text of an earlier case.
    if (c.label) {
      EXPECT_STREQ(c.label, label);
    }
  }
  // w2 4 mm off the plane: projected (message 110), 2 mm: kept.
  SeatDefKinematics k = Seat(1, 0);
  // The other points all have y = 0, so the check must bring w2 back to y = 0. It changes the
  // record in place and still returns 0; only the flag tells the caller that a point was moved.
  k.w2.y = 4;
  ASSERT_EQ(0, KV_SeatDefCheckKinematics(&k, &projected));
  EXPECT_EQ(1, projected);
  EXPECT_NEAR(0.0, k.w2.y, 1e-12);
  k.w2.y = 2;
  ASSERT_EQ(0, KV_SeatDefCheckKinematics(&k, &projected));
  // The flag was 1 from the call before, so this also shows that the check resets it.
  EXPECT_EQ(0, projected);
  // Compared exactly, because a deviation within the tolerance must leave the coordinate
  // untouched.
  EXPECT_EQ(2.0, k.w2.y);
}

TEST(SeatDefKinematics, TransformAndTravelField) {
  const SeatDefKinematics k = Seat(1, 0);
  const SeatDefAdjustmentParameters a = Relative(100, 50);
  // Against the initial values 90, 20 and 10 this set lowers the height by 10, opens the back by 5
  // and leaves the cushion angle alone. The longitudinal value stays 0.
  SeatDefAdjustmentSet set{};
  set.height = 80;
  set.backAngle = 25;
  set.cushionAngle = 10;
  SeatDefTransform t;
  SeatDefKinematics adjusted;
  KV_SeatDefComputeTransform(&k, &a, &set, &t, &adjusted);
  const double s = std::sin(10 * kPi / 180), c = std::cos(10 * kPi / 180);
  // The shift is w1 after the move minus w1 before it, about (52.09, 0, -4.56).
  ExpectPoint({300 * s, 0, 300 * c - 300}, t.cushionShift);
  ExpectPoint({0, 0, 0}, t.backShift);  // track coupling: l did not move
  EXPECT_NEAR(0.0, t.panAngle, 1e-9);
  EXPECT_DOUBLE_EQ(5.0, t.backAngleDelta);
  EXPECT_DOUBLE_EQ(0.0, t.cushionAngleDelta);

  // A point carried by the cushion of a four-joint seat: the parallel pan
  // moves it by w1' − w1 and the track by the longitudinal value.
  const t3DPoint h{150, 0, 400};
  // Eleven points for each of three track positions: f at the front end, n neutral, r at the rear
  // end. Indexes 0 to 9 step through the height range and index 10 is the initial height.
  std::vector<t3DPoint> f(11), n(11), r(11);
  KV_SeatDefTravelFieldPoints(h, &set, &k, &a, f.data(), n.data(), r.data());
  for (int i = 0; i < 11; ++i) {
    // The steps run from 60 to 120 in ninths of the range, so both ends are included. The height
    // 80 in the set plays no part in the expected points.
    const double height = i < 10 ? 60 + 60.0 * i / 9 : 90;
    // The links lean forward by 90 minus the height. At i = 0 that is 30 degrees, so w1 is (150,
    // 0, 259.81) and the neutral point is (300, 0, 359.81); the front one has x = 400 and the rear
    // one x = 250.
    const double d = (90 - height) * kPi / 180;
    const t3DPoint w1{300 * std::sin(d), 0, 300 * std::cos(d)};
    ExpectPoint({h.x + w1.x + 100, 0, h.z + w1.z - 300}, f[i], 1e-9);
    ExpectPoint({h.x + w1.x, 0, h.z + w1.z - 300}, n[i], 1e-9);
    ExpectPoint({h.x + w1.x - 50, 0, h.z + w1.z - 300}, r[i], 1e-9);
  }
  ExpectPoint(h, n[10], 1e-9);  // DESIGN_H_POINT: neutral track, initial height

  // The rotation about y follows (x cos θ + z sin θ, y, −x sin θ + z cos θ).
  SeatDefTransform turn{};
  // Zero shifts and a joint at the origin leave the cushion rotation as the only effect. With 90
  // degrees (1, 0, 0) becomes (0, 0, -1), so a positive angle turns the front downwards.
  turn.cushionJoint = {0, 0, 0};
  turn.cushionAngleDelta = 90;
  ExpectPoint({0, 0, -1}, KV_SeatDefTransformPoint(&turn, {1, 0, 0}), 1e-12);
}

// Mixes complete and deliberately undefined entries, so that a single write covers both the
// numbers and the "[]" form. Many expected values in the file and archive tests are tied to these
// entries.
SeatDefRecords Sample() {
  SeatDefRecords r;
  r.kinematics = Seat(1, 1);
  r.kinematics.lDefined = 0;  // written "l = []"
  r.parameters = Relative(100, 50);
  // The numbers of the range remain in the record, but without this flag the writer puts "[]" in
  // their place.
  r.parameters.backAngle.allValid = 0;
  std::strcpy(r.names.cushionName, "CUSHION_FACE");
  r.travelField.useDesignHPoint = 1;
  // 1.26 has more decimals than the file keeps, which makes the rounding to 1.3 visible after
  // reading.
  r.travelField.designHPoint = {1.26, 2, 3};
  r.travelField.designHPointDefined = 1;
  r.stiffness.springModel = 0;
  std::strcpy(r.stiffness.cushionKey, "undefined");
  std::strcpy(r.stiffness.backKey, "LIB-BACK");
  r.stiffness.cushionKeyKind = 1;
  r.stiffness.backKeyKind = 2;
  // The four numbers are longitudinal, height, back angle and cushion angle, followed by their
  // defined flags in the same order. The cushion angle is undefined here, and in the second list
  // entry the height is.
  r.current = {10, 85, 20, 0, 1, 1, 1, 0, "current"};
  r.list.push_back({1, 2, 3, 4, 1, 1, 1, 1, "first"});
  r.list.push_back({5, 6, 7, 8, 1, 0, 1, 1, "second"});
  for (int i = 0; i < 4; ++i) {
    r.preferences.layer[i] = 10 + i;
    // 0, 0.25, 0.5 and 0.75 are exact in binary, and each layer gets its own value, so a mix-up of
    // layers would show.
    r.preferences.color[i].diffuse[0] = 0.25f * i;
    r.preferences.color[i].emission[3] = 1.0f;
  }
  return r;
}

TEST(SeatDefFile, WriteAndReadBack) {
  const std::string path = TempPath("seat.txt");
  const SeatDefRecords r = Sample();
  ASSERT_EQ(0, KV_SeatDefWriteFile(path.c_str(), &r));
  const std::string text = ReadAll(path);
  // Position 0 means that the file has to begin with this header.
  EXPECT_EQ(0u, text.find("Korvel V3.9.17 Seat Definition V1.2\n\nauthor: "));
  // The stiffness header includes its line end because the spring model writes the same header
  // with "v1.1" in it.
  const char* order[] = {"[definition -> seat kinematic]",
                         "[definition -> adjustment parameter]",
                         "[definition -> seat geometry]",
                         "[definition -> seat travel field]",
                         "[definition -> seat stiffness]\n",
                         "[position -> current adjustment parameter set]",
                         "[position -> list of adjustment parameter sets]",
                         "[preferences]"};
  size_t at = 0;
  for (const char* section : order) {
    const size_t next = text.find(section);
    ASSERT_NE(std::string::npos, next) << section;
    // Each section must start after the one before it. The first must be beyond 0, since the
    // header stands in front.
    EXPECT_GT(next, at) << section;
    at = next;
  }
  EXPECT_NE(std::string::npos, text.find("\nl = []\n"));
  EXPECT_NE(std::string::npos, text.find("\nback angle = []\n"));
  EXPECT_NE(std::string::npos,
            text.find("\nseat back stiffness = \"LIB-BACK\"\nseat back defined = 0\n"));
  // The list is numbered from 1 in the file, so the second entry is set 2. Its undefined height is
  // written as "[]", although the record holds a 6.
  EXPECT_NE(std::string::npos, text.find("  [adjustment parameter set 2]\n  longitudinal "
                                         "adjustment = 5.0\n  height adjustment = []\n"));

  SeatDefRecords back;
  ASSERT_EQ(0, KV_SeatDefReadFile(path.c_str(), &back));
  EXPECT_EQ(0, back.kinematics.lDefined);
  EXPECT_EQ(1, back.kinematics.w2Defined);
  EXPECT_EQ(400.0, back.kinematics.w2.x);
  EXPECT_EQ(1, back.kinematics.backCoupling);
  EXPECT_EQ(1, back.kinematics.heightAdjustmentKind);
  EXPECT_EQ(1, back.parameters.longitudinalMode);
  EXPECT_EQ(50.0, back.parameters.backTrackLength);
  EXPECT_EQ(0, back.parameters.backAngle.allValid);
  EXPECT_EQ(1, back.parameters.cushionAngle.maximumSet);
  EXPECT_EQ(20.0, back.parameters.cushionAngle.maximum);
  EXPECT_EQ(1, back.parameters.heightUnit);
  EXPECT_STREQ("CUSHION_FACE", back.names.cushionName);
  EXPECT_STREQ("", back.names.backName);
  EXPECT_EQ(1, back.travelField.useDesignHPoint);
  EXPECT_DOUBLE_EQ(1.3, back.travelField.designHPoint.x);  // one decimal
  EXPECT_EQ(0, back.stiffness.springModel);
  EXPECT_EQ(2, back.stiffness.backKeyKind);
  EXPECT_STREQ("LIB-BACK", back.stiffness.backKey);
  // The sample sets no back identifier; the record that comes back holds "---" for it and not an
  // empty text.
  EXPECT_STREQ("---", back.stiffness.backIdentifier);
  EXPECT_STREQ("current", back.current.identifier);
  EXPECT_EQ(0, back.current.cushionAngleDefined);
  ASSERT_EQ(2u, back.list.size());
  EXPECT_STREQ("second", back.list[1].identifier);
  EXPECT_EQ(0, back.list[1].heightDefined);
  EXPECT_EQ(8.0, back.list[1].cushionAngle);
  EXPECT_EQ(13, back.preferences.layer[3]);
  EXPECT_FLOAT_EQ(0.75f, back.preferences.color[3].diffuse[0]);

  // CRLF line ends read the same.
  std::string crlf;
  for (char ch : text) {
    // Adds a carriage return in front of every line feed. A reader that left it on the line would
    // spoil the quoted texts and the closing brackets.
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  const std::string crlfPath = TempPath("crlf.txt");
  WriteText(crlfPath, crlf);
  SeatDefRecords viaCrlf;
  ASSERT_EQ(0, KV_SeatDefReadFile(crlfPath.c_str(), &viaCrlf));
  EXPECT_STREQ("second", viaCrlf.list[1].identifier);
  EXPECT_STREQ("LIB-BACK", viaCrlf.stiffness.backKey);
  EXPECT_EQ(13, viaCrlf.preferences.layer[3]);

  // The spring model: header v1.1 and a cushion point block.
  SeatDefRecords spring = Sample();
  // The cushion key kind of the sample is still 1 at this point. Reading gives 0 for "user
  // defined", so the kind follows from the key text in the file.
  spring.stiffness.springModel = 1;
  std::strcpy(spring.stiffness.cushionKey, "user defined");
  std::strcpy(spring.stiffness.cushionIdentifier, "CUSH-9");
  spring.cushionModel.defined = 1;
  spring.cushionModel.rows = spring.cushionModel.cols = 1;
  spring.cushionModel.degree = 3;
  // The outer and inner sizes have to match rows and cols, here one by one.
  spring.cushionModel.points.assign(1, std::vector<SeatStiffnessPoint>(1));
  spring.cushionModel.points[0][0].coefficients = {1, 2, 3};
  ASSERT_EQ(0, KV_SeatDefWriteFile(path.c_str(), &spring));
  EXPECT_NE(std::string::npos,
            ReadAll(path).find("[definition -> seat stiffness v1.1]\nseat cushion stiffness = "
                               "\"user defined\"\nseat cushion defined = 1\n"));
  // Reads into the records already filled by the first file, so the spring values must replace
  // those of the earlier read.
  ASSERT_EQ(0, KV_SeatDefReadFile(path.c_str(), &back));
  EXPECT_EQ(1, back.stiffness.springModel);
  EXPECT_EQ(0, back.stiffness.cushionKeyKind);
  EXPECT_STREQ("CUSH-9", back.stiffness.cushionIdentifier);
  EXPECT_EQ(1, back.cushionModel.defined);
  EXPECT_DOUBLE_EQ(3.0, back.cushionModel.points[0][0].coefficients[2]);
}

// A file of an older version or a damaged one, built from a written file.
std::string Edited(const std::string& text, const std::string& from, const std::string& to) {
  // Only the first match is replaced. When the text isn't found it comes back unchanged, and a
  // case that expects 1032 would then fail with 0.
  std::string s = text;
  const size_t at = s.find(from);
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

TEST(SeatDefFile, VersionsAndFailures) {
  const std::string path = TempPath("v.txt");
  const SeatDefRecords sample = Sample();
  ASSERT_EQ(0, KV_SeatDefWriteFile(path.c_str(), &sample));
  const std::string text = ReadAll(path);
  const size_t prefs = text.find("[preferences]");
  ASSERT_NE(std::string::npos, prefs);
  // Runs from the line end of the header up to the preferences, so a different header can be put
  // directly in front and other preferences behind.
  const std::string body = text.substr(text.find('\n'), prefs - text.find('\n'));

  SeatDefRecords window = Sample();
  // The sample file has 13 for this layer, so a 77 after reading can only come from the records
  // passed in.
  window.preferences.layer[3] = 77;
  window.preferences.color[3].ambient[1] = 0.5f;
  // Version 1.0 has its own, shorter preference lines, and 1.1 ends before the travel field
  // colour; both must load. The cut position for 1.1 is found in the unedited text, which works
  // because "V1.1" is as long as "V1.2". The other cases give 1032: a list that isn't numbered in
  // sequence, any line after the last preference, even one with a known key, or a value that is
  // missing or not a number.
  struct Case {
    const char* name;
    std::string file;
    int code;
  } cases[] = {
      {"version 1.0",
       "Korvel V3.9.16 Seat Definition V1.0" + body +
           "[preferences]\ncolor layer seat kinematic = 3 5\n"
           "color layer seat back = 4 6\ncolor layer seat cushion = 5 7\n",
       0},
      {"version 1.1",
       Edited(text, "V1.2\n", "V1.1\n").substr(0, text.rfind("layer color seat travel field")), 0},
      {"not a header", "Korvel Seat Definition\n" + body, 1032},
      {"set numbered 3",
       Edited(text, "[adjustment parameter set 2]", "[adjustment parameter set 3]"), 1032},
      {"unknown last line", text + "something else\n", 1032},
      {"author last", text + "author: x\n", 1032},
      {"no longitudinal word", Edited(text, "longitudinalAdjustment = relative", "longitudinal"),
       1032},
      {"short preference line", text.substr(0, text.rfind(" ")) + "\n", 1032},
      {"bad stiffness block", Edited(text, "seat back defined = 0", "seat back defined = x"), 1032},
      {"travel field without number",
       Edited(text, "use h-point to create seat travel field = 1",
              "use h-point to create seat travel field = "),
       1032},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(path, c.file);
    // Every case starts from the same prefilled records, so what remains afterwards shows what the
    // read touched.
    SeatDefRecords r = window;
    EXPECT_EQ(c.code, KV_SeatDefReadFile(path.c_str(), &r));
    if (c.code == 0) {
      EXPECT_EQ(77, r.preferences.layer[3]);  // the travel field keeps the window's
      EXPECT_FLOAT_EQ(0.5f, r.preferences.color[3].ambient[1]);
      EXPECT_STREQ("second", r.list[1].identifier);
    } else {
      // A failed read leaves the records as they were.
      EXPECT_EQ(77, r.preferences.layer[3]);
      EXPECT_EQ(2u, r.list.size());
      EXPECT_STREQ("first", r.list[0].identifier);
      EXPECT_EQ(0, r.kinematics.lDefined);
    }
  }
  WriteText(path,
            Edited(text, "longitudinalAdjustment = relative", "longitudinalAdjustment = sideways"));
  // An unknown word isn't an error like the missing one above: the file loads.
  SeatDefRecords r;
  ASSERT_EQ(0, KV_SeatDefReadFile(path.c_str(), &r));
  EXPECT_EQ(0, r.parameters.longitudinalMode);  // another word: absolute
  // The folder doesn't exist, so the file can't be opened: 293 when reading, 24 when writing.
  EXPECT_EQ(293, KV_SeatDefReadFile(TempPath("missing/none.txt").c_str(), &r));
  EXPECT_EQ(24, KV_SeatDefWriteFile(TempPath("missing/none.txt").c_str(), &r));
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

TEST(SeatDefArchive, MembersTypesAndPlainFallback) {
  const SeatDefRecords r = Sample();
  const std::string base = TempPath("archive");
  // Clears an archive left by an earlier run, so the first write has to create the file itself.
  std::remove((base + ".ksd").c_str());
  std::string written;
  ASSERT_EQ(0, KV_SeatDefWriteArchive(base.c_str(), r, nullptr, &written));
  EXPECT_EQ(base + ".ksd", written);
  ASSERT_EQ(0, KV_SeatDefWriteArchive(written.c_str(), r, nullptr, &written));
  EXPECT_EQ(base + ".ksd", written);  // no second extension
  // The type text is readable in the raw bytes of the archive; the edit further down depends on
  // this.
  EXPECT_NE(std::string::npos, ReadAll(written).find("Korvel Seat Definition Archive V1.0"));
  SeatDefRecords back;
  // Starts at an impossible count, so the 1 below must have been set by the call.
  int members = -1;
  ASSERT_EQ(0, KV_SeatDefReadArchive(written.c_str(), &back, &members, nullptr));
  EXPECT_EQ(1, members);
  EXPECT_STREQ("second", back.list[1].identifier);

  // With geometry: two members, the second handed back as it went in.
  const std::string sat = TempPath("geometry.sat");
  WriteText(sat, "SAT geometry stand-in\n");
  // The third argument names a geometry file to store as the second member. When reading, the last
  // argument is the path where that member is written out.
  ASSERT_EQ(0, KV_SeatDefWriteArchive(written.c_str(), r, sat.c_str(), &written));
  const std::string copy = TempPath("copy.sat");
  ASSERT_EQ(0, KV_SeatDefReadArchive(written.c_str(), &back, &members, copy.c_str()));
  EXPECT_EQ(2, members);
  EXPECT_EQ("SAT geometry stand-in\n", ReadAll(copy));

  // Another archive type: 1032, records unchanged.
  std::string other = ReadAll(written);
  // 35 is the length of the type text that is replaced.
  other.replace(other.find("Korvel Seat Definition Archive V1.0"), 35,
                "Korvel Other Definition Archive V1.0");
  const std::string otherPath = TempPath("other.ksd");
  WriteText(otherPath, other);
  SeatDefRecords kept = Sample();
  // A text that isn't in the archive, so a partial read into these records would be noticed.
  std::strcpy(kept.current.identifier, "kept");
  EXPECT_EQ(1032, KV_SeatDefReadArchive(otherPath.c_str(), &kept, &members, nullptr));
  EXPECT_STREQ("kept", kept.current.identifier);

  // A plain definition text under a .ksd name reads as text.
  const std::string plain = TempPath("plain.ksd");
  ASSERT_EQ(0, KV_SeatDefWriteFile(plain.c_str(), &r));
  // The content decides how the file is read, not its extension. A member count of 0 tells the
  // caller that it was no archive.
  ASSERT_EQ(0, KV_SeatDefReadArchive(plain.c_str(), &back, &members, nullptr));
  EXPECT_EQ(0, members);
  EXPECT_EQ(2u, back.list.size());
}

}  // namespace KORVEL_UNITY_ID
