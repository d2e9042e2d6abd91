#include "platform/scene/scene.h"

#include <osg/Callback>
#include <osg/Drawable>
#include <osg/Geometry>
#include <osg/Group>
#include <osg/Notify>
#include <osg/Quat>
#include <osg/StateSet>
#include <osg/Texture>
#include <osg/Uniform>
#include <osg/UserDataContainer>
#include <osgDB/Callbacks>
#include <osgDB/FileNameUtils>
#include <osgDB/InputStream>
#include <osgDB/ObjectWrapper>
#include <osgDB/OutputStream>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgDB/Serializer>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

int pfInit() { return osgDB::Registry::instance() != nullptr ? 1 : 0; }
int pfIsInited() { return osgDB::Registry::instance() != nullptr ? 1 : 0; }
int pfConfig() { return 1; }
int pfIsConfiged() { return 1; }

int pfdInitConverter(const char* path) {
  if (path == nullptr) return 0;
  const std::string ext = osgDB::getLowerCaseFileExtension(path);
  if (ext.empty()) return 0;
  return osgDB::Registry::instance()->getReaderWriterForExtension(ext) != nullptr ? 1 : 0;
}

// ------------------------------------------------------------ scenes
//
// Every object a file's reading makes passes the osg::Object wrapper first
// (its chain begins there), whose read-finished callback collects it while
// pfdLoadFile reads.  Releasing the scene counts, for each collected
// object, the references the file's objects hold on it (of the kinds
// below): an object with more references than these is held from outside
// and kept, as is everything it refers to; the others are garbage, and
// dropping their references breaks any cycle among them.  A reference of a
// kind not listed only makes its object look held: it is kept, never
// wrongly taken apart.

namespace {

thread_local std::vector<osg::ref_ptr<osg::Object>>* t_reading = nullptr;

struct CollectRead : osgDB::FinishedObjectReadCallback {
  void objectRead(osgDB::InputStream&, osg::Object& obj) override {
    if (t_reading == nullptr) return;
    try {
      t_reading->push_back(&obj);
    } catch (...) {
      // An object missed only keeps what it refers to alive.
    }
  }
};

// OpenSceneGraph's stream takes the image an identifier names with a
// static cast: an image naming the identifier of another kind of object
// (a state set, say) had that object called as an image.  The wrappers'
// image properties are read through this guard, which hands on only an
// image the stream holds as an image and refuses the file otherwise.
class GuardedImage : public osgDB::BaseSerializer {
 public:
  explicit GuardedImage(osgDB::BaseSerializer* original)
      : osgDB::BaseSerializer(original->getUsage()), original_(original) {
    _firstVersion = original->*(&GuardedImage::_firstVersion);
    _lastVersion = original->*(&GuardedImage::_lastVersion);
  }
  bool set(osg::Object& object, void* value) override { return original_->set(object, value); }
  bool get(const osg::Object& object, void* value) override {
    return original_->get(object, value);
  }
  bool write(osgDB::OutputStream& os, const osg::Object& object) override {
    return original_->write(os, object);
  }
  const std::string& getName() const override { return original_->getName(); }
  // As the wrappers' image serializer reads, the image checked first.
  bool read(osgDB::InputStream& is, osg::Object& object) override {
    bool hasObject = false;
    if (is.isBinary()) {
      is >> hasObject;
      return !hasObject || Take(is, object);
    }
    if (!is.matchString(getName())) return true;
    is >> hasObject;
    if (!hasObject) return true;
    is >> is.BEGIN_BRACKET;
    if (!Take(is, object)) return false;
    is >> is.END_BRACKET;
    return true;
  }

