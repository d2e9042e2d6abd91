// Value backups of degrees of freedom (postures, posture limits, body
// dimensions): guards, application to the same and to other manikins, the
// model-file forms, and the manikin attributes that travel with them.
#include "ngkernel/model_foundation/manikin/dof_backup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "base/process.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/log.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/manikin/body_dimensions.h"
#include "ngkernel/model_foundation/manikin/posture.h"
#include "ngkernel/model_foundation/manikin/posture_limits.h"
#include "ngkernel/model_foundation/manikin/tests/add_manikin_info_test_support.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/model_error.h"
#include "testsupport/scoped_env.h"

namespace NSModelFoundation {
namespace KORVEL_UNITY_ID {

using korvel_test::ErrorOf;
using korvel_test::KernelInstallation;
using korvel_test::TempDir;
using manikin_testing::MakeManikin;
using manikin_testing::ManikinError;
using manikin_testing::NoteInfo;

// The bits of every degree of freedom of `type`, current value and limits,
// in iteration order.
std::vector<std::uint64_t> Bits(const BasicManikin& manikin) {
  std::vector<std::uint64_t> bits;
  for (auto it = manikin.begin<DegreeOfFreedom>(); it != manikin.end<DegreeOfFreedom>(); ++it) {
    double values[3];
    values[0] = it->getCurrentValue();
    // Each degree of freedom gives three consecutive entries: value, lower limit, upper limit. Two
    // results are therefore equal only if both manikins have the same number of degrees of freedom
    // in the same order.
    it->getLimits(values[1], values[2]);
    for (double v : values) {
      std::uint64_t b;
      // Comparing bit patterns is stricter than comparing doubles: 0.0 and -0.0 count as
      // different, and a NaN with the same bits counts as equal. memcpy reads the bits without
      // breaking the aliasing rules.
      std::memcpy(&b, &v, sizeof b);
      bits.push_back(b);
    }
  }
  return bits;
}

// The fixture manikin with some degrees of freedom renamed (before the
// manikin indexes its names).
std::unique_ptr<BasicManikin> MakeRenamed(const std::string& name,
                                          const std::map<std::string, std::string>& renames) {
  CompoundBodyPart::Children parts = manikin_testing::MakeSkeleton();
  for (AbstractBodyPart* part : parts) {
    for (auto it = part->begin<DegreeOfFreedom>(); it != part->end<DegreeOfFreedom>(); ++it) {
      auto found = renames.find(it->getName());
      // The name is set through the owner and the index within it. A key in the renames that
      // matches no degree of freedom is passed over silently, so a misspelt name leaves the
      // skeleton as it was.
      if (found != renames.end()) it->getOwner()->setDOFName(it->getIndex(), found->second);
    }
  }
  return std::make_unique<BasicManikin>(name, "Body", parts);
}

// Moves every degree of freedom (of `type`, when given) to a value no file
// would round to.
void Scramble(BasicManikin& manikin, double seed,
              DegreeOfFreedom::Type type = DegreeOfFreedom::kNone) {
  int i = 0;
  for (auto it = manikin.begin<DegreeOfFreedom>(); it != manikin.end<DegreeOfFreedom>(); ++it) {
    // Skipped degrees of freedom do not advance i, so with a type given the values depend only on
    // the position among those of that type.
    if (type != DegreeOfFreedom::kNone && it->getType() != type) continue;
    double lower, upper;
    it->getLimits(lower, upper);
    ++i;
    // The fractional part of seed + i/7. With seed 0.3, i = 1 gives 0.4429, and i = 5 gives 1.0143
    // and so 0.0143. The cast truncates towards zero, so the seed must not be negative, or t would
    // be negative too and the value could fall below the lower limit.
    const double t = (seed + i / 7.0) - static_cast<int>(seed + i / 7.0);
    // The factor runs from 0.1 to just under 0.9, which keeps the value well inside its limits,
    // where no clamping can alter it. The tiny last term fills the low digits, so that a value
    // written with too few digits does not read back equal.
    it->setCurrentValue(lower + (upper - lower) * (0.1 + 0.8 * t) + 1e-13 / 3);
  }
}

DegreeOfFreedom& Dof(BasicManikin& manikin, const std::string& name) {
  return manikin.findRef<DegreeOfFreedom>(name);
}

double Value(BasicManikin& manikin, const std::string& name) {
  return Dof(manikin, name).getCurrentValue();
}

// ---------------------------------------------------------------- guards

// The guard behaviour is the template's; it is checked for a posture and
// for body dimensions (different degree-of-freedom types).
template <class Backup>
class GuardTest : public testing::Test {
 protected:
  // The degree-of-freedom type the backup keeps.
  static DegreeOfFreedom::Type kept() {
    // Whatever is not a Posture is taken to keep body dimensions. Another backup type in
    // GuardTypes needs its own case here, otherwise the tests scramble degrees of freedom that it
    // does not hold.
    return std::is_same_v<Backup, Posture> ? DegreeOfFreedom::kPosture
                                           : DegreeOfFreedom::kAnthropometry;
  }
};
using GuardTypes = testing::Types<Posture, BodyDimensions>;
TYPED_TEST_SUITE(GuardTest, GuardTypes);

TYPED_TEST(GuardTest, ArmedGuardRestoresBitwiseAlsoDuringAnException) {
  auto manikin = MakeManikin();
  // Only the kept type is moved, here and inside the guarded blocks. Bits covers all degrees of
  // freedom, so moving one that the guard does not hold would make the comparison fail.
  Scramble(*manikin, 0.3, TestFixture::kept());
  const auto before = Bits(*manikin);
  {
    TypeParam guard(*manikin, true);
    Scramble(*manikin, 0.6, TestFixture::kept());
    // Shows that the values really moved; without this the check after the block would also pass
    // for a guard that does nothing.
    EXPECT_NE(Bits(*manikin), before);
  }
  EXPECT_EQ(Bits(*manikin), before);

  try {
    // The first guard has already put the values back, so this one saves the same state and the
    // one snapshot serves both checks.
    TypeParam guard(*manikin, true);
    Scramble(*manikin, 0.9, TestFixture::kept());
    // Unwinding destroys the guard before the handler is entered, so the values are back by the
    // time the comparison runs.
    throw std::runtime_error("operation failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Bits(*manikin), before);
}

TYPED_TEST(GuardTest, ClearedFlagKeepsTheNewValues) {
  auto manikin = MakeManikin();
  Scramble(*manikin, 0.3, TestFixture::kept());
  std::vector<std::uint64_t> after;
  {
    TypeParam guard(*manikin, true);
    Scramble(*manikin, 0.6, TestFixture::kept());
    // Taken while the guard is still armed, so it also shows that disarming itself leaves the
    // values alone.
    after = Bits(*manikin);
    guard.resetOnDestroy(false);
  }
  EXPECT_EQ(Bits(*manikin), after);
}

TYPED_TEST(GuardTest, WrongStatesAreRefused) {
  auto manikin = MakeManikin();
  auto other = MakeManikin("Other");
  // Declared after both manikins and so destroyed before them: the armed guard still finds its
  // manikin when it writes back at the end of the test.
  TypeParam guard(*manikin, true);
  const auto other_before = Bits(*other);
  // While armed, the guard belongs to its own manikin, and applying it to a different one is
  // refused with 20005. The two checks that follow make sure that the refusal comes before any
  // value is written and does not disarm the guard.
  EXPECT_EQ(ManikinError([&] { guard.copyTo(*other); }).first, 20005);
  EXPECT_EQ(Bits(*other), other_before);
  EXPECT_TRUE(guard.getResetOnDestroy());

  TypeParam unbound;
  // A default-constructed backup has no manikin to write back to, so arming it fails with 20004
  // and the flag must stay false.
  EXPECT_EQ(ManikinError([&] { unbound.resetOnDestroy(true); }).first, 20004);
  EXPECT_FALSE(unbound.getResetOnDestroy());
  EXPECT_EQ(ManikinError([&] { unbound.reset(); }).first, 20004);
}

TYPED_TEST(GuardTest, CopyOfAnArmedGuardIsArmedAndBound) {
  auto manikin = MakeManikin();
  Scramble(*manikin, 0.3, TestFixture::kept());
  const auto before = Bits(*manikin);
  {
    TypeParam guard(*manikin, true);
    TypeParam copy(guard);
    EXPECT_TRUE(copy.getResetOnDestroy());
    EXPECT_EQ(copy.getBoundSender(), manikin.get());
    // With the original disarmed, only the copy can restore the values. An armed copy is thus a
    // second, independent guard, and disarming one does not disarm the other.
    guard.resetOnDestroy(false);
    Scramble(*manikin, 0.6, TestFixture::kept());
  }
  EXPECT_EQ(Bits(*manikin), before);
}

// An armed guard that lost its manikin, or was read over from a file,
// cannot write back; its destruction disarms instead of throwing.
TYPED_TEST(GuardTest, ArmedGuardWithoutSenderIsDestroyedQuietly) {
  KernelInstallation installation;
  // Switches on the level at which the destructor reports, before the guard is destroyed, since
  // the log file is searched for that line further down.
  installation.temp().write("LogLevels", "Errors YES\n");
  auto manikin = MakeManikin();
  auto guard = std::make_unique<TypeParam>(*manikin, true);
  manikin.reset();
  // The binding is cleared when the manikin goes, but the flag stays set. That combination, armed
  // without a sender, is what the destructor has to cope with.
  EXPECT_EQ(guard->getBoundSender(), nullptr);
  EXPECT_TRUE(guard->getResetOnDestroy());
  // This is the reset of the unique_ptr, which deletes the guard, and not the backup's own reset,
  // which would write the values back.
  EXPECT_NO_THROW(guard.reset());
  // One line at the level "Errors" says that nothing was written back.
  const std::string log = TempDir::read(Log::getInstance().getFileName());
  EXPECT_NE(log.find("armed backup destroyed without the object it belongs to"), std::string::npos)
      << log;

  auto second = MakeManikin();
  // Not armed, so it only supplies the XML and writes nothing back when the test ends.
  TypeParam saved(*second, false);
  std::string xml;
  ModelFile(xml, ModelFile::StringIO).save(saved, ModelFile::Plain);
  auto armed = std::make_unique<TypeParam>(*second, true);
  ModelFile file(xml, ModelFile::StringIO);
  // Reading from a node cuts the binding although the second manikin is still alive: the values
  // now come from the file and no longer from that object.
  armed->restore(file.getTopNode());
  EXPECT_EQ(armed->getBoundSender(), nullptr);
  EXPECT_NO_THROW(armed.reset());
  // The explicit reset still reports the missing sender.
  TypeParam read(file.getTopNode(), "");
  EXPECT_EQ(ManikinError([&] { read.resetOnDestroy(true); }).first, 20004);
}

// ------------------------------------------------------------- applying

TEST(DOFBackupTest, PostureHoldsOnlyPostureDegreesOfFreedom) {
  auto manikin = MakeManikin();
  Posture posture(*manikin, false);
  BodyDimensions dimensions(*manikin, false);
  // The numbers 17 and 2 follow from the fixture's skeleton. A degree of freedom added there
  // changes them, as well as the counts expected in LastDegreeOfFreedomOfANameWins and
  // RestoreWithBlacklist.
  EXPECT_EQ(posture.getValuesByName().size(), 17u);
  EXPECT_EQ(posture.getValuesByName().count("LThigh-sz"), 0u);
  EXPECT_EQ(posture.getValuesByName().count("KneeL-y"), 1u);
  EXPECT_EQ(dimensions.getValuesByName().size(), 2u);
  EXPECT_EQ(dimensions.getValuesByName().count("LThigh-sz"), 1u);
}

TEST(DOFBackupTest, AppliedByNameToASecondManikin) {
  // In the source "HipR-x" is called "Tail-x", which the target lacks; in
  // the target "KneeL-y" is called "KneeLeft-y".
  auto manikin = MakeRenamed("Manikin", {{"HipR-x", "Tail-x"}});
  auto other = MakeRenamed("Other", {{"KneeL-y", "KneeLeft-y"}});

  Scramble(*manikin, 0.4);
  Posture posture(*manikin, false);
  // The target is not the manikin the posture was taken from, so values are matched by name. A
  // name known to only one side is passed over without an error.
  posture.reset(*other);
  for (const auto& [name, value] : posture.getValuesByName()) {
    // These two names do not exist in the target, so looking them up there would fail.
    if (name == "Tail-x" || name == "KneeL-y") continue;
    EXPECT_EQ(Value(*other, name), value) << name;
  }
  // No stored value carries this name, so the degree of freedom keeps the 0.0 it has in a fresh
  // fixture manikin. The same holds for "HipR-x", whose value was stored as "Tail-x".
  EXPECT_EQ(Value(*other, "KneeLeft-y"), 0.0);
  EXPECT_EQ(Value(*other, "HipR-x"), 0.0);
}

TEST(DOFBackupTest, AppliedToASetOfDegreesOfFreedom) {
  auto manikin = MakeManikin();
  auto other = MakeManikin("Other");
  // Taken before the scrambling, so the stored values are the fixture's zeros, and a 0.0
  // afterwards marks a degree of freedom that was written back.
  Posture posture(*manikin, false);
  Scramble(*manikin, 0.4);
  Scramble(*other, 0.4);
  const double hip = Value(*manikin, "HipL-x");
  const double other_hip = Value(*other, "HipL-x");

  // The bound manikin: by degree of freedom.
  posture.reset(*manikin, {Dof(*manikin, "KneeL-y")});
  EXPECT_EQ(Value(*manikin, "KneeL-y"), 0.0);
  // The posture also holds a value for this joint; it stays scrambled because it is not in the
  // set.
  EXPECT_EQ(Value(*manikin, "HipL-x"), hip);

  // Another manikin: by name, and only the members of the set.
  posture.reset(*other, {Dof(*other, "KneeR-y")});
  EXPECT_EQ(Value(*other, "KneeR-y"), 0.0);
  EXPECT_EQ(Value(*other, "HipL-x"), other_hip);
}

TEST(DOFBackupTest, LastDegreeOfFreedomOfANameWins) {
  // KneeR-y (met after KneeL-y) takes the name "KneeL-y" too.
  auto manikin = MakeRenamed("Manikin", {{"KneeR-y", "KneeL-y"}});
  std::vector<const DegreeOfFreedom*> knees;
  for (auto it = manikin->begin<DegreeOfFreedom>(); it != manikin->end<DegreeOfFreedom>(); ++it) {
    if (it->getName() == "KneeL-y") knees.push_back(&*it);
  }
  // Both knees must be found, otherwise the indexing below would run past the end of the vector.
  ASSERT_EQ(knees.size(), 2u);
  knees[0]->setCurrentValue(-0.5);
  const DegreeOfFreedom& right = *knees[1];
  right.setCurrentValue(0.75);

  Posture posture(*manikin, false);
  // The map by name has a single entry for both knees. The left one stores -0.5 first, and the
  // right one, met later, replaces it with 0.75.
  EXPECT_EQ(posture.getValuesByName().at("KneeL-y"), 0.75);
  // The values by degree of freedom do not merge equal names, so all 17 are still there.
  EXPECT_EQ(posture.getValuesByDOF().size(), 17u);
  // Written back to the bound manikin, each keeps its own value.
  Scramble(*manikin, 0.2);
  posture.reset();
  EXPECT_EQ(right.getCurrentValue(), 0.75);
}

TEST(DOFBackupTest, ValuesAreAppliedInIterationOrder) {
  auto manikin = MakeManikin();
  struct Recorder : ChangeListener {
    void receiveMsg(const ChangeSender& sender, const Change&) override {
      // The sender's address is enough to check the order, as the expected list is built from the
      // same owners.
      order.push_back(&sender);
    }
    std::vector<const ChangeSender*> order;
  } recorder;
  std::vector<const ChangeSender*> expected;
  Posture posture(*manikin, false);
  for (auto it = manikin->begin<DegreeOfFreedom>(); it != manikin->end<DegreeOfFreedom>(); ++it) {
    auto* owner = dynamic_cast<ChangeSender*>(it->getOwner());
    ASSERT_NE(owner, nullptr);
    // The posture writes only this type, so owners of other degrees of freedom must not enter the
    // expected list.
    if (it->getType() != DegreeOfFreedom::kPosture) continue;
    owner->addListener(&recorder, DegreeOfFreedom::kPostureModified);
    // One entry for each posture degree of freedom, so an owner with several of them is listed
    // once for each.
    expected.push_back(owner);
  }
  Scramble(*manikin, 0.5);
  // The scrambling has sent messages of its own; they are dropped so that only those from the
  // write-back are compared.
  recorder.order.clear();
  posture.reset();
  EXPECT_EQ(recorder.order, expected);
  for (const ChangeSender* owner : expected) {
    // The recorder is a local declared after the manikin and so is destroyed first; it is taken
    // off the owners while both still exist. The cast is needed because the list holds const
    // pointers, to compare with the recorded senders.
    const_cast<ChangeSender*>(owner)->removeListener(&recorder);
  }
}

TEST(DOFBackupTest, StoredValueOutsideTheLimitsEndsAtTheNearerLimit) {
  KernelInstallation installation;
  auto manikin = MakeManikin();
  std::string xml =
      "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
      "<BPosture><BDOFBackup-double->"
      "<MDOFInfo Name=\"KneeL-y\" Value=\"7.5\"/><MDOFInfo Name=\"KneeR-y\" Value=\"-9\"/>"
      "</BDOFBackup-double-></BPosture></KORVELModelNode>";
  ModelFile file(xml, ModelFile::StringIO);
  std::unique_ptr<Storable> read(file.create(nullptr));
  // The pointer only looks at the object; the unique_ptr keeps ownership and deletes it as a
  // Storable.
  auto* posture = dynamic_cast<Posture*>(read.get());
  ASSERT_NE(posture, nullptr);
  // The fixture's knees range from -2.5 to 2.5, so 7.5 ends at 2.5 and -9 at -2.5. A stored value
  // out of range is neither refused nor skipped.
  posture->copyTo(*manikin);
  EXPECT_EQ(Value(*manikin, "KneeL-y"), 2.5);
  EXPECT_EQ(Value(*manikin, "KneeR-y"), -2.5);
}

// ----------------------------------------------------------- attributes

TEST(DOFBackupTest, OnlyManikinInformationIsGivenBackAndListens) {
  auto manikin = MakeManikin();
  AttrList& attributes = manikin->getAttrList();
  attributes.addAttribute(new AddManikinInfoAttr(kAttrPostureFileName, new NoteInfo("walk")), true);
  attributes.addAttribute(new StringAttr(kAttrFlexibility, "stiff"), true);

  // Both backups take their copies of the attributes here, so replacing the manikin's attributes
  // further down does not reach them.
  Posture posture(*manikin, false);
  PostureLimits limits(*manikin, false);
  EXPECT_NE(limits.getAttributeCopies().findAttribute(kAttrFlexibility), nullptr);

  // A plain string takes the note's place under the same name, so the cast below succeeds only if
  // the backup really put its own attribute back.
  attributes.addAttribute(new StringAttr(kAttrPostureFileName, "other"), true);
  attributes.addAttribute(new StringAttr(kAttrFlexibility, "loose"), true);
  posture.reset(*manikin);
  limits.reset(*manikin);

  auto* given_back =
      dynamic_cast<AddManikinInfoAttr*>(attributes.findAttribute(kAttrPostureFileName));
  ASSERT_NE(given_back, nullptr);
  auto* note = dynamic_cast<NoteInfo*>(given_back->get());
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->text(), "walk");
  // The flexibility name is kept with the limits but not given back.
  EXPECT_EQ(dynamic_cast<StringAttr*>(attributes.findAttribute(kAttrFlexibility))->get(), "loose");

  // The given-back note listens for "The posture has changed" only.
  Dof(*manikin, "LThigh-sz").setCurrentValue(1.5);
  // "LThigh-sz" is a body dimension and not a posture value, so changing it must not invalidate
  // the note.
  EXPECT_EQ(note->invalidations(), 0);
  Dof(*manikin, "KneeL-y").setCurrentValue(0.5);
  EXPECT_EQ(note->invalidations(), 1);
}

// ----------------------------------------------------------- model files

struct FileCase {
  // Also used as the suffix of the test's name, so it must be unique among the cases and hold only
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  ModelFile::StoreMethod method;
};

class DOFBackupFileTest : public testing::TestWithParam<FileCase> {
 protected:
  KernelInstallation installation;
  TempDir dir;
};

template <class Backup>
std::unique_ptr<Backup> SaveAndRead(const Backup& backup, const std::string& path,
                                    ModelFile::StoreMethod method) {
  // The temporary ends with this statement, before the same path is opened again for reading.
  ModelFile(path).save(backup, method);
  ModelFile file(path);
  std::unique_ptr<Storable> read(file.create(nullptr));
  auto* typed = dynamic_cast<Backup*>(read.get());
  // If the file yields another type, the object stays with the unique_ptr and is deleted on
  // return; the caller sees a null pointer.
  if (!typed) return nullptr;
  // Ownership is given up only after the cast has succeeded, so exactly one owner exists when the
  // typed pointer takes over.
  read.release();
  return std::unique_ptr<Backup>(typed);
}

TEST_P(DOFBackupFileTest, RoundTripsExactly) {
  auto manikin = MakeManikin();
  Scramble(*manikin, 0.35);
  manikin->getAttrList().addAttribute(
      new AddManikinInfoAttr(kAttrPostureFileName, new NoteInfo("walk")), true);
  int i = 0;
  for (auto it = manikin->begin<DegreeOfFreedom>(); it != manikin->end<DegreeOfFreedom>(); ++it) {
    if (it->getType() != DegreeOfFreedom::kPosture) continue;
    double lower, upper;
    it->getLimits(lower, upper);
    ++i;
    // Limits are only widened, so the scrambled values stay inside them. The second one, for
    // instance, moves by 1/5 and 1/9, which have no finite binary form and so test all digits of
    // the written text.
    it->setLimits(lower - 1.0 / (3 + i), upper + 1.0 / (7 + i));
  }

  // All three backups use this path in turn, and each is read back before the next one overwrites
  // it.
  const std::string path = dir.file("backup");
  Posture posture(*manikin, false);
  auto posture_read = SaveAndRead(posture, path, GetParam().method);
  ASSERT_NE(posture_read, nullptr);
  EXPECT_EQ(posture_read->getValuesByName(), posture.getValuesByName());
  // A file knows names only. Without a manikin there are no degrees of freedom to attach the
  // values to, so this map stays empty.
  EXPECT_TRUE(posture_read->getValuesByDOF().empty());
  EXPECT_NE(posture_read->getAttributeCopies().findAttribute(kAttrPostureFileName), nullptr);

  PostureLimits limits(*manikin, false);
  auto limits_read = SaveAndRead(limits, path, GetParam().method);
  ASSERT_NE(limits_read, nullptr);
  EXPECT_EQ(limits_read->getValuesByName(), limits.getValuesByName());

  BodyDimensions dimensions(*manikin, false);
  auto dimensions_read = SaveAndRead(dimensions, path, GetParam().method);
  ASSERT_NE(dimensions_read, nullptr);
  EXPECT_EQ(dimensions_read->getValuesByName(), dimensions.getValuesByName());

  // Applied from the file to a fresh manikin, the values are bitwise equal.
  auto other = MakeManikin("Other");
  // The limits go first because a value is clamped to the limits in force when it is applied. The
  // values here would fit the narrower limits too, but that order also suits values that need the
  // wider ones.
  limits_read->copyTo(*other);
  posture_read->copyTo(*other);
  dimensions_read->copyTo(*other);
  EXPECT_EQ(Bits(*other), Bits(*manikin));
}

INSTANTIATE_TEST_SUITE_P(Forms, DOFBackupFileTest,
                         testing::Values(FileCase{"Plain", ModelFile::Plain},
                                         FileCase{"Zipped", ModelFile::Zipped},
                                         FileCase{"Coded", ModelFile::Coded},
                                         FileCase{"CodedZipped", ModelFile::CodedZipped}),
                         [](const testing::TestParamInfo<FileCase>& info) {
                           return info.param.name;
                         });

TEST(DOFBackupFormTest, ValuesAreWrittenAsTheyStand) {
  KernelInstallation installation;
  auto manikin = MakeManikin();
  // 0.25 and the limits -0.5 and 1.5 are exact in binary and have short decimal forms, so the
  // expected text is unambiguous.
  Dof(*manikin, "KneeL-y").setCurrentValue(0.25);
  Dof(*manikin, "KneeL-y").setLimits(-0.5, 1.5);
  std::string xml;
  ModelFile(xml, ModelFile::StringIO).save(Posture(*manikin, false), ModelFile::Plain);
  EXPECT_NE(xml.find("<MDOFInfo Name=\"KneeL-y\" Value=\"0.25\"/>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<BPosture>"), std::string::npos);
  EXPECT_NE(xml.find("<BDOFBackup-double->"), std::string::npos);
  // The string is used again for the next document; emptying it keeps the searches from matching
  // text of the previous one.
  xml.clear();
  ModelFile(xml, ModelFile::StringIO).save(PostureLimits(*manikin, false), ModelFile::Plain);
  // The serializer writes attributes in name order.
  EXPECT_NE(xml.find("<MDOFInfo Lower=\"-0.5\" Name=\"KneeL-y\" Upper=\"1.5\"/>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<BDOFBackup-DOFInterval->"), std::string::npos);
  xml.clear();
  // The pattern includes both opening tags and the first entry, so it also checks that nothing
  // stands between them and that "LThigh-sz" comes first.
  ModelFile(xml, ModelFile::StringIO).save(BodyDimensions(*manikin, false), ModelFile::Plain);
  EXPECT_NE(xml.find("<BBodyDimensions><BDOFBackup-double-><MDOFInfo Name=\"LThigh-sz\""),
            std::string::npos)
      << xml;
}

// Python's XML parser reads the plain form: one "DOFInfo" per posture
// degree of freedom, sorted by name, each "Value" the same double.
TEST(DOFBackupFormTest, PlainFormReadsWithPythonXml) {
  const char* python = "/usr/bin/python3";
  if (access(python, X_OK) != 0) GTEST_SKIP() << "python3 not installed";
  KernelInstallation installation;
  TempDir dir;
  auto manikin = MakeManikin();
  Scramble(*manikin, 0.7);
  Posture posture(*manikin, false);
  const std::string plain = dir.file("posture.xml");
  ModelFile(plain).save(posture, ModelFile::Plain);
  std::string expected;
  for (const auto& [name, value] : posture.getValuesByName()) {
    char text[64];
    // The hexadecimal form gives the double exactly, 0.25 for example as 0x1p-2, so the expected
    // side has no decimal rounding of its own and a difference can only come from the model file.
    std::snprintf(text, sizeof text, "%a", value);
    // The script splits each line at white space, so this works only as long as the names contain
    // none.
    expected += name + " " + text + "\n";
  }
  const std::string expected_file = dir.write("expected.txt", expected);
  const char* script =
      "import sys, xml.etree.ElementTree as ET\n"
      "root = ET.parse(sys.argv[1]).getroot()\n"
      "base = root.find('BPosture').find('BDOFBackup-double-')\n"
      "infos = base.findall('MDOFInfo')\n"
      "names = [i.get('Name') for i in infos]\n"
      "assert names == sorted(names), names\n"
      "want = [l.split() for l in open(sys.argv[2]) if l.strip()]\n"
      "assert names == [w[0] for w in want], (names, want)\n"
      "for i, w in zip(infos, want):\n"
      "    assert float(i.get('Value')) == float.fromhex(w[1]), (i.get('Value'), w)\n";
  // With "-c" Python puts the first argument after the script at sys.argv[1], here the model file,
  // and the expected values at sys.argv[2]. The null pointer ends the list.
  const char* argv[] = {python, "-c", script, plain.c_str(), expected_file.c_str(), nullptr};
  // Starts at a value that fails the check below, so an exit code that was never filled in cannot
  // pass for success. A failed assert in the script ends Python with a nonzero code.
  int code = -1;
  ASSERT_EQ(PrcSpawn(argv, PRC_WAIT, &code), 0);
  EXPECT_EQ(code, 0);
}

// ----------------------------------------------------- reading with names

TEST(DOFBackupFormTest, RestoreWithBlacklist) {
  KernelInstallation installation;
  auto manikin = MakeManikin();
  std::string xml;
  ModelFile(xml, ModelFile::StringIO).save(Posture(*manikin, false), ModelFile::Plain);
  ModelFile file(xml, ModelFile::StringIO);
  const IModelNode node = file.getTopNode();
  struct Case {
    Posture::NameSet names;
    bool skip_named;
    std::size_t count;
    bool has_knee;
  };
  // Without skip_named only the listed names are read, so an empty list gives nothing; with it
  // everything but the listed names is read, so an empty list gives all 17. "Unknown" matches no
  // entry and counts for nothing either way: 1 value in the third case, 17 - 1 = 16 in the fourth.
  const Case cases[] = {
      {{}, false, 0, false},
      {{}, true, 17, true},
      {{"KneeL-y", "Unknown"}, false, 1, true},
      {{"KneeL-y", "Unknown"}, true, 16, false},
  };
  for (const Case& c : cases) {
    Posture posture(node, c.names, c.skip_named);
    EXPECT_EQ(posture.getValuesByName().size(), c.count);
    EXPECT_EQ(posture.getValuesByName().count("KneeL-y") != 0, c.has_knee);
  }
}

TEST(DOFBackupFormTest, BadNodeFailsAndLeavesTheBackupAsItWas) {
  KernelInstallation installation;
  auto manikin = MakeManikin();
  Dof(*manikin, "KneeL-y").setCurrentValue(0.5);
  PostureLimits limits(*manikin, false);
  std::string xml =
      "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
      "<BPostureLimits><BDOFBackup-DOFInterval->"
      "<MDOFInfo Name=\"KneeL-y\" Lower=\"-1\" Upper=\"1\"/>"
      "<MDOFInfo Name=\"KneeR-y\" Lower=\"-0.5\"/>"
      "</BDOFBackup-DOFInterval-></BPostureLimits></KORVELModelNode>";
  ModelFile file(xml, ModelFile::StringIO);
  const auto before = limits.getValuesByName();
  // The first entry is complete and differs from the stored limits; the second has no "Upper" and
  // fails with 33. A restore that wrote entries as it read them would already have changed
  // "KneeL-y" by then, which the next check would show.
  EXPECT_EQ(ErrorOf([&] { limits.restore(file.getTopNode()); }), 33);
  EXPECT_EQ(limits.getValuesByName(), before);
  // A successful restore cuts the binding, so this shows that a failed one stops before that step
  // too.
  EXPECT_EQ(limits.getBoundSender(), manikin.get());
  // Through create the same document fails with 51 instead of 33. The delete matters only if no
  // error is raised, so that the object is not leaked in that case.
  EXPECT_EQ(ErrorOf([&] { delete file.create(nullptr); }), 51);
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSModelFoundation
