// The manikin facade's data sets: each kind written and read back through
// files of every stored form and through memory images, the file-name
// records and their save states, and what a failed load leaves.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/typology_info.h"
#include "ngkernel/interface/korvel_factory.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/tests/interface_error.h"
#include "ngkernel/interface/tests/move_posture.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/name_backup.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/names_and_bp_activity.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_record.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"
#include "ngkernel/model_foundation/manikin/bp_activity_backup.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using interface_test::ErrorOf;
using NSKorvel::KorvelManikin;
using NSKorvel::NSInterface::KorvelFactory;
using NSKorvel::NSInterface::Manikin;
using NSModelFoundation::BodyDimensions;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::ModelFile;
using NSModelFoundation::Posture;
using NSModelFoundation::PostureLimits;
using NSModelFoundation::SaveRestoreRegistry;

// Everything a data set holds, as text with every double written exactly.
std::string Exact(double v) {
  // The "%a" form writes the mantissa in hexadecimal, so no digit is rounded away and two finite
  // doubles give the same text only if they are equal. It is stricter than ==, as 0.0 and -0.0
  // give different texts. 64 characters are enough for any double in this form.
  char text[64];
  std::snprintf(text, sizeof text, "%a", v);
  return text;
}
// Builds a new Backup from the manikin at every call, so the text shows the state at that moment.
// Two texts can be compared as a whole: a changed value, name or number of entries makes them
// differ.
template <class Backup>
std::string ValuesOf(KorvelManikin& manikin) {
  std::string all;
  const Backup backup(manikin, false);
  for (const auto& [name, value] : backup.getValuesByName()) {
    // An entry of the limits is a pair, lower and upper, where the other kinds hold one double.
    // The branch has to be chosen at compile time, because Exact(value) does not compile for a
    // pair.
    if constexpr (std::is_same_v<Backup, PostureLimits>) {
      all += name + "=" + Exact(value.first) + "," + Exact(value.second) + ";";
    } else {
      all += name + "=" + Exact(value) + ";";
    }
  }
  return all;
}
// Joins the two halves of the names and activity data set into one text. An inactive point shows
// only by its absence, so making a point inactive shortens the text.
std::string NamesOf(KorvelManikin& manikin) {
  std::string all;
  for (const auto& [user, generic] : manikin.getUserDefNames()) all += user + ">" + generic + ";";
  for (const auto* point : manikin.getActiveBodyPoints()) all += "active " + point->getName() + ";";
  return all;
}

// Changes every degree of freedom of `type` a little (within the limits).
void Shift(KorvelManikin& manikin, DegreeOfFreedom::Type type, double by) {
  for (auto it = manikin.begin<DegreeOfFreedom>(); it != manikin.end<DegreeOfFreedom>(); ++it) {
    if (it->getType() != type) continue;
    double lower = 0, upper = 0;
    it->getLimits(lower, upper);
    const double value = it->getCurrentValue();
    // Steps up if the upper limit allows it and down otherwise: with by = 0.01 and an upper limit
    // of 0.505, 0.3 becomes 0.31 and 0.5 becomes 0.49. The lower limit is not looked at, so the
    // range must be at least twice as wide as the step for the downward value to stay inside.
    it->setCurrentValue(value + by <= upper ? value + by : value - by);
  }
}
void ShiftLimits(KorvelManikin& manikin) {
  for (auto it = manikin.begin<DegreeOfFreedom>(); it != manikin.end<DegreeOfFreedom>(); ++it) {
    if (it->getType() != DegreeOfFreedom::kPosture) continue;
    double lower = 0, upper = 0;
    it->getLimits(lower, upper);
    // Both limits move outward, so a value within the old range is within the new one. The two
    // amounts differ and add up over calls: [-1, 1] becomes [-1.01, 1.02] and then [-1.02, 1.04],
    // so repeated calls need no round number to give new limits.
    it->setLimits(lower - 0.01, upper + 0.02);
  }
}
// Round 0 gives a name and makes two points active; later rounds take the
// names away and make the points inactive (a load adds names and active
// points to what is there).
void ChangeNames(KorvelManikin& manikin, int round) {
  for (const auto& [user, generic] : manikin.getUserDefNames()) manikin.removeUserDefName(user);
  if (round == 0) manikin.setUserDefName("InnerModel.GHUL", "Shoulder");
  // Only the first three body points are touched. In round 0 points 0 and 2 get activity 0, which
  // is active, and point 1 gets 1; in later rounds all three get 1.
  int n = 0;
  for (auto it = manikin.begin<NSModelFoundation::BodyPoint>();
       it != manikin.end<NSModelFoundation::BodyPoint>() && n < 3; ++it, ++n) {
    it->setActivity(round == 0 && n != 1 ? 0 : 1);
  }
}

// Gives the manikin typology information of its gender.
void AddTypologyInfo(KorvelManikin& manikin) {
  auto* info = new NSKorvel::Typology::TypologyInfo;
  // The gender has to be the manikin's own, since loading body measures compares the gender in the
  // file with that of the manikin and refuses a difference with error 90073.
  info->setGender(manikin.getGender());
  info->setNation("USA");
  info->setAgeGroup("18-70");
  info->setType("322", -1, -1, -1);
  manikin.getAttrList().addAttribute(
      new NSModelFoundation::AddManikinInfoAttr(NSModelFoundation::kAttrTypologyInfo, info), true);
}

// Gives each test a new factory-made manikin with typology information, and checks afterwards that
// the test left no save/restore scope behind. Most tests loop over Kinds(), so that the same steps
// of saving, changing and loading run for each data set through one table of functions.
class ManikinDataSetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The manikin has to come from the factory: one constructed directly has no file-name records,
    // and asking for them raises error 90070.
    facade_ = KorvelFactory::getInstance()->createManikin("Adam", "Man");
    ASSERT_TRUE(facade_.isValid());
    man_ = facade_.getObject();
    AddTypologyInfo(*man_);
    // Counted after the manikin is complete, so that scopes made while creating it belong to the
    // baseline. A test that adds lasting scopes on purpose has to set scopes_ again.
    scopes_ = SaveRestoreRegistry::getInstance().scopeCount();
  }
  void TearDown() override {
    // Compared while the manikin still exists, as it did when the baseline was taken.
    EXPECT_EQ(SaveRestoreRegistry::getInstance().scopeCount(), scopes_);
    facade_.destroy();
  }

  // One kind of data set: how the facade saves and loads it, how the test
  // reads it from the manikin, changes the manikin, and writes the kernel
  // object itself in a chosen stored form.
  struct Kind {
    std::string name;
    std::function<void(const std::string&)> save, load;
    std::function<void(std::string&)> save_memory;
    std::function<void(const std::string&)> load_memory;
    std::function<std::string()> values;
    // The argument is a round number. Callers pass a different one for each step so that the new
    // state differs from the saved one; the posture limits ignore it, as their change adds up by
    // itself.
    std::function<void(int)> change;
    // Goes past the facade straight to ModelFile, because the facade's save functions used here
    // take no stored form.
    std::function<void(const std::string&, ModelFile::StoreMethod)> write;
  };
  std::vector<Kind> Kinds() {
    // The lambdas below capture these references, which stand for the fixture's own manikin and
    // facade. They therefore stay usable after Kinds() has returned, as long as the fixture's
    // manikin exists.
    KorvelManikin& m = *man_;
    Manikin& f = facade_;
    auto writer = [&m](auto make) {
      // The make function is a parameter of the outer lambda and is copied into the inner one,
      // since a reference to it would dangle as soon as writer returns.
      return [&m, make](const std::string& file, ModelFile::StoreMethod method) {
        // The kernel object is made at each call and so holds the manikin's values of that moment.
        // The temporary pointer lives to the end of the statement, which covers the whole save.
        ModelFile(file).save(*make(m), method);
      };
    };
    // The posture comes first, and the test of the complete record relies on that. Its load passes
    // an empty set with include = false, which means all but the named DOFs with none named, so
    // the whole posture is read.
    return {
        {"posture", [&](auto& n) { f.savePosture(n); },
         [&](auto& n) { f.loadPosture(n, {}, false); }, [&](auto& s) { f.saveMemoryPosture(s); },
         [&](auto& s) { f.loadMemoryPosture(s); }, [&] { return ValuesOf<Posture>(m); },
         [&](int r) { Shift(m, DegreeOfFreedom::kPosture, 0.01 * (r + 1)); },
         writer([](KorvelManikin& k) { return std::make_unique<Posture>(k, false); })},
        {"body measures", [&](auto& n) { f.saveBodyMeasure(n); },
         [&](auto& n) { f.loadBodyMeasure(n); }, [&](auto& s) { f.saveMemoryBodyMeasure(s); },
         [&](auto& s) { f.loadMemoryBodyMeasure(s); }, [&] { return ValuesOf<BodyDimensions>(m); },
         [&](int r) { Shift(m, DegreeOfFreedom::kAnthropometry, 0.37 * (r + 1)); },
         writer([](KorvelManikin& k) { return std::make_unique<BodyDimensions>(k, false); })},
        {"posture limits", [&](auto& n) { f.savePostureLimits(n); },
         [&](auto& n) { f.loadPostureLimits(n); }, [&](auto& s) { f.saveMemoryPostureLimits(s); },
         [&](auto& s) { f.loadMemoryPostureLimits(s); }, [&] { return ValuesOf<PostureLimits>(m); },
         [&](int) { ShiftLimits(m); },
         writer([](KorvelManikin& k) { return std::make_unique<PostureLimits>(k, false); })},
        {"names and activity", [&](auto& n) { f.saveNamesAndBPActivity(n); },
         [&](auto& n) { EXPECT_TRUE(f.loadNamesAndBPActivity(n, false, true)); },
         [&](auto& s) { f.saveMemoryNamesAndBPActivity(s); },
         [&](auto& s) { f.loadMemoryNamesAndBPActivity(s); }, [&] { return NamesOf(m); },
         [&](int r) { ChangeNames(m, r); }, writer([](KorvelManikin& k) {
           // This kind consists of two backups, one of the names and one of the point activity,
           // both taken from the manikin when the writer is called.
           return std::make_unique<NSModelFoundation::NamesAndBPActivity>(
               NSModelFoundation::NameBackup(k), NSModelFoundation::BPActivityBackup(k));
         })},
    };
  }

  // Declared first, so it is constructed before the other members and destroyed after them.
  korvel_test::StandardBodyInstallation installation_;
  korvel_test::TempDir dir_;
  Manikin facade_{nullptr, false};
  // Points to the facade's kernel object and must not be used once TearDown has called destroy().
  KorvelManikin* man_ = nullptr;
  std::size_t scopes_ = 0;
};

