// Inputs of the landmark-based creation: the parameter file, the alias maps,
// the subject measurement file, the landmark check, the protocol header and
// the input dump.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "base/CSVFileReader.h"
#include "base/fname.h"
#include "base/host.h"
#include "base/keyvalue.h"
#include "base/timefunc.h"
#include "misc/anthro/lbmc/landmarks_based_manikin_creation.h"
#include "misc/anthro/lbmc/lbmc_frames.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr double kDegToRad = 3.141592653589793 / 180.0;

// The cast to unsigned char is needed because std::toupper is undefined for negative values, which
// a plain char can hold for non-ASCII letters.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// %NAME% references expanded in a buffer of 256 characters; empty when a
// reference cannot be expanded.
std::string expanded(const char* path) {
  // The path is expanded in place, so the constant pattern first has to be copied into a writable
  // buffer.
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, "%s", path);
  if (FlnEvaluatePath(buffer, sizeof buffer) != 0) return std::string();
  return buffer;
}

// The canonical name of an alias: the first entry of the alias in file
// order (equal keys of a multimap keep their insertion order).
std::string lookup(const std::multimap<std::string, std::string>& map, const std::string& alias) {
  // lower_bound stops at the next larger key when the alias is absent, hence the comparison. Keys
  // are stored in upper case by readMap, so callers pass the alias in upper case too.
  const auto found = map.lower_bound(alias);
  if (found == map.end() || found->first != alias) return std::string();
  return found->second;
}

// Tests the three neighbouring cells x, y and z before getAsPoint reads them.
bool isPoint(const CSVFileReader& csv, int row, int column) {
  return csv.isANumber(row, column) && csv.isANumber(row, column + 1) &&
         csv.isANumber(row, column + 2);
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const t3DPoint& point) {
  return out << point.x << ' ' << point.y << ' ' << point.z;
}

// The pattern ends in a slash, so callers append a file name directly. An empty result makes
// readParameter skip the local file.
std::string LandmarksBasedManikinCreation::getLocalDir() const { return expanded("%LOCAL_DIR%/"); }

std::string LandmarksBasedManikinCreation::getRuntimePath() const {
  return expanded("%KORVEL_RT%/landmarksbasedmanikincreation/");
}

bool LandmarksBasedManikinCreation::segmentExists(const std::string& segment) const {
  return segmentLandmarkData.count(segment) > 0;
}

// Returns a reference into postureMarkerPositions, which stays valid only as long as that entry
// exists. The error is thrown as a std::string, not as an error code.
const LandmarksBasedManikinCreation::tMarkerPositions&
LandmarksBasedManikinCreation::findMarkerPositions(const std::string& posture) const {
  const auto found = postureMarkerPositions.find(posture);
  if (found == postureMarkerPositions.end()) {
    throw std::string("Unknown Posture Identifier: '") + posture + "'";
  }
  return found->second;
}

// Copies the positions of the current posture into the map type that findAlternativePosition
// expects. It throws if postureIdentifier has no entry.
std::map<std::string, t3DPoint> LandmarksBasedManikinCreation::getMarkerPositions() const {
  const tMarkerPositions& positions = findMarkerPositions(postureIdentifier);
  return std::map<std::string, t3DPoint>(positions.begin(), positions.end());
}

