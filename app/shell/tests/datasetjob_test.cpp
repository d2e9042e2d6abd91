// The data-set, export and point commands in a batch job of the program:
// the private directories named in the environment receive the saved data
// sets, a saved posture loads back, the export is written where the job
// says, and the point command's variables reach the job.
#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "app/shell/tests/startup_fixture.h"

namespace KORVEL_UNITY_ID {

using korvel_test::Installation;

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

TEST(DataSetJob, SavedDataSetsLandInThePrivateDirectoriesAndLoadBack) {
  Installation inst;
  const auto& d = inst.dir();
  const std::string data = d.file("data"), tasks = d.file("tasks"), out = d.file("out");
  for (const std::string& dir : {data, tasks, out}) ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  const std::string marker = d.file("results");
  const std::string job =
      d.write("job.tcl",
              "proc expect {what got want} {\n"
              "  if {$got ne $want} { error \"$what: got '$got', want '$want'\" }\n"
              "}\n"
              "expect create [CreateManikinFromTypology Man 0 20601 20561 {} 20322 20163 0 0 0 0 "
              "20383 20402 20422 21041 0 2012 21404 0] 0\n"
              "set man $Korvel\n"
              "expect joint [GetJointID $man GELR 0] 0\n"
              "set elbow $Korvel\n"
              "expect move [MoveJoint $man $elbow 4.05 -71.9 0] 0\n"
              "expect posture [SavePostureSetNew study] 0\n"
              "expect task [SaveRestrictionsSetNew study] 0\n"
              "expect dims [SaveBodyDimensionsSetNew study] 0\n"
              "expect {move again} [MoveJoint $man $elbow 10 -50 0] 0\n"
              "expect open [OpenPostureSetNew study] 0\n"
              "expect angles [GetJointAngles $man $elbow 0 0 0] 0\n"
              "expect angle [format {%.3f %.3f} $AngleX $AngleY] {4.050 -71.900}\n"
              "expect export [ExportExp $env(OUT)/study] 0\n"
              "expect point [CreatePoint 1 2 3 P1 0 0] 0\n"
              "expect name $Name P1\n"
              "expect {nothing to select} [SelectObject 0 n t] 1\n"
              "expect {picked type} $t 0\n"
              "set f [open {" +
                  marker + "} w]; puts $f done; close $f\n");
  // Model files are enciphered with the installation's cipher settings.
  EXPECT_EQ(inst.Run({job}, {"MSSPDATP=" + data, "RESTRIP=" + tasks, "OUT=" + out,
                             "KORVEL_MODEL_KEY=TestKey4567", "KORVEL_MODEL_IV=0123456789abcdef"}),
            0)
      << inst.Log("stderr");
  EXPECT_EQ(korvel_test::ReadFile(marker), "done\n");
  EXPECT_TRUE(Exists(data + "/study.pos"));
  EXPECT_TRUE(Exists(data + "/study.bodydims"));
  EXPECT_TRUE(Exists(tasks + "/study.tsk"));
  EXPECT_EQ(korvel_test::ReadFile(out + "/study.exp").rfind("KORVEL_MODEL_DATA_EXPORT_FILE", 0),
            0u);
}

// A job run without the cipher settings: the data-set saves fail with the
// kernel's code, nothing is written, and the job's standard error names the
// file, both settings and where the program reads them from.
TEST(DataSetJob, SavesWithoutCipherSettingsNameTheMissingSettings) {
  Installation inst;
  const auto& d = inst.dir();
  const std::string data = d.file("data");
  ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
  const std::string marker = d.file("results");
  const std::string job =
      d.write("job.tcl",
              "CreateManikinFromTypology Man 0 20601 20561 {} 20322 20163 0 0 0 0 "
              "20383 20402 20422 21041 0 2012 21404 0\n"
              "set dims [SaveBodyDimensionsSetNew NoCipher]\n"
              "set posture [SavePostureSetNew NoCipher]\n"
              "set f [open {" +
                  marker + "} w]; puts $f \"$dims $posture\"; close $f\n");
  ASSERT_EQ(inst.Run({job}, {"MSSPDATP=" + data}), 0) << inst.Log("stderr");
  const std::string results = korvel_test::ReadFile(marker);
  EXPECT_EQ(results, "2401 2401\n");
  EXPECT_FALSE(Exists(data + "/NoCipher.bodydims"));
  EXPECT_FALSE(Exists(data + "/NoCipher.pos"));
  const std::string err = inst.Log("stderr");
  for (const std::string& word :
       {data + "/NoCipher.bodydims", data + "/NoCipher.pos", std::string("KORVEL_MODEL_KEY"),
        std::string("KORVEL_MODEL_IV"), std::string("environment variables")})
    EXPECT_NE(err.find(word), std::string::npos) << word << " in: " << err;
}

}  // namespace KORVEL_UNITY_ID