 private:
  struct Ids : osgDB::InputStream {
    static IdentifierMap osgDB::InputStream::*Map() { return &Ids::_identifierMap; }
  };
  bool Take(osgDB::InputStream& is, osg::Object& object) {
    osg::ref_ptr<osg::Image> image = is.readImage();
    osg::Image* raw = image.get();
    if (raw != nullptr) {
      // Compared by address only: a wrong one is never used.
      bool held = false;
      for (const auto& entry : is.*Ids::Map())
        held = held || dynamic_cast<osg::Image*>(entry.second.get()) == raw;
      if (!held) {
        is.throwException("InputStream: an image names an object that is no image");
        return false;
      }
    }
    return original_->set(object, &raw);
  }
  osg::ref_ptr<osgDB::BaseSerializer> original_;
};

// Every image property of the wrappers known so far goes through the guard.
void GuardImages() {
  for (auto& named : osgDB::Registry::instance()->getObjectWrapperManager()->getWrapperMap()) {
    osgDB::ObjectWrapper* wrapper = named.second.get();
    if (wrapper == nullptr) continue;
    osgDB::ObjectWrapper::SerializerList& serializers = wrapper->getSerializerList();
    const osgDB::ObjectWrapper::TypeList& types = wrapper->getTypeList();
    for (std::size_t i = 0; i < serializers.size() && i < types.size(); ++i)
      if (types[i] == osgDB::BaseSerializer::RW_IMAGE && serializers[i].valid() &&
          dynamic_cast<GuardedImage*>(serializers[i].get()) == nullptr)
        serializers[i] = new GuardedImage(serializers[i].get());
  }
}

void WatchReads() {
  static const bool watched = [] {
    osgDB::ObjectWrapper* w =
        osgDB::Registry::instance()->getObjectWrapperManager()->findWrapper("osg::Object");
    if (w == nullptr) return false;
    w->addFinishedObjectReadCallback(new CollectRead);
    return true;
  }();
  (void)watched;
  // Wrappers of a library whose classes a file named come with that file.
  GuardImages();
}

// Calls f with every object o holds a counted reference on, of the kinds a
// scene file sets.
template <class F>
void ForEachLink(osg::Object* o, F&& f) {
  auto link = [&f](const osg::Referenced* r) {
    if (r != nullptr) f(r);
  };
  link(o->getUserDataContainer());
  if (auto* udc = dynamic_cast<osg::DefaultUserDataContainer*>(o)) {
    link(udc->getUserData());
    for (unsigned i = 0; i < udc->getNumUserObjects(); ++i) link(udc->getUserObject(i));
  }
  if (auto* c = dynamic_cast<osg::Callback*>(o)) link(c->getNestedCallback());
  if (auto* n = dynamic_cast<osg::Node*>(o)) {
    link(n->getStateSet());
    link(n->getUpdateCallback());
    link(n->getEventCallback());
    link(n->getCullCallback());
  }
  if (auto* g = dynamic_cast<osg::Group*>(o))
    for (unsigned i = 0; i < g->getNumChildren(); ++i) link(g->getChild(i));
  if (auto* d = dynamic_cast<osg::Drawable*>(o)) {
    link(d->getShape());
    link(d->getDrawCallback());
    link(d->getComputeBoundingBoxCallback());
  }
  if (auto* g = dynamic_cast<osg::Geometry*>(o)) {
    link(g->getVertexArray());
    link(g->getNormalArray());
    link(g->getColorArray());
    link(g->getSecondaryColorArray());
    link(g->getFogCoordArray());
    for (const osg::ref_ptr<osg::Array>& a : g->getTexCoordArrayList()) link(a.get());
    for (const osg::ref_ptr<osg::Array>& a : g->getVertexAttribArrayList()) link(a.get());
    for (const osg::ref_ptr<osg::PrimitiveSet>& p : g->getPrimitiveSetList()) link(p.get());
  }
  if (auto* s = dynamic_cast<osg::StateSet*>(o)) {
    for (const auto& a : s->getAttributeList()) link(a.second.first.get());
    for (const osg::StateSet::AttributeList& unit : s->getTextureAttributeList())
      for (const auto& a : unit) link(a.second.first.get());
    for (const auto& u : s->getUniformList()) link(u.second.first.get());
    link(s->getUpdateCallback());
    link(s->getEventCallback());
  }
  if (auto* a = dynamic_cast<osg::StateAttribute*>(o)) {
    link(a->getUpdateCallback());
    link(a->getEventCallback());
  }
  if (auto* t = dynamic_cast<osg::Texture*>(o))
    for (unsigned i = 0; i < t->getNumImages(); ++i) link(t->getImage(i));
  if (auto* u = dynamic_cast<osg::Uniform*>(o)) {
    link(u->getUpdateCallback());
    link(u->getEventCallback());
  }
  if (auto* p = dynamic_cast<pfParaSurface*>(o))
    for (const std::vector<pfEdge>& loop : p->loops_)
      for (const pfEdge& e : loop) link(e.getContCurve());
}

// Drops the references of a garbage object (enough of them that every
// cycle of the kinds above loses one).
void Cut(osg::Object* o) {
  o->setUserDataContainer(nullptr);
  if (auto* udc = dynamic_cast<osg::DefaultUserDataContainer*>(o)) {
    udc->setUserData(nullptr);
    while (udc->getNumUserObjects() > 0) udc->removeUserObject(udc->getNumUserObjects() - 1);
  }
  if (auto* c = dynamic_cast<osg::Callback*>(o)) c->setNestedCallback(nullptr);
  if (auto* n = dynamic_cast<osg::Node*>(o)) {
    n->setStateSet(nullptr);
    n->setUpdateCallback(nullptr);
    n->setEventCallback(nullptr);
    n->setCullCallback(nullptr);
  }
  if (auto* g = dynamic_cast<osg::Group*>(o)) g->removeChildren(0, g->getNumChildren());
  if (auto* d = dynamic_cast<osg::Drawable*>(o)) {
    d->setDrawCallback(nullptr);
    d->setComputeBoundingBoxCallback(nullptr);
  }
  if (auto* s = dynamic_cast<osg::StateSet*>(o)) {
    s->clear();
    s->setUpdateCallback(nullptr);
    s->setEventCallback(nullptr);
  }
  if (auto* a = dynamic_cast<osg::StateAttribute*>(o)) {
    a->setUpdateCallback(nullptr);
    a->setEventCallback(nullptr);
  }
  if (auto* t = dynamic_cast<osg::Texture*>(o))
    for (unsigned i = 0; i < t->getNumImages(); ++i) t->setImage(i, nullptr);
  if (auto* u = dynamic_cast<osg::Uniform*>(o)) {
    u->setUpdateCallback(nullptr);
    u->setEventCallback(nullptr);
  }
  if (auto* p = dynamic_cast<pfParaSurface*>(o)) p->loops_.clear();
}

void TakeApart(std::vector<osg::ref_ptr<osg::Object>>& read) {
  try {
    std::unordered_map<const osg::Referenced*, std::size_t> index;
    std::vector<osg::Object*> objects;  // distinct, in the order read
    std::vector<long> own;              // our references on each
    for (const osg::ref_ptr<osg::Object>& r : read) {
      const auto ins = index.emplace(r.get(), objects.size());
      if (ins.second) {
        objects.push_back(r.get());
        own.push_back(0);
      }
      ++own[ins.first->second];
    }
    std::vector<long> inner(objects.size(), 0);
    for (osg::Object* o : objects)
      ForEachLink(o, [&](const osg::Referenced* r) {
        const auto it = index.find(r);
        if (it != index.end()) ++inner[it->second];
      });
    std::vector<char> kept(objects.size(), 0);
    std::vector<std::size_t> pending;
    for (std::size_t i = 0; i < objects.size(); ++i)
      if (objects[i]->referenceCount() - own[i] - inner[i] != 0) {
        kept[i] = 1;
        pending.push_back(i);
      }
    while (!pending.empty()) {
      osg::Object* o = objects[pending.back()];
      pending.pop_back();
      ForEachLink(o, [&](const osg::Referenced* r) {
        const auto it = index.find(r);
        if (it != index.end() && kept[it->second] == 0) {
          kept[it->second] = 1;
          pending.push_back(it->second);
        }
      });
    }
    for (std::size_t i = 0; i < objects.size(); ++i)
      if (kept[i] == 0) Cut(objects[i]);
  } catch (...) {
    // Out of memory: the objects are only released, a cycle stays.
  }
  read.clear();
}

struct TextEnded {};

// A scene text in memory that throws when it is read past its end (after a
// line end added, so that a last token ends as at the end of a file).
// OpenSceneGraph's text reader, within a quoted string never closed, adds
// the last character it read again and again once the stream has failed;
// the throw ends such a read.  Only a file that ends early is read so far.
class EndedText : public std::stringbuf {
 public:
  explicit EndedText(const std::string& text) : std::stringbuf(text + '\n', std::ios::in) {}

