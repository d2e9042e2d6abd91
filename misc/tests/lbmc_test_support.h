// Test helpers of the landmark-based creation: access to the class's steps
// (a bare object with the fields initialised, the steps called one by one),
// the run-time folder of the repository or a private copy of it, the
// synthetic subject of testsupport/lbmc/make_measurement.py and a reader of
// its expectation file.
#ifndef KORVEL_MISC_TESTS_LBMC_TEST_SUPPORT_H
#define KORVEL_MISC_TESTS_LBMC_TEST_SUPPORT_H

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "misc/anthro/lbmc/landmarks_based_manikin_creation.h"
#include "misc/anthro/lbmc/lbmc_frames.h"
#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

using LBMC = LandmarksBasedManikinCreation;

// Forwards to the steps and fields of LBMC through static methods, so that a test can run one step
// of the creation alone, set its inputs by hand and read what it left behind. Field accessors hand
// out references or pointers into the object passed in, so a write through them changes what later
// steps read, and they must not outlive it. The helpers in lbmc_test surround this: two guards
// select the run-time folder through environment variables, MakeMeasurement runs the generator,
// and ReadExpectation turns its output into numbers that can be compared with a Flat coordinate
// system.
class LbmcTestAccess {
 public:
  static std::unique_ptr<LBMC> Bare(LBMC::CalcFlagPelvis pelvis = LBMC::CFP_USER,
                                    LBMC::CalcFlagFoot foot = LBMC::CFF_LANDMARKS,
                                    LBMC::CalcFlagThorax thorax = LBMC::CFT_NONE) {
    // The new expression has to stand inside this class: std::make_unique would call the
    // constructor from library code, which does not share the access this class has.
    return std::unique_ptr<LBMC>(new LBMC(pelvis, foot, thorax));
  }
  // Returned by reference because a stream cannot be copied; opening or closing it here acts on
  // the object's own member.
  static std::ofstream& Protocol(LBMC& l) { return l.protocol; }
  static bool ReadParameter(LBMC& l) { return l.readParameter(); }
  static std::multimap<std::string, std::string> ReadMap(LBMC& l, const std::string& f, int n) {
    return l.readMap(f, n);
  }
  static void Load(LBMC& l, const std::string& file) { l.loadSubjectMeasurementFile(file); }
  static void Kinematics(LBMC& l) { l.calculateKinematicalParameter(); }
  static void Check(LBMC& l) { l.checkNeededAnatomicalLandmarks(); }
  static std::map<std::string, t3DPoint> GlobalAL(LBMC& l, const std::string& posture) {
    return l.calculateGlobalALPositions(posture);
  }
  static LBMC::tCoordSys HipLCS(const LBMC& l, bool standing) {
    return l.calculateHipJointLCS(standing);
  }
  static t3DPoint HJC(const LBMC& l, int side, bool standing) {
    return l.calculateHipJointCenter(side, standing);
  }
  static t3DPoint GHJC(const LBMC& l, t3DPoint a, t3DPoint b, t3DPoint c, int side) {
    return l.calculateGHJC(a, b, c, side);
  }
  static t3DPoint SCJC(const LBMC& l, t3DPoint a, t3DPoint b, t3DPoint c, int side) {
    return l.calculateSCJC(a, b, c, side);
  }
  static double SegmentDistance(const LBMC& l, const std::string& a, const std::string& b) {
    return l.calcSegmentDistance(a, b);
  }
  static LBMC::tCoordSys BCS(const LBMC& l, const std::string& s) { return l.getBCS(s); }
  // Takes a mutable object, unlike BCS and Hand, so the call may change fields besides returning
  // the map.
  static std::map<std::string, std::pair<LBMC::tCoordSys, LBMC::tCoordSys>> CoordinateSystems(
      LBMC& l) {
    return l.calculateCoordinateSystems();
  }
  static std::pair<LBMC::tCoordSys, LBMC::tCoordSys> Hand(const LBMC& l, int side) {
    return l.calculateCSHand(side);
  }
  static std::string SegmentForMarker(const LBMC& l, const std::string& m) {
    return l.getSegmentForMarker(m);
  }
  static std::string ElementForSegment(const LBMC& l, const std::string& s) {
    return l.getKorvelElementForSegment(s);
  }
  static std::string JointForSegment(const LBMC& l, long manikin, const std::string& s) {
    return l.getJointNameForSegment(manikin, s);
  }
  static long CreateInitial(const LBMC& l, long sex) { return l.createInitialManikin(sex, 0); }
  // Uses the object's own subjectMeasures, so values put there through Measures take part; the
  // overload below takes its values from the caller's map instead.
  static void SetMeasures(LBMC& l, long manikin) { l.setMeasures(manikin, l.subjectMeasures); }
  static void SetMeasures(LBMC& l, long manikin, const std::map<std::string, double>& m) {
    l.setMeasures(manikin, m);
  }
  static void ScaleSkeleton(LBMC& l, long manikin) { l.scaleSkeleton(manikin); }
  static void SaveBodyDimensions(LBMC& l, long manikin, const std::string& name) {
    l.saveBodyDimensions(manikin, name);
  }
  static void CalculatePosture(LBMC& l, long manikin, LBMC::PostureSimulationType type) {
    l.calculatePosture(manikin, type);
  }
  static void Cleanup(LBMC& l) { l.cleanup(); }

