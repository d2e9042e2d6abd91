// Inputs, landmark positions, joint centres and segment coordinate systems of
// the landmark-based creation (no kernel needed).
#include <gtest/gtest.h>

#include <cmath>

#include "misc/tests/lbmc_test_support.h"
#include "ngkernel/flat_interface/kvs.h"

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;
using lbmc_test::PrivateRuntime;
using lbmc_test::ShippedRuntime;

// One complete parameter text in the order the reader accepts. Tests build their variants from it
// with Replace, so changing the spelling or blanks of an entry here can stop a variant's search
// text from matching, and that case would then test the unchanged text.
const char* kShippedParameters =
    "Hip Joint Regression Method = 1\n"
    "Regression Coefficients for HJC 1 = -0.19 -0.30 -0.36\n"
    "Regression Coefficients for HJC 2 = 0 0 0 0 0 0\n"
    "Regression Coefficients for GHJC = 1 0 0 0 0 0\n"
    "Regression Coefficients for SCJC = 1 0 0 0 0 0\n"
    "Fixation Restriction Dispersion = 0\n"
    "Direction Restriction Dispersion = 0\n"
    "Set Measures = 1\n"
    "Scale Skeleton = 1\n"
    "Calculate Posture = 1\n"
    "Save Restrictions = 0\n"
    "Save Body Dimensions = 0\n"
    "Body Dim Test File = []\n"
    "Do Posture Optimization For Calculation On BCS = 1\n";

// Changes the first occurrence and leaves the rest. A search text that does not occur is no error:
// the input comes back as it was, so a mistyped pattern shows up as an unexpected success of the
// case that uses it.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string ReadAll(const std::string& path) { return TempDir::read(path); }

