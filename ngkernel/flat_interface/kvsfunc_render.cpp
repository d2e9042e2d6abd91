// Render lists of a manikin's renderable elements.
#include <algorithm>
#include <string>
#include <vector>

#include "base/str.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_render.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_list.h"
#include "ngkernel/interface/geometry_values.h"
#include "ngkernel/interface/manikin.h"

using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::IConstLine3d;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::IRenderable;
using NSKorvel::NSInterface::Manikin;

namespace {

const char* const kModule = "kvsrender";

KvsMan& take(long manikinId) {
  KvsInterf::getInstance().checkInitFlag(true);
  return KvsInterf::getInstance().getKvsManikin(manikinId);
}

IRenderable renderable(KvsMan& manikin, const char* element) {
  IRenderable found = manikin.getManikin().findRenderable(element);
  if (!found.isValid()) KVS_RAISE(kModule, InterfaceException::UNKNOWN_NAME);
  return found;
}

char* newText(const std::string& text) {
  char* copy = StrNewF2(text.c_str(), __FILE__, __LINE__);
  if (!copy) KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
  return copy;
}

t3DPoint toPoint(const Point3d& p) { return t3DPoint{p.x(), p.y(), p.z()}; }

// The body part of the identifier: the manikin's own, else 90028 when it is
// another live manikin's and 90015 when it names none.
BodyPart ownBodyPart(KvsMan& manikin, long id) {
  BodyPart part = KvsId::getBodyPart(manikin, id);
  if (part.isValid()) return part;
  KvsInterf& registry = KvsInterf::getInstance();
  for (long other : registry.getAllManikinIds()) {
    if (KvsId::getBodyPart(registry.getKvsManikin(other), id).isValid()) {
      KVS_RAISE(kModule, InterfaceException::NOT_THAT_MANIKIN);
    }
  }
  KVS_RAISE(kModule, InterfaceException::INVALID_MAN_PART);
}

void fillIndices(tIDList& list, const std::vector<BodyPart>& parts, const BodyPart& part) {
  std::vector<long> indices;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].isValid() && parts[i].getObject() == part.getObject()) {
      indices.push_back(static_cast<long>(i));
    }
  }
  if (indices.empty()) return;
  tIDList filled{};
  KvsList::allocContent(filled, static_cast<long>(indices.size()));
  std::copy(indices.begin(), indices.end(), filled.ids);
  list = filled;
}

// The kernel's element classes of the interface's mask bits.
int elementClasses(long mask) {
  static const std::pair<long, int> kBits[] = {
      {1, KvsMan::EC_INNER_MODEL}, {2, KvsMan::EC_SLICED_SKIN},   {4, KvsMan::EC_PRESENTATION},
      {8, KvsMan::EC_BONES},       {16, KvsMan::EC_REQ_UNLISTED}, {32, KvsMan::EC_REQ_NO_SHOES}};
  int classes = 0;
  for (const auto& bit : kBits) {
    if (mask & bit.first) classes |= bit.second;
  }
  return classes;
}

}  // namespace

extern "C" long KVS_GetRenderLines(long manikinId, const char* element, tRenderLineList* lines) {
  return kvsFrame("KVS_GetRenderLines", [&] {
    kvsCheckPointers(element, lines);
    KvsList::allocRenderLineListContent(*lines, 0);
    std::vector<IConstLine3d> found;
    renderable(take(manikinId), element).getLines(found);
    if (found.empty()) return;
    tRenderLineList filled{};
    KvsList::allocRenderLineListContent(filled, static_cast<long>(found.size()));
    for (std::size_t i = 0; i < found.size(); ++i) {
      filled.lines[i] = CLine{toPoint(found[i].start), toPoint(found[i].end)};
    }
    *lines = filled;
  });
}

extern "C" long KVS_GetRenderPoints(long manikinId, const char* element, tRenderPointList* points) {
  return kvsFrame("KVS_GetRenderPoints", [&] {
    kvsCheckPointers(element, points);
    KvsList::allocRenderPointListContent(*points, 0);
    std::vector<Point3d> found;
    renderable(take(manikinId), element).getPoints(found);
    if (found.empty()) return;
    tRenderPointList filled{};
    KvsList::allocRenderPointListContent(filled, static_cast<long>(found.size()));
    std::transform(found.begin(), found.end(), filled.points, toPoint);
    *points = filled;
  });
}

