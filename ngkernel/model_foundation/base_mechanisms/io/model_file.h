// One persistent object, with everything it holds, as an XML model file on
// disk or in a string.  Storage forms: plain XML, zlib-compressed,
// enciphered, or compressed and then enciphered; on reading the form is
// detected by trying them in turn.  "xi:include" elements (in files on
// disk) pull in the top objects of other model files.
//
// Layout: root "KORVELModelNode" without XML declaration, its first child
// "VersionInfoNode" (VERSION, REVISION, PATCHLVL, written "0"), then the
// object's element "B<class name>".  Plain files on disk are indented.
//
// Errors are ModelBaseException: 2 file does not open, 6 no root, object or
// version node, 8 XML errors, 10 no document could be read, 22 no storage
// form fits, 24 writing failed, 32 an included file does not open, 51 the
// object cannot be created or a wrong use, 53 a compressed form inflates
// past its bound (see zip_file_input_stream.h; the text says which).
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_MODEL_FILE_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_MODEL_FILE_H

#include <memory>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/i_model_node.h"
#include "ngkernel/model_foundation/base_mechanisms/io/i_model_version_info.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
XERCES_CPP_NAMESPACE_END

namespace NSModelFoundation {

class ModelFile {
 public:
  // int, so that a value outside the list is refused rather than undefined.
  enum StoreMethod : int { Plain = 0, Zipped = 1, Coded = 2, Automatic = 3, CodedZipped = 4 };
  // Selects the in-memory form of construction.
  enum StringIOFlag { StringIO = 0 };
  // The form of memory images, which stay inside the process (saved
  // states, undo steps): compressed, not enciphered, so that keeping a
  // state needs no installation secret.  Files take Automatic.
  static constexpr StoreMethod InProcessImage = Zipped;

  // Initialises Xerces-C while the library loads and ends it at unload.
  class XercesInitializer {
   public:
    XercesInitializer();
    ~XercesInitializer();
  };

  // Selects the shared reading of a file on disk (see below).
  enum SharedReadFlag { SharedRead = 0 };

  // A model file on disk; nothing is read yet.
  explicit ModelFile(const std::string& file_name);
  // A model file on disk whose reader never changes the document it reads
  // (also not through a const_cast of its elements).  The parsed document
  // may come from the process's document cache, and goes back to it when
  // the model file is done, for the next shared reader of the unchanged
  // file (and of its unchanged includes).  No two model files hold the same
  // document at a time.
  ModelFile(const std::string& file_name, SharedReadFlag flag);
  // A model file in `content` (read from it, written into it); the string
  // must outlive the model file.
  ModelFile(std::string& content, StringIOFlag flag);
  ~ModelFile();
  ModelFile(const ModelFile&) = delete;
  ModelFile& operator=(const ModelFile&) = delete;

  // Writes `object` in the storage form `method` (Automatic writes
  // CodedZipped).  A file on disk is written to a temporary file beside it
  // and renamed into place, so a failure leaves the previous file intact.
  // Errors of the object's own save pass unchanged; every other failure is
  // error 24.
  void save(const Storable& object, StoreMethod method);

  // The stored object, created through the save/restore registry inside a
  // creation with `context` (may be null); the caller owns it, and it owns
  // the objects created for its members.  Delete only the returned object:
  // its members are in the creation's scope too, but deleting them one by
  // one (for example everything findEntity finds there) deletes them twice.
  Storable* create(const Storable* context);

  // The object element, after reading the version node.
  IModelNode getTopNode();
  // The document's root element, read on first use; no version node is
  // needed (documents other than model files are read the same way).
  IModelNode getRootNode();
  // Writes the document read so far, with the changes made to its elements
  // meanwhile, under `path` in the form `method`, beside the target and
  // renamed into place; `indent`: a plain file is indented.  Error 51
  // "nothing read" when no document was read, else as save.
  void saveDocument(const std::string& path, StoreMethod method, bool indent);
  const IModelVersionInfo* getVersionInfo();

 private:
  xercesc::DOMElement* getTopElement(bool read_version);
  void getDocumentFromFile(StoreMethod method);
  void readAutomatic();
  void handleIncludedFiles(xercesc::DOMDocument* document);
  std::string makeAbsPath(const std::string& href) const;
  static std::string getDirFromPath(const std::string& path);
  void releaseDocument();
  void writeElement(const xercesc::DOMElement& root, StoreMethod method, bool indent,
                    const std::string& path, bool to_memory);
  static void writeFileInPlace(const std::string& path, const char* data, std::size_t size);

  std::string file_name_;
  std::string dir_;
  std::string* content_ = nullptr;
  bool memory_mode_ = false;
  xercesc::DOMDocument* document_ = nullptr;
  std::unique_ptr<IModelVersionInfo> version_info_;
  std::string inflate_limit_text_;  // why a compressed form was refused
  // The files a shared reading read (null for other readings).
  struct SharedReading;
  std::unique_ptr<SharedReading> shared_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_MODEL_FILE_H
