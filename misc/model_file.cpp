/*
 * Forwards reading and writing to the kernel's model file object, with each kernel call made
 * inside KORVEL_XML_CALL, and maps kernel error numbers to this library's codes.
 */
#include "misc/model_file.h"

#include "misc/xml_kernel_errors.h"

namespace NS_XMLInputOutput {

namespace {
NSModelFoundation::ModelFile::StoreMethod kernelMethod(ModelFile::StoreMethod method) {
  // The cast keeps the number, so both enums must give a storage form the same value.
  return static_cast<NSModelFoundation::ModelFile::StoreMethod>(method);
}
}  // namespace

namespace xml_detail {

int codeOfKernelError(long kernel_error) {
  switch (kernel_error) {
    case 33:
      return 1;
    case 14:
      return 2;
    case 2:   // the file does not open
    case 10:  // (as the automatic detection reports it)
      return 12;
    case 8:
      return 14;
    case 22:
      return 24;
    case 6:
      return 13;
    case 24:
      return 17;
    // An unlisted kernel error becomes 0, so its number is lost here.
    default:
      return 0;
  }
}

}  // namespace xml_detail

IModelNode ModelFile::getTopNode(bool data_node) {
  return IModelNode(KORVEL_XML_CALL(data_node ? file_.getTopNode() : file_.getRootNode()));
}

void ModelFile::save(const Storable& storable, StoreMethod method) {
  KORVEL_XML_CALL(file_.save(storable, kernelMethod(method)));
}

void ModelFile::save(const std::string& path, StoreMethod method, bool flag) {
  KORVEL_XML_CALL(file_.saveDocument(path, kernelMethod(method), flag));
}

// Can be const because file_ is mutable: getTopNode may load the document.
void ModelFile::restore(Storable& storable, StoreMethod) const {
  KORVEL_XML_CALL(storable.restore(file_.getTopNode()));
}

}  // namespace NS_XMLInputOutput
