#include "ngkernel/flat_interface/kvs_enum.h"

#include <vector>

#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/interface/enum_mapping.h"
#include "ngkernel/interface/if_util.h"

using namespace NSKorvel::NSInterface;

namespace {

[[noreturn]] void noMapping(int line) { kvsRaise("KvsEnum", line, InterfaceException::NO_MAPPING); }

const char* const kExtGripModes[] = {"CARRY_HANDLE",
                                     "PRESS_SWITCH",
                                     "TOGGLE_SWITCH",
                                     "JOYSTICK_SHIFT",
                                     "LEVER_HANDLE",
                                     "MIRROR",
                                     "LENS_HOOD",
                                     "TURN_DIAL",
                                     "RADIAL_DIAL",
                                     "FLIP_SWITCH",
                                     "IGNITION_KEY",
                                     "CRANK",
                                     "STEERING_WHEEL_SURF",
                                     "STEERING_WHEEL_POINT",
                                     "BLINK_LEVER",
                                     "PUSHBUTTON_ROUND",
                                     "PUSHBUTTON_SQUARE",
                                     "PUSHBUTTON_RECT",
                                     "KEYBOARD",
                                     "SLIDER",
                                     "PULL_KNOB",
                                     "DRAWER_HANDLE"};

// Parameter texts of extended grips; 2 and 4 have no name.
const std::pair<long, const char*> kExtParameters[] = {{1, "CONTACT_SURFACE"},
                                                       {3, "DIAMETER"},
                                                       {5, "LENGTH"},
                                                       {6, "ORIENTATION"},
                                                       {7, "GRIP_WIDTH"},
                                                       {8, "KNOB_DIAMETER"},
                                                       {9, "GRIP_DIAMETER"},
                                                       {10, "MIRROR_TOP"},
                                                       {11, "MIRROR_BOTTOM"},
                                                       {12, "LENSHOOD"},
                                                       {13, "CONTACT_SURFACE_THUMB"},
                                                       {14, "CONTACT_SURFACE_FINGER"},
                                                       {15, "CRANK_DIAMETER"},
                                                       {16, "STEERING_WHEEL"},
                                                       {17, "BLINK_LEVER"},
                                                       {18, "KEYBOARD"},
                                                       {19, "GRIP_AXIS"},
                                                       {20, "DIRECTION_OF_MOTION"}};

}  // namespace

KvsEnum::Pair KvsEnum::makePair(std::initializer_list<std::pair<const long, long>> pairs) {
  Pair pair;
  pair.forward = Map(pairs);
  // Walked in ascending object value: a constant reached twice keeps the
  // larger value.
  for (const auto& [object, constant] : pair.forward) pair.reverse[constant] = object;
  return pair;
}

long KvsEnum::look(const Map& map, long key) {
  const auto it = map.find(key);
  if (it == map.end()) noMapping(__LINE__);
  return it->second;
}

const KvsEnum& KvsEnum::getInstance() {
  static const KvsEnum instance;
  return instance;
}

