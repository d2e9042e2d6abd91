// Environment display: picking (the pass, the interpretation of hits, the
// selection and its group), and the shadow volumes of the shaded objects.
#include <GL/gl.h>

#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdsenviron_detail.h"
#include "graphic/kdserror.h"
#include "graphic/kdsshadows.h"

using namespace kds_environ;

namespace {

constexpr const char* kFile = "kdsenvironpick";

// The filter bit of each display type (index 1..16); filled polygons and
// groups have none and are never picked.
constexpr int32_t kFilterBit[KDS_ENV_TYPE_COUNT + 1] = {
    0,         // unused
    0x100,     // 1 point
    0x200,     // 2 line
    0x400,     // 3 line segment
    0x800,     // 4 polyline
    0,         // 5 filled polygon
    0x2000,    // 6 circle
    0x4000,    // 7 plane
    0x1000,    // 8 polynomial curve
    0x8000,    // 9 polynomial surface
    0x40000,   // 10 B-spline curve
    0x80000,   // 11 B-spline surface
    0x10000,   // 12 curve on surface
    0x20000,   // 13 face
    0,         // 14 group
    0x100000,  // 15 triangle list
    0x200000,  // 16 sphere
};

bool inFilter(int32_t type, int32_t filter) {
  return type >= 1 && type <= KDS_ENV_TYPE_COUNT && (kFilterBit[type] & filter) != 0;
}

// The display type a selection speaks of, read from the selection itself
// (its object may be gone).
int32_t selectedType(const KDS_EnvironSelection& s) {
  if (s.payloadKind == KDS_ENV_STORE_OBJECT) return displayTypeOfStoreCode(s.storeType);
  if (s.payloadKind != KDS_ENV_OWN_DATA) return 0;
  switch (s.dataKind) {
    case KDS_ENV_DATA_POINT:
      return KDS_ENV_POINT;
    case KDS_ENV_DATA_LINE:
      return KDS_ENV_LINE;
    case KDS_ENV_DATA_POLYLINE:
      return KDS_ENV_POLYLINE;
    case KDS_ENV_DATA_POLYGON:
      return KDS_ENV_FILLED_POLYGON;
    case KDS_ENV_DATA_TRIANGLES:
      return KDS_ENV_TRIANGLE_LIST;
    default:
      return 0;
  }
}

void fill(KDS_EnvironRec* environ, KDS_EnvironObjRec* object, KDS_EnvironSelection* s) {
  s->environ = environ;
  s->environNumber = environ->number;
  s->object = object;
  s->name = nullptr;
  if (object->kind == KDS_ENV_STORE_OBJECT) {
    s->payloadKind = KDS_ENV_STORE_OBJECT;
    s->storeType = object->key[0];
    s->storeId = object->key[1];
    s->dataKind = 0;
  } else {
    s->payloadKind = KDS_ENV_OWN_DATA;
    s->storeType = 0;
    s->storeId = 0;
    s->dataKind = object->key[1];
  }
}

// The store's father group of a store object's selection: 0 with the
// father's identifier (0 outside every group) and a new string with its
// name (null unless asked for); 27 when the store fails.
int32_t fatherOf(const KDS_EnvironSelection& s, unsigned long* father, char** name) {
  unsigned long global = 0;
  if (KGS_GetGlobalIndex(s.storeType, static_cast<unsigned long>(s.storeId), &global) != 0) {
    return KDS_ERR_KGSCALL;
  }
  unsigned long local = 0, fatherGlobal = 0;
  char* fatherName = nullptr;
  const long r = KGS_GetFather(global, &local, &fatherGlobal, &fatherName);
  if (r != 0) {
    if (fatherName != nullptr) StrFreeF2(&fatherName, kFile, __LINE__);
    return KDS_ERR_KGSCALL;
  }
  *father = local;
  if (name != nullptr) {
    *name = fatherName;
  } else if (fatherName != nullptr) {
    StrFreeF2(&fatherName, kFile, __LINE__);
  }
  return KDS_OK;
}

// The checks of the shadow-volume functions: the environment, the
// workstation's layers (46 when they do not match the layer table) and the
// environment's state there (1 when it is not displayed).
int32_t shadowChecks(KDS_EnvironRec* environ, KDS_Workst workst, int32_t* count,
                     const int32_t** switches) {
  int32_t r = checkEnviron(environ);
  if (r != KDS_OK) return r;
  r = KDS_IntUtil_Workst_GetLayerVisState(workst, count, switches);
  if (r != KDS_OK) return r;
  int32_t table = 0;
  r = KDS_Environ_GetNumOfLayers(&table);
  if (r != KDS_OK) return r;
  if (*count != table) return KDS_ERR_INVALID_DATA;
  return wsState(environ, workst) != nullptr ? KDS_OK : KDS_NULL_POINTER_ASSIGNED;
}

// A link's object that has a shadow record and lies on a visible layer.
KDS_EnvironObjRec* shadowCaster(const KDS_EnvironLink* link, int32_t count,
                                const int32_t* switches) {
  KDS_EnvironObjRec* o = link->object;
  if ((o->flags & KDS_ENV_FLAG_SHADEABLE) == 0 || o->shadow == nullptr || o->shadedList == -1) {
    return nullptr;
  }
  return layerVisible(o->layer, count, switches) ? o : nullptr;
}

}  // namespace

