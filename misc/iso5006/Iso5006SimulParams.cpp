/*
 * Reads and writes the simulation file as a fixed sequence of keyword lines. readParameters() lets
 * readFile() pull line after line from the tokenizer through small read helpers; writeParameters()
 * collects the same sequence in a string through matching write helpers and stores it at the end.
 * Both need the word tables of buildMaps() first, and both must change together, because the
 * reader expects the writer's order. The remaining code manages the triangle memory of parts and
 * mirrors and adds up lamp distances.
 */
#include "misc/iso5006/Iso5006SimulParams.h"

#include <cmath>
#include <string>

#include "base/memory.h"
#include "base/str.h"
#include "misc/cfg_scanner.h"
#include "misc/iso5006/iso5006_tokens.h"
#include "misc/tools/write_beside.h"

using NSIso5006Detail::IsWritableText;
using NSIso5006Detail::TokenInput;

namespace {

// Indexed by TokenId: the word at position i is the keyword of the token with value i, so position
// 5 holds "SECTION" for TOKEN_SECTION = 5. A new keyword needs the same position here and in the
// enum.
const char* const kSimulWords[] = {
    "KORVEL_ISO_5006_SIMULATION_FILE",
    "FILE_VERSION",
    "KORVEL_VERSION",
    "KORVEL_REVISION",
    "KORVEL_PATCHLEVEL",
    "SECTION",
    "ENDSECTION",
    "VEHICLETYPE",
    "VEHICLE_LONGITUDINALAXIS",
    "VEHICLE_GEOMETRY",
    "VEHICLE_GEOMETRY_IGNORE_HIDDEN_OBJECTS",
    "HHREFERENCE_EXISTS",
    "HHREFERENCE",
    "RRREFERENCE_EXISTS",
    "RRREFERENCE",
    "SEATINDEXPOINT",
    "FAHRZEUGRAND_VORNE",
    "FAHRZEUGRAND_HINTEN",
    "FAHRZEUGRAND_LINKS",
    "FAHRZEUGRAND_RECHTS",
    "FAHRZEUGBREITE",
    "BODENNIVEAU",
    "MIRROROBJECT",
    "UNTERBAU",
    "STATUS",
    "CAMERAOBJECT",
    "GEHAEUSE",
    "SPIEGELABTASTGENAUIGKEIT",
    "GENAUIGKEIT_VTC",
    "GENAUIGKEIT_RB",
    "VTC_SECTOR",
    "ACTIVE",
    "DIST_LEFTLAMP_EXISTS",
    "DIST_LEFTLAMP",
    "DIST_RIGHTLAMP_EXISTS",
    "DIST_RIGHTLAMP",
    "ZUSAMMENFASSUNGSCHATTEN",
    "MAXBREITESCHATTEN_EXISTS",
    "MAXBREITESCHATTEN",
    "IGNORIEREDIREKTESICHT",
    "FAHRZEUGHERSTELLER",
    "OPERATIONMASS",
    "PRODUKTIDENTIFIKATION",
    "VEHICLEYEAROFMANUFACTURE",
    "OPERATIONSTATIONTYPE",
    "OPERATIONSTATIONYEAROFMANUFACTURE",
    "FAHRZEUGAUSRUESTUNG",
    "ADDREMARKS",
    "INSPECTORNAME",
    "LOGOFILENAME",
};
// TOKEN_END_OF_FILE is the first id without a word, so its value 50 is also the word count. This
// checks the count only; two swapped words would still compile.
static_assert(sizeof kSimulWords / sizeof kSimulWords[0] == Iso5006SimulParams::TOKEN_END_OF_FILE,
              "one word per token");

const char kCorrupted[] = "Parameter file is corrupted.";

// A text the simulation file cannot carry.
struct Unwritable {};

// Infinities and NaN are refused by exception, which ends the whole write in the handler of
// writeParameters().
std::string Number(double value) {
  if (!std::isfinite(value)) throw Unwritable();
  char buffer[64];
  StrFromDoubleDP(buffer, sizeof buffer, value, 6);
  return buffer;
}

}  // namespace