// Compares component by component, so the tolerance bounds each axis and not the distance between
// the points. A failure is reported at these lines rather than at the caller, which is why the
// text in what has to identify the case.
void ExpectNear(const t3DPoint& a, const t3DPoint& b, double tolerance, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Takes three consecutive numbers starting at the given index. There is no range check, so the
// vector must hold at least at + 3 values.
t3DPoint P(const std::vector<double>& v, std::size_t at = 0) {
  return {v[at], v[at + 1], v[at + 2]};
}

// ---- parameter file

TEST(LbmcParameterFile, ShippedFileReadsWithBellsCoefficients) {
  ShippedRuntime runtime;
  auto l = LbmcTestAccess::Bare();
  // Asserted rather than expected: after a failed read the values compared below would say nothing
  // about the file.
  ASSERT_TRUE(LbmcTestAccess::ReadParameter(*l));
  EXPECT_EQ(LbmcTestAccess::HipMethod(*l), 1);
  EXPECT_DOUBLE_EQ(LbmcTestAccess::Hjc1(*l)[0], -0.19);
  EXPECT_DOUBLE_EQ(LbmcTestAccess::Hjc1(*l)[1], -0.30);
  EXPECT_DOUBLE_EQ(LbmcTestAccess::Hjc1(*l)[2], -0.36);
  EXPECT_DOUBLE_EQ(LbmcTestAccess::Ghjc(*l)[0], 1.0);
  EXPECT_DOUBLE_EQ(LbmcTestAccess::Scjc(*l)[0], 1.0);
  EXPECT_TRUE(LbmcTestAccess::DoSetMeasures(*l));
  EXPECT_TRUE(LbmcTestAccess::DoScale(*l));
  EXPECT_TRUE(LbmcTestAccess::DoCalculatePosture(*l));
  EXPECT_FALSE(LbmcTestAccess::DoSaveRestrictions(*l));
  EXPECT_FALSE(LbmcTestAccess::DoSaveBodyDimensions(*l));
  EXPECT_EQ(LbmcTestAccess::BodyDimTestFile(*l), "");
  EXPECT_TRUE(LbmcTestAccess::PostureOptimisation(*l));
}

// Each case departs from an accepted text in one respect, so a wrong result points at one rule of
// the reader. Blank lines are accepted between entries, while a comment line is accepted before
// the test file entry and rejected before Set Measures.
TEST(LbmcParameterFile, LinesReadInTheirOrderOrNotAtAll) {
  // One character more than the longest test file name that is accepted. Together with the case of
  // 99 characters it pins the limit from both sides.
  const std::string longName(100, 'a');
  struct Case {
    const char* what;
    std::string text;
    bool ok;
  } cases[] = {
      {"as shipped", kShippedParameters, true},
      {"blank lines between entries",
       Replace(kShippedParameters, "Set Measures = 1\n", "\n\nSet Measures = 1\n\n"), true},
      {"no blanks around the equals sign",
       Replace(kShippedParameters, "Scale Skeleton = 1", "Scale Skeleton=0"), true},
      {"a comment before the test file line",
       Replace(kShippedParameters, "Body Dim Test File", "# comment\nBody Dim Test File"), true},
      {"a comment elsewhere",
       Replace(kShippedParameters, "Set Measures", "# comment\nSet Measures"), false},
      {"a missing line", Replace(kShippedParameters, "Calculate Posture = 1\n", ""), false},
      {"lines swapped",
       Replace(Replace(kShippedParameters, "Save Restrictions = 0\n", ""),
               "Save Body Dimensions = 0\n", "Save Body Dimensions = 0\nSave Restrictions = 0\n"),
       false},
      {"a value that is no number",
       Replace(kShippedParameters, "Fixation Restriction Dispersion = 0",
               "Fixation Restriction Dispersion = x"),
       false},
      {"two of three coefficients", Replace(kShippedParameters, "-0.19 -0.30 -0.36", "-0.19 -0.30"),
       false},
      {"the last line missing",
       Replace(kShippedParameters, "Do Posture Optimization For Calculation On BCS = 1\n", ""),
       false},
      {"a test file of 99 characters",
       Replace(kShippedParameters, "= []", "= \"" + std::string(99, 'a') + "\""), true},
      {"a test file of 100 characters",
       Replace(kShippedParameters, "= []", "= \"" + longName + "\""), false},
      {"an empty file", "", false},
  };
  // The runtime directory and the object are created anew in each round, so neither the file nor
  // the values of one case can influence the next.
  for (const Case& c : cases) {
    PrivateRuntime runtime;
    // The stream is a temporary that is destroyed at the end of this statement. That flushes and
    // closes the file before ReadParameter opens it; a named stream would need an explicit close
    // here.
    std::ofstream(runtime.lbmc("lbmcParameter.txt")) << c.text;
    auto l = LbmcTestAccess::Bare();
    EXPECT_EQ(LbmcTestAccess::ReadParameter(*l), c.ok) << c.what;
  }
  {
    // The table checks just the return value, so this block checks that values which differ from
    // the shipped ones arrive in the object. The quotes are dropped from the file name and the
    // blank inside it is kept.
    PrivateRuntime runtime;
    std::ofstream(runtime.lbmc("lbmcParameter.txt"))
        << Replace(Replace(kShippedParameters, "= []", "= \"data set.dim\""), "Scale Skeleton = 1",
                   "Scale Skeleton = 0");
    auto l = LbmcTestAccess::Bare();
    ASSERT_TRUE(LbmcTestAccess::ReadParameter(*l));
    EXPECT_EQ(LbmcTestAccess::BodyDimTestFile(*l), "data set.dim");
    EXPECT_FALSE(LbmcTestAccess::DoScale(*l));
  }
}

TEST(LbmcParameterFile, LocalFileTakesPrecedenceEvenWhenIncomplete) {
  PrivateRuntime runtime;
  // A single valid entry: enough for the local file to exist, too little for it to be read
  // completely. The reader must fail on it instead of turning to the file in the lbmc directory.
  std::ofstream(runtime.local("lbmcParameter.txt")) << "Hip Joint Regression Method = 2\n";
  auto l = LbmcTestAccess::Bare();
  EXPECT_FALSE(LbmcTestAccess::ReadParameter(*l));
  // Opening without append mode truncates the file, so the single entry written before is gone and
  // the local file is now complete.
  std::ofstream(runtime.local("lbmcParameter.txt"))
      << Replace(kShippedParameters, "Method = 1", "Method = 2");
  ASSERT_TRUE(LbmcTestAccess::ReadParameter(*l));
  // Method 2 stands in the local text alone, so this value shows which of the two files was read.
  EXPECT_EQ(LbmcTestAccess::HipMethod(*l), 2);
  // With both places empty the read has to report failure; no built-in defaults take over.
  std::filesystem::remove(runtime.local("lbmcParameter.txt"));
  std::filesystem::remove(runtime.lbmc("lbmcParameter.txt"));
  EXPECT_FALSE(LbmcTestAccess::ReadParameter(*l));
}

// ---- alias maps

TEST(LbmcAliasMap, AliasesUpperCasedFirstEntryWinsCommentsSkipped) {
  PrivateRuntime runtime;
  // With two alias columns, the third cell is the identifier that both aliases lead to. The second
  // row therefore yields BODY HEIGHT and STATURE, each with KPH.
  std::ofstream(runtime.lbmc("aliases.csv")) << "# comment;X;IGNORED\n"
                                                "body height;stature;KPH\n"
                                                "BODY HEIGHT;;OTHER\n"
                                                ";weight;WEIGHT\n";
  auto l = LbmcTestAccess::Bare();
  const auto map = LbmcTestAccess::ReadMap(*l, "aliases.csv", 2);
  // The map keeps both rows that spell this alias, once in lower and once in upper case, because
  // keys are upper-cased before they are inserted and duplicates are not rejected.
  EXPECT_EQ(map.count("BODY HEIGHT"), 2u);
  // Equal keys of a multimap stay in insertion order and lower_bound returns the first of them, so
  // the earlier row wins. A lookup with find would not guarantee that.
  EXPECT_EQ(map.lower_bound("BODY HEIGHT")->second, "KPH");
  EXPECT_EQ(map.count("STATURE"), 1u);
  EXPECT_EQ(map.count("WEIGHT"), 1u);
  EXPECT_EQ(map.count("X"), 1u);  // only the first cell of a comment row is skipped
  EXPECT_EQ(map.count("# COMMENT"), 0u);
  // The third row has an empty second cell and the fourth an empty first one. Neither may create
  // an empty key, or an empty cell in a measurement file would match an identifier.
  EXPECT_EQ(map.count(""), 0u);
  // Caught by hand because the value of the code matters, not just that something is thrown. The
  // failure after the call covers the case that the call returns.
  try {
    LbmcTestAccess::ReadMap(*l, "missing.csv", 1);
    ADD_FAILURE() << "no exception";
  } catch (LBMC::ExceptionCode code) {
    EXPECT_EQ(code, 9);
  }
}

// ---- measurement file

struct Loaded {
  // The loaded object is owned by the result, so a test can go on inspecting it after Load has
  // returned, even when loading ended with a code.
  std::unique_ptr<LBMC> l = LbmcTestAccess::Bare();
  std::string protocol;
  // Stays 0 when loading threw no exception code.
  int code = 0;
};

// Writes the text as a measurement file, loads it into a bare object and turns a thrown code into
// a value. Other exception types are not caught here and fail the test.
Loaded Load(const std::string& csv, const PrivateRuntime& runtime) {
  Loaded result;
  const std::string file = runtime.dir().write("subject.csv", csv);
  // The protocol has to be open before loading starts, since the loader writes its list of invalid
  // positions while it reads.
  LbmcTestAccess::Protocol(*result.l).open(runtime.dir().file("protocol.txt"));
  try {
    LbmcTestAccess::Load(*result.l, file);
  } catch (LBMC::ExceptionCode code) {
    result.code = code;
  }
  // Reached after success and after a caught code alike. Closing flushes the stream, without which
  // the text read back next could be incomplete.
  LbmcTestAccess::Protocol(*result.l).close();
  result.protocol = ReadAll(runtime.dir().file("protocol.txt"));
  return result;
}

// A marker's name stands above the first of its three coordinate columns, and the first cell of a
// row is the posture's name. M2 is thus (4, 5, 6). Sections appended before this text supply what
// the individual test is about.
const char* kPostures =
    "POSTURE\n"
    ";M1;;;M2;;;M3\n"
    "standing;1;2;3;4;5;6;7;8;9\n";

TEST(LbmcMeasurementFile, SubjectAndEnvironmentalParameters) {
  PrivateRuntime runtime;
  // Opened in append mode so that the map's existing rows stay in force and just this alias row is
  // added. The keys in the measurement file are matched without regard to case, so Koerperhoehe
  // finds it.
  std::ofstream(runtime.lbmc("subjectParameterMap.csv"), std::ios::app)
      << "koerperhoehe;body height;KPH\n";
  const Loaded r = Load(std::string("SUBJECT_PARAMETER\n"
                                    "Gender;MALE\n"
                                    "Koerperhoehe;1800\n"
                                    "TU;\n"
                                    "WEIGHT;80\n"
                                    "UNKNOWN_THING;5\n"
                                    "PELVIS_TRANSVERSAL_ROTATION;90\n"
                                    "SHANK_TORSION;-45\n"
                                    "OFFSET_METACARPALE_2;12.5\n"
                                    "ENVIRONMENTAL_PARAMETER\n"
                                    "measurement_vertical_axis;0;3;4\n"
                                    "\n") +
                            kPostures,
                        runtime);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(LbmcTestAccess::Gender(*r.l), GENDER_MAN);
  // The whole map is compared, which also shows what is not stored as a measure: the empty TU, the
  // WEIGHT and UNKNOWN_THING rows, the gender and the rotation values.
  EXPECT_EQ(LbmcTestAccess::Measures(*r.l), (std::map<std::string, double>{{"KPH", 1800.0}}));
  // The output operator is used to look at the parameters. Angles are given in degrees and kept in
  // radians, so 90 becomes 1.5708 and -45 becomes -0.785398, whereas the metacarpal offset keeps
  // its 12.5.
  std::ostringstream dump;
  dump << *r.l;
  EXPECT_NE(dump.str().find("  PELVIS_TRANSVERSAL_ROTATION: 1.5708"), std::string::npos)
      << dump.str();
  EXPECT_NE(dump.str().find("  SHANK_TORSION: -0.785398"), std::string::npos);
  EXPECT_NE(dump.str().find("  OFFSET_METACARPALE_2: 12.5"), std::string::npos);
  // The axis is normalised: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
  EXPECT_NE(dump.str().find("  MEASUREMENT_VERTICAL_AXIS: 0 0.6 0.8"), std::string::npos);
  EXPECT_NE(dump.str().find("  KPH: 1800"), std::string::npos);
  EXPECT_EQ(r.protocol.find("unknown gender"), std::string::npos);
}

// Separates faults that are merely logged from those that end the load. An unknown gender or a
// text cell in a SEGMENT row leaves code 0 as long as a complete posture follows; a posture with a
// bad marker is dropped, and if none remains the load ends with code 8.
TEST(LbmcMeasurementFile, EdgeCasesOfTheSections) {
  struct Case {
    const char* what;
    std::string csv;
    int code;
    std::vector<std::string> protocolLines;
  } cases[] = {
      {"lower-case gender",
       std::string("SUBJECT_PARAMETER\nGENDER;male\n\n") + kPostures,
       0,
       {"*** ERROR in measurement file: unknown gender!"}},
      {"an incomplete posture only",
       "SUBJECT_PARAMETER\nGENDER;FEMALE\n\nPOSTURE\n;M1;;;M2\nsit;1;2;3;4;x;6\n",
       8,
       {"  Marker Position for 'M2' in POSTURE-Section ('SIT')"}},
      {"no posture at all", "SUBJECT_PARAMETER\nGENDER;FEMALE\n", 8, {}},
      {"a text landmark cell",
       std::string("SEGMENT;al;x;y;z;M1;;;M2\nPelvis;LIAS;1;a;3;1;2;3;4;5;6\n\n") + kPostures,
       0,
       {"  AL Position for 'LIAS' in SEGMENT-Section"}},
      {"a text marker cell",
       std::string("SEGMENT;al;x;y;z;M1;;;M2\nPelvis;LIAS;1;2;3;1;2;3;4;b;6\n\n") + kPostures,
       0,
       {"  Marker Position 'M2' for AL 'LIAS' in SEGMENT-Section"}},
  };
  for (const Case& c : cases) {
    PrivateRuntime runtime;
    const Loaded r = Load(c.csv, runtime);
    EXPECT_EQ(r.code, c.code) << c.what;
    // Searching backwards from position 0 can match just at the start, so this is a test for a
    // prefix. The heading is written even if no position is invalid, as in the case without a
    // posture.
    EXPECT_EQ(r.protocol.rfind("Invalid imported Marker Positions:\n"
                               "----------------------------------\n\n",
                               0),
              0u)
        << c.what;
    for (const std::string& line : c.protocolLines) {
      // The appended line break makes sure that the protocol line ends there and carries no
      // further text.
      EXPECT_NE(r.protocol.find(line + "\n"), std::string::npos) << c.what << "\n" << r.protocol;
    }
  }
}

TEST(LbmcMeasurementFile, SegmentRowsMarkersAndJointCentres) {
  PrivateRuntime runtime;
  const Loaded r = Load(std::string("JOINT_CENTER\nLeftHumerus;X1\nLeftHumerus;X2\n"
                                    "MARKERS\nPelvis;M1;M2;;M3\nThorax;T1\nPelvis;M1;M3\n"
                                    "ANATOMICAL_LANDMARKS\n"
                                    "SEGMENT;al;x;y;z;M1;;;M2;;;M3\n"
                                    "Pelvis;LIAS;;;;1;2;3\n"
                                    "Pelvis;RIAS;1;2;3;4;5;6;;;;7;8;9\n"
                                    "Thorax;CV7;1;2;3\n"
                                    "RIBS\nanything;1\nPOSTURE\n;M1;;;M2;;;M3\n"
                                    "first;1;2;3;4;5;6;7;8;9\n"),
                        runtime);
  ASSERT_EQ(r.code, 0);
  auto& l = *r.l;
  // LeftHumerus is listed twice, and the later marker replaces the earlier one.
  EXPECT_EQ(LbmcTestAccess::JointCenters(l),
            (std::map<std::string, std::string>{{"LeftHumerus", "X2"}}));
  // Here too the second Pelvis row replaces the first as a whole; the rows are not merged, or M2
  // would still be in the list.
  EXPECT_EQ(LbmcTestAccess::Markers(l)["Pelvis"], (std::vector<std::string>{"M1", "M3"}));
  auto& data = LbmcTestAccess::SegmentData(l);
  // One entry is kept per landmark row, under the segment's name as a repeated key. The two Pelvis
  // rows therefore give two entries, LIAS before RIAS, which the iteration below relies on.
  ASSERT_EQ(data.count("Pelvis"), 2u);
  auto entry = data.lower_bound("Pelvis");
  // Empty landmark cells: the landmark at the origin, no markers.
  ASSERT_EQ(entry->second.size(), 1u);
  EXPECT_EQ(entry->second.front().first, "LIAS");
  EXPECT_EQ(entry->second.front().second.x, 0.0);
  ++entry;
  // An entry holds the landmark itself at the front, followed by the markers that have coordinates
  // in that row.
  ASSERT_EQ(entry->second.size(), 3u);  // RIAS, M1, M3 (M2 empty)
  EXPECT_EQ(entry->second.back().first, "M3");
  EXPECT_EQ(entry->second.back().second.z, 9.0);
  // A row without marker columns leaves the landmark alone in its entry. Such a landmark is later
  // taken directly from the posture instead of being computed from markers.
  EXPECT_EQ(data.lower_bound("Thorax")->second.size(), 1u);
  // The posture name is upper-cased on import. It also shows that the RIBS section with its
  // foreign content was passed over without disturbing the one after it.
  EXPECT_EQ(LbmcTestAccess::PostureId(l), "FIRST");
  EXPECT_FALSE(LbmcTestAccess::HasStanding(l));
}

TEST(LbmcMeasurementFile, PosturesMappedToOneIdentifierKeepTheFirstName) {
  PrivateRuntime runtime;
  // Two different names lead to the same identifier, so both rows end up in one posture.
  std::ofstream(runtime.lbmc("postureIdentifierMap.csv"), std::ios::app) << "upright;STANDING\n"
                                                                            "stand;STANDING\n";
  const Loaded r = Load(
      "POSTURE\n;M1\n"
      "sitting;1;1;1\n"
      "upright;2;2;2\n"
      "broken;3;;3\n"
      "\n"
      "stand;4;4;4\n",
      runtime);
  ASSERT_EQ(r.code, 0);
  auto& postures = LbmcTestAccess::Postures(*r.l);
  // SITTING and STANDING remain. The row named broken has no y value for M1 and is left out
  // without ending the load.
  EXPECT_EQ(postures.size(), 2u);
  // The row stand comes later and overwrites the position that upright had set, 4 instead of 2. It
  // is also read although a blank line stands before it.
  EXPECT_EQ(postures["STANDING"]["M1"].x, 4.0);
  EXPECT_EQ(postures.count("BROKEN"), 0u);
  // The posture to calculate is the one that is not the standing posture; STANDING is tracked
  // separately and checked next.
  EXPECT_EQ(LbmcTestAccess::PostureId(*r.l), "SITTING");
  EXPECT_TRUE(LbmcTestAccess::HasStanding(*r.l));
}

TEST(LbmcMeasurementFile, MissingFilesRaiseTheirCodes) {
  PrivateRuntime runtime;
  auto l = LbmcTestAccess::Bare();
  try {
    LbmcTestAccess::Load(*l, runtime.dir().file("none.csv"));
    ADD_FAILURE();
  } catch (LBMC::ExceptionCode code) {
    EXPECT_EQ(code, 1);
  }
  // The measurement text used here is valid, so code 9 can come just from the removed map. Code 1
  // above belongs to the measurement file itself.
  std::filesystem::remove(runtime.lbmc("postureIdentifierMap.csv"));
  const Loaded r = Load(kPostures, runtime);
  EXPECT_EQ(r.code, 9);
}

// ---- landmark check

TEST(LbmcLandmarkCheck, AlternativesAndMissingLandmarks) {
  auto l = LbmcTestAccess::Bare();
  auto& data = LbmcTestAccess::SegmentData(*l);
  // The segment name decides which landmarks are demanded. The content of the entry plays no part
  // in this check, hence the placeholder X.
  data.emplace("Thorax", std::list<std::pair<std::string, t3DPoint>>{{"X", {}}});
  auto& al = LbmcTestAccess::Landmarks(*l);
  // TV8 is enough for the thorax: it is accepted in place of MTV8, and the message expected below
  // names both.
  al = {{"CV7", {}}, {"TV8", {}}, {"MSJN", {}}, {"SXS", {}}};
  EXPECT_NO_THROW(LbmcTestAccess::Check(*l));
  // Now neither alternative is left, and the clavicle added next has none of its three landmarks.
  // The check has to list all four gaps before it throws, so that a user can complete the file in
  // one go.
  al.erase("TV8");
  data.emplace("RightClavicle", std::list<std::pair<std::string, t3DPoint>>{{"X", {}}});
  TempDir dir;
  LbmcTestAccess::Protocol(*l).open(dir.file("p.txt"));
  try {
    LbmcTestAccess::Check(*l);
    ADD_FAILURE();
  } catch (LBMC::ExceptionCode code) {
    EXPECT_EQ(code, 6);
  }
  LbmcTestAccess::Protocol(*l).close();
  EXPECT_EQ(ReadAll(dir.file("p.txt")),
            "*** ERROR: Anatomical Landmark 'MTV8 / TV8' is missing in the measurement file!\n"
            "*** ERROR: Anatomical Landmark 'RCAJ' is missing in the measurement file!\n"
            "*** ERROR: Anatomical Landmark 'RCAS' is missing in the measurement file!\n"
            "*** ERROR: Anatomical Landmark 'RCSJ' is missing in the measurement file!\n");
}

// ---- global landmark positions

class LbmcSubject : public ::testing::Test {
 protected:
  // Generates a subject of the standard skeleton and loads it into a bare
  // object (parameter file as shipped).
  bool Make(const std::vector<std::string>& options, LBMC::CalcFlagPelvis pelvis = LBMC::CFP_USER,
            LBMC::CalcFlagFoot foot = LBMC::CFF_LANDMARKS,
            LBMC::CalcFlagThorax thorax = LBMC::CFT_NONE) {
    // The generator writes the measurement file and the expected results from the same options, so
    // both describe the same subject.
    std::vector<std::string> args = {"--out", dir_.file("m.csv"), "--expect", dir_.file("e.txt")};
    args.insert(args.end(), options.begin(), options.end());
    if (!lbmc_test::MakeMeasurement(args)) return false;
    expect_ = lbmc_test::ReadExpectation(dir_.file("e.txt"));
    // A fresh object for each call, which allows a test to call Make repeatedly without results of
    // the previous subject remaining.
    l_ = LbmcTestAccess::Bare(pelvis, foot, thorax);
    LbmcTestAccess::Protocol(*l_).open(dir_.file("protocol.txt"));
    if (!LbmcTestAccess::ReadParameter(*l_)) return false;
    // A code thrown here is not caught, so a subject that cannot be loaded ends the test with an
    // exception and not with a false result.
    LbmcTestAccess::Load(*l_, dir_.file("m.csv"));
    return true;
  }
  // Closes the protocol in order to read it in full. Call it after the last calculation whose
  // messages are wanted; what is calculated later no longer reaches the file.
  std::string Protocol() {
    LbmcTestAccess::Protocol(*l_).close();
    return ReadAll(dir_.file("protocol.txt"));
  }
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so a machine without numpy reports
    // skipped tests and no failures.
    if (!lbmc_test::HaveNumpy()) GTEST_SKIP() << "python3-numpy not installed";
  }

  // Members are destroyed in reverse order, so the object goes first, then its directory, then the
  // runtime.
  ShippedRuntime runtime_;
  TempDir dir_;
  lbmc_test::Expectation expect_;
  std::unique_ptr<LBMC> l_;
};

