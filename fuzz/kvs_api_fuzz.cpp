// Turns bytes into a sequence of KVS_ calls on the repository's
// installation: each call is chosen by a byte, its manikin and object
// identifiers come from a pool of live, deleted and random values, its
// constants are random, and each pointer is null or valid.  Every result
// must be 0 or a code of the interface's tables; nothing may crash or leak.
// Each input ends with KVS_End, so inputs do not see each other's manikins.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/interface/body_points.h"

namespace {

// 0, every result of the exception table and every named code.
const std::set<long>& AllowedResults() {
  static const std::set<long> allowed = [] {
    std::set<long> codes{0};
    for (const auto& row : KvsError::exceptionMap()) codes.insert(row.second);
    for (const auto& row : KvsError::errorNameMap()) codes.insert(row.first);
    return codes;
  }();
  return allowed;
}

void Check(long result) {
  if (!AllowedResults().count(result)) std::abort();
  if (result == KVSERR_OK) fuzz_floor::Reached();
}

const long kConstants[] = {20061, 20062, 20072, 20074, 20076, 21021, 21022, 21023, 0,     -1,
                           20002, 20063, 20066, 20361, 20362, 20383, 20402, 20422, 20561, 20562,
                           20563, 20564, 21041, 21046, 21283, 21281, 21404, 21400, 2012,  1984,
                           72,    24,    21621, 21622, 21623, 20163, 20164, 20165, 20261, 20262,
                           20263, 20201, 20205, 20930, 20937, 20939, 20946, -2};
const char* const kTexts[] = {"",
                              "Standard",
                              "Clogs",
                              "Gender() = \"male\"",
                              "((",
                              "a",
                              "FileAccess",
                              "/nonexistent/file",
                              "Name",
                              "InnerModel.GHZ",
                              "RL_InnerModel_0",
                              "PHPT",
                              "KPH",
                              "RL_InnerModel_99999999999999999999",
                              "BEC",
                              "STE",
                              "Ref",
                              "ManNiceSkin",
                              "WomanNiceSkin",
                              "BEC_0",
                              "BEC_0_7"};

struct Session {
  FuzzedDataProvider& in;
  std::vector<long> ids{0, 1, -1, 1000000, 0x7fffffffL};  // manikins
  std::vector<long> objects{0, 8, -1, 4096};              // body points
  int creations = 0;
  int computations = 0;
  int skins = 0;

