/* A C program on the flat interface: opens the kernel, creates a manikin,
 * lists the manikins, reads names of codes and constants, deletes the
 * manikin and closes, checking every result.  Exit status 0 when all hold. */
#include <stdio.h>
#include <string.h>

#include "ngkernel/flat_interface/kvs.h"

static int failures = 0;

static void expect_code(const char* what, long got, long want) {
  if (got != want) {
    printf("FAILED %s: %s (%ld), wanted %s (%ld)\n", what, kvsErrorString(got), got,
           kvsErrorString(want), want);
    ++failures;
  }
}

static void expect_true(const char* what, int holds) {
  if (!holds) {
    printf("FAILED %s\n", what);
    ++failures;
  }
}

int main(void) {
  long id = 0;
  long active = 0;
  long result = 0;
  char* value = NULL;
  tManikinList list;
  tListObject object;
  tManDefinition definition;
  tManCreationParams params;

  expect_code("active before init", KVS_GetActiveManikin(&active), KVSERR_NOT_INITIALIZED);
  expect_code("init", KVS_Init(), KVSERR_OK);

  definition.gender = GENDER_WOMAN;
  definition.model = MODEL_M0597;
  memset(&params, 0, sizeof params);
  params.mode = MDT_TYPOLOGY;
  params.height.typologyHeight = TH_TALL_BODY_HEIGHT;
  params.typologyCorpulence = TC_SLIM_WAIST;
  params.typologyProportion = TP_MEDIUM_TORSO;
  params.ageGroup = AGE_ALL;
  params.nation = NATION_USA;
  params.accelerationYear = 2012;
  expect_code("create", KVS_CreateManikin("Carla", &definition, &params, &id), KVSERR_OK);
  expect_true("identifier", id > 0);
  expect_code("active", KVS_GetActiveManikin(&active), KVSERR_OK);
  expect_true("new manikin active", active == id);

  memset(&list, 0, sizeof list);
  expect_code("list", KVS_GetAllManikins(&list), KVSERR_OK);
  expect_true("one manikin listed", list.count == 1 && list.ids && list.ids[0] == id);
  expect_true("its name", list.count == 1 && list.names && strcmp(list.names[0], "Carla") == 0);
  object.manikins = list;
  expect_code("list freed", DestroyListObjectCont(&object, LT_MANIKINS), 0);

  expect_code("set attribute", KVS_SetStringAttribute(id, "Project", "C"), KVSERR_OK);
  expect_code("get attribute", KVS_GetStringAttribute(id, "Project", &value), KVSERR_OK);
  expect_true("attribute value", value && strcmp(value, "C") == 0);
  kvsFreeString(&value);
  expect_true("text freed", value == NULL);
  expect_code("condition", KVS_EvalConditionString(id, "Gender() = \"female\"", &result),
              KVSERR_OK);
  expect_true("condition holds", result == 1);

  {
    long hip = 0;
    long joint = 0;
    char* name = NULL;
    expect_code("hip centre", KVS_MapHipCenter2Id(id, &hip), KVSERR_OK);
    expect_code("name to id", KVS_MapName2Id(id, MPM_SKELETON, "InnerModel.GHZ", &joint),
                KVSERR_OK);
    expect_true("same point", hip == joint && hip != -1);
    expect_code("id to name", KVS_MapId2Name(id, MPM_SKELETON, hip, OF_GENERIC, &name),
                KVSERR_OK);
    expect_true("its name", name && strcmp(name, "GHZ") == 0);
    kvsFreeString(&name);
  }

  {
    /* A posture saved, sized first, into a record and read back; the
     * woman's state record; an empty target line list. */
    tDataRecord sized;
    tDataRecord saved;
    tManState state;
    tTargetLineList lines;
    memset(&sized, 0, sizeof sized);
    memset(&saved, 0, sizeof saved);
    memset(&state, 0, sizeof state);
    memset(&lines, 0, sizeof lines);
    expect_code("sizes", KVS_SaveState2Memory(id, 0, TAC_POSTURE, &sized), KVSERR_OK);
    expect_code("save", KVS_SaveState2Memory(id, 1, TAC_POSTURE, &saved), KVSERR_OK);
    expect_true("same size", sized.wordCount == saved.wordCount && saved.wordCount > 0 &&
                                 sized.words == NULL && saved.words != NULL);
    expect_code("load", KVS_LoadStateFromMemory(id, &saved), KVSERR_OK);
    expect_code("record freed", DestroyDataRecordCont(&saved), 0);
    expect_code("state", KVS_GetManState(id, &state), KVSERR_OK);
    expect_true("gender and height", state.gender == GENDER_WOMAN &&
                                         state.typologyHeight == TH_TALL_BODY_HEIGHT &&
                                         state.childAgeMonths == -1 && state.shoeModel != NULL);
    kvsFreeString(&state.shoeModel);
    expect_code("no target lines",
                KVS_CalcTargetLines(id, AT_LINK_CHAIN, TLT_ALL, SPF_GRID_SEARCH, &lines),
                KVSERR_OK);
    expect_true("empty list", lines.count == 0 && lines.lines == NULL);
  }

  {
    /* A reference point on the hip centre stands inside the manikin's box. */
    long ref = 0;
    long state = 0;
    char name[] = "HipMark";
    t3DPoint at = {0.0, 0.0, 0.0};
    tBoundingBox box;
    expect_code("reference point", KVS_CreateBPRefPoint(id, "GHZ", name, &ref, &state), KVSERR_OK);
    expect_true("its state", state == RPS_OK);
    expect_code("its place", KVS_GetBodyPointCoords(id, ref, &at), KVSERR_OK);
    expect_code("box", KVS_GetBoundingBox(id, &box), KVSERR_OK);
    expect_true("inside the box", at.x > box.xMin && at.x < box.xMax && at.y > box.yMin &&
                                      at.y < box.yMax && at.z > box.zMin && at.z < box.zMax);
    expect_code("delete all", KVS_DelAllRefPoints(id), KVSERR_OK);
  }

  {
    tNameList skins = {0, NULL};
    tPresentationSkinInfo info;
    long attached = -1;
    char** materials = NULL;
    long count = -1;
    expect_code("skins of a gender", KVS_GetSupportedPresentationSkins(GENDER_WOMAN, &skins),
                KVSERR_OK);
    expect_true("the woman's skin",
                skins.count >= 1 && strcmp(skins.names[0], "WomanNiceSkin") == 0);
    DestroyListObjectCont((tListObject*)&skins, LT_NAMES);
    expect_code("skin info", KVS_GetPresentationSkinInfo("WomanNiceSkin", &info), KVSERR_OK);
    expect_true("skin gender", info.gender == GENDER_WOMAN);
    kvsFreeString(&info.name);
    kvsFreeString(&info.attachedObjectFile);
    kvsFreeString(&info.previewImageFile);
    expect_code("no skin worn", KVS_IsObjSkinAttached(id, &attached), KVSERR_OK);
    expect_true("not attached", attached == 0);
    expect_code("no materials", KVS_GetExtObjectMaterialNames(id, &materials, &count), KVSERR_OK);
    expect_true("empty materials", materials == NULL && count == 0);
  }

  /* A task: a target object, a target on it, the snapshot, released. */
  {
    kvs_geometry_object goal;
    long object = 0, target = 0, state = 0;
    tPelvisRestrictions pelvis;
    tGripRestrictions grips;
    tRestrictionList joints, fixes, targets, limits;
    tListObject released;
    memset(&goal, 0, sizeof goal);
    memset(&pelvis, 0, sizeof pelvis);
    memset(&grips, 0, sizeof grips);
    goal.name = "Goal";
    goal.type = GT_POINT;
    goal.data.point.z = 900;
    expect_code("target object", KVS_DefineTargetRestriObject(id, &goal, &object), KVSERR_OK);
    expect_code("target", KVS_DefineTargetRestri(id, "RG1R_0_6", "Goal", "", 0, &target),
                KVSERR_OK);
    expect_code("state", KVS_GetRestriState(id, RT_TARGET_POINT, target, &state), KVSERR_OK);
    expect_code("snapshot",
                KVS_GetRestrictions(id, &pelvis, &joints, &grips, &fixes, &targets, &limits),
                KVSERR_OK);
    expect_true("one target", targets.count == 1 && pelvis.rotation.id == -1);
    released.restrictions = targets;
    expect_code("release", DestroyListObjectCont(&released, LT_RESTRICTIONS), 0);
    expect_code("delete restrictions", KVS_DelAllRestrictions(id), KVSERR_OK);
    expect_code("delete objects", KVS_DelAllTargetRestriObject(), KVSERR_OK);
  }

  {
    /* Lead measures and a seat definition through plain C records. */
    tIDList lead = {0, NULL};
    tListObject listed;
    tSeatDefinition seat = {NULL, {0, 0.0, 0.0}, {0, 0.0, 0.0}};
    long type = 0;
    long* groups = NULL;
    long count = 0;
    expect_code("lead ids", KVS_GetLeadMeasIds(id, &lead), KVSERR_OK);
    expect_true("three lead ids", lead.count == 3 && lead.ids[0] == 101);
    listed.ids = lead;
    DestroyListObjectCont(&listed, LT_IDS);
    expect_code("seat", KVS_SetSeat(id, ST_AVERAGE), KVSERR_OK);
    expect_code("seat definition", KVS_GetSeatDefinition(id, &type, &seat), KVSERR_OK);
    expect_true("fixed seat", type == ST_AVERAGE && seat.tangent.kind == RF_CONSTANT);
    kvsFreeString(&seat.measure);
    expect_code("age groups", KVS_GetNationAgeGroups(NATION_USA, GENDER_MAN, &count, &groups),
                KVSERR_OK);
    expect_true("one age group", count == 1 && groups[0] == AGE_ALL);
  }

  expect_true("error text",
              strcmp(kvsErrorString(KVSERR_NULL_POINTER), "KVSERR_NULL_POINTER") == 0);
  expect_true("unnamed code", strcmp(kvsErrorString(608), "608") == 0);
  expect_true("constant text", strcmp(kvsParamString(DST_BODYMEAS), "DST_BODYMEAS") == 0);
  expect_true("nation text", strcmp(kvsParamString(NATION_USA), "NATION_USA") == 0);
  expect_code("null pointer", KVS_GetActiveManikin(NULL), KVSERR_NULL_POINTER);
  expect_true("failure text", strstr(kvsLastErrorInfo(), "code : 90029") != NULL);

  {
    /* A wrist dragged, its arcs, the cone angles; the chain ends with the
       manikin. */
    long wrist = -1;
    double m[16];
    double a = 0, b = 0, c = 0;
    tManAnimArcs arcs;
    expect_code("wrist", KVS_MapName2Id(id, MPM_SKELETON, "InnerModel.GHAR", &wrist), KVSERR_OK);
    expect_code("wrist frame", KVS_GetHomogeneJointTrafo(id, wrist, m), KVSERR_OK);
    {
      tDragLinkChainElement element = {0, 1, 0, 1, 90.0, 1.0};
      tDragLinkChainTarget target = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
      element.bodyPointId = wrist;
      target.position.x = m[3];
      target.position.y = m[7];
      target.position.z = m[11] + 20.0;
      expect_code("chain", KVS_DragLinkChainInit(id, 0, &element, 1, 0, 0), KVSERR_OK);
      expect_code("drag", KVS_DragLinkChainCalc(id, &target, 1), KVSERR_OK);
    }
    expect_code("arcs", KVS_CalcJointAnimArcs(id, wrist, &arcs), KVSERR_OK);
    expect_code("cone angles", KVS_GetVisCircleAngles(&a, &b, &c), KVSERR_OK);
    expect_true("default cone angles", a == 2.5 && b == 15.0 && c == 50.0);
  }
  {
    /* The collision test holding the manikin, which its deletion clears;
       comfort support and no reference comfort yet. */
    tCollisionResultList collisions = {-1, NULL};
    tListObject listed;
    tComfort reference = {3, NULL, 1.0, 1.0, 1.0};
    long valid = -1;
    long available = -1;
    expect_code("collision add", KVS_CollDetectAddManikin(id, 0), KVSERR_OK);
    expect_code("collision check", KVS_CollDetectCheck(&collisions), KVSERR_OK);
    expect_true("one manikin alone collides with nothing",
                collisions.count == 0 && collisions.pairs == NULL);
    listed.collisions = collisions;
    DestroyListObjectCont(&listed, LT_COLLISION_RESULTS);
    expect_code("comfort valid", KVS_IsComfortValid(id, &valid), KVSERR_OK);
    expect_true("comfort flag", valid == 0 || valid == 1);
    expect_code("no reference", KVS_GetReferenceComfort(id, &available, &reference), KVSERR_OK);
    expect_true("reference empty", available == 0 && reference.count == 0 &&
                                       reference.regions == NULL && reference.comfort == 0.0);
  }
  {
    long saved = 0;
    char* file = NULL;
    long more = 1;
    expect_code("save state", KVS_GetDataSetSaveState(id, DST_BODYMEAS, &saved, &file), KVSERR_OK);
    expect_true("made without a file", saved == 20463 && file == NULL);
    expect_code("no surface walk", KVS_CalcSurfaces(id, -1, NULL, &more), KVSERR_OK);
  }
  {
    /* The maximum force through plain C: a zero direction is refused and
       nothing is written. */
    long hip = -1, forefoot = -1, count = -1;
    t3DVector zero = {0, 0, 0}, force = {0, 0, 0};
    double passive = -1, active = -1;
    tMaxForceJointMoment* entries = NULL;
    expect_code("hip", KVS_MapName2Id(id, MPM_JOINT, "GHUR", &hip), KVSERR_OK);
    expect_code("forefoot", KVS_MapName2Id(id, MPM_BODYPOINT, "GFBR", &forefoot), KVSERR_OK);
    expect_code("zero direction",
                KVS_GetMaxForce(id, hip, forefoot, &zero, &passive, &active, &force, &count,
                                &entries),
                KVSERR_INVALID_DIRECTION_VECTOR);
    expect_true("no force written", count == -1 && entries == NULL && passive == -1);
  }
  expect_code("delete", KVS_DeleteManikin(id), KVSERR_OK);
  {
    tCollisionResultList collisions = {-1, NULL};
    expect_code("collision check after delete", KVS_CollDetectCheck(&collisions), KVSERR_OK);
    expect_true("cleared with the manikin", collisions.count == 0);
  }
  expect_code("chain gone with its manikin", KVS_DragLinkChainCalc(id, NULL, 0),
              KVSERR_CHAIN_NOT_INIT);
  expect_code("no manikin left", KVS_GetActiveManikin(&active), KVSERR_NO_ACTIVE_MANIKIN);
  expect_code("delete again", KVS_DeleteManikin(id), KVSERR_NO_ACTIVE_MANIKIN);
  expect_code("end", KVS_End(), KVSERR_OK);
  expect_code("closed", KVS_GetActiveManikin(&active), KVSERR_NOT_INITIALIZED);

  if (failures == 0) printf("kvs_c_api_test: all checks passed\n");
  return failures == 0 ? 0 : 1;
}
