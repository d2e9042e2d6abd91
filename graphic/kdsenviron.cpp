// Environment display records: module start and end, environments, objects
// from the store and from caller data, the display set-up, pick names and
// layers, and the environment's advanced options.
#include "graphic/kdsenviron.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "base/env.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "geomkvs/DefaultColors.h"
#include "graphic/kdsenviron_detail.h"
#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"

namespace kds_environ {

Module& module() {
  static Module m;
  return m;
}

namespace {

Module& M() { return module(); }

// The store objects by their store key (type, local index), each key's
// objects in creation order: findStoreObject answers without walking the
// object pool.  Keyed by the store's numbers, never by address.
using StoreKey = std::pair<int32_t, int32_t>;
std::map<StoreKey, std::vector<KDS_EnvironObjRec*>>& storeIndex() {
  static auto* index = new std::map<StoreKey, std::vector<KDS_EnvironObjRec*>>();
  return *index;
}

void indexStoreObject(KDS_EnvironObjRec* object) {
  storeIndex()[StoreKey(object->key[0], object->key[1])].push_back(object);
}

void unindexStoreObject(KDS_EnvironObjRec* object) {
  if (object->kind != KDS_ENV_STORE_OBJECT) return;
  auto& index = storeIndex();
  const auto it = index.find(StoreKey(object->key[0], object->key[1]));
  if (it == index.end()) return;
  std::vector<KDS_EnvironObjRec*>& objects = it->second;
  objects.erase(std::remove(objects.begin(), objects.end(), object), objects.end());
  if (objects.empty()) index.erase(it);
}

// Slot 1..16 of the environment's names per display type (index = type).
constexpr int32_t kNameSlot[KDS_ENV_TYPE_COUNT + 1] = {0, 1,  2,  3,  4,  5,  7,  8, 6,
                                                       9, 12, 13, 10, 11, 14, 15, 16};

struct TypeRow {
  int32_t storeCode;
  int32_t type;
};
constexpr TypeRow kTypes[] = {
    {GT_POINT, 1},
    {GT_LINE, 2},
    {GT_LINE_SEGMENT, 3},
    {GT_POLYLINE, 4},
    {GT_CIRCLE, 6},
    {GT_PLANE, 7},
    {GT_POLYNOMIAL_CURVE, 8},
    {GT_POLYNOMIAL_SURFACE, 9},
    {GT_BSPLINE_CURVE, 10},
    {GT_BSPLINE_SURFACE, 11},
    {GT_CONS, 12},
    {GT_FACE, 13},
    {GT_GROUP, 14},
    {GT_TRIANGLE_LIST, 15},
    {GT_SPHERE, 16},
};

// ---------------------------------------------------------------- attribute slots

KDS_EnvironAttrSlot* takeSlot() {
  std::vector<AttrBlock*>& blocks = *M().attrBlocks;
  AttrBlock* block = nullptr;
  for (AttrBlock* b : blocks) {
    if (b->used != 0xFFFFFFFFu) {
      block = b;
      break;
    }
  }
  if (block == nullptr) {
    block = poolNew<AttrBlock>(M().allocPool);
    if (block == nullptr) return nullptr;
    block->used = 0;
    try {
      if (blocks.size() == blocks.capacity()) blocks.reserve(blocks.size() + 20);
      blocks.push_back(block);
    } catch (...) {
      poolFree(M().allocPool, block);
      return nullptr;
    }
  }
  // The lowest clear bit, found by halving the free word.
  uint32_t free = ~block->used;
  int32_t bit = 0;
  for (int32_t width = 16; width >= 1; width /= 2) {
    const uint32_t mask = (1u << width) - 1u;
    if ((free & mask) == 0) {
      free >>= width;
      bit += width;
    }
  }
  block->used |= 1u << bit;
  return &block->slots[bit];
}

void releaseSlot(KDS_EnvironAttrSlot* slot) {
  if (slot == nullptr || M().attrBlocks == nullptr) return;
  const auto at = reinterpret_cast<std::uintptr_t>(slot);
  for (AttrBlock* b : *M().attrBlocks) {
    const auto first = reinterpret_cast<std::uintptr_t>(&b->slots[0]);
    const auto end = reinterpret_cast<std::uintptr_t>(&b->slots[32]);
    if (at >= first && at < end) {
      b->used &= ~(1u << ((at - first) / sizeof(KDS_EnvironAttrSlot)));
      return;
    }
  }
}

// ---------------------------------------------------------------- own data

// Frees a private data record with all its arrays and strings.
void freeOwnData(kvs_geometry_object*& data) {
  if (data == nullptr) return;
  KDS_MemList& pool = M().allocPool;
  if (data->type == GT_POLYLINE) {
    poolFree(pool, data->data.polyline.points);
  } else if (data->type == GT_TRIANGLE_LIST) {
    tTriangleListData& t = data->data.triangleList;
    poolFree(pool, t.listOfTriangles);
    poolFree(pool, t.listOfPoints);
    poolFree(pool, t.listOfNormals);
    poolFree(pool, t.listOfTexCoords);
    StrFreeF2(&t.textureFile, kSource, __LINE__);
  }
  poolFree(pool, data);
}

// The element index of `p` in the array of `count` elements of `size` bytes
// at `base`; -1 when it is not the address of one of them.
int64_t elementIndex(const void* p, const void* base, int32_t count, std::size_t size) {
  if (p == nullptr || base == nullptr || count <= 0) return -1;
  const auto a = reinterpret_cast<std::uintptr_t>(p);
  const auto b = reinterpret_cast<std::uintptr_t>(base);
  if (a < b) return -1;
  const std::uintptr_t off = a - b;
  if (off % size != 0 || off / size >= static_cast<std::uintptr_t>(count)) return -1;
  return static_cast<int64_t>(off / size);
}

}  // namespace

// ---------------------------------------------------------------- shared steps

int32_t checkEnviron(const KDS_EnvironRec* environ) {
  if (KDS_IntUtil_PruefeInit(1, M().initialised) != 0) return KDS_ERR_NOT_INITIALIZED;
  if (KDS_IntUtil_MemList_ElemExist(&M().identPool, environ) == 0) return KDS_ERR_INVALID_ID;
  return KDS_OK;
}

int32_t checkObject(const KDS_EnvironObjRec* object) {
  if (KDS_IntUtil_PruefeInit(1, M().initialised) != 0) return KDS_ERR_NOT_INITIALIZED;
  if (KDS_IntUtil_MemList_ElemExist(&M().objectPool, object) == 0) return KDS_ERR_INVALID_ID;
  return KDS_OK;
}

int32_t displayTypeOfStoreCode(int32_t code) {
  for (const TypeRow& r : kTypes)
    if (r.storeCode == code) return r.type;
  return 0;
}

int32_t storeCodeOfType(int32_t type) {
  for (const TypeRow& r : kTypes)
    if (r.type == type) return r.storeCode;
  return 0;
}

AttrClass attrClassOfType(int32_t type) {
  switch (type) {
    case KDS_ENV_POINT:
      return kAttrMarker;
    case KDS_ENV_FILLED_POLYGON:
    case KDS_ENV_GROUP:
      return kAttrFill;
    case KDS_ENV_POLY_SURFACE:
    case KDS_ENV_BSPLINE_SURFACE:
    case KDS_ENV_FACE:
    case KDS_ENV_SPHERE:
      return kAttrLine2;
    default:
      return type >= 1 && type <= KDS_ENV_TYPE_COUNT ? kAttrLine1 : kAttrNone;
  }
}

int32_t isShadedType(int32_t type) {
  return type == KDS_ENV_POLY_SURFACE || type == KDS_ENV_BSPLINE_SURFACE || type == KDS_ENV_FACE ||
         type == KDS_ENV_TRIANGLE_LIST || type == KDS_ENV_SPHERE;
}

int32_t isoIndex(int32_t type) {
  switch (type) {
    case KDS_ENV_POLY_SURFACE:
      return 0;
    case KDS_ENV_BSPLINE_SURFACE:
      return 1;
    case KDS_ENV_FACE:
      return 2;
    case KDS_ENV_SPHERE:
      return 3;
    default:
      return -1;
  }
}

int32_t nameSlot(int32_t type) {
  return type >= 1 && type <= KDS_ENV_TYPE_COUNT ? kNameSlot[type] : 0;
}

const int32_t kDrawOrder[KDS_ENV_TYPE_COUNT] = {1, 2,  3,  4,  5,  8,  6,  7,
                                                9, 10, 11, 12, 13, 14, 15, 16};

int32_t layerVisible(int32_t layer, int32_t count, const int32_t* switches) {
  if (layer >= 0 && layer < count && switches != nullptr) return switches[layer] != 0;
  return layer == KDS_ENV_LAYER_ALWAYS;
}

bool isNeverShownLayer(int32_t layer) {
  return layer == KDS_ENV_LAYER_NEVER_SHOWN ||
         (M().neverShowLayer < 0 && layer == M().neverShowLayer);
}

bool neverShown(const KDS_EnvironObjRec* object) { return isNeverShownLayer(object->layer); }

KDS_EnvironWsState* wsState(KDS_EnvironRec* environ, KDS_Workst workst) {
  KDS_WorkstSlot* slot = KDS_IntUtil_Workst_ListSearch(&environ->workstations, workst);
  return slot == nullptr ? nullptr : static_cast<KDS_EnvironWsState*>(slot->extra);
}

void markEnvironChanged(KDS_EnvironRec* environ) {
  int32_t cursor = -1;
  while (KDS_WorkstSlot* s = KDS_IntUtil_Workst_ListNext(&environ->workstations, &cursor)) {
    if (s->extra != nullptr) static_cast<KDS_EnvironWsState*>(s->extra)->changed = 1;
  }
}

void markAllStatesChanged() {
  forEachEnviron([](KDS_EnvironRec* e) { markEnvironChanged(e); });
}

// The newest object of the key, as the pool's newest-first walk finds it.
KDS_EnvironObjRec* findStoreObject(int32_t type, int32_t id) {
  const auto& index = storeIndex();
  const auto it = index.find(StoreKey(type, id));
  return it == index.end() || it->second.empty() ? nullptr : it->second.back();
}

KDS_EnvironObjRec* findByPickName(int32_t pickName) {
  KDS_EnvironObjRec* found = nullptr;
  forEachObject([&](KDS_EnvironObjRec* o) {
    if (found == nullptr && o->pickName == pickName && pickName >= 0) found = o;
  });
  return found;
}

int32_t makeAttrSlot(KDS_EnvironObjRec* object, const ColorMaterial* storeColour) {
  if (object->attr != nullptr) return KDS_ERR_DATA_EXIST;
  const AttrClass cls = attrClassOfType(object->displayType);
  if (cls == kAttrNone) return KDS_ERR_WRONG_OBJECT_TYPE;
  const ColorMaterial* colour = storeColour;
  if (colour == nullptr) {
    colour = object->displayType == KDS_ENV_FILLED_POLYGON
                 ? CM_GetConstColor(CE_MAGENTA)
                 : DefCol_GetDefaultColorMaterial(storeCodeOfType(object->displayType));
  }
  ColorMaterial* own = nullptr;
  if (colour == nullptr || CM_CreateFromCM(colour, &own) != 0 || own == nullptr)
    return KDS_ERR_COLORMATERIAL;
  KDS_EnvironAttrSlot* slot = takeSlot();
  if (slot == nullptr) {
    CM_Destroy(&own);
    return KDS_ERR_MEMORY_ALLOC;
  }
  *slot = M().defaults[object->displayType];
  slot->line[0].colour = slot->line[1].colour = own;
  slot->marker.colour = own;
  slot->fill.colour = own;
  object->attr = slot;
  object->ownColour = own;
  object->flags |= KDS_ENV_FLAG_ATTR;
  return KDS_OK;
}

// Gives back the object's wire, shaded and shadow lists and frees its
// shadow record; the object is never shown afterwards.
void releaseLists(KDS_EnvironObjRec* object) {
  std::vector<uint32_t> ids;
  if (object->wireList >= 0) ids.push_back(static_cast<uint32_t>(object->wireList));
  if (object->shadedList >= 0) ids.push_back(static_cast<uint32_t>(object->shadedList));
  if (object->shadow != nullptr) {
    ids.push_back(object->shadow->list[0]);
    ids.push_back(object->shadow->list[1]);
    poolFree(M().allocPool, object->shadow);
  }
  if (!ids.empty()) KDS_IntUtil_GetBack_ObjectIds(static_cast<int32_t>(ids.size()), ids.data());
  object->wireList = object->shadedList = object->pickName = -1;
}

void freeLabel(KDS_EnvironObjRec* object) {
  if (object->label == nullptr) return;
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&object->label->lines), LT_NAMES);
  poolFree(M().allocPool, object->label);
}

