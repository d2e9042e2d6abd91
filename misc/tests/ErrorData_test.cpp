/*
 * Pins the integer values of the error codes and checks what a thrown exception still tells a
 * handler that knows just its base class. The code tests go from the enumerators to AutonomError,
 * which takes a code or a plain number and gives it back through the BaseError interface. The last
 * test does the same for the CSException family, whose kind, module and line are also joined into
 * one message. The tests share no state and can run in any order.
 */
#include "misc/autonom/ErrorData.h"

#include <gtest/gtest.h>

#include "misc/autonom/proc_base.h"
#include "misc/process/errors.h"

namespace KORVEL_UNITY_ID {

// The numbers are written out because the sequence has gaps: 13, 15, 19 and 37 do not occur. An
// enumerator inserted without its own value would shift those after it and fail here.
TEST(ErrorData, FixedNumbers) {
  const struct {
    ErrorData code;
    int number;
  } table[] = {{ED_FALSE, 0},
               {ED_TRUE, 1},
               {ED_FAILED, 2},
               {ED_OK, 3},
               {ED_NO_ACTIVE_MANIKIN, 4},
               {ED_NULL_ARGUMENT, 5},
               {ED_OUT_OF_MEMORY, 6},
               {ED_NO_BEHAVIOURS, 7},
               {ED_BEHAVIOUR_NOT_FOUND, 8},
               {ED_FILE_NOT_OPENED, 9},
               {ED_BEHAVIOUR_INVALID, 10},
               {ED_BEHAVIOUR_FILE_SYNTAX, 11},
               {ED_MANAGER_NOT_CREATED, 12},
               {ED_NOT_INITIALISED, 14},
               {ED_CONFIG_FILE_MISSING, 16},
               {ED_FILES_BLOCK_MISSING, 17},
               {ED_ANISTATE_FILE_MISSING, 18},
               {ED_LASTDEFINEDPOSTURE_FILE_MISSING, 20},
               {ED_SENSORIC_FILE_MISSING, 21},
               {ED_SENSOR_INIT_FAILED, 22},
               {ED_ANIMATION_INIT_FAILED, 23},
               {ED_BEHAVIOUR_INIT_FAILED, 24},
               {ED_START_TIME_USED, 25},
               {ED_REFPOINTS_NOT_LOADED, 26},
               {ED_POSTURE_NOT_LOADED, 27},
               {ED_MANIKIN_NOT_INITIALISED, 28},
               {ED_TOPO_DATA_INVALID, 29},
               {ED_TOPO_NOT_FOUND, 30},
               {ED_TOPO_EXISTS, 31},
               {ED_TOPO_NOT_CREATED, 32},
               {ED_TOPO_NOT_REGISTERED, 33},
               {ED_TOPO_LOAD_FAILED, 34},
               {ED_TOPO_SAVE_FAILED, 35},
               {ED_TOPO_UNKNOWN_KIND, 36},
               {ED_TOPO_KIND_MISMATCH, 38},
               {ED_NO_ENV_MANAGER, 39},
               {ED_NAME_NOT_WRITABLE, 40}};
  for (const auto& row : table) EXPECT_EQ(static_cast<int>(row.code), row.number);
  // Checked at compile time, so a change of the underlying type stops the build instead of failing
  // a run.
  static_assert(sizeof(ErrorData) == 4, "a 32-bit integer on every interface");
}

// A BaseError that is neither of the coded kinds.
class PlainError : public BaseError {
 public:
  // Overrides nothing, so it shows the error number that BaseError reports by itself, which is -1.
  PlainError() : BaseError("m", 1) {}
};

TEST(ErrorData, AutonomErrorCarriesTheCode) {
  try {
    // 30 is the code and 42 the separate number argument; the two must not be mixed up on the way
    // to the getters.
    throw AutonomError(ED_TOPO_NOT_FOUND, "kvautonom", 42);
  } catch (const BaseError& e) {
    EXPECT_EQ(e.getErrorNumber(), 30);
    EXPECT_EQ(e.getErrorClass(), "AutonomError");
    EXPECT_EQ(e.getNumber(), 42);
    // The cast to a reference throws std::bad_cast if the caught object is not an AutonomError,
    // which also fails the test.
    EXPECT_EQ(dynamic_cast<const AutonomError&>(e).getErrorCode(), ED_TOPO_NOT_FOUND);
  }
  // A plain number from the function interface.
  EXPECT_EQ(AutonomError(9, "m", 1).getErrorCode(), ED_FILE_NOT_OPENED);
  EXPECT_EQ(PlainError().getErrorNumber(), -1);
}

TEST(ErrorData, ProcessingExceptionsNameKindModuleAndLine) {
  const struct {
    // Held by value as the base type, so each derived exception is sliced when the table is built.
    // Kind and message must therefore live in the base object's data; a virtual override in the
    // derived class would be lost here.
    CSException e;
    const char* kind;
  } table[] = {{CBadPositionException("a.cpp", 1), "BadPositionException"},
               {CNoDataException("b.cpp", 2), "NoDataException"},
               {CMissingDataException("c.cpp", 3), "MissingDataException"},
               {COutOfRangeException("d.cpp", 44), "OutOfRangeException"}};
  for (const auto& row : table) EXPECT_EQ(row.e.getKind(), row.kind);
  EXPECT_EQ(table[3].e.getMessage(), "\nException: OutOfRangeException\nFile: d.cpp\nLine: 44\n");
  try {
    // The first argument need not be a file name; it comes back unchanged as the module.
    throw CNoDataException("CSplineFunction", 7);
  } catch (const CSException& e) {
    EXPECT_EQ(e.getModule(), "CSplineFunction");
    EXPECT_EQ(e.getLine(), 7);
  }
}

}  // namespace KORVEL_UNITY_ID
