/*
 * Builds, copies, saves and tears down a skin made of slices, and answers name, nearest-point and
 * iteration queries on it. Both constructors take the same path: slices are entered first, which
 * also fills the flat point list and the name maps, then render ids are created on those points,
 * then symmetry attributes and surfaces are added. The order matters because render ids refer to
 * body points that must already exist. Slices, points and surfaces are held by raw pointer and
 * deleted in destroyContents, while the destructors of points and slices report back through
 * removeSkinPoint and removeSlice. Saving writes the same sections that the reading constructor
 * consumes.
 */
#include "ngkernel/common_code/skin/sliced_skin.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <algorithm>
#include <limits>
#include <memory>
#include <typeinfo>
#include <unordered_map>

#include "ngkernel/common_code/skin/skin_slice.h"
#include "ngkernel/common_code/skin/skin_slice_point.h"
#include "ngkernel/common_code/skin/sliced_skin_exception.h"
#include "ngkernel/common_code/skin/sliced_skin_ref_point.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/io/xml_text.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_line_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_point_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_triangle_render_id.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_render_id_io.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/surf_descr.h"

namespace NSModelFoundation {

template <>
NSCommonCode::NSSkin::SlicedSkin* SaveRestoreRegistry::findEntity<NSCommonCode::NSSkin::SlicedSkin>(
    const std::string& name) const {
  using NSCommonCode::NSSkin::SlicedSkin;
  // Being static in a member function, the cache is shared by all calls for this entity type,
  // whichever registry object they go through.
  static Cache cache;
  // The predicate also accepts classes derived from SlicedSkin, because it tests with dynamic_cast
  // and not by exact type.
  Storable* found = findInScopes(
      name, [](const Storable* s) { return dynamic_cast<const SlicedSkin*>(s) != nullptr; },
      &cache);
  // A null result of the search passes through the cast as null, so one check covers it. The
  // function either returns a skin or throws, and callers need no null test.
  auto* skin = dynamic_cast<SlicedSkin*>(found);
  if (!skin) throw ModelBaseException("SaveRestoreRegistry", __LINE__, 56, "");
  return skin;
}

}  // namespace NSModelFoundation

