// The in-between animation window: the posture table over the manikin's
// key-frame store, the time settings and the playback state machine.
#include "app/motion/inbetween.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/core/manstate.h"
#include "app/geometry/colcheck.h"
#include "app/motion/genmovie.h"
#include "app/toolkit/selectjoints.h"
#include "base/file_detail.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdsmansel.h"
#include "misc/motion/inbetween.h"
#include "misc/motion/keyframe_files.h"
#include "ngkernel/flat_interface/kvs_func_manikin.h"

namespace {

// Keeps a posture table, the active manikin's key-frame store and a playback state machine in
// step. Row r of the table stands for key frame r - 1, row 1 being the heading, and Renumber
// derives frame numbers and times from the gaps in the store. KV_ControlInBetween turns a button
// command into a state through Prepare and queues an event; KV_HandleNextInBetweenFrame shows one
// frame per call, then queues the next, turns round or pauses. The update sent with a shown frame
// leads to KV_InBetweenCheckPrinting, which records it. The state is the single record g, used
// without locking.
constexpr const char* kWin = "W_KV_AnimationInBetween";
constexpr const char* kModule = "IB";
constexpr long kNotWritten = 196;         // a key-frame file that was not written
constexpr long kFileNotWritten = 4104;    // "%1% cannot be written: %2%."
constexpr int kTableChanged = 134217728;  // bit 27: the key frames changed
constexpr int kFrameShown = 257;          // posture and manikin moved

// Playback position and mode. Frames run from 1 to last; right after Prepare, current may stand
// one outside that range so that the first step lands on an end.
struct Control {
  int state = KV_IB_STOP;
  // Signed number of frames added to current per queued event; 0 shows the chosen frame itself.
  int step = 0;
  int current = 0;
  // End of the playable range: frames, or frames + gapAfterLast in repeat mode 3. With 9 frames
  // and a gap of 3 that is 9 or 12, so it has to follow a change of either part or of the mode.
  int last = 0;
  int frames = 0;
  int gapAfterLast = 0;
  // Set when the requested frame lay outside 1..last and had to be moved.
  int corrected = 0;
  // While 1, Prepare keeps the range and current, so a run can pause, resume or turn round.
  // ResetRecord clears it.
  int prepared = 0;
  int continuous = 0;
  // 1 adds a forward pass after a reverse one, 2 a reverse pass after a forward one, 3 loops, 4
  // turns at both ends, and other values end after one pass.
  int repeat = 0;
};

struct Module {
  Control c;
  // Starts as true, so message 10 stays quiet until a manikin has been seen once, unless the
  // caller of Manikin passes true.
  bool noManReported = true;
  int postureRows = 0;
  // Number used in the default posture name. A deletion does not lower it, so names do not repeat
  // until the table is emptied: after posture 3 is deleted from a longer table, the count still
  // goes on upwards.
  int postureNumber = 0;
  // Snapshot of the manikin from before a run, owned here until Stop passes it on or frees it.
  tKvManState* undo = nullptr;
  // True while this module sends its own frame update, so that the update functions can tell it
  // from a change made elsewhere.
  bool ownDisplay = false;
  // Number that Redisplay passes to the collision check again; -1 means nothing valid is shown.
  long lastShown = -1;
  // Frames recorded so far, and so also the zero-based index of the next frame for the frame
  // writer.
  long movieFrames = 0;
  // True from the start of a recorded run until FinishRecording. A pause leaves it set, which is
  // how Prepare knows a resumed run from a new one.
  bool recordingArmed = false;
  bool setUp = false;
  bool newRegistered = false;
  bool updatesRegistered = false;
  std::string fileDir;
  std::string lastSaved;
  tKvInBetweenPrintReport printReport = nullptr;
  tKvInBetweenPrintFrame printFrame = nullptr;
};
Module g;

DM_ID Obj(const char* path) { return KV_FindObject((std::string(kWin) + "." + path).c_str()); }
DM_ID Table() { return Obj("GB_PostureTable.TF_PostureTable"); }
// Counts the heading too. Without a table it gives 1, so loops that start at row 2 do nothing.
int Rows() {
  const DM_ID t = Table();
  return t ? BdmGetInteger(t, DMA_rowcount, 0) : 1;
}
std::string Text(DM_ID object) {
  if (!object) return std::string();
  const char* text = BdmGetStringEx(object, DMA_content, 0, 0);
  return text ? text : "";
}
void SetText(const char* path, const std::string& text) {
  if (const DM_ID o = Obj(path)) BdmSetString(o, DMA_content, 0, text.c_str());
}
bool Checked(const char* path) {
  const DM_ID o = Obj(path);
  return o && BdmGetBoolean(o, DMA_active, 0) != 0;
}
void SetChecked(const char* path, bool on) {
  if (const DM_ID o = Obj(path)) BdmSetBoolean(o, DMA_active, 0, on ? 1 : 0);
}
bool Selected(int row) {
  const DM_ID t = Table();
  return t && BdmGetBooleanIdx(t, DMA_active, static_cast<DM_UInt>(row), 1) != 0;
}
void Cell(int row, int column, const std::string& text) {
  if (const DM_ID t = Table())
    BdmSetStringIdx(t, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(column),
                    text.c_str());
}
std::string CellText(int row, int column) {
  const DM_ID t = Table();
  if (!t) return std::string();
  const char* s =
      BdmGetStringIdxEx(t, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(column), 0);
  return s ? s : "";
}
// The number is kept twice: as text for the user and as an integer in the cell's user data, which
// FrameOf reads back without parsing.
void FrameCell(int row, long frame) {
  Cell(row, 3, std::to_string(frame));
  if (const DM_ID t = Table())
    BdmSetIntegerIdx(t, DMA_userdata, static_cast<DM_UInt>(row), 3, static_cast<DM_Int>(frame));
}
long FrameOf(int row) {
  const DM_ID t = Table();
  return t ? BdmGetIntegerIdx(t, DMA_userdata, static_cast<DM_UInt>(row), 3) : 0;
}

int Message(int severity, int kind, long number, int* answer = nullptr) {
  return KV_MessageModule(kWin, kModule, severity, kind, number, answer, MSG_PAR_END);
}
void Error(long number) { Message(KV_SEV_ERROR, KV_MB_OK, number); }

// Calls a dialog rule with one string argument or none. The cast is there because the string
// member of DM_Value is not const.
void Rule(const char* name, const char* argument = nullptr) {
  DM_Value arg{};
  arg.type = DT_string;
  arg.value.string = const_cast<char*>(argument ? argument : "");
  DM_CallRule(KV_GetDialogID(), name, argument ? 1 : 0, argument ? &arg : nullptr, nullptr);
}
void Panel(const char* button) {
  Rule("UpdateInBetweenPanel", (std::string(kWin) + ".GB_Panel." + button).c_str());
}

// The active manikin, 0 without one (message 10 once per loss).
long Manikin(bool always = false) {
  long id = 0;
  if (KVS_GetActiveManikin(&id) == 0 && id > 0) {
    g.noManReported = false;
    return id;
  }
  if (always || !g.noManReported) {
    Error(10);
    g.noManReported = true;
  }
  return 0;
}

// A whole-text integer (blanks around it allowed).
bool ParseInt(const std::string& text, long* value) {
  const char* s = text.c_str();
  char* end = nullptr;
  // strtol reports overflow through errno but does not reset it on success, so an old ERANGE would
  // refuse a good number.
  errno = 0;
  const long v = std::strtol(s, &end, 10);
  if (end == s || errno == ERANGE) return false;
  while (*end == ' ' || *end == '\t') ++end;
  // Anything but blanks after the number refuses the whole text: "12 " gives 12, while "12a" fails
  // and leaves *value untouched.
  if (*end) return false;
  *value = v;
  return true;
}
bool ParseDouble(const std::string& text, double* value) {
  const char* s = text.c_str();
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(s, &end);
  // strtod also accepts "inf" and "nan"; isfinite keeps them out of the time settings.
  if (end == s || errno == ERANGE || !std::isfinite(v)) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end) return false;
  *value = v;
  return true;
}
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}
std::string TwoDecimals(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

std::string TextOf(const char* name) {
  const DM_ID t = KV_FindObject(name);
  const char* text = t ? BdmGetStringEx(t, DMA_text, 0, 0) : nullptr;
  return text ? text : "";
}

std::string PostureName() {
  const DM_ID t = KV_FindObject("TX_KV_Posture_Nr");
  std::string name = t ? BdmGetStringEx(t, DMA_text, 0, 0) : "Posture %1%";
  const auto at = name.find("%1%");
  if (at != std::string::npos) name.replace(at, 3, std::to_string(g.postureNumber));
  return name;
}

// The frames field after the last row: the last frame, plus the gap after
// the last key frame in loop mode.
void FramesField(long man, bool valid) {
  const int rows = Rows();
  if (!valid || rows < 2) {
    SetText("GB_Control.ET_Frames", "");
    return;
  }
  long frame = FrameOf(rows);
  if (g.c.repeat == 3) {
    long gap = 0;
    if (TW_GetNumFramesForKeyFrame(man, rows - 1, &gap) == 0) frame += gap;
  }
  SetText("GB_Control.ET_Frames", std::to_string(frame));
}

// Frame numbers and times from row a on (0 or 2: every row).
int Renumber(int a) {
  const long man = Manikin();
  const int c = Rows();
  if (c < a) {
    SetText("GB_Control.ET_Frames", c >= 2 ? CellText(c, 3) : "");
    return 0;
  }
  bool valid = man != 0;
  long previous = 0, gap = 0;
  // Starting at the top leaves previous and gap at 0, so the first key frame gets frame 0 + 0 + 1
  // = 1.
  if (a < 3) {
    a = 2;
  } else if (valid) {
    // Starting further down needs the row above: its frame number and the gap of its key frame, a
    // - 2. A number below 1 means that row has no valid frame, so the rows from here on are
    // blanked as well.
    previous = FrameOf(a - 1);
    if (previous < 1) valid = false;
    if (const long rc = TW_GetNumFramesForKeyFrame(man, a - 2, &gap)) return static_cast<int>(rc);
  }
  double start = 0, rate = 1;
  long context = 1;
  if (valid && TW_GetTimeInformation(man, &start, &rate, &context) != 0) valid = false;
  // The negated form also refuses a rate that is not a number; the division below needs a positive
  // one.
  if (!(rate > 0)) valid = false;
  for (int r = a; r <= c; ++r) {
    if (!valid) {
      FrameCell(r, 0);
      Cell(r, 4, "");
      continue;
    }
    // A key frame follows the gap frames of the key frame before it. Gaps of 4 and 2 put the first
    // three key frames at frames 1, 6 and 9.
    const long frame = previous + gap + 1;
    FrameCell(r, frame);
    // Context 1 applies the rate to frames, otherwise it applies to key frames. With start 0,
    // frame 6 in row 3 gets 5 / 25 = 0.20 at rate 25 in context 1, but 1 / 2 = 0.50 at rate 2 in
    // context 0.
    const double t = context == 1 ? static_cast<double>(frame - 1) : static_cast<double>(r - 2);
    Cell(r, 4, TwoDecimals(t / rate + start));
    // This row's gap counts for the row after it, so it is read once the row's own number is
    // written.
    if (const long rc = TW_GetNumFramesForKeyFrame(man, r - 1, &gap)) return static_cast<int>(rc);
    previous = frame;
  }
  FramesField(man, valid);
  // A prepared run follows the changed key frames: its frame range is that
  // of the motion now (a stale range would play past the motion's end).
  if (g.c.prepared && man) {
    const long n = TW_GetNumOfKeyFrames(man);
    long after = 0;
    TW_GetNumFramesForKeyFrame(man, n, &after);
    g.c.frames = static_cast<int>(TW_GetNumOfFrames(man));
    g.c.gapAfterLast = static_cast<int>(after);
    g.c.last = g.c.repeat == 3 ? g.c.frames + g.c.gapAfterLast : g.c.frames;
    if (g.c.current > g.c.last) g.c.current = g.c.last;
  }
  KV_UpdateAnalysis(kTableChanged);
  return 0;
}

// The three time fields from the in-betweening (empty without one).
void WriteTimeFields(long man) {
  double start = 0, rate = 0;
  long context = 0;
  if (!man || TW_GetTimeInformation(man, &start, &rate, &context) != 0) {
    SetText("GB_PostureTable.GB_TimeSettings.ET_StartTime", "");
    SetText("GB_PostureTable.GB_TimeSettings.ET_FrameRate", "");
    return;
  }
  SetText("GB_PostureTable.GB_TimeSettings.ET_StartTime", TwoDecimals(start));
  SetText("GB_PostureTable.GB_TimeSettings.ET_FrameRate", TwoDecimals(rate));
  // Menu items count from 1, the store's context from 0.
  if (const DM_ID m = Obj("GB_PostureTable.GB_TimeSettings.MT_FrameRateContext"))
    BdmSetInteger(m, DMA_activeitem, 0, static_cast<DM_Int>(context + 1));
}

// The gap given to new key frames. An unreadable or negative entry becomes 0 in the field too, so
// that the user sees the value used.
long DefaultGap() {
  long gap = 0;
  if (!ParseInt(Text(Obj("GB_PostureTable.ET_DefFrames")), &gap) || gap < 0) {
    SetText("GB_PostureTable.ET_DefFrames", "0");
    gap = 0;
  }
  return gap;
}

// Frame 0 and the empty time are placeholders, so callers run Renumber afterwards. An empty name
// is shown as "-", which KV_InBetweenPostTableMod turns back into an empty one.
void FillRow(int row, long gap, const std::string& name) {
  Cell(row, 1, PostureName());
  Cell(row, 2, std::to_string(gap));
  FrameCell(row, 0);
  Cell(row, 4, "");
  Cell(row, 5, name.empty() ? "-" : name);
}

// Every shown workspace drawn again.
void Refresh() { UpdateExistingWorkspaces(KV_UPD_ACTIVE_MANIKIN); }

// The manikin's display record (null without one).
KDS_Manikin Display(long man) {
  int graph = 0;
  // The graph administration takes an int, so an id that does not survive the cast counts as
  // having no display record.
  if (man <= 0 || man != static_cast<int>(man) ||
      KV_GraphAdminGetManikinGraphID(static_cast<int>(man), &graph) != 0)
    return nullptr;
  return KV_DisplayManikinRecord(graph);
}
void UpdateDisplay(long man) {
  if (KDS_Manikin m = Display(man)) KDS_Manikin_Update(m);
}

void StatusDisplay() {
  SetText("GB_Control.ET_FrameNumber", std::to_string(g.c.current));
  const DM_ID slider = Obj("GB_Control.SB_Status");
  if (!slider || g.c.state == KV_IB_RECORD) return;
  if (g.c.state == KV_IB_STOP) {
    BdmSetBoolean(slider, DMA_sensitive, 0, 0);
    return;
  }
  // After a slider command the field already holds the user's frame; it needs rewriting when that
  // frame was out of range.
  if (g.c.state == KV_IB_GOTO_SLIDER && !g.c.corrected) return;
  // The dialog manager has no slider: the position is a field holding the
  // frame, its range (1 .. last frame) in its user data.
  BdmSetBoolean(slider, DMA_sensitive, 0, 1);
  BdmSetString(slider, DMA_content, 0, std::to_string(g.c.current).c_str());
  BdmSetInteger(slider, DMA_userdata, 0, g.c.last);
}

// Requests the next frame by a queued event instead of a direct call. Playback is thus a chain of
// single steps between which other events get their turn, and it ends as soon as a step queues
// nothing.
void QueueNext() {
  if (const DM_ID w = KV_FindObject(kWin))
    DM_QueueExtEvent(w, 0, KV_EXTEVENT_INBETWEEN, nullptr, 0);
}

// The movie of the frames recorded so far, when its box is checked.
void FinishRecording() {
  if (!g.recordingArmed) return;
  // Cleared before the movie is written, so a nested or later call returns at once and the same
  // frames are not written twice.
  g.recordingArmed = false;
  SetChecked("CB_PrintContinuously", false);
  if (const DM_ID close = Obj("PB_Close")) BdmSetBoolean(close, DMA_sensitive, 0, 1);
  if (Checked("CB_GenerateMovieFile")) {
    SetChecked("CB_GenerateMovieFile", false);
    // Without a recorded frame there is no movie to write, though the box has been cleared all the
    // same.
    if (g.movieFrames > 0) {
      const int all = KV_GenMovieGetPrintAllWsps();
      if (KV_GenMovieGetMovieFormat() == 2)
        KV_GenerateMpegFile(static_cast<int>(g.movieFrames), all);
      else
        KV_GenerateAviFile(static_cast<int>(g.movieFrames), all);
    }
  }
  g.movieFrames = 0;
}

// Dropping prepared makes the next playback command work out the frame range again.
void ResetRecord() {
  g.c.state = KV_IB_STOP;
  g.c.continuous = 0;
  g.c.prepared = 0;
}

// Stores posture and position, reusing a record that is already there. When the allocation fails,
// the run goes on without an undo step.
void SaveForUndo() {
  if (!g.undo) {
    g.undo = static_cast<tKvManState*>(MemAlloc0F2(sizeof(tKvManState), __FILE__, __LINE__));
    if (!g.undo) return;
  }
  KV_SaveManState(g.undo, KV_MS_POSTURE | KV_MS_POSITION);
}

void Stop(bool undoStep) {
  // Has to be read before ResetRecord overwrites the state. Posture recording does not count as a
  // run: it has no slider to lock and no movie to finish.
  const bool running = g.c.state != KV_IB_STOP && g.c.state != KV_IB_RECORD;
  ResetRecord();
  if (running) {
    if (const DM_ID slider = Obj("GB_Control.SB_Status"))
      BdmSetBoolean(slider, DMA_sensitive, 0, 0);
    FinishRecording();
  }
  // A filled snapshot goes to the undo and the pointer is then dropped without freeing, because
  // the record is no longer held here; an empty one is freed. Either way the next run starts with
  // a new record.
  if (undoStep && g.undo) {
    if (g.undo->flags) {
      KV_UseManStateForUndo(g.undo, "TX_KV_AnimationInBetween_");
    } else {
      KV_FreeManState(g.undo);
      MemFreeF2(reinterpret_cast<void**>(&g.undo), __FILE__, __LINE__);
    }
    g.undo = nullptr;
  }
}

// The manikin in frame n: 0, the store's code, or 1 when the collision
// check failed; *paused when a collision stopped playback.
int ShowFrame(long man, long n, bool* paused) {
  *paused = false;
  // The order matters: the posture is calculated, the display record follows it, and the collision
  // check comes after both, so that it sees the manikin in the new frame.
  if (const long rc = TW_CalcPosture(man, n)) return static_cast<int>(rc);
  UpdateDisplay(man);
  int stop = 0;
  if (KV_CheckCollisionsAtMove(static_cast<int>(n), &stop) != 0) return 1;
  // A frame that stops playback is still drawn below, but lastShown keeps its earlier value.
  if (stop) {
    *paused = true;
  } else {
    g.lastShown = n;
  }
  Refresh();
  // This update is also what brings the frame to OnFrameShown for recording. The flag makes
  // OnManikinMoved return early; otherwise the module's own move would set lastShown to -1.
  g.ownDisplay = true;
  KV_UpdateAnalysis(kFrameShown);
  g.ownDisplay = false;
  return 0;
}

// Sets state, step and position for a command and returns 0, or 177 when the table has no key
// frame. It shows nothing itself: the caller queues the event.
int Prepare(int command, long man) {
  if (g.c.state == KV_IB_RECORD) ResetRecord();
  if (!g.c.prepared) {
    g.c.state = KV_IB_STOP;
    g.c.current = 0;
    g.c.continuous = 0;
    if (Rows() < 2) {
      Error(177);
      return 177;
    }
    const long n = TW_GetNumOfKeyFrames(man);
    const long frames = TW_GetNumOfFrames(man);
    long gap = 0;
    TW_GetNumFramesForKeyFrame(man, n, &gap);
    g.c.frames = static_cast<int>(frames);
    g.c.gapAfterLast = static_cast<int>(gap);
    g.c.last = static_cast<int>(g.c.repeat == 3 ? frames + gap : frames);
    SetText("GB_Control.ET_Frames", std::to_string(g.c.last));
    g.c.prepared = 1;
    // Starting just outside the range lets the first step enter it. With last = 12 a backward run
    // starts at 13 and shows 12; a forward run starts at 0 and shows 1, or 3 when fast. A pause
    // starts on frame 1.
    g.c.current = command <= KV_IB_STEP_BACK ? g.c.last + 1 : command == KV_IB_PAUSE ? 1 : 0;
  }
  // Frames per event, indexed by command: fast runs move 3, plain ones 1. The check for 1 to 11 in
  // KV_ControlInBetween keeps the index within the twelve entries.
  static const int kSteps[12] = {0, 0, 0, -3, -1, 0, 0, 3, 1, 1, 0, 0};
  const bool run = command == 3 || command == 4 || command == 7 || command == 8;
  const bool recording = Checked("CB_PrintContinuously") || Checked("CB_GenerateMovieFile");
  // Only a run records: a step, a chosen frame or the first frame shows
  // one frame and leaves the boxes for the next run.
  if (recording && run) {
    // A recorded run (a movie, or every frame printed) records the motion
    // from its first frame to its last, whichever play button starts it
    // (fast or backwards), wherever an earlier run or a chosen frame left
    // the manikin: the movie's first frame is the motion's, and it has every
    // frame.  A run resumed while recording goes on where it paused.
    if (run && !g.recordingArmed) g.c.current = 0;
    g.recordingArmed = true;
    if (const DM_ID close = Obj("PB_Close")) BdmSetBoolean(close, DMA_sensitive, 0, 0);
  }
  g.c.step = recording && run ? 1 : kSteps[command];
  g.c.continuous = run;
  g.c.state = command;
  if (command == KV_IB_STEP_BACK) {
    // |< goes to the motion's first frame, as a player's button does.
    g.c.current = 1;
  } else if (command == KV_IB_GOTO_SLIDER) {
    long frame = 1;
    if (!ParseInt(Text(Obj("GB_Control.SB_Status")), &frame) || frame < 1) frame = 1;
    // The slider stops at the last frame in every repeat mode, so a position past the end does not
    // wrap.
    g.c.current = static_cast<int>(frame > g.c.last ? g.c.last : frame);
  } else if (command == KV_IB_GOTO_FRAME) {
    long frame = 0;
    if (!ParseInt(Text(Obj("GB_Control.ET_FrameNumber")), &frame) || frame < 0) frame = 1;
    // Limited here just to what an int holds; KV_HandleNextInBetweenFrame brings it into the
    // range. With last = 12, a typed 15 becomes frame 3 in loop mode and 12 otherwise.
    g.c.current = static_cast<int>(frame > 2147483647L ? 2147483647L : frame);
  }
  return 0;
}

int SelectedCount() {
  int count = 0;
  for (int r = 2; r <= Rows(); ++r) count += Selected(r) ? 1 : 0;
  return count;
}

// A yes-or-no question that names the number of rows concerned; any answer other than Yes counts
// as a refusal.
bool Ask(long number, int count) {
  int answer = 0;
  KV_MessageModule(kWin, kModule, KV_SEV_QUERY, KV_MB_YESNO, number, &answer, MSG_PAR_INT, count,
                   MSG_PAR_END);
  return answer == KV_ANS_YES;
}

// The store hands out an allocated string that has to be freed here. A missing name or a failed
// call gives an empty string.
std::string KeyFrameName(long man, long position) {
  char* name = nullptr;
  std::string out;
  if (TW_GetKeyFrameName(man, position, &name) == 0 && name) out = name;
  if (name) StrFreeF2(&name, __FILE__, __LINE__);
  return out;
}

// Deletes the selected rows and their key frames (from the last up).
int DeleteSelected(long man) {
  const int rows = Rows();
  int lowest = rows + 1;
  // Going upwards keeps row r paired with key frame r - 1, because a deletion shifts just the rows
  // below it. With rows 3 and 5 selected, 5 goes first and row 3 still means key frame 2.
  for (int r = rows; r >= 2; --r) {
    if (!Selected(r)) continue;
    if (const long rc = TW_DeleteKeyFrame(man, r - 1)) {
      // After a failure part of the way through, the rows already removed still leave wrong
      // numbers below them, so these are put right before returning.
      Renumber(lowest);
      return static_cast<int>(rc);
    }
    KV_DeleteTFRow(Table(), r);
    --g.postureRows;
    lowest = r;
  }
  // Once the table is empty, default posture names start again at 1.
  if (g.postureRows <= 0) {
    g.postureRows = 0;
    g.postureNumber = 0;
  }
  const int rc = Renumber(lowest);
  KV_UpdateAnalysis(kTableChanged);
  return rc;
}

int CopySelected(long man) {
  // The buffer is cleared first, so copying with no row selected leaves it empty.
  TW_ClearBuffer(man);
  for (int r = 2; r <= Rows(); ++r)
    if (Selected(r))
      if (const long rc = TW_AppendKeyFrameToBuffer(man, r - 1)) return static_cast<int>(rc);
  return 0;
}

// The manikin redrawn and checked again for the frame shown last.
void Redisplay() {
  UpdateDisplay(Manikin());
  if (g.lastShown >= 0) {
    int stop = 0;
    KV_CheckCollisionsAtMove(static_cast<int>(g.lastShown), &stop);
  }
  Refresh();
}

// Update functions (they run only while the window is open).  A change of
// the manikin by someone else makes the shown frame stale.
void OnManikinMoved(int) {
  if (g.ownDisplay) return;
  g.lastShown = -1;
  if (KDS_Manikin m = Display(Manikin())) {
    KDS_Manikin_HighLightTotal(m, 1);
    KDS_Manikin_Update(m);
  }
  Refresh();
}
void OnActiveManikinChanged(int) {
  long man = 0;
  // The manikin is asked for directly, without a message. When none is active, KV_InBetweenInit
  // stops a run and reports the loss.
  if (KVS_GetActiveManikin(&man) != 0 || man <= 0) {
    KV_InBetweenInit();
    return;
  }
  if (!g.ownDisplay && g.lastShown >= 0) Redisplay();
}
void OnGeometryChanged(int) {
  if (!g.ownDisplay && g.lastShown >= 0) Redisplay();
}
void OnManikinReloaded(int) {
  if (g.lastShown >= 0) Redisplay();
}
void OnFrameShown(int) { KV_InBetweenCheckPrinting(); }
void OnPostureRecorded(int) { KV_InBetweenRecordPosture(); }

struct UpdateRow {
  int mask;
  tUpdateFunc function;
};
// The masks are sums of bits: 257 is 256 + 1, the value ShowFrame sends, and 8449 is 8192 + 256 +
// 1. KV_InBetweenResetModule removes the same pairs, so a new function belongs in this table.
const UpdateRow kUpdates[] = {
    {256, OnManikinMoved},     {32, OnActiveManikinChanged}, {16, OnGeometryChanged},
    {1, OnManikinMoved},       {2, OnManikinReloaded},       {257, OnFrameShown},
    {8449, OnPostureRecorded},
};

// The one-time set-up.  `init` re-creates the active manikin's
// in-betweening; rebuilding the table from an in-betweening skips that,
// which would throw away the key frames it is asked to show.
void SetUp(bool init = true) {
  if (g.setUp) return;
  g.setUp = true;
  if (init) KV_InBetweenInit();
  if (!g.updatesRegistered) {
    g.updatesRegistered = true;
    for (const UpdateRow& u : kUpdates) KV_AddUpdateFunction(kWin, u.mask, u.function);
  }
}

void OnNew(void*) {
  // The boxes are cleared before KV_InBetweenInit, because stopping a recorded run there would
  // otherwise write a movie of the frames taken so far.
  SetChecked("CB_PrintContinuously", false);
  SetChecked("CB_GenerateMovieFile", false);
  SetChecked("CB_CheckCollisions", false);
  KV_InBetweenInit();
  KV_CheckCollisionsReset();
  if (const DM_ID w = KV_FindObject(kWin)) BdmSetBoolean(w, DMA_visible, 0, 0);
}

}  // namespace