int32_t releaseObject(KDS_EnvironObjRec* object) {
  if (object->attr != nullptr && object->ownColour != nullptr) {
    if (CM_Destroy(&object->ownColour) != 0) return KDS_ERR_COLORMATERIAL;
  }
  object->ownColour = nullptr;
  if (object->kind == KDS_ENV_OWN_DATA) {
    StrFreeF2(&object->name, kSource, __LINE__);
    freeOwnData(object->data);
  }
  poolFree(M().allocPool, object->isoLines);
  releaseSlot(object->attr);
  object->attr = nullptr;
  freeLabel(object);
  if (object->shadow != nullptr) poolFree(M().allocPool, object->shadow);
  unindexStoreObject(object);
  KDS_EnvironObjRec* rec = object;
  poolFree(M().objectPool, rec);
  return KDS_OK;
}

// ---------------------------------------------------------------- pick names

int32_t nextPickName() {
  Module& m = M();
  if (m.firstPass) {
    const int32_t name = m.nextPickName;
    if (name < INT32_MAX - 1) {
      m.nextPickName = name + 1;
    } else {
      // The counter has reached the largest value: from now on free numbers
      // are searched.
      m.firstPass = 0;
      m.nextPickName = kFirstPickName;
    }
    return name;
  }
  std::vector<int32_t> used;
  forEachObject([&](KDS_EnvironObjRec* o) {
    if (o->pickName >= kFirstPickName) used.push_back(o->pickName);
  });
  std::sort(used.begin(), used.end());
  // The first number from `from` to `to` (inclusive) that no object uses, or
  // -1.
  auto search = [&](int32_t from, int32_t to) -> int32_t {
    auto it = std::lower_bound(used.begin(), used.end(), from);
    int64_t candidate = from;
    for (; it != used.end() && *it <= to; ++it) {
      if (*it > candidate) break;
      if (*it == candidate) ++candidate;
    }
    return candidate <= to ? static_cast<int32_t>(candidate) : -1;
  };
  int32_t name = search(m.nextPickName, INT32_MAX);
  if (name < 0 && m.nextPickName > kFirstPickName)
    name = search(kFirstPickName, m.nextPickName - 1);
  if (name < 0) return 0;
  m.nextPickName = name == INT32_MAX ? kFirstPickName : name + 1;
  return name;
}

