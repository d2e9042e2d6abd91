// Animation restriction files (".sim") of the simulator window and the
// animation protocol (positioning deviations per frame, comma-separated).
#include <cstdio>
#include <ctime>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvmessage.h"
#include "app/core/macroplay.h"
#include "app/motion/animsim.h"
#include "app/motion/animsim_state.h"
#include "base/file_detail.h"
#include "base/fname.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"

using namespace animsim;

// Loads and saves animation restrictions together with the restriction sets, writes the deviation
// protocol and answers two macro commands. The menu functions open a file selection whose Chosen
// functions pass the path to KV_AnimSimLoad or KV_AnimSimSave, and the macro command calls
// KV_AnimSimLoad directly, so the checks and questions sit in those two. Loading reads the whole
// file into local lists before it changes the table or the sets. Load and save share g_directory,
// which lasts until KV_AnimSimResetModule empties it.
void AnimSim_SetLoading(int on);

namespace {

char g_directory[256] = "";

void StartDirectory() {
  if (!g_directory[0]) KV_UserProfileDir(g_directory, sizeof g_directory);
}

bool Exists(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

int ChosenForLoad(const char* path) { return KV_AnimSimLoad(path); }
int ChosenForSave(const char* path) { return KV_AnimSimSave(path); }
int ChosenProtocol(const char* path) {
  std::string p = path ? path : "";
  // The size is tested first because size() - 4 is unsigned and would wrap for a shorter name. A
  // name like run becomes run.csv, while run.csv stays as it is.
  if (p.size() < 4 || p.compare(p.size() - 4, 4, ".csv") != 0) p += ".csv";
  SetContent("GB_Protocol.ET_ProtocolFile", p);
  return 0;
}

}  // namespace

namespace animsim {

void InitProtocolField() {
  char path[256];
  KV_UserProfileDir(path, sizeof path);
  SetContent("GB_Protocol.ET_ProtocolFile", path);
}

}  // namespace animsim

extern "C" {

int KV_AnimSimLoadRestrictions(void) {
  StartDirectory();
  const std::string title = Text("TX_KV_LoadAnimRestrictions", "Load animation restrictions");
  const std::string button = Text("TX_KV_Open", "Open");
  if (KV_FileSelect(button.substr(0, 79).c_str(), title.substr(0, 79).c_str(), 0, 0, ChosenForLoad,
                    g_directory, sizeof g_directory, "*.sim") == 3) {
    Error(13);
    return 1;
  }
  return 0;
}

int KV_AnimSimSaveRestrictions(void) {
  StartDirectory();
  const std::string title = Text("TX_KV_SaveAnimRestrictions", "Save animation restrictions");
  const std::string button = Text("TX_KV_Save", "Save");
  if (KV_FileSelect(button.substr(0, 79).c_str(), title.substr(0, 79).c_str(), 0, 0, ChosenForSave,
                    g_directory, sizeof g_directory, "*.sim") == 3) {
    Error(24);
    return 1;
  }
  return 0;
}

int KV_AnimSimSelectProtocolFile(void) {
  char start[256];
  const std::string field = Content("GB_Protocol.ET_ProtocolFile");
  // The field's present text is where the selection starts; only an empty field falls back to the
  // profile directory. snprintf cuts a longer text to the 255 characters that fit.
  if (field.empty())
    KV_UserProfileDir(start, sizeof start);
  else
    std::snprintf(start, sizeof start, "%s", field.c_str());
  const std::string title = Text("TX_KV_SelectProtocolFile", "Protocol file").substr(0, 49);
  return KV_FileSelect(Text("TX_OK", "OK").c_str(), title.c_str(), 0, 0, ChosenProtocol, start,
                       sizeof start, "*.csv");
}

int KV_AnimSimSave(const char* chosen) {
  if (!chosen || !*chosen) return Error(24);
  std::string path = chosen;
  if (path.size() < 4 || path.compare(path.size() - 4, 4, ".sim") != 0) path += ".sim";
  // The test runs on the completed name, so choosing seat when seat.sim exists asks before
  // overwriting.
  if (Exists(path)) {
    int answer = 0;
    Message(KV_SEV_QUERY, KV_MB_YESNO, 2, &answer, path.c_str(), "W_OpenSaveDlg");
    if (answer != KV_ANS_YES) return 0;
  }
  tAnimRestrictList list{};
  if (KV_AnimSimGetRestrictions(&list, nullptr) != 0) return 24;
  // The gathered list has to pass the adoption first; the write is reached only on 0, so a refused
  // list leaves an existing file as it was.
  int rc = KV_AnimSimTranslateResult(static_cast<int>(AnimSim_AdoptAnimRestrictions(&list)));
  if (rc == 0)
    rc = KV_AnimSimTranslateResult(static_cast<int>(
        AnimSim_WriteFile(path.c_str(), &list, KV_AnimResSetFirst(), KV_AnimResSetCount())));
  Destroy_tAnimRestrictList_Cont(&list);
  if (rc) Error(rc, path.c_str());
  return rc;
}

int KV_AnimSimLoad(const char* path) {
  if (!path || !*path) return Error(13, "");
  // A file that cannot be read says why, before anything is asked or
  // changed: a pipe would keep the reader waiting for a writer for ever, a
  // device such as /dev/zero never ends.
  if (std::string why = file_detail::ReadProblem(path); !why.empty()) {
    KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, 4105, nullptr, MSG_PAR_STRING, path, MSG_PAR_STRING,
               why.c_str(), MSG_PAR_END);
    return 13;
  }
  const DM_ID table = Table();
  // The header and the entry row make up two rows, so a row count of 3 is the first with a
  // restriction in it. Sets alone also count as content.
  const bool filled = (table && BdmGetInteger(table, DMA_rowcount, 0) > 2) || KV_AnimResSetCount();
  // The restrictions there are replaced only once the file has been read:
  // one that cannot be leaves them.
  bool replace = false;
  if (filled) {
    // Macro playback shows no question and keeps this preset 1, so a played load replaces what is
    // there.
    unsigned answer = 1;
    if (!KV_MacroPlayMode())
      KV_ExtMessageModule(kWin, kModule, KV_SEV_QUERY, "TX_Replace", "TX_Merge", "TX_Cancel",
                          nullptr, nullptr, nullptr, 23, 3, &answer, nullptr, MSG_PAR_END);
    if (answer == 1) {
      replace = true;
    } else if (answer == 2) {
      // Merging into existing sets needs a second consent. Nothing has been changed up to here, so
      // leaving with 0 keeps table and sets intact.
      if (KV_AnimResSetCount()) {
        int more = 0;
        Message(KV_SEV_QUERY, KV_MB_YESNO, 60, &more);
        if (more != KV_ANS_YES) return 0;
      }
    } else if (answer == 3) {
      return 0;
    } else {
      return 1;
    }
  }
  tAnimRestrictList list{};
  tAnimResSet* sets = nullptr;
  long count = 0, old = 0;
  // The list contents and sets are owned here from this call on; the failure path and the normal
  // end both destroy them.
  int rc = KV_AnimSimTranslateResult(
      static_cast<int>(AnimSim_ReadFile(path, &list, &sets, &count, &old)));
  if (rc) {
    Destroy_tAnimRestrictList_Cont(&list);
    DestroyComplete_tAnimResSet(&sets);
    return Error(rc, path);
  }
  // The graphics go first because they are deleted row by row, which needs the rows that
  // TruncateTable removes.
  if (replace) {
    DeleteAllGraphics();
    TruncateTable();
    KV_AnimResSetClear();
  }
  const long manikin = ActiveManikin();
  // The loading mark has to be taken off again on failure too, which is why the loop below ends
  // through rc and not through a return.
  AnimSim_SetLoading(1);
  for (long i = 0; i < list.count && rc == 0; ++i) {
    tAnimRestriction& r = list.restrictions[i];
    int position = static_cast<int>(r.positionMode),
        orientation = static_cast<int>(r.orientationMode);
    double tolerance = r.value;
    // When the reader sets old, position mode, tolerance and orientation mode are looked up by
    // trajectory name; otherwise the values stored in the record are used.
    if (old)
      rc = KV_AnimSimGetDefaultPosOriInfoForTrajectory(r.trajectoryName, &position, &tolerance,
                                                       &orientation);
    if (rc == 0)
      rc = KV_InsertAnimRestriction(manikin, r.pointName, r.trajectoryName, position, tolerance,
                                    orientation, static_cast<int>(r.state));
  }
  AnimSim_SetLoading(0);
  Destroy_tAnimRestrictList_Cont(&list);
  // Each set is copied under a new identifier, so the list read from the file stays separate and
  // can be destroyed whole below.
  for (const tAnimResSet* s = sets; s && rc == 0; s = s->next) rc = KV_AnimResSetInsertCopy(s);
  DestroyComplete_tAnimResSet(&sets);
  // Done before rc is looked at, so that after a failure the table still shows the sets that did
  // get in.
  RebuildSetsTable();
  if (rc) return Error(rc, path);
  if (KV_MacroRecordMode()) KV_MacroRecordCommand(84, path);
  return 0;
}

int AnimSim_WriteProtocol(const char* path, const tFrameComputationState* frames, int count) {
  if (!path) return 24;
  FILE* f = std::fopen(path, "w");
  if (!f) return 0;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::fprintf(f, "KORVEL Animation Protocol, %d/%d/%d, %d:%02d\n", local.tm_mon + 1, local.tm_mday,
               local.tm_year + 1900, local.tm_hour, local.tm_min);
  std::fprintf(f, "Positioning Deviations\n\n");
  std::fprintf(f, "Frame, Max Error, Mean Error, Stddev Error");
  const int columns = count > 0 && frames ? frames[0].numDeviations : 0;
  if (count > 0 && frames) {
    for (int k = 0; k < columns; ++k)
      std::fprintf(
          f, ", %s",
          frames[0].deviations && frames[0].deviations[k].name ? frames[0].deviations[k].name : "");
    std::fprintf(f, "\n");
  }
  for (int i = 0; i < count && frames; ++i) {
    const tFrameComputationState& s = frames[i];
    std::fprintf(f, "%2d,  %6.1f, %6.1f, %6.1f,  ", i + 1, s.maxDeviation, s.meanDeviation,
                 s.stdDeviation);
    // A later frame may hold fewer deviations than the first (restriction
    // sets change the task): its own values, empty fields for the rest.
    for (int k = 0; k < columns; ++k) {
      if (k) std::fprintf(f, ", ");
      // The first frame fixes the columns. With three of them and a frame holding two deviations,
      // the third field gets its comma but no number, so the row still matches the header.
      if (k < s.numDeviations && s.deviations) std::fprintf(f, "%6.1f", s.deviations[k].distance);
    }
    std::fprintf(f, "\n");
  }
  // ferror has to be read before fclose ends the stream. fclose flushes the buffer and can fail by
  // itself, so both results count.
  const bool failed = std::ferror(f) != 0;
  return std::fclose(f) != 0 || failed ? 24 : 0;
}

}  // extern "C"

