// The joint loads of one manikin: the moment that the weight of the body
// beyond a joint produces, the receding (passive) moment of a joint, the
// largest moment a joint bears about a direction, and the largest force a
// body point can exert along a direction.
//
// The strength data come from three files in the directory of "FORCE_DIR",
// read once by the constructor (white-space separated tokens; moments in
// newton metres, angles in degrees):
//   MaxMoments  count, then per joint a data block (joint, samples, input
//               flags x y z, limit flags +y +z -y -z +x -x, sleeve-angle
//               flag, samples) or a mirrored block (joint, reference joint,
//               mirror flags x y z)
//   PermInfo    count, then per line a joint and two signed axis numbers
//               (1 x, 2 y, 3 z) that give the sleeve axes of its block
//   RecMoments  count, then per record joint, samples, input flags x y z,
//               component flags x y z, factor, samples
// Inside, lengths are millimetres, forces newtons, moments newton
// millimetres and angles radians.
//
// Strength by sex, age and body size: when "FORCE_DIR" holds the file
// "MaxMoments_<gender>_<age>" for the manikin's gender ("Man", "Woman") and
// the strength age group of its typology's age group (strengthAgeGroup), that
// file is read in place of MaxMoments.  It holds the moments per newton
// metre of body weight times stature, and the scale factor is the manikin's
// own body weight (newtons, the sum of its body-part masses times 9.81)
// times its stature (metres, the body measure "KPH"): joint strength scales
// with weight times stature (Anderson, Madigan & Nussbaum 2007).  Without
// such a file, MaxMoments is read and scaled by the fixed factor of the
// manikin's sex and age group.
//
// Errors are KorvelException: 1 a gender other than "Man" or "Woman", 12 a
// zero force direction, 17 no block (getMaxMaxMoment, getMaxMomentsOverGrid)
// or an empty grid, 54 no joint rows, 70 missing typology information, an
// age group outside the table, a failed interpolation or fit, a missing
// axis or degree of freedom, a missing reference block, 107 a file that does
// not follow its layout, 108 a file that cannot be opened, 109 no memory,
// 129 no block in getMaximumMoment (the joint's name).
//
// An analysis refers to the joints of its manikin and must not outlive it.
// One analysis is used by one thread at a time: evaluations write its caches.
// While the manikin's structure is held (holdStructure), the centres of
// gravity beyond each joint are looked up once and kept; a change of the
// manikin's body parts or attached objects in that time needs
// holdStructure(false) (or a new analysis) first.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_ERGONOMICS_FORCE_ANALYSIS_H
#define KORVEL_NGKERNEL_COMMON_CODE_ERGONOMICS_FORCE_ANALYSIS_H

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/interpolat.h"
#include "base/matrix.h"
#include "base/matrix_NxM.h"
#include "base/vector.h"
#include "ngkernel/model_foundation/base_mechanisms/math/modifiable.h"
#include "ngkernel/model_foundation/inner_model/dof_containers.h"

namespace NSModelFoundation {
class BodyPoint;
class Joint;
}  // namespace NSModelFoundation

namespace NSCommonCode {
class BodyPartCOG;
}

namespace NSKorvel {

class KorvelManikin;

class ForceAnalysis {
 public:
  using Joint = NSModelFoundation::Joint;
  using BodyPoint = NSModelFoundation::BodyPoint;
  using DegreeOfFreedom = NSModelFoundation::DegreeOfFreedom;
  using DOFSet = NSModelFoundation::DOFSet;
  using DOFVectorMap = std::map<DegreeOfFreedom, Vector3d>;
  using DOFValueMap = std::map<DegreeOfFreedom, double>;

  // The value of an unbounded maximum moment.
  static constexpr double kUnbounded = 1e10;

  // A limit function: the maximum moment about the sleeve direction `u`
  // from the model outputs `v` (scaled moments, in output order; `index`
  // gives the output position of each limit +y, +z, -y, -z, +x, -x).  With
  // `dU` and `dV` given, they receive the derivatives by the components of
  // u and by each output.
  using LimitFunction = double (*)(const double* v, const int* index, const Vector3d& u, double* dU,
                                   double* dV);

  struct InterpolationDeleter {
    void operator()(tInterpolation* ip) const { MAT_CleanupInterpolation(ip); }
  };
  struct MatrixDeleter {
    void operator()(tMatrixNxM* m) const { MAT_FreeMatrixNxM(m); }
  };
  using InterpolationPtr = std::unique_ptr<tInterpolation, InterpolationDeleter>;
  using MatrixPtr = std::unique_ptr<tMatrixNxM, MatrixDeleter>;