KvsEnum::KvsEnum() {
  skin_point_state_ = makePair({{0, SPS_ACTIVE}, {1, SPS_INACTIVE}});
  height_ = makePair({{0, 20381}, {1, 20382}, {2, 20383}, {3, 20384}, {4, 20385}, {5, 20386}});
  corpulence_ = makePair({{0, 20401}, {1, 20402}, {2, 20403}, {3, 20404}});
  proportion_ = makePair({{0, 20421}, {1, 20422}, {2, 20423}, {3, 20424}});
  rotation_axis_ = makePair({{3, AOR_LOCAL_LONGITUDINAL},
                             {4, AOR_LOCAL_FRONTAL},
                             {5, AOR_LOCAL_TRANSVERSAL},
                             {0, AOR_GLOBAL_X},
                             {1, AOR_GLOBAL_Y},
                             {2, AOR_GLOBAL_Z}});
  restriction_state_ = makePair({{0, RESTR_ACTIVE},
                                 {1, RESTR_INACTIVE},
                                 {2, RESTR_MAN_INCONSISTENT},
                                 {3, RESTR_GEOM_INCONSISTENT},
                                 {4, RESTR_BOTH_INCONSISTENT},
                                 {5, 20446}});
  for (long i = 0; i <= 4; ++i) grasp_type_.forward[i] = 21301 + i;
  for (long i = 5; i <= 23; ++i) grasp_type_.forward[i] = 21311 + (i - 5);
  for (long i = 24; i <= 28; ++i) grasp_type_.forward[i] = 21331 + (i - 24);
  for (const auto& [object, constant] : grasp_type_.forward) grasp_type_.reverse[constant] = object;
  hand_type_ = makePair({{1, HT_RIGHT}, {0, HT_LEFT}});
  foot_type_ = makePair({{0, FT_LEFT_FOOT}, {1, FT_RIGHT_FOOT}, {2, FT_BOTH_FEET}});
  axis_type_ = makePair({{0, EA_TANGENT}, {1, EA_NORMAL}, {2, EA_BINORMAL}});
  for (long i = 0; i < 22; ++i) {
    ext_grip_by_name_[kExtGripModes[i]] = 25001 + i;
    ext_grip_names_[25001 + i] = kExtGripModes[i];
  }
  for (const auto& [text, name] : kExtParameters) {
    ext_param_by_name_[name] = text;
    ext_param_names_[text] = name;
  }
  parameter_type_ = makePair({{0, 0}, {1, 2}, {2, 1}});
  force_coupling_ = makePair({{0, 21780}, {1, 21781}, {2, 21782}});
  force_direction_ = makePair({{1, 21790}, {2, 21791}, {3, 21792}});
  orientation_ = makePair({{0, 0}, {1, 1}, {2, 2}});
  move_diagnostic_ = Map{{0, MD_OK},
                         {1, MD_INTERNAL_ERROR},
                         {2, MD_MAXIMUM_ITERATIONS_REACHED},
                         {3, MD_TASK_NOT_FULFILLED},
                         {4, MD_SELF_PENETRATION}};
  const long flags[21] = {0,  -1, 0,  0,  0, 0,  -1, 0,  0,  0, -1,
                          -1, -1, -1, -1, 0, -1, -1, -1, -1, -1};
  for (long text = 0; text <= 20; ++text) param_flags_[text] = flags[text];

#define KVS_BASE_ERROR(name, value)
#define KVS_BASE_CONST(type, name, value, named) \
  if (named) names_.emplace(value, #name);
#include "base/kvs_base_constants.def"
#define KVS_TYPED_BEGIN(type)
#define KVS_TYPED_END(type)
#define KVS_PLAIN_BEGIN(prefix)
#define KVS_PLAIN_END(prefix)
#define KVS_CONST(name, value, named) \
  if (named) names_.emplace(value, #name);
#include "ngkernel/flat_interface/kvs_constants.def"
  // The nations are named by the nation table.
  std::vector<tNation> nations;
  std::vector<std::string> nation_names;
  IfUtil::getAllNationEnumStrings(nations, nation_names);
  for (std::size_t i = 0; i < nations.size() && i < nation_names.size(); ++i) {
    names_.emplace(nations[i], nation_names[i]);
  }
}

tRestrictionState KvsEnum::mapRestrictionState(Restr::State state) const {
  return static_cast<tRestrictionState>(look(restriction_state_.forward, state));
}
KvsEnum::Restr::State KvsEnum::mapRestrictionState(long state) const {
  return static_cast<Restr::State>(look(restriction_state_.reverse, state));
}
tMoveDiagnostic KvsEnum::mapMoveDiagnostic(IPosturePrediction::Result r) const {
  return static_cast<tMoveDiagnostic>(look(move_diagnostic_, r));
}
tGripMode KvsEnum::mapGraspType(IHandPosture::GraspType type) const {
  return static_cast<tGripMode>(look(grasp_type_.forward, type));
}
IHandPosture::GraspType KvsEnum::mapGraspType(long mode) const {
  return static_cast<IHandPosture::GraspType>(look(grasp_type_.reverse, mode));
}
IHandPosture::HandType KvsEnum::mapHandType(long hand) const {
  return static_cast<IHandPosture::HandType>(look(hand_type_.reverse, hand));
}
IExtendedGraspRestriction::HandType KvsEnum::mapExtHandType(long hand) const {
  return static_cast<IExtendedGraspRestriction::HandType>(look(hand_type_.reverse, hand));
}
tFootType KvsEnum::mapFootType(IBalanceRestriction::FootType foot) const {
  return static_cast<tFootType>(look(foot_type_.forward, foot));
}
IBalanceRestriction::FootType KvsEnum::mapFootType(long foot) const {
  return static_cast<IBalanceRestriction::FootType>(look(foot_type_.reverse, foot));
}
tElementAxis KvsEnum::mapAxisType(IDirectionRestriction::AxisType axis) const {
  return static_cast<tElementAxis>(look(axis_type_.forward, axis));
}
IDirectionRestriction::AxisType KvsEnum::mapAxisType(long axis) const {
  return static_cast<IDirectionRestriction::AxisType>(look(axis_type_.reverse, axis));
}
tSkinPtState KvsEnum::mapSkinPointState(IBodyPoint::Activity activity) const {
  return static_cast<tSkinPtState>(look(skin_point_state_.forward, activity));
}
IBodyPoint::Activity KvsEnum::mapSkinPointState(long state) const {
  return static_cast<IBodyPoint::Activity>(look(skin_point_state_.reverse, state));
}

namespace {
long lookOr(const std::map<long, long>& map, long key, long fallback) {
  const auto it = map.find(key);
  return it == map.end() ? fallback : it->second;
}
}  // namespace

tTypologyHeight KvsEnum::mapTypologyHeight(Man::TypologyHeight height) const {
  return static_cast<tTypologyHeight>(lookOr(height_.forward, height, TH_UNKNOWN_BODY_HEIGHT));
}
KvsEnum::Man::TypologyHeight KvsEnum::mapTypologyHeight(long height) const {
  return static_cast<Man::TypologyHeight>(look(height_.reverse, height));
}
tTypologyCorpulence KvsEnum::mapTypologyCorpulence(Man::TypologyCorpulence corpulence) const {
  return static_cast<tTypologyCorpulence>(
      lookOr(corpulence_.forward, corpulence, TC_UNKNOWN_WAIST));
}
KvsEnum::Man::TypologyCorpulence KvsEnum::mapTypologyCorpulence(long corpulence) const {
  return static_cast<Man::TypologyCorpulence>(look(corpulence_.reverse, corpulence));
}
tTypologyProportion KvsEnum::mapTypologyProportion(Man::TypologyProportion proportion) const {
  return static_cast<tTypologyProportion>(
      lookOr(proportion_.forward, proportion, TP_UNKNOWN_TORSO));
}
KvsEnum::Man::TypologyProportion KvsEnum::mapTypologyProportion(long proportion) const {
  return static_cast<Man::TypologyProportion>(look(proportion_.reverse, proportion));
}
tAxisOfRotation KvsEnum::mapRotationAxis(IInnerModel::AxisType axis) const {
  return static_cast<tAxisOfRotation>(look(rotation_axis_.forward, axis));
}
IInnerModel::AxisType KvsEnum::mapRotationAxis(long axis) const {
  return static_cast<IInnerModel::AxisType>(look(rotation_axis_.reverse, axis));
}
long KvsEnum::mapForceCouplingType(IForceCouplingDefinition::ForceCouplingType type) const {
  return look(force_coupling_.forward, type);
}
IForceCouplingDefinition::ForceCouplingType KvsEnum::mapForceCouplingType(long type) const {
  return static_cast<IForceCouplingDefinition::ForceCouplingType>(
      look(force_coupling_.reverse, type));
}
long KvsEnum::mapForceDirectionType(IForceCouplingDefinition::ForceDirectionType type) const {
  return look(force_direction_.forward, type);
}
IForceCouplingDefinition::ForceDirectionType KvsEnum::mapForceDirectionType(long type) const {
  return static_cast<IForceCouplingDefinition::ForceDirectionType>(
      look(force_direction_.reverse, type));
}
long KvsEnum::mapOrientationType(ILimitSurfaceRestriction::OrientationType type) const {
  return look(orientation_.forward, type);
}
ILimitSurfaceRestriction::OrientationType KvsEnum::mapOrientationType(long type) const {
  return static_cast<ILimitSurfaceRestriction::OrientationType>(look(orientation_.reverse, type));
}
long KvsEnum::mapExtParameterType(IExtendedGraspRestriction::ParameterType type) const {
  return look(parameter_type_.forward, type);
}
IExtendedGraspRestriction::ParameterType KvsEnum::mapExtParameterType(long type) const {
  return static_cast<IExtendedGraspRestriction::ParameterType>(look(parameter_type_.reverse, type));
}

long KvsEnum::mapExtGripMode(const std::string& name) const {
  const auto it = ext_grip_by_name_.find(name);
  if (it == ext_grip_by_name_.end()) noMapping(__LINE__);
  return it->second;
}
std::string KvsEnum::mapExtGripMode(long mode) const {
  const auto it = ext_grip_names_.find(mode);
  if (it == ext_grip_names_.end()) noMapping(__LINE__);
  return it->second;
}
long KvsEnum::mapExtParameterInfo(const std::string& name) const {
  const auto it = ext_param_by_name_.find(name);
  if (it == ext_param_by_name_.end()) noMapping(__LINE__);
  return it->second;
}
std::string KvsEnum::mapExtParameterInfo(long text) const {
  const auto it = ext_param_names_.find(text);
  if (it == ext_param_names_.end()) noMapping(__LINE__);
  return it->second;
}
long KvsEnum::mapExtParameterFlag(long mode, long text) const {
  if (text == 16 && mode == 25013) return -2;
  if (text == 16 && mode == 25014) return 1;
  return look(param_flags_, text);
}

const std::string& KvsEnum::getParamString(long constant) const {
  const auto it = names_.find(constant);
  if (it != names_.end()) return it->second;
  return number_texts_.emplace(constant, std::to_string(constant)).first->second;
}

bool KvsEnum::isConstantOf(long value, const std::string& prefix) const {
  const auto it = names_.find(value);
  return it != names_.end() && it->second.compare(0, prefix.size(), prefix) == 0;
}

std::string KvsEnum::mapGender(long sex) {
  if (!getInstance().isConstantOf(sex, "GENDER_")) noMapping(__LINE__);
  std::string name = EnumMapping::instance().mapGender(static_cast<tSex>(sex));
  if (name.empty()) noMapping(__LINE__);
  return name;
}
tSex KvsEnum::mapGender(const std::string& name) { return EnumMapping::instance().mapGender(name); }
std::string KvsEnum::mapPostureModel(long model) {
  if (model < PM_CAR || model > 20946) noMapping(__LINE__);  // 20945, 20946 are unnamed models
  return EnumMapping::instance().mapPostureModel(static_cast<tPostureModel>(model));
}
tPostureModel KvsEnum::mapPostureModel(const std::string& name) {
  return EnumMapping::instance().mapPostureModel(name);
}
std::string KvsEnum::mapSeatType(long seat) {
  if (seat < ST_UNKNOWN_SEATTYPE || seat > ST_VESTRA) noMapping(__LINE__);
  return EnumMapping::instance().mapSeatType(static_cast<tSeatType>(seat));
}
tSeatType KvsEnum::mapSeatType(const std::string& name) {
  return EnumMapping::instance().mapSeatType(name);
}
std::string KvsEnum::mapFlexibility(long flexibility) {
  if (flexibility < FLEX_USERDEFINED || flexibility > FLEX_DAMON_5TH_PERCENTILE)
    noMapping(__LINE__);
  return EnumMapping::instance().mapFlexibility(static_cast<tFlexibility>(flexibility));
}
tFlexibility KvsEnum::mapFlexibility(const std::string& name) {
  return EnumMapping::instance().mapFlexibility(name);
}