TEST_F(LbmcSubject, PalpatedLandmarksFollowTheKnownRigidMotion) {
  ASSERT_TRUE(Make({"--skeleton", "Man", "--seed", "3", "--jitter", "2", "--segment-motion", "15",
                    "--standing"}));
  const auto al = LbmcTestAccess::GlobalAL(*l_, LbmcTestAccess::PostureId(*l_));
  EXPECT_EQ(LbmcTestAccess::PostureId(*l_), "POSE1");
  int palpated = 0;
  for (const auto& [segment, entry] : LbmcTestAccess::SegmentData(*l_)) {
    // Twelve numbers: the rotation row by row in 0 to 8 and the translation in 9 to 11.
    const auto& motion = expect_.get("MOTION", segment);
    for (const auto& [name, point] : entry) {
      // Only the front element of an entry is the landmark. Comparing addresses works because the
      // loop binds references; copying the pairs in the loop would make every element look like a
      // marker.
      if (&name != &entry.front().first) continue;
      ASSERT_EQ(al.count(name), 1u) << name;
      if (!expect_.has("PALP", name)) {
        // The type-marker landmark comes straight from the posture.
        EXPECT_EQ(name, "CV7");
        ExpectNear(al.at(name), P(expect_.get("AL", name)), 1e-9, name);
        continue;
      }
      const t3DPoint a = P(expect_.get("PALP", name));
      // Rotation times the palpated point plus the translation. As the markers of a segment move
      // rigidly with it, the position rebuilt from them has to agree with this product.
      const t3DPoint moved{motion[0] * a.x + motion[1] * a.y + motion[2] * a.z + motion[9],
                           motion[3] * a.x + motion[4] * a.y + motion[5] * a.z + motion[10],
                           motion[6] * a.x + motion[7] * a.y + motion[8] * a.z + motion[11]};
      ExpectNear(al.at(name), moved, 1e-9, name);
      ++palpated;
    }
  }
  // Guards against a loop that passes because it compared nothing or took landmarks for
  // type-marker ones.
  EXPECT_EQ(palpated, 45);
  // The same palpation data is applied to the marker positions of the other posture, so each
  // posture has its own set of expected landmarks.
  const auto standing = LbmcTestAccess::GlobalAL(*l_, "STANDING");
  for (const auto& [name, point] : standing) {
    ExpectNear(point, P(expect_.get("ALS", name)), 1e-9, name);
  }
  const std::string protocol = Protocol();
  EXPECT_NE(protocol.find("Valid Markers for anatomical Landmarks:\n"
                          "---------------------------------------\n\n"),
            std::string::npos);
  EXPECT_NE(protocol.find("  'LIAS': MBEC1 MBEC2 MBEC3 MBEC4 \n"), std::string::npos) << protocol;
  EXPECT_NE(protocol.find("  'CV7': [Position taken from POSTURE-Section]\n"), std::string::npos);
  // An unknown posture name is reported with a string and not with an exception code, so a handler
  // for codes alone would not catch it.
  try {
    LbmcTestAccess::GlobalAL(*l_, "NOWHERE");
    ADD_FAILURE();
  } catch (const std::string& text) {
    EXPECT_EQ(text, "Unknown Posture Identifier: 'NOWHERE'");
  }
}

