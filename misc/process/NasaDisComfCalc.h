// The NASA discomfort assessment of one manikin's current posture: for every
// joint of the chosen body regions the value of the chosen analysis
// (discomfort, posture, resistance, deviation from the NASA neutral
// posture, torque or normal force), with supported body parts and carried
// loads.  The manikin's posture is the same after a calculation as before.
//
// Failures are thrown: NasaError for the kernel and the data tables,
// ProcessError 5 for values outside an enumeration, 3 for memory.  The
// object keeps a cache of the kernel's answers (registered under its
// address, so it is neither copied nor moved).  One thread.
#ifndef KORVEL_MISC_PROCESS_NASADISCOMFCALC_H
#define KORVEL_MISC_PROCESS_NASADISCOMFCALC_H

#include <istream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/baseutils.h"
#include "misc/process/NasaDisComfParam.h"
#include "misc/process/NasaDisComfResult.h"

class NasaDisComfCalcCache;
struct t3DDof;

class NasaDisComfCalc {
 public:
  using NameTable = std::map<std::string, std::vector<double>>;

  NasaDisComfCalc(long manId, const NasaDisComfParam& param);
  ~NasaDisComfCalc();
  NasaDisComfCalc(const NasaDisComfCalc&) = delete;
  NasaDisComfCalc& operator=(const NasaDisComfCalc&) = delete;

  // Creates and registers the cache / unregisters and destroys it.
  void init();
  void deinit();

  // One value per joint of the parameters' regions, in region order.
  NasaDisComfResult calcResult() const;
  // 1 for the fractions; (m + L) 9.81 0.00014 H for torque; (m + L) 9.81
  // for the forces (m body mass, L sum of loads in kg, H body height mm).
  double calcMaxValue() const;

  // Bit 0 forgets what depends on the manikin and the parameters, bit 1
  // the weights and centres of gravity of the posture.
  void clearCache(int flags) const;

  // Reads a table of a name and `count` numbers per row from the stream
  // into `table` ('#' starts a comment where a name is expected; a later
  // row of a name replaces the earlier one).  NasaError 301, the table
  // emptied, when a number cannot be read; a number that ends exactly at
  // the end of the input counts as unreadable.
  static void getJointValues(std::istream& in, int count, NameTable& table);
  // The same from a file; NasaError 300 when it cannot be opened.
  static void getJointValues(const std::string& file, int count, NameTable& table);
  // <KORVEL_RT>/nasa/<file>; ProcessError 4 when KORVEL_RT is not set.
  static std::string getRuntimeFile(const std::string& file);
  // Forgets the process's tables (the next calculation reads the files).
  static void resetTables();

  // How many element masses and centres this process asked the kernel for.
  static long getKernelMassCalls();

 private:
  friend class NasaDisComfCalcTest;

  enum DofIndex { TORSION_ANGLE = 0, FIRST_SPACE_ANGLE = 1, SECOND_SPACE_ANGLE = 2 };
  enum Shoulder { NO_SHOULDER = 0, RIGHT_SHOULDER = 1, LEFT_SHOULDER = 2 };
  using ElemList = std::vector<std::string>;
  using FactorList = std::vector<double>;
  using ExtLoad = std::pair<double, std::string>;

  NasaDisComfCalcCache& cache() const;

  // Element lists and joints.
  bool isSpecialElem(const std::string& element) const;
  ElemList getChainElems(const tNameList& names) const;
  ElemList getChainElems(const std::string& from, const std::string& to) const;
  ElemList getChainElems(const std::string& element, bool keep) const;
  ElemList getAllElems() const;
  void addUpperBody(ElemList& list) const;
  void addLeftLeg(ElemList& list) const;
  void addRightLeg(ElemList& list) const;
  void addPelvis(ElemList& list) const;
  long getStartJoint(const std::string& element) const;
  std::vector<long> getAnalysisJoints(const ElemList& elements) const;
  std::vector<long> getAnalysisJoints(const std::string& from, const std::string& to) const;
  std::vector<long> getAnalysisJoints(const std::string& element, bool keep) const;
  std::vector<long> getAnalysisJoints(tNasaDiscomfBodyRegion region) const;
  std::vector<long> getAllJoints() const;

