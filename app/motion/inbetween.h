// The in-between animation window "W_KV_AnimationInBetween": the common
// player of key-frame motions.  The posture table (row 1 the header, row
// r >= 2 key frame r - 1 of the active manikin's in-betweening: posture
// name, in-between frames after it, frame number, time, key-frame name),
// the time settings, and the playback panel.  Continuous playback shows one
// frame per external event 6001 of the window, so the program stays
// responsive; a stop after a run leaves one undo step that restores the
// posture of before the run.
//
// Results: 0; 10 no active manikin (shown once per loss of the manikin);
// 177 a run without key frames; 178 a review in an empty table; 180 a frame
// could not be shown; 184 an invalid entry in the frames column; 904 an
// invalid start time or frame rate; 118 cancelled; 23 no in-betweening;
// codes of the key-frame store (misc/motion/inbetween.h) unchanged.
// GUI thread only.
#ifndef KORVEL_APP_MOTION_INBETWEEN_H
#define KORVEL_APP_MOTION_INBETWEEN_H

extern "C" {

// Playback commands of KV_ControlInBetween.
enum {
  KV_IB_STOP = 1,
  KV_IB_RECORD = 2,
  KV_IB_REVERSE_FAST = 3,
  KV_IB_REVERSE = 4,
  KV_IB_STEP_BACK = 5,  // the first frame
  KV_IB_PAUSE = 6,
  KV_IB_FORWARD_FAST = 7,
  KV_IB_FORWARD = 8,
  KV_IB_STEP_FORWARD = 9,  // the next frame
  KV_IB_GOTO_SLIDER = 10,
  KV_IB_GOTO_FRAME = 11,
};

// ---- dialog callbacks
// Playback control (commands above); values outside 1..11 do nothing.
int KV_ControlInBetween(int command);
// The handler of event 6001: shows the next frame of a run.  0.
int KV_HandleNextInBetweenFrame();
// Adds the current posture as a key frame: mode 1 before the first
// selected row (at the end without selection), other modes at the end.
int KV_InBetweenGrabPosture(int mode);
// After question 36, deletes the selected key frames.
int KV_InBetweenDelPostures();
// After question 38, every selected key frame becomes the current posture.
int KV_InBetweenReplacePostures();
// After question 37, the selected key frames into the buffer and deleted.
int KV_InBetweenCutKeyFrames();
// The buffer becomes the selected key frames.
int KV_InBetweenCopyKeyFrames();
// Mode 2 appends the buffer, other modes insert it before the first
// selected row (nothing without a selection).
int KV_InBetweenPasteBuffer(int mode);
int KV_InBetweenClearBuffer();
// The buffered key frames; -1 without an active manikin.
int KV_InBetweenGetBufferSize();
// The selected key frames in reverse order.
int KV_InBetweenInvPostSeq();
// The file selections for loading and saving ".kfr" files; their chosen
// paths go to the two functions after them.
int KV_LoadInBetweenSupPost();
int KV_SaveInBetweenSupPost();
// Loads a key-frame file: into an empty table, or after the question
// Replace / Merge (appended) / Cancel (118); 311 when it cannot be read
// (the table stays).
int KV_InBetweenLoadFile(const char* path);
// Saves the key frames (".kfr" appended unless given); an existing file
// only after Yes.  2 without a path, 179 without key frames.
int KV_InBetweenSaveFile(const char* path);
// 1 while the active manikin's key frames differ from those of the motion
// file they were last saved to or opened from (or, with no such file, while
// there are any), else 0.
int KV_InBetweenUnsaved();
// Saves such key frames into that file, or, with none, into the ".kfr" file
// chosen in the key frames' file selection.  0 saved (or nothing to save);
// 118 the selection was cancelled or the file kept (No to overwriting it);
// 10 no active manikin; the writer's code (shown).
int KV_InBetweenSaveInPlace();
// The file the last save wrote ("" when none), valid until the next save.
const char* KV_InBetweenLastSavedFile();
// Asks (question 62, not during macro playback), then clears the table.
int KV_InBetweenQueriedClear();
// An edit of a table cell (the cell holds the new text).
int KV_InBetweenPostTableMod(int row, int column, const char* previous);
// The manikin in the posture of that row's key frame.
int KV_InBetweenReviewPosture(int row);
// 1 reverse turns forwards, 2 forward turns backwards, 3 loop, 4
// ping-pong; any other value plays once.
int KV_InBetweenSetRepeatMode(int mode);
// Validates and applies the start time, frame rate and time context.
int KV_InBetweenTimeSettingsChanged();
// One-time set-up; with 0 also opens the window.
int KV_InBetweenMaskInit(int prepareOnly);
// Note 19 when the print box is used.  0.
int KV_InBetweenPrintContinuously();
// The movie frame counter back to 0.  0.
int KV_InBetweenGenerateMovieFile();
// The collision check again for the last shown frame.  0.
int KV_InBetweenAddColCheck();

// ---- for other modules
int KV_InBetweenClearPostureTable();
// Rebuilds the table from the manikin's in-betweening and, with an active
// manikin, shows frame 1 (by event 6001) and pauses.  0; 23 without an
// in-betweening (the table then empty).
int KV_InBetweenUpdateMask(long manikin);
// Update function of every shown frame: the report printed and a movie
// frame recorded when their boxes are checked (not while stopped, paused
// or recording postures).  0; the frame writer's code, after which the
// movie box is unchecked and playback stopped (280, 359, 504 and 510 open
// the movie settings).
int KV_InBetweenCheckPrinting();
// Update function of posture changes: while recording postures (state 2)
// the current posture is appended as a key frame.
int KV_InBetweenRecordPosture();
// The report printing and the movie frame writer the per-frame update
// calls: the frame writer gets the movie frame counter, the all-workspaces
// and optimise-for-printing settings and the magnification, and answers 0
// or an error code.  Null: nothing printed, no frame recorded.
typedef int (*tKvInBetweenPrintReport)(void);
typedef int (*tKvInBetweenPrintFrame)(long frame, int allWorkspaces, int optimise,
                                      double magnification);
void KV_InBetweenSetPrintFunctions(tKvInBetweenPrintReport report, tKvInBetweenPrintFrame frame);
// Frames recorded into the movie so far.
long KV_InBetweenGetMovieFrameCount();
// Stops playback, re-creates the manikin's in-betweening, clears the table.
int KV_InBetweenInit();
// Start time, frame rate and context (0 key frames, 1 frames), applied.
int KV_InBetweenSetTimeSettings(double startTime, double frameRate, int context);
// Unchecks the movie box "CB_GenerateMovieFile" for a flag other than 0 (a
// refused movie name); flag 0 (an accepted one) leaves it as the user set
// it.  Refreshes the screen.  0 (also without the window).
int KV_InBetweenDisableMovie(int flag);
// The same for "CB_CheckCollisions".
int KV_InBetweenDisableColCheck(int flag);
// Registers (once) the New callback.  0.
int KV_InBetweenRegisterForNew();

// ---- state (tests, the status display)
int KV_InBetweenGetState();
int KV_InBetweenGetCurrentFrame();
int KV_InBetweenGetLastFrame();
// The module back to its start (tests).
void KV_InBetweenResetModule();

}  // extern "C"

#endif  // KORVEL_APP_MOTION_INBETWEEN_H
