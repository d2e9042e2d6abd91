// Saving and loading configuration files from the main window: the default
// files (the site file for public sections, the user file for private
// ones) and a file the user chooses.  Results: 0 or the number of the
// message shown in "W_KV_Main".  GUI thread only.
//
// Saving the default configuration (installation and expert users choose
// public, the site file, or private, the user file; everyone else saves the
// user file), saving to a chosen file (confirmed when it exists, 322 when the
// place cannot be written) and loading one (main window: Tools).
#ifndef KORVEL_APP_VEHICLE_CONFIGFILES_H
#define KORVEL_APP_VEHICLE_CONFIGFILES_H

extern "C" {

// The installation user and expert users choose public (the site file),
// private (the user file) or nothing (question 48); everyone else saves the
// user file as private; a saved file leaves nothing of the options window
// unsaved.  24 when the save fails.
int KV_SaveDefaultConfigFile(void);
// The file selection for a file to save (15 when it cannot open); the
// chosen path goes to KV_SaveAConfigFileTo.
int KV_SaveAConfigFile(void);
// Saves to `path`: the installation user is asked public or private
// (cancel saves nothing, result 0), an existing file is confirmed
// (question 2; no saves nothing), 322 when the place is not writable, 24
// when the save fails.
int KV_SaveAConfigFileTo(const char* path);
// The file selection for a file to load; the path goes to
// KV_LoadAConfigFileFrom.
int KV_LoadAConfigFile(void);
// Loads `path` (244 when it fails), then the load message and the options'
// change handling.
int KV_LoadAConfigFileFrom(const char* path);

// The two default targets, expanded (256 characters).
int KV_ConfigSiteFile(char* buffer, int size);
int KV_ConfigUserFile(char* buffer, int size);

}  // extern "C"

#endif  // KORVEL_APP_VEHICLE_CONFIGFILES_H