TEST(LbmcGlobalLandmarks, EntryAndMarkerErrors) {
  using Entry = std::list<std::pair<std::string, t3DPoint>>;
  // The landmark comes first, then four markers that do not lie on one line. A, B and C suffice to
  // build a coordinate system.
  const Entry good = {{"AL", {10, 20, 30}},
                      {"A", {0, 0, 0}},
                      {"B", {100, 0, 0}},
                      {"C", {0, 100, 0}},
                      {"D", {50, 50, 50}}};
  struct Case {
    const char* what;
    Entry entry;
    std::vector<std::string> markers;  // MARKERS row of the segment, none when empty
    // Left empty in cases that have to fail before any position is looked up. The collinear
    // markers, for example, already fail while the system of the measurement posture is built.
    std::map<std::string, t3DPoint> posture;
    std::string line;  // expected protocol line, empty for success
  } cases[] = {
      {"type marker missing",
       {{"AL", {}}},
       {"A"},
       {{"A", {}}},
       "*** ERROR: global coords of AL (Type Marker) 'AL' not found in POSTURE-Section!"},
      {"two elements",
       {{"AL", {}}, {"A", {}}},
       {"A"},
       {{"A", {}}},
       "*** ERROR: not enough Markers for AL (Type Palpated) 'AL' found in SEGMENT-Section!"},
      {"three elements",
       {{"AL", {}}, {"A", {}}, {"B", {}}},
       {"A", "B"},
       {{"A", {}}},
       "*** ERROR: not enough Markers for AL (Type Palpated) 'AL' found in SEGMENT-Section!"},
      {"no MARKERS row",
       good,
       {},
       {},
       "*** ERROR: no Markers for Segment 'Pelvis' found in MARKERS-Section!"},
      {"two gaps among five markers leave three",
       good,
       {"A", "X", "B", "Y", "C"},
       {{"A", {1, 1, 1}}, {"B", {101, 1, 1}}, {"C", {1, 101, 1}}},
       ""},
      {"three gaps leave two",
       good,
       {"X", "A", "Y", "B", "Z"},
       {},
       "*** ERROR: only 2 valid Markers found for anatomical Landmark 'AL' in MARKERS-Section!"},
      {"a marker missing in the posture",
       good,
       {"A", "B", "C"},
       {{"A", {}}, {"B", {}}},
       "*** ERROR: Position of Marker 'C' not found/invalid in POSTURE-Section!"},
      {"collinear palpation markers",
       {{"AL", {}}, {"A", {0, 0, 0}}, {"B", {1, 0, 0}}, {"C", {2, 0, 0}}},
       {"A", "B", "C"},
       {},
       "*** Error calculting TCS of Segment 'Pelvis', AL-Acronym 'AL' in Measurement Posture!\n"
       "    (markers are too close)"},
      {"coincident posture markers",
       good,
       {"A", "B", "C"},
       {{"A", {1, 1, 1}}, {"B", {1, 1, 1}}, {"C", {5, 5, 5}}},
       "*** Error calculting TCS of Segment 'Pelvis', AL-Acronym 'AL' in Static Posture!\n"
       "    (markers are too close)"},
  };
  for (const Case& c : cases) {
    auto l = LbmcTestAccess::Bare();
    LbmcTestAccess::SegmentData(*l).emplace("Pelvis", c.entry);
    // The row is created just for a non-empty list. Assigning an empty list would create a row
    // without markers, which is not the situation the case without a MARKERS row describes.
    if (!c.markers.empty()) LbmcTestAccess::Markers(*l)["Pelvis"] = c.markers;
    LbmcTestAccess::Postures(*l)["P"] = c.posture;
    TempDir dir;
    LbmcTestAccess::Protocol(*l).open(dir.file("p.txt"));
    int code = 0;
    std::map<std::string, t3DPoint> result;
    try {
      result = LbmcTestAccess::GlobalAL(*l, "P");
    } catch (LBMC::ExceptionCode e) {
      code = e;
    }
    LbmcTestAccess::Protocol(*l).close();
    const std::string protocol = ReadAll(dir.file("p.txt"));
    if (c.line.empty()) {
      // X and Y have no coordinates in the entry and are passed over, leaving A, B and C. D has
      // coordinates but is not in the MARKERS row, so its absence from the posture does no harm.
      // The landmark (10, 20, 30) moves to (11, 21, 31).
      EXPECT_EQ(code, 0) << c.what;
      // The first three valid markers, moved by (1, 1, 1).
      ExpectNear(result["AL"], {11, 21, 31}, 1e-9, c.what);
      EXPECT_NE(protocol.find("  'AL': A B C \n"), std::string::npos) << protocol;
    } else {
      // All these errors share one code, so the protocol line is what tells whether the intended
      // check was the one that failed.
      EXPECT_EQ(code, 6) << c.what;
      EXPECT_NE(protocol.find(c.line + "\n"), std::string::npos) << c.what << "\n" << protocol;
    }
  }
}