extern "C" {

int KV_InBetweenDisableMovie(int flag) {
  // A refused movie name clears Record a movie; an accepted one leaves the
  // box as the user set it (ticking it unasked, out of sight behind the
  // movie settings, made the user's next click clear it).
  if (flag != 0) SetChecked("CB_GenerateMovieFile", false);
  BdmUpdateScreen(KV_GetDialogID());
  return 0;
}

// Flag 0 ticks the box and any other value clears it, unlike KV_InBetweenDisableMovie, where 0
// leaves the box alone.
int KV_InBetweenDisableColCheck(int flag) {
  SetChecked("CB_CheckCollisions", flag == 0);
  BdmUpdateScreen(KV_GetDialogID());
  return 0;
}

int KV_InBetweenClearPostureTable() {
  // The window is emptied before the manikin is looked up, so this happens even without one. A row
  // count of 1 keeps the heading.
  if (const DM_ID t = Table()) {
    KV_TFSelDeselectAll(0, t);
    BdmSetInteger(t, DMA_rowcount, 0, 1);
  }
  SetText("GB_Control.ET_Frames", "");
  const long man = Manikin();
  if (!man) return 10;
  if (TW_InBetweeningIsInitialized(man) == 1)
    if (const long rc = TW_DeleteAllKeyFrames(man)) return static_cast<int>(rc);
  g.postureRows = 0;
  g.postureNumber = 0;
  g.lastShown = -1;
  KV_UpdateAnalysis(kTableChanged);
  return 0;
}

// Stops a run, discards the active manikin's in-betweening with its key frames, creates a new one
// and empties the table to match. Callers that want to keep the key frames must not come through
// here.
int KV_InBetweenInit() {
  if (g.c.state != KV_IB_STOP) {
    Stop(true);
    Panel("BI_Stop");
  }
  const long man = Manikin(false);
  if (!man) return 10;
  TW_DeInitInBetweening(man);
  if (const long rc = TW_InitInBetweening(man)) return static_cast<int>(rc);
  return KV_InBetweenClearPostureTable();
}

// Makes the manikin's present posture a key frame. Mode 1 puts it before the first selected row,
// or at the end when none is selected; other modes append it.
int KV_InBetweenGrabPosture(int mode) {
  SetUp();
  const long man = Manikin();
  if (!man) return 10;
  if (TW_InBetweeningIsInitialized(man) != 1)
    if (const long rc = TW_InitInBetweening(man)) return static_cast<int>(rc);
  const long gap = DefaultGap();
  const int rows = Rows();
  int target = rows + 1;
  if (mode == 1) {
    for (int r = 2; r <= rows; ++r)
      if (Selected(r)) {
        target = r;
        break;
      }
    // The store is changed first, so a refused key frame leaves the table as it was. With row 4
    // selected, the new key frame takes position 3.
    if (const long rc = TW_DefineKeyFrame(man, target - 1, gap)) return static_cast<int>(rc);
    if (target <= rows) {
      KV_InsertTFRow(Table(), target);
    } else if (const DM_ID t = Table()) {
      BdmSetInteger(t, DMA_rowcount, 0, target);
    }
  } else {
    if (const long rc = TW_DefineKeyFrame(man, -1, gap)) return static_cast<int>(rc);
    if (const DM_ID t = Table()) BdmSetInteger(t, DMA_rowcount, 0, target);
  }
  ++g.postureRows;
  ++g.postureNumber;
  FillRow(target, gap, std::string());
  // Rows above the new one keep their frames, so numbering starts at the new row.
  const int rc = Renumber(target);
  Rule("UpdateInbetweenButtonStates");
  return rc;
}

int KV_InBetweenDelPostures() {
  const long man = Manikin();
  if (!man) return 10;
  const int count = SelectedCount();
  if (!count || !Ask(36, count)) return 0;
  return DeleteSelected(man);
}

int KV_InBetweenReplacePostures() {
  const long man = Manikin();
  if (!man) return 10;
  const int count = SelectedCount();
  if (!count || !Ask(38, count)) return 0;
  for (int r = 2; r <= Rows(); ++r)
    if (Selected(r))
      if (const long rc = TW_ReplaceKeyFrame(man, r - 1)) return static_cast<int>(rc);
  // No gap changes here, so the rows are not renumbered and the update has to be sent directly.
  KV_UpdateAnalysis(kTableChanged);
  return 0;
}

int KV_InBetweenCutKeyFrames() {
  const long man = Manikin();
  if (!man) return 10;
  const int count = SelectedCount();
  if (!count || !Ask(37, count)) return 0;
  // Copying comes before deleting, and a failed copy ends the cut with the rows still in place.
  if (const int rc = CopySelected(man)) return rc;
  return DeleteSelected(man);
}

int KV_InBetweenCopyKeyFrames() {
  const long man = Manikin();
  if (!man) return 10;
  return CopySelected(man);
}

int KV_InBetweenPasteBuffer(int mode) {
  const long man = Manikin();
  if (!man) return 10;
  const int rows = Rows();
  int target = 0;
  // Mode 2 pastes after the last row. Other modes paste before the first selected row and do
  // nothing when none is selected.
  if (mode == 2) {
    target = rows + 1;
  } else {
    for (int r = 2; r <= rows && !target; ++r)
      if (Selected(r)) target = r;
    if (!target) return 0;
  }
  const long size = TW_GetBufferSize(man);
  if (size <= 0) return 0;
  if (const long rc = TW_PasteKeyFrames(man, target - 1)) return static_cast<int>(rc);
  // The store already holds the pasted key frames; the loop makes the rows for them. With target 3
  // and two frames in the buffer, rows 3 and 4 appear for key frames 2 and 3.
  for (long j = 1; j <= size; ++j) {
    const int row = target + static_cast<int>(j) - 1;
    if (row <= Rows())
      KV_InsertTFRow(Table(), row);
    else if (const DM_ID t = Table())
      BdmSetInteger(t, DMA_rowcount, 0, row);
    ++g.postureRows;
    ++g.postureNumber;
    FillRow(row, TW_GetNumOfFramesBuffer(man, j), KeyFrameName(man, row - 1));
  }
  KV_Statusline(1, MSG_PAR_END);
  return Renumber(0);
}

int KV_InBetweenClearBuffer() {
  const long man = Manikin();
  if (!man) return 10;
  return static_cast<int>(TW_ClearBuffer(man));
}

// Gives -1 without a manikin, which keeps that case apart from an empty buffer.
int KV_InBetweenGetBufferSize() {
  const long man = Manikin();
  return man ? static_cast<int>(TW_GetBufferSize(man)) : -1;
}

// Reverses the order of the selected key frames by exchanging them pairwise from both ends,
// leaving unselected rows where they are. With rows 2, 4 and 7 selected, 2 and 7 change places and
// 4 stays. Store and table are exchanged together.
int KV_InBetweenInvPostSeq() {
  const long man = Manikin();
  if (!man) return 10;
  if (TW_GetNumOfKeyFrames(man) < 2) return 0;
  int upper = 2, lower = Rows(), first = 0;
  while (true) {
    while (upper < lower && !Selected(upper)) ++upper;
    while (lower > upper && !Selected(lower)) --lower;
    if (upper >= lower) break;
    if (const long rc = TW_ExchangeKeyFrames(man, upper - 1, lower - 1))
      return static_cast<int>(rc);
    KV_ExchangeTFRows(Table(), upper, lower);
    // The first upper row is the topmost one changed, so numbering can restart there.
    if (!first) first = upper;
    ++upper;
    --lower;
  }
  return first ? Renumber(first) : 0;
}

int KV_InBetweenLoadFile(const char* path) {
  const long man = Manikin();
  if (!man) return 10;
  if (!path || !path[0]) return 2;
  // What is no regular file (a pipe, a device, a folder) is refused before
  // anything is asked, with why ("%1% cannot be opened: %2%.").
  if (file_detail::NoRegularFile(path)) {
    KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, 4105, nullptr, MSG_PAR_STRING, path, MSG_PAR_STRING,
               file_detail::ReadProblem(path).c_str(), MSG_PAR_END);
    return 311;
  }
  KV_StatuslineModule(kModule, 22, MSG_PAR_STRING, path, MSG_PAR_END);
  // Load mode for the store: -1 adds the file's key frames to those present, -2 replaces them.
  long mode = -1;
  const long before = Rows() >= 2 ? TW_GetNumOfKeyFrames(man) : 0;
  long known = 0;
  if (Rows() >= 2) {
    unsigned pressed = 0;
    KV_ExtMessageModule(kWin, kModule, KV_SEV_QUERY, "TX_Replace", "TX_Merge", "TX_Cancel", nullptr,
                        nullptr, nullptr, 22, 3, &pressed, nullptr, MSG_PAR_STRING, path,
                        MSG_PAR_END);
    if (pressed == 1) {
      mode = -2;
    } else if (pressed == 2) {
      known = before;
    } else {
      KV_Statusline(1, MSG_PAR_END);
      return 118;
    }
  }
  if (TW_InBetweeningIsInitialized(man) != 1)
    if (const long rc = TW_InitInBetweening(man)) return static_cast<int>(rc);
  // The store stays as it was when the file cannot be read, so the table
  // is cleared only after a replacing load succeeded.
  if (TW_LoadKeyFrames(man, path, mode) != 0) {
    KV_MessageModule(kWin, kModule, KV_SEV_ERROR, KV_MB_OK, 311, nullptr, MSG_PAR_STRING, path,
                     MSG_PAR_END);
    KV_Statusline(1, MSG_PAR_END);
    return 311;
  }
  if (mode == -2) {
    if (const DM_ID t = Table()) {
      KV_TFSelDeselectAll(0, t);
      BdmSetInteger(t, DMA_rowcount, 0, 1);
    }
    g.postureRows = 0;
    g.postureNumber = 0;
    g.lastShown = -1;
  }
  const long count = TW_GetNumOfKeyFrames(man);
  if (count < 1) {
    KV_Statusline(1, MSG_PAR_END);
    return 23;
  }
  // After a merge the rows shown before are kept and just the added ones are filled. With 3 known
  // and 5 in the store, k runs over 4 and 5 and makes rows 5 and 6.
  for (long k = known + 1; k <= count; ++k) {
    long gap = 0;
    if (const long rc = TW_GetNumFramesForKeyFrame(man, k, &gap)) return static_cast<int>(rc);
    const int row = static_cast<int>(k) + 1;
    if (const DM_ID t = Table()) BdmSetInteger(t, DMA_rowcount, 0, row);
    ++g.postureRows;
    ++g.postureNumber;
    FillRow(row, gap, KeyFrameName(man, k));
  }
  WriteTimeFields(man);
  KV_Statusline(1, MSG_PAR_END);
  const int rc = Renumber(0);
  // Key frames that replaced the table's (or filled an empty one) are those
  // of the file; merged ones are a change of the motion it held.
  if (rc == 0 && (mode == -2 || before == 0)) TW_MarkKeyFramesFiled(man, path);
  Rule("UpdateInbetweenButtonStates");
  return rc;
}