extern "C" long KVS_GetRenderLineIndicesOfElement(long manikinId, long bodyPart,
                                                  const char* element, tIDList* indices) {
  return kvsFrame("KVS_GetRenderLineIndicesOfElement", [&] {
    kvsCheckPointers(element, indices);
    KvsList::allocContent(*indices, 0);
    KvsMan& manikin = take(manikinId);
    const BodyPart part = ownBodyPart(manikin, bodyPart);
    std::vector<IConstLine3d> lines;
    std::vector<BodyPart> parts;
    renderable(manikin, element).getLines(lines, &parts);
    fillIndices(*indices, parts, part);
  });
}

extern "C" long KVS_GetRenderPointIndicesOfElement(long manikinId, long bodyPart,
                                                   const char* element, tIDList* indices) {
  return kvsFrame("KVS_GetRenderPointIndicesOfElement", [&] {
    kvsCheckPointers(element, indices);
    KvsList::allocContent(*indices, 0);
    KvsMan& manikin = take(manikinId);
    const BodyPart part = ownBodyPart(manikin, bodyPart);
    std::vector<Point3d> points;
    std::vector<BodyPart> parts;
    renderable(manikin, element).getPoints(points, &parts);
    fillIndices(*indices, parts, part);
  });
}

extern "C" long KVS_GetRenderLineIndex(long manikinId, const char* element, const char* lineName,
                                       long* index) {
  return kvsFrame("KVS_GetRenderLineIndex", [&] {
    kvsCheckPointers(element, lineName, index);
    take(manikinId);
    *index = -1;
    const std::string prefix = std::string("RL_") + element + "_";
    const std::string name = lineName;
    if (name.compare(0, prefix.size(), prefix) != 0) return;
    const std::string digits = name.substr(prefix.size());
    // Decimal digits only, and a number a long holds.
    if (digits.empty() || digits.size() > 18 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      return;
    }
    *index = std::stol(digits);
  });
}

extern "C" long KVS_GetRenderLineName(long manikinId, const char* element, long index,
                                      char** lineName) {
  return kvsFrame("KVS_GetRenderLineName", [&] {
    kvsCheckPointers(element, lineName);
    take(manikinId);
    *lineName = newText(std::string("RL_") + element + "_" + std::to_string(index));
  });
}

extern "C" long KVS_GetRenderPointIndex(long manikinId, const char* element, const char* bodyPoint,
                                        long* index) {
  return kvsFrame("KVS_GetRenderPointIndex", [&] {
    kvsCheckPointers(element, bodyPoint, index);
    KvsMan& manikin = take(manikinId);
    const IRenderable found = renderable(manikin, element);
    const IBodyPoint point = manikin.getManikin().findBodyPoint(bodyPoint);
    if (!point.isValid()) KVS_RAISE(kModule, InterfaceException::INVALID_BODYPOINT);
    *index = found.getPointIndex(point);
  });
}

extern "C" long KVS_GetRenderPointName(long manikinId, const char* element, long index,
                                       char** pointName) {
  return kvsFrame("KVS_GetRenderPointName", [&] {
    kvsCheckPointers(element, pointName);
    KvsMan& manikin = take(manikinId);
    const IRenderable found = renderable(manikin, element);
    if (index < 0 || index > 0x7fffffffL) {
      throw InterfaceException(InterfaceException::NO_POINT_RENDER_INFO,
                               "Render point index out of range");
    }
    const std::string& name = found.getPoint(static_cast<int>(index)).getName();
    Manikin facade = manikin.getManikin();
    std::string text;
    try {
      facade.mapNameToGenName(name);
      text = name;
    } catch (const InterfaceException&) {
      text = std::string(element) + "." + name;
    }
    *pointName = newText(text);
  });
}

extern "C" long KVS_GetListOfRenderableObjects(long manikinId, long mask, tNameList* names) {
  return kvsFrame("KVS_GetListOfRenderableObjects", [&] {
    kvsCheckPointers(names);
    KvsList::allocNameListContent(*names, 0);
    KvsMan& manikin = take(manikinId);
    const int classes = elementClasses(mask);
    if (classes == 0) return;
    manikin.preloadRenderables(classes);
    std::vector<std::string> kept;
    Manikin facade = manikin.getManikin();
    for (const std::string& name : manikin.getElementNames(classes)) {
      if (facade.findRenderable(name).isValid()) kept.push_back(name);
    }
    if (kept.empty()) return;
    tNameList filled{};
    KvsList::allocNameListContent(filled, static_cast<long>(kept.size()));
    try {
      for (std::size_t i = 0; i < kept.size(); ++i) filled.names[i] = newText(kept[i]);
    } catch (...) {
      KvsList::freeNameListContent(filled);
      throw;
    }
    *names = filled;
  });
}