// ---------------------------------------------------------------- memory

void Iso5006SimulParams::destroy3DTriangleList(t3DTriangleList& list) {
  MemFreeF2(&list.listOfTriangles, __FILE__, __LINE__);
  MemFreeF2(&list.listOfPoints, __FILE__, __LINE__);
  MemFreeF2(&list.listOfNormals, __FILE__, __LINE__);
  MemFreeF2(&list.listOfTexCoords, __FILE__, __LINE__);
  StrFreeF2(&list.textureFile, __FILE__, __LINE__);
  // Resetting the struct also clears its remaining fields, so the list no longer refers to freed
  // memory and can be filled or destroyed again.
  list = t3DTriangleList{};
}

Iso5006SimulParams::TSpiegel::TSpiegel(TSpiegel&& other) noexcept
    : name(std::move(other.name)),
      baseName(std::move(other.baseName)),
      status(other.status),
      triangles(other.triangles) {
  // The member copy above duplicated raw pointers. Emptying the source leaves one owner; otherwise
  // both destructors would free the same arrays.
  other.triangles = t3DTriangleList{};
}

Iso5006SimulParams::TSpiegel& Iso5006SimulParams::TSpiegel::operator=(TSpiegel&& other) noexcept {
  // On self-assignment the next line would free the very arrays that are to be kept.
  if (this != &other) {
    // The old triangles go first, since the pointers to them are overwritten below.
    destroy3DTriangleList(triangles);
    name = std::move(other.name);
    baseName = std::move(other.baseName);
    status = other.status;
    triangles = other.triangles;
    other.triangles = t3DTriangleList{};
  }
  return *this;
}

Iso5006SimulParams::TSpiegel::~TSpiegel() { destroy3DTriangleList(triangles); }

Iso5006SimulParams::~Iso5006SimulParams() {
  // The lists in `parts` are plain structs without a destructor of their own, so their arrays have
  // to be freed one by one.
  for (auto& part : parts)
    for (t3DTriangleList& list : part.second) destroy3DTriangleList(list);
}

// ---------------------------------------------------------------- tables

void Iso5006SimulParams::buildMaps() {
  // The tables are the same for each call, so a second read or write on this object reuses them.
  if (!tokenWords_.empty()) return;
  for (int i = 0; i < TOKEN_END_OF_FILE; ++i) {
    tokenWords_[static_cast<TokenId>(i)] = kSimulWords[i];
    tokenIds_[kSimulWords[i]] = static_cast<TokenId>(i);
  }
  // These words are the spellings in the file. Reading searches them by word through FindWord(),
  // writing looks them up by enum value, so one table serves both directions.
  axisWords_ = {{ISO_5006::POS_X_AXIS, "POS_X_AXIS"},
                {ISO_5006::NEG_X_AXIS, "NEG_X_AXIS"},
                {ISO_5006::POS_Y_AXIS, "POS_Y_AXIS"},
                {ISO_5006::NEG_Y_AXIS, "NEG_Y_AXIS"}};
  statusWords_ = {{ACTIVE, "ACTIVE"}, {INACTIVE, "INACTIVE"}, {HIDDEN, "HIDDEN"}};
  sectorWords_ = {{ISO_5006::SECTOR_C, "SECTOR_C"}, {ISO_5006::SECTOR_A, "SECTOR_A"},
                  {ISO_5006::SECTOR_B, "SECTOR_B"}, {ISO_5006::SECTOR_D, "SECTOR_D"},
                  {ISO_5006::SECTOR_F, "SECTOR_F"}, {ISO_5006::SECTOR_E, "SECTOR_E"}};
}

// Matches the whole word, case included. A word outside the table gives TOKEN_UNKNOWN, which the
// read helpers treat as a failed line.
Iso5006SimulParams::TokenId Iso5006SimulParams::getTokenId(const std::string& word) const {
  auto it = tokenIds_.find(word);
  return it == tokenIds_.end() ? TOKEN_UNKNOWN : it->second;
}