// Reads the parameters in a fixed order of labels. The coefficients and the two dispersions are
// scanned straight into the members, so those read before a failure keep their new values; the
// other settings are assigned only after the whole file was accepted.
bool LandmarksBasedManikinCreation::readParameter() {
  FILE* file = nullptr;
  const std::string local = getLocalDir();
  if (!local.empty()) {
    const std::string path = local + "lbmcParameter.txt";
    file = std::fopen(path.c_str(), "r");
    if (file != nullptr) {
      std::printf("using local lbmc parameter file\n\n%s\n\n", path.c_str());
      std::fflush(stdout);
    }
  }
  // The runtime file is tried only when no local file could be opened. A local file that opens but
  // has a wrong layout makes the function return false without this second attempt.
  if (file == nullptr) {
    const std::string runtime = getRuntimePath();
    if (runtime.empty()) return false;
    file = std::fopen((runtime + "lbmcParameter.txt").c_str(), "r");
  }
  if (file == nullptr) return false;

  int method = 0, setMeasures = 0, scale = 0, posture = 0, saveRestrictions = 0, saveDims = 0;
  int optimisation = 0;
  double* h1 = hjc1Coefficients;
  double* h2 = hjc2Coefficients;
  double* g = ghjcCoefficients;
  double* s = scjcCoefficients;
  // Each label has to match literally, and the first mismatch ends the chain. The blank at the end
  // of a format skips the line break, so the next label starts at its first letter. The last
  // format has no such blank, because the loop below has to see the end of that line.
  bool ok =
      std::fscanf(file, " Hip Joint Regression Method = %d ", &method) == 1 &&
      std::fscanf(file, "Regression Coefficients for HJC 1 = %lf %lf %lf ", &h1[0], &h1[1],
                  &h1[2]) == 3 &&
      std::fscanf(file, "Regression Coefficients for HJC 2 = %lf %lf %lf %lf %lf %lf ", &h2[0],
                  &h2[1], &h2[2], &h2[3], &h2[4], &h2[5]) == 6 &&
      std::fscanf(file, "Regression Coefficients for GHJC = %lf %lf %lf %lf %lf %lf ", &g[0], &g[1],
                  &g[2], &g[3], &g[4], &g[5]) == 6 &&
      std::fscanf(file, "Regression Coefficients for SCJC = %lf %lf %lf %lf %lf %lf ", &s[0], &s[1],
                  &s[2], &s[3], &s[4], &s[5]) == 6 &&
      std::fscanf(file, "Fixation Restriction Dispersion = %lf ", &fixationDispersion) == 1 &&
      std::fscanf(file, "Direction Restriction Dispersion = %lf ", &directionDispersion) == 1 &&
      std::fscanf(file, "Set Measures = %d ", &setMeasures) == 1 &&
      std::fscanf(file, "Scale Skeleton = %d ", &scale) == 1 &&
      std::fscanf(file, "Calculate Posture = %d ", &posture) == 1 &&
      std::fscanf(file, "Save Restrictions = %d ", &saveRestrictions) == 1 &&
      std::fscanf(file, "Save Body Dimensions = %d", &saveDims) == 1;
  if (ok) {
    // The rest of the line of the last value ends it (readString reads whole
    // lines).
    int c;
    // "1" followed by blanks is accepted, "1x" is not. The line break itself is consumed, so the
    // following read starts on a new line.
    while ((c = std::fgetc(file)) != EOF && c != '\n') {
      if (!std::isspace(c)) {
        ok = false;
        break;
      }
    }
  }
  char text[512] = {0};
  // A test file name longer than 99 characters makes the file unreadable
  // (the field holds at most 99).
  ok = ok && readString(file, "Body Dim Test File", text) == 1 && std::strlen(text) <= 99;
  ok = ok && std::fscanf(file, " Do Posture Optimization For Calculation On BCS = %d",
                         &optimisation) == 1;
  // Closed before the result is tested, so success and failure share this one call.
  std::fclose(file);
  if (!ok) return false;
  hipJointRegressionMethod = method;
  doSetMeasures = setMeasures != 0;
  doScaleSkeleton = scale != 0;
  doCalculatePosture = posture != 0;
  doSaveRestrictions = saveRestrictions != 0;
  doSaveBodyDimensions = saveDims != 0;
  bodyDimTestFile = text;
  postureOptimizationOnBCS = optimisation != 0;
  return true;
}

// The first aliasColumns cells of a row are aliases and the next cell is the canonical name. With
// aliasColumns = 2, the row "a,b,C" gives the entries A -> C and B -> C. Aliases are converted to
// upper case, canonical names are kept as written.
std::multimap<std::string, std::string> LandmarksBasedManikinCreation::readMap(
    const std::string& fileName, int aliasColumns) const {
  const std::string directory = getRuntimePath();
  const std::string path = directory + fileName;
  // Opening the file once beforehand turns a missing map into EC_CALCULATION before the CSV reader
  // is constructed.
  std::ifstream probe;
  if (!directory.empty()) probe.open(path);
  if (directory.empty() || !probe.is_open()) throw EC_CALCULATION;
  probe.close();
  const CSVFileReader csv(path);
  std::multimap<std::string, std::string> map;
  for (int row = 0; row < csv.getNrRows(); ++row) {
    const std::string canonical = csv.getAsString(row, aliasColumns);
    for (int column = 0; column < aliasColumns; ++column) {
      const std::string alias = csv.getAsString(row, column);
      // A leading '#' disables only this cell; the other aliases of the row are still added.
      if (alias.empty() || alias[0] == '#') continue;
      map.emplace(upper(alias), canonical);
    }
  }
  return map;
}

// Walks down the first column and handles a section wherever a row holds one of the keywords,
// written exactly. Results are added to the members, and apart from postureIdentifier nothing from
// an earlier load is cleared. Problems in single values go to the protocol, while an unreadable
// file, an unreadable map or the lack of a usable posture is thrown.
void LandmarksBasedManikinCreation::loadSubjectMeasurementFile(const std::string& fileName) {
  {
    std::ifstream probe(fileName);
    if (!probe.is_open()) throw EC_MEASUREMENT_FILE;
  }
  const CSVFileReader csv(fileName);
  if (protocolGood()) {
    protocol << "Invalid imported Marker Positions:\n----------------------------------\n\n";
  }
  const int rows = csv.getNrRows();
  auto c0 = [&](int row) { return csv.getAsString(row, 0); };

  int row = 0;
  while (row < rows) {
    const std::string keyword = c0(row);
    // By default the outer loop goes on with the row after the keyword and passes over the
    // section's data rows again. They have no effect there unless their first cell equals a
    // keyword, so no section has to report where it ended.
    int next = row + 1;
    if (keyword == "SUBJECT_PARAMETER") {
      const auto map = readMap("subjectParameterMap.csv", 2);
      for (int r = row + 1; r < rows; ++r) {
        const std::string name = c0(r);
        // An empty first cell ends the section, so a blank row between parameters would cut off
        // the ones below it.
        if (name.empty() || name == "ENVIRONMENTAL_PARAMETER") break;
        const std::string canonical = lookup(map, upper(name));
        // Names without an entry in the alias map are skipped without a message.
        if (canonical.empty()) continue;
        if (canonical == "GENDER") {
          const std::string value = csv.getAsString(r, 1);
          // The value is compared in upper case only. Any other spelling leaves gender as it was,
          // which the test at the end of the function may report.
          if (value == "MALE") gender = GENDER_MAN;
          if (value == "FEMALE") gender = GENDER_WOMAN;
        } else if (canonical == "PELVIS_TRANSVERSAL_ROTATION") {
          // Angles are given in degrees and kept in radians, so 90 is stored as about 1.5708. The
          // metacarpale offsets below are taken over unchanged.
          pelvisTransversalRotation = csv.getAsDouble(r, 1) * kDegToRad;
        } else if (canonical == "SHANK_TORSION") {
          shankTorsion = csv.getAsDouble(r, 1) * kDegToRad;
        } else if (canonical == "THORAX_TRANSVERSAL_ROTATION") {
          thoraxTransversalRotation = csv.getAsDouble(r, 1) * kDegToRad;
        } else if (canonical == "OFFSET_METACARPALE_2") {
          offsetMetacarpale2 = csv.getAsDouble(r, 1);
        } else if (canonical == "OFFSET_METACARPALE_5") {
          offsetMetacarpale5 = csv.getAsDouble(r, 1);
        } else if (canonical == "WEIGHT" || canonical == "AGE") {
        } else if (!csv.isEmpty(r, 1)) {
          // Reached by the remaining canonical names except WEIGHT and AGE, which are recognised
          // but not stored. An empty cell creates no entry, and a repeated name replaces the
          // earlier value.
          subjectMeasures[canonical] = csv.getAsDouble(r, 1);
        }
      }
    } else if (keyword == "ENVIRONMENTAL_PARAMETER") {
      const auto map = readMap("environmentalParameterMap.csv", 1);
      for (int r = row + 1; r < rows; ++r) {
        const std::string name = c0(r);
        if (name.empty() || name == "MARKERS" || name == "JOINT_CENTER") break;
        if (lookup(map, upper(name)) == "MEASUREMENT_VERTICAL_AXIS") {
          verticalAxis = csv.getAsVector(r, 1);
          const double length =
              std::sqrt(verticalAxis.x * verticalAxis.x + verticalAxis.y * verticalAxis.y +
                        verticalAxis.z * verticalAxis.z);
          // The axis is brought to unit length, for example (0,0,2) to (0,0,1). A zero vector is
          // left as it is, because dividing by its length would give invalid numbers.
          if (length > 0.0) {
            verticalAxis.x /= length;
            verticalAxis.y /= length;
            verticalAxis.z /= length;
          }
        }
      }
    } else if (keyword == "JOINT_CENTER") {
      for (int r = row + 1; r < rows; ++r) {
        const std::string segment = c0(r);
        if (segment.empty() || segment == "MARKERS") break;
        // The cell is kept as text; nothing is converted to a number here. A second row for the
        // same segment replaces the first.
        jointCenters[segment] = csv.getAsString(r, 1);
      }
    } else if (keyword == "MARKERS") {
      for (int r = row + 1; r < rows; ++r) {
        const std::string segment = c0(r);
        if (segment.empty() || segment == "SEGMENT" || segment == "ANATOMICAL_LANDMARKS") break;
        std::vector<std::string> names;
        // The first empty cell ends the list, so a gap hides the markers after it. The loop has no
        // other bound and relies on isEmpty being true beyond the last column.
        for (int column = 1; !csv.isEmpty(r, column); ++column) {
          names.push_back(csv.getAsString(r, column));
        }
        // Assignment replaces the whole list, so a segment split over two rows keeps only the
        // markers of the second.
        segmentMarkers[segment] = names;
      }
    } else if (keyword == "SEGMENT") {
      std::vector<std::string> header;
      // The marker names stand in the keyword row itself, at columns 5, 8, 11 and so on, each
      // above the x of its three coordinates. Columns 2 to 4 belong to the landmark.
      for (int column = 5; !csv.isEmpty(row, column); column += 3) {
        header.push_back(csv.getAsString(row, column));
      }
      for (int r = row + 1; r < rows; ++r) {
        const std::string segment = c0(r);
        if (segment.empty() || segment == "POSTURE" || segment == "RIBS") break;
        const std::string landmark = csv.getAsString(r, 1);
        tLandmarkEntry entry;
        // One empty landmark coordinate is enough to store the name with a zero position and no
        // markers. A cell that is filled but not numeric is handled differently: the row is
        // reported and dropped.
        if (csv.isEmpty(r, 2) || csv.isEmpty(r, 3) || csv.isEmpty(r, 4)) {
          entry.emplace_back(landmark, t3DPoint{0.0, 0.0, 0.0});
        } else if (!isPoint(csv, r, 2)) {
          if (protocolGood()) {
            protocol << "  AL Position for '" << landmark << "' in SEGMENT-Section\n";
          }
          continue;
        } else {
          // The landmark is the first element of the entry, and its markers follow in header
          // order. Code that reads the entry has to keep the two apart by this position.
          entry.emplace_back(landmark, csv.getAsPoint(r, 2));
          for (std::size_t k = 0; k < header.size(); ++k) {
            const int column = 5 + 3 * static_cast<int>(k);
            // An unusable marker is left out on its own; the landmark and the other markers of the
            // row remain. Positions in the entry therefore need not correspond to header indices,
            // so markers are identified by name.
            if (isPoint(csv, r, column)) {
              entry.emplace_back(header[k], csv.getAsPoint(r, column));
            } else if (protocolGood()) {
              protocol << "  Marker Position '" << header[k] << "' for AL '" << landmark
                       << "' in SEGMENT-Section\n";
            }
          }
        }
        segmentLandmarkData.emplace(segment, entry);
      }
    } else if (keyword == "RIBS") {
      // Rib rows are stepped over and not stored. This is the only section that moves next
      // further, up to POSTURE, an empty first cell or the end of the file.
      next = row + 1;
      while (next < rows && !c0(next).empty() && c0(next) != "POSTURE") ++next;
    } else if (keyword == "POSTURE") {
      const auto map = readMap("postureIdentifierMap.csv", 1);
      // Cleared so that the first complete posture of this section becomes the current one.
      postureIdentifier.clear();
      std::vector<std::string> markers;
      // The names come from the row below the keyword, at columns 1, 4, 7 and so on; the postures
      // start one row further down.
      for (int column = 1; !csv.isEmpty(row + 1, column); column += 3) {
        markers.push_back(csv.getAsString(row + 1, column));
      }
      for (int r = row + 2; r < rows; ++r) {
        // Empty rows are skipped and do not end the section. Each later row with a filled first
        // cell is read as a posture, so this section belongs at the end of the file.
        if (csv.isEmpty(r, 0)) continue;
        const std::string name = upper(c0(r));
        tMarkerPositions positions;
        bool complete = true;
        for (std::size_t k = 0; k < markers.size(); ++k) {
          const int column = 1 + 3 * static_cast<int>(k);
          if (isPoint(csv, r, column)) {
            positions[markers[k]] = csv.getAsPoint(r, column);
          } else {
            // One unusable marker rejects the whole posture, but the loop goes on so that the
            // protocol lists all of its unusable markers.
            complete = false;
            if (protocolGood()) {
              protocol << "  Marker Position for '" << markers[k] << "' in POSTURE-Section ('"
                       << name << "')\n";
            }
          }
        }
        if (!complete) continue;
        std::string identifier = lookup(map, name);
        // A posture without an alias entry stays usable under its own name in upper case.
        if (identifier.empty()) identifier = name;
        // Two rows that lead to the same identifier do not add up: the later complete one replaces
        // the earlier.
        postureMarkerPositions[identifier] = positions;
        if (identifier == "STANDING") hasStandingPosture = true;
        if (postureIdentifier.empty()) postureIdentifier = identifier;
      }
    }
    row = next;
  }
  // An unknown gender is only noted in the protocol and loading continues.
  if (gender != GENDER_MAN && gender != GENDER_WOMAN && protocolGood()) {
    protocol << "*** ERROR in measurement file: unknown gender!\n";
  }
  if (protocolGood()) protocol << "\n\n";
  // Thrown last, so the messages about rejected postures are already in the protocol when the
  // caller sees the error.
  if (postureIdentifier.empty()) throw EC_NO_POSTURE;
}

// Checks landmarkPositions, which loadSubjectMeasurementFile does not fill; it has to be filled
// from the segment data before this call, or the needed landmarks count as missing.
void LandmarksBasedManikinCreation::checkNeededAnatomicalLandmarks() {
  static const std::vector<std::pair<std::string, std::vector<std::string>>> kNeeded = {
      {"Pelvis", {"LIAS", "RIAS", "LIPS", "RIPS"}},
      {"RightThigh", {"RFME", "RFLE"}},
      {"LeftThigh", {"LFME", "LFLE"}},
      {"RightShank", {"RTAM", "RFAL", "RFNE"}},
      {"LeftShank", {"LTAM", "LFAL", "LFNE"}},
      {"RightFoot", {"RFM1", "RFM5", "RFCC"}},
      {"LeftFoot", {"LFM1", "LFM5", "LFCC"}},
      {"Thorax", {"MTV3 / TV3 / MCV7 / CV7", "MTV8 / TV8", "MSJN / SJN", "MSXS / SXS"}},
      {"RightClavicle", {"RCSJ", "RCAJ", "RCAS"}},
      {"LeftClavicle", {"LCSJ", "LCAJ", "LCAS"}},
      {"RightHumerus", {"RHLE", "RHLT", "RHME", "RUSP", "RRSP"}},
      {"LeftHumerus", {"LHLE", "LHLT", "LHME", "LUSP", "LRSP"}},
      {"RightHand", {"RUSP", "RRSP", "RHM2", "RHM5"}},
      {"LeftHand", {"LUSP", "LRSP", "LHM2", "LHM5"}}};
  // The set merges landmarks shared by segments: RUSP is needed by both RightHumerus and RightHand
  // but is reported once.
  std::set<std::string> needed;
  for (const auto& [segment, landmarks] : kNeeded) {
    // Only segments present in the measurement file make demands, so a partial measurement can
    // pass.
    if (segmentExists(segment)) needed.insert(landmarks.begin(), landmarks.end());
  }
  bool missing = false;
  for (const std::string& text : needed) {
    bool found = false;
    for (const std::string& name : splitAlternatives(text)) {
      // One measured alternative is enough: "MTV8 / TV8" is satisfied by either name.
      if (landmarkPositions.count(name) > 0) found = true;
    }
    if (found) continue;
    missing = true;
    if (protocolGood()) {
      protocol << "*** ERROR: Anatomical Landmark '" << text
               << "' is missing in the measurement file!\n";
    }
  }
  // Thrown after the loop, so the protocol names all missing landmarks and not just the first.
  if (missing) throw EC_LANDMARKS;
}

