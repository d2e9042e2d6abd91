#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/log.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/model_error.h"

namespace KORVEL_UNITY_ID {

using korvel_test::KernelInstallation;
using korvel_test::TempDir;
using NSModelFoundation::Log;
using NSModelFoundation::ModelBaseException;
using NSModelFoundation::NumericalParamFile;

// An installation whose NUMERICAL_PARAMS directory is a private temporary
// directory; the message files and level files are the repository's.
class ParamFiles : public testing::Test {
 protected:
  ParamFiles() {
    installation_.emplace(dir_.write(
        "korvelng.ini", "NUMERICAL_PARAMS \"" + dir_.path() +
                            "/par\"\n"
                            "MODEL_DEFINITION \"$KORVEL_ROOT/runtime/model_definition\"\n"
                            "ERR_MSG \"$KORVEL_ROOT/runtime/msg\"\n"));
    NumericalParamFile::resetCache();
  }
  ~ParamFiles() override { NumericalParamFile::resetCache(); }
  void Write(const std::string& group, const std::string& text) {
    dir_.write("par/" + group + ".par", text);
  }
  // The error number and additional text of what `f` throws.
  static std::pair<long, std::string> Error(const std::function<void()>& f) {
    std::string text;
    const long number = korvel_test::ErrorOf(f, &text);
    return {number, text};
  }

  TempDir dir_;
  std::optional<KernelInstallation> installation_;
};

TEST_F(ParamFiles, LinesGiveTypedValues) {
  Write("t",
        "# comment = 1.5\n"
        "MaxIter = 200\n"
        "Tolerance=1e-6\n"
        "Scale = 5 # default\n"
        "   Indented = 7\r\n"
        "\t \r\n"
        "Ratio\t==\t 2.5 # ratio\n"
        "Upper = 3E2\n"
        "Count = 12abc\n"
        "Huge = 99999999999\n"
        "Dup = 1\n"
        "Dup = 2\n"
        "Both = 3\n"
        "Both = 4.5\n"
        "Last = 9");  // no line break at the end
  struct IntCase {
    const char* key;
    int want;
  } ints[] = {{"t:MaxIter", 200},  {"t:Scale", 5}, {"t:Indented", 7}, {"t:Count", 12},
              {"t:Huge", INT_MAX}, {"t:Dup", 2},   {"t:Both", 3},     {"t:Last", 9}};
  for (const IntCase& c : ints) EXPECT_EQ(NumericalParamFile::getIntParam(c.key), c.want) << c.key;
  struct DoubleCase {
    const char* key;
    double want;
  } doubles[] = {{"t:Tolerance", 0.000001}, {"t:Ratio", 2.5}, {"t:Upper", 300.0},
                 {"t:MaxIter", 200.0},      {"t:Both", 4.5},  {"t:Scale", 5.0}};
  for (const DoubleCase& c : doubles)
    EXPECT_EQ(NumericalParamFile::getDoubleParam(c.key), c.want) << c.key;
  // A parameter stored as a double is not an integer.
  EXPECT_EQ(Error([] { NumericalParamFile::getIntParam("t:Tolerance"); }),
            std::make_pair(40L, std::string("t:Tolerance")));
  EXPECT_EQ(Error([] { NumericalParamFile::getIntParam("t:Nothing"); }),
            std::make_pair(40L, std::string("t:Nothing")));
  EXPECT_EQ(Error([] { NumericalParamFile::getDoubleParam("t:Nothing"); }).first, 40L);
}

TEST_F(ParamFiles, MalformedKeysLinesAndFiles) {
  EXPECT_EQ(Error([] { NumericalParamFile::getIntParam("no-colon"); }),
            std::make_pair(39L, std::string("no-colon")));

  // A "#" after leading blanks is no comment: the line has no "=".
  Write("bad", "Good = 1\n   # word\nLater = 2\n");
  EXPECT_EQ(Error([] { NumericalParamFile::getIntParam("bad:Good"); }),
            std::make_pair(39L, std::string()));
  // What was read before the bad line stays; the file is not read again.
  EXPECT_EQ(NumericalParamFile::getIntParam("bad:Good"), 1);
  EXPECT_EQ(Error([] { NumericalParamFile::getIntParam("bad:Later"); }).first, 40L);
  Write("word", "Name junk = 5\n");
  EXPECT_EQ(Error([] { NumericalParamFile::getIntParam("word:Name"); }).first, 39L);

  // An empty file loads an empty group.
  Write("empty", "");
  EXPECT_EQ(Error([] { NumericalParamFile::getDoubleParam("empty:X"); }),
            std::make_pair(40L, std::string("empty:X")));

  // A missing file: 41 with the path, then 40 until the cache is reset.
  const auto first = Error([] { NumericalParamFile::getIntParam("missing:X"); });
  EXPECT_EQ(first.first, 41L);
  EXPECT_EQ(first.second, dir_.path() + "/par/missing.par");
  EXPECT_EQ(Error([] { NumericalParamFile::getIntParam("missing:X"); }).first, 40L);
  Write("missing", "X = 4\n");
  EXPECT_EQ(Error([] { NumericalParamFile::getIntParam("missing:X"); }).first, 40L);
  NumericalParamFile::resetCache();
  EXPECT_EQ(NumericalParamFile::getIntParam("missing:X"), 4);
}

TEST_F(ParamFiles, HeldParametersReadOnceUntilReset) {
  Write("h", "Iter = 10\nEps = 0.5\n");
  NumericalParamFile::Int iter("h:Iter");
  NumericalParamFile::Double eps("h:Eps");
  NumericalParamFile::Double iter_as_double("h:Iter");
  EXPECT_EQ(static_cast<int>(iter), 10);
  EXPECT_EQ(static_cast<double>(eps), 0.5);
  EXPECT_EQ(static_cast<double>(iter_as_double), 10.0);
  Write("h", "Iter = 20\nEps = 0.25\n");
  NumericalParamFile::resetCache();
  Write("h", "Iter = 30\nEps = 0.125\n");
  // Reset clears the flags; the held values read the file as it is now.
  EXPECT_EQ(static_cast<int>(iter), 30);
  Write("h", "Iter = 40\nEps = 0.0625\n");
  EXPECT_EQ(static_cast<int>(iter), 30);
  // The group is loaded again only after the next reset.
  EXPECT_EQ(static_cast<double>(eps), 0.125);
  {
    NumericalParamFile::Int gone("h:Iter");
    EXPECT_EQ(static_cast<int>(gone), 30);
  }
  NumericalParamFile::resetCache();  // must not touch the destroyed object's flag
  NumericalParamFile::Int missing("h:Missing");
  EXPECT_EQ(Error([&] { static_cast<void>(static_cast<int>(missing)); }).first, 40L);
}

TEST(NumericalParamInstallation, EveryParameterTheKernelReadsIsInstalled) {
  KernelInstallation installation;
  NumericalParamFile::resetCache();
  std::ifstream list(korvel_test::SourceDir() +
                     "/ngkernel/model_foundation/base_mechanisms/io/tests/numerical_params.keys");
  ASSERT_TRUE(list.good());
  int n = 0;
  for (std::string key; std::getline(list, key);) {
    if (key.empty()) continue;
    ++n;
    EXPECT_NO_THROW(NumericalParamFile::getDoubleParam(key)) << key;
  }
  EXPECT_EQ(n, 173);
  NumericalParamFile::resetCache();
}

}  // namespace KORVEL_UNITY_ID