std::string Iso5006SimulParams::getTokenStr(TokenId id) const {
  auto it = tokenWords_.find(id);
  return it == tokenWords_.end() ? "" : it->second;
}

namespace {
// Searches a value-to-word table backwards, by word. `key` is changed only on a match, so a failed
// search leaves the caller's value alone.
template <class Map>
bool FindWord(const Map& words, const std::string& word, typename Map::key_type& key) {
  for (const auto& entry : words) {
    if (entry.second == word) {
      key = entry.first;
      return true;
    }
  }
  return false;
}
}  // namespace

// ---------------------------------------------------------------- reading

Iso5006SimulParams::TokenId Iso5006SimulParams::readNextTokenKey(TokenInput& in) const {
  // Consumes the keyword and, where one belongs to it, the equals sign, so the caller's next
  // in.next() delivers the value. Nothing can be pushed back: a key that turns out to be a
  // different one is already gone.
  const int kind = in.next();
  if (kind == CFG_TOKEN_EOF) return TOKEN_END_OF_FILE;
  if (kind != CFG_TOKEN_WORD) return TOKEN_UNKNOWN;
  const TokenId id = getTokenId(in.text());
  // Header and section keywords stand without an equals sign, so none is demanded here. An unknown
  // word returns at once as well.
  if (id == TOKEN_UNKNOWN || id == TOKEN_HEADER || id == TOKEN_SECTION || id == TOKEN_ENDSECTION)
    return id;
  // A known keyword without its equals sign is reported as unknown, which makes the caller fail.
  return in.next() == CFG_TOKEN_EQUALS ? id : TOKEN_UNKNOWN;
}

bool Iso5006SimulParams::readBeginSection(TokenInput& in) {
  // The section name must be a quoted string but is not compared. Sections are told apart by their
  // position in the file alone.
  return readNextTokenKey(in) == TOKEN_SECTION && in.next() == CFG_TOKEN_STRING;
}

bool Iso5006SimulParams::readStringValue(TokenInput& in, TokenId id, std::string& value) {
  // The key is tested before the next token is fetched; `value` is assigned only when both fit.
  if (readNextTokenKey(in) != id || in.next() != CFG_TOKEN_STRING) return false;
  value = in.text();
  return true;
}

bool Iso5006SimulParams::readDoubleValue(TokenInput& in, TokenId id, double& value) {
  // The number has to stand unquoted: FAHRZEUGBREITE = 2.5 is accepted, the same number in quotes
  // is not.
  if (readNextTokenKey(in) != id || in.next() != CFG_TOKEN_NUMBER) return false;
  value = in.number();
  return true;
}

bool Iso5006SimulParams::readBoolValue(TokenInput& in, TokenId id, bool& value) {
  std::string text;
  if (!readStringValue(in, id, text)) return false;
  // Switches are quoted strings, and whatever differs from "0" counts as true: "1" is true, and so
  // is "00".
  value = text != "0";
  return true;
}

bool Iso5006SimulParams::readIso5006ValueMM(TokenInput& in, TokenId exists, TokenId id,
                                            Iso5006ValueMM& value) {
  bool given = false;
  if (!readBoolValue(in, exists, given)) return false;
  // With the flag at "0" the file has no value line, so none may be read here. The value is reset
  // so that an older setting does not survive the read.
  if (!given) {
    value = Iso5006ValueMM();
    return true;
  }
  double number = 0.0;
  if (!readDoubleValue(in, id, number)) return false;
  value.setValueMM(number);
  return true;
}

