/*
 * Saves a motion simulation task as an XML document, loads it back and prints it as text. To save,
 * the text lengths are checked, createDOMTree builds the element tree, the tree is serialised in
 * memory and WriteReplacing swaps the file in. To load, the parser runs with external lookups
 * switched off and parseDOMTree reads the fields from the root element. Writer and reader have to
 * agree on element names, attribute names and the document version. Both directions first make
 * sure Xerces-C is initialised, and their failures come back as an Errorcode.
 */
#include "dbbmotsim/MotionSimulationTask.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLString.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "base/env.h"
#include "base/host.h"
#include "base/timefunc.h"
#include "dbbmotsim/BaseException.h"
#include "misc/i_model_node.h"
#include "misc/o_model_node.h"
#include "misc/xml_input_output_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/o_model_node.h"

using namespace xercesc;

namespace NSAnimCore {

namespace {

// Limit of entity expansion for task documents (they need none).
constexpr unsigned kEntityExpansionLimit = 100;

// XML text of an 8-bit text, released with the holder.
class XmlText {
 public:
  explicit XmlText(const std::string& text) : text_(XMLString::transcode(text.c_str())) {}
  ~XmlText() { XMLString::release(&text_); }
  // A copied holder would release the same text a second time.
  XmlText(const XmlText&) = delete;
  XmlText& operator=(const XmlText&) = delete;
  const XMLCh* get() const { return text_; }

 private:
  XMLCh* text_;
};

std::string Transcoded(const XMLCh* text) {
  // The library allocates this buffer, so it is copied into the string and then given back through
  // XMLString::release rather than delete.
  char* s = XMLString::transcode(text);
  std::string r = s ? s : "";
  XMLString::release(&s);
  return r;
}

// Xerces-C stays initialised from the first document access to the end of
// the process (initialisation is counted, so the kernel's own model files
// keep theirs).
bool XercesReady() {
  try {
    // Built on the first call only. If its constructor throws, the static counts as not built, and
    // the next call tries again.
    static MotionSimulationTask::XercesInitializer initializer;
    return true;
  } catch (...) {
    return false;
  }
}

std::string UserName() {
  char buffer[100] = {0};
  if (BaseGetUserName(buffer, sizeof buffer) != 0) return "[unknown]";
  return buffer;
}

std::string SystemName() {
  char buffer[100] = {0};
  if (EnvGet("SYSTEM", buffer, sizeof buffer) != 0) return "[unknown]";
  return buffer;
}

std::string DateText() {
  TimeTV tv{};
  TimeStruct(TimeNow(), &tv);
  char text[64];
  // The month is raised by one and the minutes are padded: mon 2, mday 5, hour 9 and min 7 give a
  // text that starts with "3/5/" and ends with ", 9:07".
  std::snprintf(text, sizeof text, "%d/%d/%d, %d:%02d", tv.mon + 1, tv.mday, tv.year, tv.hour,
                tv.min);
  return text;
}

// Writes bytes into a new temporary file beside path and renames it over
// path; false (and no trace left) on any failure.
bool WriteReplacing(const std::string& path, const char* data, size_t size) {
  // The temporary file lies in the same directory, and so normally on the same file system, which
  // rename needs to replace the old file in one step. A reader then sees the old document or the
  // new one, never half of one.
  std::string tmpl = path + ".tmpXXXXXX";
  // mkstemp replaces the six X characters in place, so it needs a writable buffer that ends in a
  // null character.
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return false;
  bool ok = true;
  size_t written = 0;
  while (ok && written < size) {
    // write may take fewer bytes than asked, so the loop goes on from the count reached. A call
    // interrupted by a signal is repeated, and a result of 0 counts as failure, since repeating it
    // might never end.
    const ssize_t n = ::write(fd, data + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      written += static_cast<size_t>(n);
  }
  // Documents are readable as ordinary files are (mkstemp makes them 0600).
  const mode_t mask = umask(0);
  // The mask can be read only by setting it, so this second call puts the old one back. With a
  // mask of 022 the file gets mode 0644.
  umask(mask);
  if (ok && fchmod(fd, 0666 & ~mask) != 0) ok = false;
  // The data is forced to disk before the rename, so that a crash does not leave the final name on
  // a file whose content was never written.
  if (ok && fsync(fd) != 0) ok = false;
  // Not guarded by ok, so the descriptor is closed after an earlier failure too. A failing close
  // counts because some file systems report write errors only here.
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(name.data(), path.c_str()) != 0) ok = false;
  if (!ok) ::unlink(name.data());
  return ok;
}

}  // namespace

// The element writer and reader of the document.
struct MotionSimulationTaskDom {
  // Fills the given root element in place. The parent elements of the three lists are written even
  // when a list is empty, because parseDOMTree looks them up by name before it reads their
  // children.
  static void createDOMTree(const MotionSimulationTask& task, DOMElement& root) {
    using NS_XMLInputOutput::OModelNode;
    const OModelNode top{NSModelFoundation::OModelNode(root)};
    const OModelNode info = top.createChild("FileInfo", OModelNode::Plain);
    OModelNode n = info.createChild("VersionInfo", OModelNode::Plain);
    // These two values have to match the check in parseDOMTree; changing them on one side only
    // makes saved documents come back as WRONG_VERSION.
    n.setAttribute("Version", 1);
    n.setAttribute("Revision", 0);
    // This element and the author, date and system below are for information: parseDOMTree reads
    // only VersionInfo from FileInfo.
    n = info.createChild("Korvel", OModelNode::Plain);
    n.setAttribute("Version", 3);
    n.setAttribute("Revision", 9);
    n.setAttribute("Patchlevel", 17);
    info.createChild("Author", OModelNode::Plain).setAttribute("Name", UserName());
    info.createChild("Date", OModelNode::Plain).setAttribute("Date", DateText());
    info.createChild("System", OModelNode::Plain).setAttribute("System", SystemName());
    top.createChild("Action", OModelNode::Plain).setAttribute("Name", task.action);
    top.createChild("Strategy", OModelNode::Plain).setAttribute("Name", task.strategy);
    const OModelNode subs = top.createChild("SubStrategies", OModelNode::Plain);
    for (const auto& e : task.subStrategies) {
      const OModelNode s = subs.createChild("SubStrategy", OModelNode::Plain);
      s.setAttribute("Type", e.first);
      s.setAttribute("SelectedName", e.second);
    }
    const OModelNode env = top.createChild("EnvironmentGeometry", OModelNode::Plain);
    for (const auto& e : task.environment) {
      const OModelNode g = env.createChild("Geometry", OModelNode::Plain);
      g.setAttribute("ObjectName", e.first);
      g.setAttribute("SelectedObject", e.second);
    }
    const OModelNode restr = top.createChild("Restrictions", OModelNode::Plain);
    for (const auto& e : task.restrictions) {
      const OModelNode r = restr.createChild("Restriction", OModelNode::Plain);
      r.setAttribute("Name", e.first);
      r.setAttribute("SelectedObject", e.second.first);
      r.setAttribute("Active", e.second.second ? 1 : 0);
    }
  }

