#include "misc/sight/patch_xml.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_set>

#include <sys/stat.h>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/util/XMLString.hpp>

XERCES_CPP_NAMESPACE_USE

namespace {

// Entity references a document may expand in all (the parser counts every
// expansion, nested ones included).
constexpr XMLSize_t kEntityExpansionLimit = 10000;

struct XercesPlatform {
  XercesPlatform() { XMLPlatformUtils::Initialize(); }
  ~XercesPlatform() { XMLPlatformUtils::Terminate(); }
};

// The parser's memory manager: the default one, which also notes the blocks
// taken while one load runs.  Xerces-C loses blocks on some refused
// documents (a malformed mixed content model in the internal DTD subset
// leaves its content-model nodes behind); what a refused load leaves once
// its parser is gone is given back here.  A document that loads keeps its
// blocks, released through this manager when the caller releases it, so
// the manager lives to the end of the process.
class LoadMemoryManager : public MemoryManager {
 public:
  MemoryManager* getExceptionMemoryManager() override { return XMLPlatformUtils::fgMemoryManager; }
  void* allocate(XMLSize_t size) override {
    void* block = XMLPlatformUtils::fgMemoryManager->allocate(size);
    std::lock_guard<std::mutex> lock(mutex_);
    if (noting_) taken_.insert(block);
    return block;
  }
  void deallocate(void* block) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (noting_) taken_.erase(block);
    }
    XMLPlatformUtils::fgMemoryManager->deallocate(block);
  }
  void begin() {
    std::lock_guard<std::mutex> lock(mutex_);
    taken_.clear();
    noting_ = true;
  }
  // Stops noting; with `giveBack`, frees every block the load still holds.
  void end(bool giveBack) {
    std::unordered_set<void*> left;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      noting_ = false;
      left.swap(taken_);
    }
    if (giveBack)
      for (void* block : left) XMLPlatformUtils::fgMemoryManager->deallocate(block);
  }

 private:
  std::mutex mutex_;
  bool noting_ = false;
  std::unordered_set<void*> taken_;
};

LoadMemoryManager& loadMemory() {
  static LoadMemoryManager* manager = new LoadMemoryManager;  // never destroyed: see above
  return *manager;
}

// One load at a time: the manager notes the blocks of one load.
std::mutex& loadMutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

std::string toNarrow(const XMLCh* text) {
  if (!text) return std::string();
  char* narrow = XMLString::transcode(text);
  std::string result(narrow ? narrow : "");
  XMLString::release(&narrow);
  return result;
}

// The canonical form of an existing path, empty when it has none.
std::string canonical(const std::string& path) {
  char buffer[PATH_MAX];
  if (!realpath(path.c_str(), buffer)) return std::string();
  return buffer;
}

std::string directoryOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Resolves the external entities and DTDs of one document.  A system
// identifier is taken only when it is a plain relative name of a regular file
// whose canonical directory is the document's; anything else is refused: the
// parser gets an empty entity and the load fails afterwards.
class DirectoryEntityResolver : public XMLEntityResolver {
 public:
  explicit DirectoryEntityResolver(std::string directory) : directory_(std::move(directory)) {}

  InputSource* resolveEntity(XMLResourceIdentifier* resource) override {
    const std::string path = resolve(toNarrow(resource->getSystemId()));
    if (path.empty()) {
      refused_ = true;
      static const XMLByte kEmpty[1] = {0};
      return new MemBufInputSource(kEmpty, 0, "refused", false);
    }
    XMLCh* wide = XMLString::transcode(path.c_str());
    InputSource* source = new LocalFileInputSource(wide);
    XMLString::release(&wide);
    return source;
  }

  bool refused() const { return refused_; }

 private:
  std::string resolve(const std::string& system_id) const {
    if (directory_.empty() || system_id.empty() || system_id[0] == '/') return std::string();
    // A scheme ("http:", "file:", "ftp:" ...) names another system or a
    // resource the parser would fetch itself.
    const std::string::size_type colon = system_id.find(':');
    if (colon != std::string::npos && system_id.find('/') > colon) return std::string();
    if (system_id.find('\\') != std::string::npos) return std::string();
    const std::string path = canonical(directory_ + "/" + system_id);
    if (path.empty() || directoryOf(path) != directory_) return std::string();
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::string();
    return path;
  }

  std::string directory_;
  bool refused_ = false;
};

}  // namespace

DOMDocument* loadPatchXmlDocument(const std::string& path) {
  static XercesPlatform platform;
  const std::string directory = canonical(directoryOf(path));

  XMLCh* wide = XMLString::transcode(path.c_str());
  std::unique_ptr<InputSource> source;
  try {
    source = std::make_unique<LocalFileInputSource>(wide, XMLPlatformUtils::fgMemoryManager);
  } catch (...) {
    XMLString::release(&wide);
    return nullptr;
  }
  XMLString::release(&wide);

  DirectoryEntityResolver resolver(directory);
  SecurityManager security;
  security.setEntityExpansionLimit(kEntityExpansionLimit);
  std::lock_guard<std::mutex> serial(loadMutex());
  LoadMemoryManager& memory = loadMemory();
  // A refused document: the parser goes, and with it what it left behind.
  const auto refuse = [&memory](XercesDOMParser* parser) -> DOMDocument* {
    delete parser;
    memory.end(true);
    return nullptr;
  };
  memory.begin();
  XercesDOMParser* parser = nullptr;
  try {
    parser = new XercesDOMParser(nullptr, &memory, nullptr);
    parser->setValidationScheme(XercesDOMParser::Val_Auto);
    parser->setDoNamespaces(false);
    parser->setDoSchema(false);
    parser->setValidationSchemaFullChecking(false);
    parser->setCreateEntityReferenceNodes(false);
    parser->setXMLEntityResolver(&resolver);
    // What the resolver refuses is never looked up by the parser itself.
    parser->setDisableDefaultEntityResolution(true);
    parser->setSecurityManager(&security);
    parser->parse(*source);
    source.reset();
    if (parser->getErrorCount() > 0 || resolver.refused()) return refuse(parser);
    DOMDocument* document = parser->adoptDocument();
    delete parser;
    memory.end(false);
    return document;
  } catch (...) {
    return refuse(parser);
  }
}