// Writes the manikin's key frames into `file` (TW_SaveKeyFrames).  A write
// that failed is said here, naming the file and why ("%1% cannot be
// written: %2%.": the disk is full, the folder does not exist ...); 2, a
// file that exists while `overwrite` is 0, is left to the caller's question.
static long SaveKeyFrames(long man, const std::string& file, long overwrite) {
  std::string earlier;
  file_detail::TakeWriteFailure(&earlier);  // a failure of before is not this one's
  const long rc = TW_SaveKeyFrames(man, file.c_str(), overwrite);
  if (rc == 0 || rc == 2) return rc;
  std::string noted, why;
  // The reason noted during the write comes first, then what is found wrong with the folder. If
  // neither says anything, or the code is another one, the message of the code itself is shown.
  if (rc == kNotWritten) why = file_detail::TakeWriteFailure(&noted);
  if (rc == kNotWritten && why.empty()) why = KV_FolderWriteProblem(file);
  if (why.empty()) {
    Error(rc);
  } else {
    KV_Message(kWin, KV_SEV_ERROR, KV_MB_OK, kFileNotWritten, nullptr, MSG_PAR_STRING, file.c_str(),
               MSG_PAR_STRING, why.c_str(), MSG_PAR_END);
  }
  return rc;
}

int KV_InBetweenSaveFile(const char* path) {
  if (!path || !path[0]) {
    Error(2);
    return 2;
  }
  const long man = Manikin();
  if (!man) return 10;
  if (Rows() < 2) {
    Error(179);
    return 179;
  }
  std::string file = path;
  // The length test comes first because size() - 4 would wrap round for a shorter name. "walk"
  // becomes "walk.kfr", while "walk.kfr" stays as it is.
  if (file.size() < 4 || file.compare(file.size() - 4, 4, ".kfr") != 0) file += ".kfr";
  // The first attempt forbids overwriting, so the store itself finds an existing file and answers
  // 2; the question follows from that.
  long rc = SaveKeyFrames(man, file, 0);
  if (rc == 2) {
    int answer = 0;
    KV_MessageModule(kWin, kModule, KV_SEV_QUERY, KV_MB_YESNO, 2, &answer, MSG_PAR_STRING,
                     file.c_str(), MSG_PAR_END);
    // A No returns 0 although nothing was written, so a caller that needs to know must ask
    // KV_InBetweenUnsaved, as KV_InBetweenSaveInPlace does.
    if (answer != KV_ANS_YES) return 0;
    rc = SaveKeyFrames(man, file, 1);
  }
  if (rc == 0) {
    TW_MarkKeyFramesFiled(man, file.c_str());
    g.lastSaved = file;
  }
  return static_cast<int>(rc);
}

