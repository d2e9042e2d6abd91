/* The hand-over of a manikin's body measures to the body-builder program
 * morphackng: the exchange files in a private temporary directory, the
 * program started on them and waited for, its result code read from the
 * log, the returned data set turned into the active manikin, and the files
 * deleted.  Results are GUI message numbers (0 success).  One thread. */
#ifndef KORVEL_MISC_ANTHRO_START_BB_H
#define KORVEL_MISC_ANTHRO_START_BB_H

#include "ngkernel/flat_interface/kvs_records.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef long (*tStartBBDeleteManikin)(long manikinId);
typedef long (*tStartBBCreateManikin)(const char* name, const tManDefinition* definition,
                                      const tManCreationParams* params, const char* text,
                                      long* manikinId);

/* The exchange path of mode 0 ("B0") or 1 ("B1"): "<dir>/B<mode><pid>.bodydims"
 * in a private directory (mkdtemp) under TMP_DIR, else TEMP.  The process
 * number is KORVEL_PID (set to this process's identifier when unset).  0;
 * mode - 1 for another mode (buffer empty); -1 when no directory or name
 * can be made. */
int KV_StartBBBuildExchangeFilename(int mode, char* buffer, int size);
/* Writes the manikin's body-dimension file and body-measure data set to the
 * exchange path: 0, 10 no manikin, 14 no path, 23 no save state, 24 a file
 * not written. */
int KV_StartBBCreateExchangeFile(long manikinId, const char* exchangePath);
/* Starts "%KORVEL_BIN%/morphackng <mode> <exchange path>" (an argument
 * vector, no shell) and waits for it, calling update at every poll: 0, 14
 * no path, 202 not started.  FORT6 and FOR_PRINT name the child's logs
 * while it runs. */
int KV_StartBB(int mode, const char* exchangePath, void (*update)(void));
/* The log path: the exchange path with the extension "LOG" (256 chars). */
void KV_StartBBLogFileBuildName(const char* exchangePath, char* output);
/* The number of the log: 14 no path, 202 no log or no number in it. */
int KV_StartBBLogFileRead(const char* exchangePath);
/* Writes "%d\n": 0, 14, 293 when the log cannot be created. */
int KV_StartBBLogFileWrite(const char* exchangePath, int code);
/* Loads the returned data set into the active manikin, replacing it by a
 * new "Manni" when gender or model differ: 0, 13, 16, 20, 52 or the
 * callbacks' codes; *created 1 for a new manikin. */
int KV_StartBBResultInterpretation(const char* exchangePath, int* created,
                                   tStartBBDeleteManikin deleteManikin,
                                   tStartBBCreateManikin createManikin);
/* Deletes the log and, unless mode is 1, the data set and its
 * body-dimension file. */
void KV_StartBBDeleteTmpFiles(int mode, const char* exchangePath);

#ifdef __cplusplus
}

#include <string>

namespace startbb {
// Seconds between two polls of the running program (3; tests shorten it).
void setPollSeconds(float seconds);
// The command line of the last start, for the log.
std::string lastCommandLine();
}  // namespace startbb

#endif

#endif /* KORVEL_MISC_ANTHRO_START_BB_H */