 protected:
  int_type underflow() override {
    const int_type c = std::stringbuf::underflow();
    if (traits_type::eq_int_type(c, traits_type::eof())) throw TextEnded();
    return c;
  }
};

// The text format by content, as the plug-in tells it: the first word.
bool IsSceneText(const std::string& data) {
  std::size_t i = 0;
  while (i < data.size() && std::isspace(static_cast<unsigned char>(data[i])) != 0) ++i;
  const std::string word = "#Ascii";
  return data.compare(i, word.size(), word) == 0 &&
         (i + word.size() == data.size() ||
          std::isspace(static_cast<unsigned char>(data[i + word.size()])) != 0);
}

// OpenSceneGraph's XML reader takes a document type declaration up to the
// next '>' and, when there is none, repeats its error for ever while its
// memory grows: such a file is refused before it is read.  The XML format
// by content, as the plug-in tells it: the first line.
bool HasUnclosedDocType(const std::string& data) {
  if (data.compare(0, 5, "<?xml") != 0) return false;
  const std::size_t last = data.rfind("<!DOCTYPE");
  return last != std::string::npos && data.find('>', last) == std::string::npos;
}

// A scene file is outside input, and the files it names (a ProxyNode's
// files, a texture's image, a plug-in's material library ...) are read only
// from the scene's own folder or below it: a name is relative, without a
// ".." part, and stands for a regular file whose real path (symbolic links
// followed) lies in that folder.  Every other name is refused with a
// message that names it, and the rest of the scene is read.  The plug-ins
// reach files through the read options' read-file and find-file
// callbacks, both of which are this object.  A file that is being read
// already (a scene naming itself, or two naming each other) is not read
// again.
class Confined : public osgDB::ReadFileCallback, public osgDB::FindFileCallback {
 public:
  explicit Confined(const std::string& scene) : scene_(scene) {
    const std::string folder = osgDB::getFilePath(scene);
    folder_ = RealPath(folder.empty() ? std::string(".") : folder);
  }

  osgDB::ReaderWriter::ReadResult readNode(const std::string& name,
                                           const osgDB::Options* options) override;
  osgDB::ReaderWriter::ReadResult readObject(const std::string& name,
                                             const osgDB::Options* options) override {
    const std::string file = Resolve(name, options);
    if (file.empty()) return osgDB::ReaderWriter::ReadResult::FILE_NOT_FOUND;
    return osgDB::ReadFileCallback::readObject(file, options);
  }
  osgDB::ReaderWriter::ReadResult readImage(const std::string& name,
                                            const osgDB::Options* options) override {
    const std::string file = Resolve(name, options);
    if (file.empty()) return osgDB::ReaderWriter::ReadResult::FILE_NOT_FOUND;
    return osgDB::ReadFileCallback::readImage(file, options);
  }
  osgDB::ReaderWriter::ReadResult readHeightField(const std::string& name,
                                                  const osgDB::Options* options) override {
    const std::string file = Resolve(name, options);
    if (file.empty()) return osgDB::ReaderWriter::ReadResult::FILE_NOT_FOUND;
    return osgDB::ReadFileCallback::readHeightField(file, options);
  }
  osgDB::ReaderWriter::ReadResult readShader(const std::string& name,
                                             const osgDB::Options* options) override {
    const std::string file = Resolve(name, options);
    if (file.empty()) return osgDB::ReaderWriter::ReadResult::FILE_NOT_FOUND;
    return osgDB::ReadFileCallback::readShader(file, options);
  }
  osgDB::ReaderWriter::ReadResult readScript(const std::string& name,
                                             const osgDB::Options* options) override {
    const std::string file = Resolve(name, options);
    if (file.empty()) return osgDB::ReaderWriter::ReadResult::FILE_NOT_FOUND;
    return osgDB::ReadFileCallback::readScript(file, options);
  }
  osgDB::ReaderWriter::ReadResult openArchive(const std::string& name,
                                              osgDB::ReaderWriter::ArchiveStatus status,
                                              unsigned int blockSize,
                                              const osgDB::Options* options) override {
    const std::string file = Resolve(name, options);
    if (file.empty() || status != osgDB::ReaderWriter::READ)
      return osgDB::ReaderWriter::ReadResult::FILE_NOT_FOUND;
    return osgDB::ReadFileCallback::openArchive(file, status, blockSize, options);
  }
  // A plug-in looking for a file it opens itself.
  std::string findDataFile(const std::string& name, const osgDB::Options* options,
                           osgDB::CaseSensitivity) override {
    return Resolve(name, options);
  }
  std::string findLibraryFile(const std::string& name, const osgDB::Options* options,
                              osgDB::CaseSensitivity sensitivity) override {
    return osgDB::FindFileCallback::findLibraryFile(name, options, sensitivity);
  }