// The file selection of a key-frame file, starting in the directory last
// chosen (the user's profile at first), which it then remembers.
static int SelectKeyFrameFile(const char* button, const char* title, tFileSelectCallback callback) {
  if (g.fileDir.empty()) {
    char profile[1024] = "";
    KV_UserProfileDir(profile, sizeof profile);
    g.fileDir = profile;
  }
  char dir[1024];
  std::snprintf(dir, sizeof dir, "%s", g.fileDir.c_str());
  const int rc = KV_FileSelect(TextOf(button).c_str(), TextOf(title).c_str(), 0, 0, callback, dir,
                               sizeof dir, "*.kfr");
  // The buffer that carried the start directory in is read back, and kept for next time after a
  // successful selection.
  if (rc == 0) g.fileDir = dir;
  return rc;
}

int KV_LoadInBetweenSupPost() {
  return SelectKeyFrameFile("TX_KV_Open", "TX_KV_InBetweenOpenTitle", KV_InBetweenLoadFile);
}

int KV_SaveInBetweenSupPost() {
  return SelectKeyFrameFile("TX_KV_Save", "TX_KV_InBetweenSaveTitle", KV_InBetweenSaveFile);
}

// Asks for the active manikin directly, so that a mere query does not raise message 10. No
// manikin, no key frames or an unreadable file state all count as nothing unsaved.
int KV_InBetweenUnsaved() {
  long man = 0;
  if (KVS_GetActiveManikin(&man) != 0 || man <= 0 || TW_GetNumOfKeyFrames(man) < 1) return 0;
  long changed = 0;
  return TW_GetKeyFramesFileState(man, &changed, nullptr) == 0 && changed ? 1 : 0;
}

