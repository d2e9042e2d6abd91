// The result codes of every operation of the autonomous manikin and of its
// function interface.  The numbers are fixed: the GUI program shows the
// number of a failing result to the user.
//
// Internal steps (reading a keyword, converting angles, resetting a list)
// return ED_FALSE or ED_TRUE; operations whose result reaches the GUI
// program return ED_OK on success and one of the specific codes otherwise.
// ED_TRUE and ED_OK are different values: a function-interface operation
// that wraps an internal step turns a non-zero result into ED_OK and zero
// into ED_FAILED.
//
// The actions and activities name the first four numbers differently:
// their ED_ERROR (0) is ED_FALSE, their ED_OK (1) is ED_TRUE, their
// ED_NOT_DONE (2) is ED_FAILED and their ED_DONE (3) is ED_OK.
#ifndef KORVEL_MISC_AUTONOM_ERRORDATA_H
#define KORVEL_MISC_AUTONOM_ERRORDATA_H

enum ErrorData {
  ED_FALSE = 0,                             // the step failed
  ED_TRUE = 1,                              // the step was done
  ED_FAILED = 2,                            // refused or failed without a more specific code
  ED_OK = 3,                                // success
  ED_NO_ACTIVE_MANIKIN = 4,                 // the kernel has no active manikin
  ED_NULL_ARGUMENT = 5,                     // a required pointer argument or record is missing
  ED_OUT_OF_MEMORY = 6,                     // a list or object could not be allocated
  ED_NO_BEHAVIOURS = 7,                     // the behaviour list is empty
  ED_BEHAVIOUR_NOT_FOUND = 8,               // no behaviour has the given handle
  ED_FILE_NOT_OPENED = 9,                   // a behaviour file could not be opened
  ED_BEHAVIOUR_INVALID = 10,                // a behaviour's action could not be made
  ED_BEHAVIOUR_FILE_SYNTAX = 11,            // opening or closing keyword missing
  ED_MANAGER_NOT_CREATED = 12,              // the object manager could not be created
  ED_NOT_INITIALISED = 14,                  // no object manager
  ED_CONFIG_FILE_MISSING = 16,              // the configuration file cannot be opened
  ED_FILES_BLOCK_MISSING = 17,              // no "FILES[" or "]FILES"
  ED_ANISTATE_FILE_MISSING = 18,            // no "ANISTATE_FILE"
  ED_LASTDEFINEDPOSTURE_FILE_MISSING = 20,  // no "LASTDEFINEDPOSTURE_FILE"
  ED_SENSORIC_FILE_MISSING = 21,            // no "SENSORIC_FILE"
  ED_SENSOR_INIT_FAILED = 22,
  ED_ANIMATION_INIT_FAILED = 23,
  ED_BEHAVIOUR_INIT_FAILED = 24,
  ED_START_TIME_USED = 25,          // another behaviour starts at that time
  ED_REFPOINTS_NOT_LOADED = 26,     // the reference-point data set
  ED_POSTURE_NOT_LOADED = 27,       // the posture limits (hypermobility data)
  ED_MANIKIN_NOT_INITIALISED = 28,  // time advanced before a manikin was set up
  ED_TOPO_DATA_INVALID = 29,
  ED_TOPO_NOT_FOUND = 30,
  ED_TOPO_EXISTS = 31,
  ED_TOPO_NOT_CREATED = 32,     // unknown kind
  ED_TOPO_NOT_REGISTERED = 33,  // the environment object manager refused it
  ED_TOPO_LOAD_FAILED = 34,
  ED_TOPO_SAVE_FAILED = 35,
  ED_TOPO_UNKNOWN_KIND = 36,
  ED_TOPO_KIND_MISMATCH = 38,
  ED_NO_ENV_MANAGER = 39,
  ED_NAME_NOT_WRITABLE = 40  // a name with white space, or too long, would not read back
};

#endif  // KORVEL_MISC_AUTONOM_ERRORDATA_H
