// The manikin facade's attached geometry: target geometry and meshes hung on
// the manikin as external objects, OBJ skins, the user-attached objects as a
// data set with their materials, surface-description names, surface-proxy
// files and meshes mapped onto the skin.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/shoe.h"
#include "ngkernel/common_code/external_object/external_object.h"
#include "ngkernel/common_code/posture_prediction/restrictions/arc.h"
#include "ngkernel/common_code/posture_prediction/restrictions/bspline_curve.h"
#include "ngkernel/common_code/posture_prediction/restrictions/curve_on_surface.h"
#include "ngkernel/common_code/posture_prediction/restrictions/line.h"
#include "ngkernel/common_code/posture_prediction/restrictions/line_segment.h"
#include "ngkernel/common_code/posture_prediction/restrictions/point.h"
#include "ngkernel/common_code/posture_prediction/restrictions/polygon.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/interface/if_util.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/manikin_records.h"
#include "ngkernel/interface/name_mapper.h"
#include "ngkernel/interface/target_geometry.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable_container.h"
#include "ngkernel/model_foundation/manikin/surf_descr.h"

namespace NSKorvel {
namespace NSInterface {

namespace {

using NSCommonCode::ExternalObject;
using NSModelFoundation::AttachedObject;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::IModelNode;
using NSModelFoundation::ModelFile;
using NSModelFoundation::SaveRestoreRegistry;
using NSModelFoundation::StorableContainer;
using NSModelFoundation::SurfDescr;

// An object carrying this attribute belongs to the user's data set: it is saved by saveExtObject
// and reached by the material functions.
const char kUserAttached[] = "OOIfIsUserAttached";
const char kMaterialFile[] = "OOIf-KVS-MaterialFile";
// The OBJ skins are modelled in inches; the manikin's unit is 1/100 mm.
constexpr double kObjScale = 2540.0;

// The list takes over the attribute; it is released only after addAttribute has returned, so an
// exception there does not leak it.
void markUserAttached(AttachedObject& object) {
  auto attribute = std::make_unique<NSModelFoundation::BoolAttr>(kUserAttached, true);
  object.getAttrList().addAttribute(attribute.get(), true);
  attribute.release();
}

// The presence of the attribute decides, not its value: a BoolAttr of this name that holds false
// would count as well.
bool isUserAttached(const AttachedObject& object) {
  return dynamic_cast<const NSModelFoundation::BoolAttr*>(
             object.getAttrList().findAttribute(kUserAttached)) != nullptr;
}

// Returns a separate list of pointers, in the order of the manikin's own list. The objects still
// belong to the manikin, so the pointers hold only as long as the objects stay attached.
std::vector<AttachedObject*> userAttached(const BasicManikin& manikin) {
  std::vector<AttachedObject*> objects;
  for (AttachedObject* object : manikin.getAttachedObjects()) {
    if (isUserAttached(*object)) objects.push_back(object);
  }
  return objects;
}

void checkNameFree(const BasicManikin& manikin, const std::string& name) {
  if (manikin.findAttachedObject(name)) {
    throw InterfaceException(InterfaceException::NAME_IN_USE,
                             "An object of this name already exists");
  }
}

// Builds the object (which attaches itself) after the name check and marks
// it user-attached.
template <class Make>
void attach(KorvelManikin& manikin, const std::string& name, Make make) {
  guarded([&] {
    // The name is tested before make() runs. A name already taken is therefore reported even if
    // the target geometry is invalid too, and no object is built for it.
    checkNameFree(manikin, name);
    // The unique_ptr covers the time until the mark is set: if marking throws, the new object is
    // deleted again.
    std::unique_ptr<ExternalObject> object(make());
    markUserAttached(*object);
    object.release();  // the manikin owns its attached objects
  });
}

// Gives the kernel geometry behind a target facade. The reference points into the facade's object,
// so it must be used while the facade lives; the callers use it within the constructor call.
template <class Facade>
const auto& geometryOf(const Facade& facade) {
  if (!facade.isValid()) {
    throw InterfaceException(InterfaceException::NULL_POINTER, "Invalid target object");
  }
  return *facade.getObject();
}

// The record is tied to the event of a changed attached object. Loading therefore writes it last,
// after the objects have been attached.
void setExtObjectRecord(BasicManikin& manikin, const std::string& text) {
  IfUtil::setStringInfo(manikin, NSModelFoundation::kAttrExtObjectFileName,
                        BasicManikin::kAttachedObjectChanged, text);
}

void writeUserAttached(const BasicManikin& manikin, ModelFile& file,
                       ModelFile::StoreMethod method) {
  StorableContainer container;
  // Only marked objects are stored, so attached objects without the mark, such as a skin the user
  // did not import, stay out of the data set. The container refers to the objects; the manikin
  // goes on owning them.
  for (const AttachedObject* object : userAttached(manikin)) container.addStorable(*object);
  file.save(container, method);
}

// The elements of a stored container, created on the manikin one by one.
// The top object is checked before anything is created.
void readUserAttached(KorvelManikin& manikin, ModelFile& file) {
  const IModelNode top = file.getTopNode();
  if (top.getNodeName() != "StorableContainer") {
    throw InterfaceException(InterfaceException::NO_MAPPING, "Unexpected object type");
  }
  SaveRestoreRegistry& registry = SaveRestoreRegistry::getInstance();
  // Gives the registry the manikin on which the elements are created. It must live until the loop
  // is done.
  SaveRestoreRegistry::CreationGuard scope(&manikin, false);
  for (const IModelNode& member : top.getMemberNodes()) {
    std::unique_ptr<NSModelFoundation::Storable> created(
        registry.create(member.getNodeName(), member, ""));
    // An element that is no attached object is freed by the unique_ptr when the exception leaves
    // the loop.
    auto* object = dynamic_cast<AttachedObject*>(created.get());
    if (!object) {
      throw InterfaceException(InterfaceException::NO_MAPPING, "Unexpected object type");
    }
    // Marking each element again makes the loaded objects part of the next save. After that the
    // manikin owns the object, and the unique_ptr lets go.
    markUserAttached(*object);
    created.release();
  }
}

bool passes(const SurfDescr& surface, Manikin::TSurfDescrFilter filter) {
  switch (filter) {
    case Manikin::PRIMARY_SURFACES:
      return surface.isPrimary();
    case Manikin::SECONDARY_SURFACES:
      return !surface.isPrimary();
    case Manikin::ALL_SURFACES:
      return true;
  }
  // Reached only by a value outside the enumeration, which then selects nothing.
  return false;
}

std::vector<std::string> surfNamesOf(const AttachedObject* object,
                                     Manikin::TSurfDescrFilter filter) {
  std::vector<std::string> names;
  // A null object gives an empty list, so the callers can pass on the result of a lookup
  // unchecked.
  if (!object) return names;
  for (auto it = object->begin<SurfDescr>(); it != object->end<SurfDescr>(); ++it) {
    const SurfDescr& surface = *it;
    if (passes(surface, filter)) names.push_back(surface.getName());
  }
  return names;
}

// A free name of the manikin's attached objects, for an object that waits
// to be replaced.
std::string parkingName(const BasicManikin& manikin, const std::string& name) {
  // "Skin" becomes "Skin#replaced", or "Skin#replaced#" if that is taken as well; the loop adds
  // signs until the name is free.
  std::string parked = name + "#replaced";
  while (manikin.findAttachedObject(parked)) parked += "#";
  return parked;
}

// XML attribute text: the five markup characters as entities.
std::string xmlEscaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Each character of the input is looked at once, so the ampersand that starts a written entity
  // is not escaped a second time.
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      // An XML parser turns a literal tab or line break in an attribute value into a space.
      // Written as character references they survive the reading.
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The proxy lines of every surface description among the member elements
// of `top`, depth first in document order (an explicit stack: stored
// nesting may be deep).
std::string proxyLines(const IModelNode& top, const std::string& dir, const std::string& file) {
  std::string lines;
  // Each level of the stack holds the siblings that are still to be visited. The top node itself
  // is not tested, only what lies below it.
  std::vector<std::list<IModelNode>> stack;
  stack.push_back(top.getMemberNodes());
  while (!stack.empty()) {
    // This level is finished; the walk goes on with the remaining siblings one level up.
    if (stack.back().empty()) {
      stack.pop_back();
      continue;
    }
    // The node is copied before pop_front destroys the list element it came from.
    const IModelNode node = stack.back().front();
    stack.back().pop_front();
    const std::string kind = node.getNodeName();
    if (kind == "BPBasedSurfDescr" || kind == "TrimmedSurfDescr" || kind == "BlendingSurfDescr") {
      const std::string name = node.attributeExists("Name") ? node.getStringAttribute("Name") : "";
      const std::string parent =
          node.attributeExists("Parent") ? node.getStringAttribute("Parent") : "";
      // A surface description without a name gives no line, but its members are still visited. An
      // empty parent only leaves out the Parent attribute.
      if (!name.empty()) {
        lines += "  <MSurfDescrProxy Name=\"" + xmlEscaped(name) + "\"";
        if (!parent.empty()) lines += " Parent=\"" + xmlEscaped(parent) + "\"";
        lines += " Dir=\"" + xmlEscaped(dir) + "\" File=\"" + xmlEscaped(file) + "\"/>\n";
      }
    }
    // Done for nodes of every kind, since surface descriptions may lie inside other elements. The
    // members are visited before the next sibling: with A holding A1, followed by B, the order is
    // A, A1, B.
    stack.push_back(node.getMemberNodes());
  }
  return lines;
}

// All failures of writeBeside end in this one error. Being noreturn, it needs no return statement
// after the call.
[[noreturn]] void openFailed() {
  throw InterfaceException(InterfaceException::OPEN_FILE_FAILED, "Failed to open output file");
}

// Writes `text` to a new file beside `path` and renames it over `path`, so
// a failure leaves an earlier file as it was.
void writeBeside(const std::string& path, const std::string& text) {
  // "out/a.xml" is split into "out/" and "a.xml", and the temporary name starts as
  // "out/.a.xml.XXXXXX". A path without a slash keeps an empty directory and so stays in the
  // working directory.
  const std::size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // The path is empty or ends in a slash, so there is no file name to write to.
  if (base.empty()) openFailed();
  // The temporary file lies in the target's own directory because rename cannot move a file to
  // another file system.
  std::string temp = dir + "." + base + ".XXXXXX";
  // mkstemp replaces the six X in place and creates the file, so it needs the writable buffer, and
  // `temp` afterwards holds the real name.
  const int fd = mkstemp(temp.data());
  if (fd < 0) openFailed();
  // The mask can be read only by setting it, so the second call puts it back at once.
  const mode_t mask = umask(0);
  umask(mask);
  // mkstemp creates the file for its owner alone. This gives it the rights of an ordinary new
  // file: a mask of 022 yields 0644.
  bool ok = fchmod(fd, 0666 & ~mask) == 0;
  for (std::size_t done = 0; ok && done < text.size();) {
    // write may take fewer bytes than offered, so each round goes on from the count already
    // written.
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    // A call interrupted by a signal before it wrote anything is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 counts as a failure too; otherwise the loop might never end.
    if (n <= 0) {
      ok = false;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  // close stands on the left of && so that the descriptor is closed even after an earlier failure.
  // An error reported only on closing also keeps the old file in place.
  ok = close(fd) == 0 && ok;
  // The rename runs only if everything before it succeeded. It replaces the target in one step, so
  // a reader finds either the old content or the full new one.
  ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    // Removes the unfinished temporary file, so a failed call leaves nothing beside the target.
    unlink(temp.c_str());
    openFailed();
  }
}

}  // namespace

// ------------------------------------------------------ target geometry

void Manikin::attachGeomObject(const std::string& name, const ITargetPoint& point) {
  KorvelManikin& manikin = *manikin_.get();
  // The pattern for all overloads: geometryOf runs inside the lambda, hence within the guard of
  // attach and after the name check, and the new object hangs itself on the manikin given to its
  // constructor.
  attach(manikin, name, [&] { return new ExternalObject(name, manikin, geometryOf(point)); });
}

void Manikin::attachGeomObject(const std::string& name, const ITargetLineSegment& segment) {
  KorvelManikin& manikin = *manikin_.get();
  attach(manikin, name, [&] { return new ExternalObject(name, manikin, geometryOf(segment)); });
}

void Manikin::attachGeomObject(const std::string& name, const ITargetUnboundedLine& line) {
  KorvelManikin& manikin = *manikin_.get();
  attach(manikin, name, [&] { return new ExternalObject(name, manikin, geometryOf(line)); });
}

void Manikin::attachGeomObject(const std::string& name, const ITargetPolygon& polygon) {
  KorvelManikin& manikin = *manikin_.get();
  attach(manikin, name, [&] { return new ExternalObject(name, manikin, geometryOf(polygon)); });
}

void Manikin::attachGeomObject(const std::string& name, const ITargetArc& arc, int count) {
  KorvelManikin& manikin = *manikin_.get();
  // The count goes to the constructor as given, and likewise for the two curve overloads below.
  attach(manikin, name, [&] { return new ExternalObject(name, manikin, geometryOf(arc), count); });
}

void Manikin::attachGeomObject(const std::string& name, const ITargetBSplineCurve& curve,
                               int count) {
  KorvelManikin& manikin = *manikin_.get();
  attach(manikin, name,
         [&] { return new ExternalObject(name, manikin, geometryOf(curve), count); });
}

void Manikin::attachGeomObject(const std::string& name, const ITargetCurveOnSurface& curve,
                               int count) {
  KorvelManikin& manikin = *manikin_.get();
  attach(manikin, name,
         [&] { return new ExternalObject(name, manikin, geometryOf(curve), count); });
}

void Manikin::attachGeomObject(const std::string& name,
                               const std::vector<IBSplineSurface>& surfaces, int nu, int nv) {
  KorvelManikin& manikin = *manikin_.get();
  // Collects the kernel pointers in the order of the given surfaces. They still belong to the
  // caller's facades, which outlive this call.
  std::vector<const NSModelFoundation::BSplineSurfaceIf*> kernel_surfaces;
  kernel_surfaces.reserve(surfaces.size());
  for (const IBSplineSurface& surface : surfaces) kernel_surfaces.push_back(surface.getObject());
  attach(manikin, name, [&] { return new ExternalObject(name, manikin, kernel_surfaces, nu, nv); });
}

void Manikin::attachGeomObject(const std::string& name,
                               std::vector<std::vector<Point3d>> triangles) {
  KorvelManikin& manikin = *manikin_.get();
  attach(manikin, name, [&] { return new ExternalObject(name, manikin, triangles); });
}

void Manikin::detachGeomObject(const std::string& name) { removeAttachedObject(name); }

// Works on any attached object, whether it carries the user mark or not. An unknown name throws
// instead of being ignored.
void Manikin::removeAttachedObject(const std::string& name) {
  KorvelManikin& manikin = *manikin_.get();
  AttachedObject* object = guarded([&] { return manikin.findAttachedObject(name); });
  if (!object) {
    throw InterfaceException(InterfaceException::NAME_IN_USE,
                             "An attached object of this name doesnt exist");
  }
  // Deleting the object is the whole removal; pointers to it that a caller still holds are invalid
  // afterwards.
  guarded([&] { delete object; });
}

std::string Manikin::getNextPointOfAttachedObject(const std::string& object,
                                                  const std::string& point, bool forward) const {
  const auto* external = guarded([&] {
    // Only external objects have the named points asked for here, so an attached object of another
    // class counts as unknown, just like a missing one.
    return dynamic_cast<const ExternalObject*>(manikin_.get()->findAttachedObject(object));
  });
  if (!external) {
    throw InterfaceException(InterfaceException::OBJECTNAME_NOT_EXIST, "Unknown attached object");
  }
  return guarded([&] { return external->getNextPointName(point, forward); });
}

// ------------------------------------------------------------- OBJ skins

void Manikin::importSkinFromObj(const std::string& file_name, const std::string& name,
                                std::string& material_library, void (*progress)(int)) {
  KorvelManikin& manikin = *manikin_.get();
  guarded([&] {
    // The object of that name waits under another name until the new one
    // stands; a failed import gives it its name back.
    AttachedObject* old = manikin.findAttachedObject(name);
    // Renaming frees the name for the new object while the old one stays intact and can still be
    // restored.
    if (old) old->setName(parkingName(manikin, name), "");
    ExternalObject::ProgressCallback report;
    // Without a progress function the callback stays empty.
    if (progress) report = progress;
    std::string library;
    ExternalObject* created = nullptr;
    try {
      // The matrix scales the three axes alike, so a coordinate of 2 inches becomes 5080 units.
      // The material library name goes into a local string first, and the caller's string is
      // written only after success.
      created = new ExternalObject(name, manikin, file_name, library,
                                   Matrix4d::scale(kObjScale, kObjScale, kObjScale, 1.0), report);
    } catch (...) {
      // Catches every exception type, as the old name must come back whatever went wrong; the
      // exception itself is then passed on.
      if (old) old->setName(name, "");
      throw;
    }
    // The former object goes only now that its replacement stands. If there was none, deleting the
    // null pointer does nothing.
    delete old;
    markUserAttached(*created);
    material_library = library;
  });
}

// -------------------------------------------------------------- data set

void Manikin::saveExtObject(const std::string& file_name) const {
  guarded([&] {
    ModelFile file(file_name);
    writeUserAttached(*manikin_.get(), file, ModelFile::Automatic);
    // Written after the save has returned, so an exception while saving leaves the former record.
    // The method is const, yet it updates this record on the manikin.
    setExtObjectRecord(*manikin_.get(), file_name);
  });
}

void Manikin::saveMemoryExtObject(std::string& image) const {
  guarded([&] {
    std::string content;
    // The file object writes into the local string. The caller's image is swapped in at the end,
    // so it stays unchanged if saving throws. No file name is recorded, as there is no file.
    ModelFile file(content, ModelFile::StringIO);
    writeUserAttached(*manikin_.get(), file, ModelFile::InProcessImage);
    image.swap(content);
  });
}

void Manikin::loadExtObject(const std::string& file_name) {
  guarded([&] {
    ModelFile file(file_name);
    // The loaded objects join those already attached; nothing is removed first.
    readUserAttached(*manikin_.get(), file);
    setExtObjectRecord(*manikin_.get(), file_name);
  });
}

void Manikin::loadMemoryExtObject(const std::string& image) {
  guarded([&] {
    std::string content = image;  // the model file reads from a string it may keep
    ModelFile file(content, ModelFile::StringIO);
    readUserAttached(*manikin_.get(), file);
  });
}

void Manikin::setExtObjectFileName(const std::string& text) {
  // Changes the record alone; no file is read or written.
  guarded([&] { setExtObjectRecord(*manikin_.get(), text); });
}

void Manikin::getExtObjectFileName(std::string& name, SaveState& state) const {
  guarded([&] {
    recordState(*manikin_.get(), NSModelFoundation::kAttrExtObjectFileName, name, state);
  });
}

void Manikin::setExtObjectMaterialFilename(const std::string& file_name) {
  guarded([&] {
    // Reaches the objects attached at the time of the call. One attached later does not get the
    // file name until this is called again.
    for (AttachedObject* object : userAttached(*manikin_.get())) {
      auto attribute = std::make_unique<NSModelFoundation::StringAttr>(kMaterialFile, file_name);
      object->getAttrList().addAttribute(attribute.get(), true);
      attribute.release();
    }
  });
}

std::vector<std::string> Manikin::getExtObjectMaterialNames() const {
  return guarded([&] {
    std::vector<std::string> names;
    for (const AttachedObject* object : userAttached(*manikin_.get())) {
      // The names come object by object in index order. A material name used by several objects
      // appears several times.
      for (int i = 0; i < object->numMaterials(); ++i) names.push_back(object->getMaterialName(i));
    }
    return names;
  });
}

// --------------------------------------------------------- surface names

std::vector<std::string> Manikin::getAllSurfNames(TSurfDescrFilter filter) const {
  std::vector<std::string> names;
  const KorvelManikin& manikin = *manikin_.get();
  // Walks the surface descriptions of the manikin as a whole, where the functions below limit
  // themselves to one attached object.
  for (auto it = manikin.begin<SurfDescr>(); it != manikin.end<SurfDescr>(); ++it) {
    const SurfDescr& surface = *it;
    if (passes(surface, filter)) names.push_back(surface.getName());
  }
  return names;
}

std::vector<std::string> Manikin::getSurfDescrNamesForAttachedObject(
    const std::string& object, TSurfDescrFilter filter) const {
  // An unknown object name gives an empty list here, not an exception.
  return surfNamesOf(manikin_.get()->findAttachedObject(object), filter);
}

std::vector<std::string> Manikin::getManikinSkinSurfNames(TSurfDescrFilter filter) const {
  const KorvelManikin& manikin = *manikin_.get();
  // For the gender "Child" the name looked up is "ChildSlicedSkin".
  const AttachedObject* skin = manikin.findAttachedObject(manikin.getGender() + "SlicedSkin");
  // The kernel names its sliced skin otherwise: then the first sliced skin.
  for (const AttachedObject* object : manikin.getAttachedObjects()) {
    if (skin) break;
    if (dynamic_cast<const NSCommonCode::NSSkin::SlicedSkin*>(object)) skin = object;
  }
  return surfNamesOf(skin, filter);
}

std::vector<std::string> Manikin::getShoeSurfDescrNames(TSurfDescrFilter filter) const {
  const KorvelManikin& manikin = *manikin_.get();
  // An empty shoe model means that no shoes are worn, so the search and its fallback are skipped.
  const std::string model = manikin.getShoeModel();
  if (model.empty()) return {};
  // The left shoe under either spelling of its name; the kernel attaches it
  // first.
  const AttachedObject* left = manikin.findAttachedObject(manikin.getGender() + "LeftShoe" + model);
  // For the gender "Child" and a model "M" the two spellings are "ChildLeftShoeM" and "MLeftShoe".
  // If neither is found, the loop below takes the first shoe in the list.
  if (!left) left = manikin.findAttachedObject(model + "LeftShoe");
  for (const AttachedObject* object : manikin.getAttachedObjects()) {
    if (left) break;
    if (dynamic_cast<const NSKorvel::Shoe*>(object)) left = object;
  }
  return surfNamesOf(left, filter);
}

// -------------------------------------------------------- surface proxies

void Manikin::genSurfaceProxies(const std::string& directory, const std::string& model_file,
                                const std::string& output_file) {
  // Reads the model file's node tree without creating any objects from it. The whole text is built
  // in memory before the output file is touched, so a model that cannot be read leaves an earlier
  // output as it was.
  guarded([&] {
    ModelFile file(model_file);
    const IModelNode top = file.getTopNode();
    // Accepts both kinds of separator, so the File attribute holds the bare name whichever one the
    // path uses.
    const std::size_t separator = model_file.find_last_of("/\\");
    const std::string file_text =
        separator == std::string::npos ? model_file : model_file.substr(separator + 1);
    std::string text = "<KORVELModelNode xmlns:xi=\"http://www.w3.org/2001/XInclude\">\n";
    text += "<MSurfaces>\n";
    // Dir takes the directory argument as given; it is not derived from the path of the model
    // file.
    text += proxyLines(top, directory, file_text);
    text += "</MSurfaces>\n";
    text += "</KORVELModelNode>\n";
    writeBeside(output_file, text);
  });
}

// ------------------------------------------------------- mapped meshes

void Manikin::mapExternalObject(const std::string& name, const std::vector<std::vector<int>>& faces,
                                const std::vector<Point3d>& points,
                                const std::vector<int>& face_materials,
                                const std::map<int, std::string>& materials,
                                const std::string& point_prefix, const std::string& surfaces_file,
                                const std::map<std::string, std::string>& name_map,
                                const Matrix4d& transform, bool reverse,
                                const std::string& output_file) {
  KorvelManikin& manikin = *manikin_.get();
  guarded([&] {
    for (AttachedObject* object : manikin.getAttachedObjects()) {
      // Only the first sliced skin in the list is switched to skip its effects, and this happens
      // before the object below is built on the manikin.
      if (auto* skin = dynamic_cast<NSCommonCode::NSSkin::SlicedSkin*>(object)) {
        skin->setSkipEffects(true);
        break;
      }
    }
    // The constructor gets only a pointer to the mapper. Being declared before the object, the
    // mapper is destroyed after it.
    const NameMapper mapper(manikin, name + ".", name_map);
    // The object exists only to be written: the unique_ptr deletes it at the end of the block,
    // also when saving throws. It gets no user mark, and the lasting result is the output file.
    const std::unique_ptr<ExternalObject> object(
        new ExternalObject(name, manikin, faces, points, face_materials, materials, point_prefix,
                           surfaces_file, &mapper, transform, reverse));
    // Written as a container of the one object, the form that loadExtObject
    // and the skin catalogue read.
    StorableContainer container;
    // The container refers to the object without owning it. It is declared later and so is
    // destroyed first, while the object still exists.
    container.addStorable(*object);
    ModelFile(output_file).save(container, ModelFile::Automatic);
  });
}

}  // namespace NSInterface
}  // namespace NSKorvel