// ---- joint centres

// A symmetric pelvis: ASIS at (0, 0, ±w/2), PSIS behind at the same height.
std::unique_ptr<LBMC> SymmetricPelvis(double w) {
  auto l = LbmcTestAccess::Bare();
  // The midpoint of LIAS and RIAS is the origin, so centres expressed relative to it can be
  // compared with global coordinates directly. Left lies on the negative z side.
  LbmcTestAccess::Landmarks(*l) = {{"LIAS", {0, 0, -w / 2}},
                                   {"RIAS", {0, 0, w / 2}},
                                   {"LIPS", {-150, 0, -40}},
                                   {"RIPS", {-150, 0, 40}}};
  return l;
}

TEST(LbmcJointCentres, HipMethodOneMatchesBellsClosedForm) {
  const double w = 250.0;
  auto l = SymmetricPelvis(w);
  // The pelvis frame: x forwards (+x), y upwards (+y here: (RIAS-S) x (LIAS-S)), z right.
  const LBMC::tCoordSys frame = LbmcTestAccess::HipLCS(*l, true);
  ExpectNear(frame.zAxis, {0, 0, 1}, 1e-12, "z");
  ExpectNear(frame.xAxis, {1, 0, 0}, 1e-12, "x");
  // The accessor returns a pointer into the object, so these assignments change the coefficients
  // that HJC uses.
  double* c = LbmcTestAccess::Hjc1(*l);
  c[0] = -0.19;
  c[1] = -0.30;
  c[2] = -0.36;
  const t3DPoint left = LbmcTestAccess::HJC(*l, LBMC::LEFT, false);
  const t3DPoint right = LbmcTestAccess::HJC(*l, LBMC::RIGHT, false);
  // Each coefficient is scaled by the distance w between LIAS and RIAS: with 250 the left centre
  // is (-47.5, -75, -90), and the right one differs in the sign of z.
  ExpectNear(left, {-0.19 * w, -0.30 * w, -0.36 * w}, 1e-9, "left");
  ExpectNear(right, {-0.19 * w, -0.30 * w, 0.36 * w}, 1e-9, "right");
  // A side that is neither left nor right gets no sideways offset, so the result lies in the plane
  // of symmetry.
  ExpectNear(LbmcTestAccess::HJC(*l, 3, false), {-0.19 * w, -0.30 * w, 0}, 1e-9, "no side");
  // There are regressions for methods 1 and 2; another number has to be refused with a code and
  // must not yield a point.
  LbmcTestAccess::HipMethod(*l) = 7;
  try {
    LbmcTestAccess::HJC(*l, LBMC::LEFT, false);
    ADD_FAILURE();
  } catch (LBMC::ExceptionCode code) {
    EXPECT_EQ(code, 9);
  }
}

