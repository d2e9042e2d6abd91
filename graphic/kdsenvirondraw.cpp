// Environment drawing: the draw call of an environment in a workstation with
// its rebuild pass, the shaded lists of surfaces, faces, spheres (the store's
// facets) and triangle lists, labels, and the settings that change how
// objects look: shade mode, highlight, colours, line attributes, iso-line
// counts and the boxes.
#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/baseutils.h"
#include "geom/geofacet.h"
#include "geom/kgs.h"
#include "graphic/kdsattr.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdsenviron_detail.h"
#include "graphic/kdserror.h"
#include "graphic/kdsmaterial.h"
#include "graphic/kdstext.h"
#include "graphic/kdsworkst.h"
#include "graphic/kdsworkstmap.h"

using namespace kds_environ;

namespace {

// Sentinel bound of a box that holds nothing yet: minima start at +kEmpty and maxima at -kEmpty,
// so the first real coordinate replaces both in unite.
constexpr float kEmpty = 1.0e20f;

bool highlighted(const KDS_EnvironObjRec* o) { return (o->flags & KDS_ENV_FLAG_HIGHLIGHT) != 0; }

bool wireStale(const KDS_EnvironObjRec* o) { return (o->flags & KDS_ENV_FLAG_WIRE_STALE) != 0; }

// Chosen from the highlight flag, not from currentColour, so shaded drawing follows the flag even
// where currentColour has not been set again. The result points to a colour owned by the module or
// the object and must not be freed.
const ColorMaterial* shadedMaterial(const KDS_EnvironObjRec* o) {
  return highlighted(o) ? module().highlight : o->ownColour;
}

void setEmpty(KDS_MinMaxBox* box) {
  box->xmin = box->ymin = box->zmin = kEmpty;
  box->xmax = box->ymax = box->zmax = -kEmpty;
}

// The exact float comparison works because setEmpty assigns these very values and nothing computes
// them. All six bounds must match, so a box with even one real bound counts as filled.
bool isEmpty(const KDS_MinMaxBox& b) {
  return b.xmin == kEmpty && b.ymin == kEmpty && b.zmin == kEmpty && b.xmax == -kEmpty &&
         b.ymax == -kEmpty && b.zmax == -kEmpty;
}

// Each axis shorter than 2 grows symmetrically to 2; an empty box stays
// empty (widening it would make a box of nothing).
void widen(KDS_MinMaxBox* box) {
  if (isEmpty(*box)) return;
  float* lo[3] = {&box->xmin, &box->ymin, &box->zmin};
  float* hi[3] = {&box->xmax, &box->ymax, &box->zmax};
  for (int a = 0; a < 3; ++a) {
    // A flat or thin axis is rebuilt around its centre: 4 to 5 has centre 4.5 and becomes 3.5 to
    // 5.5, while 0 to 3 is left as it is.
    if (*hi[a] - *lo[a] < 2.0f) {
      const float c = 0.5f * (*lo[a] + *hi[a]);
      *lo[a] = c - 1.0f;
      *hi[a] = c + 1.0f;
    }
  }
}

// Needs no special case for empty boxes: an empty b changes nothing, since its minima are huge and
// its maxima hugely negative, and an empty target takes over all bounds of b.
void unite(KDS_MinMaxBox* box, const KDS_MinMaxBox& b) {
  if (b.xmin < box->xmin) box->xmin = b.xmin;
  if (b.ymin < box->ymin) box->ymin = b.ymin;
  if (b.zmin < box->zmin) box->zmin = b.zmin;
  if (b.xmax > box->xmax) box->xmax = b.xmax;
  if (b.ymax > box->ymax) box->ymax = b.ymax;
  if (b.zmax > box->zmax) box->zmax = b.zmax;
}

// The workstation's layers become the state's layers of the last rebuild.
int32_t saveLayers(KDS_EnvironWsState* s, int32_t count, const int32_t* flags) {
  // The block is replaced only when the layer count changes. The new one is allocated before the
  // old one is freed, so a failed allocation leaves the state with its former flags and count,
  // still matching each other.
  if (s->layerCount != count) {
    void* block = nullptr;
    const int32_t r =
        KDS_IntUtil_MemList_Alloc(&module().allocPool, count, sizeof(int32_t), &block);
    if (r != KDS_OK || block == nullptr) return r != KDS_OK ? r : KDS_ERR_MEMORY_ALLOC;
    void* old = s->layerFlags;
    KDS_IntUtil_MemList_Free(&module().allocPool, &old);
    s->layerFlags = static_cast<int32_t*>(block);
    s->layerCount = count;
  }
  std::memcpy(s->layerFlags, flags, sizeof(int32_t) * static_cast<size_t>(count));
  return KDS_OK;
}

// Due when changed or when a layer is visible now that was hidden (or not
// known) at the last rebuild.
bool due(const KDS_EnvironWsState* s, int32_t count, const int32_t* flags) {
  if (s->changed) return true;
  for (int32_t i = 0; i < count; ++i) {
    // Only a layer that becomes visible counts. With saved flags {1, 0}, the flags {1, 1} are due
    // and {0, 0} are not, because hiding needs no list built. An index beyond the saved count is
    // treated as hidden before.
    if (flags[i] && (i >= s->layerCount || s->layerFlags[i] == 0)) return true;
  }
  return false;
}

// ---- shaded lists

void beginShaded() {
  glEnable(GL_LIGHTING);
  glShadeModel(GL_SMOOTH);
  // These calls are recorded in the list being compiled, so a list keeps the polygon mode that was
  // set when it was built; a later change of the module's mode reaches it only when the list is
  // compiled again.
  glPolygonMode(GL_FRONT, module().polygonMode);
  glPolygonMode(GL_BACK, module().polygonMode);
}

// Compiles pick name, lighting state and geometry into the object's shaded list, but no material.
// DrawType defines the material before calling the list, which is why a colour or highlight change
// needs no new facets.
void compileFacets(const KDS_EnvironObjRec* o, const tGeoTriangleList* facets) {
  glNewList(static_cast<GLuint>(o->shadedList), GL_COMPILE);
  // The name is pushed inside the list, so every call of the list registers the object for
  // picking. The pop before glEndList must stay paired with it, or the name stack grows with each
  // call.
  glPushName(static_cast<GLuint>(o->pickName));
  beginShaded();
  glBegin(GL_TRIANGLES);
  for (int t = 0; t < facets->numOfTriangles; ++t) {
    for (const tShadingPointWithNormale* v : facets->triangles[t].vertices) {
      glNormal3d(v->nx, v->ny, v->nz);
      glVertex3d(v->x, v->y, v->z);
    }
  }
  glEnd();
  if (module().showNormals) {
    glBegin(GL_LINES);
    for (int t = 0; t < facets->numOfTriangles; ++t) {
      for (const tShadingPointWithNormale* v : facets->triangles[t].vertices) {
        glVertex3d(v->x, v->y, v->z);
        // Each normal is drawn as a line from its vertex to a point ten times the normal away, so
        // a unit normal shows as ten model units.
        glVertex3d(v->x + 10 * v->nx, v->y + 10 * v->ny, v->z + 10 * v->nz);
      }
    }
    glEnd();
  }
  glDisable(GL_LIGHTING);
  glPopName();
  glEndList();
}

// The store's facets of a surface, face or sphere; without any the wire
// lines in the highlight colour.
int32_t facetBuild(KDS_EnvironObjRec* o) {
  // The store's facets can be asked for only between GeoFacet_Init and GeoFacet_End, which rebuild
  // brackets around its pass. A call from elsewhere ends here with the object still marked stale.
  if (!module().facettingAvailable) return KDS_ERR_INVALID_CASE;
  if (o->kind == KDS_ENV_STORE_OBJECT) {
    tGeoTriangleList* facets = nullptr;
    const long r = GeoFacet_GetTriangles(static_cast<unsigned long>(o->key[1]), &facets);
    if (r == 0 && facets != nullptr) {
      if (facets->numOfTriangles > 0) compileFacets(o, facets);
      return GeoFacet_DeleteTriangleList(&facets) == 0 ? KDS_OK : KDS_ERR_KGSCALL;
    }
    GeoFacet_DeleteTriangleList(&facets);
  }
  // The wire list has to be current before glNewList below, because OpenGL does not allow one list
  // to be opened while another is being compiled.
  if (wireStale(o)) {
    const int32_t r = KDS_IntUtil_EnvironObj_BuildWire(o);
    if (r != KDS_OK) return r;
  }
  glNewList(static_cast<GLuint>(o->shadedList), GL_COMPILE);
  KDS_IntUtil_Attr_SetFillAreaCol(module().highlight);
  // Calling a list while compiling records the call and not the contents, so the fallback shows
  // whatever the wire list holds at draw time.
  glCallList(static_cast<GLuint>(o->wireList));
  glEndList();
  return KDS_OK;
}

// normalise((v1 - v0) x (v2 - v1)), both differences normalised first;
// false when a length is zero.
bool flatNormal(const t3DPoint& p0, const t3DPoint& p1, const t3DPoint& p2, double* n) {
  // Both edges are brought to length 1 first, so the size of the cross product depends on the
  // angle alone. Points (0,0,0), (2,0,0), (2,3,0) give a = (1,0,0), b = (0,1,0) and the normal
  // (0,0,1).
  double a[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
  double b[3] = {p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
  const auto unit = [](double* v) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Written as a negated comparison so that a NaN length is refused along with zero.
    if (!(l > 0)) return false;
    for (int i = 0; i < 3; ++i) v[i] /= l;
    return true;
  };
  if (!unit(a) || !unit(b)) return false;
  n[0] = a[1] * b[2] - a[2] * b[1];
  n[1] = a[2] * b[0] - a[0] * b[2];
  n[2] = a[0] * b[1] - a[1] * b[0];
  // Parallel edges have a zero cross product, so three points on one line also return false here.
  return unit(n);
}

// Unlike the facet lists, a textured triangle list carries its own material, taken from
// currentColour at compile time. BuildShaded therefore sets currentColour before it gets here.
int32_t compileTriangles(KDS_EnvironObjRec* o, const tTriangleListData& d) {
  Module& m = module();
  glNewList(static_cast<GLuint>(o->shadedList), GL_COMPILE);
  glPushName(static_cast<GLuint>(o->pickName));
  int32_t textured = 0;
  if (d.textureFile != nullptr && d.textureFile[0] != '\0') {
    const ColorMaterial* base =
        o->currentColour != nullptr ? o->currentColour : CM_GetConstColor(CE_WHITE);
    // One scratch colour in the module serves all textured lists: created by the first,
    // overwritten by later ones. It can be reused at once because the material calls that it feeds
    // go into the list being compiled.
    int r = m.textureColour != nullptr ? CM_Copy(base, m.textureColour)
                                       : CM_CreateFromCM(base, &m.textureColour);
    if (r == 0) r = CM_SetTextureFilename(m.textureColour, d.textureFile);
    int32_t enabled = 0;
    const int32_t wrap[2] = {1, 1};
    if (r != 0 || KDS_IntUtil_Material_Define(2, m.textureColour, &m.shininess, wrap, &textured,
                                              &enabled) != KDS_OK) {
      // The list is closed whole: the name pushed is popped again.
      glPopName();
      glEndList();
      return KDS_ERR_COLORMATERIAL;
    }
  }
  beginShaded();
  // The normals come from the caller or the store and need not have unit length; OpenGL scales
  // them for lighting while this is on. It is switched off again at the end of the list.
  glEnable(GL_NORMALIZE);
  glBegin(GL_TRIANGLES);
  for (int t = 0; t < d.numOfTriangles; ++t) {
    const t3DTriangle& tri = d.listOfTriangles[t];
    // One missing normal is enough to compute the flat normal of the triangle; the vertices that
    // do have a normal still set their own below. A degenerate triangle without a full set of
    // normals is left out of the list.
    if (tri.normals[0] == nullptr || tri.normals[1] == nullptr || tri.normals[2] == nullptr) {
      double n[3];
      if (!flatNormal(*tri.vertices[0], *tri.vertices[1], *tri.vertices[2], n)) continue;
      glNormal3dv(n);
    }
    for (int k = 0; k < 3; ++k) {
      // Texture coordinates are sent only when the material definition reported a texture in use,
      // not merely because a file name is given.
      if (textured && tri.texCoords[k] != nullptr) glTexCoord2dv(tri.texCoords[k]);
      if (tri.normals[k] != nullptr) {
        glNormal3d(tri.normals[k]->x, tri.normals[k]->y, tri.normals[k]->z);
      }
      glVertex3d(tri.vertices[k]->x, tri.vertices[k]->y, tri.vertices[k]->z);
    }
  }
  glEnd();
  if (m.showNormals) {
    glBegin(GL_LINES);
    for (int t = 0; t < d.numOfTriangles; ++t) {
      const t3DTriangle& tri = d.listOfTriangles[t];
      for (int k = 0; k < 3; ++k) {
        const t3DVector* n = tri.normals[k];
        if (n == nullptr) continue;
        const t3DPoint& v = *tri.vertices[k];
        glVertex3d(v.x, v.y, v.z);
        glVertex3d(v.x + 10 * n->x, v.y + 10 * n->y, v.z + 10 * n->z);
      }
    }
    glEnd();
  }
  glDisable(GL_LIGHTING);
  glDisable(GL_NORMALIZE);
  glPopName();
  // Texturing switched on by the material would otherwise stay on for whatever is drawn after this
  // list.
  glDisable(GL_TEXTURE_2D);
  glEndList();
  return KDS_OK;
}

// Own data is read in place from the object. Store objects are fetched into a temporary record
// that must live until compileTriangles returns, because the triangles point into its arrays;
// afterwards the list holds its own copy of the values.
int32_t triangleBuild(KDS_EnvironObjRec* o) {
  if (o->kind == KDS_ENV_OWN_DATA) {
    if (o->data == nullptr) return KDS_ERR_INVALID_DATA;
    return compileTriangles(o, o->data->data.triangleList);
  }
  kvs_geometry_object rec;
  std::memset(&rec, 0, sizeof rec);
  if (KGS_GetData(o->key[0], static_cast<unsigned long>(o->key[1]), &rec) != 0) {
    DestroyGeoObjCont(&rec);
    return KDS_ERR_KGSCALL;
  }
  const int32_t r = compileTriangles(o, rec.data.triangleList);
  DestroyGeoObjCont(&rec);
  return r;
}

// ---- drawing

// The object's label at the centre of its box plus the offset; several
// lines step down along the view's up vector.
int32_t drawLabel(KDS_EnvironObjRec* o, KDS_Workst ws, bool shadedType) {
  const KDS_EnvironLabel* label = o->label;
  if (label == nullptr || label->lines.count < 1 || label->lines.names == nullptr) return KDS_OK;
  // The anchor comes from the object's box, which the wire build brings up to date, so a stale
  // wire list is built even when the object is drawn shaded.
  if (wireStale(o)) {
    const int32_t r = KDS_IntUtil_EnvironObj_BuildWire(o);
    if (r != KDS_OK) return r;
  }
  const KDS_MinMaxBox& b = o->box;
  const float anchor[3] = {0.5f * (b.xmin + b.xmax) + label->offset[0],
                           0.5f * (b.ymin + b.ymax) + label->offset[1],
                           0.5f * (b.zmin + b.zmax) + label->offset[2]};
  if (shadedType) {
    KDS_IntUtil_Attr_SetFillAreaCol(o->currentColour != nullptr ? o->currentColour
                                                                : CM_GetConstColor(CE_WHITE));
  }
  if (label->lines.count == 1) {
    return KDS_IntUtil_Text_Print_Anno3D(anchor[0], anchor[1], anchor[2], label->lines.names[0],
                                         label->fontCode, 0);
  }
  float direction[6] = {};
  int32_t r = KDS_IntUtil_Workst_Inq_ViewDirection(ws, direction);
  if (r != KDS_OK) return r;
  float pw = 0, ph = 0;
  r = KDS_IntUtil_Workst_Inq_PixWinX_PixWinY(ws, &pw, &ph);
  if (r != KDS_OK) return r;
  float h = 0;
  r = KDS_IntUtil_Text_InqExtent_AnnoY(ph, label->fontCode, &h);
  if (r != KDS_OK) return r;
  // The second three of the six direction values are the up vector. With up (0,1,0), line height 3
  // and an anchor at y 10, the lines are printed at y 10, 7 and 4.
  const float* up = direction + 3;
  for (int i = 0; i < label->lines.count; ++i) {
    r = KDS_IntUtil_Text_Print_Anno3D(anchor[0] - i * h * up[0], anchor[1] - i * h * up[1],
                                      anchor[2] - i * h * up[2], label->lines.names[i],
                                      label->fontCode, 0);
    if (r != KDS_OK) return r;
  }
  return KDS_OK;
}

// The rebuild pass of a due state: stale objects on visible layers.
int32_t rebuild(KDS_EnvironRec* env, KDS_EnvironWsState* s, int32_t count, const int32_t* flags) {
  // With any other mode the draw ends here while the state is still marked changed, so each
  // further draw meets the same check until the mode becomes 0 or 1.
  if (s->shadeMode != 0 && s->shadeMode != 1) return KDS_ERR_INVALID_CASE;
  Module& m = module();
  const bool shadedPass = s->shadeMode == 1;
  if (shadedPass && GeoFacet_Init() == 0) m.facettingAvailable = 1;
  forEachLink(env, [&](KDS_EnvironLink* link) {
    KDS_EnvironObjRec* o = link->object;
    // Objects on hidden layers keep their stale flags. Saving the layer flags at the end records
    // those layers as hidden, which makes the state due again once one of them is shown.
    if (!layerVisible(o->layer, count, flags)) return;
    if (!shadedPass) {
      // An object whose wire lines cannot be built loses this link to the environment. forEachLink
      // permits the removal during the walk, but link must not be used after it.
      if (wireStale(o) && KDS_IntUtil_EnvironObj_BuildWire(o) != KDS_OK) removeLink(link);
      return;
    }
    // A shaded type that is stale in both ways gets only its shaded list here; the facet fallback,
    // the label and the box queries build the wire list themselves when they need it.
    if (isShadedType(o->displayType) && (o->flags & KDS_ENV_FLAG_SHADE_STALE) != 0) {
      KDS_IntUtil_EnvironObj_BuildShaded(o);
    } else if (wireStale(o)) {
      KDS_IntUtil_EnvironObj_BuildWire(o);
    }
  });
  if (shadedPass && GeoFacet_End() == 0) m.facettingAvailable = 0;
  s->changed = 0;
  return saveLayers(s, count, flags);
}

// Types with one line style accept index 0, types with two accept 0 and 1, and every other class
// is refused. The line attribute methods rely on this before they index the line array.
int32_t lineIndexCheck(AttrClass c, int32_t index) {
  if (c == kAttrLine1) return index == 0 ? KDS_OK : KDS_ERR_INVALID_NUMBER;
  if (c == kAttrLine2) return index == 0 || index == 1 ? KDS_OK : KDS_ERR_INVALID_NUMBER;
  return KDS_ERR_WRONG_OBJECT_TYPE;
}

}  // namespace

extern "C" {

// One type: its name, then the lists of the links that show it (the
// picking pass draws the types the same way).
int32_t KDS_IntUtil_Environ_DrawType(KDS_EnvironRec* env, KDS_Workst ws,
                                     const KDS_EnvironWsState* s, int32_t type, int32_t count,
                                     const int32_t* flags, int32_t pass) {
  // Picking sees three nested names: the environment's loaded by Draw, the type's pushed here, and
  // the object's pushed inside its list. Nothing may leave between this push and the pop at the
  // end.
  glPushName(env->names->ids[nameSlot(type)]);
  const bool shaded = s->shadeMode == 1 && isShadedType(type);
  const int32_t wrap[2] = {1, 1};
  // The link walk cannot be broken off from inside the callback, so a failed label sets this flag
  // and the remaining links are passed over. Only the current type is affected, and the result
  // stays KDS_OK.
  bool stop = false;
  forEachLink(env, [&](KDS_EnvironLink* link) {
    KDS_EnvironObjRec* o = link->object;
    if (stop || o->displayType != type || !layerVisible(o->layer, count, flags)) return;
    // A link without a workstation is shown in every workstation; one with a workstation only
    // there.
    if (link->workst != nullptr && link->workst != ws) return;
    int32_t list = o->wireList;
    if (shaded) {
      const ColorMaterial* mat = shadedMaterial(o);
      // The pass filter applies to shaded types in shade mode only; wire lists are drawn in
      // whichever pass is asked for. It returns before drawLabel, so a filtered object does not
      // draw its label either.
      const bool transparent = CM_IsTransparent(mat) != 0;
      if ((pass == KDS_PASS_OPAQUE && transparent) ||
          (pass == KDS_PASS_TRANSPARENT && !transparent)) {
        return;
      }
      // A triangle list whose material names a texture gets no material here, because
      // compileTriangles has put material and texture into the list itself.
      if (!(type == KDS_ENV_TRIANGLE_LIST && CM_GetTextureFilename(mat) != nullptr)) {
        KDS_IntUtil_Material_Define(2, mat, &module().shininess, wrap, nullptr, nullptr);
      }
      list = o->shadedList;
    } else if (o->currentColour != nullptr) {
      KDS_IntUtil_Attr_SetFillAreaCol(o->currentColour);
    }
    if (drawLabel(o, ws, isShadedType(type) != 0) != KDS_OK) {
      stop = true;
      return;
    }
    // A negative list number means that no list exists, as after releaseLists; the label has
    // already been drawn by then.
    if (list >= 0) glCallList(static_cast<GLuint>(list));
  });
  glPopName();
  return KDS_OK;
}

int32_t KDS_IntUtil_Environ_Draw(KDS_EnvironRec* environ, KDS_Workst workst, int32_t pass) {
  int32_t r = checkEnviron(environ);
  if (r != KDS_OK) return r;
  int32_t count = 0;
  const int32_t* flags = nullptr;
  r = KDS_IntUtil_Workst_GetLayerVisState(workst, &count, &flags);
  if (r != KDS_OK) return r;
  Module& m = module();
  // The workstation must have exactly as many layer switches as the module has display layers,
  // since the same index is used for both.
  if (m.layers == nullptr || count != static_cast<int32_t>(m.layers->size())) {
    return KDS_ERR_INVALID_DATA;
  }
  KDS_EnvironWsState* s = wsState(environ, workst);
  if (s == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  // Replaces the top of the name stack instead of pushing, so in selection mode the caller must
  // already have put a name there.
  glLoadName(environ->names->ids[0]);
  if (due(s, count, flags)) {
    r = rebuild(environ, s, count, flags);
    if (r != KDS_OK) return r;
  }
  if (s->shadeMode == 1) {
    // The environment variable is read once per process, at the first shaded draw. Its mere
    // presence selects one-sided lighting, whatever its value.
    if (!m.lightOneSideRead) {
      m.lightOneSide = std::getenv("KORVEL_KDS_LIGHT_MODEL_ONE_SIDE") != nullptr;
      m.lightOneSideRead = 1;
    }
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, m.lightOneSide ? 0 : 1);
    // Mirroring reverses the winding of the triangles on screen, so the front side is switched to
    // clockwise to keep front and back the right way round.
    glFrontFace(s->mirrored ? GL_CW : GL_CCW);
  }
  for (int32_t type : kDrawOrder) {
    KDS_IntUtil_Environ_DrawType(environ, workst, s, type, count, flags, pass);
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_EnvironObj_BuildShaded(KDS_EnvironObjRec* object) {
  const int32_t c = checkObject(object);
  if (c != KDS_OK) return c;
  if (neverShown(object) || !isShadedType(object->displayType)) return KDS_OK;
  int32_t r;
  if (object->displayType == KDS_ENV_TRIANGLE_LIST) {
    // compileTriangles takes the base colour of a textured list from currentColour, so it is
    // matched to the highlight flag first.
    object->currentColour = shadedMaterial(object);
    r = triangleBuild(object);
  } else {
    r = facetBuild(object);
  }
  if (r != KDS_OK) return r;
  // Reached only on success: a failed build keeps the object stale, and a later rebuild pass tries
  // it again. Both shadow volumes are invalidated because they belong to the previous shape.
  object->flags &= ~static_cast<uint32_t>(KDS_ENV_FLAG_SHADE_STALE);
  if (object->shadow != nullptr) object->shadow->valid[0] = object->shadow->valid[1] = 0;
  return KDS_OK;
}

int32_t KDS_Environ_SetShadeMode(KDS_EnvironRec* environ, KDS_Workst workst, int32_t mode) {
  const int32_t r = checkEnviron(environ);
  if (r != KDS_OK) return r;
  KDS_EnvironWsState* s = wsState(environ, workst);
  if (s == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  // Setting the mode already in force leaves the state alone and so saves a rebuild.
  if (s->shadeMode != mode) {
    s->shadeMode = mode;
    s->changed = 1;
  }
  return KDS_OK;
}

int32_t KDS_Environ_GetShadeMode(KDS_EnvironRec* environ, KDS_Workst workst, int32_t* mode) {
  const int32_t r = checkEnviron(environ);
  if (r != KDS_OK) return r;
  KDS_EnvironWsState* s = wsState(environ, workst);
  if (s == nullptr || mode == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *mode = s->shadeMode;
  return KDS_OK;
}

int32_t KDS_EnvironObj_IsShadeable(KDS_EnvironObjRec* object, int32_t* shadeable) {
  if (shadeable != nullptr) *shadeable = 0;
  const int32_t r = checkObject(object);
  if (r != KDS_OK) return r;
  if (shadeable == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *shadeable = isShadedType(object->displayType) ? 1 : 0;
  return KDS_OK;
}

int32_t KDS_Environ_HighLightColorMaterial(const ColorMaterial* colour) {
  if (!module().initialised) return KDS_ERR_NOT_INITIALIZED;
  // The colour is copied into the existing object, not replaced. Highlighted objects hold a
  // pointer to it in currentColour, so they all follow at once and no pointer goes stale.
  return CM_Copy(colour, module().highlight) == 0 ? KDS_OK : KDS_ERR_COLORMATERIAL;
}

int32_t KDS_Environ_GetHighLightColorMaterial(const ColorMaterial** colour) {
  if (colour != nullptr) *colour = nullptr;
  if (!module().initialised) return KDS_ERR_NOT_INITIALIZED;
  if (colour == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *colour = module().highlight;
  return KDS_OK;
}

int32_t KDS_EnvironObj_HighLight(KDS_EnvironObjRec* object, int32_t mode) {
  const int32_t r = checkObject(object);
  if (r != KDS_OK) return r;
  // Mode 0 switches the highlight on and mode 1 switches it off; other values change nothing.
  // GetHighLightMode answers with the same numbers.
  if (mode == 0 && !highlighted(object)) {
    object->flags |= KDS_ENV_FLAG_HIGHLIGHT;
    object->currentColour = module().highlight;
  } else if (mode == 1 && highlighted(object)) {
    object->flags &= ~static_cast<uint32_t>(KDS_ENV_FLAG_HIGHLIGHT);
    object->currentColour = object->ownColour;
  }
  return KDS_OK;
}

int32_t KDS_EnvironObj_GetHighLightMode(KDS_EnvironObjRec* object, int32_t* mode) {
  const int32_t r = checkObject(object);
  if (r != KDS_OK) return r;
  if (mode == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *mode = highlighted(object) ? 0 : 1;
  return KDS_OK;
}

int32_t KDS_EnvironObj_GetColorMaterial(KDS_EnvironObjRec* object, const ColorMaterial** colour) {
  if (colour != nullptr) *colour = nullptr;
  const int32_t r = checkObject(object);
  if (r != KDS_OK) return r;
  if (colour == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  // An object without an attribute slot gives KDS_OK with a null colour, so callers must test the
  // pointer too. The colour returned below is the object's own, even while it is highlighted.
  if (object->attr == nullptr) return KDS_OK;
  if (attrClassOfType(object->displayType) == kAttrNone) return KDS_ERR_WRONG_OBJECT_TYPE;
  *colour = object->ownColour;
  return KDS_OK;
}

int32_t KDS_EnvironObj_SetColorMaterial(KDS_EnvironObjRec* object, const ColorMaterial* colour) {
  const int32_t r = checkObject(object);
  if (r != KDS_OK) return r;
  if (object->attr == nullptr || object->ownColour == nullptr) return KDS_OK;
  // The value is copied into the object's own colour, which keeps every pointer to it valid,
  // currentColour included.
  return CM_Copy(colour, object->ownColour) == 0 ? KDS_OK : KDS_ERR_COLORMATERIAL;
}

int32_t KDS_EnvironObj_GetLineAttr(KDS_EnvironObjRec* object, int32_t index, int32_t* lineType,
                                   float* width) {
  if (lineType != nullptr) *lineType = 0;
  if (width != nullptr) *width = 1.0f;
  int32_t r = checkObject(object);
  if (r != KDS_OK) return r;
  if (lineType == nullptr || width == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (neverShown(object)) return KDS_OK;
  r = lineIndexCheck(attrClassOfType(object->displayType), index);
  if (r != KDS_OK) return r;
  // An object without its own slot reports the defaults of its type. The index into defaults stays
  // within 1 to 16, because the class check above has refused types outside that range.
  const KDS_EnvironAttrSlot* slot =
      object->attr != nullptr ? object->attr : &module().defaults[object->displayType];
  *lineType = slot->line[index].lineType;
  *width = slot->line[index].lineWidth;
  return KDS_OK;
}

int32_t KDS_EnvironObj_SetLineAttr(KDS_EnvironObjRec* object, int32_t index, int32_t lineType,
                                   float width) {
  int32_t r = checkObject(object);
  if (r != KDS_OK) return r;
  if (neverShown(object)) return KDS_OK;
  r = lineIndexCheck(attrClassOfType(object->displayType), index);
  if (r != KDS_OK) return r;
  // The object needs a slot of its own before the write, since the defaults are shared by all
  // objects of the type.
  if (object->attr == nullptr) {
    r = makeAttrSlot(object, nullptr);
    if (r != KDS_OK) return r;
  }
  object->attr->line[index].lineType = lineType;
  object->attr->line[index].lineWidth = width;
  object->flags |= KDS_ENV_FLAG_WIRE_STALE;
  if (object->layer != KDS_ENV_LAYER_HIDDEN) {
    forEachLink(nullptr, [&](KDS_EnvironLink* link) {
      // Only environments that hold a link to this object are marked, and an object on the hidden
      // layer marks none; its wire list is flagged stale either way.
      if (link->object == object) markEnvironChanged(link->environ);
    });
  }
  return KDS_OK;
}

int32_t KDS_EnvironObj_GetNumOfIsoLines(KDS_EnvironObjRec* object, int32_t* n1, int32_t* n2) {
  const int32_t r = checkObject(object);
  if (r != KDS_OK) return r;
  if (n1 == nullptr || n2 == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  // -1 means that the type has no iso-lines, 0 that no counts were set for this object. Otherwise
  // two is taken off each stored count, so a stored 5 is reported as 3.
  if (isoIndex(object->displayType) < 0) {
    *n1 = *n2 = -1;
  } else if (object->isoLines == nullptr) {
    *n1 = *n2 = 0;
  } else {
    *n1 = object->isoLines[0] - 2;
    *n2 = object->isoLines[1] - 2;
  }
  return KDS_OK;
}

int32_t KDS_EnvironObj_SetNumOfIsoLines(KDS_EnvironObjRec* object, int32_t n1, int32_t n2) {
  const int32_t r = checkObject(object);
  if (r != KDS_OK) return r;
  if (neverShown(object)) return KDS_OK;
  if (isoIndex(object->displayType) < 0) return KDS_ERR_WRONG_OBJECT_TYPE;
  if (n1 < 0 || n2 < 0) return KDS_ERR_INVALID_NUMBER;
  // The pair is allocated on the first setting and overwritten afterwards, so the object holds at
  // most one such block from allocPool.
  if (object->isoLines == nullptr) {
    void* block = nullptr;
    const int32_t a = KDS_IntUtil_MemList_Alloc(&module().allocPool, 2, sizeof(int32_t), &block);
    if (a != KDS_OK || block == nullptr) return a != KDS_OK ? a : KDS_ERR_MEMORY_ALLOC;
    object->isoLines = static_cast<int32_t*>(block);
  }
  const int32_t add = object->displayType == KDS_ENV_SPHERE ? 0 : 2;
  object->isoLines[0] = n1 + add;
  object->isoLines[1] = n2 + add;
  // Only the wire list goes stale, as iso-lines are not part of the shaded facets. The counts are
  // already stored when this returns an error from the label refresh.
  return mark(object, true, false, true);
}

int32_t KDS_Environ_DefaultNumOfIsoLines(int32_t storeType, int32_t n1, int32_t n2) {
  if (!module().initialised) return KDS_ERR_NOT_INITIALIZED;
  if (n1 < 0 || n2 < 0) return KDS_ERR_INVALID_NUMBER;
  // A store code outside the table becomes display type 0, for which isoIndex gives -1, so unknown
  // codes and types without iso-lines are refused by the same test.
  const int32_t i = isoIndex(displayTypeOfStoreCode(storeType));
  if (i < 0) return KDS_ERR_WRONG_OBJECT_TYPE;
  // Defaults are stored two higher than given: 4 is kept as 6 and read back as 4, and the initial
  // 5 reads as 3.
  module().defaultIso[i][0] = n1 + 2;
  module().defaultIso[i][1] = n2 + 2;
  return KDS_OK;
}

int32_t KDS_Environ_GetDefNumOfIsoLines(int32_t storeType, int32_t* n1, int32_t* n2) {
  if (!module().initialised) return KDS_ERR_NOT_INITIALIZED;
  if (n1 == nullptr || n2 == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const int32_t i = isoIndex(displayTypeOfStoreCode(storeType));
  if (i < 0) {
    *n1 = *n2 = -1;
  } else {
    *n1 = module().defaultIso[i][0] - 2;
    *n2 = module().defaultIso[i][1] - 2;
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_EnvironObj_GetMinMaxBox(KDS_EnvironObjRec* object, KDS_MinMaxBox* box) {
  int32_t r = checkObject(object);
  if (r != KDS_OK) return r;
  if (box == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (neverShown(object)) {
    setEmpty(box);
    return KDS_ERR_NOT_AVAILABLE;
  }
  if (wireStale(object)) {
    r = KDS_IntUtil_EnvironObj_BuildWire(object);
    if (r != KDS_OK) return r;
  }
  *box = object->box;
  return KDS_OK;
}

int32_t KDS_EnvironObj_GetMinMaxBox(KDS_EnvironObjRec* object, KDS_MinMaxBox* box) {
  const int32_t r = KDS_IntUtil_EnvironObj_GetMinMaxBox(object, box);
  // Widening touches the caller's copy only; the object keeps its exact box, which label placement
  // and the environment box use.
  if (r == KDS_OK) widen(box);
  return r;
}

int32_t KDS_Environ_GetMinMaxBox(KDS_EnvironRec* environ, KDS_Workst workst, int32_t* empty,
                                 KDS_MinMaxBox* box) {
  int32_t r = checkEnviron(environ);
  if (r != KDS_OK) return r;
  if (empty == nullptr || box == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *empty = 1;
  setEmpty(box);
  int32_t count = 0;
  const int32_t* flags = nullptr;
  r = KDS_IntUtil_Workst_GetLayerVisState(workst, &count, &flags);
  if (r != KDS_OK) return r;
  forEachLink(environ, [&](KDS_EnvironLink* link) {
    KDS_EnvironObjRec* o = link->object;
    if (!layerVisible(o->layer, count, flags)) return;
    if (link->workst != nullptr && link->workst != workst) return;
    if (o->displayType == KDS_ENV_GROUP) return;
    // An object whose wire lines cannot be built is left out of the box without an error, and its
    // link stays.
    if (wireStale(o) && KDS_IntUtil_EnvironObj_BuildWire(o) != KDS_OK) return;
    if (isEmpty(o->box)) return;
    unite(box, o->box);
    *empty = 0;
  });
  // Exact boxes are united first and the result is widened once. On one axis, 0 to 1 and 5 to 6
  // give 0 to 6; widening each beforehand would give -0.5 to 6.5. With nothing visible the box
  // keeps its empty bounds and the flag stays 1.
  if (!*empty) widen(box);
  return KDS_OK;
}

}  // extern "C"