bool Iso5006SimulParams::read3DPointValue(TokenInput& in, TokenId id, t3DPoint& value) {
  std::string text;
  if (!readStringValue(in, id, text)) return false;
  double xyz[3];
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t end = text.find(';', start);
    // The first two parts must end at a semicolon and the third must not. "1;2" fails at i = 1 for
    // lack of one, "1;2;3;4" fails at i = 2 because one is left over.
    if ((i < 2) != (end != std::string::npos)) return false;
    // For "1;20;3" the parts start at 0, 2 and 5. The last has no end, so npos is passed on and
    // substr() takes the rest.
    const std::string part = text.substr(start, end == std::string::npos ? end : end - start);
    if (StrToDouble(part.c_str(), &xyz[i]) != 0) return false;
    start = end + 1;
  }
  // Assigned only after all three numbers have parsed, so a bad text leaves the point unchanged.
  value = {xyz[0], xyz[1], xyz[2]};
  return true;
}

bool Iso5006SimulParams::readStatus(TokenInput& in, TSpiegelKameraStatus& status) {
  std::string word;
  // A word outside the status table fails the read instead of falling back to a default.
  return readStringValue(in, TOKEN_STATUS, word) && FindWord(statusWords_, word, status);
}

bool Iso5006SimulParams::readSectorDist(TokenInput& in, TSectorDist& dist) {
  // The && chain runs left to right, which fixes the order of the lines: the active switch, then
  // left lamp, then right lamp.
  return readBoolValue(in, TOKEN_ACTIVE, dist.active) &&
         readIso5006ValueMM(in, TOKEN_DIST_LEFTLAMP_EXISTS, TOKEN_DIST_LEFTLAMP,
                            dist.distLeftLamp) &&
         readIso5006ValueMM(in, TOKEN_DIST_RIGHTLAMP_EXISTS, TOKEN_DIST_RIGHTLAMP,
                            dist.distRightLamp);
}