// ---------------------------------------------------------------- layers

int32_t growLayerTable(int32_t n) {
  std::vector<int32_t>& t = *M().layers;
  const int32_t c = static_cast<int32_t>(t.size());
  if (n <= c) return KDS_OK;
  try {
    t.resize(static_cast<std::size_t>(n) + 128u * static_cast<std::size_t>((n - c) / 128) + 128u,
             1);
  } catch (...) {
    return KDS_ERR_MEMORY_ALLOC;
  }
  return KDS_OK;
}

void removeAllLinks(KDS_EnvironObjRec* object) {
  // The walk ends with the object's last link.
  int32_t cursor = -20;
  while (object->linkCount > 0) {
    void** p = KDS_IntUtil_MemList_NextElem(&module().displayPool, &cursor);
    if (p == nullptr) break;
    auto* l = static_cast<KDS_EnvironLink*>(*p);
    if (l->object == object) removeLink(l);
  }
}

// Applies the store layer of a store object (reset: start from layer 0;
// fromUpdate: an object that becomes never shown loses its links and lists).
int32_t applyStoreLayer(KDS_EnvironObjRec* object, bool reset, bool fromUpdate) {
  if (reset) object->layer = 0;
  unsigned long global = 0;
  long type = 0, layer = 0;
  if (KGS_GetGlobalIndex(object->key[0], static_cast<unsigned long>(object->key[1]), &global) !=
          0 ||
      KGS_GetTypeAndLayer(global, &type, &layer) != 0 || type == 0)
    return KDS_ERR_KGSCALL;
  if (layer > KDS_ENV_LAYER_MAX) return KDS_WARN_VALUE_TOO_HIGH;
  int32_t mapped;
  if (layer > 0) {
    mapped = static_cast<int32_t>(layer);
  } else if (layer == 0 || layer == -1) {
    mapped = 0;
  } else if (layer == -2) {
    mapped = 1;
  } else if (layer == KDS_ENV_LAYER_HIDDEN) {
    mapped = KDS_ENV_LAYER_HIDDEN;
  } else {
    mapped = M().neverShowLayer;
  }
  const int32_t c = static_cast<int32_t>(M().layers->size());
  int32_t n = object->layer < c ? c : object->layer + 1;
  if (mapped >= n) n = mapped + 1;
  const int32_t r = growLayerTable(n);
  if (r != KDS_OK) return r;
  if (mapped == object->layer || isNeverShownLayer(object->layer)) return KDS_OK;
  if (fromUpdate && isNeverShownLayer(mapped)) {
    removeAllLinks(object);
    releaseLists(object);
  }
  object->layer = mapped;
  return KDS_OK;
}

