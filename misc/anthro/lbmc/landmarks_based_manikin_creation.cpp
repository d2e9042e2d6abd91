// The construction sequence of the landmark-based creation and the ending of
// its protocol.
#include "misc/anthro/lbmc/landmarks_based_manikin_creation.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "base/fname.h"
#include "ngkernel/flat_interface/kvs.h"

// Runs the creation as one fixed sequence and ends the protocol whether that sequence succeeds or
// throws. The public constructor reads the parameters and the measurement, derives the segment
// frames, then takes one kernel manikin through measures, skeleton, posture and reference points,
// each step working on the body left by the one before. The protocol goes to a temporary file that
// cleanup() renames into place. This delegated constructor only sets fields, and the public one
// builds on it.
LandmarksBasedManikinCreation::LandmarksBasedManikinCreation(CalcFlagPelvis pelvis,
                                                             CalcFlagFoot foot,
                                                             CalcFlagThorax thorax)
    : gender(GENDER_UNKNOWN), calcFlagPelvis(pelvis), calcFlagFoot(foot), calcFlagThorax(thorax) {}

LandmarksBasedManikinCreation::LandmarksBasedManikinCreation(
    const std::string& measurementFile, int flexibility, PostureSimulationType simulationType,
    CreateRefPoints refPoints, CalcFlagPelvis pelvis, CalcFlagFoot foot, CalcFlagThorax thorax,
    const std::string& protocolFile)
    : LandmarksBasedManikinCreation(pelvis, foot, thorax) {
  try {
    if (!protocolFile.empty()) {
      // A new file of our own beside the protocol (created exclusively).
      std::string name = protocolFile + ".XXXXXX";
      const int fd = mkstemp(&name[0]);
      if (fd < 0) throw EC_PROTOCOL_FILE;
      // mkstemp() creates the file with mode 0600, so it is given the mode an ordinary new file
      // would have: with a umask of 022 that is 0644. The mask can only be read by setting it,
      // hence the second call that puts it back.
      const mode_t mask = umask(0);
      umask(mask);
      fchmod(fd, 0666 & ~mask);
      close(fd);
      protocolTemporary = name;
      protocolFileName = protocolFile;
      protocol.open(protocolTemporary, std::ios::out | std::ios::trunc | std::ios::binary);
      if (!protocol.good()) throw EC_PROTOCOL_FILE;
      writeProtocolHeader();
      FlnComponents parts{};
      if (FlnSplit(protocolFile.c_str(), &parts) == 0) {
        protocolDirectory = std::string(parts.fnc_node) + parts.fnc_drive + parts.fnc_dir;
        if (protocolDirectory.size() > 255) protocolDirectory.resize(255);
      }
    }
    if (!readParameter()) throw EC_PARAMETER_FILE;
    loadSubjectMeasurementFile(measurementFile);
    calculateKinematicalParameter();
    manikinId = createInitialManikin(gender, flexibility);
    if (manikinId == 0) throw EC_CREATE_MANIKIN;
    saveBodyDimensions(manikinId, "LBMC_Init.dim");
    // Measures come before the skeleton because scaleSkeleton() reads the current lengths and
    // scales from them.
    if (doSetMeasures) {
      setMeasures(manikinId, subjectMeasures);
      saveBodyDimensions(manikinId, "LBMC_Measures.dim");
    }
    if (doScaleSkeleton) {
      scaleSkeleton(manikinId);
      saveBodyDimensions(manikinId, "LBMC_Scaling.dim");
    }
    if (!bodyDimTestFile.empty() &&
        KVS_LoadDataSet(manikinId, bodyDimTestFile.c_str(), DST_BODYMEAS) == KVSERR_OK) {
      std::cout << "Body Dimension File '" << bodyDimTestFile << "' loaded." << std::endl;
    }
    if (doCalculatePosture) calculatePosture(manikinId, simulationType);
    if (refPoints == CRP_MANIKIN) {
      createReferencePointsBasedOnManikin(manikinId, postureIdentifier);
    } else if (refPoints == CRP_MEASUREMENT) {
      createReferencePointsBasedOnMeasurement(manikinId, postureIdentifier);
    }
  } catch (...) {
    // An error ends the protocol too, so the entries written up to it replace the previous
    // protocol.
    cleanup();
    throw;
  }
}

LandmarksBasedManikinCreation::~LandmarksBasedManikinCreation() { cleanup(); }

// May run twice: the delegated constructor has finished, so an exception from the public one also
// calls the destructor after the catch block. The closed stream and the cleared name make the
// second run do nothing.
void LandmarksBasedManikinCreation::cleanup() {
  if (protocol.is_open() && protocol.good()) {
    protocol << "\n------ End of Protocol File ------\n";
    protocol.close();
  }
  if (!protocolTemporary.empty()) {
    if (protocol.is_open()) protocol.close();
    if (std::rename(protocolTemporary.c_str(), protocolFileName.c_str()) != 0) {
      std::remove(protocolTemporary.c_str());
    }
    protocolTemporary.clear();
  }
}

void LandmarksBasedManikinCreation::calculateKinematicalParameter() {
  // The frame functions read these landmark maps, so they are filled first.
  landmarkPositions = calculateGlobalALPositions(postureIdentifier);
  if (hasStandingPosture) {
    standingLandmarkPositions = calculateGlobalALPositions("STANDING");
  } else {
    standingLandmarkPositions.clear();
  }
  checkNeededAnatomicalLandmarks();
  localCoordinateSystems.clear();
  bodyCoordinateSystems.clear();
  for (const auto& [segment, pair] : calculateCoordinateSystems()) {
    localCoordinateSystems[segment] = pair.first;
    bodyCoordinateSystems[segment] = pair.second;
  }
}
