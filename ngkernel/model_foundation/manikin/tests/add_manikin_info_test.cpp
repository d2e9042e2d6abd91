// Additional manikin information: registration and invalidation by watched
// changes, forgetting destroyed senders, copies, and the attributes that
// hold the information.
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/manikin/tests/add_manikin_info_test_support.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/model_error.h"

namespace NSModelFoundation {
namespace KORVEL_UNITY_ID {

using korvel_test::ErrorOf;
using manikin_testing::MakeManikin;
using manikin_testing::ManikinError;
using manikin_testing::NoteInfo;
using manikin_testing::TestSender;

// Turns the left knee, which the manikin reports as kPostureChanged. Tests that call it twice pass
// a new value each time, so the second call is a real change too.
void MovePosture(BasicManikin& manikin, double value) {
  manikin.findRef<DegreeOfFreedom>("KneeL-y").setCurrentValue(value);
}
// Changes a thigh value that the manikin does not report as kPostureChanged, so listeners to the
// posture alone stay untouched.
void MoveAnthropometry(BasicManikin& manikin, double value) {
  manikin.findRef<DegreeOfFreedom>("LThigh-sz").setCurrentValue(value);
}

TEST(AddStringInfoTest, FirstWatchedChangeEmptiesItAndEndsListening) {
  auto manikin = MakeManikin();
  AddStringInfo info("walk.pos");
  info.addAsListener(*manikin, BasicManikin::kPostureChanged);

  // The unwatched change has to come first: the posture change below ends the listening, and after
  // that an untouched string would prove nothing.
  MoveAnthropometry(*manikin, 1.5);
  EXPECT_EQ(info.getInfoString(), "walk.pos");

  MovePosture(*manikin, 0.3);
  EXPECT_EQ(info.getInfoString(), "");
  // The information takes back its own registration while the change is being handled, so a
  // sender's listeners may shrink during a send.
  EXPECT_TRUE(info.getSenders().empty());

  // A second change no longer reaches it.
  info.setInfoString("again");
  MovePosture(*manikin, 0.4);
  EXPECT_EQ(info.getInfoString(), "again");
}

TEST(AddStringInfoTest, CopyKeepsTheStringButListensToNothing) {
  auto manikin = MakeManikin();
  AddStringInfo info("walk.pos");
  info.addAsListener(*manikin, BasicManikin::kPostureChanged);
  // clone() hands over a raw pointer that the caller must delete.
  std::unique_ptr<AddStringInfo> copy(info.clone());
  EXPECT_EQ(copy->getInfoString(), "walk.pos");
  EXPECT_TRUE(copy->getSenders().empty());

  // The change empties only the original; the two share neither the string nor the registration.
  MovePosture(*manikin, 0.3);
  EXPECT_EQ(info.getInfoString(), "");
  EXPECT_EQ(copy->getInfoString(), "walk.pos");
}

TEST(AddManikinInfoTest, SenderDestroyedFirstIsForgotten) {
  // Held by pointer so that the sender can go before `info`. As plain locals in this order, `info`
  // would be destroyed first and the case would not arise.
  auto sender = std::make_unique<TestSender>();
  NoteInfo info("note");
  const ChangeId watched("watched");
  // This also registers for kObjectDestroyed, which is how the sender's end reaches the
  // information and takes the sender off its list.
  info.addAsListener(*sender, watched);
  sender->send(watched);
  EXPECT_EQ(info.invalidations(), 1);
  // The sender announces its destruction; the information must never call
  // it afterwards (AddressSanitizer checks the destructor of `info`).
  sender.reset();
  EXPECT_TRUE(info.getSenders().empty());
}

// The registration for kObjectDestroyed is shared by the watched changes of one sender. Here
// {first, second} shrinks to {second}, which keeps it, and then to nothing, which removes it
// together with the sender's entry.
TEST(AddManikinInfoTest, DestroyedRegistrationGoesWithTheLastWatchedChange) {
  TestSender sender;
  const ChangeId first("first"), second("second");
  NoteInfo info("note");
  info.addAsListener(sender, first);
  info.addAsListener(sender, second);
  info.addAsListener(sender, first);  // twice: still one registration

  info.removeAsListener(sender, first);
  // One removal is enough although `first` was added twice: registrations are a set and are not
  // counted.
  EXPECT_FALSE(sender.isRegistered(first));
  EXPECT_TRUE(sender.isRegistered(second));
  EXPECT_TRUE(sender.isRegistered(ChangeSender::kObjectDestroyed));

  info.removeAsListener(sender, second);
  EXPECT_FALSE(sender.isRegistered(second));
  EXPECT_FALSE(sender.isRegistered(ChangeSender::kObjectDestroyed));
  EXPECT_TRUE(info.getSenders().empty());

  // A sender without entry counts as one with nothing watched.
  info.removeAsListener(sender, first);
  // The call after the last removal must neither fail nor leave a new registration behind.
  EXPECT_FALSE(sender.hasListeners());
}

TEST(AddManikinInfoTest, DestructionTakesBackEveryRegistration) {
  TestSender a, b;
  const ChangeId watched("watched");
  {
    // The inner scope ends the information while both senders still live, so they can be asked
    // afterwards. A registration left behind would be a dangling pointer in the sender.
    NoteInfo info("note");
    info.addAsListener(a, watched);
    info.addAsListener(b, watched);
    EXPECT_EQ(info.getSenders(), (std::vector<const ChangeSender*>{&a, &b}));
  }
  EXPECT_FALSE(a.hasListeners());
  EXPECT_FALSE(b.hasListeners());
}

TEST(AddStringInfoTest, IsNeverStored) {
  korvel_test::KernelInstallation installation;
  AddStringInfo info("walk.pos");
  std::string xml;
  ModelFile file(xml, ModelFile::StringIO);
  // 20003 is code 3 of BasicManikinException plus its offset of 20000.
  EXPECT_EQ(ManikinError([&] { file.save(info, ModelFile::Plain); }).first, 20003);

  // A manikin holding string information saves without it.
  auto manikin = MakeManikin();
  manikin->getAttrList().addAttribute(
      new AddStringInfoAttr(kAttrPostureFileName, new AddStringInfo("walk.pos")), true);
  // This ordinary attribute is the control: finding "female" in the output shows that the
  // attribute list was written at all, without which the two searches that find nothing would mean
  // little.
  manikin->getAttrList().addAttribute(new StringAttr(kAttrGender, "female"), true);
  std::string saved;
  ModelFile(saved, ModelFile::StringIO).save(*manikin, ModelFile::Plain);
  EXPECT_EQ(saved.find("AddManikinInfo"), std::string::npos);
  EXPECT_EQ(saved.find("walk.pos"), std::string::npos);
  EXPECT_NE(saved.find("female"), std::string::npos);
}

TEST(AddManikinInfoAttrTest, PersistentInformationRoundTrips) {
  korvel_test::KernelInstallation installation;
  AttrList list;
  list.addAttribute(new AddManikinInfoAttr("Note", new NoteInfo("hello")), true);
  std::string xml;
  ModelFile(xml, ModelFile::StringIO).save(list, ModelFile::Plain);
  // The element is named after the attribute's class name, under which the registry finds the type
  // again on reading.
  EXPECT_NE(xml.find("Attribute-AddManikinInfo-Ptr-"), std::string::npos);

  ModelFile file(xml, ModelFile::StringIO);
  // The note comes back as a NoteInfo because kRegisterNoteInfo registers the class under the same
  // name that its save() writes. The caller owns the result; the casts below only look into it.
  std::unique_ptr<Storable> read(file.create(nullptr));
  auto* restored = dynamic_cast<AttrList*>(read.get());
  ASSERT_NE(restored, nullptr);
  auto* attribute = dynamic_cast<AddManikinInfoAttr*>(restored->findAttribute("Note"));
  ASSERT_NE(attribute, nullptr);
  auto* note = dynamic_cast<NoteInfo*>(attribute->get());
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->text(), "hello");
}

TEST(AddManikinInfoAttrTest, MemberOfAnotherClassIsRefused) {
  korvel_test::KernelInstallation installation;
  // The attribute's one member is an attribute list, no information.
  std::string xml =
      "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
      "<BAttribute-AddManikinInfo-Ptr-><BBaseAttr Name=\"Note\"/><MAttrList/>"
      "</BAttribute-AddManikinInfo-Ptr-></KORVELModelNode>";
  ModelFile file(xml, ModelFile::StringIO);
  const IModelNode top = file.getTopNode();
  // The `delete` matters only if create() does return an object, which would otherwise leak.
  EXPECT_EQ(ErrorOf([&] { delete AddManikinInfoAttr::create(top, ""); }), 57);
  // Through the model file the failure is the file's own error.
  EXPECT_EQ(ErrorOf([&] { delete file.create(nullptr); }), 51);
}

TEST(AddManikinInfoAttrTest, BaseRegistrationHoldsTheSharedName) {
  const std::type_info* type =
      SaveRestoreRegistry::getInstance().getRegisteredType(AddStringInfoAttr::getClassName());
  ASSERT_NE(type, nullptr);
  // Both attribute classes answer to one name, and the registry holds the base class for it, so an
  // element of that name is read as AddManikinInfoAttr. String attributes do not need an entry of
  // their own since they are never written.
  EXPECT_TRUE(*type == typeid(AddManikinInfoAttr));
  EXPECT_EQ(AddStringInfoAttr::getClassName(), "Attribute-AddManikinInfo-Ptr-");

  // String information attributes are copies of their value and never
  // persistent.
  AddStringInfoAttr attribute(kAttrPostureFileName, new AddStringInfo("a.pos"));
  std::unique_ptr<BaseAttr> copy(attribute.clone());
  auto* typed = dynamic_cast<AddStringInfoAttr*>(copy.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_FALSE(typed->isPersistent());
  EXPECT_EQ(typed->get()->getInfoString(), "a.pos");
  // The copy holds its own information object, so emptying one leaves the text of the other.
  EXPECT_NE(typed->get(), attribute.get());
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSModelFoundation
