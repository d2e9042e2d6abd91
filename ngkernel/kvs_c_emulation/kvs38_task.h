// Task data sets of version 3.8 ("RES", binary records): the restrictions
// of a manikin (targets, tangential targets, limit surfaces, grasps, stiff
// joints and pelvis, fixed points, balance, directions, extended grasps and
// torso angles) and its pre-adjustment point.  Restrictions created before
// a record fails stay on the manikin.
#ifndef KORVEL_NGKERNEL_KVS_C_EMULATION_KVS38_TASK_H
#define KORVEL_NGKERNEL_KVS_C_EMULATION_KVS38_TASK_H

#include <istream>
#include <map>
#include <string>
#include <vector>

#include "ngkernel/interface/analyses.h"
#include "ngkernel/interface/restrictions.h"
#include "ngkernel/kvs_c_emulation/kvs38_base.h"

namespace NSKorvel {
namespace NSInterface {
class Manikin;
}
}  // namespace NSKorvel

class Kvs38Task : public Kvs38Base {
 public:
  using Manikin = NSKorvel::NSInterface::Manikin;
  using Targets = std::vector<NSKorvel::NSInterface::ITargetRestriction>;

  Kvs38Task();

  // The whole file; the stream should throw on failures (a short record).
  // InterfaceException 90060 for an unknown header, a wrong length marker
  // or a body-part record under the short-name header; 90070 for an
  // unknown hand, grasp or axis code, or a third active balance entry;
  // the kernel's codes when a restriction cannot be created.
  void readFile(Manikin& manikin, std::istream& in);

  // Record 1; sets the five name lengths.  Returns whether the
  // pre-adjustment point record follows.
  bool readHeader(std::istream& in);
  void skipDoubleRecord(std::istream& in) const;
  void readPreAdjustmentPoint(std::istream& in, Manikin& manikin, bool present) const;
  // One entry record; true at the end of the file.
  bool readRestrictionHeader(std::istream& in, int& type, bool& active) const;

  void readTargetRestriction(std::istream& in, Manikin& manikin, bool active, int type,
                             Targets& targets) const;
  void readTangentialRestriction(std::istream& in, bool active, Targets& targets) const;
  void readLimitSurfaceRestriction(std::istream& in, Manikin& manikin, bool active, int type) const;
  void readGraspRestriction(std::istream& in, Manikin& manikin, bool active) const;
  void readStiffJointRestriction(std::istream& in, Manikin& manikin, bool active) const;
  void readFixedPointRestriction(std::istream& in, Manikin& manikin, bool active) const;
  void readBalanceRestriction(bool active, int ordinal, int& foot_sum) const;
  void readDirectionRestriction(std::istream& in, Manikin& manikin, bool active) const;
  // An extended grasp: a dimension record and a data record.  Dimensions
  // beyond the limits (or negative) skip the data record; inconsistent
  // data drop the entry; a parameter list that does not match the grasp
  // type's definition deletes the created restriction again.  Reading goes
  // on in these cases.
  void readExtendedGraspRestriction(std::istream& in, Manikin& manikin, bool active) const;
  void readTorsoAngleRestriction(std::istream& in, Manikin& manikin, bool active) const;
  // Skips the data record of an unknown type (a line on standard output).
  // 90060 for a negative length; a length beyond the file is a stream
  // failure.
  void skipRestriction(std::istream& in, int type) const;

  NSKorvel::NSInterface::IHandPosture::HandType mapHandType(int code) const;
  NSKorvel::NSInterface::IHandPosture::GraspType mapGraspType(const std::string& keyword) const;
  NSKorvel::NSInterface::IDirectionRestriction::AxisType mapAxisType(int code) const;
  NSKorvel::NSInterface::IBalanceRestriction::FootType getFootType(int foot_sum) const;

  std::string mapExtGripMode(long code) const;
  NSKorvel::NSInterface::IExtendedGraspRestriction::HandType mapExtHandType(long code) const;
  NSKorvel::NSInterface::IExtendedGraspRestriction::ParameterType mapExtParameterType(
      long code) const;
  std::string mapExtParameterInfo(long code) const;

 private:
  std::string readName(std::istream& in, int width) const;
  // Reads a record's length marker and its payload of that length.
  void skipRecord(std::istream& in) const;

  std::map<int, NSKorvel::NSInterface::IHandPosture::HandType> hand_types_;
  std::map<std::string, NSKorvel::NSInterface::IHandPosture::GraspType> grasp_types_;
  std::map<int, NSKorvel::NSInterface::IDirectionRestriction::AxisType> axis_types_;
  int geomNameLength = 0;
  int pointNameLength = 0;
  int bodyPartNameLength = 0;
  int objectNameLength = 0;
  int graspNameLength = 0;
};

#endif  // KORVEL_NGKERNEL_KVS_C_EMULATION_KVS38_TASK_H
