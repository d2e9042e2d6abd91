// The error family across the library boundary: an error thrown inside
// libkorvelmisc is caught here, in the GUI program's code, by its base.
#include <gtest/gtest.h>

#include <string>

#include "misc/process/NasaDisComfParam.h"
#include "misc/process/errors.h"

namespace KORVEL_UNITY_ID {

TEST(AssessmentErrorsAcrossLibraries, CaughtByTheBase) {
  struct Case {
    void (*raise)();
    std::string cls;
    long number;
  } cases[] = {
      {[] { NasaDisComfParam::getUnitStr(static_cast<tNasaDiscomfAnalysis>(0)); }, "ProcessError",
       PROCERR_INVALID_VALUE},
      {[] { NasaDisComfParam().addAddLoad(NDL_HEAD, 31.0); }, "NasaError", NASAERR_ADD_LOAD},
      {[] {
         tNasaDiscomfParam record{};
         record.numBodyRegions = 1;
         NasaDisComfParam param(record);
       },
       "ProcessError", PROCERR_NULL_POINTER},
  };
  for (const Case& c : cases) {
    bool caught = false;
    try {
      c.raise();
    } catch (const BaseError& error) {
      caught = true;
      EXPECT_EQ(error.getErrorClass(), c.cls);
      EXPECT_EQ(error.getErrorNumber(), c.number);
      EXPECT_EQ(error.getMessage(), "NasaDisComfParam");
    }
    EXPECT_TRUE(caught) << c.cls;
  }
}

}  // namespace KORVEL_UNITY_ID
