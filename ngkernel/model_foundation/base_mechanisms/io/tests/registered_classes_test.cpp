// The storable classes the kernel registers while it loads, the name tables,
// and the rule that loading the kernel reads no file.
#include <cxxabi.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/io/kernel_name_tables.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "testsupport/scoped_env.h"

// POSIX leaves it to the program to declare this variable. The declaration has to stay outside the
// namespace, since inside it would name a different variable that nobody defines.
extern char** environ;

namespace KORVEL_UNITY_ID {

using NSModelFoundation::SaveRestoreRegistry;

// One registered name of the kernel.  `type` is the demangled class that the
// registration creates (for templates: its beginning up to the first
// argument).  `pending` marks classes that are not built yet: their name must
// not be registered, so that the step that builds a class flips its row.
struct Row {
  // The exact string under which the registry is asked. Template names are written with "-" where
  // the type has angle brackets, as in "Attribute-int-" for Attribute<int.
  const char* name;
  // Compared in full when it contains no "<", otherwise only as the beginning of the real name. A
  // template row can therefore stop early, where the rest of the name is long or depends on the
  // standard library.
  const char* type;
  // Turns the check around: a row with true fails as soon as its name is registered, which forces
  // the table to be updated together with the kernel.
  bool pending;
};

// clang-format off
const Row kRows[] = {
    // NSModelFoundation (25)
    {"AttrList", "NSModelFoundation::AttrList", false},
    {"BPActivityBackup", "NSModelFoundation::BPActivityBackup", false},
    {"BPBasedLineRenderId", "NSModelFoundation::BPBasedLineRenderId", false},
    {"BPBasedPointRenderId", "NSModelFoundation::BPBasedPointRenderId", false},
    {"BPBasedSurfDescr", "NSModelFoundation::BPBasedSurfDescr", false},
    {"BPBasedSurfDescr::GenericIsoLine", "NSModelFoundation::BPBasedSurfDescr::GenericIsoLine", false},
    {"BPBasedTriangleMeshRenderId", "NSModelFoundation::BPBasedTriangleMeshRenderId", false},
    {"BPBasedTriangleRenderId", "NSModelFoundation::BPBasedTriangleRenderId", false},
    {"BasicManikin", "NSModelFoundation::BasicManikin", false},
    {"BlendingSurfDescr", "NSModelFoundation::BlendingSurfDescr", false},
    {"BodyDimensions", "NSModelFoundation::BodyDimensions", false},
    {"CompoundBodyPart", "NSModelFoundation::CompoundBodyPart", false},
    {"InnerModel", "NSModelFoundation::InnerModel", false},
    {"NameBackup", "NSModelFoundation::NameBackup", false},
    {"NamesAndBPActivity", "NSModelFoundation::NamesAndBPActivity", false},
    {"Posture", "NSModelFoundation::Posture", false},
    {"PostureLimits", "NSModelFoundation::PostureLimits", false},
    {"SimpleBodyPart", "NSModelFoundation::SimpleBodyPart", false},
    {"SimpleJoint", "NSModelFoundation::SimpleJoint", false},
    {"SimpleReverseJoint", "NSModelFoundation::SimpleReverseJoint", false},
    {"SkeletonPoint", "NSModelFoundation::SkeletonPoint", false},
    {"StartBodyPart", "NSModelFoundation::StartBodyPart", false},
    {"StorableContainer", "NSModelFoundation::StorableContainer", false},
    {"SurfDescrProxy", "NSModelFoundation::SurfDescrProxy", false},
    {"TrimmedSurfDescr", "NSModelFoundation::TrimmedSurfDescr", false},
    // NSCommonCode (9)
    {"COGContainer::VolumeDefinition", "NSCommonCode::COGContainer::VolumeDefinition", false},
    {"ExternalObject", "NSCommonCode::ExternalObject", false},
    {"ForceBasedPostureModel", "NSCommonCode::ForceBasedPostureModel", false},
    {"HPoint", "NSCommonCode::HPoint", false},
    {"LengthBodyMeasure", "NSCommonCode::LengthBodyMeasure", false},
    {"MassCorrection", "NSCommonCode::MassCorrection", false},
    {"PostureModelH30", "NSCommonCode::PostureModelH30", false},
    {"ProbabilityBasedPostureModel", "NSCommonCode::ProbabilityBasedPostureModel", false},
    {"UserDefinedPostureModel", "NSCommonCode::UserDefinedPostureModel", false},
    // NSCommonCode::NSPosturePrediction (17)
    {"AlignmentRestriction", "NSCommonCode::NSPosturePrediction::AlignmentRestriction", false},
    {"BalanceRestriction", "NSCommonCode::NSPosturePrediction::BalanceRestriction", false},
    {"CollisionAvoidanceRestriction", "NSCommonCode::NSPosturePrediction::CollisionAvoidanceRestriction", false},
    {"DirectionRestriction", "NSCommonCode::NSPosturePrediction::DirectionRestriction", false},
    {"EquilibrationRestriction", "NSCommonCode::NSPosturePrediction::EquilibrationRestriction", false},
    {"ExtendedGraspRestriction", "NSCommonCode::NSPosturePrediction::ExtendedGraspRestriction", false},
    {"FixedPointRestriction", "NSCommonCode::NSPosturePrediction::FixedPointRestriction", false},
    {"ForceCouplingRestriction", "NSCommonCode::NSPosturePrediction::ForceCouplingRestriction", false},
    {"GraspRestriction", "NSCommonCode::NSPosturePrediction::GraspRestriction", false},
    {"LimitSurfaceRestriction", "NSCommonCode::NSPosturePrediction::LimitSurfaceRestriction", false},
    {"PelvisRotationRestriction", "NSCommonCode::NSPosturePrediction::PelvisRotationRestriction", false},
    {"PelvisTranslationRestriction", "NSCommonCode::NSPosturePrediction::PelvisTranslationRestriction", false},
    {"RestrSet", "NSCommonCode::NSPosturePrediction::RestrSet", false},
    {"StiffDOFRestriction", "NSCommonCode::NSPosturePrediction::StiffDOFRestriction", false},
    {"StiffJointRestriction", "NSCommonCode::NSPosturePrediction::StiffJointRestriction", false},
    {"TargetRestriction", "NSCommonCode::NSPosturePrediction::TargetRestriction", false},
    {"TorsoAngleRestriction", "NSCommonCode::NSPosturePrediction::TorsoAngleRestriction", false},
    // NSCommonCode::NSRefPoint (2)
    {"BodyPartRefPoint", "NSCommonCode::NSRefPoint::BodyPartRefPoint", false},
    {"BodyPointRefPoint", "NSCommonCode::NSRefPoint::BodyPointRefPoint", false},
    // NSCommonCode::NSSkin (12)
    {"BlendSkinSlicePoint", "NSCommonCode::NSSkin::BlendSkinSlicePoint", false},
    {"RefPointEdgeImpl", "NSCommonCode::NSSkin::RefPointEdgeImpl", false},
    {"RefPointSliceImpl", "NSCommonCode::NSSkin::RefPointSliceImpl", false},
    {"RefPointTriangleImpl", "NSCommonCode::NSSkin::RefPointTriangleImpl", false},
    {"RefPointTriangleIntImpl", "NSCommonCode::NSSkin::RefPointTriangleIntImpl", false},
    {"SimpleSkinSlicePoint", "NSCommonCode::NSSkin::SimpleSkinSlicePoint", false},
    {"SkinSlice", "NSCommonCode::NSSkin::SkinSlice", false},
    {"SkinSliceCenter", "NSCommonCode::NSSkin::SkinSliceCenter", false},
    {"SlicedSkin", "NSCommonCode::NSSkin::SlicedSkin", false},
    {"SlicedSkinBodyPartVolume", "NSCommonCode::NSSkin::SlicedSkinBodyPartVolume", false},
    {"SlicedSkinRefPoint", "NSCommonCode::NSSkin::SlicedSkinRefPoint", false},
    {"SlicedSkinSurfIsoLine", "NSCommonCode::NSSkin::SlicedSkinSurfIsoLine", false},
    // NSKorvel (14)
    {"CircumferenceBodyMeasure", "NSKorvel::CircumferenceBodyMeasure", false},
    {"Discomfort", "NSKorvel::Discomfort", false},
    {"Discomfort::BodyPartFunc", "NSKorvel::Discomfort::BodyPartFunc", false},
    {"Discomfort::HealthFunc", "NSKorvel::Discomfort::HealthFunc", false},
    {"TamberPoint", "NSKorvel::TamberPoint", false},
    {"LumbarCurvatureRestriction", "NSKorvel::LumbarCurvatureRestriction", false},
    {"KorvelCDApprox", "NSKorvel::KorvelCDApprox", false},
    {"Role", "NSKorvel::Role", false},
    {"SeatDefinition", "NSKorvel::SeatDefinition", false},
    {"Shoe", "NSKorvel::Shoe", false},
    {"ShoeLibrary", "NSKorvel::ShoeLibrary", false},
    {"StiffLumbarSpineRestriction", "NSKorvel::StiffLumbarSpineRestriction", false},
    {"Typology::TypologyInfo", "NSKorvel::Typology::TypologyInfo", false},
    {"UserDefinedSeat", "NSKorvel::UserDefinedSeat", false},
    // Templates (16 registrations of 13 names)
    {"Attribute-int-", "NSModelFoundation::Attribute<int", false},
    {"Attribute-bool-", "NSModelFoundation::Attribute<bool", false},
    {"Attribute-double-", "NSModelFoundation::Attribute<double", false},
    {"Attribute-string-", "NSModelFoundation::Attribute<std::", false},
    // Registered for AddManikinInfo and again for AddStringInfo; the first
    // registration (the base) holds the name.
    {"Attribute-AddManikinInfo-Ptr-", "NSModelFoundation::Attribute<NSModelFoundation::AddManikinInfo*", false},
    {"Attribute-MassCorrection-Ptr-", "NSModelFoundation::Attribute<NSCommonCode::MassCorrection*", false},
    {"Attribute-Typology::TypologyInfo-Ptr-", "NSModelFoundation::Attribute<NSKorvel::Typology::TypologyInfo*", true},
    {"Attribute-RestrSet-Ptr-", "NSModelFoundation::Attribute<NSCommonCode::NSPosturePrediction::RestrSet*", false},
    {"DOFBackup-double-", "NSModelFoundation::DOFBackup<double>", false},
    {"DOFBackup-DOFInterval-", "NSModelFoundation::DOFBackup<std::pair<double, double> >", false},
    {"PointContainer-RefPoint-", "NSCommonCode::PointContainer<", false},
    {"PointContainer-TamberPoint-", "NSCommonCode::PointContainer<", false},
    {"PointContainer-HPoint-", "NSCommonCode::PointContainer<", false},
};
// clang-format on

std::string Demangle(const std::type_info& type) {
  int status = 0;
  // The demangled text is allocated with malloc(), so it has to be released with free() and not
  // with delete.
  std::unique_ptr<char, void (*)(void*)> text(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  // If demangling fails, the raw name is returned. A comparison then fails with a name that can be
  // read in the output instead of working on a null pointer.
  return status == 0 && text ? std::string(text.get()) : std::string(type.name());
}

TEST(RegisteredClasses, TableHasTheKernelsNinetyTwoNames) {
  std::set<std::string> names;
  // insert() reports false in `second` for a name that is already in the set, so a duplicate row
  // is named here and also lowers the count checked below.
  for (const Row& row : kRows) EXPECT_TRUE(names.insert(row.name).second) << row.name;
  // The groups of the table add up to this number: 25 + 9 + 17 + 2 + 12 + 14 + 13 = 92. The last
  // group counts names, not registrations, because a name registered twice has one row.
  EXPECT_EQ(names.size(), 92u);
}

TEST(RegisteredClasses, EveryBuiltClassIsRegisteredUnderItsName) {
  const SaveRestoreRegistry& registry = SaveRestoreRegistry::getInstance();
  // The walk goes from the table to the registry, so a newly registered class is covered only once
  // it has a row here, and the count of 92 has to change with it.
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    // A null pointer means that nothing is registered under the name.
    const std::type_info* type = registry.getRegisteredType(row.name);
    if (row.pending) {
      // Flip the row's flag when the class is built.
      EXPECT_EQ(type, nullptr) << "registered: mark the row as built";
      continue;
    }
    // The type is dereferenced next, so a missing class has to stop the test here. Rows after it
    // are then not checked in that run.
    ASSERT_NE(type, nullptr);
    const std::string actual = Demangle(*type);
    const std::string expected = row.type;
    // A "<" marks a template row. "NSModelFoundation::Attribute<int" then matches whatever further
    // arguments follow, and the row for strings ends at "std::" because the full name of the
    // string class differs between library versions.
    if (expected.find('<') == std::string::npos) {
      EXPECT_EQ(actual, expected);
    } else {
      EXPECT_EQ(actual.substr(0, expected.size()), expected);
    }
  }
}

TEST(RegisteredClasses, FirstRegistrationOfANameWins) {
  // The registry is one object for the whole process, so whatever this test changed would still be
  // there for the tests that run after it.
  SaveRestoreRegistry& registry = SaveRestoreRegistry::getInstance();
  // "AttrList" is registered by the kernel while it loads; a later
  // registration of another class under that name changes nothing.
  registry.registerClass("AttrList", nullptr, typeid(int));
  const std::type_info* type = registry.getRegisteredType("AttrList");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(Demangle(*type), "NSModelFoundation::AttrList");
}

TEST(KernelNameTables, EnumerationNames) {
  using namespace NSModelFoundation;
  // The grasp types and the hand postures are parallel arrays: index 28 is SURROUND_WITH_HAND in
  // one and SurroundWithHand in the other. Inserting a name into only one of them shifts all that
  // follow.
  EXPECT_STREQ(kGraspTypeNames[28], "SURROUND_WITH_HAND");
  EXPECT_STREQ(kHandPostureNames[28], "SurroundWithHand");
  EXPECT_STREQ(kGraspTypeNames[0], "STRETCHED_HAND");
  EXPECT_STREQ(kHandPostureNames[14], "TouchWithHandC");
  EXPECT_STREQ(kHandTypeNames[1], "RIGHT_HAND");
  EXPECT_STREQ(kStanceTypeNames[2], "BOTH_FEET");
  EXPECT_STREQ(kExtGraspParamTypeNames[1], "DIRECTION");
  // The result is the position in the array, and -1 stands for a name that is not in it. The
  // length is passed separately, so it has to fit the array it goes with.
  EXPECT_EQ(findNameIndex(kGraspTypeNames, kNumGraspTypes, "GRIP_WITH_HAND"), 23);
  EXPECT_EQ(findNameIndex(kStanceTypeNames, kNumStanceTypes, "NO_FEET"), -1);
  // Each hand posture is the grasp type's name in camel case.
  for (int i = 0; i < kNumGraspTypes; ++i) {
    // Rebuilds the camel-case name letter by letter. `upper` starts as true and is set again by
    // each underscore, which itself is dropped. SURROUND_WITH_HAND keeps S, W and H, the other
    // letters become small, and the result is SurroundWithHand.
    std::string camel;
    bool upper = true;
    for (const char* c = kGraspTypeNames[i]; *c; ++c) {
      if (*c == '_') {
        upper = true;
        continue;
      }
      // tolower() is defined only for values of unsigned char and EOF, so a char that may be
      // negative is converted first.
      camel += upper ? *c : static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
      upper = false;
    }
    EXPECT_EQ(camel, kHandPostureNames[i]) << i;
  }
}

// Loading the kernel must not read the installation: a program that links
// it starts, and lists its tests, with no installation at all.
TEST(KernelLoad, ReadsNoFileWhileLoading) {
  korvel_test::TempDir empty;
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // The "=" is part of the comparison, so only these two variables are left out and not others
    // whose names merely begin the same way. Without them the child has no pointer to an
    // installation.
    if (entry.rfind("KORVEL_ROOT=", 0) == 0 || entry.rfind("KORVELNG_INI_FILE=", 0) == 0) continue;
    env_text.push_back(entry);
  }
  env_text.push_back("TEMP=" + empty.path());
  // The pointers lead into the strings of env_text, so they are collected only after the last
  // push_back(). A later one could move the strings and leave the pointers dangling.
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  // posix_spawn() finds the end of the environment by this null pointer; the argument list below
  // ends the same way.
  envp.push_back(nullptr);

  char self[4096] = {};
  // readlink() does not write a terminating zero and returns the length instead, from which the
  // string is built. The link leads to the running test program, so the child is a second copy of
  // it.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  std::string exe(self, static_cast<std::size_t>(n));
  // With this flag the program loads, runs its static initialisers, prints the names of the tests
  // and ends without running one. That exercises just the loading, and it keeps this test from
  // starting itself again and again.
  std::string list_flag = "--gtest_list_tests";
  std::vector<char*> argv = {exe.data(), list_flag.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // The working directory has to be changed too, because the root is looked for below it when
  // KORVEL_ROOT is not set. The program's path is absolute, so the child is still found after the
  // change.
  posix_spawn_file_actions_addchdir_np(&actions, empty.path().c_str());
  pid_t pid = 0;
  // posix_spawn() returns the error number itself instead of setting errno, so 0 is the only
  // success.
  ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // Waiting collects the child's status and leaves no zombie process behind.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The exit code has a meaning only if the child ended normally, so a crash while loading is
  // caught here, before the code is read.
  ASSERT_TRUE(WIFEXITED(status));
  // A lookup of a directory during loading would find no ini file and end the child with code 42
  // instead of 0.
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace KORVEL_UNITY_ID