  // The scene itself, or a file this object found: read as named.
  bool Known(const std::string& file) const {
    return file == scene_ || std::find(found_.begin(), found_.end(), file) != found_.end();
  }
  // Whether the file (by its real path) is being read.
  bool Reading(const std::string& file) const {
    const std::string real = RealPath(file);
    return std::find(reading_.begin(), reading_.end(), real) != reading_.end();
  }
  // The files being read, by their real paths, outermost first.
  std::vector<std::string>& reading() { return reading_; }

  static std::string RealPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return std::string();
    std::string out(real);
    std::free(real);
    return out;
  }

 private:
  ~Confined() override = default;
  bool Inside(const std::string& real) const {
    return !folder_.empty() && !real.empty() &&
           (real == folder_ || (real.compare(0, folder_.size(), folder_) == 0 &&
                                (folder_ == "/" || real[folder_.size()] == '/')));
  }
  void Refuse(const std::string& name, const char* why) const {
    OSG_WARN << "Error reading file " << scene_ << ": the file it names, \"" << name << "\", "
             << why << std::endl;
  }

  // The file `name` stands for: the scene itself, a file found before, or
  // the first regular file of that relative name in the folders of the
  // options' data path that lie in the scene's folder, then in the scene's
  // folder.  Empty, with a message, when there is none.
  std::string Resolve(const std::string& name, const osgDB::Options* options) {
    if (Known(name)) return name;
    std::string relative = name;
    for (char& c : relative)
      if (c == '\\') c = '/';
    if (relative.empty()) return std::string();
    if (relative[0] == '/') {
      Refuse(name, "is an absolute path: it is not read");
      return std::string();
    }
    for (std::size_t b = 0; b <= relative.size();) {
      std::size_t e = relative.find('/', b);
      if (e == std::string::npos) e = relative.size();
      if (relative.compare(b, e - b, "..") == 0 && e - b == 2) {
        Refuse(name, "leads out of the scene's folder: it is not read");
        return std::string();
      }
      b = e + 1;
    }
    std::vector<std::string> folders;
    if (options != nullptr)
      for (const std::string& f : options->getDatabasePathList()) {
        const std::string real = RealPath(f.empty() ? std::string(".") : f);
        if (Inside(real)) folders.push_back(real);
      }
    folders.push_back(folder_);
    bool outside = false;
    for (const std::string& folder : folders) {
      const std::string real = RealPath(folder + "/" + relative);
      if (real.empty()) continue;
      struct stat st {};
      if (::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      if (!Inside(real)) {
        outside = true;
        continue;
      }
      try {
        if (!Known(real)) found_.push_back(real);
      } catch (...) {
        return std::string();
      }
      return real;
    }
    Refuse(name, outside ? "leads out of the scene's folder: it is not read"
                         : "is not in the scene's folder: it is not read");
    return std::string();
  }

  std::string scene_;               // as given to the read
  std::string folder_;              // its folder's real path
  std::vector<std::string> found_;  // files found for the scene's names
  std::vector<std::string> reading_;
};

bool IsOwnFormat(const std::string& path) {
  const std::string ext = osgDB::getLowerCaseFileExtension(path);
  return ext == "osgt" || ext == "osgb" || ext == "osgx" || ext == "osg2";
}

// OpenSceneGraph's own formats are read from a stream we make, with
// options we own: reading them by name, the plug-in loses the options it
// makes for the file when the file lacks the format's header.  The file's
// folder is where it finds the files the scene names, as by name; they are
// read through `confined`.
osg::ref_ptr<osg::Node> ReadOwnFormat(const std::string& file, Confined* confined) {
  const char* path = file.c_str();
  const std::string ext = osgDB::getLowerCaseFileExtension(path);
  osgDB::ReaderWriter* rw = osgDB::Registry::instance()->getReaderWriterForExtension(ext);
  if (rw == nullptr) return nullptr;
  std::string data;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad()) return nullptr;
    data = all.str();
  }
  if (HasUnclosedDocType(data)) {
    OSG_WARN << "Error reading file " << path << ": a document type declaration is never closed"
             << std::endl;
    return nullptr;
  }
  const osgDB::Options* defaults = osgDB::Registry::instance()->getOptions();
  osg::ref_ptr<osgDB::Options> options =
      defaults != nullptr ? osg::clone(defaults, osg::CopyOp::SHALLOW_COPY) : new osgDB::Options;
  options->getDatabasePathList().push_front(osgDB::getFilePath(path));
  options->setReadFileCallback(confined);
  options->setFindFileCallback(confined);
  // The text formats are not taken for binary, as by name.
  if (ext == "osgt") options->setPluginStringData("fileType", "Ascii");
  if (ext == "osgx") options->setPluginStringData("fileType", "XML");
  struct Leave {
    Confined* c;
    ~Leave() { c->reading().pop_back(); }
  };
  confined->reading().push_back(Confined::RealPath(file));
  const Leave leave{confined};
  // The plug-in's reader throws on some malformed files (a standard
  // exception out of its image reader, for one): the file is refused.
  osgDB::ReaderWriter::ReadResult result;
  try {
    if (IsSceneText(data)) {
      EndedText text(data);
      data.clear();
      std::istream in(&text);
      in.exceptions(std::ios::badbit);
      result = rw->readNode(in, options.get());
    } else {
      std::istringstream in(data);
      result = rw->readNode(in, options.get());
    }
  } catch (const TextEnded&) {
    OSG_WARN << "Error reading file " << path << ": the file ends early" << std::endl;
    return nullptr;
  } catch (const std::exception& e) {
    OSG_WARN << "Error reading file " << path << ": " << e.what() << std::endl;
    return nullptr;
  }
  if (!result.success()) {
    if (!result.message().empty())
      OSG_WARN << "Error reading file " << path << ": " << result.message() << std::endl;
    return nullptr;
  }
  return result.getNode();
}

