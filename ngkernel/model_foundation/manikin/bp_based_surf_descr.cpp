/*
 * Builds a surface from an element whose members are iso lines, each a row of body points or of
 * weighted combinations of them. The surface constructor lends its name mapper to the lines,
 * creates them through the registry, collects their points into a grid and takes over the combined
 * points the lines own. It then passes the grid to the base class, derives the parent part and
 * keeps the element, which is what save writes back. Neither class supports restore; reading
 * happens in the constructors.
 */
#include "ngkernel/model_foundation/manikin/bp_based_surf_descr.h"

#include <mutex>
#include <ostream>

#include "ngkernel/model_foundation/base_mechanisms/io/log.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"

namespace NSModelFoundation {

namespace {

const RegisterStorable kRegisterSurface("BPBasedSurfDescr", &BPBasedSurfDescr::create,
                                        typeid(BPBasedSurfDescr));
// The surface constructor creates its members by node name, so this key has to match the name of
// the iso line elements.
const RegisterStorable kRegisterIsoLine("BPBasedSurfDescr::GenericIsoLine",
                                        &BPBasedSurfDescr::GenericIsoLine::create,
                                        typeid(BPBasedSurfDescr::GenericIsoLine));

// The create function takes just a node and a prefix, so the mapper reaches the iso line
// constructor through this variable. It is null outside the surface constructor's reading loop
// unless set by hand.
const ObjectNameMapper* g_iso_line_mapper = nullptr;

[[noreturn]] void fail(int line, int error, const std::string& info = "") {
  throw BasicManikinException("BPBasedSurfDescr", line, error, info);
}

// A line of reading progress, in the log when its file-access level is on
// (the console stays quiet: a manikin reads dozens of surfaces).  Without
// an installation there is no log and nothing is written.
void LogLoading(const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(Log::writeGuard());
  if (Log* log = Log::tryInstance(); log && log->isEnabled(kLogFileAccess.getId()))
    log->getStream() << "Loading BPBasedSurfDescr for " << name << std::endl;
}

// Sets the iso lines' mapper for the time of its life.
class IsoLineMapperScope {
 public:
  explicit IsoLineMapperScope(const ObjectNameMapper* mapper) {
    BPBasedSurfDescr::GenericIsoLine::setObjectNameMapper(mapper);
  }
  // Runs on exceptions too, so a failed read leaves no mapper behind. It sets null instead of the
  // previous mapper, so scopes must not be nested.
  ~IsoLineMapperScope() { BPBasedSurfDescr::GenericIsoLine::setObjectNameMapper(nullptr); }
};

BodyPoint& findPoint(const ObjectNameMapper& mapper, const std::string& name) {
  BodyPoint* point = mapper.find<BodyPoint>(name);
  if (!point) fail(__LINE__, BasicManikinException::NAME_NOT_FOUND, mapper.mapName(name));
  return *point;
}

// The body part of every body point that `point` is or combines: false
// when it meets a point that is no body point or one of another part.
bool collectPart(const DerivablePoint* point, SimpleBodyPart*& part) {
  // The in-out argument starts null, takes the part of the first body point met, and later points
  // must match it. With points on parts A, A and B, the third one returns false and the surface
  // gets no parent.
  if (const auto* body_point = dynamic_cast<const BodyPoint*>(point)) {
    SimpleBodyPart* own = body_point->getParentPtr();
    if (!own || (part && own != part)) return false;
    part = own;
    return true;
  }
  // A combination counts as lying on a part when all the points it mixes do, hence the recursion.
  if (const auto* mixed = dynamic_cast<const DPBasedSurfDescr::InterpolatedPoint*>(point)) {
    for (int i = 0; i < mixed->getCount(); ++i)
      if (!collectPart(mixed->getPoint(i), part)) return false;
    return true;
  }
  return false;
}

// The one body part that carries every point of the grid, else null.
SimpleBodyPart* commonPart(const DPBasedSurfDescr::Grid& grid) {
  SimpleBodyPart* part = nullptr;
  for (const auto& row : grid)
    for (const DerivablePoint* point : row)
      if (!collectPart(point, part)) return nullptr;
  return part;
}

}  // namespace

// -------------------------------------------------------------- iso lines

BPBasedSurfDescr::GenericIsoLine::GenericIsoLine() : Storable("", "") {}

BPBasedSurfDescr::GenericIsoLine::GenericIsoLine(const IModelNode& node,
                                                 const std::string& /*prefix*/)
    : Storable("", "") {
  const ObjectNameMapper* mapper = g_iso_line_mapper;
  if (!mapper) fail(__LINE__, BasicManikinException::NAME_NOT_FOUND);
  // Base points: those of "Direct" and "LinearCombination", numbered in
  // reading order, with their current positions in points_.
  std::vector<std::size_t> base;
  for (const IModelNode& child : node.getMemberNodes()) {
    const std::string kind = child.getNodeName();
    if (kind == "Direct") {
      base.push_back(points_.size());
      points_.push_back(&findPoint(*mapper, child.getStringAttribute("Name")));
    } else if (kind == "LinearCombination") {
      std::vector<DPBasedSurfDescr::InterpolatedPoint::Pair> pairs;
      for (int i = 1; i <= 4; ++i) {
        const std::string index = std::to_string(i);
        // The first two names are required, the third and fourth optional. Each is tested by
        // itself, so an element with Name1, Name2 and Name4 gives three pairs.
        if (i > 2 && !child.attributeExists("Name" + index)) continue;
        BodyPoint& point = findPoint(*mapper, child.getStringAttribute("Name" + index));
        pairs.push_back({&point, child.getDoubleAttribute("Weight" + index)});
      }
      owned_.emplace_back(new InterpolatedPoint(pairs));
      base.push_back(points_.size());
      points_.push_back(owned_.back().get());
    } else if (kind == "Insert") {
      const long long before = child.getIntAttribute("Before");
      const double t = child.getDoubleAttribute("Param");
      const long long count = static_cast<long long>(base.size());
      // Insert interpolates between base points read so far, so it can't come first in a line. A
      // zero count would also make the modulo below divide by zero.
      if (count == 0 || before < 0) fail(__LINE__, BasicManikinException::WRONG_OBJECT_KIND);
      auto at = [&](long long i) {
        // Indices wrap around the base points, treating the line as closed: with 4 base points,
        // index 6 means base point 2.
        return points_[base[static_cast<std::size_t>(((i % count) + count) % count)]];
      };
      const double t2 = t * t, t3 = t2 * t;
      // Cubic Lagrange weights for four neighbours at -1, 0, 1 and 2. They sum to 1, and t runs
      // from the base point preceding Before (t = 0) to Before itself (t = 1). For t = 0.5 they
      // are -1/16, 9/16, 9/16 and -1/16.
      owned_.emplace_back(new InterpolatedPoint({
          {at(count + before - 2), t2 / 2 - t / 3 - t3 / 6},
          {at(count + before - 1), 1 - t / 2 - t2 + t3 / 2},
          {at(count + before), t + t2 / 2 - t3 / 2},
          {at(before + 1), (t3 - t) / 6},
      }));
      // Inserted points never enter the base list, so Before keeps counting base points alone.
      // With base positions 0, 1, 2, 3 and Before = 2, the new point goes to position 2 and the
      // base becomes 0, 1, 3, 4. A second insert with the same Before lands after the first.
      // Before equal to the count or larger appends.
      if (before < count) {
        const std::size_t position = base[static_cast<std::size_t>(before)];
        points_.insert(points_.begin() + static_cast<std::ptrdiff_t>(position),
                       owned_.back().get());
        for (std::size_t i = static_cast<std::size_t>(before); i < base.size(); ++i) ++base[i];
      } else {
        points_.push_back(owned_.back().get());
      }
    } else {
      fail(__LINE__, BasicManikinException::WRONG_OBJECT_KIND, kind);
    }
  }
}

BPBasedSurfDescr::GenericIsoLine::~GenericIsoLine() = default;

Storable* BPBasedSurfDescr::GenericIsoLine::create(const IModelNode& node,
                                                   const std::string& prefix) {
  return new GenericIsoLine(node, prefix);
}

void BPBasedSurfDescr::GenericIsoLine::save(OModelNode&, OModelNode::SaveType, bool) const {
  fail(__LINE__, BasicManikinException::INCONSISTENT_DATA);
}

void BPBasedSurfDescr::GenericIsoLine::restore(const IModelNode&) {
  fail(__LINE__, BasicManikinException::INCONSISTENT_DATA);
}

void BPBasedSurfDescr::GenericIsoLine::setObjectNameMapper(const ObjectNameMapper* mapper) {
  g_iso_line_mapper = mapper;
}

const ObjectNameMapper* BPBasedSurfDescr::GenericIsoLine::getObjectNameMapper() {
  return g_iso_line_mapper;
}

// ---------------------------------------------------------------- surface

BPBasedSurfDescr::BPBasedSurfDescr(const IModelNode& node, const std::string& prefix)
    : DPBasedSurfDescr(node.getStringAttribute("Name"), nullptr, prefix) {
  LogLoading(getName());
  readIsPrimaryAttribute(node);
  const ObjectNameMapper* mapper = getObjectNameMapper();
  if (!mapper) fail(__LINE__, BasicManikinException::NAME_NOT_FOUND);
  Grid grid;
  {
    IsoLineMapperScope scope(mapper);
    for (const IModelNode& child : node.getMemberNodes()) {
      std::unique_ptr<Storable> created(
          SaveRestoreRegistry::getInstance().create(child.getNodeName(), child, ""));
      // The registry can create other storables too; the cast admits iso lines alone, and the
      // unique_ptr frees a rejected object.
      auto* line = dynamic_cast<GenericIsoLine*>(created.get());
      if (!line) fail(__LINE__, BasicManikinException::WRONG_OBJECT_KIND);
      grid.push_back(line->getPoints());
      // The line dies at the end of this iteration while the grid keeps raw pointers to its
      // combined points, so ownership must move to the surface here.
      for (auto& point : line->takeOwnedPoints()) iso_points_.push_back(std::move(point));
    }
  }
  if (grid.empty()) fail(__LINE__, BasicManikinException::WRONG_OBJECT_KIND);
  // Rows must be equally long, with inserted points counted, for the grid to be rectangular.
  for (const auto& row : grid) {
    if (row.size() != grid.front().size()) fail(__LINE__, BasicManikinException::WRONG_OBJECT_KIND);
  }
  const bool closed_v = node.getIntAttribute("ClosedV") != 0;
  const bool closed_u = node.getIntAttribute("ClosedU") != 0;
  setSurfParams(grid, {}, closed_u, closed_v);
  // A surface whose points all lie on one body part belongs to that part.
  setParent(commonPart(grid));
  keepElement(node);
}

BPBasedSurfDescr::~BPBasedSurfDescr() = default;

Storable* BPBasedSurfDescr::create(const IModelNode& node, const std::string& prefix) {
  return new BPBasedSurfDescr(node, prefix);
}

void BPBasedSurfDescr::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  // The element is kept as the constructor's last step, and the surface is written from it, not
  // from the grid.
  if (!hasKeptElement()) fail(__LINE__, BasicManikinException::INCONSISTENT_DATA);
  writeKeptElement(node, type);
}

void BPBasedSurfDescr::restore(const IModelNode&) {
  fail(__LINE__, BasicManikinException::INCONSISTENT_DATA);
}

}  // namespace NSModelFoundation