int KV_InBetweenSaveInPlace() {
  // Cleared at the start, so KV_InBetweenLastSavedFile gives an empty name unless this call writes
  // a file.
  g.lastSaved.clear();
  if (!KV_InBetweenUnsaved()) return 0;
  const long man = Manikin();
  if (!man) return 10;
  char* kept = nullptr;
  TW_GetKeyFramesFileState(man, nullptr, &kept);
  const std::string file = kept ? kept : "";
  if (kept) StrFreeF2(&kept, __FILE__, __LINE__);
  if (file.empty()) {
    // No file yet: one is asked for; a cancel, a No to overwriting or a
    // failed write leave the key frames unsaved.
    if (KV_SaveInBetweenSupPost() != 0) return 118;
    return KV_InBetweenUnsaved() ? 118 : 0;
  }
  // The key frames already belong to this file, so it is overwritten without a question.
  if (const long rc = SaveKeyFrames(man, file, 1)) return static_cast<int>(rc);
  TW_MarkKeyFramesFiled(man, file.c_str());
  g.lastSaved = file;
  return 0;
}

// The pointer refers to the module's own string and can become invalid with the next save or
// reset; a caller that keeps the name must copy it.
const char* KV_InBetweenLastSavedFile() { return g.lastSaved.c_str(); }