// The display set-up of a new object (store colour for store objects),
// then the marking of a new object.
int32_t setUp(KDS_EnvironObjRec* object) {
  const ColorMaterial* storeColour = nullptr;
  if (object->kind == KDS_ENV_STORE_OBJECT) {
    const ColorMaterial* c = nullptr;
    if (KGS_GetColorMaterial(object->key[0], static_cast<unsigned long>(object->key[1]), &c) == 0)
      storeColour = c;
  }
  int32_t r = makeAttrSlot(object, storeColour);
  if (r != KDS_OK) return r;
  const int32_t iso = isoIndex(object->displayType);
  if (iso >= 0) {
    object->isoLines = poolNew<int32_t>(M().allocPool, 2);
    if (object->isoLines == nullptr) return KDS_ERR_MEMORY_ALLOC;
    object->isoLines[0] = M().defaultIso[iso][0];
    object->isoLines[1] = M().defaultIso[iso][1];
  }
  object->pickName = nextPickName();
  uint32_t id = 0;
  r = KDS_IntUtil_Get_ObjectId(&id);
  if (r != KDS_OK) return r;
  object->wireList = static_cast<int32_t>(id);
  if (isShadedType(object->displayType)) {
    uint32_t shaded = 0, s0 = 0, s1 = 0;
    if ((r = KDS_IntUtil_Get_ObjectId(&shaded)) != KDS_OK) return r;
    object->shadedList = static_cast<int32_t>(shaded);
    if ((r = KDS_IntUtil_Get_ObjectId(&s0)) != KDS_OK ||
        (r = KDS_IntUtil_Get_ObjectId(&s1)) != KDS_OK)
      return r;
    object->shadow = poolNew<KDS_EnvironShadow>(M().allocPool);
    if (object->shadow == nullptr) return KDS_ERR_MEMORY_ALLOC;
    *object->shadow = KDS_EnvironShadow{{0, 0}, {s0, s1}};
    object->flags |= KDS_ENV_FLAG_SHADEABLE;
  } else {
    object->shadedList = -1;
  }
  return mark(object, true, true, true);
}

KDS_EnvironObjRec* newObject(int32_t kind, int32_t type) {
  KDS_EnvironObjRec* o = poolNew<KDS_EnvironObjRec>(M().objectPool);
  if (o == nullptr) return nullptr;
  *o = KDS_EnvironObjRec{};
  o->kind = kind;
  o->displayType = type;
  o->wireList = o->shadedList = o->pickName = -1;
  o->box = KDS_MinMaxBox{1.0e20f, -1.0e20f, 1.0e20f, -1.0e20f, 1.0e20f, -1.0e20f};
  return o;
}