TEST_F(ManikinDataSetsTest, EveryKindReadsBackExactlyFromFilesAndImages) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    // Round 0 is the state to be saved. For names and activity it makes sure there is a name and
    // an active point to save, which the later rounds take away again.
    kind.change(0);
    const std::string saved = kind.values();
    const std::string file = dir_.path() + "/" + kind.name;
    std::string image;
    kind.save(file);
    kind.save_memory(image);
    EXPECT_FALSE(image.empty());

    kind.change(1);
    // Without a real change the comparison after the load would also succeed for a load that does
    // nothing.
    ASSERT_NE(kind.values(), saved);
    kind.load(file);
    EXPECT_EQ(kind.values(), saved);

    kind.change(2);
    kind.load_memory(image);
    EXPECT_EQ(kind.values(), saved);

    for (auto method :
         {ModelFile::Plain, ModelFile::Zipped, ModelFile::Coded, ModelFile::CodedZipped}) {
      SCOPED_TRACE(method);
      // Each form gets a file of its own, so a load cannot pick up what an earlier form wrote.
      const std::string form = file + "." + std::to_string(method);
      // The order matters: the load before has brought the saved state back, so the file is
      // written from it, and only then is the manikin changed. Changing first would store the
      // wrong values.
      kind.write(form, method);
      kind.change(3);
      kind.load(form);
      EXPECT_EQ(kind.values(), saved);
    }
  }
}

// The record of the complete state (a cheap stand-in for comparing saved
// states) changes with every kind of data set, and a record as at the
// start is the start's complete file.
TEST_F(ManikinDataSetsTest, TheCompleteRecordChangesWithEveryKind) {
  auto file = [&] {
    std::string text;
    ModelFile(text, ModelFile::StringIO).save(*man_, ModelFile::Plain);
    return text;
  };
  auto record = [&] { return NSModelFoundation::ModelRecord::of(*man_); };
  // Both texts are taken before anything is changed. The file is written first, so the scopes
  // which that first save leaves are there when scopes_ is set again below.
  const std::string start_file = file(), start_record = record();
  // The first save of a whole manikin in the process leaves scopes of its
  // own for good; the loads below are to leave none.
  scopes_ = SaveRestoreRegistry::getInstance().scopeCount();
  // Two records of an unchanged manikin must be equal, or the differences found below would prove
  // nothing.
  EXPECT_EQ(record(), start_record);
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    std::string own;
    // The image keeps this kind's values from before the change, so that loading it undoes the
    // change before the next kind has its turn.
    kind.save_memory(own);
    const std::string values = kind.values();
    kind.change(0);
    ASSERT_NE(kind.values(), values);
    EXPECT_NE(record(), start_record);
    kind.load_memory(own);
    // As the first kind, the posture is changed and restored while all else is still as at the
    // start, so here the record must match the start again. The complete file is then compared
    // too, to show that equal records go with equal files.
    if (kind.name == "posture") {
      ASSERT_EQ(record(), start_record);
      EXPECT_EQ(file(), start_file);
    }
  }
}

