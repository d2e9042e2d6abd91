// Movie generation: the movie settings window "W_KV_GenMovie" (file name,
// AVI or MPEG-1, magnification, which workspaces, codec and frame rate or
// duration) and the writers that turn the workspace images captured into
// TMP_DIR during a recorded animation into a movie ("<base>.avi"/".mpg", or
// "<base>_<w>.avi"/".mpg" for every printable workspace w), deleting the
// images afterwards.
//
// Results: 0 success; 3 no text, record or out argument; 14 the name is only
// an extension; 23 the AVI settings give no frame rate; 115, 280, 500 a path
// cannot be split, expanded or built; 359 the movie file is write-protected;
// 407 the movie directory is not writable; 504 overwriting refused; 507 no
// workspace; 508 an invalid magnification or duration (the last valid value
// is restored); 510 no movie file name.  GUI thread only.
#ifndef KORVEL_APP_MOTION_GENMOVIE_H
#define KORVEL_APP_MOTION_GENMOVIE_H

#include <stdint.h>

struct tWspContext;

extern "C" {

// What the AVI writer is given: the codec menu's item (1 uncompressed
// 24-bit, 2 8-bit run-length), and the frame rate as timeScale/frameDuration.
typedef struct tKvAviSettings {
  int32_t codec;
  int32_t frameDuration;
  int32_t timeScale;
} tKvAviSettings;

// ---- dialog callbacks
// The file selection over the last directory; the path chosen goes to
// KV_GenMovieFileSet.  0 or the file selection's result.
int KV_GenMovieFileselInit();
// The file name check: 0, 14, 280, 359, 407, 510.  An accepted name becomes
// the movie directory and the file name field (without extension), checks
// the in-between animation's movie box; a refused one unchecks it.
int KV_GenMovieFileSet(const char* path);
// 0 stored (a number >= 1); 3 no text (the field becomes "1.0"); 508.
int KV_GenMovieSetMagnification(const char* text);
// 0 stored (a number > 0); 508.
int KV_GenMovieSetMovieDuration(const char* text);
// 1 after an accepted movie file name, 0 after a refused one.
int KV_GenMovieIsFilePathValid();
// Registers the New callback (defaults again, window closed) once.  0.
int KV_GenMovieRegisterForNew();

// ---- for the animation and the printing
// The magnification (a stored value below 1 counts as 1).
double KV_GenMovieGetMagnification();
int KV_GenMovieGetPrintAllWsps();
int KV_GenMovieGetOptimizeForPrinting();
// 1 AVI, 2 MPEG-1.
int KV_GenMovieGetMovieFormat();
// 0; 1 when by duration no rate follows from `frames`; 3 without a record.
int KV_GenMovieGetAVISettings(int frames, tKvAviSettings* settings);
// 0 and the MPEG-1 frame-rate code (menu item + 1); 3 without `code`.
int KV_GenMovieGetMPEG1Settings(int* code);
// A workspace larger than 768 x 576 gets note 500 with a size that fits;
// the capture goes on unchanged.  0; 507 without a workspace.
int KV_GenMovieCheckWspSizeForMpeg(tWspContext* workspace);
// The file name check of the field's name, then one question for every
// movie file that would be overwritten: 0, the name check's error, or the
// last refusal (504, 359).
int KV_GenMovieCheckFileName();
// The AVI or MPEG-1 movie of `frames` captured frames (of every printable
// workspace with `allWorkspaces`).  0 also when the user aborted in the
// progress window (the images are then kept); AVI: 14, 23, 115, 280, 500.
int KV_GenerateAviFile(int frames, int allWorkspaces);
int KV_GenerateMpegFile(int frames, int allWorkspaces);

// The stored movie duration in seconds.
double KV_GenMovieGetMovieDuration();
// The movie directory (where names without directory go); the module state
// back to its start (tests).
const char* KV_GenMovieGetMovieDir();
void KV_GenMovieResetState();

}  // extern "C"

#endif  // KORVEL_APP_MOTION_GENMOVIE_H
