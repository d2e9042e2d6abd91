// The solver result window: open and delete, the frames as geometry of the
// store, playback by the dialog's timer, the muscle table and its export.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/autonomy/pammotionvis.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"
#include "base/baseutils.h"
#include "base/cm_interface.h"
#include "base/msgfile.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"

namespace {

// Shows a loaded solver result frame by frame, draws its bones and muscles as named geometry and
// keeps the playback controls and muscle table in step. The result lives in the single PAMMotion
// instance, while the shown frame number is read back from the scroll bar. Opening a file draws
// frame 1. After that the buttons, the scroll bar and the timer lead to KV_PAMShowFrame, which
// replaces objects by name, and to UpdateTable. Because UpdateTable takes its frame from the
// scroll bar, the controls must be set before it runs.
const char* const kWindow = "W_KV_PAMMotionVisualization";
const char* const kFileOwner = "W_KV_FileSelect";

// Playback state, kept apart from the loaded result so that clearing the result does not touch it.
struct Playback {
  // Frame number of the latest timer tick, taken from the scroll bar when playback starts.
  int counter = 0;
  // 1 while playing forward, -1 in reverse, 0 when stopped.
  int direction = 0;
  // Start folder shared by the open and export selections; empty until one of them is first used.
  char directory[256] = "";
};

Playback& P() {
  static Playback p;
  return p;
}

PAMMotion& M() { return PAMMotion::instance(); }

DM_ID Obj(const char* path) { return KV_FindObject((std::string(kWindow) + "." + path).c_str()); }

std::string Text(const char* name, const char* fallback) {
  const char* t = KV_GetStringFromISA(name);
  return t && *t ? t : fallback;
}

void SetText(const char* path, const std::string& text) {
  if (DM_ID o = Obj(path)) KV_SetStringNoRule(o, DMA_content, 0, text.c_str());
}

void SetUser(const char* path, const char* label, long value) {
  const DM_Attribute a = KV_GetUserAttribute(label);
  if (DM_ID o = Obj(path))
    if (a) KV_SetIntegerNoRule(o, a, 0, value);
}

// Returns 0 when the scroll bar or its attribute is missing, which lies below the first frame, 1.
int CurrentFrame() {
  const DM_Attribute a = KV_GetUserAttribute(".curvalue");
  const DM_ID o = Obj("GB_Control.SB_CurrentFrame");
  return o && a ? static_cast<int>(BdmGetInteger(o, a, 0)) : 0;
}

// A count of 0 leaves the maximum and the total as they are, which is how Step moves within a
// loaded result.
void SetControls(int count, int current) {
  SetUser("GB_Control.SB_CurrentFrame", ".curvalue", current);
  if (count > 0) {
    SetUser("GB_Control.SB_CurrentFrame", ".maxvalue", count);
    SetText("GB_Control.ET_TotalFrames", std::to_string(count));
  }
  SetText("GB_Control.ET_CurrentFrame", std::to_string(current));
}

void Sensitive(const char* path, bool on) {
  if (DM_ID o = Obj(path)) BdmSetBoolean(o, DMA_sensitive, 0, on ? 1 : 0);
}

// The pressed button is also made insensitive, so the command already in effect cannot be chosen
// again until another one releases it.
void Look(const char* button, bool pressed) {
  const DM_ID b = Obj(button);
  if (!b) return;
  if (DM_ID c = KV_FindObject(pressed ? "KV_PB_Foreground" : "KV_ET_RO_Background"))
    BdmSetColor(b, DMA_bgc, 0, c);
  if (DM_ID c = KV_FindObject(pressed ? "KV_I_Background" : "KV_I_Foreground"))
    BdmSetColor(b, DMA_imagefgc, 0, c);
  if (DM_ID c = KV_FindObject(pressed ? "KV_I_Foreground" : "KV_I_Background"))
    BdmSetColor(b, DMA_imagebgc, 0, c);
  BdmSetBoolean(b, DMA_sensitive, 0, pressed ? 0 : 1);
}

// The resting state: pause is the pressed button, and both play directions can be chosen.
void ResetButtons() {
  Look("GB_Control.GB_Panel.BI_Forward", false);
  Look("GB_Control.GB_Panel.BI_Reverse", false);
  Look("GB_Control.GB_Panel.BI_Pause", true);
}

void Timer(bool on) {
  if (DM_ID t = KV_FindObject("T_PAMPlayNextFrame")) BdmSetBoolean(t, DMA_active, 0, on ? 1 : 0);
}

// Setting the direction to 0 matters beside switching off the timer: a tick that still arrives
// finds 0 in KV_PAMPlayNextFrame and changes nothing.
void Stop() {
  ResetButtons();
  Timer(false);
  P().direction = 0;
}

// The muscle table of the current frame's posture.
void UpdateTable(bool refill) {
  const DM_ID table = Obj("GB_MuscleResults.TF_MuscleResults");
  const std::vector<PAMMuscleResult>* entries =
      M().results.empty() ? nullptr : M().postureResults(CurrentFrame());
  if (!table) return;
  if (!entries) {
    // Row 1 is the heading, so a row count of 1 is an empty table.
    BdmSetInteger(table, DMA_rowcount, 0, 1);
    Sensitive("GB_MuscleResults.PB_Export", false);
    return;
  }
  const int rows = static_cast<int>(BdmGetInteger(table, DMA_rowcount, 0));
  const int n = static_cast<int>(entries->size());
  // Names are rewritten only on request or when the count differs. A new file needs the refill,
  // since it may have the same number of muscles under other names. With 3 entries the table gets
  // 4 rows, and the names go to rows 2 to 4.
  if (refill || rows - 1 != n) {
    BdmSetInteger(table, DMA_rowcount, 0, n + 1);
    for (int i = 0; i < n; ++i)
      BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(i + 2), 1,
                      (*entries)[static_cast<std::size_t>(i)].name.c_str());
  }
  const int count = static_cast<int>(BdmGetInteger(table, DMA_rowcount, 0));
  for (int i = 0; i < n; ++i) {
    const PAMMuscleResult& r = (*entries)[static_cast<std::size_t>(i)];
    // Each entry goes to the row that bears its name; a name in no row
    // has nowhere to go.
    int row = 0;
    for (int k = 2; k <= count && !row; ++k) {
      char* name = BdmGetStringIdx(table, DMA_content, static_cast<DM_UInt>(k), 1);
      if (name && r.name == name) row = k;
    }
    if (!row) continue;
    // An entry without a valid result shows a dash in both columns rather than a number left from
    // the previous frame.
    char force[64] = "-", activation[64] = "-";
    if (r.valid) {
      std::snprintf(force, sizeof force, "%.4f", r.force);
      std::snprintf(activation, sizeof activation, "%.1f", r.activation);
    }
    BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), 2, force);
    BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), 3, activation);
  }
  Sensitive("GB_MuscleResults.PB_Export", n > 0);
}

