// The REFA load limit of a lifting task for one person: a reference force
// looked up by start and end height and depth, reduced by person and work
// factors.  Six tables of the run-time directory "refa", read once each.
#ifndef KORVEL_MISC_PROCESS_REFALIFTCALC_H
#define KORVEL_MISC_PROCESS_REFALIFTCALC_H

#include <istream>
#include <string>
#include <vector>

#include "misc/process/RefaLiftParam.h"
#include "misc/process/refakernel.h"

class RefaLiftCalc {
 public:
  RefaLiftCalc(const RefaLiftParam& param, const tRefaManData& manData)
      : param(param), manData(manData) {}
  ~RefaLiftCalc() = default;
  RefaLiftCalc(const RefaLiftCalc&) = delete;
  RefaLiftCalc& operator=(const RefaLiftCalc&) = delete;

  tRefaLiftResult calcResult() const;

  static double getMaxDepth() { return 810.0; }
  static double getMaxDepthCM() { return 81.0; }
  static double getSmallManikinLimit() { return 1650.0; }
  static double getPeriodLimit() { return 480.0; }
  static double getBentPostureLimit() { return 700.0; }
  static double getBentPostureLimitCM() { return 70.0; }

  // Class of x among ascending boundaries b: 0 below b[0]; i with
  // b[i-1] <= x < b[i]; n at or above the last.
  static int getIntervalIndexRightOpen(const std::vector<double>& b, double x);
  // 0 at most b[0]; i with b[i-1] < x <= b[i]; n above the last.
  static int getIntervalIndexLeftOpen(const std::vector<double>& b, double x);
  static std::string getRuntimeFileName(const std::string& name);

  // `rows` rows of `perRow` values from `in`, then only white space:
  // RefaError 129 (too few, not a number) or 133 (more).
  static void importValues(std::istream& in, std::vector<std::vector<double>>& table, int rows,
                           int perRow);
  static void importValues(std::istream& in, std::vector<std::vector<int>>& table, int rows,
                           int perRow);
  static void importValues(std::istream& in, std::vector<double>& table, int count);
  // Forgets the loaded tables (tests, fuzzing).
  static void resetTables();

 private:
  friend class RefaLiftCalcTest;
  double calcForce(double d1, double h1, double d2, double h2, double bodyHeight) const;
  static double calcFactorFrequency(double frequency, double period);
  static double calcFactorTorsoWeight(double h1, double h2, double rate);
  double calcMaxForce(double d1, double h1, double d2, double h2, tRefaBentState& bent,
                      double& force) const;
  double calcLoadLimit(double d1, double h1, double d2, double h2, tRefaBentState& bent,
                       double& force, double& maxForce) const;
  void calcParameter(int& count, double& loadLimit, double& force, double& maxForce,
                     tRefaBentState& bent, double a, double b, double c, double d, double e,
                     double f) const;
  double calcFactorGenderAge() const;
  double calcFactorTraining() const;
  double calcFactorTwoPersons() const;
  double calcFactorOneHand() const;
  double calcFactorExtraWork() const;
  static double calcFactorBentPosture(double h1, double h2, tRefaBentState& bent);
  static bool checkEOF(std::istream& in);

  RefaLiftParam param;
  tRefaManData manData;
};

#endif  // KORVEL_MISC_PROCESS_REFALIFTCALC_H