int KV_InBetweenQueriedClear() {
  if (Rows() < 2) return 0;
  // During macro playback the table is cleared without a question, so that the macro does not wait
  // for an answer.
  if (KV_MacroPlayMode()) return KV_InBetweenClearPostureTable();
  int answer = 0;
  Message(KV_SEV_QUERY, KV_MB_YESNOCANCEL, 62, &answer);
  if (answer == KV_ANS_YES) return KV_InBetweenClearPostureTable();
  // No keeps the table and returns 0, so the caller may go on; a cancel returns 118.
  return answer == KV_ANS_NO ? 0 : 118;
}

// Takes over a cell the user has edited. `previous` is the text from before the edit, used to undo
// an entry that is refused; the heading and rows beyond the table are ignored.
int KV_InBetweenPostTableMod(int row, int column, const char* previous) {
  const long man = Manikin();
  if (!man) return 10;
  const std::string before = previous ? previous : "";
  if (row < 2 || row > Rows()) return 0;
  // The posture name and the frame number are not for editing, so the old text is put back.
  if (column == 1 || column == 3) {
    Cell(row, column, before);
    return 0;
  }
  if (column == 2) {
    const std::string text = Trim(CellText(row, 2));
    long gap = -1;
    // The gap must be a whole number from 0 to 1000000; otherwise the old text returns and the
    // store is not touched.
    if (text.empty() || !ParseInt(text, &gap) || gap < 0 || gap > 1000000) {
      Cell(row, 2, before);
      Error(184);
      return 184;
    }
    int first = row;
    // The new gap goes to the edited row and to every selected one. Numbering then restarts at the
    // topmost of them: editing row 6 with row 3 selected renumbers from row 3.
    for (int r = 2; r <= Rows(); ++r) {
      if (r != row && !Selected(r)) continue;
      Cell(r, 2, text);
      if (const long rc = TW_SetNumFramesForKeyFrame(man, r - 1, gap)) return static_cast<int>(rc);
      if (r < first) first = r;
    }
    return Renumber(first);
  }
  if (column == 5) {
    const std::string text = Trim(CellText(row, 5));
    Cell(row, 5, text);
    // A lone "-" is the table's sign for no name, so it is stored as an empty one.
    return static_cast<int>(TW_SetKeyFrameName(man, row - 1, text == "-" ? "" : text.c_str()));
  }
  return 0;
}