// Walks the file once from top to bottom and stores straight into the members, so a failure leaves
// the lines before it applied. Each step consumes its tokens for good; moving a step changes the
// accepted format.
bool Iso5006SimulParams::readFile(TokenInput& in) {
  std::string text;
  double number = 0.0;
  if (readNextTokenKey(in) != TOKEN_HEADER) return false;
  if (!readStringValue(in, TOKEN_FILE_VERSION, text)) return false;
  // The version entries must be present and well-formed, but their values are dropped and do not
  // influence the reading.
  for (TokenId id : {TOKEN_KORVEL_VERSION, TOKEN_KORVEL_REVISION, TOKEN_KORVEL_PATCHLEVEL})
    if (!readDoubleValue(in, id, number)) return false;

  if (!readStringValue(in, TOKEN_VEHICLETYPE, text)) return false;
  if (!FindWord(Iso5006ConfigParam::getVehicleTypeMap(), text, vehicleType)) return false;
  if (!readStringValue(in, TOKEN_VEHICLE_LONGITUDINALAXIS, text)) return false;
  if (!FindWord(axisWords_, text, longitudinalAxis)) return false;

  // Both sections use the same VEHICLE_GEOMETRY key, so the order of this list decides which names
  // land where.
  for (std::vector<std::string>* names : {&vehicleGeometry, &vehicleNoShowGeometry}) {
    if (!readBeginSection(in)) return false;
    names->clear();
    for (;;) {
      const TokenId key = readNextTokenKey(in);
      // An end of file inside a section gives neither this key nor the entry key, so the loop ends
      // with a failure and cannot run on.
      if (key == TOKEN_ENDSECTION) break;
      if (key != TOKEN_VEHICLE_GEOMETRY || in.next() != CFG_TOKEN_STRING) return false;
      names->push_back(in.text());
    }
  }

  // Older files have no line on hidden objects.
  ignoreHiddenObjects = false;
  // The key is read by hand because it may belong to the optional line or already to
  // HHREFERENCE_EXISTS. In the first case the value is consumed and the next key fetched, so that
  // both cases meet in the check below.
  TokenId key = readNextTokenKey(in);
  if (key == TOKEN_VEHICLE_GEOMETRY_IGNORE_HIDDEN_OBJECTS) {
    if (in.next() != CFG_TOKEN_STRING) return false;
    ignoreHiddenObjects = in.text() != "0";
    key = readNextTokenKey(in);
  }
  if (key != TOKEN_HHREFERENCE_EXISTS || in.next() != CFG_TOKEN_STRING) return false;
  hhReferenceExists = in.text() != "0";
  // The name line exists only when the flag is set; otherwise the previous name stays in the
  // member.
  if (hhReferenceExists && !readStringValue(in, TOKEN_HHREFERENCE, hhReferenceName)) return false;
  if (!readBoolValue(in, TOKEN_RRREFERENCE_EXISTS, rrReferenceExists)) return false;
  if (rrReferenceExists && !readStringValue(in, TOKEN_RRREFERENCE, rrReferenceName)) return false;
  if (!readStringValue(in, TOKEN_SEATINDEXPOINT, seatIndexPointName) ||
      !readStringValue(in, TOKEN_FAHRZEUGRAND_VORNE, vehicleEdgeFrontName) ||
      !readStringValue(in, TOKEN_FAHRZEUGRAND_HINTEN, vehicleEdgeBackName) ||
      !readStringValue(in, TOKEN_FAHRZEUGRAND_LINKS, vehicleEdgeLeftName) ||
      !readStringValue(in, TOKEN_FAHRZEUGRAND_RECHTS, vehicleEdgeRightName) ||
      !readDoubleValue(in, TOKEN_FAHRZEUGBREITE, vehicleWidth) ||
      !readStringValue(in, TOKEN_BODENNIVEAU, groundLevelName))
    return false;

  if (!readBeginSection(in)) return false;
  // Also frees the triangle lists of the former mirrors. The new entries start with empty lists,
  // which have to be resolved again after reading.
  mirrors.clear();
  for (;;) {
    key = readNextTokenKey(in);
    if (key == TOKEN_ENDSECTION) break;
    TSpiegel mirror;
    if (key != TOKEN_MIRROROBJECT || in.next() != CFG_TOKEN_STRING) return false;
    mirror.name = in.text();
    if (!readStringValue(in, TOKEN_UNTERBAU, mirror.baseName) || !readStatus(in, mirror.status))
      return false;
    // The move is required, as TSpiegel cannot be copied; it hands over the strings and the
    // triangle list.
    mirrors.push_back(std::move(mirror));
  }

  if (!readBeginSection(in)) return false;
  cameras.clear();
  for (;;) {
    key = readNextTokenKey(in);
    if (key == TOKEN_ENDSECTION) break;
    TKamera camera;
    if (key != TOKEN_CAMERAOBJECT || in.next() != CFG_TOKEN_STRING) return false;
    camera.name = in.text();
    // The GEHAEUSE text has to be present but is not kept; `text` is only a scratch target.
    if (!readStringValue(in, TOKEN_GEHAEUSE, text) ||
        !readStringValue(in, TOKEN_UNTERBAU, camera.baseName) || !readStatus(in, camera.status))
      return false;
    // The camera pointer is still null here, because the file holds names only.
    cameras.push_back(camera);
  }

  if (!readDoubleValue(in, TOKEN_SPIEGELABTASTGENAUIGKEIT, mirrorSamplingAccuracy) ||
      !readDoubleValue(in, TOKEN_GENAUIGKEIT_VTC, accuracyVTC) ||
      !readDoubleValue(in, TOKEN_GENAUIGKEIT_RB, accuracyRB))
    return false;

  if (!readBeginSection(in)) return false;
  sectorDistances.clear();
  for (;;) {
    key = readNextTokenKey(in);
    if (key == TOKEN_ENDSECTION) break;
    ISO_5006::VTCSector sector;
    // The sector word is checked before its distances are read; an unknown one ends the read.
    if (key != TOKEN_VTC_SECTOR || in.next() != CFG_TOKEN_STRING ||
        !FindWord(sectorWords_, in.text(), sector))
      return false;
    TSectorDist dist;
    if (!readSectorDist(in, dist)) return false;
    // A sector that appears twice keeps the later entry.
    sectorDistances[sector] = dist;
  }

  // This section holds exactly one set of distances without a sector line, so no loop is needed
  // and the end keyword must follow directly.
  if (!readBeginSection(in) || !readSectorDist(in, limitRBDistances) ||
      readNextTokenKey(in) != TOKEN_ENDSECTION)
    return false;

  if (!readBoolValue(in, TOKEN_ZUSAMMENFASSUNGSCHATTEN, combineShadows) ||
      !readIso5006ValueMM(in, TOKEN_MAXBREITESCHATTEN_EXISTS, TOKEN_MAXBREITESCHATTEN,
                          maxShadowWidth) ||
      !readBoolValue(in, TOKEN_IGNORIEREDIREKTESICHT, ignoreDirectView))
    return false;
  // The order has to follow the token ids from TOKEN_FAHRZEUGHERSTELLER (40) to TOKEN_LOGOFILENAME
  // (49), since the loop below only counts up: the third entry is read with id 42,
  // TOKEN_PRODUKTIDENTIFIKATION.
  std::string* texts[] = {&vehicleManufacturer,   &operationMass,
                          &productIdentification, &vehicleYearOfManufacture,
                          &operationStationType,  &operationStationYearOfManufacture,
                          &vehicleEquipment,      &additionalRemarks,
                          &inspectorName,         &logoFileName};
  int id = TOKEN_FAHRZEUGHERSTELLER;
  for (std::string* value : texts)
    if (!readStringValue(in, static_cast<TokenId>(id++), *value)) return false;
  // Success is decided here without asking for the end of the file, so text after the last line is
  // not examined.
  return true;
}

