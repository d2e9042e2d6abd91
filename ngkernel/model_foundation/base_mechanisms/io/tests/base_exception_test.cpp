#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "ngkernel/common_code/common_code_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "testsupport/kernel_installation.h"

namespace KORVEL_UNITY_ID {

using korvel_test::KernelInstallation;
using korvel_test::ScopedEnv;
using korvel_test::TempDir;
using NSCommonCode::CommonCodeException;
using NSModelFoundation::BaseException;
using NSModelFoundation::Log;
using NSModelFoundation::ModelBaseException;
using NSModelFoundation::NumberedException;

TEST(BaseException, NumbersAndTextsComeFromTheInstalledMessageFiles) {
  KernelInstallation installation;
  CommonCodeException common("file.cpp", 12, 7, "info");
  EXPECT_EQ(common.getErrorNum(), 30007);
  EXPECT_STREQ(common.what(), "\"The points cannot be created.\"");
  EXPECT_EQ(common.getAddInfo(), "info");
  EXPECT_EQ(common.getFile(), "file.cpp");
  EXPECT_EQ(common.getLine(), 12);

  ModelBaseException model("f", 1, 42, "SEATS");
  EXPECT_EQ(model.getErrorNum(), 42);
  EXPECT_STREQ(model.what(),
               "\"The logical directory name is not defined in the path master file.\"");
  // Caught through the root of the family, copies keep everything.
  try {
    throw ModelBaseException(model);
  } catch (const BaseException& e) {
    EXPECT_EQ(e.getErrorNum(), 42);
    EXPECT_EQ(e.getLine(), 1);
    std::string text = e.what();
    EXPECT_EQ(text, model.what());
  }
  EXPECT_EQ(model.convertInteger(-305), "-305");
}

// A message file of our own in a fixture installation.
class MessageFile : public testing::Test {
 protected:
  void SetUp() override {
    dir_.write("msg/ModelBaseException.msg",
               "1: \"two words\"\n"
               "2: \"one\" 3: \"next\"\n"
               "4 : \"spaced key\"\n"
               "5: noquote\n"
               "6:   \"runs   over\n\n  lines\"\n"
               "9: \"never closed\n");
    installation_.emplace(dir_.write("korvelng.ini", "ERR_MSG \"" + dir_.path() + "/msg\"\n"));
  }
  TempDir dir_;
  std::optional<KernelInstallation> installation_;
};

TEST_F(MessageFile, LookupFollowsTheWordFormat) {
  struct Case {
    int error;
    const char* text;
  } cases[] = {
      {1, "\"two words\""},
      {2, "\"one\""},
      {3, "\"next\""},
      {4, "NO ERROR MESSAGE AVAILABLE, BECAUSE ERROR NUMBER WAS NOT FOUND"},
      {5, ""},
      {6, "\"runs over lines\""},
      {9, "\"never closed"},
      {77, "NO ERROR MESSAGE AVAILABLE, BECAUSE ERROR NUMBER WAS NOT FOUND"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(ModelBaseException("f", 1, c.error, "").what(), c.text) << c.error;
  // No file for the class.
  EXPECT_STREQ(CommonCodeException("f", 1, 7, "").what(),
               "NO ERROR MESSAGE AVAILABLE, BECAUSE MESSAGE FILE WAS NOT FOUND!!!");
}

TEST_F(MessageFile, WhatSharesOneBufferPerClass) {
  ModelBaseException a("f", 1, 1, "");
  ModelBaseException b("f", 1, 3, "");
  const char* first = a.what();
  const char* second = b.what();
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "\"next\"");
}

TEST(BaseException, WithoutInstallationTheExceptionStillWorksAndReportsOnStandardError) {
  TempDir dir;
  KernelInstallation installation;
  ScopedEnv root("KORVEL_ROOT", dir.path());  // no runtime/ there
  testing::internal::CaptureStderr();
  ModelBaseException e("place.cpp", 77, 10, "add");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_STREQ(e.what(), "NO ERROR MESSAGE AVAILABLE, BECAUSE PATH TO MESSAGE FILE IS INVALID!!!");
  EXPECT_NE(err.find("Exception in file place.cpp, line 77. Msg: NO ERROR MESSAGE AVAILABLE"),
            std::string::npos)
      << err;
}

TEST(BaseException, ABadLevelFileDoesNotStopTheException) {
  KernelInstallation installation;
  installation.temp().write("LogLevels", "Errors Yes\n");  // invalid switch: the log fails
  testing::internal::CaptureStderr();
  ModelBaseException e("place.cpp", 5, 42, "X");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(e.getErrorNum(), 42);
  EXPECT_NE(err.find("Exception in file place.cpp, line 5. Msg: \"The logical directory"),
            std::string::npos)
      << err;
}

TEST(BaseException, LogLineOnlyWhenErrorsIsOn) {
  for (bool on : {true, false}) {
    KernelInstallation installation;
    installation.temp().write("LogLevels", on ? "Errors YES" : "Errors NO");
    ModelBaseException e("src.cpp", 9, 14, "BJoint");
    Log& log = Log::getInstance();
    std::string name = log.getFileName();
    std::string content = TempDir::read(name);
    if (on) {
      EXPECT_EQ(content,
                "Exception in file src.cpp, line 9. Msg: \"A child element is missing.\" "
                "(BJoint)\n");
    } else {
      EXPECT_EQ(content, "");
      Log::reset();  // nothing written: the file goes
      EXPECT_EQ(access(name.c_str(), F_OK), -1);
    }
  }
}

// Classes of the family of their own, so that their developer flag is read
// first here.
struct DevelOnException : NumberedException<DevelOnException> {
  static constexpr const char* kClassName = "DevelOnException";
  static constexpr long kNumberOffset = 500;
  using NumberedException::NumberedException;
};
struct DevelLateException : NumberedException<DevelLateException> {
  static constexpr const char* kClassName = "DevelLateException";
  static constexpr long kNumberOffset = 600;
  using NumberedException::NumberedException;
};

TEST(BaseException, DeveloperModeIsReadOncePerClass) {
  KernelInstallation installation;
  {
    ScopedEnv devel("KORVEL_DEVEL", std::string(""));
    testing::internal::CaptureStdout();
    DevelOnException e("dev.cpp", 3, 1, "extra");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Exception in file dev.cpp, line 3\nMsg: NO ERROR MESSAGE AVAILABLE, BECAUSE "
              "MESSAGE FILE WAS NOT FOUND!!! (extra)\n");
    EXPECT_EQ(e.getErrorNum(), 501);
  }
  {
    ScopedEnv devel("KORVEL_DEVEL", std::nullopt);
    DevelLateException first("dev.cpp", 3, 1, "");
  }
  ScopedEnv devel("KORVEL_DEVEL", std::string("1"));
  testing::internal::CaptureStdout();
  DevelLateException second("dev.cpp", 4, 1, "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace KORVEL_UNITY_ID