namespace NSCommonCode {
namespace NSSkin {

using NSModelFoundation::BPBasedLineRenderId;
using NSModelFoundation::BPBasedPointRenderId;
using NSModelFoundation::BPBasedTriangleRenderId;
using NSModelFoundation::Line3d;
using NSModelFoundation::RenderInfo;
using NSModelFoundation::SaveRestoreRegistry;
using NSModelFoundation::Storable;
using NSModelFoundation::Triangle3d;

namespace {

// A namespace-scope object, so the factory and type are handed over during static initialization,
// before any model node named SlicedSkin can be read by ordinary code of the program.
const NSModelFoundation::RegisterStorable kRegisterSlicedSkin("SlicedSkin", &SlicedSkin::create,
                                                              typeid(SlicedSkin));

// The caller passes its own __LINE__, so the exception names the place that detected the error and
// not this helper. As the function never returns, code after a failed check may use the checked
// value.
[[noreturn]] void fail(int line, int error) {
  throw SlicedSkinException("SlicedSkin", line, error, "");
}

bool hasMember(const NSModelFoundation::IModelNode& node, const std::string& name) {
  return !node.getMemberNodes(name).empty();
}

// The part a render id is drawn with, as its element names it: the parent,
// else the part of the first point, else nothing.
std::string partName(const NSModelFoundation::SimpleBodyPart* parent,
                     const NSModelFoundation::BodyPoint& first) {
  if (parent) return parent->getName();
  return first.getParentPtr() ? first.getParentPtr()->getName() : std::string();
}

// Finds the counterpart of a source point by name in the registry, so the cloned slices must be
// entered before this is called. A nameless point is refused even if the lookup returns something,
// because an empty name cannot identify a counterpart.
NSModelFoundation::BodyPoint& copiedPoint(const NSModelFoundation::BodyPoint& source) {
  auto* point =
      SaveRestoreRegistry::getInstance().findEntity<NSModelFoundation::BodyPoint>(source.getName());
  if (source.getName().empty() || !point) fail(__LINE__, SlicedSkinException::INCONSISTENT);
  return *point;
}

// A render id without a parent part stays without one in the copy; a named part that has no
// counterpart is an error, not a silent null.
const NSModelFoundation::SimpleBodyPart* copiedPart(const NSModelFoundation::SimpleBodyPart* part) {
  if (!part) return nullptr;
  auto* copy = SaveRestoreRegistry::getInstance().findEntity<NSModelFoundation::SimpleBodyPart>(
      part->getName());
  if (!copy) fail(__LINE__, SlicedSkinException::INCONSISTENT);
  return copy;
}

// The body points and parts the render ids of one reading name, each name
// looked up in the registry once: triangles share their vertices, and
// creating render ids enters no body point or part, so the first answer
// stays the registry's answer for the whole reading.
class RenderIdNames {
 public:
  // As bp_render_id_io::findBodyPoint without prefix.
  NSModelFoundation::BodyPoint& point(const NSModelFoundation::IModelNode& node,
                                      const char* attribute) {
    const std::string name = node.getStringAttribute(attribute);
    // The key is the name alone, not the attribute, so a point read as Vertex1 of one triangle is
    // reused when it is Vertex3 of the next.
    auto it = points_.find(name);
    if (it != points_.end()) return *it->second;
    NSModelFoundation::BodyPoint& found =
        NSModelFoundation::bp_render_id_io::findBodyPoint(node, attribute, "");
    points_.emplace(name, &found);
    return found;
  }
  // As bp_render_id_io::findParent.
  NSModelFoundation::SimpleBodyPart* parent(const NSModelFoundation::IModelNode& node) {
    // A missing attribute and an empty one both mean no parent. The empty name is filtered out
    // before the lookup, so it never reaches the registry; partName writes such an empty name when
    // it finds no part.
    if (!node.attributeExists("Parent")) return nullptr;
    const std::string name = node.getStringAttribute("Parent");
    if (name.empty()) return nullptr;
    auto it = parents_.find(name);
    if (it != parents_.end()) return it->second;
    NSModelFoundation::SimpleBodyPart* found =
        SaveRestoreRegistry::getInstance().findEntity<NSModelFoundation::SimpleBodyPart>(name);
    parents_.emplace(name, found);
    return found;
  }

 private:
  std::unordered_map<std::string, NSModelFoundation::BodyPoint*> points_;
  std::unordered_map<std::string, NSModelFoundation::SimpleBodyPart*> parents_;
};

// Erases `object` from the vector and its name entry, when the entry is
// its own; SlicedSkinException 2 when the vector does not hold it.
template <class T>
void eraseHeld(std::vector<T*>& list, std::map<std::string, T*>& by_name, T* object) {
  auto it = std::find(list.begin(), list.end(), object);
  if (it == list.end()) fail(__LINE__, SlicedSkinException::INCONSISTENT);
  auto entry = by_name.find(object->getName());
  // Names may repeat, and the map keeps only the first object entered under a name. If two points
  // are called P, removing the second must leave the entry of the first, hence the comparison of
  // pointers. The name is read here, so the object must still be able to give it when it calls
  // from its destructor.
  if (entry != by_name.end() && entry->second == object) by_name.erase(entry);
  list.erase(it);
}

// Iterates the scale degrees of freedom of all slices, slice by slice.
template <class Skin, class Imp>
class DOFIterator : public Imp {
 public:
  // The position is a slice number and an index within that slice. The end is the slice count with
  // index 0, so begin equals end for a skin without slices.
  DOFIterator(Skin& skin, std::size_t slice) : skin_(&skin), slice_(slice) {}
  NSModelFoundation::DegreeOfFreedom& operator*() const override {
    if (slice_ >= skin_->getSlices().size()) fail(__LINE__, SlicedSkinException::INCONSISTENT);
    // The const_cast lets this one template implement both the const and the modifiable iterator
    // interface.
    return const_cast<NSModelFoundation::DegreeOfFreedom&>(
        skin_->getSlices()[slice_]->getDOF(index_));
  }
  void operator++() override {
    if (slice_ >= skin_->getSlices().size()) fail(__LINE__, SlicedSkinException::INCONSISTENT);
    // Moves to the next slice once the current one is used up. With slices of 2 and 3 degrees of
    // freedom the positions are (0,0), (0,1), (1,0), (1,1), (1,2) and then (2,0), which equals the
    // end position.
    if (++index_ >= skin_->getSlices()[slice_]->getNumDOFs()) {
      index_ = 0;
      ++slice_;
    }
  }
  Imp* clone() const override { return new DOFIterator(*this); }
  // Compared at every step of a loop: the exact type is checked (which for
  // one type compares the type names' addresses) instead of a cast.
  bool operator==(const Imp& other) const override {
    if (typeid(other) != typeid(DOFIterator)) return false;
    const auto& o = static_cast<const DOFIterator&>(other);
    // The skin is part of the comparison, so iterators over two different skins are never equal,
    // even at the same slice and index.
    return o.skin_ == skin_ && o.slice_ == slice_ && o.index_ == index_;
  }

