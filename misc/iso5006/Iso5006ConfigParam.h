// The ISO 5006 configuration: the standard's values for every machine and,
// per vehicle type, the vehicle parameters.  Every value is optional, so a
// configuration is assembled from the installation's template defaults, a
// global file and the user's files by the two merges.  The class reads and
// writes its own text format through the configuration-file tokenizer and
// hands the calculation a copy restricted to one vehicle type.
#ifndef KORVEL_MISC_ISO5006_ISO5006CONFIGPARAM_H
#define KORVEL_MISC_ISO5006_ISO5006CONFIGPARAM_H

#include <map>
#include <string>
#include <vector>

#include "misc/iso5006/Iso5006Values.h"
#include "misc/iso5006/Iso5006VehicleParam.h"

namespace NSIso5006Detail {
class TokenInput;
}

class Iso5006ConfigParam {
 public:
  enum TokenId {
    TOKEN_HEADER = 0,
    TOKEN_VERSION = 1,
    TOKEN_REVISION = 2,
    TOKEN_DESCRIPTION = 3,
    TOKEN_SECTION = 4,
    TOKEN_ENDSECTION = 5,
    TOKEN_MIN_DIST_LAMP_FPCP = 6,
    TOKEN_MAX_DIST_LAMP_FPCP = 7,
    TOKEN_HEIGHT_FPCP_ABOVE_SIP = 8,
    TOKEN_HORIZ_DIST_FPCP_TO_SIP = 9,
    TOKEN_RADIUS_VTC = 10,
    TOKEN_CHORD_LEN_SECTOR_A = 11,
    TOKEN_ANGLE_SECTORS_D_AND_E = 12,
    TOKEN_DIST_RB_VEHICLE = 13,
    TOKEN_HEIGHT_VERT_TESTOBJ = 14,
    TOKEN_MIN_SHADOW_WIDTH_VTC = 15,
    TOKEN_MIN_VERT_HEIGHT_VIS_FIELD = 16,
    TOKEN_MAX_SHADOW_WIDTH_RB = 17,
    TOKEN_MIN_SHADOW_WIDTH_RB = 18,
    TOKEN_MIN_WIDTH_BETW_SHADOWS_VTC = 19,
    TOKEN_MIN_CURV_RADIUS_MIRR_VTC = 20,
    TOKEN_MIN_CURV_RADIUS_MIRR_RB_A = 21,
    TOKEN_MAX_DIST_MIRR_FPCP_RB_A = 22,
    TOKEN_MIN_CURV_RADIUS_MIRR_RB_B = 23,
    TOKEN_MAX_DIST_MIRR_FPCP_RB_B = 24,
    TOKEN_MIN_CURV_RADIUS_MIRR_RB_C = 25,
    TOKEN_MAX_DIST_MIRR_FPCP_RB_C = 26,
    TOKEN_SECTOR = 27,
    TOKEN_IDENTICAL_SECTOR = 28,
    TOKEN_ENDSECTOR = 29,
    TOKEN_BEGINALTERNATIVE = 30,
    TOKEN_ENDALTERNATIVE = 31,
    TOKEN_MAX_LAMP_DISTANCE = 32,
    TOKEN_MAX_SHADOW_WIDTH = 33,
    TOKEN_LIMIT_RB_MAX_LAMP_DISTANCE = 34,
    TOKEN_LIMIT_RB_MAX_SHADOW_WIDTH = 35,
    TOKEN_DISTANCE_RB_FRONT = 36,
    TOKEN_DISTANCE_RB_BACK = 37,
    TOKEN_DISTANCE_RB_LEFT = 38,
    TOKEN_DISTANCE_RB_RIGHT = 39,
    TOKEN_LOWER_LIMIT_DISTANCE_HH = 40,
    TOKEN_UPPER_LIMIT_DISTANCE_HH = 41,
    TOKEN_LOWER_LIMIT_DISTANCE_RR = 42,
    TOKEN_UPPER_LIMIT_DISTANCE_RR = 43,
    TOKEN_VEHICLE_WIDTH = 44,
    TOKEN_UNKNOWN = 45,
    TOKEN_END_OF_FILE = 46
  };

