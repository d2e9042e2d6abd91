// Test helper: a small storable class with a named base part, typed
// attributes and held objects of its own class, for the tests, benchmarks
// and fuzz targets of model files.  Header only (links the kernel library).
#ifndef KORVEL_TESTSUPPORT_TEST_STORABLE_H
#define KORVEL_TESTSUPPORT_TEST_STORABLE_H

#include <memory>
#include <string>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"

namespace korvel_test {

class TestStorable : public NSModelFoundation::Storable {
 public:
  using IModelNode = NSModelFoundation::IModelNode;
  using OModelNode = NSModelFoundation::OModelNode;

  TestStorable(const std::string& name, int count, double value, std::string text)
      : Storable(name, ""), count(count), value(value), text(std::move(text)) {}

  // Element "<type>TestStorable" with Count, Value and Text, the name in a
  // base part "BNamed", held objects as "MTestStorable".
  TestStorable(const IModelNode& node, const std::string& prefix)
      : Storable(node.getBaseClassNode("Named").getStringAttribute("Name"), prefix),
        count(node.getIntAttribute("Count")),
        value(node.getDoubleAttribute("Value")),
        text(node.getStringAttribute("Text")) {
    for (const IModelNode& child : node.getMemberNodes("TestStorable"))
      children.push_back(std::make_unique<TestStorable>(child, prefix));
  }

  static Storable* create(const IModelNode& node, const std::string& prefix) {
    return new TestStorable(node, prefix);
  }

  // Registers the class once.
  static void registerClass() {
    static const NSModelFoundation::RegisterStorable registration("TestStorable", &create,
                                                                  typeid(TestStorable));
  }

  void save(OModelNode& node, OModelNode::SaveType type, bool qualified) const override {
    OModelNode element = node.createChild("TestStorable", type);
    element.setAttribute("Count", count);
    element.setAttribute("Value", value);
    element.setAttribute("Text", text);
    std::string name = getName();
    if (!qualified && name.find('.') != std::string::npos) name = name.substr(name.find('.') + 1);
    element.createChild("Named", OModelNode::BaseClass).setAttribute("Name", name);
    for (const auto& child : children) child->save(element, OModelNode::Member, qualified);
  }
  void restore(const IModelNode&) override {}
  std::string getClassNameForObject() const override { return "TestStorable"; }

  bool equals(const TestStorable& other) const {
    if (getName() != other.getName() || count != other.count || value != other.value ||
        text != other.text || children.size() != other.children.size())
      return false;
    for (std::size_t i = 0; i < children.size(); ++i)
      if (!children[i]->equals(*other.children[i])) return false;
    return true;
  }

  int count;
  double value;
  std::string text;
  std::vector<std::unique_ptr<TestStorable>> children;
};

}  // namespace korvel_test

#endif  // KORVEL_TESTSUPPORT_TEST_STORABLE_H