  // Supports, weights, loads.
  bool isSupported(long joint) const;
  double getSuppFactor(const std::string& element) const;
  FactorList getSuppFactors(const ElemList& elements) const;
  double getBodyPartWeight(const std::string& element) const;
  FactorList getBodyPartWeights(const ElemList& elements) const;
  t3DVector getBodyPartCoG(const std::string& element) const;
  std::vector<t3DVector> getBodyPartCoG(const ElemList& elements) const;
  std::string getForcePoint(const std::string& element) const;
  ExtLoad getExternalWeight(const std::string& element) const;
  std::vector<ExtLoad> getExternalWeights(const ElemList& elements) const;
  t3DVector getCoords(long joint) const;
  t3DVector getCoords(const std::string& bodyPoint) const;
  t3DVector getStartCoords(long joint) const { return getCoords(joint); }

  // Outside elements of a joint (appended) with their element factors.
  void calcOutsideElems(long joint, ElemList& elements, FactorList& factors) const;
  void calcOutsideElemsStd(long joint, ElemList& elements, FactorList& factors) const;
  void calcOutsideElemsLeft(long joint, ElemList& elements, FactorList& factors) const;
  void calcOutsideElemsRight(long joint, ElemList& elements, FactorList& factors) const;
  void calcOutsideElemsBoth(long joint, ElemList& elements, FactorList& factors) const;
  void calcOutsideElemsStanding(long joint, const std::string& foot, const std::string& freeLeg,
                                ElemList& elements, FactorList& factors) const;
  static void setElemFactors(const ElemList& elements, FactorList& factors, double value);

  double calcChainWeight(const ElemList& elements, const FactorList& factors) const;
  static double calcChainWeight(const FactorList& elemFactors, const FactorList& suppFactors,
                                const FactorList& weights, const std::vector<ExtLoad>& loads);
  t3DVector calcRelativeChainCoG(long joint, const ElemList& elements,
                                 const FactorList& factors) const;
  t3DVector calcRelativeChainCoG1Elem(long joint, const std::string& element) const;

  // Per-joint values.
  Shoulder isShoulderJoint(long joint) const;
  bool isHipCenter(long joint) const;
  double calcMiddleDoF(long joint, const double interval[2], DofIndex k) const;
  double calcPostureValueDoF(long joint, const t3DAngle angles, const t3DDof& limits,
                             DofIndex k) const;
  double calcPostureValueTorsion(long joint, const t3DAngle angles, const t3DDof& limits) const;
  double calcPostureValueSpace(long joint, const t3DAngle angles, const t3DDof& limits) const;
  static double calcPostureValueSpace(double w1, double w2, double q1, double q2);
  void readAngles(long joint, t3DAngle angles, t3DDof& limits) const;
  double calcPostureValue(long joint) const;
  double calcResistanceValue(long joint) const;
  double calcNasaValue(long joint) const;
  double calcDiscomfortValue(long joint) const;
  t3DVector calcTorqueValue(long joint) const;
  static t3DVector calcTorqueValue(const t3DVector& r, double weight);
  t3DVector calcTorqueValueChain(long joint, const ElemList& elements, const FactorList& factors,
                                 double weight) const;
  t3DVector calcTorqueValue1Elem(long joint, const std::string& element, double weight) const;
  t3DVector calcNormalForceValue(long joint) const;

  // Tables and the neutral posture.
  void getDiscomfortFactors() const;
  void getDiscomfortFactors(long joint, double& f1, double& f2, double& f3) const;
  void getMaxPosture() const;
  void getMaxPosture(long joint, double& t, double& w1, double& w2) const;
  static std::string getNasaFilename(long sex);
  void getNasaJointAngle(long joint, t3DAngle angles) const;
  void saveRestorePosture(bool save) const;

  static double roundPercentValue(double x);
  static double roundValue(double x, double f);

  long manId_;
  NasaDisComfParam param_;
};

#endif  // KORVEL_MISC_PROCESS_NASADISCOMFCALC_H
