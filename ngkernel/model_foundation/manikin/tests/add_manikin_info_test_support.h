// Test doubles for additional manikin information: a stored kind of
// information (a note that counts the watched changes it received) and a
// change sender whose registrations a test can inspect.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_TESTS_ADD_MANIKIN_INFO_TEST_SUPPORT_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_TESTS_ADD_MANIKIN_INFO_TEST_SUPPORT_H

#include <string>
#include <typeinfo>

#include "ngkernel/model_foundation/base_mechanisms/attribute/change_sender.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"

namespace NSModelFoundation {
namespace manikin_testing {

// Stored information with a text; counts the watched changes it received.
class NoteInfo : public AddManikinInfo {
 public:
  explicit NoteInfo(const std::string& text) : text_(text) {}
  NoteInfo(const IModelNode& node, const std::string& /*prefix*/) { restore(node); }
  NoteInfo(const NoteInfo& other) : AddManikinInfo(other), text_(other.text_) {}

  static Storable* create(const IModelNode& node, const std::string& prefix) {
    return new NoteInfo(node, prefix);
  }
  NoteInfo* clone() const override { return new NoteInfo(*this); }
  void save(OModelNode& node, OModelNode::SaveType type, bool) const override {
    node.createChild("NoteInfo", type).setAttribute("Text", text_);
  }
  void restore(const IModelNode& node) override { text_ = node.getStringAttribute("Text"); }

  const std::string& text() const { return text_; }
  int invalidations() const { return invalidations_; }

 private:
  void invalidate(const ChangeSender&, const Change&) override { ++invalidations_; }

  std::string text_;
  int invalidations_ = 0;
};

inline const RegisterStorable kRegisterNoteInfo("NoteInfo", &NoteInfo::create, typeid(NoteInfo));

// A sender that tests can drive and inspect.
class TestSender : public ChangeSender {
 public:
  using ChangeSender::isRegistered;
  void send(const Change& change) const { sendMsg(change); }
};

}  // namespace manikin_testing
}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_TESTS_ADD_MANIKIN_INFO_TEST_SUPPORT_H
