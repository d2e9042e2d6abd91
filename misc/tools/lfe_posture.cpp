// LFE posture files: the element table, the file reader and the posture
// applied to a kernel manikin.
#include "misc/tools/lfe_posture.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/eulerquat.h"
#include "base/matfunc.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr int kRows = 28;
constexpr double kDegToRad = M_PI / 180.0;

NGPOS_ElementDataType g_table[kRows] = {
    {"BEC", "BEC", {1, 1, 1}, -1, {}}, {"SEH", "SEH", {0, 1, 1}, -1, {}},
    {"ULW", "ULW", {0, 1, 1}, -1, {}}, {"OLW", "OLW", {1, 1, 1}, -1, {}},
    {"UBW", "UBW", {1, 1, 1}, -1, {}}, {"OBW", "OBW", {1, 1, 1}, -1, {}},
    {"UHW", "UHW", {1, 1, 1}, -1, {}}, {"OHW", "OHW", {1, 1, 1}, -1, {}},
    {"BRK", "BRK", {0, 0, 1}, -1, {}}, {"SBR", "SBR", {1, 1, 1}, -1, {}},
    {"OAR", "OAR", {1, 1, 1}, -1, {}}, {"UAR", "UAR", {1, 1, 0}, -1, {}},
    {"HAR", "HAR", {0, 1, 1}, -1, {}}, {"SBL", "SBL", {1, 1, 1}, -1, {}},
    {"OAL", "OAL", {1, 1, 1}, -1, {}}, {"UAL", "UAL", {1, 1, 0}, -1, {}},
    {"HAL", "HAL", {0, 1, 1}, -1, {}}, {"KO", "KO", {1, 1, 1}, -1, {}},
    {"OSR", "OSR", {1, 1, 1}, -1, {}}, {"USR", "USR", {1, 1, 0}, -1, {}},
    {"GNR", "FUR", {1, 0, 1}, -1, {}}, {"GBR", "FBR", {0, 0, 1}, -1, {}},
    {"OSL", "OSL", {1, 1, 1}, -1, {}}, {"USL", "USL", {1, 1, 0}, -1, {}},
    {"GNL", "FUL", {1, 0, 1}, -1, {}}, {"GBL", "FBL", {0, 0, 1}, -1, {}},
    {"FIL", "FIL", {1, 0, 0}, -1, {}}, {"FIR", "FIR", {1, 0, 0}, -1, {}},
};
double g_pelvis[3] = {};
double g_sightLength = 0.0;

// The values a load reads, taken into the process-wide ones only when the
// whole file has been read.
struct Values {
  double angles[kRows][3];
  long startJoint[kRows];
  double pelvis[3];
  double sightLength;
};

// The file's lines, comment lines skipped.
class Lines {
 public:
  explicit Lines(std::FILE* f) : f_(f) {}
  // False at the end of the file or on a read failure.
  bool Next(std::string& line) {
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, f_)) {
      line = buffer;
      // A longer line is cut: the rest is dropped.
      if (!line.empty() && line.back() != '\n') {
        int c;
        while ((c = std::fgetc(f_)) != EOF && c != '\n') {
        }
      }
      if (!line.empty() && line[0] == '*') continue;
      return true;
    }
    return false;
  }
  bool Number(double& value) {
    std::string line;
    if (!Next(line)) return false;
    const char* s = line.c_str();
    char* end = nullptr;
    value = std::strtod(s, &end);
    return end != s && std::isfinite(value);
  }

 private:
  std::FILE* f_;
};

// Reads the file into `v`; 0, 8 or 14.
long ReadFile(std::FILE* f, long manikin, Values& v) {
  const auto& rows = NGPosMap::getNGPosMyMap();
  Lines lines(f);
  std::string line;
  while (lines.Next(line)) {
    char word[1024];
    if (std::sscanf(line.c_str(), "%1023s", word) != 1) return 14;
    if (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '+' || word[0] == '-')
      return 14;
    if (std::strcmp(word, "END") == 0) break;
    const auto row = rows.find(word);
    if (row == rows.end()) continue;
    const int r = row->second;
    const NGPOS_ElementDataType& e = NGPosMap::getNGPosMapArray()[r];
    if (r == 0)
      for (double& p : v.pelvis)
        if (!lines.Number(p)) return 14;
    for (int d = 0; d < 3; ++d)
      if (e.anglePresent[d] && !lines.Number(v.angles[r][d])) return 14;
    if (r == 1 && !lines.Number(v.sightLength)) return 14;
    const std::string name = e.elementName;
    if (name != "BEC" && name != "FIL" && name != "FIR") {
      long joint = -1;
      if (KVS_GetStartJoint(manikin, e.bodyPart, &joint) != KVSERR_OK || joint < 0) return 8;
      v.startJoint[r] = joint;
    }
  }
  return std::ferror(f) ? 14 : 0;
}

// An angle (degrees) brought into -180..180 by whole turns, both ends kept
// (540 gives 180, -540 gives -180).  The turns are taken off at once: a
// large angle, whose steps of 360 would fall below its precision, must not
// keep the loader turning for ever.
double Wrap(double a) {
  if (a > 180.0) {
    const double rest = std::fmod(a - 180.0, 360.0);  // 0 <= rest < 360
    return rest == 0.0 ? 180.0 : rest - 180.0;
  }
  if (a < -180.0) {
    const double rest = std::fmod(a + 180.0, 360.0);  // -360 < rest <= 0
    return rest == 0.0 ? -180.0 : rest + 180.0;
  }
  return a;
}

