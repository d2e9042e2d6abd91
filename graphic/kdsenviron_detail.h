// The environment display's module state and the steps that its modules
// (records and links, wire build, drawing, picking and shadows) share.
// Internal to the display library.
#ifndef KORVEL_GRAPHIC_KDSENVIRON_DETAIL_H
#define KORVEL_GRAPHIC_KDSENVIRON_DETAIL_H

#include <GL/gl.h>

#include <cstdint>
#include <vector>

#include "graphic/kdsenviron.h"
#include "graphic/kdsmemlist.h"

namespace kds_environ {

// Source name of the module's tracked allocations.
constexpr const char* kSource = "kdsumgeb";

// First pick name of the objects.
constexpr int32_t kFirstPickName = 500;

// Attribute classes of the display types.
enum AttrClass { kAttrNone = 0, kAttrMarker, kAttrLine1, kAttrLine2, kAttrFill };

// Attribute slots: blocks of 32 slots led by an occupancy word (bit i: slot
// i in use); the block table grows by 20 entries.
struct AttrBlock {
  uint32_t used;
  KDS_EnvironAttrSlot slots[32];
};

struct Module {
  int32_t initialised = 0;
  ColorMaterial* highlight = nullptr;  // highlight colour (owned)
  // Default attribute records per display type (index 1..16; colours null).
  KDS_EnvironAttrSlot defaults[KDS_ENV_TYPE_COUNT + 1] = {};
  std::vector<int32_t>* layers = nullptr;  // global visibility per display layer
  int32_t neverShowLayer = KDS_ENV_LAYER_NEVER_SHOWN;
  int32_t showNormals = 0;
  int32_t geomShadedRead = 0;  // KORVEL_GEOM_SHADED read (first display)
  int32_t geomShaded = 0;
  int32_t lightOneSideRead = 0;  // KORVEL_KDS_LIGHT_MODEL_ONE_SIDE read
  int32_t lightOneSide = 0;
  // Default stored iso-line counts of the types 9, 11, 13, 16 (isoIndex).
  int32_t defaultIso[4][2] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
  int32_t nextPickName = kFirstPickName;
  int32_t firstPass = 1;
  GLenum polygonMode = GL_FILL;
  float shininess = 26.153847f;
  int32_t facettingAvailable = 0;          // set during a shaded rebuild pass
  ColorMaterial* textureColour = nullptr;  // textured triangle lists (owned)
  std::vector<AttrBlock*>* attrBlocks = nullptr;
  // Pools.
  KDS_MemList identPool = {};        // "KDS_UMGEB_IDENT": environments
  KDS_MemList tempPool = {};         // "KDS_UMGEB_TEMPALLOC"
  KDS_MemList primPool = {};         // "KDS_UMGEB_DARSTALLOC"
  KDS_MemList faceConsPool = {};     // "KDS_UMGEB_FACECONS"
  KDS_MemList faceIntsectPool = {};  // "KDS_UMGEB_FACEINTSECT"
  KDS_MemList allocPool = {};        // "KDS_UMGEB_ALLOC"
  KDS_MemList objectPool = {};       // "KDS_UMGEB_OBJECT": objects
  KDS_MemList displayPool = {};      // "KDS_UMGEB_DISPLAY": links
};

// The one module state of the process.
Module& module();

// A block of `count` records from a pool (not cleared), or null.
template <typename T>
T* poolNew(KDS_MemList& pool, int32_t count = 1) {
  void* block = nullptr;
  if (count < 1 || KDS_IntUtil_MemList_Alloc(&pool, count, sizeof(T), &block) != 0) return nullptr;
  return static_cast<T*>(block);
}
// Frees a pool block and nulls the pointer.
template <typename T>
void poolFree(KDS_MemList& pool, T*& p) {
  if (p == nullptr) return;
  void* block = const_cast<void*>(static_cast<const void*>(p));
  KDS_IntUtil_MemList_Free(&pool, &block);
  p = nullptr;
}

// 8 when the module is off; 25 when the handle is no live record; else 0.
int32_t checkEnviron(const KDS_EnvironRec* environ);
int32_t checkObject(const KDS_EnvironObjRec* object);

// Display type of a store type code (0 for a code outside the table) and
// the store code of a display type (0 for the filled polygon).
int32_t displayTypeOfStoreCode(int32_t code);
int32_t storeCodeOfType(int32_t type);
// Attribute class of a display type (kAttrNone outside 1..16).
AttrClass attrClassOfType(int32_t type);
// 1 for the shaded types 9, 11, 13, 15, 16.
int32_t isShadedType(int32_t type);
// Index 0..3 into the iso-line defaults for types 9, 11, 13, 16; else -1.
int32_t isoIndex(int32_t type);
// Slot 1..16 of KDS_EnvironNames for a display type.
int32_t nameSlot(int32_t type);
// The display types in draw order.
extern const int32_t kDrawOrder[KDS_ENV_TYPE_COUNT];

// 1 when a display layer counts as visible under `count` workstation
// switches (outside 0..count-1 only the always-drawn layer -98).
int32_t layerVisible(int32_t layer, int32_t count, const int32_t* switches);

// The state of the environment in the workstation, or null.
KDS_EnvironWsState* wsState(KDS_EnvironRec* environ, KDS_Workst workst);

// Calls fn(link) for every link, in the link pool's slot order; a link may
// be removed by fn.  With an environment: only its links.
template <typename Fn>
void forEachLink(KDS_EnvironRec* environ, Fn fn) {
  int32_t cursor = -20;
  while (void** p = KDS_IntUtil_MemList_NextElem(&module().displayPool, &cursor)) {
    auto* link = static_cast<KDS_EnvironLink*>(*p);
    if (environ == nullptr || link->environ == environ) fn(link);
  }
}
// Calls fn(object) for every object, in the object pool's order.
template <typename Fn>
void forEachObject(Fn fn) {
  int32_t cursor = -20;
  while (void** p = KDS_IntUtil_MemList_NextElem(&module().objectPool, &cursor))
    fn(static_cast<KDS_EnvironObjRec*>(*p));
}
// Calls fn(environ) for every environment.
template <typename Fn>
void forEachEnviron(Fn fn) {
  int32_t cursor = -20;
  while (void** p = KDS_IntUtil_MemList_NextElem(&module().identPool, &cursor))
    fn(static_cast<KDS_EnvironRec*>(*p));
}

// Removes one link (the object's link count lowered, its last link moved to
// another remaining link or none).
void removeLink(KDS_EnvironLink* link);
// The object's link into the environment, or null.
KDS_EnvironLink* findLink(KDS_EnvironObjRec* object, KDS_EnvironRec* environ);

// The store object's environment object (kind 0 with that key), or null.
KDS_EnvironObjRec* findStoreObject(int32_t type, int32_t id);
// The object with the pick name, or null.
KDS_EnvironObjRec* findByPickName(int32_t pickName);

// Marking: never-shown objects are left alone; build marks the wire list
// stale, reshade (shaded types) the shaded list and shadow volumes, store
// objects refresh their label, redrawAll marks every workstation state of
// every environment changed.  7 or 27 from the label refresh.
int32_t mark(KDS_EnvironObjRec* object, bool build, bool reshade, bool redrawAll);
// Every workstation state of every environment changed.
void markAllStatesChanged();
// Every workstation state of one environment changed.
void markEnvironChanged(KDS_EnvironRec* environ);
// 1 when objects on the display layer are never shown (-99, or the
// configured never-show layer when that is negative).
bool isNeverShownLayer(int32_t layer);
bool neverShown(const KDS_EnvironObjRec* object);
// Removes every link of the object.
void removeAllLinks(KDS_EnvironObjRec* object);
// Gives back the wire, shaded and shadow lists (the shadow record freed);
// wire list, shaded list and pick name become -1.
void releaseLists(KDS_EnvironObjRec* object);
// Frees everything the object owns and the record (its lists and links
// must be gone); 55 when its colour cannot be destroyed (nothing freed).
int32_t releaseObject(KDS_EnvironObjRec* object);
// Frees the object's label.
void freeLabel(KDS_EnvironObjRec* object);
// Takes the environment off every workstation (their shadow mode set to -1
// unless atEnd: the shadows module ends first), ends its states and frees
// its names and the record (its links must be gone).
void freeEnviron(KDS_EnvironRec* environ, bool atEnd);
// Reads the store label of a store object into its label record (made,
// reused or freed); 7 when memory is short, 27 when the store fails.
int32_t refreshLabel(KDS_EnvironObjRec* object);
// Triangle data: 7 for no triangles or no vertices; 46 when a triangle's
// vertex pointer is not an element of the vertex array or a normal or
// texture pointer is neither null nor an element of its array.
int32_t checkTriangleData(const tTriangleListData& in);
// Copies checked triangle data: with allocate into new arrays of `out`
// (7 when memory is short, out then holds what was made), else over the
// arrays `out` has (the same counts); pointers are moved to the same
// elements of the copies.
int32_t copyTriangleData(const tTriangleListData& in, tTriangleListData& out, bool allocate);
// Makes the attribute slot of an object that has none, with the type's
// defaults and its own colour (the display set-up's slot and colour steps).
int32_t makeAttrSlot(KDS_EnvironObjRec* object, const ColorMaterial* storeColour);

}  // namespace kds_environ

// One display type of an environment drawn as the render draws it (its type
// name, shaded or wire lists of the visible links, labels); the pick pass
// draws through it so that it picks exactly what is drawn.
extern "C" int32_t KDS_IntUtil_Environ_DrawType(KDS_EnvironRec* environ, KDS_Workst workst,
                                                const KDS_EnvironWsState* state, int32_t type,
                                                int32_t layerCount, const int32_t* layers,
                                                int32_t pass);

#endif  // KORVEL_GRAPHIC_KDSENVIRON_DETAIL_H