  static MotionSimulationTask::Errorcode parseDOMTree(MotionSimulationTask& task,
                                                      const DOMElement& root) {
    using NS_XMLInputOutput::IModelNode;
    try {
      const IModelNode top(root);
      const IModelNode version = top.getNode("FileInfo").getNode("VersionInfo");
      const int v = version.getIntAttribute("Version");
      const int r = version.getIntAttribute("Revision");
      // Checked before the first field is assigned, so a document of another version leaves the
      // task as it was.
      if (v != 1 || r != 0) return MotionSimulationTask::WRONG_VERSION;
      task.action = top.getNode("Action").getStringAttribute("Name");
      task.strategy = top.getNode("Strategy").getStringAttribute("Name");
      for (const IModelNode& s : top.getNode("SubStrategies").getNodes("SubStrategy")) {
        std::string type = s.getStringAttribute("Type");
        task.subStrategies.emplace(std::move(type), s.getStringAttribute("SelectedName"));
      }
      for (const IModelNode& g : top.getNode("EnvironmentGeometry").getNodes("Geometry")) {
        std::string role = g.getStringAttribute("ObjectName");
        task.environment.emplace(std::move(role), g.getStringAttribute("SelectedObject"));
      }
      for (const IModelNode& e : top.getNode("Restrictions").getNodes("Restriction")) {
        // The writer stores 1 or 0, but here a number other than 0 counts as active.
        const bool active = e.getIntAttribute("Active") != 0;
        std::string name = e.getStringAttribute("Name");
        task.restrictions.emplace(std::move(name),
                                  std::make_pair(e.getStringAttribute("SelectedObject"), active));
      }
    } catch (const NS_XMLInputOutput::XMLInputOutputException&) {
      return MotionSimulationTask::MISSING_ELEMENT;
    }
    return MotionSimulationTask::OK;
  }
};

MotionSimulationTask::XercesInitializer::XercesInitializer() {
  try {
    XMLPlatformUtils::Initialize();
  } catch (const XMLException& e) {
    throw BaseException("MotionSimulationTask", __LINE__, 2, Transcoded(e.getMessage()));
  }
}

MotionSimulationTask::XercesInitializer::~XercesInitializer() { XMLPlatformUtils::Terminate(); }

MotionSimulationTask::Errorcode MotionSimulationTask::save(const std::string& fileName) const {
  if (!XercesReady()) return XML_EXCEPTION;
  // What the reader would refuse is not written: the old file stays.
  auto fits = [](const std::string& text) { return text.size() <= kMaxText; };
  bool all = fits(action) && fits(strategy);
  for (const auto& e : subStrategies) all = all && fits(e.first) && fits(e.second);
  for (const auto& e : environment) all = all && fits(e.first) && fits(e.second);
  for (const auto& e : restrictions) all = all && fits(e.first) && fits(e.second.first);
  if (!all) return TEXT_TOO_LONG;
  try {
    // "LS" asks for an implementation with load and save support, which the casts to
    // DOMImplementationLS below rely on. The temporary XmlText lives until the end of the
    // statement, long enough for the call.
    DOMImplementation* impl = DOMImplementationRegistry::getDOMImplementation(XmlText("LS").get());
    if (!impl) return XML_EXCEPTION;
    // DOM objects are freed with release(), not delete, hence the custom deleters here and for the
    // writer and output below. They also run on the early returns and when an exception is thrown.
    std::unique_ptr<DOMDocument, void (*)(DOMDocument*)> doc(
        impl->createDocument(nullptr, XmlText("KORVELMotionSimulationTask").get(), nullptr),
        [](DOMDocument* d) { d->release(); });
    MotionSimulationTaskDom::createDOMTree(*this, *doc->getDocumentElement());
    std::unique_ptr<DOMLSSerializer, void (*)(DOMLSSerializer*)> writer(
        static_cast<DOMImplementationLS*>(impl)->createLSSerializer(),
        [](DOMLSSerializer* w) { w->release(); });
    DOMConfiguration* config = writer->getDomConfig();
    // Indentation is a convenience: an implementation that does not offer it still saves the
    // document.
    if (config->canSetParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true))
      config->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true);
    std::unique_ptr<DOMLSOutput, void (*)(DOMLSOutput*)> output(
        static_cast<DOMImplementationLS*>(impl)->createLSOutput(),
        [](DOMLSOutput* o) { o->release(); });
    // The document is serialised into memory first, so a failing serialiser returns before the
    // disk is touched.
    MemBufFormatTarget target;
    output->setByteStream(&target);
    if (!writer->write(doc.get(), output.get())) return XML_EXCEPTION;
    const char* bytes = reinterpret_cast<const char*>(target.getRawBuffer());
    if (!WriteReplacing(fileName, bytes, target.getLen())) return XML_EXCEPTION;
    return OK;
  } catch (...) {
    return XML_EXCEPTION;
  }
}

