// The errors of the assessment methods.  Each carries one code of its
// method's enumeration; its text names the throwing module and its number
// the line.  They join BaseError, ProcessError and GuiBaseError
// (misc/autonom/proc_base.h): handlers catch them by reference, the method's
// own class first, then BaseError.  Constructors are inline so that the GUI
// program and the library build the same classes.
#ifndef KORVEL_MISC_PROCESS_ERRORS_H
#define KORVEL_MISC_PROCESS_ERRORS_H

#include <string>
#include <utility>

#include "misc/autonom/proc_base.h"

// NASA discomfort assessment.
enum tNasaError {
  NASAERR_BODY_MASS = 101,        // the body mass cannot be computed
  NASAERR_ELEMENTS = 102,         // element names, a chain or an outgoing element
  NASAERR_JOINT = 103,            // a joint cannot be found or read
  NASAERR_MANIKIN_STATE = 104,    // sex or body height cannot be read
  NASAERR_GENDER = 105,           // neither man nor woman: no neutral posture
  NASAERR_SAVE_POSTURE = 106,     // the posture cannot be saved
  NASAERR_RESTORE_POSTURE = 107,  // the saved posture cannot be restored
  NASAERR_LOAD_POSTURE = 108,     // the neutral posture cannot be loaded
  NASAERR_BODY_POINT = 109,       // a body point cannot be found or located
  NASAERR_MASS = 110,             // the mass of an element cannot be computed
  NASAERR_COG = 111,              // the centre of gravity of an element cannot be computed
  NASAERR_OPEN_FILE = 300,        // a data table cannot be opened
  NASAERR_READ_FILE = 301,        // a data table cannot be read to its end
  NASAERR_ADD_LOAD = 302          // an additional load below 0 or above its maximum
};

// NIOSH lifting equation.
enum tNioshError {
  NIOSHERR_BODY_POINT = 102,
  NIOSHERR_PELVIS = 103,
  NIOSHERR_DEPARTMENT = 200,
  NIOSHERR_DATE = 201,
  NIOSHERR_ANALYST = 202,
  NIOSHERR_ACTIVITY = 203,
  NIOSHERR_NUM_DESCRIPTIONS = 204,
  NIOSHERR_DESCRIPTION = 205,
  NIOSHERR_NUM_TASKS = 206,
  NIOSHERR_MAX_WEIGHT = 207,
  NIOSHERR_AVERAGE_WEIGHT = 208,
  NIOSHERR_LIFT_DURATION = 209,
  NIOSHERR_CONTROL = 210,
  NIOSHERR_COUPLING_CLASS = 211,
  NIOSHERR_FREQUENCY = 212,
  NIOSHERR_HORIZONTAL_LOCATION = 213,
  NIOSHERR_VERTICAL_LOCATION = 214,
  NIOSHERR_ASYMMETRY_ANGLE = 215,
  NIOSHERR_OPEN_FILE = 300,
  NIOSHERR_READ_TABLE = 301,
  NIOSHERR_WRITE_FILE = 304,
  NIOSHERR_TABLE_TOO_LONG = 306,
  NIOSHERR_FILE_FORMAT = 307,
  NIOSHERR_RWL_ZERO = 308,
  NIOSHERR_FIRWL_ZERO = 309,
  NIOSHERR_ACCUMULATED_FREQUENCY = 310,
  NIOSHERR_PELVIS_DIRECTION = 1001
};

// REFA lifting and carrying.
enum tRefaError {
  REFAERR_ARTICLE_LENGTH = 110,
  REFAERR_ARTICLE_WIDTH = 111,
  REFAERR_ARTICLE_HEIGHT = 112,
  REFAERR_ARTICLE_WEIGHT = 113,
  REFAERR_AGE = 114,
  REFAERR_FREQUENCY = 115,
  REFAERR_PERIOD = 116,
  REFAERR_LIFT_POSITION = 117,
  REFAERR_PEAK_POSITION = 118,
  REFAERR_NUM_PERSONS = 119,
  REFAERR_NUM_HANDS = 120,
  REFAERR_OPEN_FILE = 121,
  REFAERR_WRITE_FILE = 123,
  REFAERR_FILE_FORMAT = 124,
  REFAERR_SEGMENT_DEPTH = 126,
  REFAERR_SEGMENT_HEIGHT = 127,
  REFAERR_PERIOD_RANGE = 128,
  REFAERR_READ_TABLE = 129,
  REFAERR_GENDER = 130,
  REFAERR_AGE_GROUP = 131,
  REFAERR_TRAINING_STATE = 132,
  REFAERR_TABLE_TOO_LONG = 133,
  REFAERR_MANIKIN_STATE = 1002,
  REFAERR_NO_ACTIVE_MANIKIN = 1007,
  REFAERR_PELVIS_DIRECTION = 1008,
  REFAERR_HAND_COG = 1010,
  REFAERR_HEEL = 1011,
  REFAERR_PELVIS = 1012
};

