// The input of one ISO 5006 run besides the configuration: the vehicle type
// and its axis, the geometry that forms the vehicle, mirrors and cameras,
// lamp distances per sector, switches and the inspection's descriptive
// data.  The named items are kept in the simulation file; the client
// resolves the names into points and triangle meshes before the run.  Not
// copyable: the parts and the mirrors own their triangle memory.
#ifndef KORVEL_MISC_ISO5006_ISO5006SIMULPARAMS_H
#define KORVEL_MISC_ISO5006_ISO5006SIMULPARAMS_H

#include <map>
#include <string>
#include <vector>

#include "base/baseutils.h"
#include "base/geomtypes.h"
#include "misc/iso5006/Iso5006ConfigParam.h"
#include "misc/iso5006/Iso5006Utils.h"
#include "misc/iso5006/Iso5006Values.h"

class Camera;

namespace NSIso5006Detail {
class TokenInput;
}

class Iso5006SimulParams {
 public:
  enum TSpiegelKameraStatus : int { ACTIVE = 0, INACTIVE = 1, HIDDEN = 2 };

  // A mirror; its triangle list belongs to the entry (move-only).
  struct TSpiegel {
    std::string name;
    std::string baseName;
    TSpiegelKameraStatus status = ACTIVE;
    t3DTriangleList triangles = {};

    TSpiegel() = default;
    TSpiegel(const TSpiegel&) = delete;
    TSpiegel& operator=(const TSpiegel&) = delete;
    TSpiegel(TSpiegel&& other) noexcept;
    TSpiegel& operator=(TSpiegel&& other) noexcept;
    ~TSpiegel();
  };

  struct TKamera {
    std::string name;
    std::string baseName;
    TSpiegelKameraStatus status = ACTIVE;
    Camera* camera = nullptr;  // not owned
  };

  struct TSectorDist {
    bool active = false;
    Iso5006ValueMM distLeftLamp;
    Iso5006ValueMM distRightLamp;
  };

  enum TokenId {
    TOKEN_HEADER = 0,
    TOKEN_FILE_VERSION = 1,
    TOKEN_KORVEL_VERSION = 2,
    TOKEN_KORVEL_REVISION = 3,
    TOKEN_KORVEL_PATCHLEVEL = 4,
    TOKEN_SECTION = 5,
    TOKEN_ENDSECTION = 6,
    TOKEN_VEHICLETYPE = 7,
    TOKEN_VEHICLE_LONGITUDINALAXIS = 8,
    TOKEN_VEHICLE_GEOMETRY = 9,
    TOKEN_VEHICLE_GEOMETRY_IGNORE_HIDDEN_OBJECTS = 10,
    TOKEN_HHREFERENCE_EXISTS = 11,
    TOKEN_HHREFERENCE = 12,
    TOKEN_RRREFERENCE_EXISTS = 13,
    TOKEN_RRREFERENCE = 14,
    TOKEN_SEATINDEXPOINT = 15,
    TOKEN_FAHRZEUGRAND_VORNE = 16,
    TOKEN_FAHRZEUGRAND_HINTEN = 17,
    TOKEN_FAHRZEUGRAND_LINKS = 18,
    TOKEN_FAHRZEUGRAND_RECHTS = 19,
    TOKEN_FAHRZEUGBREITE = 20,
    TOKEN_BODENNIVEAU = 21,
    TOKEN_MIRROROBJECT = 22,
    TOKEN_UNTERBAU = 23,
    TOKEN_STATUS = 24,
    TOKEN_CAMERAOBJECT = 25,
    TOKEN_GEHAEUSE = 26,
    TOKEN_SPIEGELABTASTGENAUIGKEIT = 27,
    TOKEN_GENAUIGKEIT_VTC = 28,
    TOKEN_GENAUIGKEIT_RB = 29,
    TOKEN_VTC_SECTOR = 30,
    TOKEN_ACTIVE = 31,
    TOKEN_DIST_LEFTLAMP_EXISTS = 32,
    TOKEN_DIST_LEFTLAMP = 33,
    TOKEN_DIST_RIGHTLAMP_EXISTS = 34,
    TOKEN_DIST_RIGHTLAMP = 35,
    TOKEN_ZUSAMMENFASSUNGSCHATTEN = 36,
    TOKEN_MAXBREITESCHATTEN_EXISTS = 37,
    TOKEN_MAXBREITESCHATTEN = 38,
    TOKEN_IGNORIEREDIREKTESICHT = 39,
    TOKEN_FAHRZEUGHERSTELLER = 40,
    TOKEN_OPERATIONMASS = 41,
    TOKEN_PRODUKTIDENTIFIKATION = 42,
    TOKEN_VEHICLEYEAROFMANUFACTURE = 43,
    TOKEN_OPERATIONSTATIONTYPE = 44,
    TOKEN_OPERATIONSTATIONYEAROFMANUFACTURE = 45,
    TOKEN_FAHRZEUGAUSRUESTUNG = 46,
    TOKEN_ADDREMARKS = 47,
    TOKEN_INSPECTORNAME = 48,
    TOKEN_LOGOFILENAME = 49,
    TOKEN_END_OF_FILE = 50,
    TOKEN_UNKNOWN = 51
  };

  Iso5006SimulParams() = default;
  Iso5006SimulParams(const Iso5006SimulParams&) = delete;
  Iso5006SimulParams& operator=(const Iso5006SimulParams&) = delete;
  // Frees the triangle lists of `parts` (the mirrors free their own).
  ~Iso5006SimulParams();