osgDB::ReaderWriter::ReadResult Confined::readNode(const std::string& name,
                                                   const osgDB::Options* options) {
  const std::string file = Resolve(name, options);
  if (file.empty()) return osgDB::ReaderWriter::ReadResult::FILE_NOT_FOUND;
  constexpr std::size_t kMaxNesting = 32;
  if (Reading(file) || reading_.size() >= kMaxNesting) {
    Refuse(name, "is being read already: it is not read again");
    return osgDB::ReaderWriter::ReadResult::FILE_NOT_FOUND;
  }
  if (IsOwnFormat(file)) {
    osg::ref_ptr<osg::Node> node = ReadOwnFormat(file, this);
    if (!node) return osgDB::ReaderWriter::ReadResult::FILE_NOT_HANDLED;
    return osgDB::ReaderWriter::ReadResult(node.get());
  }
  reading_.push_back(RealPath(file));
  struct Leave {
    std::vector<std::string>& reading;
    ~Leave() { reading.pop_back(); }
  } leave{reading_};
  return osgDB::ReadFileCallback::readNode(file, options);
}

// The scene at `path`: OpenSceneGraph's own formats through our reader,
// the others through their plug-in; either way confined to its folder.
osg::ref_ptr<osg::Node> ReadNode(const char* path) {
  osg::ref_ptr<Confined> confined = new Confined(path);
  if (IsOwnFormat(path)) return ReadOwnFormat(path, confined.get());
  const osgDB::Options* defaults = osgDB::Registry::instance()->getOptions();
  osg::ref_ptr<osgDB::Options> options =
      defaults != nullptr ? osg::clone(defaults, osg::CopyOp::SHALLOW_COPY) : new osgDB::Options;
  options->setReadFileCallback(confined.get());
  options->setFindFileCallback(confined.get());
  try {
    return osgDB::readRefNodeFile(path, options.get());
  } catch (const std::exception& e) {
    OSG_WARN << "Error reading file " << path << ": " << e.what() << std::endl;
    return nullptr;
  }
}

}  // namespace

pfScene::pfScene(pfScene&& o) noexcept : root_(std::move(o.root_)), read_(std::move(o.read_)) {
  o.root_ = nullptr;
  o.read_.clear();
}

pfScene& pfScene::operator=(pfScene&& o) noexcept {
  if (this != &o) {
    reset();
    root_ = std::move(o.root_);
    read_ = std::move(o.read_);
    o.root_ = nullptr;
    o.read_.clear();
  }
  return *this;
}

pfScene::~pfScene() { reset(); }

void pfScene::reset() {
  root_ = nullptr;
  TakeApart(read_);
}

pfScene pfdLoadFile(const char* path) {
  pfScene scene;
  if (path == nullptr) return scene;
  WatchReads();
  struct Collecting {
    std::vector<osg::ref_ptr<osg::Object>>* outer;
    ~Collecting() { t_reading = outer; }
  } collecting{t_reading};
  t_reading = &scene.read_;
  osg::ref_ptr<osg::Node> root = ReadNode(path);
  t_reading = collecting.outer;
  if (!root) {
    scene.reset();
    return scene;
  }
  scene.root_ = root;
  return scene;
}

int pfGetMatType(const osg::Matrixd& m) {
  const double eps = 1e-12;
  if (std::fabs(m(0, 3)) > eps || std::fabs(m(1, 3)) > eps || std::fabs(m(2, 3)) > eps)
    return PFMAT_PROJ;
  int type = 0;
  if (std::fabs(m(3, 0)) > eps || std::fabs(m(3, 1)) > eps || std::fabs(m(3, 2)) > eps)
    type |= PFMAT_TRANS;
  if (std::fabs(m(3, 3) - 1.0) > eps) type |= PFMAT_HOM_SCALE;
  osg::Vec3d rows[3];
  for (int r = 0; r < 3; ++r) rows[r] = osg::Vec3d(m(r, 0), m(r, 1), m(r, 2));
  const double len[3] = {rows[0].length(), rows[1].length(), rows[2].length()};
  if (std::fabs(len[0] - 1) > 1e-9 || std::fabs(len[1] - 1) > 1e-9 || std::fabs(len[2] - 1) > 1e-9)
    type |= PFMAT_SCALE;
  if (std::fabs(rows[0] * rows[1]) > 1e-9 * len[0] * len[1] ||
      std::fabs(rows[0] * rows[2]) > 1e-9 * len[0] * len[2] ||
      std::fabs(rows[1] * rows[2]) > 1e-9 * len[1] * len[2])
    type |= PFMAT_NONORTHO;
  if ((rows[0] ^ rows[1]) * rows[2] < 0) type |= PFMAT_MIRROR;
  // A rotation (or reflection) when the rows, made unit, are not the axes.
  for (int r = 0; r < 3; ++r) {
    if (len[r] <= eps) continue;
    const osg::Vec3d unit = rows[r] / len[r];
    const osg::Vec3d axis(r == 0, r == 1, r == 2);
    if ((unit - axis).length() > 1e-12) type |= PFMAT_ROT;
  }
  return type;
}

// ------------------------------------------------------------ serializers
//
// Lists are a count, then the items in brackets.  A count larger than the
// rest of a sane file could hold is refused before anything is allocated.

namespace {

constexpr unsigned kMaxItems = 1u << 22;

template <class T>
bool ReadList(osgDB::InputStream& is, std::vector<T>& out) {
  const unsigned n = is.readSize();
  if (n > kMaxItems || (is.getException() != nullptr)) return false;
  out.clear();
  out.reserve(n);
  is >> is.BEGIN_BRACKET;
  for (unsigned i = 0; i < n && !(is.getException() != nullptr); ++i) {
    T v;
    is >> v;
    out.push_back(v);
  }
  is >> is.END_BRACKET;
  return !(is.getException() != nullptr);
}

template <class T>
void WriteList(osgDB::OutputStream& os, const std::vector<T>& v) {
  os.writeSize(static_cast<unsigned>(v.size()));
  os << os.BEGIN_BRACKET << std::endl;
  for (const T& x : v) os << x << std::endl;
  os << os.END_BRACKET << std::endl;
}

}  // namespace

#define KORVEL_LIST_SERIALIZER(CLASS, PROP, MEMBER)                                           \
  static bool check##PROP(const CLASS&) { return true; }                                      \
  static bool read##PROP(osgDB::InputStream& is, CLASS& c) { return ReadList(is, c.MEMBER); } \
  static bool write##PROP(osgDB::OutputStream& os, const CLASS& c) {                          \
    WriteList(os, c.MEMBER);                                                                  \
    return true;                                                                              \
  }

namespace w_curve2d {
REGISTER_OBJECT_WRAPPER2(korvel_pfCurve2d, new pfCurve2d, pfCurve2d, "korvel::pfCurve2d",
                         "osg::Object korvel::pfCurve2d") {
  ADD_DOUBLE_SERIALIZER(BeginT, 0.0);
  ADD_DOUBLE_SERIALIZER(EndT, 1.0);
  ADD_BOOL_SERIALIZER(Closed, false);
}
}  // namespace w_curve2d

namespace w_line2d {
REGISTER_OBJECT_WRAPPER2(korvel_pfLine2d, new pfLine2d, pfLine2d, "korvel::pfLine2d",
                         "osg::Object korvel::pfCurve2d korvel::pfLine2d") {
  ADD_VEC2D_SERIALIZER(Point1, osg::Vec2d());
  ADD_VEC2D_SERIALIZER(Point2, osg::Vec2d());
}
}  // namespace w_line2d

namespace w_circle2d {
REGISTER_OBJECT_WRAPPER2(korvel_pfCircle2d, new pfCircle2d, pfCircle2d, "korvel::pfCircle2d",
                         "osg::Object korvel::pfCurve2d korvel::pfCircle2d") {
  ADD_VEC2D_SERIALIZER(Origin, osg::Vec2d());
  ADD_DOUBLE_SERIALIZER(Radius, 1.0);
}
}  // namespace w_circle2d

namespace w_nurb2d {
KORVEL_LIST_SERIALIZER(pfNurbCurve2d, Knots, knots_)
KORVEL_LIST_SERIALIZER(pfNurbCurve2d, ControlHull, hull_)
KORVEL_LIST_SERIALIZER(pfNurbCurve2d, Weights, weights_)
REGISTER_OBJECT_WRAPPER2(korvel_pfNurbCurve2d, new pfNurbCurve2d, pfNurbCurve2d,
                         "korvel::pfNurbCurve2d",
                         "osg::Object korvel::pfCurve2d korvel::pfNurbCurve2d") {
  ADD_INT_SERIALIZER(Order, 2);
  ADD_USER_SERIALIZER(Knots);
  ADD_USER_SERIALIZER(ControlHull);
  ADD_USER_SERIALIZER(Weights);
}
}  // namespace w_nurb2d

namespace w_poly2d {
static bool checkPatches(const pfPieceWisePolyCurve2d&) { return true; }
static bool readPatches(osgDB::InputStream& is, pfPieceWisePolyCurve2d& c) {
  const unsigned n = is.readSize();
  if (n > kMaxItems || (is.getException() != nullptr)) return false;
  c.patches_.clear();
  is >> is.BEGIN_BRACKET;
  for (unsigned i = 0; i < n && !(is.getException() != nullptr); ++i) {
    pfPolyPatch2d p;
    is >> p.lo >> p.hi;
    if (!ReadList(is, p.coefficients)) return false;
    c.patches_.push_back(p);
  }
  is >> is.END_BRACKET;
  return !(is.getException() != nullptr);
}
static bool writePatches(osgDB::OutputStream& os, const pfPieceWisePolyCurve2d& c) {
  os.writeSize(static_cast<unsigned>(c.patches_.size()));
  os << os.BEGIN_BRACKET << std::endl;
  for (const pfPolyPatch2d& p : c.patches_) {
    os << p.lo << p.hi;
    WriteList(os, p.coefficients);
  }
  os << os.END_BRACKET << std::endl;
  return true;
}
REGISTER_OBJECT_WRAPPER2(korvel_pfPieceWisePolyCurve2d, new pfPieceWisePolyCurve2d,
                         pfPieceWisePolyCurve2d, "korvel::pfPieceWisePolyCurve2d",
                         "osg::Object korvel::pfCurve2d korvel::pfPieceWisePolyCurve2d") {
  ADD_USER_SERIALIZER(Patches);
}
}  // namespace w_poly2d

