// Optimal angle files: writing the active manikin's optimal angles and
// reading them back with the configuration scanner.
#include "misc/tools/optimal_angles_io.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/korvelpartnames.h"
#include "base/str.h"
#include "misc/cfg_handler.h"
#include "misc/cfg_scanner.h"
#include "misc/tools/write_beside.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Writes the active manikin's optimal joint angles as text lines and reads them back token by
// token. A file of its own starts with a version header, whereas a configuration section takes its
// version from the surrounding file. WriteEntries builds the whole text before output starts, so a
// kernel failure writes nothing. ReadAngles sets angles as it goes, so entries before a syntax
// error stay in force. The remaining functions look up and print the names of body parts.
constexpr long kDofs[3] = {DOF_X, DOF_Y, DOF_Z};

std::string Format(const char* format, double value) {
  // The longest text "%f" gives for a double has 309 digits, a sign, a point and six decimals, 317
  // characters, so the buffer holds it.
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
  // ReadAngles accepts this number and the joint count below but uses neither; entries are read
  // until the input ends.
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
          // The letters tell which values follow: a joint with first and third axis gives NAME =
          // "xz", 10.000000, -5.500000. A joint without axes gives an empty string and no values.
          letters += "xyz"[d];
          values += ", " + Format("%f", optimal[d]);
        }
      out += std::string(name) + " = \"" + letters + "\"" + values + "\n";
    }
    // Runs on the error path too, since the name may have been handed out before a later call
    // failed.
    kvsFreeString(&name);
  }
  // The list is wrapped in a tListObject because DestroyListObjectCont takes that type.
  tListObject object{};
  object.joints = list;
  DestroyListObjectCont(&object, LT_JOINTS);
  return code;
}

// The scanner puts text or the bytes of a double into the same buffer, depending on the token
// kind. number() therefore holds only directly after CFG_TOKEN_NUMBER, and text needed later must
// be copied before next(). The memcpy avoids reading a double from a char array that may not be
// aligned for it.
struct Reader {
  char value[CFG_TOKEN_BUFFER_SIZE];
  int next() { return CFG_GetToken(value); }
  double number() const {
    double v = 0;
    std::memcpy(&v, value, sizeof v);
    return v;
  }
};

// Reads the entries from the scanner's input: up to the end of the file,
// or in a section of a configuration file up to "ENDSECTION" (the end of
// the input before it is then a syntax error).  0, 1, 2 or 6.
long ReadAngles(bool section, long version, long revision) {
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) return 1;
  Reader r;
  long code = 0;
  while (code == 0) {
    const int kind = r.next();
    if (kind == CFG_TOKEN_EOF) {
      if (section || CFG_ScanFailed()) code = 2;
      break;
    }
    if (kind != CFG_TOKEN_WORD) {
      code = 2;
      break;
    }
    const std::string word = r.value;
    // Outside a section this word is no terminator: it falls through to the joint entries and
    // fails there, being longer than 8 characters.
    if (section && word == "ENDSECTION") break;
    if (word == "OPTIMAL_ANGLES") continue;
    if (word == "VERSION" || word == "REVISION" || word == "HAND_MODEL" || word == "NUM_JOINTS") {
      if (r.next() != CFG_TOKEN_EQUALS || r.next() != CFG_TOKEN_NUMBER) {
        code = 2;
        break;
      }
      // A version in the input replaces the one passed in, and affects only the entries after it.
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
    // At most three letters, one for each axis; the string may be empty, and then no values are
    // read.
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
      // The value was already consumed, so an unknown letter or a missing axis is skipped without
      // losing step with the tokens.
      if (d < 0 || !dof.dofExists[d]) continue;
      // In version 3 before revision 9 the third angle of these two joints is 90 degrees larger:
      // 95 in such input is set as 5. The test needs exactly version 3, so a separate file without
      // a version line is taken as it stands.
      if (d == 2 && foot && version == 3 && revision < 9) angle -= 90.0;
      KVS_SetOptimalAngle(manikin, joint, kDofs[d], angle);
    }
  }
  return code;
}

}  // namespace

extern "C" {

long OAIO_SaveAngles(const char* path) {
  if (!path) return 5;
  // The revision has to agree with the limit in ReadAngles; a number below 9 would shift the foot
  // angles by 90 degrees on reading.
  std::string out = "OPTIMAL_ANGLES\nVERSION = 3\nREVISION = 9\n";
  const long code = WriteEntries(out);
  if (code != 0) return code;
  return NSKorvelMisc::WriteFileBeside(path, out) ? 0 : 5;
}

long OAIO_LoadAngles(const char* path) {
  if (!path || CFG_OpenFile(path) != 0) return 3;
  const long code = ReadAngles(false, 0, 0);
  // The scanner is closed for failed reads as well, before the code is returned.
  CFG_CloseFile();
  return code;
}

int OAIO_SaveToCfg(FILE* file) {
  if (!file) return 6;
  std::string out;
  const long code = WriteEntries(out);
  if (code != 0) return static_cast<int>(code);
  // Only the entries are written; "ENDSECTION", which the reader requires, is not among them. The
  // file stays open and belongs to the caller.
  return std::fwrite(out.data(), 1, out.size(), file) == out.size() ? 0 : 6;
}

int OAIO_LoadFromCfg(void) {
  int version = 0, revision = 0;
  // The configuration file's version decides about the foot correction, unless the section has
  // version lines of its own.
  CFG_GetCfgFileVersion(&version, &revision);
  return static_cast<int>(ReadAngles(true, version, revision));
}

char* getIndividualPartNameByGenericPartID(long element) {
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) return nullptr;
  char* name = nullptr;
  if (KVS_MapId2Name(manikin, MPM_ELEMENT, element, OF_INDIVIDUAL, &name) != KVSERR_OK || !name) {
    kvsFreeString(&name);
    return nullptr;
  }
  // The caller gets a copy from the base library and frees it with StrFreeF2, as
  // printBodyPartNameList does; the kernel's own string is released here.
  char* copy = StrNewF2(name, __FILE__, __LINE__);
  kvsFreeString(&name);
  return copy;
}

char* getIndividualPartNameByGenericPartName(const char* generic) {
  long manikin = 0, element = -1;
  if (!generic || KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0 ||
      KVS_MapName2Id(manikin, MPM_ELEMENT, generic, &element) != KVSERR_OK)
    return nullptr;
  // The result has the same ownership; null stands for an unknown name as well as for no active
  // manikin.
  return getIndividualPartNameByGenericPartID(element);
}

void printBodyPartNameList(void) {
  const int n = getNumPartNames();
  const std::string rule(70, '=');
  std::printf("\nList of generic part names and part IDs : Size = %3d\n%s\n", n, rule.c_str());
  for (int i = 0; i < n; ++i) {
    std::printf("Nr:%3d", i);
    // An index without a generic name prints only its number. Without an active manikin the
    // generic names still appear and just the individual ones are left out.
    if (const char* generic = getGenericPartNameByID(i)) {
      std::printf(" - Generic Name %5s - Generic ID %2ld", generic,
                  static_cast<long>(getIDByGenericPartName(generic)));
      char* individual = getIndividualPartNameByGenericPartName(generic);
      if (individual) std::printf(" - Ind. Name %s", individual);
      StrFreeF2(&individual, __FILE__, __LINE__);
    }
    std::printf("\n");
  }
  std::printf("%s\n", rule.c_str());
  std::fflush(stdout);
}

}  // extern "C"