  enum VehicleType : int {
    VT_NONE = 0,
    WHEEL_LOADER_WEIGHT_LESS_THAN_10T = 10,
    WHEEL_LOADER_WEIGHT_GREATER_EQUAL_10T_LESS_THAN_25T = 11,
    WHEEL_LOADER_WEIGHT_GREATER_EQUAL_25T_LESS_EQUAL_30T = 12,
    SKID_STEER_LOADER = 20,
    CRAWLER_LOADER_WEIGHT_LESS_THAN_20T = 30,
    CRAWLER_LOADER_WEIGHT_GREATER_EQUAL_20T_LESS_EQUAL_30T = 31,
    BACKHOE_LOADER_WEIGHT_LESS_EQUAL_15T = 40,
    WHEEL_EXCAVATOR_WEIGHT_LESS_THAN_10T_FRONT_BOOM = 50,
    WHEEL_EXCAVATOR_WEIGHT_LESS_THAN_10T_SIDE_BOOM = 51,
    WHEEL_EXCAVATOR_WEIGHT_GREATER_EQUAL_10T_LESS_EQUAL_25T = 52,
    CRAWLER_EXCAVATOR_WEIGHT_LESS_THAN_10T_FRONT_BOOM = 60,
    CRAWLER_EXCAVATOR_WEIGHT_LESS_THAN_10T_SIDE_BOOM = 61,
    CRAWLER_EXCAVATOR_WEIGHT_GREATER_EQUAL_10T_LESS_THAN_25T = 62,
    CRAWLER_EXCAVATOR_WEIGHT_GREATER_EQUAL_25T_LESS_EQUAL_40T = 63,
    RIGID_FRAME_DUMPER_WEIGHT_LESS_THAN_10T = 70,
    RIGID_FRAME_DUMPER_WEIGHT_GREATER_EQUAL_10T_LESS_THAN_20T = 71,
    RIGID_FRAME_DUMPER_WEIGHT_GREATER_EQUAL_20T_LESS_EQUAL_50T = 72,
    ARTICULATED_FRAME_DUMPER_WEIGHT_LESS_THAN_25T = 80,
    ARTICULATED_FRAME_DUMPER_WEIGHT_GREATER_EQUAL_25T_LESS_EQUAL_50T = 81,
    DUMPER_FRONT_BODY_WEIGHT_LESS_EQUAL_10T = 90,
    CRAWLER_DOZER_WEIGHT_LESS_THAN_10T = 100,
    CRAWLER_DOZER_WEIGHT_GREATER_EQUAL_10T_LESS_EQUAL_18T = 101,
    GRADER_WEIGHT_LESS_THAN_15T = 110,
    SOIL_AND_LANDFILL_COMPACTOR_WEIGHT_GREATER_EQUAL_10T_LESS_THAN_25T = 120,
    SOIL_AND_LANDFILL_COMPACTOR_WEIGHT_GREATER_EQUAL_25T_LESS_EQUAL_35T = 121,
    ROLLER_WEIGHT_GREATER_EQUAL_5T_LESS_THAN_10T = 130,
    ROLLER_WEIGHT_GREATER_EQUAL_10T_LESS_EQUAL_25T = 131
  };

  typedef std::map<VehicleType, Iso5006VehicleParam> VehicleParams;

  Iso5006ConfigParam() = default;
  Iso5006ConfigParam(const Iso5006ConfigParam& other) = default;
  Iso5006ConfigParam& operator=(const Iso5006ConfigParam& other) = default;
  ~Iso5006ConfigParam() = default;

  const std::string& description() const { return description_; }
  const Iso5006ValueMM& minDistLampFPCP() const { return minDistLampFPCP_; }
  const Iso5006ValueMM& heightFPCPaboveSIP() const { return heightFPCPaboveSIP_; }
  const Iso5006ValueMM& horizDistFPCPtoSIP() const { return horizDistFPCPtoSIP_; }
  const Iso5006ValueM& radiusVTC() const { return radiusVTC_; }
  const Iso5006ValueM& chordLenSectorA() const { return chordLenSectorA_; }
  const Iso5006ValueDeg& angleSectorsDandE() const { return angleSectorsDandE_; }
  const Iso5006ValueM& distRBVehicle() const { return distRBVehicle_; }
  const Iso5006ValueM& heightVertTestObj() const { return heightVertTestObj_; }
  const Iso5006ValueMM& minShadowWidthVTC() const { return minShadowWidthVTC_; }
  const Iso5006ValueMM& minVertHeightVisFieldOnTestObj() const {
    return minVertHeightVisFieldOnTestObj_;
  }
  const Iso5006ValueMM& maxShadowWidthRB() const { return maxShadowWidthRB_; }
  const Iso5006ValueMM& minShadowWidthRB() const { return minShadowWidthRB_; }
  const Iso5006ValueMM& minWidthBetwShadowsVTC() const { return minWidthBetwShadowsVTC_; }
  const Iso5006ValueMM& minCurvRadiusMirrVTC() const { return minCurvRadiusMirrVTC_; }
  const Iso5006ValueMM& minCurvRadiusMirrRBA() const { return minCurvRadiusMirrRBA_; }
  const Iso5006ValueM& maxDistMirrFPCPForRBA() const { return maxDistMirrFPCPForRBA_; }
  const Iso5006ValueMM& minCurvRadiusMirrRBB() const { return minCurvRadiusMirrRBB_; }
  const Iso5006ValueM& maxDistMirrFPCPForRBB() const { return maxDistMirrFPCPForRBB_; }
  const Iso5006ValueMM& minCurvRadiusMirrRBC() const { return minCurvRadiusMirrRBC_; }
  const Iso5006ValueM& maxDistMirrFPCPForRBC() const { return maxDistMirrFPCPForRBC_; }

