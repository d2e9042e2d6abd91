// The option sections of the configuration files.  The general options
// (data directories, defaults for new manikins, autosave, render quality,
// display modes, log switches, language, expert users, pre-adjustment
// settings, wizard directory, motion database) have no store of their own:
// they live in the objects of the options window "W_KV_Options", and this
// module fills those objects from the configuration files and writes them
// back, by user class and file type.
//
// User classes: the installation user (CFG_GetUserType), expert users (the
// installation user and every login name listed in
// W_KV_SetExpertUser.LB_Users, or everyone when the list holds "*") and
// normal users.  A writer writes a key only when the key's write flags hold
// the bit of the file written and the user class:
//
//   file written   installation  expert  normal
//   public              1           4      0 (nothing)
//   private             2           8     16
//
// GUI thread only.
//
// The option sections of the configuration files (start-up paths and options,
// data directories, defaults for new manikins, autosave, PDF reader, render
// quality, display modes, expert users, pre-adjustment, wizards, motion
// database): read into and written from the objects of `W_KV_Options`, by user
// class and file kind; the getters of the current options.
#ifndef KORVEL_APP_OPTSECTIONS_H
#define KORVEL_APP_OPTSECTIONS_H

#include <cstdio>

#include "platform/dialog/dm.h"

extern "C" {

// Registers STARTUP_PATHS and STARTUP_OPTIONS (before the early load).
// 0, or 23 when a registration fails.
int KV_OptionsEarlyInit(void);
// Registers the other sections in their order (GRID, CLIP_PLANE and
// VIS_CIRCLES only in the GUI program, application identifier 1) and sets
// the start values: private paths from their environment variables, the
// edition's pre-adjustment point and posture model, the pre-adjustment
// postures when the force-based posture model is enabled.  0, or 23.
int KV_OptionsInit(void);
// Marks the values the system and site files chose as defaults: for every
// user but the installation user, each list of MISC and STARTUP_OPTIONS
// gets an item "current default" that is made active.  0.
int KV_OptionsSetSysDefaults(void);
// 1 for an expert user (the installation user included); computed once.
int KV_OptionsAmIExpertUser(void);
// 1 for the installation user.
int KV_OptionsAmIInstUser(void);
// Information message 703 (the configuration file was loaded).  0.
int KV_OptionsShowLoadMsg(void);
// The message flag set by KV_OptionsSetSysDefaults (1 when the options
// window has no "save and exit" button shown).
int KV_OptionsGetMessageFlag(void);

// Getters of the current values.  Paths are copied into 256 characters.
int KV_OptionsGetAutoSaveParams(char* directory, int* interval);
int KV_OptionsGetPDFReaderPath(char* path);
int KV_OptionsGetUserDefinedMotionDataBaseFile(char* path);
// The active flexibility: a percentile, or -2 for user-defined.
int KV_OptionsGetFlexibility(void);
// The wizard directory field's text (owned by the dialog).
const char* GetUserWizardPath(void);
// The group box of the pre-adjustment point.
DM_ID GetIDPreadjustmentPoint(void);

// The posture model table: the kernel constant of a model name ("auto",
// "krad", ...; compared on 30 characters), 0 when unknown; the name of a
// constant, null when unknown.
long KV_OptionsPostureModelByName(const char* name);
const char* KV_OptionsPostureModelName(long model);
// The pre-adjustment posture stored per posture model: a copy of `name` in
// the model's slot.  0, or 2121 for a constant outside the table.
int SetPreAdjustmentPosture(long model, const char* name);
// The model's posture as a new text (free with std::free; "" when the slot
// is empty or the model unknown).  0, or 2121 for an unknown model.
int KV_OptionsGetPreAdjustmentPosture(long model, char** name);

// The section bodies, for the registrations above and for tests.
int KV_OptionsWriteStartupPaths(std::FILE* file);
int KV_OptionsReadStartupPaths(int early);
int KV_OptionsWriteStartupOptions(std::FILE* file);
int KV_OptionsReadStartupOptions(int early);
int KV_OptionsWritePublicPaths(std::FILE* file);
int KV_OptionsReadPublicPaths(int early);
int KV_OptionsWritePrivatePaths(std::FILE* file);
int KV_OptionsReadPrivatePaths(int early);
int KV_OptionsWriteMisc(std::FILE* file);
int KV_OptionsReadMisc(int early);
int KV_OptionsWriteAutoSave(std::FILE* file);
int KV_OptionsReadAutoSave(int early);
int KV_OptionsWritePDFReader(std::FILE* file);
int KV_OptionsReadPDFReader(int early);
int KV_OptionsWriteRender(std::FILE* file);
int KV_OptionsReadRender(int early);
int KV_OptionsWriteAdvanced(std::FILE* file);
int KV_OptionsReadAdvanced(int early);
int KV_OptionsWriteExpertUser(std::FILE* file);
int KV_OptionsReadExpertUser(int early);
int KV_OptionsWritePreadjustment(std::FILE* file);
int KV_OptionsReadPreadjustment(int early);
int KV_OptionsWritePreadjPostures(std::FILE* file);
int KV_OptionsReadPreadjPostures(int early);
int KV_OptionsWriteUserWizards(std::FILE* file);
int KV_OptionsReadUserWizards(int early);
int KV_OptionsWriteMotionDatabase(std::FILE* file);
int KV_OptionsReadMotionDatabase(int early);

// Forgets the module's state (defaults, the expert answer, the posture
// slots), as at the start of the program; for tests.
void KV_OptionsResetState(void);
// The age groups offered follow the nation (options and creation window).
void KV_OptionsCheckAgeGroups(void);
// The system default year (-1 when no public file named one).
long KV_OptionsGetSysDefaultYear(void);
// The year list refilled with the nation's years (its reference year active).
void KV_OptionsFillYears(long nation);
// Appends the "current default" item showing `shown`, carrying `value`.
void KV_OptionsAppendDefaultItem(DM_ID list, const char* shown, long value);

}  // extern "C"

#endif  // KORVEL_APP_OPTSECTIONS_H