// OCRA, RULA and finger positions.
enum tMirthError {
  MIRTH_NO_ERROR = 1,
  MIRTH_SCORE_OUT_OF_RANGE = 5,
  MIRTH_INVALID_ARGUMENT = 6,
  MIRTH_INVALID_BODY_SIDE = 7,
  MIRTH_NO_POINT_ID = 8,
  MIRTH_NO_ELEMENT_ID = 9,
  MIRTH_JOINT_ANGLES_FAILED = 10,
  MIRTH_POINT_COORDS_FAILED = 11,
  MIRTH_TORSO_ANGLE_FAILED = 12,
  MIRTH_ELEMENT_COORDSYS_FAILED = 13,
  MIRTH_INDEX_OUT_OF_RANGE = 14,
  MIRTH_NO_ACTIVE_MANIKIN = 19,
  MIRTH_SAVE_STATE_FAILED = 20,
  MIRTH_RESTORE_STATE_FAILED = 21,
  MIRTH_EMPTY_ID = 207,
  MIRTH_TIMELINE_FIRST_ID = 209,
  MIRTH_TIMELINE_SECOND_ID = 210,
  MIRTH_TIMELINE_TWO_CYCLIC_TASKS = 211,
  MIRTH_CYCLE_DURATION = 212,
  MIRTH_ACTIONS_PER_CYCLE = 213,
  MIRTH_START_KEY_FRAME = 214,
  MIRTH_END_KEY_FRAME = 215,
  MIRTH_KEY_FRAME_ORDER = 216,
  MIRTH_TASK_DURATION = 217,
  MIRTH_RECOVERY_TIME = 218,
  MIRTH_RECOVERY_EXCEEDS_DURATION = 219,
  MIRTH_BREAK_DURATION = 220
};

// ZEFTA percentile posture study.
enum tZeftaError {
  ZEFTAERR_UNSPECIFIED = 1,
  ZEFTAERR_END_OF_LINE = 2,
  ZEFTAERR_PROCESS_FAILED = 10,
  ZEFTAERR_NULL_POINTER = 11,
  ZEFTAERR_OUT_OF_MEMORY = 12,
  ZEFTAERR_FILE_NOT_FOUND = 13,
  ZEFTAERR_FILE_NOT_READABLE = 14,
  ZEFTAERR_FILE_OPEN = 15,
  ZEFTAERR_FILE_READ = 16,
  ZEFTAERR_WRONG_MANIKIN = 18,
  ZEFTAERR_SKIN_POINT_FILE = 19,
  ZEFTAERR_TASK_FILE = 20,
  ZEFTAERR_PERCENTILE = 21,
  ZEFTAERR_DUPLICATE_PERCENTILE = 22,
  ZEFTAERR_ANIMATE = 23,
  ZEFTAERR_TARGETS_NOT_FULFILLED = 24,
  ZEFTAERR_INVALID_MODE = 25,
  ZEFTAERR_NO_ACTIVE_MANIKIN = 100
};

// One class per method, all of the same shape: the code, getErrorCode typed
// as the enumeration, getErrorNumber as a number.
#define KORVEL_METHOD_ERROR(Class, Code)                                      \
  class Class : public BaseError {                                            \
   public:                                                                    \
    Class(Code code, std::string file, int line)                              \
        : BaseError(std::move(file), line), code_(code) {}                    \
    Class(const Class&) = default;                                            \
    ~Class() override = default;                                              \
    Code getErrorCode() const { return code_; }                               \
    long getErrorNumber() const override { return static_cast<long>(code_); } \
    std::string getErrorClass() const override { return #Class; }             \
                                                                              \
   private:                                                                   \
    Code code_;                                                               \
  };

KORVEL_METHOD_ERROR(NasaError, tNasaError)
KORVEL_METHOD_ERROR(NioshError, tNioshError)
KORVEL_METHOD_ERROR(RefaError, tRefaError)
KORVEL_METHOD_ERROR(ZeftaError, tZeftaError)

#undef KORVEL_METHOD_ERROR

// A failure of the OCRA, RULA and finger-position code; located like every
// GuiBaseError, it has a number but no typed code accessor.
class MirthError : public GuiBaseError {
 public:
  MirthError(tMirthError code, std::string file, int line)
      : GuiBaseError(std::move(file), line), code_(code) {}
  MirthError(const MirthError&) = default;
  ~MirthError() override = default;
  long getErrorNumber() const override { return static_cast<long>(code_); }
  std::string getErrorClass() const override { return "MirthError"; }

 private:
  tMirthError code_;
};

// Runs the body of a flat function of an assessment method: 0, the code of
// the method's own error OwnError, or 1 for any other failure.  Nothing
// leaves it.
template <class OwnError, class Body>
int GuardedAssessmentCall(Body body) {
  try {
    body();
    return 0;
  } catch (const OwnError& error) {
    return static_cast<int>(error.getErrorNumber());
  } catch (...) {
    return 1;
  }
}

// The exceptions of the processing classes (interpolation, key frames):
// each carries its kind, the name of the source module that threw it and the
// line of the throw site.  Objects are thrown by value.
class CSException {
 public:
  CSException(const std::string& kind, const std::string& module, int line)
      : kind_(kind), module_(module), line_(line) {}
  virtual ~CSException() = default;

  // "\nException: <kind>\nFile: <module>\nLine: <line>\n".
  std::string getMessage() const {
    return "\nException: " + kind_ + "\nFile: " + module_ + "\nLine: " + std::to_string(line_) +
           "\n";
  }
  const std::string& getKind() const { return kind_; }
  const std::string& getModule() const { return module_; }
  int getLine() const { return line_; }

 private:
  std::string kind_;
  std::string module_;
  int line_;
};

class CBadPositionException : public CSException {
 public:
  CBadPositionException(const std::string& module, int line)
      : CSException("BadPositionException", module, line) {}
};

class CNoDataException : public CSException {
 public:
  CNoDataException(const std::string& module, int line)
      : CSException("NoDataException", module, line) {}
};

class CMissingDataException : public CSException {
 public:
  CMissingDataException(const std::string& module, int line)
      : CSException("MissingDataException", module, line) {}
};

class COutOfRangeException : public CSException {
 public:
  COutOfRangeException(const std::string& module, int line)
      : CSException("OutOfRangeException", module, line) {}
};

#endif  // KORVEL_MISC_PROCESS_ERRORS_H
