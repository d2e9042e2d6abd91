// Optimal angle files: writing the active manikin's optimal angles and
// reading them back with the configuration scanner.
#include "misc/tools/optimal_angles_io.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "misc/cfg_scanner.h"
#include "misc/tools/write_beside.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr long kDofs[3] = {DOF_X, DOF_Y, DOF_Z};

std::string Format(const char* format, double value) {
  char b[512];
  std::snprintf(b, sizeof b, format, value);
  return b;
}

// The joint lines; 0, 1 or 6.
long WriteEntries(std::string& out) {
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) return 1;
  tJointAngleList list{};
  if (KVS_GetJointAngleList(manikin, &list) != KVSERR_OK) return 6;
  out += "HAND_MODEL = 20582\n";
  out += "NUM_JOINTS = " + std::to_string(list.count) + "\n";
  long code = 0;
  for (int i = 0; i < list.count && code == 0; ++i) {
    char* name = nullptr;
    t3DDof dof{};
    t3DAngle optimal{}, base{};
    if (KVS_MapId2Name(manikin, MPM_JOINT, list.ids[i], OF_GENERIC, &name) != KVSERR_OK || !name ||
        KVS_GetJointAngleLimits(manikin, list.ids[i], &dof) != KVSERR_OK ||
        KVS_GetOptimalAngles(manikin, list.ids[i], &optimal, &base) != KVSERR_OK) {
      code = 6;
    } else {
      std::string letters, values;
      for (int d = 0; d < 3; ++d)
        if (dof.dofExists[d]) {
          letters += "xyz"[d];
          values += ", " + Format("%f", optimal[d]);
        }
      out += std::string(name) + " = \"" + letters + "\"" + values + "\n";
    }
    kvsFreeString(&name);
  }
  tListObject object{};
  object.joints = list;
  DestroyListObjectCont(&object, LT_JOINTS);
  return code;
}

struct Reader {
  char value[CFG_TOKEN_BUFFER_SIZE];
  int next() { return CFG_GetToken(value); }
  double number() const {
    double v = 0;
    std::memcpy(&v, value, sizeof v);
    return v;
  }
};

}  // namespace

extern "C" {

long OAIO_SaveAngles(const char* path) {
  if (!path) return 5;
  std::string out = "OPTIMAL_ANGLES\nVERSION = 3\nREVISION = 9\n";
  const long code = WriteEntries(out);
  if (code != 0) return code;
  return NSKorvelMisc::WriteFileBeside(path, out) ? 0 : 5;
}

long OAIO_LoadAngles(const char* path) {
  if (!path || CFG_OpenFile(path) != 0) return 3;
  long manikin = 0;
  long code = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) code = 1;
  long version = 0, revision = 0;
  Reader r;
  while (code == 0) {
    const int kind = r.next();
    if (kind == CFG_TOKEN_EOF) {
      if (CFG_ScanFailed()) code = 2;
      break;
    }
    if (kind != CFG_TOKEN_WORD) {
      code = 2;
      break;
    }
    const std::string word = r.value;
    if (word == "OPTIMAL_ANGLES") continue;
    if (word == "VERSION" || word == "REVISION" || word == "HAND_MODEL" || word == "NUM_JOINTS") {
      if (r.next() != CFG_TOKEN_EQUALS || r.next() != CFG_TOKEN_NUMBER) {
        code = 2;
        break;
      }
      if (word == "VERSION") version = std::lround(r.number());
      if (word == "REVISION") revision = std::lround(r.number());
      continue;
    }
    // A joint entry.
    long joint = -1;
    t3DDof dof{};
    if (word.size() > 8 || r.next() != CFG_TOKEN_EQUALS ||
        KVS_MapName2Id(manikin, MPM_JOINT, word.c_str(), &joint) != KVSERR_OK) {
      code = 2;
      break;
    }
    if (KVS_GetJointAngleLimits(manikin, joint, &dof) != KVSERR_OK) {
      code = 6;
      break;
    }
    if (r.next() != CFG_TOKEN_STRING || std::strlen(r.value) > 3) {
      code = 2;
      break;
    }
    const std::string letters = r.value;
    const bool foot =
        strcasecmp(word.c_str(), "GSPL") == 0 || strcasecmp(word.c_str(), "GSPR") == 0;
    for (char letter : letters) {
      if (r.next() != CFG_TOKEN_COMMA || r.next() != CFG_TOKEN_NUMBER) {
        code = 2;
        break;
      }
      double angle = r.number();
      const int d = letter == 'x' ? 0 : letter == 'y' ? 1 : letter == 'z' ? 2 : -1;
      if (d < 0 || !dof.dofExists[d]) continue;
      if (d == 2 && foot && version == 3 && revision < 9) angle -= 90.0;
      KVS_SetOptimalAngle(manikin, joint, kDofs[d], angle);
    }
  }
  CFG_CloseFile();
  return code;
}

}  // extern "C"