  // Reads a simulation file.  False with `error` "Opening file failed" or
  // "Parameter file is corrupted." (what was read stays); true with ""
  // on success.  Throws nothing.
  bool readParameters(const std::string& fileName, std::string& error);
  // Writes the simulation file beside the old one and renames it into
  // place.  False (nothing written) when the file cannot be written, or
  // when a text could not be read back: a double quote or more than 1023
  // bytes in a name or descriptive text, a non-finite number.
  bool writeParameters(const std::string& fileName);

  // distLeftLamp + distRightLamp of the sector's entry; throws the text
  // "Invalid Sector" when there is none.
  double getVTCEyeSpacing(ISO_5006::VTCSector sector) const;
  double getRBEyeSpacing() const;

  Iso5006ConfigParam::VehicleType vehicleType =
      Iso5006ConfigParam::WHEEL_LOADER_WEIGHT_LESS_THAN_10T;
  ISO_5006::VehicleLongitudinalAxis longitudinalAxis = ISO_5006::POS_Y_AXIS;
  std::vector<std::string> vehicleGeometry;
  std::map<std::string, std::vector<t3DTriangleList>> parts;  // owned by this object
  std::vector<std::string> vehicleNoShowGeometry;
  bool ignoreHiddenObjects = false;
  bool hhReferenceExists = false;
  std::string hhReferenceName;
  t3DPoint hhReferencePoint = {0.0, 0.0, 0.0};
  bool rrReferenceExists = false;
  std::string rrReferenceName;
  t3DPoint rrReferencePoint = {0.0, 0.0, 0.0};
  t3DPoint seatIndexPoint = {0.0, 0.0, 0.0};
  std::string seatIndexPointName;
  t3DPoint vehicleEdgeFront = {0.0, 0.0, 0.0};
  t3DPoint vehicleEdgeBack = {0.0, 0.0, 0.0};
  t3DPoint vehicleEdgeLeft = {0.0, 0.0, 0.0};
  t3DPoint vehicleEdgeRight = {0.0, 0.0, 0.0};
  std::string vehicleEdgeFrontName;
  std::string vehicleEdgeBackName;
  std::string vehicleEdgeLeftName;
  std::string vehicleEdgeRightName;
  double vehicleWidth = 0.0;
  t3DPoint groundLevelPoint = {0.0, 0.0, 0.0};
  std::string groundLevelName;
  std::vector<TSpiegel> mirrors;
  std::vector<TKamera> cameras;
  double mirrorSamplingAccuracy = 1.0;
  double accuracyVTC = 1.0;
  double accuracyRB = 1.0;
  std::map<ISO_5006::VTCSector, TSectorDist> sectorDistances;
  TSectorDist limitRBDistances;
  bool combineShadows = false;
  Iso5006ValueMM maxShadowWidth;
  bool ignoreDirectView = false;
  bool onlyRawShadows = false;
  bool useAllParts = false;
  std::string vehicleManufacturer;
  std::string operationMass;
  std::string productIdentification;
  std::string vehicleYearOfManufacture;
  std::string operationStationType;
  std::string operationStationYearOfManufacture;
  std::string vehicleEquipment;
  std::string additionalRemarks;
  std::string inspectorName;
  std::string logoFileName;

  // Frees a triangle list's arrays and name and empties it.
  static void destroy3DTriangleList(t3DTriangleList& list);

 private:
  typedef NSIso5006Detail::TokenInput TokenInput;

  void buildMaps();
  TokenId getTokenId(const std::string& word) const;
  std::string getTokenStr(TokenId id) const;
  TokenId readNextTokenKey(TokenInput& in) const;

  bool readBeginSection(TokenInput& in);
  bool readStringValue(TokenInput& in, TokenId id, std::string& value);
  bool readDoubleValue(TokenInput& in, TokenId id, double& value);
  bool readBoolValue(TokenInput& in, TokenId id, bool& value);
  bool read3DPointValue(TokenInput& in, TokenId id, t3DPoint& value);
  bool readIso5006ValueMM(TokenInput& in, TokenId exists, TokenId id, Iso5006ValueMM& value);
  bool readStatus(TokenInput& in, TSpiegelKameraStatus& status);
  bool readSectorDist(TokenInput& in, TSectorDist& dist);
  bool readFile(TokenInput& in);

  void writeBeginSection(std::string& out, const std::string& name) const;
  void writeStringValue(std::string& out, TokenId id, const std::string& value) const;
  void writeBoolValue(std::string& out, TokenId id, bool value) const;
  void writeDoubleValue(std::string& out, TokenId id, double value) const;
  void write3DPointValue(std::string& out, TokenId id, const t3DPoint& value) const;
  void writeIso5006ValueMM(std::string& out, TokenId exists, TokenId id,
                           const Iso5006ValueMM& value) const;
  void writeSectorDist(std::string& out, const TSectorDist& dist) const;

  std::map<TokenId, std::string> tokenWords_;
  std::map<std::string, TokenId> tokenIds_;
  std::map<ISO_5006::VehicleLongitudinalAxis, std::string> axisWords_;
  std::map<TSpiegelKameraStatus, std::string> statusWords_;
  std::map<ISO_5006::VTCSector, std::string> sectorWords_;
};

#endif  // KORVEL_MISC_ISO5006_ISO5006SIMULPARAMS_H