 private:
  Skin* skin_;
  std::size_t slice_;
  int index_ = 0;
};

}  // namespace

// ------------------------------------------------------------ construction

Storable* SlicedSkin::create(const IModelNode& node, const std::string& prefix) {
  // The prefix is passed on only to fit the factory signature; the constructor ignores it.
  return new SlicedSkin(node, prefix);
}

// The base part is built first, since the name mapper needs the manikin from it.
SlicedSkin::SlicedSkin(const IModelNode& node, const std::string& /*prefix*/)
    : Skin(node.getBaseClassNode("Skin")), name_mapper_(getManikin()) {
  try {
    SaveRestoreRegistry& registry = SaveRestoreRegistry::getInstance();
    for (const IModelNode& member : node.getMemberNodes("SkinSlice")) {
      // The object stays owned by the unique_ptr until its type is known, so a member that turns
      // out not to be a slice is deleted before the error leaves the loop.
      std::unique_ptr<Storable> object(registry.create(member.getNodeName(), member, ""));
      auto* slice = dynamic_cast<SkinSlice*>(object.get());
      if (!slice) fail(__LINE__, SlicedSkinException::BAD_MODEL_DATA);
      object.release();
      enterSlice(slice);
    }
    // Line and triangle entries name their vertices, so this can run only after the loop above has
    // created the slice points.
    initRenderInfo(node);
    readSymInfo(node);
    initSymmetryInfo();
    initSurfDescrs(node);
  } catch (...) {
    // The destructor does not run for an object whose constructor threw, so the slices, points and
    // surfaces entered so far are deleted here before the error is passed on.
    destroyContents();
    throw;
  }
}

// Render ids refer to particular body points and parts, so they cannot be taken over from the
// source; each is rebuilt on the counterparts of the same name. Texture coordinates and explicit
// pairs are plain values and are copied. The name mapper is made anew for the copy's own manikin.
SlicedSkin::SlicedSkin(const SlicedSkin& other)
    : Skin(other),
      texture_coords_(other.texture_coords_),
      explicit_symmetry_(other.explicit_symmetry_),
      name_mapper_(getManikin()) {
  try {
    // Cloned slices come first, because copiedPoint below looks up their points by name.
    for (const SkinSlice* slice : other.slices_) enterSlice(slice->clone());
    initPointRenderInfo();
    auto* lines = new RenderInfo<Line3d>;
    addRenderInfo(*lines);
    for (const BPBasedLineRenderId* line : other.lines_) {
      auto* copy = new BPBasedLineRenderId(copiedPoint(line->getBodyPoint1()),
                                           copiedPoint(line->getBodyPoint2()),
                                           copiedPart(line->getParent()), -1);
      addRenderId<Line3d>(*lines, copy);
      lines_.push_back(copy);
    }
    auto* triangles = new RenderInfo<Triangle3d>;
    addRenderInfo(*triangles);
    for (const BPBasedTriangleRenderId* triangle : other.triangles_) {
      auto* copy = new BPBasedTriangleRenderId(
          copiedPoint(triangle->getBodyPoint1()), copiedPoint(triangle->getBodyPoint2()),
          copiedPoint(triangle->getBodyPoint3()), copiedPart(triangle->getParent()),
          triangle->getMaterialIndex(), false, triangle->getTextureIndex1(),
          triangle->getTextureIndex2(), triangle->getTextureIndex3());
      addRenderId<Triangle3d>(*triangles, copy);
      triangles_.push_back(copy);
    }
    // Needs both the complete triangle list and the texture coordinates, which the initializer
    // list has already copied.
    genTriMeshFromTriangles(texture_coords_);
    initSymmetryInfo();
    copySurfDescrs(other);
  } catch (...) {
    destroyContents();
    throw;
  }
}

SlicedSkin* SlicedSkin::clone() const { return new SlicedSkin(*this); }

SlicedSkin::~SlicedSkin() { destroyContents(); }

// Used by the destructor and by both constructors on failure, so it has to cope with a partly
// filled skin. Points go before slices, since a point's destructor still reaches its slice.
// Afterwards the lists are empty, so a further call does nothing.
void SlicedSkin::destroyContents() {
  while (!skin_points_.empty()) {
    SkinSlicePoint* last = skin_points_.back();
    delete last;  // leaves its slice and this skin
    // Normally the destructor has already taken the point out of the list. Popping without this
    // check would then drop the next point without deleting it; omitting the pop altogether could
    // leave the loop running on a deleted point.
    if (!skin_points_.empty() && skin_points_.back() == last) skin_points_.pop_back();
  }
  skin_points_by_name_.clear();
  while (!slices_.empty()) {
    SkinSlice* last = slices_.back();
    delete last;
    if (!slices_.empty() && slices_.back() == last) slices_.pop_back();
  }
  slices_by_name_.clear();
  // Unlike points and slices, surfaces are removed from the list here directly after deletion.
  while (!surf_descrs_.empty()) {
    delete surf_descrs_.back();
    surf_descrs_.pop_back();
  }
}

// Takes ownership of the slice and gathers its points into the flat list. Slices A with a1, a2 and
// B with b1 give a1, a2, b1, and this order decides iteration and which of equally near points is
// found.
void SlicedSkin::enterSlice(SkinSlice* slice) {
  slice->setSlicedSkin(this);
  slices_.push_back(slice);
  // emplace keeps an existing entry, so for a repeated name the vector holds both slices while
  // lookup by name finds the first one entered.
  slices_by_name_.emplace(slice->getName(), slice);
  for (SkinSlicePoint* point : slice->getPoints()) {
    if (!point) continue;
    skin_points_.push_back(point);
    skin_points_by_name_.emplace(point->getName(), point);
  }
}

// The group is added even if no point is displayed. The display flag is asked once, at this
// moment, and a later change of it does not alter the ids made here.
void SlicedSkin::initPointRenderInfo() {
  auto* points = new RenderInfo<Point3d>;
  addRenderInfo(*points);
  for (SkinSlicePoint* point : skin_points_) {
    if (point->isToBeDisplayed())
      addRenderId<Point3d>(*points, new BPBasedPointRenderId(*point, -1));
  }
}

void SlicedSkin::initRenderInfo(const IModelNode& node) {
  initPointRenderInfo();
  auto* lines = new RenderInfo<Line3d>;
  addRenderInfo(*lines);
  // Every line goes into both the render group and lines_; save walks lines_, so a line added only
  // to the group would be lost on writing.
  auto add_line = [&](BPBasedLineRenderId* line) {
    addRenderId<Line3d>(*lines, line);
    lines_.push_back(line);
  };
  // Lines around slices; a malformed entry ends the step.
  if (hasMember(node, "SliceLines")) {
    // Lines added before the exception stay in place; only the remaining entries are skipped, and
    // reading goes on with the next section.
    try {
      for (const IModelNode& member : node.getMemberNode("SliceLines").getMemberNodes()) {
        const std::string name = member.getStringAttribute("Slice");
        SkinSlice* slice = name.empty() ? nullptr : findSlice(name);
        // An entry without a slice name, or naming a slice this skin does not have, is skipped
        // without ending the loop.
        if (!slice) continue;
        // A slice line is closed unless the attribute is present and zero.
        const bool closed =
            !member.attributeExists("closed") || member.getIntAttribute("closed") != 0;
        const auto& points = slice->getPoints();
        const std::size_t n = points.size();
        for (std::size_t i = 0; i < n; ++i) {
          if (i + 1 == n && !closed) break;
          add_line(
              new BPBasedLineRenderId(*points[i], *points[(i + 1) % n], slice->getBodyPart(), -1));
        }
      }
    } catch (const NSModelFoundation::BaseException&) {
    }
  }
  if (hasMember(node, "Lines")) {
    try {
      for (const IModelNode& member : node.getMemberNode("Lines").getMemberNodes()) {
        add_line(new BPBasedLineRenderId(member, ""));
      }
    } catch (const NSModelFoundation::BaseException&) {
    }
  }
  // Errors while reading triangles are not caught here, unlike those for lines: they reach the
  // constructor, which discards the skin.
  auto* triangles = new RenderInfo<Triangle3d>;
  addRenderInfo(*triangles);
  RenderIdNames names;
  for (const IModelNode& member : node.getMemberNode("Triangles").getMemberNodes()) {
    // Read as the render id's own reader reads it, in the same order.
    const int material = NSModelFoundation::bp_render_id_io::readMaterialIndex(member);
    BodyPoint& p1 = names.point(member, "Vertex1");
    BodyPoint& p2 = names.point(member, "Vertex2");
    BodyPoint& p3 = names.point(member, "Vertex3");
    const NSModelFoundation::SimpleBodyPart* parent = names.parent(member);
    // The presence of TexIndex1 decides for all three corners. Without it each index is -1, which
    // save later recognises and leaves out.
    const bool textured = member.attributeExists("TexIndex1");
    const int t1 = textured ? member.getIntAttribute("TexIndex1") : -1;
    const int t2 = textured ? member.getIntAttribute("TexIndex2") : -1;
    const int t3 = textured ? member.getIntAttribute("TexIndex3") : -1;
    auto* triangle = new BPBasedTriangleRenderId(p1, p2, p3, parent, material, false, t1, t2, t3);
    addRenderId<Triangle3d>(*triangles, triangle);
    triangles_.push_back(triangle);
  }
  const auto coords = node.getMemberNodes("TextureCoords");
  // Coordinates are taken only when there is exactly one such element; with none or several the
  // list stays empty. Their order in the file is kept.
  if (coords.size() == 1) {
    for (const IModelNode& member : coords.front().getMemberNodes()) {
      texture_coords_.emplace_back(member.getDoubleAttribute("X"), member.getDoubleAttribute("Y"));
    }
  }
  // Comes last because it uses the triangles and the coordinates read above.
  genTriMeshFromTriangles(texture_coords_);
}

// Stores each pair in both directions, so either item finds the other with one lookup: A with B
// gives A to B and B to A. A later pair with the same item overwrites the earlier partner.
void SlicedSkin::readSymInfo(const IModelNode& node) {
  for (const IModelNode& member : node.getMemberNode("ExplicitSymmetry").getMemberNodes()) {
    const std::string first = member.getStringAttribute("Item1");
    const std::string second = member.getStringAttribute("Item2");
    explicit_symmetry_[first] = second;
    explicit_symmetry_[second] = first;
  }
}

void SlicedSkin::initSymmetryInfo() {
  using NSModelFoundation::symmetryAttributeName;
  using NSModelFoundation::SymmetryInfoAttr;
  // Each attribute gets a symmetry object of its own. These keep a pointer to the skin they were
  // made for, so a copied skin has to create new ones bound to itself.
  getAttrList().addAttribute(
      new SymmetryInfoAttr<DegreeOfFreedom>(symmetryAttributeName<DegreeOfFreedom>(),
                                            new SkinSymInfo(*this), false),
      true);
  getAttrList().addAttribute(new SymmetryInfoAttr<BodyPoint>(symmetryAttributeName<BodyPoint>(),
                                                             new SkinSymInfo(*this), false),
                             true);
}

void SlicedSkin::initSurfDescrs(const IModelNode& node) {
  // Names in the surfaces are resolved in this skin's manikin.
  NSModelFoundation::SurfDescr::MapperScope mapper(&name_mapper_);
  SaveRestoreRegistry& registry = SaveRestoreRegistry::getInstance();
  for (const IModelNode& member : node.getMemberNode("Surfaces").getMemberNodes()) {
    std::unique_ptr<Storable> object(registry.create(member.getNodeName(), member, ""));
    // An object of another type is dropped silently, whereas a wrong slice member aborts the
    // reading. The pointer is stored before it is released, so the surface remains owned if
    // growing the list throws.
    if (auto* surface = dynamic_cast<SurfDescr*>(object.get())) {
      surf_descrs_.push_back(surface);
      object.release();
    }
  }
}

void SlicedSkin::copySurfDescrs(const SlicedSkin& other) {
  // With no surfaces to copy, neither the manikin's list nor the XML platform is touched.
  if (other.surf_descrs_.empty()) return;
  // The copy's names resolve in its manikin only while the copy is one of
  // the manikin's attached objects: it joins the list for the time of the
  // rebuild (whoever copies adds it for good afterwards).
  struct Member {
    NSModelFoundation::BasicManikin& manikin;
    AttachedObject* object;
    // Runs on every way out of the function, so the temporary membership also ends when rebuilding
    // a surface throws.
    ~Member() { manikin.removeAttachedObject(object); }
  } member{getManikin(), this};
  getManikin().addAttachedObject(this);

  struct Platform {
    // Xerces counts these calls, so a nested pair does not shut the library down for an outer
    // user. The document is declared after this object and is therefore released before Terminate.
    Platform() { xercesc::XMLPlatformUtils::Initialize(); }
    ~Platform() { xercesc::XMLPlatformUtils::Terminate(); }
  } platform;
  xercesc::DOMImplementation* dom = xercesc::DOMImplementationRegistry::getDOMImplementation(
      NSModelFoundation::toXml("Core").c_str());
  // Xerces documents are given back with release, hence the custom deleter.
  std::unique_ptr<xercesc::DOMDocument, void (*)(xercesc::DOMDocument*)> document(
      dom->createDocument(nullptr, NSModelFoundation::toXml("SlicedSkin").c_str(), nullptr),
      [](xercesc::DOMDocument* d) { d->release(); });
  const NSModelFoundation::OModelNode root(*document->getDocumentElement());
  // The child must bear the name that initSurfDescrs looks for; the name of the root element is
  // not examined there.
  NSModelFoundation::OModelNode surfaces = root.createChild("Surfaces", OModelNode::Member);
  for (const SurfDescr* surface : other.surf_descrs_) {
    surface->save(surfaces, OModelNode::Member, true);
  }
  initSurfDescrs(IModelNode(*document->getDocumentElement()));
}

// ------------------------------------------------------------- persistence

void SlicedSkin::save(OModelNode& node, OModelNode::SaveType type, bool /*full_name*/) const {
  using NSModelFoundation::bp_render_id_io::writeMaterialIndex;
  // Lines, Triangles, ExplicitSymmetry and Surfaces are written even when empty. The reader asks
  // for the last three without first testing whether they exist; only Lines and TextureCoords are
  // tested.
  OModelNode own = node.createChild("SlicedSkin", type);
  Skin::save(own, OModelNode::BaseClass, true);
  for (const SkinSlice* slice : slices_) slice->save(own, OModelNode::Member, true);
  OModelNode lines = own.createChild("Lines", OModelNode::Member);
  for (const BPBasedLineRenderId* line : lines_) {
    OModelNode entry = lines.createChild("Line", OModelNode::Member);
    entry.setAttribute("Vertex1", line->getBodyPoint1().getName());
    entry.setAttribute("Vertex2", line->getBodyPoint2().getName());
    // A line without a parent is written with the part of its first point, so after reading back
    // it can have an explicit parent that it did not have before.
    entry.setAttribute("Parent", partName(line->getParent(), line->getBodyPoint1()));
    writeMaterialIndex(entry, line->getMaterialIndex());
  }
  OModelNode triangles = own.createChild("Triangles", OModelNode::Member);
  for (const BPBasedTriangleRenderId* triangle : triangles_) {
    OModelNode entry = triangles.createChild("Triangle", OModelNode::Member);
    entry.setAttribute("Vertex1", triangle->getBodyPoint1().getName());
    entry.setAttribute("Vertex2", triangle->getBodyPoint2().getName());
    entry.setAttribute("Vertex3", triangle->getBodyPoint3().getName());
    entry.setAttribute("Parent", partName(triangle->getParent(), triangle->getBodyPoint1()));
    writeMaterialIndex(entry, triangle->getMaterialIndex());
    // The indices are written all together or not at all, because the reader expects the other two
    // as soon as it finds TexIndex1.
    if (triangle->getTextureIndex1() >= 0 && triangle->getTextureIndex2() >= 0 &&
        triangle->getTextureIndex3() >= 0) {
      entry.setAttribute("TexIndex1", triangle->getTextureIndex1());
      entry.setAttribute("TexIndex2", triangle->getTextureIndex2());
      entry.setAttribute("TexIndex3", triangle->getTextureIndex3());
    }
  }
  if (!texture_coords_.empty()) {
    OModelNode coords = own.createChild("TextureCoords", OModelNode::Member);
    for (const Point2d& t : texture_coords_) {
      OModelNode entry = coords.createChild("Coord", OModelNode::Member);
      entry.setAttribute("X", t.x());
      entry.setAttribute("Y", t.y());
    }
  }
  OModelNode symmetry = own.createChild("ExplicitSymmetry", OModelNode::Member);
  // The map already holds both directions, so one pair A and B yields two entries. Reading them
  // back rebuilds the same map and the list does not grow from one save to the next.
  for (const auto& pair : explicit_symmetry_) {
    OModelNode entry = symmetry.createChild("SymInfo", OModelNode::Member);
    entry.setAttribute("Item1", pair.first);
    entry.setAttribute("Item2", pair.second);
  }
  OModelNode surfaces = own.createChild("Surfaces", OModelNode::Member);
  for (const SurfDescr* surface : surf_descrs_) surface->save(surfaces, OModelNode::Member, true);
}

void SlicedSkin::restore(const IModelNode& node) {
  Skin::restore(node.getBaseClassNode("Skin"));
  for (const IModelNode& member : node.getMemberNodes("SkinSlice")) {
    // Slices are matched by name: an entry for an unknown slice is skipped, no slice is created or
    // removed, and a slice without an entry is left as it is.
    if (SkinSlice* slice = findSlice(member.getEntityName())) slice->restore(member);
  }
}

// ------------------------------------------------------------------ lookup

SkinSlice* SlicedSkin::findSlice(const std::string& name) const {
  auto it = slices_by_name_.find(name);
  return it == slices_by_name_.end() ? nullptr : it->second;
}

SkinSlicePoint* SlicedSkin::findSkinPoint(const std::string& name) const {
  auto it = skin_points_by_name_.find(name);
  return it == skin_points_by_name_.end() ? nullptr : it->second;
}

SkinSlicePoint* SlicedSkin::findBestMatchingSkinPoint(const Point3d& world,
                                                      const SimpleBodyPart* part) const {
  // Starts at the largest double, so any smaller distance replaces it.
  double best = std::numeric_limits<double>::max();
  SkinSlicePoint* found = nullptr;
  for (SkinSlicePoint* point : skin_points_) {
    if (part) {
      const SimpleBodyPart* holder = point->getParentPtr();
      // Parts are compared by name, not by address, so a part object from another manikin selects
      // the points on the part of the same name here. Points without a part are left out when a
      // part is asked for.
      if (!holder || holder->getName() != part->getName()) continue;
    }
    const double d = (point->getWorldCoordinates() - world).length();
    if (d < best) {
      best = d;
      found = point;
    }
  }
  return found;
}

RefPoint* SlicedSkin::createReferencePoint(const Point3d& position, const std::string& name,
                                           const std::string& kind, SimpleBodyPart* part,
                                           const std::string& prefix) {
  return SlicedSkinRefPoint::create(*this, part, name, kind, position, prefix);
}

// ----------------------------------------------------------------- changes

SlicedSkin::MeshFitReport SlicedSkin::adaptSlicesToMesh(const std::list<std::string>& excluded,
                                                        std::map<std::string, Point2d>& texture) {
  // An excluded slice appears in neither list. With A excluded, B failing to shrink and C failing
  // to normalise, the report holds B under not_fitted and C under not_normalised.
  MeshFitReport report;
  for (SkinSlice* slice : slices_) {
    if (std::find(excluded.begin(), excluded.end(), slice->getName()) != excluded.end()) continue;
    // Shrinking comes before fitting; when it fails, the slice is skipped and adds nothing to the
    // texture map. Normalising follows the fit because it works on the fitted points.
    if (!slice->divideScalesByTen()) {
      report.not_fitted.push_back(slice->getName());
      continue;
    }
    slice->adaptToMesh(texture);
    if (!slice->normalizePoints()) report.not_normalised.push_back(slice->getName());
  }
  return report;
}

void SlicedSkin::setSkipEffects(bool skip) {
  for (SkinSlice* slice : slices_) slice->setSkipEffects(skip);
}

// Only takes the point out of the list and the name map; it does not delete it, as the caller is
// usually the point's own destructor.
void SlicedSkin::removeSkinPoint(SkinSlicePoint* point) {
  if (point) eraseHeld(skin_points_, skin_points_by_name_, point);
}

void SlicedSkin::removeSlice(SkinSlice* slice) {
  if (slice) eraseHeld(slices_, slices_by_name_, slice);
}

// --------------------------------------------------------------- iteration

namespace {
using PointIt =
    NSModelFoundation::ProxyItImp<SlicedSkin, SlicedSkin::SkinPoints, NSModelFoundation::BodyPoint>;
using PointConstIt = NSModelFoundation::ProxyItConstImp<SlicedSkin, SlicedSkin::SkinPoints,
                                                        NSModelFoundation::BodyPoint>;
using SurfIt =
    NSModelFoundation::ProxyItImp<SlicedSkin, SlicedSkin::SurfDescrs, NSModelFoundation::SurfDescr>;
using SurfConstIt = NSModelFoundation::ProxyItConstImp<SlicedSkin, SlicedSkin::SurfDescrs,
                                                       NSModelFoundation::SurfDescr>;
}  // namespace

// Each call returns a newly allocated iterator that wraps an iterator of the point vector, so
// entering or removing points invalidates those already handed out.
SlicedSkin::ConstIteratorImp<NSModelFoundation::BodyPoint>* SlicedSkin::beginBodyPoint() const {
  return new PointConstIt(skin_points_.begin());
}
SlicedSkin::IteratorImp<NSModelFoundation::BodyPoint>* SlicedSkin::beginBodyPoint() {
  return new PointIt(skin_points_.begin());
}
SlicedSkin::ConstIteratorImp<NSModelFoundation::BodyPoint>* SlicedSkin::endBodyPoint() const {
  return new PointConstIt(skin_points_.end());
}
SlicedSkin::IteratorImp<NSModelFoundation::BodyPoint>* SlicedSkin::endBodyPoint() {
  return new PointIt(skin_points_.end());
}

SlicedSkin::ConstIteratorImp<NSModelFoundation::DegreeOfFreedom>* SlicedSkin::beginDegreeOfFreedom()
    const {
  return new DOFIterator<const SlicedSkin, ConstIteratorImp<DegreeOfFreedom>>(*this, 0);
}
SlicedSkin::IteratorImp<NSModelFoundation::DegreeOfFreedom>* SlicedSkin::beginDegreeOfFreedom() {
  return new DOFIterator<SlicedSkin, IteratorImp<DegreeOfFreedom>>(*this, 0);
}
SlicedSkin::ConstIteratorImp<NSModelFoundation::DegreeOfFreedom>* SlicedSkin::endDegreeOfFreedom()
    const {
  // The slice count is fixed when the end is created; after slices are added or removed a new end
  // must be fetched.
  return new DOFIterator<const SlicedSkin, ConstIteratorImp<DegreeOfFreedom>>(*this,
                                                                              slices_.size());
}
SlicedSkin::IteratorImp<NSModelFoundation::DegreeOfFreedom>* SlicedSkin::endDegreeOfFreedom() {
  return new DOFIterator<SlicedSkin, IteratorImp<DegreeOfFreedom>>(*this, slices_.size());
}

// Surfaces are iterated in the order they were read or copied, with the same vector-based proxies
// as the points.
SlicedSkin::ConstIteratorImp<NSModelFoundation::SurfDescr>* SlicedSkin::beginSurfDescr() const {
  return new SurfConstIt(surf_descrs_.begin());
}
SlicedSkin::IteratorImp<NSModelFoundation::SurfDescr>* SlicedSkin::beginSurfDescr() {
  return new SurfIt(surf_descrs_.begin());
}
SlicedSkin::ConstIteratorImp<NSModelFoundation::SurfDescr>* SlicedSkin::endSurfDescr() const {
  return new SurfConstIt(surf_descrs_.end());
}
SlicedSkin::IteratorImp<NSModelFoundation::SurfDescr>* SlicedSkin::endSurfDescr() {
  return new SurfIt(surf_descrs_.end());
}

}  // namespace NSSkin
}  // namespace NSCommonCode