  // The maximum-moment model of one joint.
  struct MaxMomentDescr {
    int nInputs = 0;
    int nOutputs = 0;
    int inputIndex[3] = {-1, -1, -1};               // per axis x, y, z
    int outputIndex[6] = {-1, -1, -1, -1, -1, -1};  // per limit +y +z -y -z +x -x
    int angleIndex = -1;                            // sleeve-angle output
    InterpolationPtr interpolation;                 // none without inputs
    double lastInputs[3] = {999.0, 999.0, 999.0};   // per axis
    double lastOutputs[7] = {0, 0, 0, 0, 0, 0, 0};  // moments scaled
    double constants[6] = {0, 0, 0, 0, 0, 0};       // N·mm, output order
    LimitFunction limitFunction = nullptr;
    double maxValue = 0.0;  // N·mm, not scaled
    Matrix3d sleeveMatrix = Matrix3d::unity();
    const Joint* referenceJoint = nullptr;  // mirrored blocks
    int mirror[3] = {0, 0, 0};
    const Joint* joint = nullptr;
  };

  // One receding-moment record.
  struct RecMomentDescr {
    int nInputs = 0;
    int nOutputs = 0;
    int inputIndex[3] = {-1, -1, -1};
    int outputIndex[3] = {-1, -1, -1};
    MatrixPtr coefficients;  // 1 × 4 (one input) or 3 × 3 (two inputs)
    double lowerBound[3] = {0, 0, 0};
    double upperBound[3] = {0, 0, 0};
    const Joint* joint = nullptr;
    double factor[3] = {1.0, 1.0, 1.0};
  };

  // One row of the maximum-force computation, in newton metres.
  struct PerJointMoments {
    const Joint* joint;
    Vector3d moment;
    double maxMoment;
  };

  // Reads the three files and fixes the scale factor for the manikin's sex
  // and age group.  A failing construction leaves nothing behind.
  ForceAnalysis(KorvelManikin& manikin, int verbosity);
  // A new analysis of the same manikin, built by the same steps.
  ForceAnalysis(const ForceAnalysis& other);
  ForceAnalysis& operator=(const ForceAnalysis&) = delete;
  ~ForceAnalysis();

  // ---------------------------------------------------------- maximum moments
  // The largest moment (N·mm) the joint bears about the world direction `m`
  // (its length does not matter); never below 0.01.  Error 129 without a
  // block for the joint.
  double getMaximumMoment(const Joint& joint, const Vector3d& m);
  // The same; `result` receives its derivative by every degree of freedom
  // of `directionDerivatives` (dm/dq) and of the joint's own posture
  // degrees of freedom.
  double getMaximumMoment(const Joint& joint, const Vector3d& m,
                          const DOFVectorMap& directionDerivatives, DOFValueMap& result);
  // The largest moment of the joint's data times the scale factor.
  double getMaxMaxMoment(const Joint& joint) const;
  // `grid` becomes `rows` rows of `columns` maximum moments over directions
  // on the sphere (row: azimuth 0 to 2π, column: elevation -π/2 to π/2),
  // each capped at getMaxMaxMoment; a single row or column lies at angle 0.
  void getMaxMomentsOverGrid(const Joint& joint, int rows, int columns,
                             std::vector<std::vector<double>>& grid);

  // ------------------------------------------------ weight and receding moments
  // The moment about the joint of the weight of every body part beyond it.
  Vector3d getForceBasedMoment(const Joint& joint) const;
  DOFVectorMap getForceBasedMomentDerivatives(const Joint& joint, const DOFSet& dofs) const;
  // The moment (0, 0, -9.81·mass) × lever of one mass.
  static Vector3d weightMoment(double mass, const Vector3d& lever);
  // Keeps (true) or forgets and stops keeping (false) the centres of
  // gravity beyond each joint; off by default.
  void holdStructure(bool on);
  bool isStructureHeld() const { return structureHeld; }
  // The receding moment of the joint in world coordinates.
  Vector3d getRecedingMoment(const Joint& joint, bool useIndividualScaleFactors) const;
  // The same with derivatives: the entries of `derivatives` present before
  // the call and those of the joint's input degrees of freedom receive the
  // derivative of the moment (null: none).
  void getRecedingMoment(const Joint& joint, Vector3d& moment, DOFVectorMap* derivatives,
                         bool useIndividualScaleFactors) const;

  // ---------------------------------------------------------- maximum force
  // The largest force along `direction` at `point` that the joints from
  // `joint` to the point hold (passive), the part of it their degrees of
  // freedom can produce (active), the difference of the two force vectors
  // and per joint the load moment and the maximum moment about it.  The
  // posture is left as it was, also on failure.
  void computeMaxForce(const Joint& joint, const BodyPoint& point, const Vector3d& direction,
                       double& maxPassiveForce, double& maxActiveForce, Vector3d& difference,
                       std::list<PerJointMoments>& rows);