TEST(LbmcJointCentres, HipCentresOfATiltedPelvisAreMirrorImages) {
  for (int method : {1, 2}) {
    auto l = SymmetricPelvis(240.0);
    // Turn and shift the pelvis.
    tLbmcCoordSys pose = coordSysFromPoints({100, 40, 10}, {0, 0, 0}, {10, 80, -30});
    pose.origin = {300, -200, 900};
    // The matrix is used row by row with four numbers each, so the translation stands at 3, 7 and
    // 11.
    const tLbmcMatrix m = coordSysToMatrix(pose);
    // The new point is built completely before it is assigned. Assigning x, y and z one by one
    // would use an already changed x for the other two.
    for (auto& [name, point] : LbmcTestAccess::Landmarks(*l)) {
      point = t3DPoint{m.m[0] * point.x + m.m[1] * point.y + m.m[2] * point.z + m.m[3],
                       m.m[4] * point.x + m.m[5] * point.y + m.m[6] * point.z + m.m[7],
                       m.m[8] * point.x + m.m[9] * point.y + m.m[10] * point.z + m.m[11]};
    }
    LbmcTestAccess::HipMethod(*l) = method;
    double* c1 = LbmcTestAccess::Hjc1(*l);
    c1[0] = -0.19, c1[1] = -0.30, c1[2] = -0.36;
    double* c2 = LbmcTestAccess::Hjc2(*l);
    // The first three numbers weight the landmarks, the last three are a constant offset along the
    // axes.
    const double coefficients[6] = {0.2, 0.3, 0.1, 12.0, -30.0, 5.0};
    std::copy(coefficients, coefficients + 6, c2);
    // Expressing both centres in the pelvis frame removes the pose again, so the mirror symmetry
    // shows as a mere change of sign in z.
    const LBMC::tCoordSys frame = LbmcTestAccess::HipLCS(*l, false);
    const t3DPoint left = globalToLocal(frame, LbmcTestAccess::HJC(*l, LBMC::LEFT, false));
    const t3DPoint right = globalToLocal(frame, LbmcTestAccess::HJC(*l, LBMC::RIGHT, false));
    ExpectNear(left, {right.x, right.y, -right.z}, 1e-9, "method " + std::to_string(method));
    if (method == 2) {
      // The right centre regressed on LIAS, LIPS, RIPS in the auxiliary
      // frame, which here is the pelvis frame itself turned so that
      // z' = z, y' = d x z', x' = y' x z'.
      const double w = 240.0;
      // With these points the sum below gives x = -45 - 15 + 12 = -48, y = -30 and z = -24 - 12 +
      // 4 + 5 = -27.
      const t3DPoint lias{0, 0, -w / 2}, lips{-150, 0, -40}, rips{-150, 0, 40};
      // Auxiliary frame: origin 0, z' = (0,0,1), d = (-150, 0, 0), y' = unit(d x z') = (0, 1, 0),
      // x' = y' x z' = (1, 0, 0): the identity.
      const t3DPoint expected{0.2 * lias.x + 0.3 * lips.x + 0.1 * rips.x + 12.0,
                              0.2 * lias.y + 0.3 * lips.y + 0.1 * rips.y - 30.0,
                              0.2 * lias.z + 0.3 * lips.z + 0.1 * rips.z + 5.0};
      ExpectNear(right, expected, 1e-9, "method 2 right");
    }
  }
}