// The group of the name, created (and put into the parent) when missing.
long Group(const char* name, long parent) {
  unsigned long local = 0, global = 0;
  // Starts as not found, so a lookup that leaves the flag alone leads to creation and not to a
  // zero id being returned.
  long type = 0, notFound = 1;
  KGS_GetTypeAndIdsByName(name, &local, &type, &global, &notFound);
  if (!notFound) return static_cast<long>(global);
  long id = 0;
  if (KV_CreateGeoGroup(name, nullptr, &id) != 0) return 0;
  if (parent) KV_AddElementToGeoGroup(name, parent);
  return id;
}

// Creates or replaces the object of the record's payload under the name and
// gives it the colour on the default layer inside the group.
void Place(ScopedGeoObject* o, const std::string& name, int colour, long group) {
  long global = 0, local = 0;
  const int rc = KV_UtilCreateGeoObjectWithName(&o->r, KV_LAYER_KIND_ENVIRONMENT, &global, &local,
                                                name.c_str(), 1);
  // A taken name is not a failure here: the colour and the group are still applied, as happens
  // when a later frame reuses the names of an earlier one.
  if ((rc != 0 && rc != KV_GEO_NAME_TAKEN) || !o->r.name) return;
  KV_SetColorLayer(global, KV_GetDefaultLayer(KV_LAYER_KIND_ENVIRONMENT),
                   CM_GetConstColor(static_cast<tColorEnum>(colour)));
  KV_AddElementToGeoGroup(o->r.name, group);
}