int KV_InBetweenReviewPosture(int row) {
  const long man = Manikin();
  if (!man) return 10;
  if (Rows() < 2 || row < 2 || row > Rows()) {
    Error(178);
    return 178;
  }
  // Postures are calculated by frame, not by key frame, so the row is turned into a key frame and
  // that into its frame number.
  const long frame = TW_MapKeyFrameNumToFrameNum(man, row - 1);
  if (const long rc = TW_CalcPosture(man, frame)) return static_cast<int>(rc);
  UpdateDisplay(man);
  int stop = 0;
  if (const int rc = KV_CheckCollisionsAtMove(row - 1, &stop)) {
    std::printf("Fehler in KV_CheckCollisionsAtMove: rID=%ld keyframe=%ld\n", man,
                static_cast<long>(row - 1));
    return rc;
  }
  Refresh();
  g.lastShown = row - 1;
  g.ownDisplay = true;
  KV_UpdateAnalysis(kFrameShown);
  g.ownDisplay = false;
  return 0;
}

// Switches the repeat mode, also in the middle of a run: mode 3 lengthens the range by the gap
// after the last key frame, and leaving it shortens the range again.
int KV_InBetweenSetRepeatMode(int mode) {
  g.c.repeat = mode;
  const long man = Manikin();
  if (g.c.prepared && man) {
    g.c.last = mode == 3 ? g.c.frames + g.c.gapAfterLast : g.c.frames;
    // With 9 frames and a gap of 3, frame 11 exists in loop mode but not after leaving it, so the
    // manikin is moved to frame 9 at once.
    if (g.c.current > g.c.last) {
      g.c.current = g.c.last;
      bool paused = false;
      ShowFrame(man, g.c.current, &paused);
    }
    StatusDisplay();
  }
  // Renumbering from the last row is enough to rewrite the total frame count, which depends on the
  // mode.
  return Renumber(Rows());
}

int KV_InBetweenTimeSettingsChanged() {
  long man = 0;
  if (KVS_GetActiveManikin(&man) != 0 || man <= 0) return 10;
  double start = 0, rate = 0;
  const DM_ID menu = Obj("GB_PostureTable.GB_TimeSettings.MT_FrameRateContext");
  // Item 1 or 2 of the menu is context 0 or 1 in the store; without a menu, item 2 is assumed.
  const int item = menu ? BdmGetInteger(menu, DMA_activeitem, 0) : 2;
  if (!ParseDouble(Text(Obj("GB_PostureTable.GB_TimeSettings.ET_StartTime")), &start) ||
      !ParseDouble(Text(Obj("GB_PostureTable.GB_TimeSettings.ET_FrameRate")), &rate) ||
      !(rate > 0) || item < 1 || item > 2) {
    Error(904);
    // A refused entry is replaced by the settings the store still holds.
    WriteTimeFields(man);
    return 904;
  }
  if (const long rc = TW_SetTimeInformation(man, start, rate, item - 1))
    return static_cast<int>(rc);
  return Renumber(0);
}

// The values travel through the text fields and are read back from there, so they are checked like
// typed ones and rounded to two decimals: 23.976 is stored as 23.98.
int KV_InBetweenSetTimeSettings(double startTime, double frameRate, int context) {
  SetText("GB_PostureTable.GB_TimeSettings.ET_StartTime", TwoDecimals(startTime));
  SetText("GB_PostureTable.GB_TimeSettings.ET_FrameRate", TwoDecimals(frameRate));
  if (const DM_ID m = Obj("GB_PostureTable.GB_TimeSettings.MT_FrameRateContext"))
    BdmSetInteger(m, DMA_activeitem, 0, context ? 2 : 1);
  return KV_InBetweenTimeSettingsChanged();
}

int KV_ControlInBetween(int command) {
  if (command < 1 || command > 11) return 0;
  SetUp();
  // Handled before the manikin is looked up, so that a run can be stopped after the manikin is
  // gone.
  if (command == KV_IB_STOP) {
    Stop(true);
    StatusDisplay();
    return 0;
  }
  const long man = Manikin();
  if (!man) return 10;
  if (command == KV_IB_RECORD) {
    // Ends a run without making an undo step; the snapshot is then taken afresh for the postures
    // to come.
    Stop(false);
    g.c.state = KV_IB_RECORD;
    SaveForUndo();
    return 0;
  }
  const bool wasPrepared = g.c.prepared != 0;
  if (const int rc = Prepare(command, man)) return rc;
  if (command == KV_IB_PAUSE) {
    // A first pause has to show frame 1, so it queues one event. A later pause must not: the frame
    // handler itself pauses after a single frame, and queuing again would keep that going for
    // ever.
    if (!wasPrepared) QueueNext();
    return 0;
  }
  // The posture before the run, for the one undo step of its stop.
  if (!g.undo || !g.undo->flags) SaveForUndo();
  QueueNext();
  return 0;
}

int KV_HandleNextInBetweenFrame() {
  Control& c = g.c;
  // An event may still be waiting when the run has been stopped; it is dropped here.
  if (c.state < KV_IB_REVERSE_FAST || c.state > KV_IB_GOTO_FRAME) return 0;
  const long man = Manikin();
  if (!man) return 0;
  c.corrected = 0;
  long next = static_cast<long>(c.current) + c.step;
  // Step 0 is included, so a typed frame past the end is corrected too.
  if (c.step >= 0 && next > c.last) {
    c.corrected = 1;
    if (c.repeat == 3 && c.last > 0) {
      // Looping wraps past the end: with last = 12, frame 11 plus 3 gives 14 and so frame 2. A
      // remainder of 0 becomes 1, as frames start there.
      next %= c.last;
      if (next == 0) next = 1;
    } else {
      next = c.last;
    }
  } else if (next < 1) {
    c.corrected = 1;
    // The remainder of a negative number is negative or 0 in C++, so adding it counts back from
    // the end: with last = 12, frame 1 minus 3 gives -2 and so frame 10, and 0 gives 12.
    next = c.repeat == 3 ? c.last + next % (c.last > 0 ? c.last : 1) : 1;
    if (next < 1) next = 1;
  }
  bool paused = false;
  if (const int rc = ShowFrame(man, next, &paused)) {
    Error(180);
    KV_ControlInBetween(KV_IB_STOP);
    Panel("BI_Stop");
    return rc;
  }
  c.current = static_cast<int>(next);
  // A failed movie frame stops playback from inside the frame's update.
  if (c.state == KV_IB_STOP) return 0;
  StatusDisplay();
  if (paused) {
    KV_ControlInBetween(KV_IB_PAUSE);
    Panel("BI_Pause");
    return 0;
  }
  // A step or a chosen frame is complete after one frame and passes into a pause.
  if (!c.continuous) {
    KV_ControlInBetween(KV_IB_PAUSE);
    Panel("BI_Pause");
    return 0;
  }
  // Strictly inside the range the run simply goes on. At either end the repeat mode decides
  // instead.
  if ((c.step > 0 && c.current < c.last) || (c.step < 0 && c.current > 1)) {
    QueueNext();
    return 0;
  }
  const bool reverse = c.step < 0;
  const int fast = c.state == KV_IB_REVERSE_FAST || c.state == KV_IB_FORWARD_FAST;
  // The command queues its own event, so nothing more is queued after a turn. Prepare keeps
  // current, so the end frame is not shown twice: turning back at 12 goes on with 11.
  auto turn = [&](int command, const char* button) {
    KV_ControlInBetween(command);
    Panel(button);
  };
  switch (c.repeat) {
    case 1:
    case 4:
      if (reverse) {
        turn(fast ? KV_IB_FORWARD_FAST : KV_IB_FORWARD, fast ? "BI_Forward_Fast" : "BI_Forward");
        break;
      }
      if (c.repeat == 4) {
        turn(fast ? KV_IB_REVERSE_FAST : KV_IB_REVERSE, fast ? "BI_Reverse_Fast" : "BI_Reverse");
        break;
      }
      turn(KV_IB_PAUSE, "BI_Pause");
      break;
    case 2:
      if (reverse)
        turn(KV_IB_PAUSE, "BI_Pause");
      else
        turn(fast ? KV_IB_REVERSE_FAST : KV_IB_REVERSE, fast ? "BI_Reverse_Fast" : "BI_Reverse");
      break;
    case 3:
      // The step past the end is wrapped by the next call, so looping needs no new command.
      QueueNext();
      break;
    default:
      // A single pass also ends the recording, so the movie is written here without waiting for a
      // stop.
      FinishRecording();
      turn(KV_IB_PAUSE, "BI_Pause");
      break;
  }
  return 0;
}

