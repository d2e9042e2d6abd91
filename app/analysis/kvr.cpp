/*
 * Imports a KVR recording: a configuration file names the body measures, reference points and
 * gender of a new manikin, and a trajectory file beside it supplies the marker paths that the
 * manikin's points are tied to. A file chosen in the dialog goes through Chosen to KV_LoadKVRFile,
 * which applies the configuration, reads the trajectories through the hooks and then creates the
 * restrictions. The order matters, because restrictions are made for the active manikin, which the
 * configuration step sets. Hooks, inserter, restriction list and last directory are file-wide
 * state with no locking.
 */
#include "app/analysis/kvr.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvhooks.h"
#include "app/core/kvmessage.h"
#include "app/posture/kvdelman.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_func_anthro.h"
#include "ngkernel/flat_interface/kvs_func_dataset.h"

namespace {

// Empty until KV_KVRSetTrajectoryHooks is called; callers test each pointer and use an error code
// (1 for read, 7 for supportPoints) when it is null.
KV_KVRTrajectoryHooks g_trajectories{};

// Matched against the first word of a trajectory line exactly as written, case included; a name
// not listed here gets no restriction.
const struct {
  const char* landmark;
  const char* point;
} kLandmarks[] = {
    {"HandrueckenRechts", "KVR_HAND_RIGHT"},
    {"HandrueckenLinks", "KVR_HAND_LEFT"},
    {"EllenbogenLinks", "KVR_ELBOW_LEFT"},
    {"EllenbogenRechts", "KVR_ELBOW_RIGHT"},
    {"Stirn", "KVR_HEAD"},
    {"BrustbeinEnde", "KVR_CHEST"},
    {"Bauchnabel", "KVR_BELLY_BUTTON"},
    {"KnieRechts", "KVR_KNEE_RIGHT"},
    {"KnieLinks", "KVR_KNEE_LEFT"},
    {"FussRechts", "KVR_FOOT_RIGHT"},
    {"FussLinks", "KVR_FOOT_LEFT"},
    {"BeckenRechts", "KVR_PELVIS_RIGHT"},
    {"BeckenLinks", "KVR_PELVIS_LEFT"},
    {"BeckenMitte", "KVR_PELVIS_MID"},
};

// Null selects Append, which collects into g_list; with another inserter set, g_list is left
// untouched.
tKVRRestrictionInserter g_inserter = nullptr;
tAnimRestrictList g_list{0, nullptr};
char g_directory[1024] = "";

// Default inserter, with the signature of tKVRRestrictionInserter; the manikin argument is
// ignored, so g_list does not record whose restriction it is. Entries add up over several imports
// until KV_KVRClearRestrictions.
int Append(long, const char* point, const char* trajectory, long positionMode, double value,
           long orientationMode, long state) {
  tAnimRestriction r{};
  Init_tAnimRestriction_Cont(&r);
  r.pointName = StrNewF2(point, __FILE__, __LINE__);
  r.trajectoryName = StrNewF2(trajectory, __FILE__, __LINE__);
  r.state = state;
  r.positionMode = positionMode;
  r.value = value;
  r.orientationMode = orientationMode;
  // Borrows r from the stack, so r may be destroyed only after the append has returned.
  const tAnimRestrictList one{1, &r};
  const long rc = Append_tAnimRestrictList_Cont(&g_list, &one);
  Destroy_tAnimRestriction_Cont(&r);
  return rc == 0 ? 0 : 1;
}

// Only regular files are read: a name from the configuration must not make
// the import read a device or a pipe without end.
bool Regular(const std::string& path) {
  // stat follows symbolic links, so a link to a regular file passes.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The whole file, or false when it cannot be opened.
bool ReadAll(const std::string& path, std::string* text) {
  if (!Regular(path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

// Splits at white space, with no quoting: a path containing a blank becomes two words. Carriage
// returns count as white space, so files with CRLF line ends split the same way. " a  b\r\n" gives
// "a" and "b".
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> out;
  std::size_t k = 0;
  while (k < text.size()) {
    while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k]))) ++k;
    std::size_t e = k;
    while (e < text.size() && !std::isspace(static_cast<unsigned char>(text[e]))) ++e;
    // Trailing white space leaves e equal to k at the end of the text; the test keeps an empty
    // word out.
    if (e > k) out.push_back(text.substr(k, e - k));
    k = e;
  }
  return out;
}

bool Opens(const std::string& path) {
  if (!Regular(path)) return false;
  std::ifstream in(path, std::ios::binary);
  return static_cast<bool>(in);
}