// Draws one bone as a triangle list with its own compact point array. On entry remap must have one
// element per frame vertex, all -1; it is handed back in that state, so the caller can use one
// array for all bones.
void ShowBone(const PAMMotion::Frame& frame, const std::vector<PAMMotion::Face>& faces,
              const std::string& name, long group, std::vector<int>* remap) {
  std::vector<std::uint32_t> corners;
  for (const PAMMotion::Face& f : faces) PAMMotion::splitFace(f, &corners);
  // Only the vertices the bone uses, each once.
  std::vector<t3DPoint> points;
  std::vector<std::uint32_t> used;
  // Rewrites each corner from a frame index to an index into points. Corners 7, 9, 12, 7, 12, 15
  // become 0, 1, 2, 0, 2, 3, with four points stored.
  for (std::uint32_t& c : corners) {
    int& at = (*remap)[c];
    if (at < 0) {
      at = static_cast<int>(points.size());
      points.push_back(frame[c]);
      used.push_back(c);
    }
    c = static_cast<std::uint32_t>(at);
  }
  // Resets only the touched elements, so the cost follows the size of the bone and not that of the
  // whole frame.
  for (std::uint32_t u : used) (*remap)[u] = -1;
  std::vector<t3DTriangle> triangles(corners.size() / 3);
  for (std::size_t t = 0; t < triangles.size(); ++t)
    for (int k = 0; k < 3; ++k) triangles[t].vertices[k] = &points[corners[3 * t + k]];
  ScopedGeoObject o;
  o.r.type = GT_TRIANGLE_LIST;
  tTriangleListData& d = o.r.data.triangleList;
  d.numOfTriangles = static_cast<int>(triangles.size());
  d.listOfTriangles = triangles.data();
  d.numOfPoints = static_cast<int>(points.size());
  d.listOfPoints = points.data();
  Place(&o, name, CE_LIGHT_GREY, group);
  // The arrays are ours; the record keeps only its name.
  d = tTriangleListData();
}

void ShowStrand(const PAMMotion::Frame& frame, const PAMMotion::Strand& strand,
                const std::string& name, long group) {
  std::vector<t3DPoint> points;
  points.reserve(strand.size());
  for (std::uint32_t i : strand) points.push_back(frame[i]);
  ScopedGeoObject o;
  o.r.type = GT_POLYLINE;
  o.r.data.polyline.numOfPoints = static_cast<int>(points.size());
  o.r.data.polyline.points = points.data();
  Place(&o, name, CE_RED, group);
  // Detaches the local vector's memory from the record before the record is destroyed at the end
  // of the function.
  o.r.data.polyline = tPolyline();
}

int Refuse(const char* owner, long number, const char* path) {
  if (path)
    KV_Message(owner, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING, path, MSG_PAR_END);
  else
    KV_Message(owner, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}

void Busy(bool on) { KV_SetGUIWaitCursor(on ? 1 : 0); }

// Frame n shown with the controls and the table.
void Step(int n, bool controls) {
  Busy(true);
  if (controls) SetControls(0, n);
  KV_PAMShowFrame(n);
  UpdateTable(false);
  Busy(false);
}

char* Directory() {
  if (!P().directory[0]) KV_UserProfileDir(P().directory, sizeof P().directory);
  return P().directory;
}

}  // namespace

// Builds the tree model, then bones and muscles, then one group per muscle with its strands. A
// frame number without a frame returns before any group is created or object replaced.
void KV_PAMShowFrame(int n) {
  const PAMMotion& m = M();
  const PAMMotion::Frame* frame = m.frame(n);
  if (!frame) return;
  const long model = Group(m.name.c_str(), 0);
  if (!model) return;
  if (const long bones = Group("PAM_BONE_OBJECTS", model)) {
    // One array serves every bone, because ShowBone restores the -1 entries it changed.
    std::vector<int> remap(frame->size(), -1);
    for (const auto& bone : m.bones)
      ShowBone(*frame, bone.second, PAMMotion::objectName(bone.first), bones, &remap);
  }
  if (const long muscles = Group("PAM_MUSCLE_OBJECTS", model)) {
    for (const auto& muscle : m.muscles) {
      const std::string group = PAMMotion::objectName(muscle.first);
      const long id = Group(group.c_str(), muscles);
      if (!id) continue;
      int i = 0;
      for (const PAMMotion::Strand& strand : muscle.second) {
        char name[300];
        // Strands are numbered from 1 within their muscle, so each frame yields the same names and
        // replaces the previous frame's objects.
        std::snprintf(name, sizeof name, "%s_%d", group.c_str(), ++i);
        ShowStrand(*frame, strand, name, id);
      }
    }
  }
  UpdateExistingWorkspaces(442);
  KV_UpdateAnalysis(16);
}

