// What one NASA calculation keeps between joints: the manikin's sex, its
// table factors keyed by joint, the neutral angles, the supported joints,
// support factors, loads, force points, special joints, and the element
// weights and centres of gravity of the current posture.
#ifndef KORVEL_MISC_PROCESS_NASADISCOMFCALCCACHE_H
#define KORVEL_MISC_PROCESS_NASADISCOMFCALCCACHE_H

#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/baseutils.h"

class NasaDisComfCalcCache {
 public:
  using NameTable = std::map<std::string, std::vector<double>>;

  explicit NasaDisComfCalcCache(long manId);

  long manId() const { return manId_; }
  // The manikin's sex (GENDER_), read once; NasaError 104 when the kernel
  // refuses (the next request asks again).
  long gender();
  // The start joint of the pelvis, the right and the left shoulder joint,
  // looked up once; NasaError 103 on failure.
  long hipCenter();
  long rightShoulder();
  long leftShoulder();

  // Copies every entry whose name the manikin maps to a joint; other names
  // are skipped.
  void discomfFact(const NameTable& table);
  void maxPosture(const NameTable& table);
  // False (outputs untouched) when the joint has no entry.
  bool discomfFact(long joint, double& f1, double& f2, double& f3) const;
  bool maxPosture(long joint, double& t, double& w1, double& w2) const;

  void addNasaPosture(long joint, const t3DAngle angles);
  bool getNasaPosture(long joint, t3DAngle angles) const;

  void addSuppUpperBody(long joint) { suppUpperBody_.insert(joint); }
  void addSuppLeftArm(long joint) { suppLeftArm_.insert(joint); }
  void addSuppRightArm(long joint) { suppRightArm_.insert(joint); }
  void addSuppLeftLeg(long joint) { suppLeftLeg_.insert(joint); }
  void addSuppRightLeg(long joint) { suppRightLeg_.insert(joint); }
  bool isSuppUpperBody(long joint) const { return suppUpperBody_.count(joint) != 0; }
  bool isSuppLeftArm(long joint) const { return suppLeftArm_.count(joint) != 0; }
  bool isSuppRightArm(long joint) const { return suppRightArm_.count(joint) != 0; }
  bool isSuppLeftLeg(long joint) const { return suppLeftLeg_.count(joint) != 0; }
  bool isSuppRightLeg(long joint) const { return suppRightLeg_.count(joint) != 0; }

  void setSuppFactor(const std::string& element, double factor) { suppFactors_[element] = factor; }
  bool getSuppFactor(const std::string& element, double& factor) const;
  void setWeight(const std::string& element, double weight) { weights_[element] = weight; }
  bool getWeight(const std::string& element, double& weight) const;
  void setForcePoint(const std::string& element, const std::string& point) {
    forcePoints_[element] = point;
  }
  bool getForcePoint(const std::string& element, std::string& point) const;
  void setCoG(const std::string& element, const t3DVector& cog) { cogs_[element] = cog; }
  bool getCoG(const std::string& element, t3DVector& cog) const;
  void setExtLoad(const std::string& element, const std::pair<double, std::string>& load) {
    extLoads_[element] = load;
  }
  bool getExtLoad(const std::string& element, std::pair<double, std::string>& load) const;

  bool isDiscomfFactEmpty() const { return discomfFact_.empty(); }
  bool isMaxPostureEmpty() const { return maxPosture_.empty(); }
  bool isNasaPostureEmpty() const { return nasaPosture_.empty(); }
  bool isSuppUpperBodyEmpty() const { return suppUpperBody_.empty(); }
  bool isSuppLeftArmEmpty() const { return suppLeftArm_.empty(); }
  bool isSuppRightArmEmpty() const { return suppRightArm_.empty(); }
  bool isSuppLeftLegEmpty() const { return suppLeftLeg_.empty(); }
  bool isSuppRightLegEmpty() const { return suppRightLeg_.empty(); }
  bool isForcePointsEmpty() const { return forcePoints_.empty(); }
  bool isExtLoadsEmpty() const { return extLoads_.empty(); }

  // Forgets the weights and centres of gravity (they follow the posture).
  void clearPosture();
  // Forgets what depends on the manikin and the parameters; force points,
  // weights and centres stay.
  void clearManikin();

 private:
  long lookupJoint(const std::string& name);

  long manId_;
  long gender_;
  std::map<long, std::vector<double>> discomfFact_;
  std::map<long, std::vector<double>> maxPosture_;
  std::map<long, std::array<double, 3>> nasaPosture_;
  std::set<long> suppUpperBody_, suppLeftArm_, suppRightArm_, suppLeftLeg_, suppRightLeg_;
  std::map<std::string, double> suppFactors_;
  std::map<std::string, std::pair<double, std::string>> extLoads_;
  std::map<std::string, std::string> forcePoints_;
  long hipCenter_ = -1, rightShoulder_ = -1, leftShoulder_ = -1;
  std::map<std::string, double> weights_;
  std::map<std::string, t3DVector> cogs_;
};

#endif  // KORVEL_MISC_PROCESS_NASADISCOMFCALCCACHE_H