namespace w_rep {
REGISTER_OBJECT_WRAPPER2(korvel_pfRep, new pfRep, pfRep, "korvel::pfRep",
                         "osg::Object osg::Node osg::Geode korvel::pfRep") {
  ADD_VEC3D_SERIALIZER(Origin, osg::Vec3d());
  ADD_MATRIXD_SERIALIZER(Orientation, osg::Matrixd());
}
}  // namespace w_rep

#define KORVEL_REP_CHAIN "osg::Object osg::Node osg::Geode korvel::pfRep "

namespace w_curve3d {
REGISTER_OBJECT_WRAPPER2(korvel_pfCurve3d, new pfCurve3d, pfCurve3d, "korvel::pfCurve3d",
                         KORVEL_REP_CHAIN "korvel::pfCurve3d") {
  ADD_DOUBLE_SERIALIZER(BeginT, 0.0);
  ADD_DOUBLE_SERIALIZER(EndT, 1.0);
  ADD_BOOL_SERIALIZER(Closed, false);
}
}  // namespace w_curve3d

namespace w_line3d {
REGISTER_OBJECT_WRAPPER2(korvel_pfLine3d, new pfLine3d, pfLine3d, "korvel::pfLine3d",
                         KORVEL_REP_CHAIN "korvel::pfCurve3d korvel::pfLine3d") {
  ADD_VEC3D_SERIALIZER(Point1, osg::Vec3d());
  ADD_VEC3D_SERIALIZER(Point2, osg::Vec3d());
}
}  // namespace w_line3d

namespace w_circle3d {
REGISTER_OBJECT_WRAPPER2(korvel_pfCircle3d, new pfCircle3d, pfCircle3d, "korvel::pfCircle3d",
                         KORVEL_REP_CHAIN "korvel::pfCurve3d korvel::pfCircle3d") {
  ADD_DOUBLE_SERIALIZER(Radius, 1.0);
}
}  // namespace w_circle3d

namespace w_nurb3d {
KORVEL_LIST_SERIALIZER(pfNurbCurve3d, Knots, knots_)
KORVEL_LIST_SERIALIZER(pfNurbCurve3d, ControlHull, hull_)
KORVEL_LIST_SERIALIZER(pfNurbCurve3d, Weights, weights_)
REGISTER_OBJECT_WRAPPER2(korvel_pfNurbCurve3d, new pfNurbCurve3d, pfNurbCurve3d,
                         "korvel::pfNurbCurve3d",
                         KORVEL_REP_CHAIN "korvel::pfCurve3d korvel::pfNurbCurve3d") {
  ADD_INT_SERIALIZER(Order, 2);
  ADD_USER_SERIALIZER(Knots);
  ADD_USER_SERIALIZER(ControlHull);
  ADD_USER_SERIALIZER(Weights);
}
}  // namespace w_nurb3d

namespace w_poly3d {
static bool checkPatches(const pfPieceWisePolyCurve3d&) { return true; }
static bool readPatches(osgDB::InputStream& is, pfPieceWisePolyCurve3d& c) {
  const unsigned n = is.readSize();
  if (n > kMaxItems || (is.getException() != nullptr)) return false;
  c.patches_.clear();
  is >> is.BEGIN_BRACKET;
  for (unsigned i = 0; i < n && !(is.getException() != nullptr); ++i) {
    pfPolyPatch3d p;
    is >> p.lo >> p.hi;
    if (!ReadList(is, p.coefficients)) return false;
    c.patches_.push_back(p);
  }
  is >> is.END_BRACKET;
  return !(is.getException() != nullptr);
}
static bool writePatches(osgDB::OutputStream& os, const pfPieceWisePolyCurve3d& c) {
  os.writeSize(static_cast<unsigned>(c.patches_.size()));
  os << os.BEGIN_BRACKET << std::endl;
  for (const pfPolyPatch3d& p : c.patches_) {
    os << p.lo << p.hi;
    WriteList(os, p.coefficients);
  }
  os << os.END_BRACKET << std::endl;
  return true;
}
REGISTER_OBJECT_WRAPPER2(korvel_pfPieceWisePolyCurve3d, new pfPieceWisePolyCurve3d,
                         pfPieceWisePolyCurve3d, "korvel::pfPieceWisePolyCurve3d",
                         KORVEL_REP_CHAIN "korvel::pfCurve3d korvel::pfPieceWisePolyCurve3d") {
  ADD_USER_SERIALIZER(Patches);
}
}  // namespace w_poly3d