// Turns frames per second into a timer text and whole milliseconds, cut and not rounded: 25 gives
// 40 and "+00:00:00'040", 30 gives 33. Zero, negative and not-a-number rates return false and
// leave the outputs untouched. Either output may be null.
bool KV_PAMIntervalText(double rate, std::string* text, long* milliseconds) {
  if (!(rate > 0)) return false;
  const double whole = 1000.0 / rate;
  // A rate so slow that its interval passes a day is kept at a day.
  const long ms = whole < 86400000.0 ? static_cast<long>(whole) : 86400000L;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "+00:00:%02ld'%03ld", ms / 1000, ms % 1000);
  if (text) *text = buffer;
  if (milliseconds) *milliseconds = ms;
  return true;
}

int KV_PAMPlayDirection() { return P().direction; }
int KV_PAMPlayCounter() { return P().counter; }

// Codes 1 and 3 from the load end in a refusal, while 2 only reports a message and the result is
// still shown. Returns 0 when something is shown, otherwise the message number.
int KV_PAMOpenFile(const char* path) {
  if (!path) return 10111;
  Busy(true);
  int rc = M().load(path);
  Busy(false);
  // A result without frames has nothing to show: refused as unreadable.
  if (rc != 1 && M().frameCount() == 0) {
    M().clear();
    rc = 1;
  }
  if (rc == 1) return Refuse(kWindow, 10111, path);
  if (rc == 3) return Refuse(kWindow, 10113, path);
  if (rc == 2) Refuse(kWindow, 10112, path);
  KV_PAMShowFrame(1);
  // Must precede UpdateTable, which would otherwise look up the frame number left by the previous
  // file.
  SetControls(M().frameCount(), 1);
  Sensitive("GB_Control.GB_Panel", true);
  Sensitive("PB_Delete", true);
  UpdateTable(true);
  return 0;
}

int KV_PAMExportFile(const char* chosen) {
  if (!chosen) return 24;
  // The whole path: a name cut to a buffer's size would be another file.
  std::string path = chosen;
  // The length test comes first because compare throws when its start lies past the end. The match
  // is case-sensitive: "a.CSV" becomes "a.CSV.csv".
  if (path.size() < 4 || path.compare(path.size() - 4, 4, ".csv") != 0) path += ".csv";
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    int answer = KV_ANS_YES;
    KV_Message(kFileOwner, KV_SEV_QUERY, KV_MB_YESNO, 2, &answer, MSG_PAR_STRING, path.c_str(),
               MSG_PAR_END);
    if (answer == KV_ANS_NO) return 0;
  }
  Busy(true);
  const bool ok = M().writeMuscleResults(path);
  Busy(false);
  return ok ? 0 : Refuse(kFileOwner, 24, path.c_str());
}

