// Landmark-based manikin creation: one constructor call turns a subject
// measurement (body measures, palpated anatomical landmarks and skin markers
// in one or more postures) into a kernel manikin of that person: the right
// sex and measures, a skeleton scaled to the measured segments, the measured
// posture and, on request, the markers as reference points.  Every step is
// recorded in an optional protocol file.
//
// Errors leave the constructor as an ExceptionCode value or as a text
// (std::string) naming a degenerate frame or a landmark that is not
// measured.  The manikin belongs to the kernel: the object never deletes
// it, also not when the construction fails after creating it.
//
// Run-time files: lbmcParameter.txt (first from %LOCAL_DIR%, then from
// %KORVEL_RT%/landmarksbasedmanikincreation/), the alias maps
// subjectParameterMap.csv, environmentalParameterMap.csv and
// postureIdentifierMap.csv, and dofmap.csv (the skeleton lengths mapped onto
// the body's scale degrees of freedom).
#ifndef KORVEL_MISC_ANTHRO_LBMC_LANDMARKS_BASED_MANIKIN_CREATION_H
#define KORVEL_MISC_ANTHRO_LBMC_LANDMARKS_BASED_MANIKIN_CREATION_H

#include <fstream>
#include <list>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/geomtypes.h"

class LbmcTestAccess;

class LandmarksBasedManikinCreation {
 public:
  // Origin and axes in global coordinates (millimetres).  Its matrix maps
  // local coordinates to global ones.
  struct tCoordSys {
    t3DPoint origin;
    t3DVector xAxis;
    t3DVector yAxis;
    t3DVector zAxis;
  };

  enum ExceptionCode {
    EC_MEASUREMENT_FILE = 1,  // the measurement file cannot be opened
    EC_UNUSED_2 = 2,          // never raised
    EC_PROTOCOL_FILE = 3,     // the protocol file cannot be opened
    EC_PARAMETER_FILE = 4,    // lbmcParameter.txt missing or unreadable
    EC_CREATE_MANIKIN = 5,    // the kernel refused the initial manikin
    EC_LANDMARKS = 6,         // landmarks or their markers missing or unusable
    EC_UNUSED_7 = 7,          // never raised
    EC_NO_POSTURE = 8,        // no complete posture in the measurement
    EC_CALCULATION = 9        // map file, BCS, element frame, posture, method
  };
  enum PostureSimulationType : int { PST_BCS = 0, PST_JOINTS = 1, PST_MINIMAL = 2 };
  enum CreateRefPoints : int { CRP_NONE = 0, CRP_MANIKIN = 1, CRP_MEASUREMENT = 2 };
  enum CalcFlagPelvis : int { CFP_USER = 0, CFP_CALCULATED = 1, CFP_VERTICAL = 2 };
  enum CalcFlagFoot : int { CFF_LANDMARKS = 0, CFF_VERTICAL = 1 };
  enum CalcFlagThorax : int { CFT_USER = 0, CFT_CALCULATED = 1, CFT_VERTICAL = 2, CFT_NONE = 3 };
  enum SideType { LEFT = 1, RIGHT = 2 };

  // Performs the whole creation (see the module's description).  flexibility
  // is a tFlexibility value of the kernel; an empty protocol name means no
  // protocol.
  LandmarksBasedManikinCreation(const std::string& measurementFile, int flexibility,
                                PostureSimulationType simulationType, CreateRefPoints refPoints,
                                CalcFlagPelvis calcFlagPelvis, CalcFlagFoot calcFlagFoot,
                                CalcFlagThorax calcFlagThorax, const std::string& protocolFile);
  // Ends the protocol; the manikin stays in the kernel.
  ~LandmarksBasedManikinCreation();
  LandmarksBasedManikinCreation(const LandmarksBasedManikinCreation&) = delete;
  LandmarksBasedManikinCreation& operator=(const LandmarksBasedManikinCreation&) = delete;

  long getManikinId() const { return manikinId; }
  // Copies of the global landmark positions of the selected posture, of its
  // marker positions and of the segments' coordinate systems.
  std::map<std::string, t3DPoint> getAnatomicalLandmarkPositions() const {
    return landmarkPositions;
  }
  std::map<std::string, t3DPoint> getMarkerPositions() const;
  std::map<std::string, tCoordSys> getLocalCoordinateSystems() const {
    return localCoordinateSystems;
  }
  std::map<std::string, tCoordSys> getBodyCoordinateSystems() const {
    return bodyCoordinateSystems;
  }

  // Reference points from the markers of a posture: at their measured
  // global positions on the element of their segment (manikin based), or at
  // their positions relative to the measured segment carried onto the
  // manikin's element (measurement based).
  void createReferencePointsBasedOnManikin(long manikin, const std::string& posture) const;
  void createReferencePointsBasedOnMeasurement(long manikin, const std::string& posture) const;
  void createReferencePointBasedOnManikin(long manikin, const std::string& pointName,
                                          const std::string& element, const t3DPoint& point) const;

  // The input dump: parameters, markers, segments and postures read.
  friend std::ostream& operator<<(std::ostream& out, const LandmarksBasedManikinCreation& lbmc);

 private:
  friend class LbmcTestAccess;

  using tMarkerPositions = std::map<std::string, t3DPoint>;
  using tLandmarkEntry = std::list<std::pair<std::string, t3DPoint>>;
  using tCSPair = std::pair<tCoordSys, tCoordSys>;

  // Fields initialised only; used by the construction and by tests.
  LandmarksBasedManikinCreation(CalcFlagPelvis calcFlagPelvis, CalcFlagFoot calcFlagFoot,
                                CalcFlagThorax calcFlagThorax);