  // ------------------------------------------------------------ parse cache
  // The tokens of the three files are kept by path until
  // NumericalParamFile::resetCache (a file changed on disk in between is
  // read again); switched off, every analysis reads the files again (the
  // results are the same).  On by default.
  static void setParseCacheEnabled(bool on);
  static bool isParseCacheEnabled();
  // How many strength files were read from disk in the process.
  static long getFileReadCount();

  // The strength age group ("18-25", "55-65", "over65") of a typology age
  // group "a-b" (whole years): the group nearest to the middle of a..b, the
  // younger one on a tie; empty for a text of another form, a > b, or a
  // middle below 18 (the strength data hold no children).
  static std::string strengthAgeGroup(const std::string& ageGroup);

  // ------------------------------------------------------------------ access
  double getScaleFactor() const { return scaleFactor; }
  // Whether the moments are scaled by the body's weight times stature (the
  // file of the manikin's sex and age group was read).
  bool isScaledByBodySize() const { return scaledByBodySize; }
  const MaxMomentDescr* findMaxMoments(const Joint& joint) const;
  std::vector<const RecMomentDescr*> findRecMoments(const Joint& joint) const;
  // How often a maximum-moment interpolation was evaluated.
  long getInterpolationCount() const { return interpolationCount; }

  // The angle of the joint's degree of freedom for axis 0, 1, 2 (x, y, z),
  // 0 without one; error 70 for another axis.
  double getJointAngle(const Joint& joint, int axis) const;
  const DegreeOfFreedom& getJointDOF(const Joint& joint, int axis) const;

  // The four limit functions (exposed for their closed forms).
  static double maxMomentFromLimitsYZX(const double* v, const int* index, const Vector3d& u,
                                       double* dU, double* dV);
  static double maxMomentFromLimitsYZ(const double* v, const int* index, const Vector3d& u,
                                      double* dU, double* dV);
  static double maxMomentFromLimitsXY(const double* v, const int* index, const Vector3d& u,
                                      double* dU, double* dV);
  static double maxMomentFromLimitsY(const double* v, const int* index, const Vector3d& u,
                                     double* dU, double* dV);

 private:
  // Joints ordered by their creation number, not by address.
  using JointOrder = NSModelFoundation::ByOwnerSerial;
  class Tokens;

  void init();
  void readMaxMoments();
  void initMaxMomInterpolForJoint(Tokens& in);
  void readMaxMomInterpolData(Tokens& in, MaxMomentDescr& descr, int samples);
  void readMirroredMaxMoments(Tokens& in, MaxMomentDescr& descr);
  void readPermInfoEntry(Tokens& in);
  void readRecMoments();
  void readRecMomentDescr(Tokens& in);
  void initScaleFactor();
  // "MaxMoments_<gender>_<strength age group>" of the manikin, empty when its
  // gender or age group has none.
  std::string groupMaxMomentsFile() const;
  // Body weight (N) times stature (m) of the manikin; error 70 when either
  // cannot be had.
  double bodyWeightTimesStature() const;
  const Joint& lookUpJoint(const std::string& name) const;

  double getMaximumMomentInternal(const Joint& joint, const Vector3d& m,
                                  const DOFVectorMap* directionDerivatives, DOFValueMap* result);
  Vector3d calcMomentDirInSleeveCoords(const MaxMomentDescr& own, const Vector3d& m,
                                       const DOFVectorMap* directionDerivatives, double angle,
                                       const double* angleDerivatives,
                                       std::map<DegreeOfFreedom, Vector3d>* out) const;

  double findMaxForce(const Joint& joint, const Point3d& position, const Vector3d& u,
                      double& force);
  double getMomentRatio(const Joint& joint, const Vector3d& outside, Vector3d& total,
                        double& maxMoment);
  std::vector<Vector3d> getDOFDirections(const Joint& joint, const BodyPoint& point);
  static Vector3d getActiveForce(const Vector3d& s, const std::vector<Vector3d>& directions,
                                 const Vector3d& lever);

  std::map<const Joint*, MaxMomentDescr, JointOrder> maxMoments;
  std::multimap<const Joint*, RecMomentDescr, JointOrder> recMoments;
  MatrixPtr derivativeWork;
  double scaleFactor = 1.0;
  bool scaledByBodySize = false;
  KorvelManikin& manikin;
  int verbosity;
  std::map<int, char> axisLetters;
  long interpolationCount = 0;
  // The centres of gravity beyond each joint, in the manikin's order, while
  // the structure is held; the lists are drawn from all of the manikin's
  // centres of gravity, gathered by one pass over his points.
  using COGList = std::vector<const NSCommonCode::BodyPartCOG*>;
  const COGList& cogsBeyond(const Joint& joint) const;
  bool structureHeld = false;
  mutable std::map<const Joint*, COGList, JointOrder> cogCache;
  mutable COGList allCogs;
  mutable bool allCogsGathered = false;
};

}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_COMMON_CODE_ERGONOMICS_FORCE_ANALYSIS_H