extern "C" {

int KV_PAMMotionVisInit() {
  if (DM_ID w = KV_FindObject(kWindow)) DM_OpenWindow(w);
  // The result outlives the window, so reopening finds it loaded; the controls are then left
  // alone, and the table is filled for the frame they hold.
  const bool loaded = M().frameCount() > 0 || !M().bones.empty() || !M().muscles.empty();
  Sensitive("GB_Control.GB_Panel", loaded);
  Sensitive("PB_Delete", loaded);
  if (!loaded) SetControls(1, 1);
  UpdateTable(true);
  return 0;
}

int KV_PAMOpen() {
  return KV_FileSelect(Text("TX_KV_Open", "Open").c_str(),
                       Text("TX_KV_LoadPAM", "Load a solver result").c_str(), 0, 0, KV_PAMOpenFile,
                       Directory(), sizeof P().directory, "*.msh");
}

int KV_PAMDelete() {
  // Starts at no, so anything but an explicit yes keeps the result.
  int answer = KV_ANS_NO;
  KV_Message(kWindow, KV_SEV_QUERY, KV_MB_YESNO, 334, &answer, MSG_PAR_END);
  if (answer != KV_ANS_YES) return 0;
  // Playback ends before the data goes, so no tick steps through a cleared result.
  Stop();
  M().clear();
  SetControls(1, 1);
  Sensitive("GB_Control.GB_Panel", false);
  Sensitive("PB_Delete", false);
  UpdateTable(true);
  UpdateExistingWorkspaces(442);
  KV_UpdateAnalysis(16);
  return 0;
}

// Commands 1 and -1 step one frame, 2 and -2 play forward or in reverse, 0 stops and returns to
// frame 1, and 5 stops at the current frame. Anything else returns 23.
int KV_PAMControl(int command) {
  Playback& p = P();
  switch (command) {
    case 1:
    case -1: {
      Stop();
      int n = CurrentFrame();
      if (command == -1) {
        // At either end 1 is returned and nothing is redrawn, though any playback has already been
        // stopped.
        if (n <= 1) return 1;
        --n;
      } else {
        if (M().frameCount() == 0 || n >= M().frameCount()) return 1;
        ++n;
      }
      Step(n, true);
      return 0;
    }
    case 2:
    case -2: {
      const DM_ID entry = Obj("GB_Control.ET_FrameRateHz");
      const char* text = entry ? BdmGetString(entry, DMA_content, 0) : nullptr;
      char* end = nullptr;
      const double rate = text ? std::strtod(text, &end) : 0;
      std::string interval;
      long ms = 0;
      bool number = text && end != text;
      while (number && *end == ' ') ++end;
      // Trailing blanks are accepted, so "25 " passes while "25 Hz" is refused with 904. The check
      // comes before any button or timer changes, so a bad rate leaves a running playback as it
      // was.
      if (!number || *end || !KV_PAMIntervalText(rate, &interval, &ms))
        return Refuse(kWindow, 904, nullptr);
      Look("GB_Control.GB_Panel.BI_Forward", command == 2);
      Look("GB_Control.GB_Panel.BI_Reverse", command == -2);
      Look("GB_Control.GB_Panel.BI_Pause", false);
      // Starts at the frame on display, so the first tick shows its neighbour and not the same
      // frame again.
      p.counter = CurrentFrame();
      p.direction = command == 2 ? 1 : -1;
      if (DM_ID t = KV_FindObject("T_PAMPlayNextFrame")) {
        if (const DM_Attribute a = KV_GetUserAttribute(".incrtime"))
          BdmSetString(t, a, 0, interval.c_str());
        // Rates above 1000 are cut to 0 milliseconds; the timer then gets 1.
        BdmSetInteger(t, DMA_interval, 0, ms > 0 ? ms : 1);
      }
      Timer(true);
      UpdateTable(false);
      return 0;
    }
    case 0:
    case 5:
      Stop();
      if (command == 0 && CurrentFrame() != 1) Step(1, true);
      return 0;
    default:
      return 23;
  }
}

// Does not write the controls, so the scroll bar must already hold this frame when the call comes:
// the table reads its number from there.
int KV_PAMFrameChanged(int frame) {
  Busy(true);
  KV_PAMShowFrame(frame);
  UpdateTable(false);
  Busy(false);
  return 0;
}

int KV_PAMPlayNextFrame() {
  Playback& p = P();
  if (p.direction == 0) return 0;
  p.counter += p.direction;
  // Playback does not wrap. With 10 frames, the tick after frame 10 makes the counter 11 and
  // stops, leaving frame 10 on display.
  if (p.counter >= 1 && p.counter <= M().frameCount())
    Step(p.counter, true);
  else
    Stop();
  return 0;
}

int KV_PAMExportMuscleResults() {
  return KV_FileSelect("Export",
                       Text("TX_KV_ExportMuscleResults", "Export the muscle results").c_str(), 0, 0,
                       KV_PAMExportFile, Directory(), sizeof P().directory, "*.csv");
}

}  // extern "C"