bool Iso5006SimulParams::readParameters(const std::string& fileName, std::string& error) {
  try {
    // Has to precede readFile(), whose keyword and word searches would find nothing in empty
    // tables.
    buildMaps();
    TokenInput in(fileName);
    if (!in.isOpen()) {
      error = "Opening file failed";
      return false;
    }
    // Set in advance so that each false return of readFile() carries this message; cleared only
    // after a complete read.
    error = kCorrupted;
    if (!readFile(in)) return false;
    error.clear();
    return true;
  } catch (...) {
    error = kCorrupted;
    return false;
  }
}

// ---------------------------------------------------------------- writing

void Iso5006SimulParams::writeBeginSection(std::string& out, const std::string& name) const {
  out += getTokenStr(TOKEN_SECTION) + " \"" + name + "\"\n";
}

void Iso5006SimulParams::writeStringValue(std::string& out, TokenId id,
                                          const std::string& value) const {
  // Checked before anything is appended. The exception spares the write helpers a result of their
  // own and ends in writeParameters().
  if (!IsWritableText(value)) throw Unwritable();
  out += getTokenStr(id) + " = \"" + value + "\"\n";
}

void Iso5006SimulParams::writeBoolValue(std::string& out, TokenId id, bool value) const {
  writeStringValue(out, id, value ? "1" : "0");
}

void Iso5006SimulParams::writeDoubleValue(std::string& out, TokenId id, double value) const {
  // Written without quotes, because readDoubleValue() accepts only a number token.
  out += getTokenStr(id) + " = " + Number(value) + "\n";
}

void Iso5006SimulParams::write3DPointValue(std::string& out, TokenId id,
                                           const t3DPoint& value) const {
  // The three numbers form one quoted text such as "1;2;3" in form, which read3DPointValue()
  // splits at the semicolons.
  writeStringValue(out, id, Number(value.x) + ";" + Number(value.y) + ";" + Number(value.z));
}

void Iso5006SimulParams::writeIso5006ValueMM(std::string& out, TokenId exists, TokenId id,
                                             const Iso5006ValueMM& value) const {
  writeBoolValue(out, exists, value.isSet());
  // The value line is left out when unset, exactly as readIso5006ValueMM() expects after a "0"
  // flag.
  if (value.isSet()) writeDoubleValue(out, id, value.getValueMM());
}

