// Shoes through the flat interface, on a private copy of the shoe
// definitions with a second model and one that cannot be built.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using korvel_test::SourceDir;
using korvel_test::TempDir;
using NSKorvel::NSInterface::Manikin;

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class KvsShoesTest : public ::testing::Test {
 protected:
  KvsShoesTest() {
    korvel_test::StandardBodyInstallation::reset();
    EXPECT_EQ(KVS_Init(), KVSERR_OK);
    EXPECT_EQ(korvel_test::CreateTypologyManikin("shod", &id_), KVSERR_OK);
  }
  ~KvsShoesTest() override {
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    korvel_test::StandardBodyInstallation::reset();
  }

  // The shipped shoes, plus "Second" (the standard shoe under another
  // name) and "Broken" (listed, but without its right shoe).
  static std::string MakeShoes(const TempDir& dir) {
    const std::string shoes = SourceDir() + "/runtime/data/shoes";
    std::filesystem::create_directory(dir.path() + "/shoes");
    for (const auto& entry : std::filesystem::directory_iterator(shoes)) {
      std::filesystem::copy(entry.path(),
                            dir.path() + "/shoes/" + entry.path().filename().string());
    }
    dir.write("shoes/ManShoeModels", "Standard Second Broken\n");
    for (const char* side : {"Left", "Right"}) {
      const std::string text = TempDir::read(shoes + "/ManStandard" + side + ".def");
      dir.write(std::string("shoes/ManSecond") + side + ".def",
                Replace(text, "Standard", "Second"));
    }
    dir.write("shoes/ManBrokenLeft.def",
              Replace(TempDir::read(shoes + "/ManStandardLeft.def"), "Standard", "Broken"));
    std::ifstream in(SourceDir() + "/runtime/korvelng.ini");
    std::ostringstream ini;
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("SHOE_DEFINITION", 0) == 0)
        line = "SHOE_DEFINITION \"" + dir.path() + "/shoes\"";
      ini << line << "\n";
    }
    return dir.write("korvelng.ini", ini.str());
  }

  std::string Worn() {
    return KvsInterf::getInstance().getKvsManikin(id_).getManikin().getShoeModel();
  }
  // A degree of freedom that the shoes adjust, read through the facade.
  double Posture() {
    Manikin m = KvsInterf::getInstance().getKvsManikin(id_).getManikin();
    std::vector<NSKorvel::NSInterface::IJoint> joints;
    m.getListOfJoints({}, joints);
    double sum = 0;
    for (auto& j : joints) {
      for (int k = 0; k < j.getNumDOFs(); ++k) sum += j.getCurrentValue(k) * (k + 1);
    }
    return sum;
  }

  TempDir dir_;
  korvel_test::KernelInstallation installation_{MakeShoes(dir_)};
  long id_ = -1;
};

TEST_F(KvsShoesTest, AttachReplaceAndRemove) {
  ASSERT_GT(id_, 0);
  const double barefoot = Posture();
  EXPECT_EQ(KVS_RemoveShoes(id_), KVSERR_OK);  // none worn
  EXPECT_EQ(KVS_AttachShoes(id_, ""), KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(KVS_AttachShoes(id_, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_AttachShoes(id_, "Standard"), KVSERR_OK);
  EXPECT_EQ(Worn(), "Standard");
  const double shod = Posture();
  EXPECT_EQ(KVS_AttachShoes(id_, "Standard"), KVSERR_OK);  // the same: nothing happens
  EXPECT_DOUBLE_EQ(Posture(), shod);
  // B over A takes A off (with its offsets) first.
  EXPECT_EQ(KVS_AttachShoes(id_, "Second"), KVSERR_OK);
  EXPECT_EQ(Worn(), "Second");
  EXPECT_NEAR(Posture(), shod, 1e-9);
  // A point of the worn shoes is known by its identifier until the shoes
  // come off; then the identifier names nothing (and is not followed).
  KvsMan& man = KvsInterf::getInstance().getKvsManikin(id_);
  Manikin m = man.getManikin();
  std::vector<NSKorvel::NSInterface::IBodyPoint> points;
  m.getListOfSkeletonPoints({"SecondLeftShoe"}, points);
  ASSERT_FALSE(points.empty());
  const long shoe_point = KvsId::getId(points.back());
  EXPECT_TRUE(KvsId::getBodyPoint(man, shoe_point).isValid());
  EXPECT_EQ(KVS_RemoveShoes(id_), KVSERR_OK);
  EXPECT_EQ(Worn(), "");
  EXPECT_NEAR(Posture(), barefoot, 1e-9);
  EXPECT_FALSE(KvsId::getBodyPoint(man, shoe_point).isValid());
  long out = 0;
  EXPECT_EQ(KVS_MapManId(id_, MPM_SKINPOINT, shoe_point, MPM_BODYPOINT, &out),
            KVSERR_INVALID_SKINPOINT);
  EXPECT_EQ(KVS_AttachShoes(id_ + 7, "Standard"), KVSERR_NO_ACTIVE_MANIKIN);
}

TEST_F(KvsShoesTest, FailuresKeepTheShoesWorn) {
  ASSERT_EQ(KVS_AttachShoes(id_, "Standard"), KVSERR_OK);
  const double shod = Posture();
  // A model the gender does not list: refused before anything changes.
  EXPECT_EQ(KVS_AttachShoes(id_, "Clogs"), KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(Worn(), "Standard");
  EXPECT_DOUBLE_EQ(Posture(), shod);
  // A listed model that cannot be built: its error, and the old shoes on.
  EXPECT_NE(KVS_AttachShoes(id_, "Broken"), KVSERR_OK);
  EXPECT_EQ(Worn(), "Standard");
  EXPECT_NEAR(Posture(), shod, 1e-9);
}

TEST_F(KvsShoesTest, ModelsOfAGender) {
  tNameList models{};
  ASSERT_EQ(KVS_GetShoeModels(GENDER_MAN, &models), KVSERR_OK);
  ASSERT_EQ(models.count, 3);
  EXPECT_STREQ(models.names[0], "Standard");
  EXPECT_STREQ(models.names[1], "Second");
  tListObject object{};
  object.names = models;
  EXPECT_EQ(DestroyListObjectCont(&object, LT_NAMES), 0);
  models = tNameList{4, reinterpret_cast<char**>(8)};
  EXPECT_EQ(KVS_GetShoeModels(20570, &models), KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(models.count, 0);
  EXPECT_EQ(models.names, nullptr);
  EXPECT_EQ(KVS_GetShoeModels(GENDER_WOMAN, nullptr), KVSERR_NULL_POINTER);
  // A gender the kernel knows without models: none, and no failure.
  dir_.write("shoes/WomanShoeModels", "");
  korvel_test::StandardBodyInstallation::reset();
  ASSERT_EQ(KVS_GetShoeModels(GENDER_WOMAN, &models), KVSERR_OK);
  EXPECT_EQ(models.count, 0);
  EXPECT_EQ(models.names, nullptr);
}

}  // namespace KORVEL_UNITY_ID