MotionSimulationTask::Errorcode MotionSimulationTask::load(const std::string& fileName) {
  if (!XercesReady()) return XML_EXCEPTION;
  // Declared outside the try block because the document has to outlive the parser, which is
  // destroyed when the block ends.
  DOMDocument* document = nullptr;
  try {
    LocalFileInputSource source(XmlText(fileName).get());
    // A file that does not open is the parser's exception, not an error in
    // a document.
    std::unique_ptr<BinInputStream> probe(source.makeStream());
    if (!probe) return XML_EXCEPTION;
    // The probe only answers whether the file opens. It is closed here, and the parser makes its
    // own stream from the same source.
    probe.reset();
    XercesDOMParser parser;
    SecurityManager security;
    security.setEntityExpansionLimit(kEntityExpansionLimit);
    // Val_Auto validates only when the document brings a grammar with it; a plain task document is
    // checked for well-formed XML alone.
    parser.setValidationScheme(XercesDOMParser::Val_Auto);
    parser.setDoNamespaces(false);
    parser.setDoSchema(false);
    parser.setValidationSchemaFullChecking(false);
    // A task document needs nothing from outside: no external DTD, no
    // entity is fetched.
    parser.setLoadExternalDTD(false);
    parser.setDisableDefaultEntityResolution(true);
    parser.setSecurityManager(&security);
    parser.parse(source);
    // No error handler is set on the parser, so errors found in the document show up in this
    // count.
    if (parser.getErrorCount() > 0) return PARSE_ERRORS;
    // Takes the document away from the parser, whose destructor would otherwise free it. From here
    // on each path has to release it.
    document = parser.adoptDocument();
  } catch (...) {
    return XML_EXCEPTION;
  }
  if (!document || !document->getDocumentElement()) {
    if (document) document->release();
    return PARSE_ERRORS;
  }
  Errorcode result = MISSING_ELEMENT;
  try {
    result = MotionSimulationTaskDom::parseDOMTree(*this, *document->getDocumentElement());
  } catch (...) {
    // Catching here, instead of letting the exception leave, makes sure that the release below is
    // reached.
    result = MISSING_ELEMENT;
  }
  document->release();
  return result;
}

// The output is meant for reading and has no counterpart that parses it. The active flag appears
// as 1 or 0, as in the saved document.
std::ostream& operator<<(std::ostream& out, const MotionSimulationTask& task) {
  out << "Motion Simulation Task:" << '\n';
  out << "Action: '" << task.action << "'" << '\n';
  out << "Strategy: '" << task.strategy << "'" << '\n';
  out << "SubStrategies:" << '\n';
  for (const auto& e : task.subStrategies)
    out << "   '" << e.first << "' -> '" << e.second << "'" << '\n';
  out << "geometries:" << '\n';
  for (const auto& e : task.environment)
    out << "   '" << e.first << "' -> '" << e.second << "'" << '\n';
  out << "restrictions:" << '\n';
  for (const auto& e : task.restrictions)
    out << "   '" << e.first << "' -> '" << e.second.first << "'"
        << ", active: " << (e.second.second ? 1 : 0) << '\n';
  return out;
}

}  // namespace NSAnimCore