void KV_AnimSimResetTable();
void KV_AnimSimResetSets();
extern "C" void KV_AnimSimResetCompute();

extern "C" void KV_AnimSimResetModule(void) {
  KV_AnimSimResetTable();
  KV_AnimSimResetSets();
  KV_AnimSimResetCompute();
  KV_EndAnimSim();
  g_directory[0] = 0;
}

// ---- macro commands: LoadAnimRestrictions and StartAnimSim
namespace {

// A rule that cannot be called or gives no integer counts as 0, so StartAnimSim goes on to compute
// without it.
int MaskRule(int state) {
  DM_Value arg{};
  arg.type = DT_integer;
  arg.value.integer = state;
  DM_Value result{};
  if (!DM_CallRule(KV_GetDialogID(), "AnimResChangeMaskState", 1, &arg, &result)) return 0;
  return result.type == DT_integer ? static_cast<int>(result.value.integer) : 0;
}

bool Commands(const std::string& name, Tcl_Interp*, int, const char* argv[], int* rc) {
  if (name == "LoadAnimRestrictions") {
    if (rc) *rc = KV_AnimSimLoad(argv && argv[1] ? argv[1] : "");
    return true;
  }
  if (name == "StartAnimSim") {
    if (rc) {
      *rc = MaskRule(2);
      if (*rc == 0) *rc = KV_ComputeAnimation();
      // Runs after a refused or failed computation too; its result is dropped so that rc keeps the
      // earlier one.
      MaskRule(3);
    }
    return true;
  }
  return false;
}

}  // namespace

extern "C" int KV_AnimSimInstallCommands(void) {
  KV_MacroAddCommandHook(Commands);
  return 0;
}