TEST_F(ManikinDataSetsTest, ADamagedImageRaisesTheFileErrorAndChangesNothing) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    std::string image;
    kind.save_memory(image);
    // Changing after the image is taken makes the manikin differ from it, so even a partly applied
    // image would show in the values.
    kind.change(1);
    const std::string before = kind.values();
    // Four kinds of damage: nothing at all, the first half of a good image, a lone opening tag,
    // and ten bytes of rubbish. The length 10 counts two bytes, a space and the seven letters.
    for (const std::string& damaged :
         {std::string(), image.substr(0, image.size() / 2), std::string("<KORVELModelNode>"),
          std::string("\x1f\x8b garbage", 10)}) {
      EXPECT_NE(ErrorOf([&] { kind.load_memory(damaged); }), 0);
      EXPECT_EQ(kind.values(), before);
      // Checked after each failed load, not just in TearDown, so that a scope left behind is
      // reported with the kind that left it.
      EXPECT_EQ(SaveRestoreRegistry::getInstance().scopeCount(), scopes_);
    }
  }
}

TEST_F(ManikinDataSetsTest, SaveStatesFollowTheRecords) {
  using Get = void (Manikin::*)(std::string&, Manikin::SaveState&) const;
  auto state = [&](Get get) {
    // The name and state are preset to values that are not expected from a new manikin, so a
    // getter that fails to fill them in is noticed.
    std::string name = "stale";
    Manikin::SaveState s = Manikin::UNSAVED;
    (facade_.*get)(name, s);
    // The numbers compared below are 0 for a data set that matches its record, 1 for one that is
    // unsaved, and 2 for one made without a file.
    return std::make_pair(int(s), name);
  };
  using P = std::pair<int, std::string>;
  // A new manikin's records say "made without a file".
  EXPECT_EQ(state(&Manikin::getPostureFileName), P(2, ""));

  const std::string file = dir_.path() + "/posture.dat";
  facade_.savePosture(file);
  EXPECT_EQ(state(&Manikin::getPostureFileName), P(0, file));
  std::string image;
  // Saving to memory involves no file, so the record must go on naming the file saved before.
  facade_.saveMemoryPosture(image);
  EXPECT_EQ(state(&Manikin::getPostureFileName), P(0, file));
  interface_test::MovePosture(*man_);
  // Moving the manikin makes the posture differ from the file, so the state turns to 1 and the
  // name is dropped.
  EXPECT_EQ(state(&Manikin::getPostureFileName), P(1, ""));

  // What each text put into a record reads back as. "-" and "=" are marks that give state 2 and 0
  // with an empty name, an empty text gives state 1, and other text is taken as a file name with
  // state 0.
  const struct {
    const char* text;
    P expected;
  } texts[] = {{"-", {2, ""}}, {"=", {0, ""}}, {"", {1, ""}}, {"/some/file", {0, "/some/file"}}};
  for (const auto& t : texts) {
    facade_.setBodyMeasureFileName(t.text);
    EXPECT_EQ(state(&Manikin::getBodyMeasureFileName), t.expected) << t.text;
    facade_.setPostureFileName(t.text);
    EXPECT_EQ(state(&Manikin::getPostureFileName), t.expected) << t.text;
    facade_.setPostureLimitsFileName(t.text);
    EXPECT_EQ(state(&Manikin::getPostureLimitsFileName), t.expected) << t.text;
    facade_.setNamesAndBPActivityFileName(t.text);
    EXPECT_EQ(state(&Manikin::getNamesAndBPActivityFileName), t.expected) << t.text;
  }

  const std::string limits = dir_.path() + "/limits.dat";
  facade_.savePostureLimits(limits);
  EXPECT_EQ(state(&Manikin::getPostureLimitsFileName), P(0, limits));
  // A manikin made without the factory has no records.
  KorvelManikin bare("Bare", "Man");
  const Manikin bare_facade(&bare, false);
  std::string text, name;
  Manikin::SaveState s = Manikin::SAVED;
  EXPECT_EQ(ErrorOf([&] { bare_facade.getPostureLimitsFileName(name, s); }, &text), 90070);
  EXPECT_EQ(text, "Manikin has no filename attribute");

  // Names merged into a manikin that has names of its own: no file name.
  const std::string names = dir_.path() + "/names.dat";
  facade_.saveNamesAndBPActivity(names);
  EXPECT_EQ(state(&Manikin::getNamesAndBPActivityFileName), P(0, names));
  // This name is not in the file, so after the merge the manikin holds more than the file does and
  // the record can no longer name it.
  facade_.setUserdefName("InnerModel.GHUR", "Mine");
  EXPECT_TRUE(facade_.loadNamesAndBPActivity(names, true, false));
  EXPECT_EQ(state(&Manikin::getNamesAndBPActivityFileName), P(1, ""));
}