void LandmarksBasedManikinCreation::writeProtocolHeader() {
  if (!protocolGood()) return;
  char user[51] = {0};
  // The name is used only if the call succeeds and the text is not empty; otherwise the header
  // shows a placeholder.
  const bool haveUser = BaseGetUserName(user, sizeof user) == 0 && user[0] != '\0';
  TimeTV tv{};
  TimeStruct(TimeNow(), &tv);
  const char* system = std::getenv("SYSTEM");
  // getenv returns null for an unset variable, which must not reach the std::string; an empty
  // value is treated the same way.
  std::string systemText = system != nullptr && system[0] != '\0' ? system : "[unknown]";
  if (systemText.size() > 50) systemText.resize(50);
  char minute[8];
  // Minutes are padded to two digits, so 5 is written as "05"; the hour is written without
  // padding.
  std::snprintf(minute, sizeof minute, "%02d", static_cast<int>(tv.min));
  // The month is counted from zero in tv.mon, so one is added for the date.
  protocol << "Protocol of Landmark Based Manikin Creation\n"
           << "===========================================\n\n"
           << "Korvel V" << kKorvelVersionMajor << '.' << kKorvelVersionMinor << '.'
           << kKorvelVersionPatch << '\n'
           << "Author: " << (haveUser ? user : "[unknown]") << '\n'
           << "Creation Date: " << tv.mon + 1 << '/' << tv.mday << '/' << tv.year << ", " << tv.hour
           << ':' << minute << '\n'
           << "System: " << systemText << "\n\n\n";
}

