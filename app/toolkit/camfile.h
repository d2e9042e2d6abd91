// Saving and loading the GUI's cameras as a cameras file (".cdf"): the
// file selection's save and load entries of the camera overview and their
// callbacks over the GUI's camera list.
//
// The overview window owns the list, its table and the cameras' bodies; it
// hands them over with KV_CamerasFileSetHooks.  Until it does, this module
// keeps a list of its own and has no table or bodies to update.
//
// The cameras file (".cdf") of the camera overview: `KV_CamerasSave` and
// `KV_CamerasLoad` open the file selection; the save callback
// `KV_CamerasSaveFile` appends the extension (case counted), asks before
// overwriting (query 2) and gives 24 when the file cannot be written; the load
// callback `KV_CamerasLoadFile` asks Replace, Append or Cancel (query 501)
// when cameras exist, reads into a list of its own and changes nothing for a
// file it cannot read (13); the overview lends its list, Clear all, New
// record, the cameras' bodies and the table refill through
// `KV_CamerasFileSetHooks`.
#ifndef KORVEL_APP_TOOLKIT_CAMFILE_H
#define KORVEL_APP_TOOLKIT_CAMFILE_H

class CameraList;

// What the overview window lends to the cameras file; a null member falls
// back on this module's own behaviour (noted at each).
struct tKvCamerasFileHooks {
  // The GUI's camera list (null: the module's own list).
  CameraList* (*list)();
  // Clear all: every camera, its table row, body and coordinate systems
  // removed (null: the list emptied).
  void (*clearAll)();
  // New record for a camera name: the user data the camera gets (null: none).
  void* (*newRecord)(const char* name);
  // The body and coordinate systems of the named camera (null: none).
  void (*buildCamera)(const char* name);
  // Refill table (null: nothing).
  void (*refillTable)();
};

// Installs the hooks (copied; null restores the module's own list).
void KV_CamerasFileSetHooks(const tKvCamerasFileHooks* hooks);
// The list the callbacks work on.
CameraList& KV_CamerasFileList();

extern "C" {

// The file selection for saving the cameras; its result.
int KV_CamerasSave();
// The file selection for loading cameras; its result.
int KV_CamerasLoad();
// The save callback: writes the list to the chosen name (".cdf" appended
// unless it ends so, case counted); asks before overwriting.  0, or 24.
int KV_CamerasSaveFile(const char* chosen);
// The load callback: asks Replace, Append or Cancel when cameras exist,
// then reads the file; a file that cannot be read changes nothing.  0, or 13.
int KV_CamerasLoadFile(const char* path);
// The name the save callback writes for a chosen name (a buffer of `size`
// bytes, at most 256 used).
void KV_CamerasFileName(const char* chosen, char* name, int size);
// The shared start directory of the file selection (256 bytes).
char* KV_CamerasFileDirectory();

}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_CAMFILE_H