void Iso5006SimulParams::writeSectorDist(std::string& out, const TSectorDist& dist) const {
  writeBoolValue(out, TOKEN_ACTIVE, dist.active);
  writeIso5006ValueMM(out, TOKEN_DIST_LEFTLAMP_EXISTS, TOKEN_DIST_LEFTLAMP, dist.distLeftLamp);
  writeIso5006ValueMM(out, TOKEN_DIST_RIGHTLAMP_EXISTS, TOKEN_DIST_RIGHTLAMP, dist.distRightLamp);
}

bool Iso5006SimulParams::writeParameters(const std::string& fileName) {
  try {
    buildMaps();
    // The whole text is built in memory first, so an early return or an exception leaves the
    // existing file untouched.
    std::string out;
    out += getTokenStr(TOKEN_HEADER) + "\n";
    writeStringValue(out, TOKEN_FILE_VERSION, "1.0");
    out += getTokenStr(TOKEN_KORVEL_VERSION) + " = 3\n";
    out += getTokenStr(TOKEN_KORVEL_REVISION) + " = 9\n";
    out += getTokenStr(TOKEN_KORVEL_PATCHLEVEL) + " = 17\n\n";
    const auto& types = Iso5006ConfigParam::getVehicleTypeMap();
    auto type = types.find(vehicleType);
    if (type != types.end()) writeStringValue(out, TOKEN_VEHICLETYPE, type->second);
    auto axis = axisWords_.find(longitudinalAxis);
    // An axis without a word could not be read back, so the write is given up.
    if (axis == axisWords_.end()) return false;
    writeStringValue(out, TOKEN_VEHICLE_LONGITUDINALAXIS, axis->second);

    writeBeginSection(out, "VEHICLEGEOMETRY");
    for (const std::string& name : vehicleGeometry)
      writeStringValue(out, TOKEN_VEHICLE_GEOMETRY, name);
    out += "ENDSECTION\n";
    writeBeginSection(out, "VEHICLENOSHOWGEOMETRY");
    for (const std::string& name : vehicleNoShowGeometry)
      writeStringValue(out, TOKEN_VEHICLE_GEOMETRY, name);
    out += "ENDSECTION\n";

    writeBoolValue(out, TOKEN_VEHICLE_GEOMETRY_IGNORE_HIDDEN_OBJECTS, ignoreHiddenObjects);
    writeBoolValue(out, TOKEN_HHREFERENCE_EXISTS, hhReferenceExists);
    if (hhReferenceExists) writeStringValue(out, TOKEN_HHREFERENCE, hhReferenceName);
    writeBoolValue(out, TOKEN_RRREFERENCE_EXISTS, rrReferenceExists);
    if (rrReferenceExists) writeStringValue(out, TOKEN_RRREFERENCE, rrReferenceName);
    writeStringValue(out, TOKEN_SEATINDEXPOINT, seatIndexPointName);
    writeStringValue(out, TOKEN_FAHRZEUGRAND_VORNE, vehicleEdgeFrontName);
    writeStringValue(out, TOKEN_FAHRZEUGRAND_HINTEN, vehicleEdgeBackName);
    writeStringValue(out, TOKEN_FAHRZEUGRAND_LINKS, vehicleEdgeLeftName);
    writeStringValue(out, TOKEN_FAHRZEUGRAND_RECHTS, vehicleEdgeRightName);
    writeDoubleValue(out, TOKEN_FAHRZEUGBREITE, vehicleWidth);
    writeStringValue(out, TOKEN_BODENNIVEAU, groundLevelName);

    writeBeginSection(out, "MIRRORS");
    for (const TSpiegel& mirror : mirrors) {
      // Looked up before the entry is written; a status value outside the table abandons the file.
      auto status = statusWords_.find(mirror.status);
      if (status == statusWords_.end()) return false;
      writeStringValue(out, TOKEN_MIRROROBJECT, mirror.name);
      writeStringValue(out, TOKEN_UNTERBAU, mirror.baseName);
      writeStringValue(out, TOKEN_STATUS, status->second);
    }
    out += "ENDSECTION\n";
    writeBeginSection(out, "CAMERAS");
    for (const TKamera& camera : cameras) {
      auto status = statusWords_.find(camera.status);
      if (status == statusWords_.end()) return false;
      writeStringValue(out, TOKEN_CAMERAOBJECT, camera.name);
      // TKamera has no member for this entry, but readFile() insists on the line, so an empty text
      // holds its place.
      writeStringValue(out, TOKEN_GEHAEUSE, "");
      writeStringValue(out, TOKEN_UNTERBAU, camera.baseName);
      writeStringValue(out, TOKEN_STATUS, status->second);
    }
    out += "ENDSECTION\n";

    writeDoubleValue(out, TOKEN_SPIEGELABTASTGENAUIGKEIT, mirrorSamplingAccuracy);
    writeDoubleValue(out, TOKEN_GENAUIGKEIT_VTC, accuracyVTC);
    writeDoubleValue(out, TOKEN_GENAUIGKEIT_RB, accuracyRB);

    writeBeginSection(out, "SECTORDIST");
    // The map yields the sectors in the order of their enum values, whatever order they were
    // entered in; the reader accepts them in any order.
    for (const auto& entry : sectorDistances) {
      auto sector = sectorWords_.find(entry.first);
      if (sector == sectorWords_.end()) return false;
      writeStringValue(out, TOKEN_VTC_SECTOR, sector->second);
      writeSectorDist(out, entry.second);
    }
    out += "ENDSECTION\n";
    writeBeginSection(out, "LIMITRBRDIST");
    writeSectorDist(out, limitRBDistances);
    out += "ENDSECTION\n";

    writeBoolValue(out, TOKEN_ZUSAMMENFASSUNGSCHATTEN, combineShadows);
    writeIso5006ValueMM(out, TOKEN_MAXBREITESCHATTEN_EXISTS, TOKEN_MAXBREITESCHATTEN,
                        maxShadowWidth);
    writeBoolValue(out, TOKEN_IGNORIEREDIREKTESICHT, ignoreDirectView);
    // Must list the same members in the same order as the table in readFile(); a difference would
    // put texts into the wrong fields after reading back.
    const std::string* texts[] = {&vehicleManufacturer,   &operationMass,
                                  &productIdentification, &vehicleYearOfManufacture,
                                  &operationStationType,  &operationStationYearOfManufacture,
                                  &vehicleEquipment,      &additionalRemarks,
                                  &inspectorName,         &logoFileName};
    int id = TOKEN_FAHRZEUGHERSTELLER;
    for (const std::string* value : texts)
      writeStringValue(out, static_cast<TokenId>(id++), *value);
    // The only step that touches the disk, reached once all values have proved writable; its
    // result becomes the result of the call.
    return NSKorvelMisc::WriteFileBeside(fileName, out);
  } catch (...) {
    return false;
  }
}

// ---------------------------------------------------------------- eye spacing

double Iso5006SimulParams::getVTCEyeSpacing(ISO_5006::VTCSector sector) const {
  // Uses find() because operator[] would add a missing sector and is not available in a const
  // method.
  auto it = sectorDistances.find(sector);
  // The thrown object is a string literal, so a handler has to catch const char*, not
  // std::exception.
  if (it == sectorDistances.end()) throw "Invalid Sector";
  // Lamp distances of 30 and 35 mm give a spacing of 65. The entry's `active` switch plays no
  // part.
  return it->second.distLeftLamp.getValueMM() + it->second.distRightLamp.getValueMM();
}

double Iso5006SimulParams::getRBEyeSpacing() const {
  // Unlike the sector distances these are a plain member, so there is no missing entry to report.
  return limitRBDistances.distLeftLamp.getValueMM() + limitRBDistances.distRightLamp.getValueMM();
}
