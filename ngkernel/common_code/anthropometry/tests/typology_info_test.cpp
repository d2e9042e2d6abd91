/*
 * Checks that a typology record survives a round trip through model file text, and that a change
 * of the manikin's anthropometry resets it. One filled record is the reference for both: it is
 * saved to a string, read back and compared getter by getter, or registered with a sender and then
 * notified. The text and the notifications stay in memory, while the save test also sets up a
 * kernel installation first.
 */
#include "ngkernel/common_code/anthropometry/typology_info.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/attribute/change_sender.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/model_error.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ErrorOf;
using korvel_test::KernelInstallation;
using NSKorvel::Typology;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::ChangeId;
using NSModelFoundation::ModelFile;
using Info = Typology::TypologyInfo;

class Sender : public NSModelFoundation::ChangeSender {
 public:
  // Forwards to the inherited sendMsg, so a test decides when a change goes out.
  void send(const ChangeId& id) const { sendMsg(id); }
};

Info Filled() {
  Info info;
  info.setGender("Woman");
  info.setNation("Corea");
  info.setAgeGroup("18-70");
  info.setAccelerationYear(2012);
  // The three measures differ, so two values swapped on saving or reading would show; -1.0 is also
  // what a default record holds.
  info.setType("-23", 1650.5, -1.0, 871.25);
  return info;
}

// Compares doubles exactly: 1650.5 and 871.25 have exact binary forms, so the text must give them
// back unchanged.
void ExpectSame(const Info& a, const Info& b) {
  EXPECT_EQ(a.getGender(), b.getGender());
  EXPECT_EQ(a.getNation(), b.getNation());
  EXPECT_EQ(a.getAgeGroup(), b.getAgeGroup());
  EXPECT_EQ(a.getAccelerationYear(), b.getAccelerationYear());
  EXPECT_EQ(a.getType(), b.getType());
  EXPECT_EQ(a.getBodyHeight(), b.getBodyHeight());
  EXPECT_EQ(a.getWaistCircumference(), b.getWaistCircumference());
  EXPECT_EQ(a.getSittingHeight(), b.getSittingHeight());
}

TEST(TypologyInfo, DefaultHasNoYearAndNoValues) {
  Info info;
  EXPECT_EQ(info.getType(), "");
  EXPECT_EQ(info.getAccelerationYear(), 0);
  EXPECT_EQ(info.getBodyHeight(), -1.0);
  EXPECT_EQ(info.getWaistCircumference(), -1.0);
  EXPECT_EQ(info.getSittingHeight(), -1.0);
  EXPECT_EQ(info.getClassNameForObject(), "Typology::TypologyInfo");
}

TEST(TypologyInfo, SaveAndRestoreKeepEachValueInItsPlace) {
  KernelInstallation installation;
  const Info info = Filled();
  std::string content;
  ModelFile(content, ModelFile::StringIO).save(info, ModelFile::Plain);
  // Written in the order BodyHeight, SittingHeight, WaistCircumference.
  EXPECT_LT(content.find("SittingHeight"), content.find("WaistCircumference")) << content;
  std::unique_ptr<NSModelFoundation::Storable> read(
      ModelFile(content, ModelFile::StringIO).create(nullptr));
  auto* restored = dynamic_cast<Info*>(read.get());
  ASSERT_NE(restored, nullptr);
  ExpectSame(*restored, info);

  // A missing attribute fails in the reader, after the ones before it.
  std::string cut = content;
  // The erased length fits only a waist circumference written as -1, so this depends on the value
  // set in Filled().
  cut.erase(cut.find(" WaistCircumference="), std::string(" WaistCircumference=\"-1\"").size());
  Info partly;
  ModelFile file(cut, ModelFile::StringIO);
  EXPECT_EQ(ErrorOf([&] { partly.restore(file.getTopNode()); }), 33);
  EXPECT_EQ(partly.getBodyHeight(), 1650.5);
  // The text still holds 871.25 here, but reading stops at the missing waist circumference, so the
  // default stays: the reading order differs from the written one.
  EXPECT_EQ(partly.getSittingHeight(), -1.0);
}

TEST(TypologyInfo, AnthropometryChangeInvalidatesOnceAndOnlyTheRegisteredCopy) {
  ChangeId other("Something else has changed");
  Sender sender;
  Info info = Filled();
  info.addAsListener(sender, BasicManikin::kAnthropometryChanged);
  info.addAsListener(sender, other);
  // Cloned after both registrations, so the later comparison proves that cloning does not carry
  // them over.
  std::unique_ptr<Info> copy(info.clone());

  sender.send(other);  // watched, but not the anthropometry
  EXPECT_EQ(info.getType(), "-23");

  sender.send(BasicManikin::kAnthropometryChanged);
  EXPECT_EQ(info.getType(), "---");
  EXPECT_EQ(info.getBodyHeight(), -1.0);
  EXPECT_EQ(info.getWaistCircumference(), -1.0);
  EXPECT_EQ(info.getSittingHeight(), -1.0);
  EXPECT_EQ(info.getNation(), "Corea");
  EXPECT_EQ(info.getAccelerationYear(), 2012);
  // The registration for the other change is gone too, although that change did not reset the
  // record.
  EXPECT_TRUE(info.getSenders().empty());
  ExpectSame(*copy, Filled());  // the copy was never registered

  // A second change no longer reaches it.
  info.setType("322", 1.0, 2.0, 3.0);
  sender.send(BasicManikin::kAnthropometryChanged);
  // A record still listening would be back at "---".
  EXPECT_EQ(info.getType(), "322");
}

}  // namespace KORVEL_UNITY_ID