  // Fields.
  static long& Gender(LBMC& l) { return l.gender; }
  static int& HipMethod(LBMC& l) { return l.hipJointRegressionMethod; }
  // This and the next three accessors return bare pointers that carry no length, so the caller
  // must keep to the bounds of the member.
  static double* Hjc1(LBMC& l) { return l.hjc1Coefficients; }
  static double* Hjc2(LBMC& l) { return l.hjc2Coefficients; }
  static double* Ghjc(LBMC& l) { return l.ghjcCoefficients; }
  static double* Scjc(LBMC& l) { return l.scjcCoefficients; }
  static double& ShankTorsion(LBMC& l) { return l.shankTorsion; }
  static double& Offset2(LBMC& l) { return l.offsetMetacarpale2; }
  static double& Offset5(LBMC& l) { return l.offsetMetacarpale5; }
  // Indexing the returned map with a missing name inserts 0.0; use find or count to test for
  // absence.
  static std::map<std::string, double>& Measures(LBMC& l) { return l.subjectMeasures; }
  static std::map<std::string, std::vector<std::string>>& Markers(LBMC& l) {
    return l.segmentMarkers;
  }
  static std::map<std::string, std::string>& JointCenters(LBMC& l) { return l.jointCenters; }
  // A multimap: one key can occur several times, each time with its own list, so look up with
  // equal_range rather than expecting a single entry.
  static std::multimap<std::string, std::list<std::pair<std::string, t3DPoint>>>& SegmentData(
      LBMC& l) {
    return l.segmentLandmarkData;
  }
  static std::map<std::string, std::map<std::string, t3DPoint>>& Postures(LBMC& l) {
    return l.postureMarkerPositions;
  }
  static std::map<std::string, t3DPoint>& Landmarks(LBMC& l) { return l.landmarkPositions; }
  static std::map<std::string, t3DPoint>& Standing(LBMC& l) { return l.standingLandmarkPositions; }
  static std::map<std::string, LBMC::tCoordSys>& Bodies(LBMC& l) { return l.bodyCoordinateSystems; }
  static std::string& PostureId(LBMC& l) { return l.postureIdentifier; }
  static bool& HasStanding(LBMC& l) { return l.hasStandingPosture; }
  static t3DVector& Vertical(LBMC& l) { return l.verticalAxis; }
  static std::string& ProtocolDirectory(LBMC& l) { return l.protocolDirectory; }
  static bool& DoSaveBodyDimensions(LBMC& l) { return l.doSaveBodyDimensions; }
  static bool& DoSaveRestrictions(LBMC& l) { return l.doSaveRestrictions; }
  static bool& DoScale(LBMC& l) { return l.doScaleSkeleton; }
  static bool& PostureOptimisation(LBMC& l) { return l.postureOptimizationOnBCS; }
  static std::string& BodyDimTestFile(LBMC& l) { return l.bodyDimTestFile; }
  static bool& DoSetMeasures(LBMC& l) { return l.doSetMeasures; }
  static bool& DoCalculatePosture(LBMC& l) { return l.doCalculatePosture; }
};

