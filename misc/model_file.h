// A model file or any XML document on disk, read in whichever storage form
// it has (enciphered and compressed, enciphered, compressed, plain): the
// kernel's model file with this library's nodes, its errors as
// XMLInputOutputException (see xml_kernel_errors.h for the codes), and the
// saving of a document changed through the node setters.
#ifndef KORVEL_MISC_MODEL_FILE_H
#define KORVEL_MISC_MODEL_FILE_H

#include <string>

#include "misc/i_model_node.h"
#include "misc/storable.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"

namespace NS_XMLInputOutput {

class ModelFile {
 public:
  enum StoreMethod { Plain = 0, Zipped = 1, Coded = 2, Automatic = 3, CodedZipped = 4 };

  // Remembers the name; reads nothing yet.
  explicit ModelFile(const std::string& file_name) : file_(file_name) {}

  // Reads the document on first use.  data_node false: its root element;
  // true: the data element beside the version element (code 13 when either
  // is missing).
  IModelNode getTopNode(bool data_node);

  // Writes the storable as a model file under the file's name.
  void save(const Storable& storable, StoreMethod method);
  // Writes the document read (with every change made through the nodes)
  // under `path`; `flag`: a plain file is indented.  Code 0 "nothing read"
  // when nothing was read yet.
  void save(const std::string& path, StoreMethod method, bool flag);
  // Reads the document if needed (the form is always detected; `method` is
  // not used) and lets the storable restore itself from its data element.
  void restore(Storable& storable, StoreMethod method) const;

  NSModelFoundation::ModelFile& getKernelFile() { return file_; }

 private:
  mutable NSModelFoundation::ModelFile file_;
};

}  // namespace NS_XMLInputOutput

#endif  // KORVEL_MISC_MODEL_FILE_H
