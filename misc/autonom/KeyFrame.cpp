#include "misc/autonom/KeyFrame.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "misc/anthro/kaeutils.h"

namespace {

// One token; false (and an empty text) when none could be read.
bool Token(FILE* file, char (&token)[KAE_TOKEN_MAX + 1]) {
  token[0] = '\0';
  if (gReadSTRING(file, token) == ED_TRUE) return true;
  token[0] = '\0';
  return false;
}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

ErrorData CKeyFrame::setAnchorLinkID(const std::string& identifier) {
  if (identifier.empty()) return ED_FALSE;
  anchor_ = identifier;
  position_ = CVector3D();
  orientation_ = CAngle3D();
  return ED_TRUE;
}

ErrorData CKeyFrame::setBase(const CVector3D& position, const CAngle3D& orientation) {
  position_ = position;
  orientation_ = orientation;
  anchor_.clear();
  return ED_TRUE;
}

ErrorData CKeyFrame::setJointDataVec(const std::vector<CKeyFrameJointData*>& records) {
  joints_.clear();
  if (records.empty()) return ED_FALSE;
  joints_ = records;
  return ED_TRUE;
}

ErrorData CKeyFrame::loadKeyFrame(const std::string& path) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "r"));
  if (!file) return ED_FALSE;
  return readFile(file.get());
}

ErrorData CKeyFrame::readFile(FILE* file) {
  char token[KAE_TOKEN_MAX + 1];
  // Header: the format version is read and ignored, and so is the word
  // after the time index.
  if (gReadParameter(file, "!VHMOT") != ED_TRUE || !Token(file, token)) return ED_FALSE;
  if (gReadParameter(file, "TIME_INDEX") != ED_TRUE || !Token(file, token)) return ED_FALSE;
  setTimeIndex(std::strtod(token, nullptr));
  if (!Token(file, token)) return ED_FALSE;

  // Base.
  Token(file, token);
  if (std::strcmp(token, "ANCHOR") == 0) {
    if (!Token(file, token) || setAnchorLinkID(token) != ED_TRUE) return ED_FALSE;
  } else {
    CVector3D position;
    CAngle3D orientation;
    if (std::strcmp(token, "POSITION") == 0) position.read(file);
    // The token after the position is always taken as the place of
    // "ORIENTATION".
    Token(file, token);
    if (std::strcmp(token, "ORIENTATION") == 0) orientation.read(file);
    setBase(position, orientation);
  }

  // Joint records; the priority carries over from record to record.
  joints_.clear();
  CPriority priority;
  while (gReadParameter(file, "LINK_ID") == ED_TRUE) {
    if (!Token(file, token)) return ED_FALSE;
    std::unique_ptr<CKeyFrameJointData> record(new CKeyFrameJointData);
    record->name = token;
    if (record->angles.readP(file, "ANGLE") != ED_TRUE) return ED_FALSE;
    if (priority.readP(file, "PRIORITY") != ED_TRUE) return ED_FALSE;
    record->priority = priority;
    joints_.push_back(record.release());
  }
  return ED_TRUE;
}
