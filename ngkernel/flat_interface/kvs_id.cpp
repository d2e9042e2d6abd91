#include "ngkernel/flat_interface/kvs_id.h"

#include <string>
#include <vector>

#include "ngkernel/interface/geometry_values.h"

using namespace NSKorvel::NSInterface;

namespace {

long address(const void* object) { return static_cast<long>(reinterpret_cast<std::intptr_t>(object)); }

// The names of the manikin's attached objects (every renderable but the
// inner model).
std::vector<std::string> attachedObjects(Manikin& manikin) {
  std::vector<IRenderable> renderables;
  manikin.getListOfRenderables(renderables);
  std::vector<std::string> names;
  for (const IRenderable& r : renderables) {
    const std::string name = r.getName();
    if (name != "InnerModel") names.push_back(name);
  }
  return names;
}

}  // namespace

long KvsId::getId(const BodyPart& part) { return address(part.getObject()); }
long KvsId::getId(const IBodyPoint& point) { return address(point.getObject()); }

BodyPart KvsId::getBodyPart(KvsMan& kvs_manikin, long id) {
  if (id != 0) {
    Manikin manikin = kvs_manikin.getManikin();
    std::vector<BodyPart> parts;
    manikin.getListOfSimpleBodyParts(parts);
    for (const BodyPart& part : parts) {
      if (getId(part) == id) return part;
    }
  }
  return BodyPart(nullptr, false);
}

IBodyPoint KvsId::getBodyPoint(KvsMan& kvs_manikin, long id) {
  if (id != 0) {
    Manikin manikin = kvs_manikin.getManikin();
    std::vector<IBodyPoint> points;
    manikin.getListOfSkeletonPoints(attachedObjects(manikin), points);
    for (const IBodyPoint& point : points) {
      if (getId(point) == id) return point;
    }
  }
  return IBodyPoint(nullptr, false);
}

IJoint KvsId::getJoint(KvsMan& manikin, long id) { return IJoint(getBodyPoint(manikin, id)); }
ISkinPoint KvsId::getSkinPoint(KvsMan& manikin, long id) {
  return ISkinPoint(getBodyPoint(manikin, id));
}
IRefPoint KvsId::getRefPoint(KvsMan& manikin, long id) {
  return IRefPoint(getBodyPoint(manikin, id));
}
