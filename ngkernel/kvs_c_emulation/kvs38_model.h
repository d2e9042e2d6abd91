// The tables of the version-3.8 legacy model: which body parts and skin
// slices a legacy data set lists, in which order and with how many values.
// Data sets of that format carry no names, so the readers take order and
// counts from here.  The tables are built on first use for each
// combination of the flags they depend on and kept until the process ends
// (one thread only, like the whole kernel).
#ifndef KORVEL_NGKERNEL_KVS_C_EMULATION_KVS38_MODEL_H
#define KORVEL_NGKERNEL_KVS_C_EMULATION_KVS38_MODEL_H

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ngkernel/kvs_c_emulation/kvs38_base.h"

class Kvs38Model {
 public:
  using NameList = std::vector<std::string>;
  using CountMap = std::map<std::string, int>;
  using FlagMap = std::map<std::string, bool>;
  using SliceSetMap = std::map<std::string, std::set<int>>;
  using MonthMap = std::map<int, double>;

  static Kvs38Model& getInstance();

  // Every accessor that depends on a flag group checks it first
  // (InterfaceException 90070 when the group has no flag set).
  //
  // The 12 compound names in the legacy order ("BECKEN" first).
  const NameList& getCompoundBodyParts();
  // The body parts of the compounds in order: 38 with simple hands, 56
  // with detailed hands.  Hand model.
  const NameList& getBodyParts(const Kvs38ModFlag& flags);
  // Compound → number of body parts / of length parameters.  Hand model.
  const CountMap& getCompoundBodyPartNumBodyParts(const Kvs38ModFlag& flags);
  const CountMap& getCompoundBodyPartNumLengthParams(const Kvs38ModFlag& flags);
  // Body part → joint degrees of freedom of a legacy posture / length
  // parameters of the length file.  Hand model.
  const CountMap& getBodyPartNumDegreesOfFreedom(const Kvs38ModFlag& flags);
  const CountMap& getBodyPartNumLengthParams(const Kvs38ModFlag& flags);
  // Body part → number of its first skin slice in the kernel (0 or 1).
  // Hand and shoe model.
  const CountMap& getBodyPartFirstSkinSlice(const Kvs38ModFlag& flags);
  // Body part → whether its slice 1 lies at the joint.  Hand model.
  const FlagMap& getBodyPartSkinSlice1AtJoint(const Kvs38ModFlag& flags);
  // Body part → skin slices of the circumference file.  Gender, hand and
  // shoe model.
  const CountMap& getBodyPartNumSkinSlices(const Kvs38ModFlag& flags);
  // Body part → 1-based numbers of its non-planar slices (no entry: all
  // planar).  Gender, hand and shoe model.
  const SliceSetMap& getBodyPartNonPlanarSkinSlices(const Kvs38ModFlag& flags);

  // Child tables by age in months: body height (column by shoe model),
  // waist circumference, sitting height.
  const MonthMap& getChildBodyHeights(const Kvs38ModFlag& flags);
  const MonthMap& getChildWaistCircumferences();
  const MonthMap& getChildSittingHeights();
  // The length factors of the finger chains ZG, MG, RG, KG from FG.
  const std::vector<double>& getFingerLengthFactors();

  // The 30 finger segments ZG, MG, RG, KG, FG of both sides (not DG).
  bool isFingerBodyPart(const std::string& name);
  // "SEH" only.
  bool isLineOfSightBodyPart(const std::string& name) const;
  // FG<k><side> → ZG<k><side>, MG<k><side>, RG<k><side>, KG<k><side>;
  // empty for every other name.
  NameList get5FingerBodyParts(const std::string& name) const;
  // True unless the slice number is among the body part's non-planar
  // slices for the flags.
  bool isPlanarSkinSlice(const std::string& body_part, int slice, const Kvs38ModFlag& flags);

 private:
  Kvs38Model() = default;
  NameList get5FingerBodyParts(int segment, bool right) const;

  void fillCompoundBodyParts();
  void fillBodyParts(bool detailed);
  void fillCompoundBodyPartNumBodyParts(bool detailed);
  void fillCompoundBodyPartNumLengthParams(bool detailed);
  void fillBodyPartNumDegreesOfFreedom(bool detailed);
  void fillBodyPartNumLengthParams(bool detailed);
  void fillBodyPartFirstSkinSlice(bool detailed, bool shoes);
  void fillBodyPartSkinSlice1AtJoint(bool detailed);
  void fillBodyPartNumSkinSlices(bool woman, bool detailed, bool shoes);
  void fillBodyPartNonPlanarSkinSlices(bool woman, bool detailed, bool shoes);
  void fillFingerBodyParts();
  void fillChildBodyHeights(bool shoes);
  void fillChildWaistCircumferences();
  void fillChildSittingHeights();
  void fillFingerLengthFactors();

  NameList compounds_;
  std::map<int, NameList> body_parts_;
  std::map<int, CountMap> compound_parts_, compound_lengths_, dofs_, lengths_, first_slice_,
      num_slices_;
  std::map<int, FlagMap> slice1_at_joint_;
  std::map<int, SliceSetMap> non_planar_;
  std::set<std::string> fingers_;
  std::map<int, MonthMap> child_heights_;
  MonthMap child_waists_, child_sitting_;
  std::vector<double> finger_factors_;
};

#endif  // KORVEL_NGKERNEL_KVS_C_EMULATION_KVS38_MODEL_H
