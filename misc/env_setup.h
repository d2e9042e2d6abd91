// Completion of the process environment while the library loads.
//
// One global EnvSetup object runs before the program's entry: it sets
// KORVEL_PID to the process identifier, gives SYSTEM the default "i386nt40"
// and applies the environment file korvel.ini (named by KORVEL_INI_FILE,
// else $KORVEL_ROOT/runtime/korvel.ini).  The file holds pairs of a name and
// a value in double quotes, separated by white space; "$NAME" in a value
// refers to another variable.  A pair sets its variable only when it is not
// set yet; an empty value removes the variable.  Every problem ends the
// process with exit code 10 after a message on standard error.
#ifndef KORVEL_MISC_ENV_SETUP_H
#define KORVEL_MISC_ENV_SETUP_H

#include <string>

class EnvSetup {
 public:
  // Runs the whole set-up; ends the process with exit code 10 on failure.
  EnvSetup();
};

// The set-up without ending the process: 0, or 10 with the message (ending
// with a line end) in *message.
int EnvSetup_Run(std::string* message);

// Applies the pairs of `text`, the content of the environment file
// `file_name` (named in messages): 0, or 10 with the message in *message.
int EnvSetup_ApplyText(const std::string& file_name, const std::string& text, std::string* message);

#endif  // KORVEL_MISC_ENV_SETUP_H