namespace lbmc_test {

// Lies in the source tree and is shared by the tests, so a test that changes files needs
// PrivateRuntime instead.
inline std::string Runtime() { return korvel_test::SourceDir() + "/runtime"; }

// A private run-time tree: runtime/landmarksbasedmanikincreation/ copied, so
// that a test can change its files; KORVEL_RT and LOCAL_DIR (an empty
// folder of its own) point at it for the object's life.
class PrivateRuntime {
 public:
  PrivateRuntime() : rt_("KORVEL_RT", dir_.path()), local_("LOCAL_DIR", dir_.path() + "/local") {
    std::filesystem::create_directories(dir_.path() + "/local");
    // Without the recursive option, subfolders would be left out. This overload throws on failure,
    // so a missing source folder ends the construction.
    std::filesystem::copy(Runtime() + "/landmarksbasedmanikincreation",
                          dir_.path() + "/landmarksbasedmanikincreation",
                          std::filesystem::copy_options::recursive);
  }
  // Only builds the path; the file need not exist, so it also serves for files a test is about to
  // write.
  std::string lbmc(const std::string& name) const {
    return dir_.path() + "/landmarksbasedmanikincreation/" + name;
  }
  std::string local(const std::string& name) const { return dir_.path() + "/local/" + name; }
  const korvel_test::TempDir& dir() const { return dir_; }

 private:
  // Must stay the first member: members are initialised in declaration order, and both variables
  // below take their value from its path. Destruction runs the other way, so the variables are
  // released before the folder object.
  korvel_test::TempDir dir_;
  korvel_test::ScopedEnv rt_;
  korvel_test::ScopedEnv local_;
};

// The shipped run-time folder with an empty local folder.
class ShippedRuntime {
 public:
  // KORVEL_RT names the repository's own folder here, not a copy, so tests using this guard must
  // only read from it. LOCAL_DIR is the temporary folder itself, so no subfolder has to be
  // created.
  ShippedRuntime() : rt_("KORVEL_RT", Runtime()), local_("LOCAL_DIR", dir_.path()) {}
  const korvel_test::TempDir& dir() const { return dir_; }

 private:
  // Declared first for the same reason as in PrivateRuntime: local_ needs its path.
  korvel_test::TempDir dir_;
  korvel_test::ScopedEnv rt_;
  korvel_test::ScopedEnv local_;
};

inline const char* Python() { return "/usr/bin/python3"; }
inline bool HaveNumpy() {
  // The access check comes first, so no process is started when the interpreter is missing.
  // Nothing is cached: each call that passes it starts Python again.
  return access(Python(), X_OK) == 0 && korvel_test::RunTool({Python(), "-c", "import numpy"}) == 0;
}

// Runs the synthetic-subject generator with the arguments; true on success.
inline bool MakeMeasurement(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = {
      Python(), korvel_test::SourceDir() + "/testsupport/lbmc/make_measurement.py"};
  // The caller's arguments follow the interpreter and the script in their given order.
  args.insert(args.end(), arguments.begin(), arguments.end());
  return korvel_test::RunTool(args) == 0;
}

// The generator's expectation file: lines "<kind> <name> <numbers>".
struct Expectation {
  // Indexed by kind, then by name.
  std::map<std::string, std::map<std::string, std::vector<double>>> values;
  bool has(const std::string& kind, const std::string& name) const {
    // Uses find and count, since operator[] would insert empty entries and is not available on a
    // const map.
    const auto k = values.find(kind);
    return k != values.end() && k->second.count(name) > 0;
  }
  // Throws std::out_of_range for an unknown kind or name. The reference points into this object,
  // so do not call it on a temporary and keep the result.
  const std::vector<double>& get(const std::string& kind, const std::string& name) const {
    return values.at(kind).at(name);
  }
};

// A file that cannot be opened gives an empty result and no error; the failure shows only when has
// returns false or get throws.
inline Expectation ReadExpectation(const std::string& path) {
  Expectation e;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind, name;
    // Skips blank lines and lines with a single word.
    if (!(words >> kind >> name)) continue;
    std::vector<double> numbers;
    double v;
    while (words >> v) numbers.push_back(v);
    // A line "a b 1 2 x 3" stores {1, 2} under a and b, because reading stops at the first word
    // that is not a number. A line without numbers stores an empty vector, for which has is still
    // true. A repeated kind and name replaces the earlier numbers.
    e.values[kind][name] = numbers;
  }
  return e;
}

// Twelve numbers: origin at 0 to 2, x axis at 3 to 5, y axis at 6 to 8, z axis at 9 to 11. Unit
// axes at the zero origin give 0 0 0, 1 0 0, 0 1 0, 0 0 1.
inline std::vector<double> Flat(const LBMC::tCoordSys& c) {
  return {c.origin.x, c.origin.y, c.origin.z, c.xAxis.x, c.xAxis.y, c.xAxis.z,
          c.yAxis.x,  c.yAxis.y,  c.yAxis.z,  c.zAxis.x, c.zAxis.y, c.zAxis.z};
}

}  // namespace lbmc_test

#endif  // KORVEL_MISC_TESTS_LBMC_TEST_SUPPORT_H
