// The error family and the run-time file lookup of misc/autonom/proc_base.h.
#include "misc/autonom/proc_base.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace KORVEL_UNITY_ID {

// What a handler for the base class sees of each class, thrown and caught as
// the flat interfaces catch them.
struct Seen {
  std::string cls;
  long number;
  std::string message;
  long line;
};

// The throw copies the error by its static type and the handler takes the base by reference, so
// nothing is sliced and the getters answer for the thrown class.
template <class Error>
Seen Catch(const Error& error) {
  try {
    throw error;
  } catch (const BaseError& caught) {
    return {caught.getErrorClass(), caught.getErrorNumber(), caught.getMessage(),
            caught.getNumber()};
  }
  // Not reached, since the try block always throws; it gives the function a value on its last
  // path.
  return {};
}

TEST(ErrorFamily, BaseHandlerSeesTheThrownClassAndItsNumber) {
  // The last argument comes back through getNumber(), while getErrorNumber() gives the error code,
  // here 4.
  const Seen process = Catch(ProcessError(PROC_ENV_NOT_SET, "ProcBase", 21));
  EXPECT_EQ(process.cls, "ProcessError");
  EXPECT_EQ(process.number, 4);
  EXPECT_EQ(process.message, "ProcBase");
  EXPECT_EQ(process.line, 21);

  const Seen gui = Catch(GuiBaseError("BaseGui.cpp", 7));
  EXPECT_EQ(gui.cls, "GuiBaseError");
  EXPECT_EQ(gui.number, -1);  // no code of its own
  EXPECT_EQ(gui.line, 7);

  const Seen autonom = Catch(AutonomError(30, "kvautonom.cpp", 310));
  EXPECT_EQ(autonom.cls, "AutonomError");
  EXPECT_EQ(autonom.number, 30);
  EXPECT_EQ(autonom.message, "kvautonom.cpp");
  EXPECT_EQ(autonom.line, 310);
}

TEST(ErrorFamily, GuiBaseErrorLocatesItsCellOnlyWhenGiven) {
  const GuiBaseError plain("f.cpp", 1);
  EXPECT_EQ(plain.getObject(), 0);
  EXPECT_EQ(plain.getRow(), 0);
  EXPECT_EQ(plain.getColumn(), 0);

  const GuiBaseError cell(513, 4, 2, "f.cpp", 9);
  // The copy is asked, not the original, so a copy that lost its cell would fail here.
  const GuiBaseError copy(cell);
  EXPECT_EQ(copy.getObject(), 513);
  EXPECT_EQ(copy.getRow(), 4);
  EXPECT_EQ(copy.getColumn(), 2);
  EXPECT_EQ(copy.getMessage(), "f.cpp");
  EXPECT_EQ(copy.getNumber(), 9);
}

TEST(ErrorFamily, CopiesKeepTheirClassThroughTheBase) {
  const AutonomError autonom(9, "m", 3);
  // The object is made as an AutonomError, which is what makes the static_cast below valid.
  const std::unique_ptr<BaseError> copy = std::make_unique<AutonomError>(autonom);
  EXPECT_EQ(copy->getErrorClass(), "AutonomError");
  EXPECT_EQ(copy->getErrorNumber(), 9);
  EXPECT_EQ(static_cast<const AutonomError&>(*copy).getErrorCode(), 9);
}

TEST(ProcBase, IsAbsolute) {
  // A letter and a colon make a path absolute even with no slash after them, as in "C:". In "ab:c"
  // the colon comes third, so the path is relative, and so is the empty one.
  const struct {
    const char* path;
    bool absolute;
  } cases[] = {
      {"C:", true},
      {"c:\\rt\\file", true},
      {"/opt/rt", true},
      {"/", true},
      {"autonomsystem/config.cfg", false},
      {"x", false},
      {"", false},
      {"ab:c", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ProcBase::isAbsolute(c.path), c.absolute) << c.path;
}

}  // namespace KORVEL_UNITY_ID