  const VehicleParams& allVehicleParams() const { return vehicleParams_; }
  VehicleType selectedVehicleType() const { return selected_; }
  // The type's parameters, or a shared empty one when there are none.
  const Iso5006VehicleParam& vehicleParam(VehicleType type) const;
  // The type's entry, created empty when there is none.
  Iso5006VehicleParam& vehicleParam(VehicleType type);
  // The selected type's parameters; ISO5006_ERR_VEHICLE_TYPE when no type
  // is selected.
  const Iso5006VehicleParam& vehicleParam() const;
  // A copy with the description and the standard values, the given type
  // selected and only its entry (empty when this has none; none for 0).
  Iso5006ConfigParam prepareForSimulation(VehicleType type) const;

  // Reads a configuration file into this object (ISO5006_ERR_FILE_OPEN,
  // ISO5006_ERR_FILE_SYNTAX …).  Values the file does not name keep their
  // state; a type with a section gets a new entry; the description is
  // replaced.  The file is closed in every case.
  void readParameters(const std::string& fileName);
  // Writes this object as a configuration file, beside the old one and
  // renamed into place.  A description that could not be read back (a
  // double quote, more than 1023 bytes) or a number that is not finite is
  // refused with ISO5006_ERR_FILE_WRITE before anything is written.
  void writeParameters(const std::string& fileName) const;

  // Takes the description (when not empty), the set standard values and,
  // for the types both have, the vehicle values of `other`.
  void overwriteParameters(const Iso5006ConfigParam& other);
  // Fills the unset standard values and every type from `other`; types only
  // `other` has are copied.
  void addUnsetParameters(const Iso5006ConfigParam& other);

  static const std::map<VehicleType, std::string>& getVehicleTypeMap();

 private:
  friend class Iso5006Kern;

  const Iso5006ValueMM& maxDistLampFPCP() const { return maxDistLampFPCP_; }

  static std::string getTokenStr(TokenId id);
  static TokenId getTokenId(const std::string& word);
  static std::string sectionNameVehicleType(VehicleType type);
  static VehicleType getVehicleType(const std::string& sectionName);
  static std::string sectionNameStandard() { return "ISO_5006_STANDARD"; }
  static Iso5006SectorParam::Sector getSector(const std::string& letter);
  static Iso5006ValueMMSpec::SpecialValue getSpecial(TokenId id);
  static TokenId getSpecialToken(Iso5006ValueMMSpec::SpecialValue special);
  static const std::vector<TokenId>& getStandardTokensVector();
  static const std::vector<TokenId>& getVehicleTypeTokensVector();
  Iso5006DoubleValue* getValue(TokenId id);
  const Iso5006DoubleValue* getValue(TokenId id) const;
  static Iso5006ValueMM* getVehicleValue(Iso5006VehicleParam& vehicle, TokenId id);

  static TokenId readNextTokenKey(NSIso5006Detail::TokenInput& in);
  void readStandardSection(NSIso5006Detail::TokenInput& in);
  void readVehicleSection(NSIso5006Detail::TokenInput& in, VehicleType type);

  std::string description_;
  Iso5006ValueMM minDistLampFPCP_;
  Iso5006ValueMM maxDistLampFPCP_;
  Iso5006ValueMM heightFPCPaboveSIP_;
  Iso5006ValueMM horizDistFPCPtoSIP_;
  Iso5006ValueM radiusVTC_;
  Iso5006ValueM chordLenSectorA_;
  Iso5006ValueDeg angleSectorsDandE_;
  Iso5006ValueM distRBVehicle_;
  Iso5006ValueM heightVertTestObj_;
  Iso5006ValueMM minShadowWidthVTC_;
  Iso5006ValueMM minVertHeightVisFieldOnTestObj_;
  Iso5006ValueMM maxShadowWidthRB_;
  Iso5006ValueMM minShadowWidthRB_;
  Iso5006ValueMM minWidthBetwShadowsVTC_;
  Iso5006ValueMM minCurvRadiusMirrVTC_;
  Iso5006ValueMM minCurvRadiusMirrRBA_;
  Iso5006ValueM maxDistMirrFPCPForRBA_;
  Iso5006ValueMM minCurvRadiusMirrRBB_;
  Iso5006ValueM maxDistMirrFPCPForRBB_;
  Iso5006ValueMM minCurvRadiusMirrRBC_;
  Iso5006ValueM maxDistMirrFPCPForRBC_;
  VehicleType selected_ = VT_NONE;
  VehicleParams vehicleParams_;
};

#endif  // KORVEL_MISC_ISO5006_ISO5006CONFIGPARAM_H