TEST_F(ManikinDataSetsTest, PostureFilterTakesOnlyOrAllButTheNamedDOFs) {
  const std::string file = dir_.path() + "/posture.dat";
  const std::string saved = ValuesOf<Posture>(*man_);
  facade_.savePosture(file);
  // Both names must be posture DOFs that Shift really moves, since the count of 2 at the end of
  // the loop depends on it.
  const std::set<std::string> two = {"GHUL-x", "GHUL-y"};
  const auto reference = Posture(*man_, false).getValuesByName();
  for (bool include : {true, false}) {
    SCOPED_TRACE(include);
    Shift(*man_, DegreeOfFreedom::kPosture, 0.05);
    const auto shifted = Posture(*man_, false).getValuesByName();
    facade_.loadPosture(file, two, include);
    const auto now = Posture(*man_, false).getValuesByName();
    int restored = 0, kept = 0;
    for (const auto& [name, value] : now) {
      // Counts only DOFs whose value tells the two postures apart: kept ones still have the
      // shifted value, restored ones have the value from the file.
      if (value == shifted.at(name) && value != reference.at(name)) ++kept;
      if (value == reference.at(name) && value != shifted.at(name)) ++restored;
      const bool named = two.count(name) != 0;
      if (shifted.at(name) == reference.at(name)) continue;  // not told apart
      // A DOF comes from the file when being named agrees with the mode: named with include =
      // true, or not named with include = false. In the other two cases it keeps its shifted
      // value.
      EXPECT_EQ(value, named == include ? reference.at(name) : shifted.at(name)) << name;
    }
    // With include = true exactly the two named DOFs are restored, otherwise exactly those two are
    // kept. This also shows that neither was passed over by the continue above.
    EXPECT_EQ(include ? restored : kept, 2);
    // Loading without a filter brings back the saved posture, so the second mode starts from the
    // same state as the first.
    facade_.loadPosture(file, {}, false);
    EXPECT_EQ(ValuesOf<Posture>(*man_), saved);
  }
}

TEST_F(ManikinDataSetsTest, BodyMeasuresOfAnotherGenderOrWithoutTypologyAreRefused) {
  Manikin woman = KorvelFactory::getInstance()->createManikin("Eve", "Woman");
  // Needed to reach the gender check: a data set without typology information is refused with
  // 90074 instead.
  AddTypologyInfo(*woman.getObject());
  const std::string file = dir_.path() + "/woman.dat";
  woman.saveBodyMeasure(file);
  std::string image;
  woman.saveMemoryBodyMeasure(image);
  woman.destroy();
  const std::string before = ValuesOf<BodyDimensions>(*man_);
  std::string text;
  EXPECT_EQ(ErrorOf([&] { facade_.loadBodyMeasure(file); }, &text), 90073);
  EXPECT_EQ(text, "Gender from manikin and in file differ");
  EXPECT_EQ(ErrorOf([&] { facade_.loadMemoryBodyMeasure(image); }), 90073);
  EXPECT_EQ(ValuesOf<BodyDimensions>(*man_), before);

  // A data set without typology information: one of a manikin made
  // without the factory.
  KorvelManikin bare("Bare", "Man");
  // Makes sure the data set written next really lacks the information. The gender is the same as
  // that of the loading manikin, so only the missing information can be the cause of the error.
  ASSERT_EQ(bare.getAttrList().findAttribute("TypologyInfo"), nullptr);
  const std::string stripped = dir_.path() + "/bare.dat";
  Manikin(&bare, false).saveBodyMeasure(stripped);
  EXPECT_EQ(ErrorOf([&] { facade_.loadBodyMeasure(stripped); }, &text), 90074);
  EXPECT_EQ(text, "Body dimension data set is missing its typology info");
  EXPECT_EQ(ValuesOf<BodyDimensions>(*man_), before);
}

}  // namespace KORVEL_UNITY_ID
