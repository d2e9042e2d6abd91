// The conversions between the constants of the flat interface and the
// enumerations of the object interface, and the names of the constants.
// Every conversion is a lookup in a table built once; a value without pair
// raises InterfaceException 90070 (which the call frame reports as
// KVSERR_UNSPECIFIED_ERROR).
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_ENUM_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_ENUM_H

#include <map>
#include <string>

#include "base/vector.h"
#include "ngkernel/flat_interface/kvs_types.h"
#include "ngkernel/interface/analyses.h"
#include "ngkernel/interface/body_points.h"
#include "ngkernel/interface/geometry_values.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/restrictions.h"

class KvsEnum {
 public:
  using Restr = NSKorvel::NSInterface::IRestriction;
  using Man = NSKorvel::NSInterface::Manikin;

  static const KvsEnum& getInstance();

  tRestrictionState mapRestrictionState(Restr::State state) const;
  Restr::State mapRestrictionState(long state) const;
  tMoveDiagnostic mapMoveDiagnostic(NSKorvel::NSInterface::IPosturePrediction::Result r) const;
  tGripMode mapGraspType(NSKorvel::NSInterface::IHandPosture::GraspType type) const;
  NSKorvel::NSInterface::IHandPosture::GraspType mapGraspType(long mode) const;
  NSKorvel::NSInterface::IHandPosture::HandType mapHandType(long hand) const;
  NSKorvel::NSInterface::IExtendedGraspRestriction::HandType mapExtHandType(long hand) const;
  tFootType mapFootType(NSKorvel::NSInterface::IBalanceRestriction::FootType foot) const;
  NSKorvel::NSInterface::IBalanceRestriction::FootType mapFootType(long foot) const;
  tElementAxis mapAxisType(NSKorvel::NSInterface::IDirectionRestriction::AxisType axis) const;
  NSKorvel::NSInterface::IDirectionRestriction::AxisType mapAxisType(long axis) const;
  tSkinPtState mapSkinPointState(NSKorvel::NSInterface::IBodyPoint::Activity activity) const;
  NSKorvel::NSInterface::IBodyPoint::Activity mapSkinPointState(long state) const;
  // Object value to constant: a value without pair gives the family's
  // unknown constant and never raises.
  tTypologyHeight mapTypologyHeight(Man::TypologyHeight height) const;
  Man::TypologyHeight mapTypologyHeight(long height) const;
  tTypologyCorpulence mapTypologyCorpulence(Man::TypologyCorpulence corpulence) const;
  Man::TypologyCorpulence mapTypologyCorpulence(long corpulence) const;
  tTypologyProportion mapTypologyProportion(Man::TypologyProportion proportion) const;
  Man::TypologyProportion mapTypologyProportion(long proportion) const;
  tAxisOfRotation mapRotationAxis(NSKorvel::NSInterface::IInnerModel::AxisType axis) const;
  NSKorvel::NSInterface::IInnerModel::AxisType mapRotationAxis(long axis) const;
  long mapForceCouplingType(
      NSKorvel::NSInterface::IForceCouplingDefinition::ForceCouplingType type) const;
  NSKorvel::NSInterface::IForceCouplingDefinition::ForceCouplingType mapForceCouplingType(
      long type) const;
  long mapForceDirectionType(
      NSKorvel::NSInterface::IForceCouplingDefinition::ForceDirectionType type) const;
  NSKorvel::NSInterface::IForceCouplingDefinition::ForceDirectionType mapForceDirectionType(
      long type) const;
  long mapOrientationType(
      NSKorvel::NSInterface::ILimitSurfaceRestriction::OrientationType type) const;
  NSKorvel::NSInterface::ILimitSurfaceRestriction::OrientationType mapOrientationType(
      long type) const;
  long mapExtParameterType(
      NSKorvel::NSInterface::IExtendedGraspRestriction::ParameterType type) const;
  NSKorvel::NSInterface::IExtendedGraspRestriction::ParameterType mapExtParameterType(
      long type) const;

  // Extended grips: grasp-type name <-> constant (25001 ...), parameter
  // name <-> parameter text (1 ... 20), and the flag of a parameter.
  long mapExtGripMode(const std::string& name) const;
  std::string mapExtGripMode(long mode) const;
  long mapExtParameterInfo(const std::string& name) const;
  std::string mapExtParameterInfo(long text) const;
  long mapExtParameterFlag(long mode, long text) const;

  // The constant's name, or its decimal text.  The text stays valid and
  // unchanged for the life of the process.
  const std::string& getParamString(long constant) const;
  const std::map<long, std::string>& paramNameMap() const { return names_; }

  // Whether the value is a named constant of the family `prefix`
  // ("NATION_"); the C enumeration of a family may only take those.
  bool isConstantOf(long value, const std::string& prefix) const;

  static Vector3d mapVector(const double xyz[3]) { return Vector3d(xyz[0], xyz[1], xyz[2]); }
  static Vector3d mapVector(const t3DPoint& p) { return Vector3d(p.x, p.y, p.z); }

  // Forwarded to the object interface's name tables.  A number outside the
  // family raises 90070 before it is taken as a value of the C type.
  static std::string mapGender(long sex);
  static tSex mapGender(const std::string& name);
  static std::string mapPostureModel(long model);
  static tPostureModel mapPostureModel(const std::string& name);
  static std::string mapSeatType(long seat);
  static tSeatType mapSeatType(const std::string& name);
  static std::string mapFlexibility(long flexibility);
  static tFlexibility mapFlexibility(const std::string& name);

 private:
  using Map = std::map<long, long>;
  struct Pair {
    Map forward;  // object value -> constant
    Map reverse;  // constant -> object value
  };
  KvsEnum();
  static Pair makePair(std::initializer_list<std::pair<const long, long>> pairs);
  static long look(const Map& map, long key);

  Pair restriction_state_, grasp_type_, hand_type_, foot_type_, axis_type_, skin_point_state_,
      height_, corpulence_, proportion_, rotation_axis_, force_coupling_, force_direction_,
      orientation_, parameter_type_;
  Map move_diagnostic_;
  std::map<std::string, long> ext_grip_by_name_, ext_param_by_name_;
  std::map<long, std::string> ext_grip_names_, ext_param_names_;
  std::map<long, long> param_flags_;
  std::map<long, std::string> names_;
  mutable std::map<long, std::string> number_texts_;
};

#endif  // KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_ENUM_H