extern "C" {

int32_t KDS_IntUtil_Environ_DrawInput(KDS_EnvironRec* environ, KDS_Workst workst, int32_t filter) {
  int32_t r = checkEnviron(environ);
  if (r != KDS_OK) return r;
  int32_t count = 0;
  const int32_t* switches = nullptr;
  r = KDS_IntUtil_Workst_GetLayerVisState(workst, &count, &switches);
  if (r != KDS_OK) return r;
  const KDS_EnvironWsState* state = wsState(environ, workst);
  if (state == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  glLoadName(environ->names->ids[0]);
  // The lists of the last render, nothing rebuilt.
  for (int32_t type : kDrawOrder) {
    if (!inFilter(type, filter)) continue;
    KDS_IntUtil_Environ_DrawType(environ, workst, state, type, count, switches, 0);
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_Environ_InterpPick(int32_t environCount, KDS_EnvironRec* const* environs,
                                       const int32_t* filters, int32_t nameCount,
                                       const uint32_t* names, KDS_EnvironSelection* selection) {
  if (environs == nullptr || filters == nullptr || names == nullptr || selection == nullptr) {
    return 0;
  }
  for (int32_t i = 0; i < environCount; ++i) {
    KDS_EnvironRec* e = environs[i];
    const int32_t r = checkEnviron(e);
    if (r != KDS_OK) return r;
    const uint32_t* ids = e->names->ids;
    int32_t at = -1;
    for (int32_t j = 0; j + 2 < nameCount && at < 0; ++j) {
      if (names[j] != ids[0]) continue;
      for (int32_t type = 1; type <= KDS_ENV_TYPE_COUNT; ++type) {
        if (inFilter(type, filters[i]) && names[j + 1] == ids[nameSlot(type)]) {
          at = j;
          break;
        }
      }
    }
    if (at < 0) continue;
    KDS_EnvironObjRec* o = findByPickName(static_cast<int32_t>(names[at + 2]));
    if (o == nullptr) continue;  // deleted since the render
    fill(e, o, selection);
    return 1;
  }
  return 0;
}

int32_t KDS_IntUtil_Environ_GenSelection(KDS_EnvironRec* environ, KDS_EnvironObjRec* object,
                                         KDS_EnvironSelection* selection) {
  int32_t r = checkEnviron(environ);
  if (r != KDS_OK) return r;
  r = checkObject(object);
  if (r != KDS_OK) return r;
  if (selection == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  fill(environ, object, selection);
  return KDS_OK;
}

int32_t KDS_IntUtil_Environ_SelectName(KDS_EnvironSelection* selection) {
  if (selection == nullptr || selection->name != nullptr) return KDS_OK;
  if (selection->payloadKind == KDS_ENV_STORE_OBJECT) {
    unsigned long global = 0;
    char* name = nullptr;
    if (KGS_GetGlobalIndex(selection->storeType, static_cast<unsigned long>(selection->storeId),
                           &global) == 0 &&
        KGS_GetName(global, &name) == 0 && name != nullptr) {
      selection->name = name;
    } else {
      if (name != nullptr) StrFreeF2(&name, kFile, __LINE__);
      selection->name = StrNewF2("", kFile, __LINE__);
    }
    return KDS_OK;
  }
  // Own data: a copy of the object's own name, none without one.
  auto* o = static_cast<KDS_EnvironObjRec*>(selection->object);
  if (checkObject(o) == KDS_OK && o->name != nullptr) {
    selection->name = StrNewF2(o->name, kFile, __LINE__);
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_Environ_SelectValid(int32_t filter, const KDS_EnvironSelection* selection) {
  if (selection == nullptr) return 0;
  return inFilter(selectedType(*selection), filter) ? 1 : 0;
}

int32_t KDS_IntUtil_Environ_IsGroupSelect(const KDS_EnvironSelection* selection) {
  if (selection == nullptr || selection->payloadKind != KDS_ENV_STORE_OBJECT) return 0;
  unsigned long father = 0;
  if (fatherOf(*selection, &father, nullptr) != KDS_OK) return 0;
  return father != 0 ? 1 : 0;
}

int32_t KDS_IntUtil_Environ_GroupSelect(KDS_EnvironSelection* selection) {
  if (selection == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (selection->payloadKind != KDS_ENV_STORE_OBJECT) return KDS_ERR_INVALID_CASE;
  if (selection->storeType == GT_GROUP) return KDS_OK;
  unsigned long father = 0;
  char* name = nullptr;
  const int32_t r = fatherOf(*selection, &father, &name);
  if (r != KDS_OK) return r;
  KDS_EnvironObjRec* group =
      father != 0 ? findStoreObject(GT_GROUP, static_cast<int32_t>(father)) : nullptr;
  if (group == nullptr) {
    if (name != nullptr) StrFreeF2(&name, kFile, __LINE__);
    return KDS_ERR_INVALID_CASE;
  }
  if (selection->name != nullptr) StrFreeF2(&selection->name, kFile, __LINE__);
  selection->object = group;
  selection->storeType = GT_GROUP;
  selection->storeId = static_cast<int32_t>(father);
  selection->name = name != nullptr ? name : StrNewF2("", kFile, __LINE__);
  return KDS_OK;
}

int32_t KDS_IntUtil_Environ_Generate_Shadow_Volumes(KDS_EnvironRec* environ, KDS_Workst workst,
                                                    int32_t light) {
  int32_t count = 0;
  const int32_t* switches = nullptr;
  const int32_t r = shadowChecks(environ, workst, &count, &switches);
  if (r != KDS_OK) return r;
  if (light < 0 || light > 1) return KDS_OK;
  if (KDS_IntUtil_Shadows_Init_Shadow_Calculation(workst, static_cast<uint32_t>(light)) != KDS_OK) {
    return KDS_OK;
  }
  forEachLink(environ, [&](KDS_EnvironLink* link) {
    KDS_EnvironObjRec* o = shadowCaster(link, count, switches);
    // A shaded list still to be rebuilt would give the old outline: its
    // volume waits for the next generation after the rebuild.
    if (o == nullptr || o->shadow->valid[light] || (o->flags & KDS_ENV_FLAG_SHADE_STALE)) return;
    if (KDS_IntUtil_Shadows_Calc_Shadow_Volume(static_cast<uint32_t>(light), o->shadedList,
                                               static_cast<int32_t>(o->shadow->list[light])) ==
        KDS_OK) {
      o->shadow->valid[light] = 1;
    }
  });
  KDS_IntUtil_Shadows_DeInit_Shadow_Calculation(static_cast<uint32_t>(light));
  return KDS_OK;
}

int32_t KDS_IntUtil_Environ_Draw_Shadow_Volumes(KDS_EnvironRec* environ, KDS_Workst workst,
                                                int32_t light) {
  int32_t count = 0;
  const int32_t* switches = nullptr;
  const int32_t r = shadowChecks(environ, workst, &count, &switches);
  if (r != KDS_OK) return r;
  if (light < 0 || light > 1) return KDS_OK;
  for (int32_t type : kDrawOrder) {
    if (!isShadedType(type)) continue;
    forEachLink(environ, [&](KDS_EnvironLink* link) {
      KDS_EnvironObjRec* o = shadowCaster(link, count, switches);
      if (o != nullptr && o->displayType == type && o->shadow->valid[light]) {
        glCallList(o->shadow->list[light]);
      }
    });
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_Environ_Reset_Valid_Flag_Shadow_Volumes(KDS_EnvironRec* environ) {
  const int32_t r = checkEnviron(environ);
  if (r != KDS_OK) return r;
  forEachLink(environ, [](KDS_EnvironLink* link) {
    KDS_EnvironObjRec* o = link->object;
    if ((o->flags & KDS_ENV_FLAG_SHADEABLE) != 0 && o->shadow != nullptr) {
      o->shadow->valid[0] = o->shadow->valid[1] = 0;
    }
  });
  return KDS_OK;
}

// 1 when a shaded object of the environment on a visible layer of the
// workstation, whose shaded list is up to date, has no valid volume for the
// light: the workstation then generates again even without its update flag.
int32_t KDS_IntUtil_Environ_Shadow_Volumes_Missing(KDS_EnvironRec* environ, KDS_Workst workst,
                                                   int32_t light) {
  int32_t count = 0;
  const int32_t* switches = nullptr;
  if (light < 0 || light > 1 || shadowChecks(environ, workst, &count, &switches) != KDS_OK) {
    return 0;
  }
  int32_t missing = 0;
  forEachLink(environ, [&](KDS_EnvironLink* link) {
    const KDS_EnvironObjRec* o = shadowCaster(link, count, switches);
    if (o != nullptr && !o->shadow->valid[light] && (o->flags & KDS_ENV_FLAG_SHADE_STALE) == 0) {
      missing = 1;
    }
  });
  return missing;
}

}  // extern "C"