int32_t checkTriangleData(const tTriangleListData& in) {
  if (in.numOfTriangles <= 0 || in.numOfPoints <= 0) return KDS_ERR_MEMORY_ALLOC;
  if (in.listOfTriangles == nullptr || in.listOfPoints == nullptr) return KDS_ERR_INVALID_DATA;
  const bool normals = in.listOfNormals != nullptr && in.numOfNormals > 0;
  const bool tex = in.listOfTexCoords != nullptr && in.numOfTexCoords > 0;
  for (int32_t k = 0; k < in.numOfTriangles; ++k) {
    const t3DTriangle& t = in.listOfTriangles[k];
    for (int c = 0; c < 3; ++c) {
      if (elementIndex(t.vertices[c], in.listOfPoints, in.numOfPoints, sizeof(t3DPoint)) < 0)
        return KDS_ERR_INVALID_DATA;
      if (t.normals[c] != nullptr &&
          (!normals ||
           elementIndex(t.normals[c], in.listOfNormals, in.numOfNormals, sizeof(t3DVector)) < 0))
        return KDS_ERR_INVALID_DATA;
      if (t.texCoords[c] != nullptr &&
          (!tex || elementIndex(t.texCoords[c], in.listOfTexCoords, in.numOfTexCoords,
                                2 * sizeof(double)) < 0))
        return KDS_ERR_INVALID_DATA;
    }
  }
  return KDS_OK;
}

int32_t copyTriangleData(const tTriangleListData& in, tTriangleListData& out, bool allocate) {
  KDS_MemList& pool = M().allocPool;
  const bool normals = in.listOfNormals != nullptr && in.numOfNormals > 0;
  const bool tex = in.listOfTexCoords != nullptr && in.numOfTexCoords > 0;
  if (allocate) {
    out = tTriangleListData{};
    out.listOfTriangles = poolNew<t3DTriangle>(pool, in.numOfTriangles);
    out.listOfPoints = poolNew<t3DPoint>(pool, in.numOfPoints);
    if (normals) out.listOfNormals = poolNew<t3DVector>(pool, in.numOfNormals);
    if (tex) out.listOfTexCoords = poolNew<double>(pool, 2 * in.numOfTexCoords);
    if (in.textureFile != nullptr) out.textureFile = StrNewF2(in.textureFile, kSource, __LINE__);
    if (out.listOfTriangles == nullptr || out.listOfPoints == nullptr ||
        (normals && out.listOfNormals == nullptr) || (tex && out.listOfTexCoords == nullptr) ||
        (in.textureFile != nullptr && out.textureFile == nullptr))
      return KDS_ERR_MEMORY_ALLOC;
    out.numOfTriangles = in.numOfTriangles;
    out.numOfPoints = in.numOfPoints;
    out.numOfNormals = normals ? in.numOfNormals : 0;
    out.numOfTexCoords = tex ? in.numOfTexCoords : 0;
  }
  std::memcpy(out.listOfPoints, in.listOfPoints, sizeof(t3DPoint) * out.numOfPoints);
  if (normals)
    std::memcpy(out.listOfNormals, in.listOfNormals, sizeof(t3DVector) * out.numOfNormals);
  if (tex)
    std::memcpy(out.listOfTexCoords, in.listOfTexCoords, 2 * sizeof(double) * out.numOfTexCoords);
  for (int32_t k = 0; k < out.numOfTriangles; ++k) {
    const t3DTriangle& t = in.listOfTriangles[k];
    t3DTriangle& o = out.listOfTriangles[k];
    for (int c = 0; c < 3; ++c) {
      o.vertices[c] = out.listOfPoints + elementIndex(t.vertices[c], in.listOfPoints,
                                                      in.numOfPoints, sizeof(t3DPoint));
      o.normals[c] = t.normals[c] == nullptr
                         ? nullptr
                         : out.listOfNormals + elementIndex(t.normals[c], in.listOfNormals,
                                                            in.numOfNormals, sizeof(t3DVector));
      o.texCoords[c] =
          t.texCoords[c] == nullptr
              ? nullptr
              : out.listOfTexCoords + 2 * elementIndex(t.texCoords[c], in.listOfTexCoords,
                                                       in.numOfTexCoords, 2 * sizeof(double));
    }
  }
  return KDS_OK;
}

