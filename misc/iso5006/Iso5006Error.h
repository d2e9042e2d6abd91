// The exception of the ISO 5006 classes.  Its text names the throwing module
// and its number the line; callers decide by the code.
#ifndef KORVEL_MISC_ISO5006_ISO5006ERROR_H
#define KORVEL_MISC_ISO5006_ISO5006ERROR_H

#include <string>

#include "misc/autonom/proc_base.h"

enum tIso5006Error {
  ISO5006_ERR_FILE_OPEN = 300,        // a file cannot be opened for reading or writing
  ISO5006_ERR_FILE_WRITE = 304,       // writing failed (or a text cannot be written)
  ISO5006_ERR_FILE_SYNTAX = 305,      // a token where another is required
  ISO5006_ERR_INVALID_SECTOR = 306,   // not a single sector, or a sector without parameters
  ISO5006_ERR_SECTOR_MISMATCH = 307,  // merged sector groups or alternatives differ
  ISO5006_ERR_VEHICLE_TYPE = 308,     // a type without name, or no type selected
  ISO5006_ERR_SPECIAL_VALUE = 309,    // a token without special value, or the reverse
  ISO5006_ERR_INDEX = 310             // a position out of range
};

class Iso5006Error : public BaseError {
 public:
  Iso5006Error(tIso5006Error code, const std::string& text, int number)
      : BaseError(text, number), code_(code) {}
  Iso5006Error(const Iso5006Error&) = default;
  ~Iso5006Error() override = default;

  tIso5006Error getErrorCode() const { return code_; }
  long getErrorNumber() const override { return code_; }
  std::string getErrorClass() const override { return "Iso5006Error"; }

 private:
  tIso5006Error code_;
};

// Throws from a module that names itself in kIso5006Module.
#define ISO5006_THROW(code) throw Iso5006Error((code), kIso5006Module, __LINE__)

#endif  // KORVEL_MISC_ISO5006_ISO5006ERROR_H