// Prints the values as they are held after loading, not as they stand in the file: rotations
// appear in radians, the vertical axis in its normalised form and postures under their canonical
// identifiers.
std::ostream& operator<<(std::ostream& out, const LandmarksBasedManikinCreation& lbmc) {
  out << "SUBJECT PARAMETER:\n"
      << "  GENDER: " << lbmc.gender << '\n'
      << "  PELVIS_TRANSVERSAL_ROTATION: " << lbmc.pelvisTransversalRotation << '\n'
      << "  SHANK_TORSION: " << lbmc.shankTorsion << '\n'
      << "  THORAX_TRANSVERSAL_ROTATION: " << lbmc.thoraxTransversalRotation << '\n'
      << "  OFFSET_METACARPALE_2: " << lbmc.offsetMetacarpale2 << '\n'
      << "  OFFSET_METACARPALE_5: " << lbmc.offsetMetacarpale5 << '\n';
  for (const auto& [name, value] : lbmc.subjectMeasures) {
    out << "  " << name << ": " << value << '\n';
  }
  out << "\nENVIRONMENTAL PARAMETER:\n"
      << "  MEASUREMENT_VERTICAL_AXIS: " << lbmc.verticalAxis << "\n\nMARKERS:\n";
  for (const auto& [segment, markers] : lbmc.segmentMarkers) {
    out << "  " << segment << ": ";
    for (const std::string& marker : markers) out << ' ' << marker;
    out << '\n';
  }
  out << "\nSEGMENT:\n";
  for (const auto& [segment, entry] : lbmc.segmentLandmarkData) {
    out << "  " << segment << ": \n";
    // The first pair printed for an entry is the landmark itself, the others are its markers.
    for (const auto& [name, point] : entry) {
      out << "    (" << name << " -> " << point << ")\n";
    }
    out << '\n';
  }
  out << "\nPOSTURE:\n";
  for (const auto& [identifier, markers] : lbmc.postureMarkerPositions) {
    out << "  " << identifier << '\n';
    for (const auto& [marker, point] : markers) {
      out << "    " << marker << ": " << point << '\n';
    }
    out << '\n';
  }
  return out;
}