// Sets the module up and registers for New; with prepareOnly it ends there, without needing a
// manikin or opening the window.
int KV_InBetweenMaskInit(int prepareOnly) {
  SetUp();
  KV_InBetweenRegisterForNew();
  if (prepareOnly) return 0;
  // Opening the window reports a missing manikin each time, even if the loss was announced before.
  const long man = Manikin(true);
  if (!man) return 10;
  WriteTimeFields(man);
  Rule("UpdateInbetweenButtonStates");
  if (const DM_ID w = KV_FindObject(kWin)) DM_OpenWindow(w);
  Refresh();
  return 0;
}

int KV_InBetweenPrintContinuously() {
  Message(KV_SEV_INFO, KV_MB_OK, 19);
  return 0;
}

int KV_InBetweenGenerateMovieFile() {
  // A new movie starts again at frame index 0.
  g.movieFrames = 0;
  return 0;
}

// One of the two hooks given to the collision check window: it redraws the workspaces and checks
// again for the frame still shown, if there is one.
int KV_InBetweenAddColCheck() {
  Refresh();
  if (g.lastShown >= 0) {
    int stop = 0;
    KV_CheckCollisionsAtMove(static_cast<int>(g.lastShown), &stop);
  }
  return 0;
}

int KV_InBetweenRegisterForNew() {
  if (g.newRegistered) return 0;
  g.newRegistered = true;
  return KV_RegisterClearAllCallback(OnNew, nullptr);
}

int KV_InBetweenGetState() { return g.c.state; }
int KV_InBetweenGetCurrentFrame() { return g.c.current; }
int KV_InBetweenGetLastFrame() { return g.c.last; }

int KV_InBetweenUpdateMask(long manikin) {
  SetUp(false);
  if (const DM_ID t = Table()) {
    KV_TFSelDeselectAll(0, t);
    BdmSetInteger(t, DMA_rowcount, 0, 1);
  }
  SetText("GB_Control.ET_Frames", "");
  g.postureRows = 0;
  g.postureNumber = 0;
  if (TW_InBetweeningIsInitialized(manikin) != 1) return 23;
  WriteTimeFields(manikin);
  const long count = TW_GetNumOfKeyFrames(manikin);
  for (long k = 1; k <= count; ++k) {
    long gap = 0;
    // An unreadable gap counts as 0 here, so the remaining rows are still built, whereas loading a
    // file gives up at that point.
    if (TW_GetNumFramesForKeyFrame(manikin, k, &gap) != 0) gap = 0;
    const int row = static_cast<int>(k) + 1;
    if (const DM_ID t = Table()) BdmSetInteger(t, DMA_rowcount, 0, row);
    ++g.postureRows;
    ++g.postureNumber;
    FillRow(row, gap, KeyFrameName(manikin, k));
  }
  // Frame numbers and times as every change of the table gives them.
  Renumber(0);
  SetText("GB_Control.ET_Frames", count > 0 ? std::to_string(TW_GetNumOfFrames(manikin)) : "");
  // Prepare reads this field for the go-to command below, so the new motion opens on its first
  // frame.
  SetText("GB_Control.ET_FrameNumber", "1");
  long active = 0;
  if (KVS_GetActiveManikin(&active) == 0 && active > 0) {
    g.noManReported = false;
    // The new motion gets a frame range of its own.
    if (g.c.state == KV_IB_RECORD) ResetRecord();
    // Stopping also drops the old prepared range, which Prepare would otherwise keep for the new
    // motion.
    if (g.c.state != KV_IB_STOP) Stop(true);
    if (Prepare(KV_IB_GOTO_FRAME, active) == 0) {
      SaveForUndo();
      QueueNext();
    }
  } else {
    Manikin();
  }
  // Called for its effect on the field, where a bad entry becomes 0; the result is not needed.
  DefaultGap();
  return 0;
}

// Called on posture updates; a posture is appended to the table just while recording is on.
int KV_InBetweenRecordPosture() {
  return g.c.state == KV_IB_RECORD ? KV_InBetweenGrabPosture(2) : 0;
}

int KV_InBetweenCheckPrinting() {
  const int state = g.c.state;
  if (state == KV_IB_STOP || state == KV_IB_RECORD || state == KV_IB_PAUSE) return 0;
  // Frames shown by a step or a go-to between runs are not recorded.
  if (!g.recordingArmed || !g.c.continuous) return 0;
  if (Checked("CB_PrintContinuously") && g.printReport) g.printReport();
  if (!Checked("CB_GenerateMovieFile")) return 0;
  const double magnification = KV_GenMovieGetMagnification();
  const int optimise = KV_GenMovieGetOptimizeForPrinting();
  const int all = KV_GenMovieGetPrintAllWsps();
  char counter[32];
  std::snprintf(counter, sizeof counter, "%ld", g.movieFrames);
  KV_StatuslineModule(kModule, 104, MSG_PAR_STRING, counter, MSG_PAR_END);
  // Without a frame writer nothing is recorded and the counter stays.
  if (!g.printFrame) return 0;
  // The index counts from 0 and rises after a success, so a failed frame leaves no hole in the
  // numbering.
  const int rc = g.printFrame(g.movieFrames, all, optimise, magnification);
  if (rc == 0) {
    ++g.movieFrames;
    return 0;
  }
  // Codes 504 and 359 pass without a message here.
  if (rc != 504 && rc != 359)
    KV_MessageModule("W_KV_GenMovie", "MOV", KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
  // These codes concern the movie file's name or path, so the settings window opens for the user
  // to change it.
  if (rc == 280 || rc == 359 || rc == 504 || rc == 510)
    if (const DM_ID w = KV_FindObject("W_KV_GenMovie")) DM_OpenWindow(w);
  // Has to come before the stop: FinishRecording, reached through it, writes a movie while this
  // box is ticked and would do so from an incomplete set of frames.
  SetChecked("CB_GenerateMovieFile", false);
  KV_Statusline(1, MSG_PAR_END);
  // This runs inside ShowFrame, so the state changes under KV_HandleNextInBetweenFrame, which
  // tests for it when ShowFrame returns.
  KV_ControlInBetween(KV_IB_STOP);
  Panel("BI_Stop");
  KV_SetGUIWaitCursor(0);
  if (const DM_ID close = Obj("PB_Close")) BdmSetBoolean(close, DMA_sensitive, 0, 1);
  return rc;
}

// Either function may be null: the report is then skipped, and without a frame writer nothing is
// recorded.
void KV_InBetweenSetPrintFunctions(tKvInBetweenPrintReport report, tKvInBetweenPrintFrame frame) {
  g.printReport = report;
  g.printFrame = frame;
}

long KV_InBetweenGetMovieFrameCount() { return g.movieFrames; }

void KV_InBetweenResetModule() {
  // The functions are removed before the record is reset, because the next SetUp registers them
  // again and would otherwise add them twice.
  if (g.updatesRegistered)
    for (const UpdateRow& u : kUpdates) KV_RemUpdateFunction(kWin, u.mask, u.function);
  // The assignment below would lose the only pointer to the snapshot, so it is freed first.
  if (g.undo) {
    KV_FreeManState(g.undo);
    MemFreeF2(reinterpret_cast<void**>(&g.undo), __FILE__, __LINE__);
  }
  g = Module();
}

}  // extern "C"

namespace {
// The collision check window keeps the animation's check in step.
struct InstallColCheckHooks {
  // Runs while the program's static objects are constructed, so the hooks are in place without a
  // call from elsewhere. It passes on two function pointers and does not touch the dialog.
  InstallColCheckHooks() {
    KV_ColCheckSetAnimationHooks(KV_InBetweenAddColCheck, KV_InBetweenDisableColCheck);
  }
} g_installColCheckHooks;
}  // namespace