  // Inputs.
  bool readParameter();
  std::multimap<std::string, std::string> readMap(const std::string& fileName,
                                                  int aliasColumns) const;
  void loadSubjectMeasurementFile(const std::string& fileName);
  void checkNeededAnatomicalLandmarks();
  bool segmentExists(const std::string& segment) const;
  const tMarkerPositions& findMarkerPositions(const std::string& posture) const;
  std::string getRuntimePath() const;
  std::string getLocalDir() const;
  void writeProtocolHeader();
  bool protocolGood() const { return protocol.is_open() && protocol.good(); }

  // Segment mapping.
  std::string getKorvelElementForSegment(const std::string& segment) const;
  std::string getSegmentForMarker(const std::string& marker) const;
  std::string getKorvelElementForMarker(const std::string& marker) const;
  std::string getJointNameForSegment(long manikin, const std::string& segment) const;
  tCoordSys getKorvelCoordinateSystem(long manikin, const std::string& element) const;

  // Landmarks and joint centres.
  tMarkerPositions calculateGlobalALPositions(const std::string& posture);
  tCoordSys calculateHipJointLCS(bool useStanding) const;
  double calculatePelvisWidth() const;
  t3DPoint calculateHipJointCenter(int side, bool useStanding) const;
  t3DPoint calculateHipJointCenter(bool useStanding) const;
  t3DPoint calculateGHJC(const t3DPoint& p1, const t3DPoint& p2, const t3DPoint& p3,
                         int side) const;
  t3DPoint calculateSCJC(const t3DPoint& p1, const t3DPoint& p2, const t3DPoint& p3,
                         int side) const;

  // Segment coordinate systems.
  std::map<std::string, tCSPair> calculateCoordinateSystems();
  tCSPair calculateCSPelvis();
  tCSPair calculateCSThigh(int side) const;
  tCSPair calculateCSShank(int side) const;
  tCoordSys calculateLCSFoot(int side, bool useStanding) const;
  tCSPair calculateCSFoot(int side);
  tCoordSys calculateLCSThorax(bool useStanding) const;
  tCSPair calculateCSThorax();
  tCSPair calculateCSClavicle(int side) const;
  tCSPair calculateCSHumerus(int side) const;
  tCSPair calculateCSForearm(int side) const;
  tCSPair calculateCSHand(int side) const;
  tCoordSys getBCS(const std::string& segment) const;
  double calcSegmentDistance(const std::string& segment1, const std::string& segment2) const;

  // Anthropometry.
  long createInitialManikin(long sex, int flexibility) const;
  void setMeasures(long manikin, const std::map<std::string, double>& measures);
  void scaleSkeleton(long manikin);
  void saveBodyDimensions(long manikin, const std::string& fileName) const;

  // Posture.
  void calculatePosture(long manikin, PostureSimulationType type);
  bool createFixationRestriction(long manikin, const std::string& bodyPoint, const t3DPoint& point,
                                 double spare, const char* condition) const;
  bool createFixationRestriction(long manikin, const std::string& bodyPoint,
                                 const std::string& segment, double spare,
                                 const char* condition) const;
  void writePostureResult(long manikin);

  // Construction.
  void calculateKinematicalParameter();
  void cleanup();

  long manikinId = -1;
  long gender;
  double pelvisTransversalRotation = 0.0;
  double shankTorsion = 0.0;
  double thoraxTransversalRotation = 0.0;
  double offsetMetacarpale2 = 0.0;
  double offsetMetacarpale5 = 0.0;
  std::map<std::string, double> subjectMeasures;
  std::map<std::string, std::vector<std::string>> segmentMarkers;
  std::map<std::string, std::string> jointCenters;
  std::multimap<std::string, tLandmarkEntry> segmentLandmarkData;
  std::map<std::string, tMarkerPositions> postureMarkerPositions;
  t3DVector verticalAxis{0.0, 0.0, 1.0};
  tMarkerPositions landmarkPositions;
  tMarkerPositions standingLandmarkPositions;
  std::map<std::string, tCoordSys> bodyCoordinateSystems;
  std::map<std::string, tCoordSys> localCoordinateSystems;
  int hipJointRegressionMethod = 1;
  double hjc1Coefficients[3] = {0.0, 0.0, 0.0};
  double hjc2Coefficients[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  double ghjcCoefficients[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  double scjcCoefficients[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  double fixationDispersion = 0.0;
  double directionDispersion = 0.0;
  CalcFlagPelvis calcFlagPelvis;
  CalcFlagFoot calcFlagFoot;
  CalcFlagThorax calcFlagThorax;
  bool doSetMeasures = true;
  bool doScaleSkeleton = true;
  bool doCalculatePosture = true;
  bool doSaveRestrictions = false;
  bool doSaveBodyDimensions = false;
  std::string bodyDimTestFile;
  bool postureOptimizationOnBCS = true;
  std::string postureIdentifier;
  bool hasStandingPosture = false;
  std::ofstream protocol;
  std::string protocolDirectory;
  // The protocol is written to a new file beside it and renamed into place
  // when it ends, so that a construction that never ends keeps the previous
  // protocol.
  std::string protocolFileName;
  std::string protocolTemporary;
};

// x, y and z separated by single blanks, no line end (t3DVector is the
// same type).
std::ostream& operator<<(std::ostream& out, const t3DPoint& point);

#endif  // KORVEL_MISC_ANTHRO_LBMC_LANDMARKS_BASED_MANIKIN_CREATION_H
