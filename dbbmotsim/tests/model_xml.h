// Test helper: an XML element of the motion model parsed from text, read
// through the model-file layer as the motion database reader does.
#ifndef KORVEL_DBBMOTSIM_TESTS_MODEL_XML_H
#define KORVEL_DBBMOTSIM_TESTS_MODEL_XML_H

#include <memory>
#include <string>

#include "misc/i_model_node.h"
#include "misc/model_file.h"
#include "testsupport/scoped_env.h"

namespace motion_test {

class ModelXml {
 public:
  explicit ModelXml(const std::string& element)
      : file_(std::make_unique<NS_XMLInputOutput::ModelFile>(
            dir_.write("element.xml", "<?xml version=\"1.0\"?>\n" + element))) {}
  // The document's root element.
  NS_XMLInputOutput::IModelNode node() { return file_->getTopNode(false); }

 private:
  korvel_test::TempDir dir_;
  std::unique_ptr<NS_XMLInputOutput::ModelFile> file_;
};

}  // namespace motion_test

#endif  // KORVEL_DBBMOTSIM_TESTS_MODEL_XML_H