namespace {

// A failed creation gives back what it took.
void discard(KDS_EnvironObjRec* object) {
  removeAllLinks(object);
  releaseLists(object);
  releaseObject(object);
}

// The private copy of a data block; 7, 46 or 1 on failure (nothing made).
int32_t copyData(int32_t dataKind, const void* data, kvs_geometry_object** out) {
  KDS_MemList& pool = M().allocPool;
  kvs_geometry_object* copy = poolNew<kvs_geometry_object>(pool);
  if (copy == nullptr) return KDS_ERR_MEMORY_ALLOC;
  std::memset(copy, 0, sizeof *copy);
  static const int32_t kCodes[6] = {0,           GT_POINT,    GT_LINE,
                                    GT_POLYLINE, GT_POLYLINE, GT_TRIANGLE_LIST};
  copy->type = kCodes[dataKind];
  int32_t r = KDS_OK;
  if (dataKind == KDS_ENV_DATA_POINT) {
    copy->data.point = *static_cast<const KDS_EnvironPointData*>(data);
  } else if (dataKind == KDS_ENV_DATA_LINE) {
    copy->data.line = *static_cast<const KDS_EnvironLineData*>(data);
  } else if (dataKind == KDS_ENV_DATA_POLYLINE || dataKind == KDS_ENV_DATA_POLYGON) {
    const auto* in = static_cast<const KDS_EnvironPolylineData*>(data);
    if (in->numOfPoints <= 0) {
      r = KDS_ERR_MEMORY_ALLOC;
    } else if (in->points == nullptr) {
      r = KDS_ERR_INVALID_DATA;
    } else if ((copy->data.polyline.points = poolNew<t3DPoint>(pool, in->numOfPoints)) == nullptr) {
      r = KDS_ERR_MEMORY_ALLOC;
    } else {
      copy->data.polyline.numOfPoints = in->numOfPoints;
      std::memcpy(copy->data.polyline.points, in->points, sizeof(t3DPoint) * in->numOfPoints);
    }
  } else {
    const auto* in = static_cast<const KDS_EnvironTriangleData*>(data);
    tTriangleListData& t = copy->data.triangleList;
    r = checkTriangleData(*in);
    if (r == KDS_OK) r = copyTriangleData(*in, t, true);
  }
  if (r != KDS_OK) {
    freeOwnData(copy);
    return r;
  }
  *out = copy;
  return KDS_OK;
}

}  // namespace

}  // namespace kds_environ

using namespace kds_environ;

namespace {

// Reads a variable whose value has at most 4 characters into buf; false
// when it is unset or longer.
bool shortEnv(const char* name, char (&buf)[5]) { return EnvGet(name, buf, sizeof buf) == 0; }

void fillDefaults(Module& m) {
  for (int32_t type = 0; type <= KDS_ENV_TYPE_COUNT; ++type)
    m.defaults[type] = KDS_EnvironAttrSlot{};
  for (int32_t type = 1; type <= KDS_ENV_TYPE_COUNT; ++type) {
    KDS_EnvironAttrSlot& d = m.defaults[type];
    switch (attrClassOfType(type)) {
      case kAttrMarker:
        d.marker = KDS_PolymarkerAttr{nullptr, 4, 1.0f};
        break;
      case kAttrLine1:
        d.line[0] = KDS_PolylineAttr{nullptr, KDS_LINE_SOLID, 1.0f};
        break;
      case kAttrLine2:
        d.line[0] = KDS_PolylineAttr{nullptr, KDS_LINE_SOLID, 1.0f};
        d.line[1] = KDS_PolylineAttr{nullptr, KDS_LINE_DASHED, 1.0f};
        break;
      default:
        break;
    }
  }
  // Every line of a sphere uses its first record, dashed; the second record
  // (reachable through the line-attribute functions only) starts the same.
  m.defaults[KDS_ENV_SPHERE].line[0] = KDS_PolylineAttr{nullptr, KDS_LINE_DASHED, 1.0f};
  m.defaults[KDS_ENV_SPHERE].line[1] = m.defaults[KDS_ENV_SPHERE].line[0];
}

// The render loop's entry for environments (group type 1).
int32_t drawEntry(KDS_Workst workst, const KDS_Group* group, int32_t pass) {
  return KDS_IntUtil_Environ_Draw(static_cast<KDS_EnvironRec*>(group->object), workst, pass);
}

}  // namespace