int Chosen(const char* path) {
  KV_LoadKVRFile(path);
  return 0;
}

}  // namespace

extern "C" {

// Exact, case-sensitive match; 0 for null or an unknown word. KV_KVRCreateRestrictions uses types
// 1, 3 and 4 and passes over 5.
int KV_GetKVRTrajectoryType(const char* word) {
  static const struct {
    const char* word;
    int type;
  } kWords[] = {{"Marker3D", 1}, {"Marker6DByVectors", 3}, {"Marker6DByAngles", 4}, {"Angle", 5}};
  if (!word) return 0;
  for (const auto& w : kWords)
    if (std::strcmp(w.word, word) == 0) return w.type;
  return 0;
}

void KV_KVRSetRestrictionInserter(tKVRRestrictionInserter inserter) { g_inserter = inserter; }
// Points at the live list, so its content changes with later imports and with
// KV_KVRClearRestrictions.
const tAnimRestrictList* KV_KVRRestrictions(void) { return &g_list; }
void KV_KVRClearRestrictions(void) { Destroy_tAnimRestrictList_Cont(&g_list); }

int KV_LoadKVRIntoAnimSim() {
  // Only an empty directory is filled from the user profile; after that the buffer keeps its
  // content between calls.
  if (!g_directory[0]) KV_UserProfileDir(g_directory, sizeof g_directory);
  const char* open = KV_GetStringFromISA("TX_KV_Open");
  const std::string button = std::string(open ? open : "Open").substr(0, 79);
  if (KV_FileSelect(button.c_str(), "Load KVR", 0, 0, Chosen, g_directory, sizeof g_directory,
                    "*.cfg") == 3) {
    KV_Message("W_KV_AnimationSimulator", KV_SEV_ERROR, KV_MB_OK, 13, nullptr, MSG_PAR_STRING,
               "Load KVR", MSG_PAR_END);
    return 1;
  }
  return 0;
}

// The trajectory file is found by replacing the last four characters: "run.cfg" becomes "run.ift".
// A shorter name just gets ".ift" appended. 293 for a null path, otherwise the code of the
// trajectory reader or of KV_KVRCreateRestrictions.
int KV_LoadKVRFile(const char* path) {
  if (!path) return 293;
  KV_ApplyKVRConfiguration(path);
  std::string trajectories = path;
  if (trajectories.size() >= 4) trajectories.resize(trajectories.size() - 4);
  trajectories += ".ift";
  const int rc = g_trajectories.read ? g_trajectories.read(trajectories.c_str(), 1) : 1;
  if (rc != 0) {
    std::printf("**** Error %d in KV_ReadTrajectories\n", rc);
    return rc;
  }
  return KV_KVRCreateRestrictions(trajectories.c_str(), nullptr);
}

// The first three words of the file are the body measure file, the reference point file and the
// gender; further words are ignored. Returns 293 when a file cannot be opened, 243 for fewer than
// three words, 1 when a manikin step fails.
int KV_ApplyKVRConfiguration(const char* path) {
  std::string text;
  if (!path || !ReadAll(path, &text)) {
    std::printf("*** Error opening cfg-file\n");
    return 293;
  }
  const std::vector<std::string> items = Words(text);
  if (items.size() < 3) {
    std::printf("*** Error: not a KVR-Configuration file\n");
    return 243;
  }
  const std::string& bodyDims = items[0];
  const std::string& refPoints = items[1];
  if (!Opens(bodyDims)) {
    std::printf("*** Error opening body measure file '%s'\n", bodyDims.c_str());
    return 293;
  }
  if (!Opens(refPoints)) {
    std::printf("*** Error opening reference point file '%s'\n", refPoints.c_str());
    return 293;
  }
  long previous = -1;
  // -1 means there is no manikin to replace.
  if (KVS_GetActiveManikin(&previous) != KVSERR_OK || previous <= 0) previous = -1;
  // The body measures are read here as a check before anything is created; apart from freeing
  // shoeModel, the state is not used again.
  tManState state{};
  state.model = MODEL_UNKNOWN;
  state.gender = GENDER_UNKNOWN;
  state.typologyHeight = TH_UNKNOWN_BODY_HEIGHT;
  state.typologyCorpulence = TC_UNKNOWN_WAIST;
  state.typologyProportion = TP_UNKNOWN_TORSO;
  state.ageGroup = AGE_UNKNOWN;
  state.nation = NATION_UNKNOWN;
  const long got = KVS_GetManStateFromBodyDimDataSet(bodyDims.c_str(), &state);
  // Freed before the result is tested, so the error return does not leak it.
  if (state.shoeModel) StrFreeF2(&state.shoeModel, __FILE__, __LINE__);
  if (got != KVSERR_OK) {
    std::printf("*** Error in KVS_GetManStateFromBodyDimDataSet(): %ld\n", got);
    return 1;
  }
  // Exactly "m" gives a man, any other word a woman.
  const tManDefinition definition{items[2] == "m" ? GENDER_MAN : GENDER_WOMAN, MODEL_M0597};
  tManCreationParams params{};
  params.mode = MDT_FILE;
  // Points into items, which must stay alive and unchanged until createManikin has returned.
  params.height.bodyMeasFile = bodyDims.c_str();
  KV_SetGUIWaitCursor(1);
  long manikin = 0;
  const int created = KV_CallHook(KV_GetManikinDataOps()->createManikin, "Manikin for KVR",
                                  &definition, &params, "", &manikin);
  if (created != 0) {
    std::printf("*** Error in KV_CreateManikin: %d\n", created);
    KV_SetGUIWaitCursor(0);
    return 1;
  }
  // Deleted only once the new manikin exists, so a failed creation leaves the previous one in
  // place.
  if (previous > 0) KV_DeleteManikin(previous);
  if (const long rc = KVS_SetActiveManikin(manikin); rc != KVSERR_OK)
    std::printf("*** Error in KVS_SetActiveManikin(): %ld\n", rc);
  const long loaded = KVS_LoadDataSet(manikin, refPoints.c_str(), DST_REFPOINTS);
  KV_SetGUIWaitCursor(0);
  if (loaded != KVSERR_OK) {
    std::printf("*** Error in KVS_LoadDataSet(): %ld\n", loaded);
    return 1;
  }
  return 0;
}

// Makes one restriction per usable line and returns the largest support point count in *frames. 10
// without an active manikin, 293 without a readable file; *frames is 0 in both cases. A line that
// fails is reported and the rest still run.
int KV_KVRCreateRestrictions(const char* trajectoryFile, long* frames) {
  if (frames) *frames = 0;
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) return 10;
  std::string text;
  if (!trajectoryFile || !ReadAll(trajectoryFile, &text)) {
    std::printf("*** Error couldn't open kvr trajectory file\n");
    return 293;
  }
  long most = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> words = Words(line);
    if (words.size() < 2) continue;
    const int type = KV_GetKVRTrajectoryType(words[1].c_str());
    if (type != 1 && type != 3 && type != 4) continue;
    // The hook and the inserter get the name cut to 49 characters and in upper case, while the
    // landmark lookup below uses the original word. "Stirn Marker3D" asks for trajectory "STIRN"
    // and ties it to KVR_HEAD.
    std::string name = words[0].substr(0, 49);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    long points = 0;
    const int found =
        g_trajectories.supportPoints ? g_trajectories.supportPoints(name.c_str(), &points) : 7;
    if (found != 0) {
      std::printf("*** Error %d getting trajectory '%s!\n", found, name.c_str());
      continue;
    }
    // Counted before the landmark lookup, so a trajectory without a landmark still extends the
    // frame count: 120 and 300 points give 300.
    most = std::max<long>(most, points);
    const char* point = nullptr;
    for (const auto& l : kLandmarks)
      if (words[0] == l.landmark) {
        point = l.point;
        break;
      }
    if (!point) continue;
    // Marker3D gives 0, both Marker6D types give 4.
    const long kind = type == 1 ? 0 : 4;
    const int rc = (g_inserter ? g_inserter : Append)(manikin, point, name.c_str(), 1, 0.0, kind,
                                                      RESTR_ACTIVE);
    if (rc != 0)
      std::printf("*** Error creating anim sim restriction for ref point %s and trajectory %s\n",
                  point, name.c_str());
  }
  if (DM_ID field = KV_FindObject("W_KV_AnimationSimulator.GB_Frames.ET_Frames"))
    BdmSetString(field, DMA_content, 0, std::to_string(most).c_str());
  if (frames) *frames = most;
  return 0;
}

}  // extern "C"

// Copies the struct, so the caller's need not outlive the call; null clears the hooks again.
void KV_KVRSetTrajectoryHooks(const KV_KVRTrajectoryHooks* hooks) {
  g_trajectories = hooks ? *hooks : KV_KVRTrajectoryHooks{};
}