namespace w_para {
static bool checkTrimLoops(const pfParaSurface&) { return true; }
static bool readTrimLoops(osgDB::InputStream& is, pfParaSurface& s) {
  const unsigned n = is.readSize();
  if (n > kMaxItems || (is.getException() != nullptr)) return false;
  s.loops_.clear();
  is >> is.BEGIN_BRACKET;
  for (unsigned i = 0; i < n && !(is.getException() != nullptr); ++i) {
    const unsigned m = is.readSize();
    if (m > kMaxItems || (is.getException() != nullptr)) return false;
    std::vector<pfEdge> loop;
    is >> is.BEGIN_BRACKET;
    for (unsigned k = 0; k < m && !(is.getException() != nullptr); ++k) {
      osg::ref_ptr<osg::Object> o = is.readObject();
      pfEdge e;
      e.setContCurve(dynamic_cast<pfCurve2d*>(o.get()));
      loop.push_back(e);
    }
    is >> is.END_BRACKET;
    s.loops_.push_back(loop);
  }
  is >> is.END_BRACKET;
  return !(is.getException() != nullptr);
}
static bool writeTrimLoops(osgDB::OutputStream& os, const pfParaSurface& s) {
  os.writeSize(static_cast<unsigned>(s.loops_.size()));
  os << os.BEGIN_BRACKET << std::endl;
  for (const std::vector<pfEdge>& loop : s.loops_) {
    os.writeSize(static_cast<unsigned>(loop.size()));
    os << os.BEGIN_BRACKET << std::endl;
    for (const pfEdge& e : loop) os.writeObject(e.getContCurve());
    os << os.END_BRACKET << std::endl;
  }
  os << os.END_BRACKET << std::endl;
  return true;
}
REGISTER_OBJECT_WRAPPER2(korvel_pfParaSurface, new pfParaSurface, pfParaSurface,
                         "korvel::pfParaSurface", KORVEL_REP_CHAIN "korvel::pfParaSurface") {
  ADD_USER_SERIALIZER(TrimLoops);
}
}  // namespace w_para

namespace w_plane {
REGISTER_OBJECT_WRAPPER2(korvel_pfPlaneSurface, new pfPlaneSurface, pfPlaneSurface,
                         "korvel::pfPlaneSurface",
                         KORVEL_REP_CHAIN "korvel::pfParaSurface korvel::pfPlaneSurface") {
  ADD_VEC3D_SERIALIZER(Point1, osg::Vec3d());
  ADD_VEC3D_SERIALIZER(Point2, osg::Vec3d());
  ADD_VEC3D_SERIALIZER(Point3, osg::Vec3d());
}
}  // namespace w_plane

namespace w_nurbsurf {
KORVEL_LIST_SERIALIZER(pfNurbSurface, UKnots, uKnots_)
KORVEL_LIST_SERIALIZER(pfNurbSurface, VKnots, vKnots_)
KORVEL_LIST_SERIALIZER(pfNurbSurface, Weights, weights_)
static bool checkControlHull(const pfNurbSurface&) { return true; }
static bool readControlHull(osgDB::InputStream& is, pfNurbSurface& s) {
  int u = 0, v = 0;
  is >> u >> v;
  if ((is.getException() != nullptr) || u < 0 || v < 0 || static_cast<long long>(u) * v > kMaxItems)
    return false;
  if (!ReadList(is, s.hull_) || s.hull_.size() != static_cast<std::size_t>(u) * v) return false;
  s.uCount_ = u;
  s.vCount_ = v;
  return true;
}
static bool writeControlHull(osgDB::OutputStream& os, const pfNurbSurface& s) {
  os << s.uCount_ << s.vCount_;
  WriteList(os, s.hull_);
  return true;
}
REGISTER_OBJECT_WRAPPER2(korvel_pfNurbSurface, new pfNurbSurface, pfNurbSurface,
                         "korvel::pfNurbSurface",
                         KORVEL_REP_CHAIN "korvel::pfParaSurface korvel::pfNurbSurface") {
  ADD_INT_SERIALIZER(UOrder, 2);
  ADD_INT_SERIALIZER(VOrder, 2);
  ADD_USER_SERIALIZER(UKnots);
  ADD_USER_SERIALIZER(VKnots);
  ADD_USER_SERIALIZER(ControlHull);
  ADD_USER_SERIALIZER(Weights);
}
}  // namespace w_nurbsurf

namespace w_polysurf {
static bool checkPatches(const pfPieceWisePolySurface&) { return true; }
static bool readPatches(osgDB::InputStream& is, pfPieceWisePolySurface& s) {
  int u = 0, v = 0;
  is >> u >> v;
  if ((is.getException() != nullptr) || u < 0 || v < 0 || static_cast<long long>(u) * v > kMaxItems)
    return false;
  s.patches_.clear();
  is >> is.BEGIN_BRACKET;
  for (long long i = 0; i < static_cast<long long>(u) * v && !(is.getException() != nullptr); ++i) {
    pfPolyPatchSurface p;
    is >> p.uOrder >> p.vOrder;
    if (!ReadList(is, p.coefficients)) return false;
    s.patches_.push_back(p);
  }
  is >> is.END_BRACKET;
  s.uPatches_ = u;
  s.vPatches_ = v;
  return !(is.getException() != nullptr);
}
static bool writePatches(osgDB::OutputStream& os, const pfPieceWisePolySurface& s) {
  os << s.uPatches_ << s.vPatches_;
  os << os.BEGIN_BRACKET << std::endl;
  for (const pfPolyPatchSurface& p : s.patches_) {
    os << p.uOrder << p.vOrder;
    WriteList(os, p.coefficients);
  }
  os << os.END_BRACKET << std::endl;
  return true;
}
REGISTER_OBJECT_WRAPPER2(korvel_pfPieceWisePolySurface, new pfPieceWisePolySurface,
                         pfPieceWisePolySurface, "korvel::pfPieceWisePolySurface",
                         KORVEL_REP_CHAIN "korvel::pfParaSurface korvel::pfPieceWisePolySurface") {
  ADD_USER_SERIALIZER(Patches);
}
}  // namespace w_polysurf