extern "C" {

int32_t KDS_IntUtil_Environ_Init(void) {
  Module& m = M();
  m.initialised = 1;
  if (m.attrBlocks == nullptr) m.attrBlocks = new std::vector<AttrBlock*>();
  m.attrBlocks->clear();
  if (m.highlight == nullptr &&
      (CM_CreateFromCM(KDS_IntUtil_Attr_SharedColour(), &m.highlight) != 0 ||
       m.highlight == nullptr))
    return KDS_ERR_COLORMATERIAL;
  fillDefaults(m);
  int32_t r;
  if ((r = KDS_IntUtil_MemList_Init(&m.identPool, 0, 1, 2, 2)) != KDS_OK ||
      (r = KDS_IntUtil_MemList_Init(&m.tempPool, 2, 1, 0, 0)) != KDS_OK ||
      (r = KDS_IntUtil_MemList_Init(&m.primPool, 2, 1, 0, 0)) != KDS_OK ||
      (r = KDS_IntUtil_MemList_Init(&m.faceConsPool, 2, 1, 0, 0)) != KDS_OK ||
      (r = KDS_IntUtil_MemList_Init(&m.faceIntsectPool, 2, 1, 0, 0)) != KDS_OK ||
      (r = KDS_IntUtil_MemList_Init(&m.allocPool, 2, 1, 0, 0)) != KDS_OK ||
      (r = KDS_IntUtil_MemList_Init(&m.objectPool, 0, 1, 4096, 8192)) != KDS_OK ||
      (r = KDS_IntUtil_MemList_Init(&m.displayPool, 1, 1, 2048, 2048)) != KDS_OK)
    return r;
  if (m.layers == nullptr) m.layers = new std::vector<int32_t>(512, 1);
  std::fill(m.layers->begin(), m.layers->end(), 1);
  // Pick names are unique among live objects: none are left from an
  // earlier start.
  m.nextPickName = kFirstPickName;
  m.firstPass = 1;
  char buf[5];
  m.neverShowLayer =
      shortEnv("KORVEL_KDS_NEVERSHOW_LAYER", buf) ? std::atoi(buf) : KDS_ENV_LAYER_NEVER_SHOWN;
  m.showNormals = shortEnv("KORVEL_KDS_SHOW_NORMALS", buf) ? 1 : 0;
  const KDS_KindEntry kind{drawEntry, nullptr};
  return KDS_IntUtil_Workst_SetKind(KDS_GROUP_ENVIRON, &kind);
}

int32_t KDS_IntUtil_Environ_End(void) {
  Module& m = M();
  if (m.initialised == 0) return KDS_OK;
  KDS_IntUtil_Workst_SetKind(KDS_GROUP_ENVIRON, nullptr);
  forEachLink(nullptr, [](KDS_EnvironLink* l) { removeLink(l); });
  forEachObject([](KDS_EnvironObjRec* o) {
    if (!neverShown(o)) releaseLists(o);
    releaseObject(o);
  });
  forEachEnviron([](KDS_EnvironRec* e) { freeEnviron(e, true); });
  storeIndex().clear();
  int32_t result = KDS_OK;
  if (m.highlight != nullptr && CM_Destroy(&m.highlight) != 0) result = KDS_ERR_COLORMATERIAL;
  m.highlight = nullptr;
  if (m.textureColour != nullptr) CM_Destroy(&m.textureColour);
  m.textureColour = nullptr;
  if (m.attrBlocks != nullptr) {
    for (AttrBlock*& b : *m.attrBlocks) poolFree(m.allocPool, b);
    delete m.attrBlocks;
    m.attrBlocks = nullptr;
  }
  delete m.layers;
  m.layers = nullptr;
  KDS_MemList* pools[] = {&m.identPool,       &m.tempPool,  &m.primPool,   &m.faceConsPool,
                          &m.faceIntsectPool, &m.allocPool, &m.objectPool, &m.displayPool};
  static const char* const kNames[] = {
      "KDS_UMGEB_IDENT",       "KDS_UMGEB_TEMPALLOC", "KDS_UMGEB_DARSTALLOC", "KDS_UMGEB_FACECONS",
      "KDS_UMGEB_FACEINTSECT", "KDS_UMGEB_ALLOC",     "KDS_UMGEB_OBJECT",     "KDS_UMGEB_DISPLAY"};
  for (int i = 0; i < 8; ++i) {
    const int32_t r = KDS_IntUtil_MemList_End(pools[i], 1, kNames[i]);
    if (r != KDS_OK) return r;
  }
  m.initialised = 0;
  return result;
}

int32_t KDS_IntUtil_Environ_SetPickNameCounter(int32_t next, int32_t firstPass) {
  if (KDS_IntUtil_PruefeInit(1, M().initialised) != 0) return KDS_ERR_NOT_INITIALIZED;
  M().nextPickName = next;
  M().firstPass = firstPass != 0;
  return KDS_OK;
}

int32_t KDS_Environ_GetNumOfLayers(int32_t* count) {
  if (KDS_IntUtil_PruefeInit(1, M().initialised) != 0) return KDS_ERR_NOT_INITIALIZED;
  if (count == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *count = static_cast<int32_t>(M().layers->size());
  return KDS_OK;
}

int32_t KDS_IntUtil_Environ_GrowLayers(int32_t layer) {
  if (KDS_IntUtil_PruefeInit(1, M().initialised) != 0) return KDS_ERR_NOT_INITIALIZED;
  if (layer < 0 || layer == INT32_MAX) return KDS_OK;
  return growLayerTable(layer + 1);
}

int32_t KDS_Environ_Create(int32_t number, KDS_EnvironRec** environ) {
  if (environ != nullptr) *environ = nullptr;
  if (KDS_IntUtil_PruefeInit(1, M().initialised) != 0) return KDS_ERR_NOT_INITIALIZED;
  if (environ == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  KDS_EnvironRec* e = poolNew<KDS_EnvironRec>(M().identPool);
  if (e == nullptr) return KDS_ERR_MEMORY_ALLOC;
  *e = KDS_EnvironRec{};
  e->number = number;
  KDS_IntUtil_Workst_ListInit(&e->workstations);
  e->names = poolNew<KDS_EnvironNames>(M().allocPool);
  int32_t r = e->names == nullptr ? KDS_ERR_MEMORY_ALLOC : KDS_OK;
  for (int i = 0; r == KDS_OK && i < KDS_ENV_NAME_COUNT; ++i)
    r = KDS_IntUtil_Get_NameId(&e->names->ids[i]);
  if (r != KDS_OK) {
    poolFree(M().allocPool, e->names);
    poolFree(M().identPool, e);
    return r;
  }
  *environ = e;
  return KDS_OK;
}

int32_t KDS_Environ_Exist(const KDS_EnvironRec* environ) { return checkEnviron(environ) == KDS_OK; }

int32_t KDS_EnvironObj_Create(const int32_t key[2], KDS_EnvironObjRec** object) {
  if (object != nullptr) *object = nullptr;
  if (KDS_IntUtil_PruefeInit(1, M().initialised) != 0) return KDS_ERR_NOT_INITIALIZED;
  if (key == nullptr || object == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const int32_t type = displayTypeOfStoreCode(key[0]);
  if (type == 0) return KDS_ERR_INVALID_TYPE;
  KDS_EnvironObjRec* o = newObject(KDS_ENV_STORE_OBJECT, type);
  if (o == nullptr) return KDS_ERR_MEMORY_ALLOC;
  o->key[0] = key[0];
  o->key[1] = key[1];
  indexStoreObject(o);
  int32_t r = applyStoreLayer(o, true, false);
  if (r == KDS_OK && !neverShown(o)) r = setUp(o);
  if (r != KDS_OK) {
    discard(o);
    return r;
  }
  *object = o;
  return KDS_OK;
}

int32_t KDS_EnvironObj_CreateWithData(int32_t dataKind, const char* name, const void* data,
                                      KDS_EnvironObjRec** object) {
  if (object != nullptr) *object = nullptr;
  if (KDS_IntUtil_PruefeInit(1, M().initialised) != 0) return KDS_ERR_NOT_INITIALIZED;
  if (dataKind < KDS_ENV_DATA_POINT || dataKind > KDS_ENV_DATA_TRIANGLES)
    return KDS_ERR_INVALID_CASE;
  if (data == nullptr || object == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  static const int32_t kTypeOfKind[6] = {0,
                                         KDS_ENV_POINT,
                                         KDS_ENV_LINE,
                                         KDS_ENV_POLYLINE,
                                         KDS_ENV_FILLED_POLYGON,
                                         KDS_ENV_TRIANGLE_LIST};
  KDS_EnvironObjRec* o = newObject(KDS_ENV_OWN_DATA, kTypeOfKind[dataKind]);
  if (o == nullptr) return KDS_ERR_MEMORY_ALLOC;
  o->key[1] = dataKind;
  o->layer = KDS_ENV_LAYER_ALWAYS;
  int32_t r = KDS_OK;
  if (name != nullptr && (o->name = StrNewF2(name, kSource, __LINE__)) == nullptr)
    r = KDS_ERR_MEMORY_ALLOC;
  if (r == KDS_OK) r = copyData(dataKind, data, &o->data);
  if (r == KDS_OK) r = setUp(o);
  if (r != KDS_OK) {
    discard(o);
    return r;
  }
  *object = o;
  return KDS_OK;
}

int32_t KDS_EnvironObj_UpdateLayer(KDS_EnvironObjRec* object) {
  const int32_t r = checkObject(object);
  if (r != KDS_OK) return r;
  if (object->kind != KDS_ENV_STORE_OBJECT) return KDS_OK;
  return applyStoreLayer(object, false, true);
}

int32_t KDS_IntUtil_Environ_SetAdvancedOption(uint32_t option, const void* value) {
  if (value == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  Module& m = M();
  if (option == 0) {
    const int32_t v = *static_cast<const int32_t*>(value);
    const GLenum mode = v == 1 ? GL_LINE : v == 2 ? GL_POINT : GL_FILL;
    if (mode == m.polygonMode) return KDS_OK;
    m.polygonMode = mode;
  } else if (option == 2) {
    const float v = *static_cast<const float*>(value);
    if (!(v >= 0.0f && v <= 128.0f)) return KDS_ERR_INVALID_DATA;
    if (v == m.shininess) return KDS_OK;
    m.shininess = v;
  } else {
    return KDS_OK;
  }
  if (m.initialised == 0) return KDS_OK;
  forEachObject([](KDS_EnvironObjRec* o) {
    if ((o->flags & KDS_ENV_FLAG_SHADEABLE) == 0 || neverShown(o)) return;
    o->flags |= KDS_ENV_FLAG_SHADE_STALE;
    if (o->shadow != nullptr) o->shadow->valid[0] = o->shadow->valid[1] = 0;
  });
  markAllStatesChanged();
  return KDS_OK;
}

int32_t KDS_IntUtil_Environ_GetAdvancedOption(uint32_t option, void* value) {
  if (value == nullptr) return KDS_OK;
  if (option == 0) {
    *static_cast<int32_t*>(value) = M().polygonMode == GL_POINT  ? 2
                                    : M().polygonMode == GL_LINE ? 1
                                                                 : 0;
  } else if (option == 2) {
    *static_cast<float*>(value) = M().shininess;
  }
  return KDS_OK;
}

}  // extern "C"