// The pelvis angles (degrees) for the system's axes; false when the
// rotation has no Euler angles.
bool ConvertPelvis(double angles[3]) {
  double rx[16], ry[16], rz[16];
  MAT_MakeRotx(rx, angles[0] * kDegToRad);
  MAT_MakeRoty(ry, angles[1] * kDegToRad);
  MAT_MakeRotz(rz, angles[2] * kDegToRad);
  double r[16];
  MAT_CopyMatrix(r, rz);
  MAT_MulMat(r, ry);
  MAT_MulMat(r, rx);
  const double c0[3] = {0, 0, 1}, c1[3] = {-1, 0, 0}, c2[3] = {0, -1, 0};
  double m[16], mt[16];
  MAT_FillMatrixByColumns(m, c0, c1, c2, nullptr);
  MAT_Transpose(mt, m);
  double a[16];
  MAT_CopyMatrix(a, m);
  MAT_MulMat(a, r);
  MAT_MulMat(a, mt);
  double e[3] = {};
  if (MAT_RotMat2EulerAngle(a, e, MAT_EULER_PRINCIPAL) != 1) return false;
  double out[3];
  MAT_MulMDirV(out, mt, e);
  for (int i = 0; i < 3; ++i) angles[i] = out[i] / kDegToRad;
  return true;
}

}  // namespace

NGPOS_ElementDataType* NGPosMap::getNGPosMapArray() { return g_table; }
int NGPosMap::getNGPosMapArraySize() { return kRows; }
std::pair<NGPOS_ElementDataType*, int> NGPosMap::getNGPosMapPrivate() { return {g_table, kRows}; }
std::map<std::string, int>& NGPosMap::getNGPosMyMap() {
  static std::map<std::string, int> map;
  return map;
}

extern "C" long ngposLoadLFEPostureFile(long manikin, const char* path, const double* offsets,
                                        long convert, long* clamped) {
  if (manikin < 1) return 2;
  if (!path || !offsets || !clamped) return 3;
  *clamped = 0;
  auto& rows = NGPosMap::getNGPosMyMap();
  rows.clear();
  for (int r = 0; r < kRows; ++r) rows[g_table[r].elementName] = r;

  Values v{};
  for (int r = 0; r < kRows; ++r) {
    for (int d = 0; d < 3; ++d) v.angles[r][d] = g_table[r].angles[d];
    v.startJoint[r] = g_table[r].startJoint;
  }
  for (int i = 0; i < 3; ++i) v.pelvis[i] = g_pelvis[i];
  v.sightLength = g_sightLength;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return 5;
  const long rc = ReadFile(f, manikin, v);
  std::fclose(f);
  if (rc != 0) return rc;
  for (int r = 0; r < kRows; ++r) {
    for (int d = 0; d < 3; ++d) g_table[r].angles[d] = v.angles[r][d];
    g_table[r].startJoint = v.startJoint[r];
  }
  for (int i = 0; i < 3; ++i) g_pelvis[i] = v.pelvis[i];
  g_sightLength = v.sightLength;

  // Everything below works on copies: the table keeps the values as read.
  double pelvis[3] = {g_table[0].angles[0], g_table[0].angles[1], g_table[0].angles[2]};
  if (convert && !ConvertPelvis(pelvis)) return 18;
  t3DAngle start = {Wrap(pelvis[0] + offsets[2]) * kDegToRad,
                    Wrap(pelvis[1] + offsets[0]) * kDegToRad,
                    Wrap(pelvis[2] + offsets[1]) * kDegToRad};
  t3DPoint origin = {g_pelvis[0], g_pelvis[1], g_pelvis[2]};
  if (KVS_SetStartElementCoordSys(manikin, &origin, &start) != KVSERR_OK) return 9;
  t3DAngle sight = {g_table[1].angles[0], g_table[1].angles[1], g_table[1].angles[2]};
  if (KVS_MoveLineOfSight(manikin, g_sightLength, AM_ABSOLUTE, &sight, AM_ABSOLUTE) != KVSERR_OK)
    return 12;
  for (int r = 2; r < kRows; ++r) {
    const NGPOS_ElementDataType& e = g_table[r];
    if (e.startJoint < 0) continue;
    t3DAngle angles = {e.angles[0], e.angles[1], e.angles[2]};
    // The feet's third angle is stored 90 degrees larger in the file's
    // convention.
    if (std::strcmp(e.elementName, "GNR") == 0 || std::strcmp(e.elementName, "GNL") == 0)
      angles[2] -= 90.0;
    t3DDof dof{};
    if (KVS_GetJointAngleLimits(manikin, e.startJoint, &dof) != KVSERR_OK) return 10;
    for (int d = 0; d < 3; ++d) {
      if (!dof.dofExists[d]) continue;
      if (angles[d] < dof.dofLimits[d][0]) {
        angles[d] = dof.dofLimits[d][0];
        *clamped = 1;
      } else if (angles[d] > dof.dofLimits[d][1]) {
        angles[d] = dof.dofLimits[d][1];
        *clamped = 1;
      }
    }
    if (KVS_MoveJoint(manikin, e.startJoint, &angles, AM_ABSOLUTE) != KVSERR_OK) return 13;
  }
  return 0;
}
