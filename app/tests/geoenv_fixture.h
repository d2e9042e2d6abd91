// The geometry-environment tests' fixture: the scene fixture with the undo
// stacks, objects made through the geometry modules, and a snapshot of the
// whole store by name (data, name, colour, layer, parent, label) in which
// references between objects are kept by name, so that objects deleted and
// created again compare equal.
#ifndef KORVEL_APP_TESTS_GEOENV_FIXTURE_H
#define KORVEL_APP_TESTS_GEOENV_FIXTURE_H

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/undoredo.h"
#include "app/geometry/georec.h"
#include "app/geometry/geoundo.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"
#include "app/tests/shell_fixture.h"
#include "base/cm_interface.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/geolabel.h"
#include "geom/kgs.h"

// Adds the undo stacks and the layer functions to the scene, and gives the geometry tests static
// helpers that look objects up in the store by name or id. The helpers keep no state of their own,
// so each call reads what the store holds at that moment.
class GeoEnvTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(KV_InitUndoRedo(20, nullptr, nullptr), 0);
    // The layer choosers' functions, as the program binds them.
    static const DM_FuncMap kFunctions[] = {
        {"KV_LayerSelectWorkFuncEnv", OneInt<KV_LayerSelectWorkFuncEnv>, nullptr},
        {"KV_LayerSelectWorkFuncAna", OneInt<KV_LayerSelectWorkFuncAna>, nullptr},
        {"KV_LayerSelectWorkFuncDis", OneInt<KV_LayerSelectWorkFuncDis>, nullptr},
        {"KV_LayerSelectModify", SelectModify, nullptr},
    };
    // The count has to match the number of entries in the table above.
    DM_BindFunctions(kFunctions, 4, 0, 0, 0);
  }
  // A missing argument or one of another type gives 0, so the wrappers below never read past argc.
  // Objects are accepted as well as integers because an object ID may be passed as the first
  // argument.
  static DM_Int IntArg(DM_UInt argc, const DM_Value* argv, DM_UInt i) {
    if (i >= argc) return 0;
    if (argv[i].type == DT_integer || argv[i].type == DT_enum) return argv[i].value.integer;
    if (argv[i].type == DT_object) return static_cast<DM_Int>(argv[i].value.object);
    return 0;
  }
  template <int (*F)(int)>
  static DM_Boolean OneInt(DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
    // F is a template argument, so each instance is a plain function that fits the table. The
    // result of F goes into retval; the returned DM_TRUE does not depend on it.
    const int rc = F(static_cast<int>(IntArg(argc, argv, 0)));
    if (retval) {
      retval->type = DT_integer;
      retval->value.integer = rc;
    }
    return DM_TRUE;
  }
  static DM_Boolean SelectModify(DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
    // Needs its own wrapper because it takes three arguments, the first of them an object ID.
    const int rc = KV_LayerSelectModify(static_cast<DM_ID>(IntArg(argc, argv, 0)),
                                        static_cast<int>(IntArg(argc, argv, 1)),
                                        static_cast<int>(IntArg(argc, argv, 2)));
    if (retval) {
      retval->type = DT_integer;
      retval->value.integer = rc;
    }
    return DM_TRUE;
  }
  void TearDown() override {
    // An undo step still being recorded is cancelled while the stacks exist; they are removed only
    // further down, after the current undo and redo entries have been cleared.
    KV_GeoUndoCancelUndo();
    KV_GeoUndoSetModFileTarget(nullptr);
    KV_SetUndo(nullptr, nullptr, nullptr, nullptr);
    KV_SetRedo(nullptr, nullptr, nullptr, nullptr);
    KV_DeInitUndoRedo();
    WorkspaceSceneTest::TearDown();
  }

  static unsigned long IdOf(const std::string& name) {
    unsigned long local = 0, global = 0;
    // notFound starts at 1, so a lookup that fails without writing its results still ends in 0,
    // the id used for "no such object".
    long type = 0, notFound = 1;
    KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, &global, &notFound);
    return notFound ? 0 : global;
  }
  static long TypeOf(unsigned long id) {
    long type = 0, layer = 0;
    KGS_GetTypeAndLayer(id, &type, &layer);
    return type;
  }
  static long LayerOf(unsigned long id) {
    long type = 0, layer = 0;
    KGS_GetTypeAndLayer(id, &type, &layer);
    return layer;
  }
  static std::string NameOf(unsigned long id) {
    char* name = nullptr;
    KGS_GetName(id, &name);
    // The name is copied into the string before the store's allocation is released. An object
    // without a name gives an empty string.
    std::string out = name ? name : "";
    StrFreeF2(&name, __FILE__, __LINE__);
    return out;
  }
  // A point made and shown through the geometry module.
  static unsigned long MakePoint(const char* name, double x, long layer = 0) {
    ScopedGeoObject p;
    p.r.type = GT_POINT;
    // Only x varies; tests rely on y = 100 and z = 200, so MakePoint("KNOB", 0) stands at (0, 100,
    // 200).
    p.r.data.point = t3DPoint{x, 100, 200};
    long global = 0, local = 0;
    EXPECT_EQ(KV_UtilCreateGeoObjectWithNameOnAnyLayer(&p.r, layer, &global, &local, name, 0), 0);
    return static_cast<unsigned long>(global);
  }
  // A group (inside `parent` when given).
  static unsigned long MakeGroup(const char* name, unsigned long parent = 0) {
    long global = 0;
    EXPECT_EQ(KV_CreateGeoGroup(name, nullptr, &global), 0);
    if (parent) {
      EXPECT_EQ(KGS_AddToGroup(static_cast<unsigned long>(global), parent), 0);
    }
    return static_cast<unsigned long>(global);
  }
  // Colour, layer and label of an object.
  static void Dress(unsigned long id, float r, long layer, const char* label) {
    ColorMaterial* m = nullptr;
    ASSERT_EQ(CM_CreateFromRGB(r, 0.5f, 0.25f, &m), 0);
    ASSERT_EQ(KV_SetColorLayer(static_cast<long>(id), layer, m), 0);
    // The material made here belongs to this function and is released once it has been set on the
    // object.
    CM_Destroy(&m);
    tGeoLabel l{const_cast<char*>(label), {1, 2, 3}, 1, 12};
    SetLabel(id, l);
  }
  // A face on a bilinear patch bounded by four curves on it; *name gets the
  // face's name.
  unsigned long MakeFace(std::string* name) {
    // Creates an empty object and returns its global id; the geometry is filled in afterwards. The
    // unique name handed back is an allocation the caller must free.
    auto make = [](long type, long layer) {
      unsigned long local = 0, global = 0;
      long changed = 0;
      char* unique = nullptr;
      EXPECT_EQ(KGS_Create(type, layer, "", &changed, &local, &global, &unique), 0);
      StrFreeF2(&unique, __FILE__, __LINE__);
      return global;
    };
    const unsigned long patch = make(GT_BSPLINE_SURFACE, KV_LAYER_CONSTRUCTION);
    // Order 2 with two control points in each direction needs four knots and gives a flat patch,
    // on which parameters 0 to 1 run over -50 to 50.
    const double knots[4] = {0, 0, 1, 1};
    t3DPoint rows[2][2] = {{{-50, -50, 0}, {-50, 50, 0}}, {{50, -50, 0}, {50, 50, 0}}};
    t3DPoint* ctrl[2] = {rows[0], rows[1]};
    EXPECT_EQ(set_BSplineSurface(patch, 2, 2, 0, 0, 4, 4, knots, knots, ctrl, nullptr), 0);
    // The corners are in the patch's parameters, and the fifth repeats the first to close the
    // loop. 0.2 lies at -30 and 0.8 at 30, so the face is a square of side 60 inside the patch.
    const double ring[5][2] = {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}, {0.2, 0.2}};
    std::vector<unsigned long> boundary;
    std::vector<tCurveOnSurfacePart> parts;
    for (int i = 0; i < 4; ++i) {
      const unsigned long c = make(GT_CONS, KV_LAYER_CONSTRUCTION);
      double k[4] = {0, 0, 1, 1};
      tParamPoint pts[2] = {{ring[i][0], ring[i][1]}, {ring[i + 1][0], ring[i + 1][1]}};
      tCurveOnSurface in{};
      in.numKnots = 4;
      in.knots = k;
      in.numCtrlPoints = 2;
      in.ctrlPoints = pts;
      in.order = 2;
      // The curve names its surface by global id, so the patch has to exist before the curves are
      // made.
      in.actualSurface.objGlobalID = static_cast<long>(patch);
      EXPECT_EQ(set_CurveOnSurface(c, &in), 0);
      boundary.push_back(c);
      parts.push_back({{GT_CONS, static_cast<int>(c), static_cast<long>(c), nullptr}, 0.0, 1.0});
    }
    const unsigned long face = make(GT_FACE, 0);
    // The boundary only points into parts, so the vector must be complete by now; growing it later
    // could move its data.
    tFaceBoundary b{4, parts.data()};
    EXPECT_EQ(set_Face(face, patch, 1, &b), 0);
    // The supporting patch and curves are added to the environment along with the face, all in one
    // call.
    std::vector<long> ids{static_cast<long>(patch), static_cast<long>(face)};
    for (unsigned long c : boundary) ids.push_back(static_cast<long>(c));
    const tGeoIDList none{0, nullptr, nullptr, nullptr};
    const tIDList all{static_cast<int>(ids.size()), ids.data()};
    EXPECT_EQ(KV_AddObjectsToEnvironment(&none, &all), 0);
    *name = NameOf(face);
    return face;
  }

  // The bytes a writer puts into a stream.
  template <typename Write>
  static std::string Bytes(Write write) {
    FILE* f = std::tmpfile();
    write(f);
    // After writing, the position in the fresh file equals the number of bytes written. The rewind
    // below is needed both to start from the top and to switch the stream from writing to reading.
    std::string out(static_cast<std::size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    if (!out.empty()) {
      EXPECT_EQ(std::fread(&out[0], 1, out.size(), f), out.size());
    }
    std::fclose(f);
    return out;
  }

  // Every object of the store by name: type, layer, parent, label, colour
  // and data (references by name), and whether it is shown in environment 1.
  std::map<std::string, std::string> Snapshot() {
    // Objects are keyed by name, so the result relies on names being unique in the store: a second
    // object of the same name would overwrite the first entry.
    std::map<std::string, std::string> out;
    tGeoIDList all{0, nullptr, nullptr, nullptr};
    tIDList layers{0, nullptr};
    EXPECT_EQ(KGS_GetObjectsOfTypeAndLayer(GT_ALL, -1, &all, &layers), 0);
    for (long k = 0; k < all.count; ++k) {
      const auto id = static_cast<unsigned long>(all.globalIDs[k]);
      const long type = all.types[k];
      std::string d = "type " + std::to_string(type) + " layer " + std::to_string(LayerOf(id));
      unsigned long father = 0, root = 0;
      char* fatherName = nullptr;
      char* rootName = nullptr;
      long top = 1;
      KGS_GetFatherAndRoot(id, &father, &fatherName, &root, &rootName, &top);
      // An object at the top has no parent to name and gets "-".
      d += " parent " + std::string(!top && fatherName ? fatherName : "-");
      StrFreeF2(&fatherName, __FILE__, __LINE__);
      StrFreeF2(&rootName, __FILE__, __LINE__);
      tGeoLabel label = GetLabel(id);
      char text[160];
      std::snprintf(text, sizeof text, " label '%s' %g %g %g %d %u", label.text ? label.text : "",
                    label.position[0], label.position[1], label.position[2], label.visibility,
                    label.fontSize);
      StrFreeF2(&label.text, __FILE__, __LINE__);
      d += text;
      const ColorMaterial* m = nullptr;
      KGS_GetColorMaterial(type, id, &m);
      // Colour and data are compared through the bytes their writers produce, which covers
      // whatever the writers save without listing each field here.
      d += " colour " + Bytes([&](FILE* f) { KV_GeoColWrite(m, f); });
      // Groups are left out because they carry no geometry record to read; their members show up
      // through the parent entry.
      if (type != GT_GROUP) {
        ScopedGeoObject data;
        EXPECT_EQ(KGS_GetData(type, id, &data.r), 0) << NameOf(id);
        // Works on the copy just read, so the store keeps its references.
        ByName(&data.r);
        d += " data " + Bytes([&](FILE* f) { KV_GeoObjWrite(&data.r, f); });
      }
      d += GraphOf(type, id) ? " shown" : " hidden";
      out[NameOf(id)] = d;
    }
    // The arrays were allocated by the query and belong to the caller.
    MemFreeF2(&all.types, __FILE__, __LINE__);
    MemFreeF2(&all.localIDs, __FILE__, __LINE__);
    MemFreeF2(&all.globalIDs, __FILE__, __LINE__);
    MemFreeF2(&layers.ids, __FILE__, __LINE__);
    return out;
  }

 private:
  // References by name, their indices cleared.
  static void ByName(kvs_geometry_object* o) {
    // Looks the name up while the id is still there, then clears both ids, since a recreated
    // object may get new ones. The new text is allocated like the old because it is freed with the
    // record. A reference without an id gets an empty name.
    auto name = [](kvs_geometry_object_ref* r) {
      const std::string n =
          r->objGlobalID > 0 ? NameOf(static_cast<unsigned long>(r->objGlobalID)) : "";
      StrFreeF2(&r->objName, __FILE__, __LINE__);
      r->objName = StrNewF2(n.c_str(), __FILE__, __LINE__);
      r->objGlobalID = 0;
      r->objLocalID = 0;
    };
    // Only curves on surfaces and faces are converted. Another type whose record refers to objects
    // would have to be added here, or its snapshot would differ once those objects are created
    // again.
    if (o->type == GT_CONS) {
      name(&o->data.cons.actualSurface);
      name(&o->data.cons.sekCurveId);
    }
    if (o->type == GT_FACE) {
      name(&o->data.face.actualSurface);
      for (int i = 0; i < o->data.face.numOfBoundaries; ++i)
        for (int j = 0; j < o->data.face.boundaries[i].numOfCurveOnSurface; ++j)
          name(&o->data.face.boundaries[i].curveOnSurfaceParts[j].curveOnSurfaceId);
    }
  }
};

#endif  // KORVEL_APP_TESTS_GEOENV_FIXTURE_H