TEST(LbmcJointCentres, ShoulderAndClavicleRegressions) {
  auto l = LbmcTestAccess::Bare();
  const t3DPoint p1{10, 300, 5}, p2{-30, 0, 40}, p3{40, 0, -35};
  for (int side : {LBMC::LEFT, LBMC::RIGHT}) {
    double* g = LbmcTestAccess::Ghjc(*l);
    double* s = LbmcTestAccess::Scjc(*l);
    std::fill(g, g + 6, 0.0);
    std::fill(s, s + 6, 0.0);
    // Weight 1 on the first point and 0 elsewhere must return that point, whatever coordinate
    // system the regression uses in between.
    g[0] = s[0] = 1.0;
    ExpectNear(LbmcTestAccess::GHJC(*l, p1, p2, p3, side), p1, 1e-9, "GHJC p1");
    ExpectNear(LbmcTestAccess::SCJC(*l, p1, p2, p3, side), p1, 1e-9, "SCJC p1");
    g[0] = s[0] = 0.0;
    // The systems' origins: the foot of p3 (GHJC) and of p2 (SCJC) on their axes.
    const t3DPoint m{(p2.x + p3.x) / 2, (p2.y + p3.y) / 2, (p2.z + p3.z) / 2};
    const t3DPoint y = [&] {
      t3DPoint d{p1.x - m.x, p1.y - m.y, p1.z - m.z};
      const double n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      return t3DPoint{d.x / n, d.y / n, d.z / n};
    }();
    // Signed distance of the foot of p3 from the midpoint, about 0.27 for these points. The foot
    // of p2 lies as far on the other side, so the comparison tells the two apart.
    const double along = (p3.x - m.x) * y.x + (p3.y - m.y) * y.y + (p3.z - m.z) * y.z;
    ExpectNear(LbmcTestAccess::GHJC(*l, p1, p2, p3, side),
               {m.x + along * y.x, m.y + along * y.y, m.z + along * y.z}, 1e-9, "GHJC origin");
    // An offset along the mirrored x lands on opposite sides.
    g[3] = 20.0;
    const t3DPoint shifted = LbmcTestAccess::GHJC(*l, p1, p2, p3, side);
    // The offset is taken back so that the second call returns the bare origin, and the difference
    // of both calls is the offset alone.
    g[3] = 0.0;
    const t3DPoint origin = LbmcTestAccess::GHJC(*l, p1, p2, p3, side);
    const t3DPoint d{shifted.x - origin.x, shifted.y - origin.y, shifted.z - origin.z};
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 20.0, 1e-9);
    // Static, because the offset of the left side has to survive until the round for the right
    // side. This works as long as LEFT comes first in the loop.
    static t3DPoint firstSide;
    if (side == LBMC::LEFT) {
      firstSide = d;
    } else {
      ExpectNear(d, {-firstSide.x, -firstSide.y, -firstSide.z}, 1e-9, "mirrored x");
    }
  }
}

// ---- segment coordinate systems

struct SubjectCase {
  const char* what;
  // The options drive the generator and the flags below drive the object. Both have to name the
  // same variant, for example a pelvis flag of 1 with CFP_CALCULATED or a thorax flag of 2 with
  // CFT_VERTICAL, or two different calculations would be compared.
  std::vector<std::string> options;
  LBMC::CalcFlagPelvis pelvis;
  LBMC::CalcFlagFoot foot;
  LBMC::CalcFlagThorax thorax;
};

TEST_F(LbmcSubject, AllSixteenSystemsAgreeWithTheNumpyTranscription) {
  const SubjectCase cases[] = {
      {"Man, no standing posture, user rotations, shank torsion",
       {"--skeleton",
        "Man",
        "--seed",
        "11",
        "--jitter",
        "3",
        "--segment-motion",
        "12",
        "--pelvis-rotation",
        "6",
        "--thorax-rotation",
        "-4",
        "--thorax-flag",
        "0",
        "--shank-torsion",
        "7",
        "--offset2",
        "12",
        "--offset5",
        "25"},
       LBMC::CFP_USER,
       LBMC::CFF_LANDMARKS,
       LBMC::CFT_USER},
      {"Man with standing posture, calculated rotations, vertical foot",
       {"--skeleton",
        "Man",
        "--seed",
        "12",
        "--jitter",
        "2",
        "--segment-motion",
        "20",
        "--standing",
        "--pelvis-flag",
        "1",
        "--foot-flag",
        "1",
        "--thorax-flag",
        "1",
        "--vertical",
        "0.05",
        "-0.03",
        "1",
        "--offset2",
        "8",
        "--offset5",
        "-3"},
       LBMC::CFP_CALCULATED,
       LBMC::CFF_VERTICAL,
       LBMC::CFT_CALCULATED},
      {"Woman with standing posture, vertical pelvis and thorax",
       {"--skeleton",
        "Woman",
        "--seed",
        "13",
        "--jitter",
        "4",
        "--segment-motion",
        "8",
        "--standing",
        "--pelvis-flag",
        "2",
        "--thorax-flag",
        "2",
        "--gender",
        "FEMALE",
        "--vertical",
        "-0.02",
        "0.04",
        "1",
        "--offset2",
        "20",
        "--offset5",
        "20"},
       LBMC::CFP_VERTICAL,
       LBMC::CFF_LANDMARKS,
       LBMC::CFT_VERTICAL},
      {"Man without standing posture, vertical flags fall back",
       {"--skeleton",    "Man", "--seed",      "14", "--jitter",      "1", "--segment-motion",  "5",
        "--pelvis-flag", "2",   "--foot-flag", "1",  "--thorax-flag", "2", "--pelvis-rotation", "3",
        "--offset2",     "5",   "--offset5",   "9"},
       LBMC::CFP_VERTICAL,
       LBMC::CFF_VERTICAL,
       LBMC::CFT_VERTICAL},
  };
  // Non-zero metacarpal offsets: with none, the hand's search has two exactly
  // equal minima half a turn apart, which rounding decides.
  for (const SubjectCase& c : cases) {
    ASSERT_TRUE(Make(c.options, c.pelvis, c.foot, c.thorax)) << c.what;
    // Fills the coordinate systems that the two getters return, so it has to run before them.
    LbmcTestAccess::Kinematics(*l_);
    const auto local = l_->getLocalCoordinateSystems();
    const auto body = l_->getBodyCoordinateSystems();
    // The loop below visits just the segments that were calculated. Without the two counts a
    // segment that had dropped out would go unnoticed.
    EXPECT_EQ(local.size(), 16u) << c.what;
    EXPECT_EQ(body.size(), 16u) << c.what;
    for (const auto& [segment, lcs] : local) {
      const std::vector<double> got = lbmc_test::Flat(lcs);
      const std::vector<double> want = expect_.get("LCS", segment);
      const std::vector<double> gotB = lbmc_test::Flat(body.at(segment));
      const std::vector<double> wantB = expect_.get("BCS", segment);
      for (int k = 0; k < 12; ++k) {
        EXPECT_NEAR(got[k], want[k], 1e-7) << c.what << " LCS " << segment << " " << k;
        EXPECT_NEAR(gotB[k], wantB[k], 1e-7) << c.what << " BCS " << segment << " " << k;
      }
    }
    const std::string protocol = Protocol();
    EXPECT_NE(protocol.find("Transformation of AL LCS to Korvel BCS:\n"), std::string::npos);
  }
}