  long Id() { return ids[in.ConsumeIntegralInRange<std::size_t>(0, ids.size() - 1)]; }
  long Object() { return objects[in.ConsumeIntegralInRange<std::size_t>(0, objects.size() - 1)]; }
  long Constant() {
    if (in.ConsumeBool()) return in.ConsumeIntegral<long>();
    return kConstants[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kConstants) - 1)];
  }
  const char* Text() {
    if (in.ConsumeIntegralInRange(0, 7) == 0) return nullptr;
    return kTexts[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kTexts) - 1)];
  }
  template <class T>
  T* Maybe(T* p) {
    return in.ConsumeIntegralInRange(0, 7) == 0 ? nullptr : p;
  }

  // Adds the identifiers of a few body points of a live manikin.
  void CollectPoints(long id) {
    if (!KvsInterf::getInstance().isInitialized()) return;
    try {
      KvsMan& man = KvsInterf::getInstance().getKvsManikin(id);
      NSKorvel::NSInterface::Manikin m = man.getManikin();
      std::vector<NSKorvel::NSInterface::IBodyPoint> points;
      m.getListOfSkeletonPoints(man.getElementNames(KvsMan::EC_SLICED_SKIN), points);
      for (std::size_t i = 0; i < points.size(); i += 97)
        objects.push_back(KvsId::getId(points[i]));
      std::vector<NSKorvel::NSInterface::IJoint> joints;
      m.getListOfJoints({}, joints);
      for (std::size_t i = 0; i < joints.size(); i += 7) objects.push_back(KvsId::getId(joints[i]));
    } catch (...) {
    }
  }

  void Step() {
    switch (in.ConsumeIntegralInRange(0, 40)) {
      case 0:
        Check(KVS_Init());
        break;
      case 1:
        Check(KVS_End());
        break;
      case 2: {
        // Manikins are slow to make: at most two per input.
        if (++creations > 2) break;
        tManDefinition definition{Constant(), in.ConsumeBool() ? 21283L : Constant()};
        tManCreationParams params{};
        params.mode = in.ConsumeBool() ? 20362 : Constant();
        if (params.mode == MDT_FILE) {
          params.height.bodyMeasFile = Text();
        } else {
          params.height.typologyHeight = Constant();
        }
        params.typologyCorpulence = Constant();
        params.typologyProportion = Constant();
        params.ageGroup = Constant();
        params.nation = Constant();
        params.childAge = Constant();
        params.accelerationYear = Constant();
        long id = 0;
        const long result =
            KVS_CreateManikin(Text(), Maybe(&definition), Maybe(&params), Maybe(&id));
        Check(result);
        if (result == KVSERR_OK) {
          ids.push_back(id);
          CollectPoints(id);
        }
        break;
      }
      case 3:
        Check(KVS_DeleteManikin(Id()));
        break;
      case 4: {
        long id = 0;
        Check(KVS_GetActiveManikin(Maybe(&id)));
        break;
      }
      case 5:
        Check(KVS_SetActiveManikin(Id()));
        break;
      case 6: {
        tManikinList list{};
        tManikinList* p = Maybe(&list);
        Check(KVS_GetAllManikins(p));
        if (p) {
          tListObject object{};
          object.manikins = list;
          DestroyListObjectCont(&object, LT_MANIKINS);
        }
        break;
      }
      case 7: {
        long out = 0;
        Check(KVS_MapManId(Id(), Constant(), in.ConsumeBool() ? Object() : Constant(), Constant(),
                           Maybe(&out)));
        break;
      }
      case 8:
        Check(KVS_SetManikinName(Id(), Text()));
        break;
      case 9: {
        char* value = nullptr;
        Check(KVS_GetStringAttribute(Id(), Text(), Maybe(&value)));
        kvsFreeString(&value);
        break;
      }
      case 10:
        Check(KVS_SetStringAttribute(Id(), Text(), Text()));
        break;
      case 11: {
        long result = 0;
        Check(KVS_EvalConditionString(Id(), Text(), Maybe(&result)));
        break;
      }
      case 12:
        Check(KVS_AttachShoes(Id(), Text()));
        break;
      case 13:
        Check(KVS_RemoveShoes(Id()));
        break;
      case 14: {
        tNameList list{};
        tNameList* p = Maybe(&list);
        Check(KVS_GetShoeModels(Constant(), p));
        if (p) {
          tListObject object{};
          object.names = list;
          DestroyListObjectCont(&object, LT_NAMES);
        }
        break;
      }
      case 15:
        Check(KVS_LoadDataSet(Id(), Text(), Constant()));
        break;
      case 16:
        Check(KVS_EnableLogLevel(Text(), Constant()));
        break;
      case 17: {
        const long n = Constant();
        if (!kvsErrorString(n) || !kvsParamString(n)) std::abort();
        break;
      }
      case 18: {
        t3DAngle angles = {in.ConsumeFloatingPoint<double>(), in.ConsumeFloatingPoint<double>(),
                           in.ConsumeFloatingPoint<double>()};
        Check(KVS_MoveJoint(Id(), Object(), Maybe(&angles), Constant()));
        break;
      }
      case 19: {
        t3DAngle angles;
        Check(KVS_GetJointAngles(Id(), Object(), Maybe(&angles)));
        t3DDof limits;
        Check(KVS_GetJointAngleLimits(Id(), Object(), Maybe(&limits)));
        break;
      }
      case 20: {
        t3DAngle angles[2] = {{in.ConsumeFloatingPoint<double>(), 0, 0}, {0, 1, 2}};
        long joints[2] = {Object(), Object()};
        long flags[6];
        tJointAngleList list{in.ConsumeIntegralInRange(0, 2), angles, joints};
        Check(KVS_SetJointAngles(Id(), Maybe(&list), in.ConsumeBool(), Maybe(flags)));
        break;
      }
      case 21: {
        tJointAngleList list{};
        tJointAngleList* p = Maybe(&list);
        Check(KVS_GetJointAngleList(Id(), p));
        if (p) {
          tListObject object{};
          object.joints = list;
          DestroyListObjectCont(&object, LT_JOINTS);
        }
        break;
      }
      case 22: {
        long outside = 0;
        Check(KVS_SetJointAngleLimits(Id(), Object(), Constant(), in.ConsumeFloatingPoint<double>(),
                                      in.ConsumeFloatingPoint<double>(), Maybe(&outside)));
        break;
      }
      case 23: {
        double lower = 0, upper = 0, value = 0;
        Check(KVS_GetH30Limits(Maybe(&lower), Maybe(&upper)));
        Check(KVS_GetH30Value(Maybe(&value)));
        Check(KVS_SetH30Value(in.ConsumeFloatingPoint<double>()));
        break;
      }
      case 24: {
        t3DAngle optimal, base;
        Check(KVS_GetOptimalAngles(Id(), Object(), Maybe(&optimal), Maybe(&base)));
        Check(KVS_SetOptimalAngle(Id(), Object(), Constant(), in.ConsumeFloatingPoint<double>()));
        Check(KVS_ResetOptimalAngles(Id()));
        break;
      }
      case 25: {
        char* name = nullptr;
        Check(in.ConsumeBool() ? KVS_GetPreAdjustmentPoint(Id(), Maybe(&name))
                               : KVS_GetPreAdjustmentPosture(Id(), Maybe(&name)));
        kvsFreeString(&name);
        Check(in.ConsumeBool() ? KVS_SetPreAdjustmentPoint(Id(), Text())
                               : KVS_SetPreAdjustmentPosture(Id(), Text()));
        tNameList list{};
        tNameList* p = Maybe(&list);
        Check(KVS_GetPreAdjustmentPostures(p));
        if (p) {
          tListObject object{};
          object.names = list;
          DestroyListObjectCont(&object, LT_NAMES);
        }
        break;
      }
      case 26: {
        long value = 0;
        Check(KVS_GetFlexibilityPercentile(Id(), Maybe(&value)));
        Check(KVS_SetFlexibilityPercentile(Id(), Constant()));
        Check(KVS_GetPostureModel(Id(), Maybe(&value)));
        Check(KVS_GetBasePostureModel(Id(), Maybe(&value)));
        Check(KVS_SetPostureModel(Id(), Constant()));
        double probability = 0;
        Check(KVS_EvalPostureProbabilityFunction(Id(), Object(), Constant(), Maybe(&probability)));
        break;
      }
      case 27: {
        // A computation takes a while: at most one per input that computes.
        tAnimParam param{Constant(), Constant(), Constant(), Constant(),
                         Constant(), Constant(), Constant(), Constant()};
        if (param.animState == AS_START || param.animState == AS_CONTINUE) {
          if (++computations > 1) break;
        }
        long diag = 0;
        Check(KVS_Animate(Id(), Maybe(&param), Maybe(&diag)));
        break;
      }
      case 28: {
        long running = 0;
        float percent = 0;
        Check(KVS_GetAnimateState(Maybe(&running), Maybe(&percent)));
        tEquilibrationInfo info{};
        tEquilibrationInfo* p = Maybe(&info);
        Check(KVS_GetEquilibrationInfo(Id(), p));
        if (p) {
          tListObject object{};
          object.equilibration = info;
          DestroyListObjectCont(&object, LT_EQUILIBRATION_INFO);
        }
        break;
      }
      case 29: {
        long object = 0;
        Check(KVS_MapName2Id(Id(), Constant(), Text(), Maybe(&object)));
        if (object != -1 && object != 0) objects.push_back(object);
        char* name = nullptr;
        Check(KVS_MapId2Name(Id(), Constant(), Object(), Constant(), Maybe(&name)));
        kvsFreeString(&name);
        long type = 0;
        Check(KVS_MapElement2Type(Id(), Text(), Maybe(&name), Maybe(&type)));
        kvsFreeString(&name);
        Check(KVS_MapHipCenter2Id(Id(), Maybe(&object)));
        Check(KVS_MapCrossSection2Element(Id(), Text(), Maybe(&name)));
        kvsFreeString(&name);
        tNameList list{};
        tNameList* p = Maybe(&list);
        Check(KVS_MapElement2CrossSections(Id(), Text(), p));
        if (p) {
          tListObject listed{};
          listed.names = list;
          DestroyListObjectCont(&listed, LT_NAMES);
        }
        break;
      }
      case 30: {
        // Elements, joints and chains.
        long flag = 0;
        Check(KVS_GetStartJoint(Id(), Text(), Maybe(&flag)));
        if (flag != -1 && flag != 0) objects.push_back(flag);
        Check(KVS_IsJoint(Id(), Text(), Maybe(&flag)));
        Check(KVS_IsSkinPoint(Id(), Text(), Maybe(&flag)));
        Check(KVS_IsReferencePoint(Id(), Text(), Maybe(&flag)));
        Check(KVS_IsModelStart(Id(), Text(), Maybe(&flag)));
        Check(KVS_IsPointPartOfChain(Id(), Object(), Object(), Maybe(&flag)));
        char* name = nullptr;
        Check(in.ConsumeBool() ? KVS_GetIncomingElement(Id(), Object(), Maybe(&name))
                               : KVS_GetOutgoingElement(Id(), Object(), Maybe(&name)));
        kvsFreeString(&name);
        tNameList names{};
        tNameList* n = Maybe(&names);
        switch (in.ConsumeIntegralInRange(0, 2)) {
          case 0:
            Check(KVS_GetElementNames(Id(), n));
            break;
          case 1:
            Check(KVS_CalcChainElements(Id(), in.ConsumeBool() ? long{ECT_LINKCHAIN} : Constant(),
                                        Text(), Text(), n));
            break;
          default:
            Check(KVS_CalcChainElements(Id(), ECT_2_ELEM_CHAIN, Text(), Text(), n));
            break;
        }
        if (n) {
          tListObject listed{};
          listed.names = names;
          DestroyListObjectCont(&listed, LT_NAMES);
        }
        tIDList joints{};
        tIDList* j = Maybe(&joints);
        Check(KVS_GetJointsOfElement(Id(), Text(), j));
        if (j) {
          for (int i = 0; i < joints.count && i < 4; ++i) objects.push_back(joints.ids[i]);
          tListObject listed{};
          listed.ids = joints;
          DestroyListObjectCont(&listed, LT_IDS);
        }
        tBoundingBox box{};
        Check(KVS_GetBoundingBox(Id(), Maybe(&box)));
        double low = 0, high = 0;
        const double fractions[] = {0.5, 0.0, 1.0, -1.0, 2.0, 0.9, std::nan("")};
        Check(KVS_GetCoordRange(Id(), Object(), in.ConsumeBool() ? long{COORD_Z} : Constant(),
                                fractions[in.ConsumeIntegralInRange<std::size_t>(0, 6)],
                                Maybe(&low), Maybe(&high)));
        break;
      }
      case 31: {
        // Body points and reference points.
        t3DPoint at{in.ConsumeFloatingPoint<double>(), 0.0,
                    static_cast<double>(in.ConsumeIntegralInRange(-2000, 2000))};
        Check(KVS_GetBodyPointCoords(Id(), Object(), Maybe(&at)));
        long ref = 0, state = 0;
        std::string name = "Ref" + std::to_string(in.ConsumeIntegralInRange(0, 3));
        if (in.ConsumeBool()) {
          Check(KVS_CreateRefPoint(
              Id(), Constant(), in.ConsumeBool() ? long{MPM_ELEMENT} : Constant(), Object(),
              Maybe(&at), Maybe(&name[0]), in.ConsumeBool(), Maybe(&ref), Maybe(&state)));
        } else {
          Check(KVS_CreateBPRefPoint(Id(), Text(), Maybe(&name[0]), Maybe(&ref), Maybe(&state)));
        }
        if (ref != 0) objects.push_back(ref);
        Check(KVS_SetRefPointCoords(Id(), Constant(),
                                    in.ConsumeBool() ? long{MPM_ELEMENT} : Constant(), Object(),
                                    Maybe(&at), Maybe(&state)));
        if (in.ConsumeIntegralInRange(0, 3) == 0) Check(KVS_DelRefPoint(Id(), Object()));
        if (in.ConsumeIntegralInRange(0, 7) == 0) Check(KVS_DelAllRefPoints(Id()));
        long count = 0, named = 0;
        Check(KVS_GetNumRefPoints(Id(), Maybe(&count)));
        Check(KVS_GetNumBodyPoints(Id(), Maybe(&count), Maybe(&named)));
        tListObject listed{};
        tIDList ids{};
        tIDList* p = Maybe(&ids);
        switch (in.ConsumeIntegralInRange(0, 2)) {
          case 0:
            Check(KVS_GetRefPoints(Id(), p));
            break;
          case 1:
            Check(KVS_GetActiveBodyPoints(Id(), p));
            break;
          default:
            Check(KVS_GetNamedBodyPoints(Id(), p));
            break;
        }
        if (p) {
          listed.ids = ids;
          DestroyListObjectCont(&listed, LT_IDS);
        }
        tPointNameList names{};
        tPointNameList* q = Maybe(&names);
        Check(KVS_GetBodyPoints(Id(), q));
        if (q) {
          listed.pointNames = names;
          DestroyListObjectCont(&listed, LT_POINT_NAMES);
        }
        tTamberRefPointList tamber{};
        tTamberRefPointList* t = Maybe(&tamber);
        Check(KVS_CalcTamberReferencePoints(Id(), t));
        if (t) {
          listed.tamberRefPoints = tamber;
          DestroyListObjectCont(&listed, LT_TAMBER_REFPOINTS);
        }
        break;
      }
      case 32: {
        // Target lines and vectors of the task (restriction identifiers
        // from the pool of objects: none names a restriction).
        tTargetLine line{};
        Check(KVS_CalcTargetLine(Id(), Object(), Constant(), Constant(), Maybe(&line)));
        tTargetLineList lines{};
        tTargetLineList* l = Maybe(&lines);
        Check(KVS_CalcTargetLines(Id(), Constant(), Constant(), Constant(), l));
        if (l) {
          tListObject listed{};
          listed.targetLines = lines;
          DestroyListObjectCont(&listed, LT_TARGET_LINES);
        }
        Check(KVS_DelTargetLine(Id(), Object(), Constant()));
        tTargetVector vector{};
        Check(KVS_CalcObjOrientRestriVector(Id(), Object(), Maybe(&vector)));
        tTargetVectorList vectors{};
        tTargetVectorList* v = Maybe(&vectors);
        Check(KVS_CalcObjOrientRestriVectors(Id(), v));
        if (v) {
          tListObject listed{};
          listed.targetVectors = vectors;
          DestroyListObjectCont(&listed, LT_TARGET_VECTORS);
        }
        t3DVector normal{};
        Check(KVS_CalcOrDistRestriNormal(Id(), Object(), Maybe(&normal)));
        break;
      }
      case 33: {
        tNameList list{};
        tNameList* p = Maybe(&list);
        Check(KVS_GetSupportedPresentationSkins(Constant(), p));
        if (p) {
          tListObject listed{};
          listed.names = list;
          DestroyListObjectCont(&listed, LT_NAMES);
        }
        tPresentationSkinInfo info{};
        Check(KVS_GetPresentationSkinInfo(Text(), Maybe(&info)));
        kvsFreeString(&info.name);
        kvsFreeString(&info.attachedObjectFile);
        kvsFreeString(&info.previewImageFile);
        // A catalogue skin is slow to load: at most one per input.
        if (++skins <= 1) Check(KVS_SetPresentationSkin(Id(), Text()));
        char* name = nullptr;
        Check(KVS_GetPresentationSkin(Id(), in.ConsumeBool() ? &name : nullptr));
        kvsFreeString(&name);
        long attached = 0;
        Check(KVS_IsObjSkinAttached(Id(), Maybe(&attached)));
        char** materials = nullptr;
        long count = 0;
        Check(KVS_GetExtObjectMaterialNames(Id(), Maybe(&materials), Maybe(&count)));
        for (long i = 0; materials && i < count; ++i) kvsFreeString(&materials[i]);
        std::free(materials);
        Check(KVS_SetExtObjectMaterialFilename(Id(), Text()));
        Check(KVS_ImportSkinFromObj(Id(), Text(), nullptr));
        Check(in.ConsumeBool() ? KVS_DeletePresentationSkin(Id()) : KVS_DeleteObjSkin(Id()));
        break;
      }
      case 34: {
        // Skin points and cross sections.
        tListObject listed{};
        tIDPointList points{};
        tIDPointList* p = Maybe(&points);
        Check(KVS_GetSkinPoints(Id(), p));
        if (p) {
          for (int i = 0; i < points.count && i < 4; ++i)
            objects.push_back(points.ids[i * 53 % points.count]);
          listed.idPoints = points;
          DestroyListObjectCont(&listed, LT_POINTS_AND_IDS);
        }
        long active = 0, named = 0, state = 0, name_state = 0;
        Check(KVS_GetNumSkinPoints(Id(), Maybe(&active), Maybe(&named)));
        char* text = nullptr;
        Check(KVS_GetSkinPointState(Id(), Text(), Maybe(&state), Maybe(&name_state), Maybe(&text)));
        kvsFreeString(&text);
        Check(KVS_SetSkinPointState(Id(), Constant(), Text(), Constant()));
        Check(KVS_ChgSkinPointNames(Id(), Constant(), Constant(), const_cast<char*>(Text()),
                                    const_cast<char*>(Text())));
        tIDList ids{};
        tIDList* q = Maybe(&ids);
        Check(KVS_GetSkinPointsOnCrossSection(Id(), Text(), q));
        if (q) {
          listed.ids = ids;
          DestroyListObjectCont(&listed, LT_IDS);
        }
        p = Maybe(&points);
        Check(KVS_MapCrossSection2SkinPoints(Id(), Text(), p));
        if (p) {
          listed.idPoints = points;
          DestroyListObjectCont(&listed, LT_POINTS_AND_IDS);
        }
        Check(KVS_MapSkinPoint2CrossSection(Id(), Object(), Maybe(&text)));
        kvsFreeString(&text);
        t3DPoint at{in.ConsumeFloatingPoint<double>(), 0.0, 100000.0};
        Check(KVS_FindBestMatchingSkinPoint(Id(), Maybe(&at), Text(), Maybe(&text)));
        kvsFreeString(&text);
        break;
      }
      case 35: {
        // Frames, placement and sight.
        t3DPoint o{};
        t3DVector x{}, y{}, z{};
        Check(KVS_GetElementCoordSys(Id(), Object(), Maybe(&o), Maybe(&x), Maybe(&y), Maybe(&z)));
        double m[16];
        Check(KVS_GetHomogeneJointTrafo(Id(), Object(), Maybe(m)));
        Check(KVS_GetChainTransformation(Id(), Object(), Object(), Maybe(m), Maybe(&x)));
        Check(KVS_GetRotationAxes(Id(), Maybe(&o), Maybe(&x), Maybe(&z), Maybe(&y)));
        t3DAngle angles = {in.ConsumeFloatingPoint<double>(), 0.1, -0.2};
        Check(KVS_GetStartElementCoordSys(Id(), Maybe(&o), Maybe(&angles)));
        Check(KVS_SetStartElementCoordSys(Id(), Maybe(&o), Maybe(&angles)));
        long eye = 0, state = 0;
        double length = 0, lower = 0, upper = 0;
        Check(KVS_GetSightInfo(Id(), Maybe(&eye), Maybe(&angles), Maybe(&length)));
        Check(KVS_GetSightState(Id(), Maybe(&state)));
        tSightAngleLimits limits{};
        Check(KVS_GetSightAngleLimits(Id(), Maybe(&limits), Maybe(&lower), Maybe(&upper)));
        Check(KVS_MoveLineOfSight(Id(), in.ConsumeFloatingPoint<double>(), Constant(),
                                  Maybe(&angles), Constant()));
        Check(KVS_SetLineOfVisionLength(Id(), in.ConsumeFloatingPoint<double>()));
        tEyeCoordInfo eyes{};
        Check(KVS_GetCurEyeCoordInfo(Id(), Maybe(&eyes)));
        tAllEyesCoordInfo all{};
        Check(KVS_GetAllEyesCoordInfo(Id(), Maybe(&all)));
        tVisCircles circles{};
        // The cone angles outlive the session: set back within the step.
        Check(KVS_SetVisCircleAngles(in.ConsumeFloatingPoint<double>(),
                                     in.ConsumeFloatingPoint<double>(), 50));
        Check(KVS_GetCurVisCircles(Id(), Maybe(&eye), Maybe(&circles)));
        Check(KVS_GetVisCircleAngles(Maybe(&length), Maybe(&lower), Maybe(&upper)));
        Check(KVS_ResetVisCircleAngles());
        break;
      }
      case 36: {
        // Trunk measures and roles (roles outlive the session: the one
        // made here goes again).
        double a = 0, b = 0, c = 0;
        long state = 0, ids[4];
        double zs[4];
        Check(KVS_GetTLCData(Id(), Maybe(&a), Maybe(&b), Maybe(&c), Maybe(&state)));
        Check(KVS_GetTorsoAngleData(Id(), Maybe(&a), Maybe(&b), Maybe(&c), Maybe(&state)));
        Check(KVS_CalcTLCJointZAngles(Id(), in.ConsumeFloatingPoint<double>(), Maybe(ids),
                                      Maybe(zs)));
        Check(KVS_CreateRole(Maybe("fuzz role"), Constant(), Text(), Constant(), Text(), Constant(),
                             Text(), Text()));
        long model = 0, flexibility = 0, seat = 0;
        char* texts[4] = {nullptr, nullptr, nullptr, nullptr};
        Check(KVS_GetRole(Maybe("fuzz role"), Maybe(&model), Maybe(&texts[0]), Maybe(&flexibility),
                          Maybe(&texts[1]), Maybe(&seat), Maybe(&texts[2]), Maybe(&texts[3])));
        for (char*& text : texts) kvsFreeString(&text);
        Check(KVS_SetRoleName(Id(), Text()));
        Check(KVS_ApplyRole(Id(), Text()));
        char* name = nullptr;
        Check(KVS_GetRoleName(Id(), Maybe(&name)));
        kvsFreeString(&name);
        Check(KVS_DelRole("fuzz role"));
        break;
      }
      case 37: {
        // Hands and the semi-automatic grasp.
        Check(KVS_SetGraspingMode2(Id(), Constant(), Constant()));
        t3DPoint centre{};
        Check(KVS_GetGraspCenter(Id(), Constant(), Constant(), Maybe(&centre)));
        tShadingPointWithNormale corners[3] = {
            {0, 0, 0, 0, 0, 1}, {10, 0, 0, 0, 0, 1}, {0, 10, 0, 0, 0, 1}};
        tGeoTriangle triangle{{&corners[0], &corners[1], &corners[2]}};
        tGeoTriangleList object{in.ConsumeIntegralInRange(-1, 1), &triangle};
        long result = 0;
        Check(KVS_CloseHand(Id(), Constant(), Constant(), Maybe(&object), Maybe(&result)));
        const long id = Id();
        Check(KVS_AutoGraspInit(id, Constant(), Object(), Maybe(&object)));
        if (++computations <= 2) {
          Check(KVS_AutoGraspCalc(id, Constant(), Maybe(&centre), Maybe(&centre), nullptr,
                                  Maybe(&centre), Maybe(&result)));
        }
        if (in.ConsumeBool()) Check(KVS_AutoGraspDeInit(id));
        break;
      }
      case 38: {
        // Drag-link chains (the parameter tables outlive the session: they
        // are cleared within the step).
        const long id = Id();
        const long count = in.ConsumeIntegralInRange(-1, 2);
        tDragLinkChainElement elements[2] = {
            {Object(), 1, Constant() & 7, 1, in.ConsumeFloatingPoint<double>(), 1.0},
            {Object(), in.ConsumeBool(), 1, 0, 5.0, in.ConsumeFloatingPoint<double>()}};
        Check(KVS_DragLinkChainSetDOFParameter(id, Object(), Constant(),
                                               in.ConsumeIntegralInRange(-1, 2), 0.5));
        Check(KVS_DragLinkChainInit(id, Object(), Maybe(elements), count, Constant(), 0));
        tDragLinkChainTarget targets[2] = {};
        if (++computations <= 2) Check(KVS_DragLinkChainCalc(id, Maybe(targets), count));
        const long bodyPoints[1] = {Object()}, flags[1] = {1};
        const double tolerances[1] = {in.ConsumeFloatingPoint<double>()};
        Check(KVS_DefineMultiDragLinkChain(id, Object(), Maybe(bodyPoints), flags, flags, flags,
                                           Maybe(tolerances), tolerances, 0, 0,
                                           in.ConsumeIntegralInRange(-1, 1)));
        const t3DVector values{1, 2, 3};
        Check(KVS_InitMultiDragLinkChain(id, Constant(), Object(), Maybe(&values)));
        Check(KVS_EndMultiDragLinkChain(id, AS_END));
        Check(KVS_DragLinkChainResetDOFParameters(id, 0));
        Check(KVS_DragLinkChainResetDOFParameters(id, 1));
        break;
      }
      case 39: {
        // Animation arcs and the standard link chain.
        tManAnimArcs arcs{};
        Check(KVS_CalcJointAnimArcs(Id(), Object(), Maybe(&arcs)));
        kvs_geometry_object target{};
        target.name = const_cast<char*>("FuzzChainGoal");
        target.type = in.ConsumeBool() ? GT_POINT : static_cast<int>(Constant());
        target.data.point = {100, 200, 300};
        Check(KVS_AnimLinkChain(Id(), Object(), Object(), Maybe(&target)));
        break;
      }
      case 40: {
        // Drag by guide; its own codes 3036 to 3045 have no names.  The
        // files do not exist, so a made guide goes again at once.
        auto check = [](long result) {
          if (result < 3036 || result > 3045) Check(result);
        };
        tDragGuide guide{};
        guide.guideManikinId = Id();
        guide.refPointDataSet = Text();
        guide.bodyMeasDataSet = Text();
        guide.anchorPointName = Text();
        guide.gender = Constant();
        guide.nation = Constant();
        guide.shoeName = in.ConsumeBool() ? Text() : nullptr;
        guide.createGuide = ++creations <= 2 && in.ConsumeBool() ? 1 : 0;
        guide.deleteGuideAtEnd = 1;
        guide.followGuideAnchor = in.ConsumeIntegralInRange(0, 1);
        const long real = Id();
        check(KVS_DragByGuideCreateGuide(real, Maybe(&guide)));
        check(KVS_DragByGuideSetDOFParameter(real, Object(), Constant(), 0, 0.5, Maybe(&guide)));
        check(KVS_DragByGuideInit(real, Object(), 0, 0, Maybe(&guide)));
        tDragLinkChainTarget targets[2] = {};
        if (++computations <= 2)
          check(KVS_DragByGuideCalc(real, Maybe(targets), in.ConsumeIntegralInRange(-1, 2),
                                    Maybe(&guide)));
        check(KVS_DragByGuideResetDOFParameters(real, 0, Maybe(&guide)));
        check(KVS_DragByGuideDeInit(real, AS_END, &guide));
        break;
      }
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("kvs_api");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  Session session{in};
  for (int steps = 0; steps < 64 && in.remaining_bytes() > 0; ++steps) session.Step();
  Check(KVS_End());
  return 0;
}