TEST_F(LbmcSubject, ProtocolOfTheSystemsNamesTheChosenVariants) {
  ASSERT_TRUE(Make({"--skeleton", "Man", "--seed", "12", "--standing", "--vertical", "0", "0", "1",
                    "--segment-motion", "0"},
                   LBMC::CFP_CALCULATED, LBMC::CFF_LANDMARKS, LBMC::CFT_USER));
  LbmcTestAccess::Kinematics(*l_);
  const std::string protocol = Protocol();
  // The pelvis line is matched without its value, which depends on the subject. The thorax
  // rotation is not set by the options and is matched as 0.0. The degree sign is the single byte
  // B0, so storing the protocol as UTF-8 would break this comparison.
  for (const char* line :
       {"Used posture: 'POSE1'\n", "Standing posture used: yes\n",
        "Used measurement vertical axis: 0.000, 0.000, 1.000\n",
        "Pelvis AL based and usage of calculated pelvis transversal rotation: ",
        "Left foot AL based\n", "Right foot AL based\n",
        "Thorax AL based and usage of user defined thorax transversal rotation: 0.0\xB0\n"}) {
    EXPECT_NE(protocol.find(line), std::string::npos) << line << "\n" << protocol;
  }
}

TEST_F(LbmcSubject, HandSearchFindsTheBestOfTheDenseSearch) {
  ASSERT_TRUE(Make({"--skeleton", "Man", "--seed", "21", "--offset2", "15", "--offset5", "35",
                    "--segment-motion", "25", "--dense-hand"}));
  LbmcTestAccess::Kinematics(*l_);
  for (const char* side : {"L", "R"}) {
    const auto& e = expect_.get("HAND", side);
    // The 720 steps reach the dense minimum within the projection of half a
    // degree of the hand's direction.
    EXPECT_LE(e[0], e[1] + e[2] * 3.141592653589793 / 360.0 + 1e-9) << side;
  }
  // With d beyond |g| every direction misses: the closest to d wins, that is
  // the direction along g.
  LbmcTestAccess::Offset2(*l_) = 1e6;
  LbmcTestAccess::Offset5(*l_) = 1e6;
  const auto hand = LbmcTestAccess::Hand(*l_, LBMC::RIGHT);
  const auto& al = LbmcTestAccess::Landmarks(*l_);
  // Midpoint between RUSP and RRSP, the start of the vector g; its end is the midpoint between
  // RHM2 and RHM5.
  const t3DPoint w{(al.at("RUSP").x + al.at("RRSP").x) / 2, (al.at("RUSP").y + al.at("RRSP").y) / 2,
                   (al.at("RUSP").z + al.at("RRSP").z) / 2};
  const t3DPoint m{(al.at("RHM2").x + al.at("RHM5").x) / 2, (al.at("RHM2").y + al.at("RHM5").y) / 2,
                   (al.at("RHM2").z + al.at("RHM5").z) / 2};
  const t3DPoint g{m.x - w.x, m.y - w.y, m.z - w.z};
  const double gz =
      g.x * hand.second.zAxis.x + g.y * hand.second.zAxis.y + g.z * hand.second.zAxis.z;
  const double gy =
      g.x * hand.second.yAxis.x + g.y * hand.second.yAxis.y + g.z * hand.second.yAxis.z;
  // Length of the part of g perpendicular to the hand's y axis. It is the largest component that a
  // z axis turned about y can reach.
  const double across = std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z - gy * gy);
  // A full turn in 720 steps has a spacing of half a degree. A direction that far off loses the
  // share 1 - cos(0.5°) of the length, about 0.004 percent, which is the tolerance allowed here.
  EXPECT_NEAR(gz, across, across * (1 - std::cos(3.141592653589793 / 360.0)) + 1e-9);
}

TEST_F(LbmcSubject, SegmentDistancesAndJointCentreMarkers) {
  ASSERT_TRUE(Make({"--skeleton", "Man", "--seed", "5", "--segments",
                    "Pelvis,LeftThigh,LeftShank,LeftFoot,LeftHumerus,LeftForearm", "--joint-center",
                    "RightHumerus=MBEC1"}));
  LbmcTestAccess::Kinematics(*l_);
  const auto body = l_->getBodyCoordinateSystems();
  // RightHumerus is known through its joint-centre marker alone and does not count as a calculated
  // segment.
  EXPECT_EQ(body.size(), 6u);
  const double thigh = LbmcTestAccess::SegmentDistance(*l_, "LeftThigh", "LeftShank");
  const t3DPoint a = body.at("LeftThigh").origin, b = body.at("LeftShank").origin;
  EXPECT_NEAR(
      thigh,
      std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)),
      1e-12);
  // Only one of the segments measured, and one without a joint-centre entry.
  EXPECT_EQ(LbmcTestAccess::SegmentDistance(*l_, "RightThigh", "RightShank"), -1.0);
  // LeftHand is not among the measured segments. The distance is then -1 and no exception, so
  // callers have to test for it before using the value.
  EXPECT_EQ(LbmcTestAccess::SegmentDistance(*l_, "LeftForearm", "LeftHand"), -1.0);
  EXPECT_EQ(LbmcTestAccess::SegmentDistance(*l_, "RightHumerus", "LeftHumerus"), -1.0);
  // A joint-centre marker stands for the segment's BCS (origin only).
  const LBMC::tCoordSys marker = LbmcTestAccess::BCS(*l_, "RightHumerus");
  // Compared without tolerance, since the marker position is handed on and nothing is calculated
  // from it.
  ExpectNear(marker.origin, l_->getMarkerPositions().at("MBEC1"), 0.0, "marker");
  EXPECT_EQ(marker.xAxis.x, 0.0);
  // A segment with neither a calculated system nor a joint-centre marker raises a code here,
  // unlike SegmentDistance above, which answered such pairs with -1.
  try {
    LbmcTestAccess::BCS(*l_, "RightHand");
    ADD_FAILURE();
  } catch (LBMC::ExceptionCode code) {
    EXPECT_EQ(code, 9);
  }
}

TEST_F(LbmcSubject, ThighsNeedThePelvis) {
  ASSERT_TRUE(Make({"--skeleton", "Man", "--seed", "6", "--segments", "LeftThigh,LeftShank"}));
  LbmcTestAccess::Kinematics(*l_);
  const auto body = l_->getBodyCoordinateSystems();
  // Without the pelvis the thigh is left out quietly: the calculation does not throw, and the
  // shank, which does not depend on the pelvis, is still there.
  EXPECT_EQ(body.count("LeftThigh"), 0u);
  EXPECT_EQ(body.count("LeftShank"), 1u);
  // The thigh length then needs a BCS it has not got.
  try {
    // Both segments have measurement data, so the answer -1 for unmeasured pairs does not apply.
    // The lookup of the thigh's system then fails with the code.
    LbmcTestAccess::SegmentDistance(*l_, "LeftThigh", "LeftShank");
    ADD_FAILURE();
  } catch (LBMC::ExceptionCode code) {
    EXPECT_EQ(code, 9);
  }
}

}  // namespace KORVEL_UNITY_ID
