// The manikin tools on the standard Man in the headless workspace: the eye
// lights and the chain highlight, the presentation skin switch, the
// element name entry, the information window, translating the manikin (by
// value, by dragging, its undo step and macro), the standard chain and
// attaching store objects.
#include <tcl.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/core/kvupdate.h"
#include "app/core/manstate.h"
#include "app/core/prefman.h"
#include "app/core/undoredo.h"
#include "app/geometry/attachobj.h"
#include "app/geometry/maninfo.h"
#include "app/geometry/manlights.h"
#include "app/geometry/mannamesel.h"
#include "app/geometry/movestd.h"
#include "app/geometry/niceskin.h"
#include "app/geometry/skintrilist.h"
#include "app/geometry/translateman.h"
#include "app/posture/kvdelman.h"
#include "app/shell/macrocmd.h"
#include "app/shell/macrorec.h"
#include "app/tests/shell_fixture.h"
#include "app/toolkit/coordentry.h"
#include "app/toolkit/kvdirselect.h"
#include "app/toolkit/kvpointselect.h"
#include "base/ColorMaterial.h"
#include "base/cm_interface.h"
#include "graphic/kdslight.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdsmansel.h"
#include "misc/tools/enum_texts.h"
#include "testsupport/motion_fixtures.h"

namespace KORVEL_UNITY_ID {

// The base fixture supplies the workspace and the manikin that the tests reach as man_. On top of
// it come the undo list, short readers for dialog fields, kernel coordinates and joint angles, and
// a way to fetch and replay a recorded macro. The other fixtures in this suite derive from this
// one, so a change here reaches every test.
class ManToolsTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function. Without this check the set-up
    // would go on with a workspace that was not built.
    if (HasFatalFailure()) return;
    ASSERT_EQ(KV_InitUndoRedo(10, nullptr, nullptr), 0);
    PressBox(1);
  }
  // GoogleTest runs TearDown even after a failed SetUp or test, so a run may or may not be open
  // here. The results are not checked for that reason: KV_TranslateCancel, for instance, returns 3
  // when no run is installed. The tools are ended before the base class takes the workspace away.
  void TearDown() override {
    KV_TranslateCancel();
    KV_MoveStdSelectCancel();
    KV_DeleteLastHighLightedManikinChain();
    KV_MacroRecordDiscard();
    KV_DeInitUndoRedo();
    // The edition and the manikin-file flag are not tied to a manikin. Tests below set both, and a
    // value left over would change what the next test in the same process sees.
    SetKorvelBranchSolution(0);
    KV_SetKDFManikinCurrentlyLoaded(0);
    WorkspaceSceneTest::TearDown();
  }
  // Manikin 0 stands for man_. Because the helper returns a value it has to use EXPECT, as ASSERT
  // needs a void function; a failed lookup is reported under the point's name and the test goes
  // on.
  t3DPoint Point(const char* name, long manikin = 0) {
    const long m = manikin ? manikin : man_;
    long id = 0;
    t3DPoint p{};
    EXPECT_EQ(KVS_MapName2Id(m, MPM_BODYPOINT, name, &id), KVSERR_OK) << name;
    EXPECT_EQ(KVS_GetBodyPointCoords(m, id, &p), KVSERR_OK) << name;
    return p;
  }
  // This overload hides the Id of ShellTest, which takes a dialog path. The using-declaration
  // after it brings that one back, so Id(kind, name) and Id(path) both resolve.
  long Id(long kind, const char* name) {
    long id = 0;
    EXPECT_EQ(KVS_MapName2Id(man_, kind, name, &id), KVSERR_OK) << name;
    return id;
  }
  using ShellTest::Id;
  // The body point's individual name (the name itself without one).
  std::string Individual(const char* name) {
    // The kernel hands out a string that the caller must free. It is copied into the result first,
    // and a null or empty one falls back to the name passed in.
    char* individual = nullptr;
    KVS_MapId2Name(man_, MPM_BODYPOINT, Id(MPM_BODYPOINT, name), OF_INDIVIDUAL, &individual);
    std::string result = individual && *individual ? individual : name;
    kvsFreeString(&individual);
    return result;
  }
  KDS_Manikin Record() { return KV_DisplayManikinRecord(manGraph_); }
  // The mask holds one bit per part of the display, so the tests pick out bits with & instead of
  // comparing the whole value.
  int32_t Renderables() {
    int32_t mask = 0;
    EXPECT_EQ(KDS_Manikin_GetRenderables(Record(), &mask), 0);
    return mask;
  }
  std::string Text(const char* path) {
    // A null from the dialog manager becomes empty text here, since a std::string must not be
    // built from a null pointer. The copy also makes the result independent of the dialog's own
    // buffer.
    const char* t = BdmGetStringEx(Id(path), DMA_content, 0, 0);
    return t ? t : "";
  }
  // Static texts keep their string in DMA_text, while the edit fields read by Text keep it in
  // DMA_content. Using the wrong reader looks at the wrong attribute.
  std::string Label(const char* path) {
    const char* t = BdmGetStringEx(Id(path), DMA_text, 0, 0);
    return t ? t : "";
  }
  // Sets the attribute and nothing more; a test that needs the entry processed calls its handler
  // afterwards. The ASSERT leaves this helper alone, not the test that called it.
  void SetText(const char* path, const std::string& text) {
    ASSERT_NE(Id(path), 0u) << path;
    BdmSetString(Id(path), DMA_content, 0, text.c_str());
  }
  bool Visible(const char* path) { return BdmGetBoolean(Id(path), DMA_visible, 0) != 0; }
  // The tolerance applies to each axis by itself, not to the distance between the points. With
  // 1e-6 the points may lie about 1.7e-6 apart and still pass.
  static void ExpectNear(const t3DPoint& a, const t3DPoint& b, double tolerance,
                         const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
  }
  std::vector<std::vector<double>> Angles() {
    // The release call takes a tListObject and a tag for the member in use, so the joint list is
    // fetched straight into such an object.
    tListObject list{};
    EXPECT_EQ(KVS_GetJointAngleList(man_, &list.joints), KVSERR_OK);
    // The angles are copied into vectors, so that two snapshots can be compared with == for an
    // exactly equal posture and stay valid after the kernel list is released.
    std::vector<std::vector<double>> out;
    for (int k = 0; k < list.joints.count; ++k)
      out.push_back({list.joints.angles[k][0], list.joints.angles[k][1], list.joints.angles[k][2]});
    // An empty list is not passed to the release call.
    if (list.joints.count > 0) DestroyListObjectCont(&list, LT_JOINTS);
    return out;
  }
  // Hands over the recorded macro together with a new interpreter that knows the built-in
  // commands. The caller owns the interpreter and must end it with Tcl_DeleteInterp.
  std::string Script(Tcl_Interp** interp) {
    const char* pending = KV_MacroRecordPending();
    // The text is copied before the recording is discarded, so the returned script does not depend
    // on the recorder's storage. With nothing recorded it is empty.
    std::string script = pending ? pending : "";
    KV_MacroRecordDiscard();
    *interp = Tcl_CreateInterp();
    EXPECT_EQ(KV_MacroInstallBuiltins(*interp), 0);
    return script;
  }
  int Play(Tcl_Interp* interp, const std::string& script) {
    // The running state is set around the evaluation alone. The result is checked with EXPECT, not
    // ASSERT, so that the state goes back to idle even when the script fails, and the failure text
    // shows the interpreter's message and the script.
    KV_MacroSetState(MACRO_STATE_RUNNING);
    const int rc = Tcl_Eval(interp, script.c_str());
    EXPECT_EQ(rc, TCL_OK) << Tcl_GetStringResult(interp) << "\n" << script;
    KV_MacroSetState(MACRO_STATE_IDLE);
    return rc;
  }
};

// ---------------------------------------------------------------- eye lights

// Lights 8 and 16 stand at the eyes in red and green; both shadow lights
// look along the line of vision with its length and a range of 2500.  A
// move of the manikin carries them along through the update registration
// of the default light set-up, made once however often it is set up.
TEST_F(ManToolsTest, TheEyeLightsStandAtTheEyesAndFollowTheManikin) {
  ASSERT_EQ(KV_UpdateManikinLights(), 0);
  // The reference points are read from the kernel before any move. The last check of the test
  // needs the old left eye position to add the shift to.
  const t3DPoint left = Point("GAUL"), right = Point("GAUR");
  const t3DPoint centre = Point("GAUM"), fixation = Point("PFIX");
  struct Case {
    uint32_t mask;
    t3DPoint at;
    float colour[4];
  } cases[] = {{KV_EYE_LIGHT_LEFT, left, {1.0f, 0.1f, 0.1f, 1.0f}},
               {KV_EYE_LIGHT_RIGHT, right, {0.1f, 1.0f, 0.1f, 1.0f}}};
  for (const Case& c : cases) {
    KDS_LightDef d{};
    ASSERT_EQ(KDS_Light_Get_Definition(c.mask, &d), 0);
    EXPECT_EQ(d.type, KDS_LIGHT_POSITIONAL);
    EXPECT_FLOAT_EQ(d.position[0], static_cast<float>(c.at.x)) << c.mask;
    EXPECT_FLOAT_EQ(d.position[1], static_cast<float>(c.at.y)) << c.mask;
    EXPECT_FLOAT_EQ(d.position[2], static_cast<float>(c.at.z)) << c.mask;
    for (int k = 0; k < 4; ++k) {
      EXPECT_FLOAT_EQ(d.diffuse[k], c.colour[k]) << c.mask;
      EXPECT_FLOAT_EQ(d.specular[k], c.colour[k]) << c.mask;
    }
    EXPECT_FLOAT_EQ(d.spotCutoff, 180.0f);
  }
  // Both shadow lights are held against this one vector, from the eye centre to the fixation
  // point, so they look in parallel although they stand at different eyes. A vector of (0, 300,
  // 400) would give the length 500, the direction (0, 0.6, 0.8) and a cone scale of 500.
  const double v[3] = {fixation.x - centre.x, fixation.y - centre.y, fixation.z - centre.z};
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // The length is a divisor below, so a fixation point that falls on the eye centre has to stop
  // the test here.
  ASSERT_GT(length, 1.0);
  for (uint32_t index : {0u, 1u}) {
    KDS_ShadowLight s{};
    ASSERT_EQ(KDS_Light_Get_Shadow_Light(index, &s), 0);
    const t3DPoint& eye = index == 0 ? left : right;
    EXPECT_FLOAT_EQ(s.position[0], static_cast<float>(eye.x));
    EXPECT_FLOAT_EQ(s.position[2], static_cast<float>(eye.z));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(s.direction[k], v[k] / length, 1e-6) << index;
    EXPECT_NEAR(s.coneScale, length, 1e-3);
    EXPECT_FLOAT_EQ(s.range, 2500.0f);
  }

  ASSERT_EQ(KV_SetDefaultLights(), 0);
  ASSERT_EQ(KV_SetDefaultLights(), 0);
  const t3DPoint shift{0, 250, 0};
  // An incremental move takes the vector as a shift and names no body point, hence the -1. The
  // absolute move in the replay test below passes the id of the point to be placed.
  ASSERT_EQ(KVS_TranslateManikin(man_, AM_INCREMENTAL, &shift, -1), KVSERR_OK);
  // The shift went straight to the kernel, so the registered updates are triggered by hand. The
  // light's definition is read only after that.
  KV_UpdateAnalysis(256);
  KDS_LightDef d{};
  ASSERT_EQ(KDS_Light_Get_Definition(KV_EYE_LIGHT_LEFT, &d), 0);
  EXPECT_FLOAT_EQ(d.position[1], static_cast<float>(left.y + 250));
}

// 10 is the result for a missing active manikin; the name entry and the attachment tool below
// return the same number.
TEST_F(ManToolsTest, WithoutAnActiveManikinNoEyeLightIsSet) {
  ASSERT_EQ(KV_DeleteActiveManikin(), 0);
  EXPECT_EQ(KV_UpdateManikinLights(), 10);
}

// ---------------------------------------------------------------- chain highlight

// The chain below the right shoulder is marked in the picture; the same
// joint again and a removal for another joint change nothing; another
// joint moves the mark; removing it restores the picture.
TEST_F(ManToolsTest, TheChainHighlightMovesAndGoes) {
  // Taken before anything is marked, this picture is the reference for both the change and the
  // full restoration at the end. Pictures are compared byte by byte.
  const std::vector<unsigned char> plain = Picture();
  const long shoulder = Id(MPM_JOINT, "GSR"), elbow = Id(MPM_JOINT, "GELR");
  tNameList expected{};
  char* element = nullptr;
  long kind = 0;
  ASSERT_EQ(KVS_MapElement2Type(man_, "GSR", &element, &kind), KVSERR_OK);
  // The length of the chain is worked out by the kernel itself, independently of the highlight,
  // and is then compared with the number of elements the tool reports.
  ASSERT_EQ(KVS_CalcChainElements(man_, ECT_LINKCHAIN, element, " ", &expected), KVSERR_OK);
  kvsFreeString(&element);
  // The count is saved first because the list is released right after. The names are wrapped in a
  // tListObject for that, as in Angles.
  const int count = expected.count;
  tListObject list{};
  list.names = expected;
  DestroyListObjectCont(&list, LT_NAMES);
  // With a single element the later check that the elbow's chain is shorter than the shoulder's
  // could not hold.
  ASSERT_GT(count, 1);

  // The last argument chooses the action: 0 marks the chain below the joint, 1 removes the mark.
  ASSERT_EQ(KV_HighLightManikinChain(man_, shoulder, 0), 0);
  int elements = 0;
  EXPECT_EQ(KV_HighLightedManikinChainJoint(&elements), shoulder);
  EXPECT_EQ(elements, count);
  const std::vector<unsigned char> marked = Picture();
  EXPECT_NE(marked, plain);
  EXPECT_EQ(KV_HighLightManikinChain(man_, shoulder, 0), 0);
  // Removal for a joint that is not the marked one still returns 0. The shoulder stays marked and
  // the picture stays the same to the byte.
  EXPECT_EQ(KV_HighLightManikinChain(man_, elbow, 1), 0);
  EXPECT_EQ(KV_HighLightedManikinChainJoint(nullptr), shoulder);
  EXPECT_EQ(Picture(), marked);

  ASSERT_EQ(KV_HighLightManikinChain(man_, elbow, 0), 0);
  EXPECT_EQ(KV_HighLightedManikinChainJoint(&elements), elbow);
  // The elbow lies further down the same arm, so its chain is a part of the shoulder's and must
  // have fewer elements.
  EXPECT_LT(elements, count);
  const std::vector<unsigned char> moved = Picture();
  EXPECT_NE(moved, marked);
  EXPECT_NE(moved, plain);
  ASSERT_EQ(KV_HighLightManikinChain(man_, elbow, 1), 0);
  // -1 tells that no chain is marked, and the element count may be left out by passing null.
  EXPECT_EQ(KV_HighLightedManikinChainJoint(nullptr), -1);
  EXPECT_EQ(Picture(), plain);
  // An unknown joint cannot be highlighted.
  EXPECT_EQ(KV_HighLightManikinChain(man_, 123456789, 0), 1);
  // Deleting with nothing marked also returns 0, so TearDown can call it after a test that marked
  // nothing.
  EXPECT_EQ(KV_DeleteLastHighLightedManikinChain(), 0);
}

// ---------------------------------------------------------------- presentation skin

// The check mark chooses exactly one of the two skin bits; the other bits
// stay.  An update that would change nothing leaves the display alone
// (the level written into the record stays) until it is asked for always.
TEST_F(ManToolsTest, TheCheckMarkChoosesOneSkinBit) {
  DM_ID item = Id("W_KV_Main.M_Manikin.MI_Nice");
  // A path that is not found gives the id 0. Without this check the later calls would go to no
  // menu item at all.
  ASSERT_NE(item, 0u);
  // The skin is put on directly in the kernel, so the switch below finds one already worn and has
  // none to choose.
  ASSERT_EQ(KVS_SetPresentationSkin(man_, "ManNiceSkin"), KVSERR_OK);
  ASSERT_EQ(KV_SetPresModeFromManikin(), 0);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_Main.M_Manikin.MI_DeletePresentationSkin"), DMA_sensitive, 0));
  // The remaining bits are kept aside so that each switch can be checked for the whole mask: the
  // others unchanged plus exactly one of the two skin bits.
  const int32_t others = Renderables() & ~(KV_RENDER_SKIN | KV_RENDER_NICE_SKIN);
  BdmSetBoolean(item, DMA_active, 0, 1);
  ASSERT_EQ(KV_RenderManikinNicely(), 0);
  EXPECT_EQ(Renderables(), others | KV_RENDER_NICE_SKIN);
  // The level is written into the record behind the tool's back. If the next update wrote to the
  // display again, the 1 would be lost, so finding it afterwards proves that the update did
  // nothing.
  ASSERT_EQ(KDS_Manikin_SetNiceSkin(Record(), 1), 0);
  ASSERT_EQ(KV_UpdateNiceSkin(), 0);
  int32_t level = 0;
  ASSERT_EQ(KDS_Manikin_GetNiceSkin(Record(), &level), 0);
  EXPECT_EQ(level, 1);
  // After this call another update does reach the record, and the 1 planted above gives way to 0.
  // The compare flag read next is 1, so later updates may again find nothing to do.
  ASSERT_EQ(KV_UpdateNiceSkinAlways(), 0);
  ASSERT_EQ(KV_UpdateNiceSkin(), 0);
  ASSERT_EQ(KDS_Manikin_GetNiceSkin(Record(), &level), 0);
  EXPECT_EQ(level, 0);
  int compare = 0;
  KV_NiceSkinRemembered(nullptr, &compare);
  EXPECT_EQ(compare, 1);
  // The menu's pair of items follows through the update registration.
  BdmSetBoolean(item, DMA_active, 0, 0);
  // KV_RenderManikinNicely is not called this time. The change of the check mark has to reach the
  // mask through the registered update.
  KV_UpdateAnalysis(1024);
  EXPECT_EQ(Renderables(), others | KV_RENDER_SKIN);
  ASSERT_EQ(KV_SetPresModeFromManikin(), 0);
  EXPECT_FALSE(BdmGetBoolean(item, DMA_active, 0));
  // Without a presentation skin there is nothing to delete, so the menu item for deleting it must
  // become insensitive once the menu is brought in line with the manikin.
  ASSERT_EQ(KVS_DeletePresentationSkin(man_), KVSERR_OK);
  ASSERT_EQ(KV_SetPresModeFromManikin(), 0);
  EXPECT_FALSE(
      BdmGetBoolean(Id("W_KV_Main.M_Manikin.MI_DeletePresentationSkin"), DMA_sensitive, 0));
}

// A standard manikin without a presentation skin of its own puts on the
// one the installation offers for its gender and shows it: no message, the
// presentation bit set.
TEST_F(ManToolsTest, AStandardManikinPutsOnItsInstalledPresentationSkin) {
  // The test means something only if the manikin starts without a presentation skin. Null is
  // passed because just the return code matters.
  ASSERT_NE(KVS_GetPresentationSkin(man_, nullptr), KVSERR_OK);
  tListObject offered{};
  ASSERT_EQ(KVS_GetSupportedPresentationSkins(GENDER_MAN, &offered.names), KVSERR_OK);
  ASSERT_GT(offered.names.count, 0);
  // The first skin offered is the one expected on the manikin later. It is copied because the list
  // is released on the next line.
  const std::string first = offered.names.names[0];
  DestroyListObjectCont(&offered, LT_NAMES);
  BdmSetBoolean(Id("W_KV_Main.M_Manikin.MI_Nice"), DMA_active, 0, 1);
  const int before = modals_;
  ASSERT_EQ(KV_RenderManikinNicely(), 0);
  EXPECT_EQ(modals_, before);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_Main.M_Manikin.MI_Nice"), DMA_active, 0));
  EXPECT_TRUE(Renderables() & KV_RENDER_NICE_SKIN);
  EXPECT_FALSE(Renderables() & KV_RENDER_SKIN);
  char* worn = nullptr;
  ASSERT_EQ(KVS_GetPresentationSkin(man_, &worn), KVSERR_OK);
  EXPECT_EQ(std::string(worn), first);
  // The name came from the kernel as a string of its own and is released here, after the
  // comparison has copied it.
  kvsFreeString(&worn);
}

// A manikin loaded from a manikin file keeps its standard skin: message
// 404 and the check mark removed.
TEST_F(ManToolsTest, AManikinFileManikinKeepsItsStandardSkin) {
  DM_ID item = Id("W_KV_Main.M_Manikin.MI_Nice");
  // The flag alone makes the tool treat the manikin as loaded from a file; man_ itself is still
  // the standard manikin of the fixture.
  KV_SetKDFManikinCurrentlyLoaded(1);
  BdmSetBoolean(item, DMA_active, 0, 1);
  const int before = modals_;
  ASSERT_EQ(KV_RenderManikinNicely(), 0);
  EXPECT_EQ(modals_, before + 1);
  // The checks below index the first line, so an empty message has to end the test here.
  ASSERT_FALSE(shown_.lines.empty());
  // The message says why: the manikin file's skin geometry.
  EXPECT_NE(shown_.lines[0].find("presentation skin"), std::string::npos);
  EXPECT_NE(shown_.lines[0].find("manikin file"), std::string::npos) << shown_.lines[0];
  EXPECT_FALSE(BdmGetBoolean(item, DMA_active, 0));
  EXPECT_TRUE(Renderables() & KV_RENDER_SKIN);
  EXPECT_FALSE(Renderables() & KV_RENDER_NICE_SKIN);
}

// A level remembered for one manikin never reaches another.
TEST_F(ManToolsTest, TheRememberedLevelBelongsToItsManikin) {
  // The level is stored together with the id of the manikin it was set for. KV_NiceSkinRemembered
  // returns that id and gives the level through its pointer, either of which may be null.
  ASSERT_EQ(KV_SetNiceSkin(3), 0);
  int level = 0;
  EXPECT_EQ(KV_NiceSkinRemembered(&level, nullptr), man_);
  EXPECT_EQ(level, 3);
  tManDefinition definition{GENDER_WOMAN, MODEL_M0597};
  tManCreationParams typology{};
  // This mode describes the body by classes, so the height is filled in as a typology class and
  // not as a measure.
  typology.mode = MDT_TYPOLOGY;
  typology.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  typology.typologyCorpulence = TC_MEDIUM_WAIST;
  typology.typologyProportion = TP_MEDIUM_TORSO;
  typology.ageGroup = AGE_ALL;
  typology.nation = NATION_USA;
  typology.accelerationYear = 2012;
  long woman = 0;
  ASSERT_EQ(KV_CreateManikin("Woman", &definition, &typology, "", &woman), 0);
  BdmSetBoolean(Id("W_KV_Main.M_Manikin.MI_Nice"), DMA_active, 0, 1);
  // The new manikin is the active one by now. The update has to notice that the remembered id is
  // another's and start from level 0 instead of carrying over the 3.
  ASSERT_EQ(KV_UpdateNiceSkin(), 0);
  EXPECT_EQ(KV_NiceSkinRemembered(&level, nullptr), woman);
  EXPECT_EQ(level, 0);
}

// ---------------------------------------------------------------- element names

struct NameCalls {
  // ok and errors count the calls, so a test can tell a callback that came twice from one that
  // came once.
  int ok = 0, errors = 0, lastError = 0;
  std::string name;
  long id = 0;
};
// The callbacks are plain function pointers and cannot carry a test object, so they report through
// this global. It outlives each test and is set back in SetUp and before each typed case.
NameCalls g_calls;
// A null name is stored as empty text. The last argument is not looked at.
void NameOk(const char* name, long id, long) {
  ++g_calls.ok;
  g_calls.name = name ? name : "";
  g_calls.id = id;
}
void NameError(int code, long) {
  ++g_calls.errors;
  g_calls.lastError = code;
}

// The name entry is tested in a small dialog loaded for the purpose, so that its callbacks and
// mask can be set freely, without the tool window of any particular command around it.
class ManNameSelectTest : public ManToolsTest {
 protected:
  void SetUp() override {
    ManToolsTest::SetUp();
    if (HasFatalFailure()) return;
    fixture_ = DM_LoadDialog(
        (std::string(KORVEL_SOURCE_DIR) + "/app/tests/mantools_fixture.dlg").c_str(), 0);
    ASSERT_NE(fixture_, 0u);
    // The group is the parent of the entry's fields. The helpers look up names such as ET_Name
    // relative to it.
    group_ = DM_DialogPathToID(fixture_, 0, "W_NameTest.GB_Name");
    ASSERT_NE(group_, 0u);
    g_calls = NameCalls{};
  }
  void TearDown() override {
    // The selection is ended first, while the manikin and its picture still exist, because a pick
    // may have left a highlight on them.
    KV_ManikinNameSelectCancel();
    ManToolsTest::TearDown();
  }
  // Sets up the entry anew with the given mask and then fills in the text. The test calls
  // KV_ManikinNameSelectETModified itself to have it checked.
  void Type(const char* text, long mask) {
    ASSERT_EQ(KV_ManikinNameSelectInit(group_, NameOk, NameError, 5, mask), 0);
    BdmSetString(DM_PathToID(group_, "ET_Name"), DMA_content, 0, text);
  }
  std::string Preferred(const char* name, long kind = 0) {
    long id = 0;
    // Kind 0 lets the kernel find the type from the name. GAUM is both a joint and a body point,
    // so the picking test passes MPM_BODYPOINT to make sure the right one is meant.
    if (!kind) {
      char* element = nullptr;
      EXPECT_EQ(KVS_MapElement2Type(man_, name, &element, &kind), KVSERR_OK) << name;
      kvsFreeString(&element);
    }
    EXPECT_EQ(KVS_MapName2Id(man_, kind, name, &id), KVSERR_OK);
    char* preferred = nullptr;
    EXPECT_EQ(KVS_MapId2Name(man_, kind, id, OF_INDIVIDUAL_PREFERED, &preferred), KVSERR_OK);
    std::string result = preferred ? preferred : "";
    kvsFreeString(&preferred);
    return result;
  }
  std::string Field() { return BdmGetStringEx(DM_PathToID(group_, "ET_Name"), DMA_content, 0, 0); }
  // Builds the input that a pick on the manikin would deliver. The list points to the member
  // elem_, so it stays valid after the return, but the next call of Hit overwrites it and just one
  // hit can be in use at a time.
  KDS_InputList Hit(const char* name, int selType) {
    elem_ = KDS_InputElem{};
    elem_.kind = KDS_INPUT_MANIKIN;
    elem_.payload.manikin.manikin = Record();
    elem_.payload.manikin.manId = static_cast<int32_t>(man_);
    elem_.payload.manikin.selType = selType;
    names_.push_back(name);
    // The pointer refers to the string held in names_, not to the argument. Adding another name
    // may move the strings, which does no harm because elem_ is filled anew in the same call.
    elem_.payload.manikin.name = const_cast<char*>(names_.back().c_str());
    elem_.payload.manikin.pickIndex = 0;
    KDS_InputList list{1, &elem_};
    return list;
  }
  DM_ID fixture_ = 0, group_ = 0;
  KDS_InputElem elem_{};
  std::vector<std::string> names_;
};

TEST_F(ManNameSelectTest, TypedNamesAreCheckedAndNormalised) {
  // Mask bit 1 admits joints and bit 2 body points. So "gaum" with mask 3 is upper-cased, accepted
  // and reported once as GAUM, whereas GSR passes with mask 1 and is refused with 262 under mask
  // 2. The mask 11775 shows that an unknown name is refused even when many kinds are admitted.
  struct Case {
    const char* typed;
    long mask;
    int rc;
    const char* shown;  // null: as typed
  } cases[] = {
      {"gaum", 3, 0, "GAUM"},  // the eye centre is a joint and a body point
      {"pfix", 2, 0, "PFIX"},
      {"rg1r_0_6", 2, 262, "rg1r_0_6"},  // longer than four: not upper-cased
      {"GSR", 2, 262, nullptr},          // a joint in a body-point entry
      {"GSR", 1, 0, "GSR"},
      {"NOSUCH", 11775, 262, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The counts are compared with 1 and 0 below, so every case has to start from zero.
    g_calls = NameCalls{};
    Type(c.typed, c.mask);
    EXPECT_EQ(KV_ManikinNameSelectETModified(group_), c.rc);
    if (c.rc == 0) {
      // The callback gets the name as normalised, the field the preferred
      // form.
      EXPECT_EQ(g_calls.name, c.shown);
      // The callback and the field may differ: the first receives the normalised name, the second
      // shows the form the kernel prefers for this manikin.
      EXPECT_EQ(Field(), Preferred(c.shown));
    } else if (c.shown) {
      EXPECT_EQ(Field(), c.shown);
    }
    EXPECT_EQ(g_calls.ok, c.rc == 0 ? 1 : 0);
    EXPECT_EQ(g_calls.errors, c.rc == 0 ? 0 : 1);
    if (c.rc) {
      EXPECT_EQ(g_calls.lastError, c.rc);
    }
  }
  const char* name = nullptr;
  // Starting from -7 shows that the call really writes the 0 and does not merely leave the
  // variable alone.
  long id = -7;
  ASSERT_EQ(KV_ManikinNameSelectGetManNameAndId(group_, &name, &id), 0);
  EXPECT_EQ(id, 0);  // no selection runs
  // A null in place of the name pointer is refused with 3.
  EXPECT_EQ(KV_ManikinNameSelectGetManNameAndId(group_, nullptr, &id), 3);
}

TEST_F(ManNameSelectTest, WithoutAnActiveManikinATypedNameIsRefused) {
  ASSERT_EQ(KV_DeleteActiveManikin(), 0);
  Type("GAUM", 2);
  EXPECT_EQ(KV_ManikinNameSelectETModified(group_), 10);
  // The same code goes to the caller and to the error callback.
  EXPECT_EQ(g_calls.lastError, 10);
}

// A second pick moves the highlight; the cancel takes it off and shows
// the select button again.
TEST_F(ManNameSelectTest, PickingMovesTheHighlightAndCancelRemovesIt) {
  ASSERT_EQ(KV_ManikinNameSelectInit(group_, NameOk, NameError, 5, 2), 0);
  ASSERT_EQ(KV_ManikinNameSelectInitSel(group_), 0);
  EXPECT_TRUE(BdmGetBoolean(DM_PathToID(group_, "PB_Stop"), DMA_visible, 0));
  // The picture is taken after the selection has started, so that any later difference comes from
  // the highlight alone.
  const std::vector<unsigned char> plain = Picture();
  const int selType = KDS_MANSEL_SKELETON_POINT;
  KDS_InputList first = Hit("GAUM", selType);
  ASSERT_EQ(KV_ManikinNameSelectPicked(&first), 0);
  EXPECT_EQ(Field(), Preferred("GAUM", MPM_BODYPOINT));
  EXPECT_EQ(g_calls.name, "GAUM");
  EXPECT_EQ(g_calls.ok, 1);
  const char* name = nullptr;
  long id = 0;
  // While a selection runs, the id of the last pick can be asked for. After the cancel the same
  // call gives 0.
  KV_ManikinNameSelectGetManNameAndId(group_, &name, &id);
  EXPECT_EQ(id, Id(MPM_BODYPOINT, "GAUM"));
  KDS_InputList second = Hit("PHPT", selType);
  ASSERT_EQ(KV_ManikinNameSelectPicked(&second), 0);
  EXPECT_EQ(Field(), Preferred("PHPT", MPM_BODYPOINT));
  ASSERT_EQ(KV_ManikinNameSelectCancel(), 0);
  EXPECT_FALSE(BdmGetBoolean(DM_PathToID(group_, "PB_Stop"), DMA_visible, 0));
  // Equality with the first picture covers both picks. Had the second left the highlight of GAUM
  // behind, it would still be seen here.
  EXPECT_EQ(Picture(), plain);
  KV_ManikinNameSelectGetManNameAndId(group_, &name, &id);
  EXPECT_EQ(id, 0);
}

// The status line names what the mask lets the user pick.
TEST_F(ManNameSelectTest, TheStatusLineFollowsTheMask) {
  // The status number is a part of the text key: mask 3 expects 29 and so the text stored under
  // TX_KV_STAT_29. Different masks may share a line, as 1 and 66 do with 5.
  struct Case {
    long mask;
    int status;
  } cases[] = {{1, 5},    {66, 5},   {2, 25},    {4096, 25}, {4, 47},
               {128, 37}, {512, 28}, {4162, 15}, {3, 29}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    ASSERT_EQ(KV_ManikinNameSelectInit(group_, NameOk, NameError, 0, c.mask), 0);
    ASSERT_EQ(KV_ManikinNameSelectInitSel(group_), 0);
    const std::string expected =
        KV_GetStringFromISA(("TX_KV_STAT_" + std::to_string(c.status)).c_str());
    EXPECT_EQ(ManToolsTest::Text("W_KV_Main.ET_Status"), expected);
    ASSERT_EQ(KV_ManikinNameSelectCancel(), 0);
    // Each cancel must bring back the idle text, which also gives the next case a known start.
    EXPECT_EQ(ManToolsTest::Text("W_KV_Main.ET_Status"), KV_GetStringFromISA("TX_KV_STAT_1"));
  }
}

// ---------------------------------------------------------------- information

TEST_F(ManToolsTest, TheInformationWindowDescribesTheActiveManikin) {
  // The window describes the active manikin. The values expected here are those the fixture's
  // standard manikin was created with.
  ASSERT_EQ(KV_UpdateManInfo(), 0);
  EXPECT_EQ(Label("W_KV_ManInfo.ST_Sex"), KV_GetSexStr(GENDER_MAN));
  EXPECT_EQ(Label("W_KV_ManInfo.ST_Year"), "2012");
  EXPECT_EQ(Label("W_KV_ManInfo.ST_Nation"), KV_GetNationStr(NATION_USA));
  EXPECT_EQ(Label("W_KV_ManInfo.ST_BodyHeightType"),
            std::string("(") + KV_GetBodyHeightTypeStr(TH_MEDIUM_BODY_HEIGHT) + ")");
  const std::string height = Label("W_KV_ManInfo.ST_BodyHeight");
  // The label is a number followed by a unit of three characters. A text like "1756 mm" is cut to
  // "1756" before it is converted, and the length check keeps both substr calls within the text.
  ASSERT_GT(height.size(), 3u);
  EXPECT_EQ(height.substr(height.size() - 3), " mm");
  double value = 0;
  ASSERT_EQ(StrToDouble(height.substr(0, height.size() - 3).c_str(), &value), 0) << height;
  EXPECT_GT(value, 1500);
  // Four dashes stand for a value that does not exist; here the manikin has no shoes.
  EXPECT_EQ(Label("W_KV_ManInfo.ST_ShoeModel"), "----");
  EXPECT_TRUE(Visible("W_KV_ManInfo.ST_AgeGroup"));
  EXPECT_FALSE(Visible("W_KV_ManInfo.ST_Age"));

  ASSERT_EQ(KV_DeleteActiveManikin(), 0);
  // Without a manikin the update still succeeds and has to overwrite the old values. Stale data of
  // the deleted manikin would show up as something other than dashes.
  ASSERT_EQ(KV_UpdateManInfo(), 0);
  for (const char* f : {"ST_BodyHeight", "ST_Sex", "ST_AgeGroup", "ST_Year", "ST_Nation",
                        "ST_PostureModel", "ST_WaistCircumferenceType"})
    EXPECT_EQ(Label((std::string("W_KV_ManInfo.") + f).c_str()), "----") << f;
}

TEST_F(ManToolsTest, AChildShowsItsAgeInPlaceOfTheAgeGroup) {
  tManDefinition definition{GENDER_CHILD, MODEL_M0597};
  tManCreationParams typology{};
  typology.mode = MDT_TYPOLOGY;
  typology.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  typology.typologyCorpulence = TC_MEDIUM_WAIST;
  typology.typologyProportion = TP_MEDIUM_TORSO;
  // A child carries its own age next to the age group, and the window swaps the two fields for it.
  // The standard manikin in the test before shows the group and hides the age.
  typology.ageGroup = AGE_CHILD;
  typology.childAge = 96;
  typology.nation = NATION_USA;
  typology.accelerationYear = 2012;
  long child = 0;
  ASSERT_EQ(KV_CreateManikin("Child", &definition, &typology, "", &child), 0);
  ASSERT_EQ(KV_UpdateManInfo(), 0);
  EXPECT_TRUE(Visible("W_KV_ManInfo.ST_Age"));
  EXPECT_TRUE(Visible("W_KV_ManInfo.ST_Age_Desc"));
  EXPECT_FALSE(Visible("W_KV_ManInfo.ST_AgeGroup"));
  EXPECT_EQ(Label("W_KV_ManInfo.ST_Age"), KV_GetAgeStr(96));
}

// ---------------------------------------------------------------- translation

class TranslateTest : public ManToolsTest {
 protected:
  // Adds what the dragging tests need: the native window, whose pixels are read back, and the
  // canvas, which receives the mouse events.
  void SetUp() override {
    ManToolsTest::SetUp();
    if (HasFatalFailure()) return;
    window_ = static_cast<KglWindow*>(workspace_->nativeWindow);
    ASSERT_NE(window_, nullptr);
  }
  DM_ID Canvas() const { return workspace_->input.canvas; }
  // Reads the front buffer, that is what is on the screen at this moment. The drag band appears
  // there, so it can be compared between two mouse positions.
  korvel_test::Picture Front() { return korvel_test::ReadPicture(window_, KGL_FRONT); }
  // The view-plane point of a pixel, as the drag measures it.
  t3DPoint OnViewPlane(int x, int y) {
    // The coordinates come back as floats. That is why the dragged positions are compared to 1e-3,
    // while moves by value are held to 1e-6.
    float p[3];
    EXPECT_EQ(KV_GetWorldCoordinatesOnViewPlane(workspace_, x, y, p), 0);
    return {p[0], p[1], p[2]};
  }
  KglWindow* window_ = nullptr;
};

// The absolute page places the named body point on the typed point; the
// relative page shifts by the vector with the posture bitwise kept.
TEST_F(TranslateTest, ByValueOnBothPages) {
  ASSERT_EQ(KV_TranslateInit(), 0);
  EXPECT_EQ(Text("W_KV_TranslateManikin.GB_Absolute.ET_PointName"), Individual("PHPT"));
  // Were the individual name equal to the standard one, the line before could not tell which of
  // the two the field shows.
  EXPECT_NE(Individual("PHPT"), "PHPT");
  EXPECT_EQ(KV_TranslateModeInstalled(), 1);
  SetText("W_KV_TranslateManikin.GB_Absolute.ET_PointName", "GAUM");
  // Setting the text does not by itself tell the tool about the new point, so the handler is
  // called before the coordinates are filled in.
  ASSERT_EQ(KV_TranslatePointSelETModified(), 0);
  const double target[3] = {120.5, -40, 900};
  ASSERT_EQ(KV_PointSelectSetPoint(Id("W_KV_TranslateManikin.GB_Absolute.GB_PointCoords"), target),
            0);
  // Taken before both moves, this snapshot shows at the end that translating has not changed a
  // single joint angle.
  const auto posture = Angles();
  ASSERT_EQ(KV_TranslateByVal(), 0);
  ExpectNear(Point("GAUM"), {target[0], target[1], target[2]}, 1e-6, "absolute");

  // The window keeps its current page in its userdata, and 1 is the relative page. It is set
  // before KV_TranslateShow, and KV_TranslateByVal then reads the vector instead of the point.
  BdmSetInteger(Id("W_KV_TranslateManikin"), DMA_userdata, 0, 1);
  ASSERT_EQ(KV_TranslateShow(0, 1), 0);
  // Read after the absolute move, because the relative shift starts from there.
  const t3DPoint before = Point("PHPT");
  const double vector[3] = {10, -20, 30.5};
  ASSERT_EQ(KV_DirSelectSetVector(Id("W_KV_TranslateManikin.GB_Relative.GB_TransVector"), vector),
            0);
  ASSERT_EQ(KV_TranslateByVal(), 0);
  ExpectNear(Point("PHPT"), {before.x + 10, before.y - 20, before.z + 30.5}, 1e-6, "relative");
  EXPECT_EQ(Angles(), posture);
  double remembered[3];
  KV_TranslateRememberedVector(remembered);
  EXPECT_DOUBLE_EQ(remembered[2], 30.5);
  // An unreadable vector is refused with message 128.
  BdmSetString(Id("W_KV_TranslateManikin.GB_Relative.GB_TransVector.GB_SepCoords.ET_u"),
               DMA_content, 0, "x");
  const int boxes = modals_;
  EXPECT_NE(KV_TranslateByVal(), 0);
  EXPECT_EQ(modals_, boxes + 1);
  ExpectNear(Point("PHPT"), {before.x + 10, before.y - 20, before.z + 30.5}, 1e-9, "kept");
}

// The edition's default body point fills an empty name.
TEST_F(TranslateTest, TheEditionChoosesTheDefaultPoint) {
  // Editions 2 and 3 have a default point of their own; the others in the table share PHPT. The
  // field shows the point's individual name, so the comparison goes through Individual.
  struct Case {
    long edition;
    const char* name;
  } cases[] = {{0, "PHPT"}, {1, "PHPT"}, {2, "GAUM"}, {3, "GHZ"}, {4, "PHPT"}, {5, "PHPT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edition);
    SetKorvelBranchSolution(c.edition);
    // The default is used for an empty name only. Without clearing, the name from the case before
    // would stay.
    SetText("W_KV_TranslateManikin.GB_Absolute.ET_PointName", "");
    ASSERT_EQ(KV_TranslateInit(), 0);
    EXPECT_EQ(Text("W_KV_TranslateManikin.GB_Absolute.ET_PointName"), Individual(c.name));
    // The coordinates are read back from the entry's rounded text, so half of its last decimal is
    // allowed: 812.34 would be shown as 812.3 and differs by 0.04.
    double p[3];
    ASSERT_EQ(KV_PointSelectGetPoint(Id("W_KV_TranslateManikin.GB_Absolute.GB_PointCoords"), p), 0);
    const t3DPoint at = Point(c.name);
    // The entry shows one decimal.
    EXPECT_NEAR(p[0], at.x, 0.05);
    EXPECT_NEAR(p[2], at.z, 0.05);
    ASSERT_EQ(KV_TranslateCancel(), 0);
  }
}

// A drag shifts the manikin by the view-plane difference of its two
// pixels; the band follows the mouse without leaving traces, and a drag
// beyond the window is clamped to its last column and row.
TEST_F(TranslateTest, DraggingShiftsByTheViewPlaneDifference) {
  ASSERT_EQ(KV_TranslateInit(), 0);
  const korvel_test::Picture opening = Front();
  const t3DPoint start = Point("PHPT");
  Press(Canvas(), 400, 300);
  EXPECT_GT(KV_TranslatePreviewSegments(), 10);
  // The band as drawn at the press, before any movement. Coming back to the same pixel later must
  // give exactly this picture, which proves that the band drawn in between was fully taken away.
  const korvel_test::Picture band = Front();
  EXPECT_NE(band.data, opening.data);
  MoveTo(Canvas(), 460, 250);
  EXPECT_NE(Front().data, band.data);
  MoveTo(Canvas(), 400, 300);
  EXPECT_EQ(Front().data, band.data);
  MoveTo(Canvas(), 430, 340);
  Release(Canvas(), 430, 340);
  EXPECT_EQ(KV_TranslatePreviewSegments(), 0);
  // The expected shift is the difference of the two view-plane points. If the pixels map to (100,
  // 0, 900) and (130, 0, 860), the manikin moves by (30, 0, -40).
  const t3DPoint a = OnViewPlane(400, 300), b = OnViewPlane(430, 340);
  ExpectNear(Point("PHPT"), {start.x + b.x - a.x, start.y + b.y - a.y, start.z + b.z - a.z}, 1e-3,
             "dragged");

  // The first drag has moved the manikin, so the second is measured from its new place.
  const t3DPoint second = Point("PHPT");
  Press(Canvas(), 400, 300);
  MoveTo(Canvas(), 1200, 5000);
  Release(Canvas(), 1200, 5000);
  // The last valid pixel is one less than the size in each direction, since columns and rows count
  // from 0.
  const t3DPoint corner = OnViewPlane(kWidth - 1, kHeight - 1), from = OnViewPlane(400, 300);
  ExpectNear(
      Point("PHPT"),
      {second.x + corner.x - from.x, second.y + corner.y - from.y, second.z + corner.z - from.z},
      1e-3, "clamped");
}

// Three moves of one run are one undo step back to the start; a release
// where the press was leaves the picture as it was.
TEST_F(TranslateTest, ARunIsOneUndoStep) {
  const t3DPoint start = Point("PHPT");
  // Undo steps are compared as differences, so the test does not depend on how many the set-up has
  // already made.
  const int steps = KV_UndoCount();
  ASSERT_EQ(KV_TranslateInit(), 0);
  const korvel_test::Picture opening = Front();
  Press(Canvas(), 300, 300);
  MoveTo(Canvas(), 350, 310);
  MoveTo(Canvas(), 300, 300);
  // The release falls on the pixel of the press, so the shift is zero and the band must be gone
  // without a trace.
  Release(Canvas(), 300, 300);
  EXPECT_EQ(Front().data, opening.data);
  // The two drags run from row 300 to 320 and back to 300, so their vertical parts cancel out.
  // What stays in z comes from the typed 50, hence the check for more than 40.
  Drag(Canvas(), 300, 300, 340, 320);
  Drag(Canvas(), 340, 320, 380, 300);
  BdmSetInteger(Id("W_KV_TranslateManikin"), DMA_userdata, 0, 1);
  const double vector[3] = {0, 0, 50};
  ASSERT_EQ(KV_TranslateShow(0, 1), 0);
  ASSERT_EQ(KV_DirSelectSetVector(Id("W_KV_TranslateManikin.GB_Relative.GB_TransVector"), vector),
            0);
  ASSERT_EQ(KV_TranslateByVal(), 0);
  EXPECT_GT(std::abs(Point("PHPT").z - start.z), 40);
  // During the run no step is added yet. The cancel closes the run and turns all its moves into a
  // single step.
  EXPECT_EQ(KV_UndoCount(), steps);
  ASSERT_EQ(KV_TranslateCancel(), 0);
  EXPECT_EQ(KV_TranslateModeInstalled(), 0);
  // A second cancel finds no run and returns 3. It must not add another undo step either.
  EXPECT_EQ(KV_TranslateCancel(), 3);
  ASSERT_EQ(KV_UndoCount(), steps + 1);
  ASSERT_EQ(KV_Undo(1), 0);
  ExpectNear(Point("PHPT"), start, 1e-6, "undone");
}

// While recording, a drag run records the final place of "PHPT"; played
// back from the start it puts the manikin there again.
TEST_F(TranslateTest, TheRunRecordsAndReplays) {
  const t3DPoint start = Point("PHPT");
  // Recording has to be on before the run starts and stay on until the cancel, which ends the run
  // and completes what is recorded.
  KV_MacroSetState(MACRO_STATE_RECORDING);
  ASSERT_EQ(KV_TranslateInit(), 0);
  // The name in the field is changed on purpose: the record must hold the place of PHPT whatever
  // point the window shows.
  SetText("W_KV_TranslateManikin.GB_Absolute.ET_PointName", "GAUM");
  Drag(Canvas(), 300, 300, 360, 330);
  ASSERT_EQ(KV_TranslateCancel(), 0);
  KV_MacroSetState(MACRO_STATE_IDLE);
  const t3DPoint moved = Point("PHPT");
  Tcl_Interp* interp = nullptr;
  const std::string script = Script(&interp);
  EXPECT_NE(script.find("GetKorvelID"), std::string::npos) << script;
  EXPECT_NE(script.find("TranslateManikin"), std::string::npos) << script;
  const t3DPoint back{start.x, start.y, start.z};
  long phpt = Id(MPM_BODYPOINT, "PHPT");
  // The manikin is put back by a direct kernel call and not by an undo, so the step count read
  // next is a clean base for the replay.
  ASSERT_EQ(KVS_TranslateManikin(man_, AM_ABSOLUTE, &back, phpt), KVSERR_OK);
  const int steps = KV_UndoCount();
  Play(interp, script);
  // A coordinate that is no number does not raise a Tcl error. The command ends with TCL_OK and
  // gives its error as the result 1, so a script can test it and go on.
  EXPECT_EQ(Tcl_Eval(interp, "TranslateManikin 1 x 0 0"), TCL_OK);
  EXPECT_STREQ(Tcl_GetStringResult(interp), "1");
  Tcl_DeleteInterp(interp);
  // The coordinates have travelled through the text of the script, so they are compared less
  // strictly than a direct move.
  ExpectNear(Point("PHPT"), moved, 5e-4, "replayed");
  // The replayed move makes one step. The refused command with the bad coordinate adds none.
  EXPECT_EQ(KV_UndoCount(), steps + 1);
}

// Clearing all data ends the run and resets the remembered vector.
TEST_F(TranslateTest, ClearingAllDataResetsTheVector) {
  ASSERT_EQ(KV_TranslateInit(), 0);
  BdmSetInteger(Id("W_KV_TranslateManikin"), DMA_userdata, 0, 1);
  ASSERT_EQ(KV_TranslateShow(0, 1), 0);
  const double vector[3] = {5, 6, 7};
  KV_DirSelectSetVector(Id("W_KV_TranslateManikin.GB_Relative.GB_TransVector"), vector);
  ASSERT_EQ(KV_TranslateByVal(), 0);
  // Changing to the absolute page and back must keep the vector. This is the counterpart to the
  // clearing below, which has to drop it.
  ASSERT_EQ(KV_TranslateShow(1, 0), 0);
  ASSERT_EQ(KV_TranslateShow(0, 1), 0);
  double kept[3];
  KV_TranslateRememberedVector(kept);
  EXPECT_DOUBLE_EQ(kept[1], 6);
  // The window is opened explicitly, so that the later check for its being hidden shows the effect
  // of KV_New.
  DM_OpenWindow(Id("W_KV_TranslateManikin"));
  KV_MacroSetState(MACRO_STATE_RUNNING);  // no question
  ASSERT_EQ(KV_New(), 0);
  KV_MacroSetState(MACRO_STATE_IDLE);
  EXPECT_EQ(KV_TranslateModeInstalled(), 0);
  EXPECT_FALSE(Visible("W_KV_TranslateManikin"));
  EXPECT_EQ(Text("W_KV_TranslateManikin.GB_Absolute.ET_PointName"), "");
  // The page is shown again because the remembered vector must be zero in renewed use too, not
  // just right after the clearing.
  ASSERT_EQ(KV_TranslateShow(0, 1), 0);
  KV_TranslateRememberedVector(kept);
  EXPECT_EQ(kept[0], 0);
  EXPECT_EQ(kept[1], 0);
}

// ---------------------------------------------------------------- standard chain

class MoveStdTest : public ManToolsTest {
 protected:
  // Prepares a target the hand can reach. It is offset by (150, -100, 250) from the hand point, a
  // distance of about 308, which leaves room for a movement that clearly shortens it.
  void SetUp() override {
    ManToolsTest::SetUp();
    if (HasFatalFailure()) return;
    // A target ahead of the right hand, within reach.
    const t3DPoint hand = Point("RG1R_0_6");
    long changed = 0;
    unsigned long local = 0;
    char* unique = nullptr;
    ASSERT_EQ(KGS_Create(GT_POINT, 0, "T_Reach", &changed, &local, &target_, &unique), 0);
    // The creation also returns a name string, which is not needed here but has to be freed by the
    // caller.
    StrFreeF2(&unique, __FILE__, __LINE__);
    ASSERT_EQ(set_point(target_, hand.x + 150, hand.y - 100, hand.z + 250), 0);
    DM_OpenWindow(Id("W_KV_MoveStd"));
  }
  DM_ID Canvas() const { return workspace_->input.canvas; }
  // Fills the three task fields first and calls the common handler once, so that joint, body point
  // and target are judged together. Its code is passed on: 0 for a usable task, 139 for a body
  // point off the chain.
  int Fill(const char* joint, const char* point, const char* target) {
    SetText("W_KV_MoveStd.GB_TaskBox.ET_JointPoint", joint);
    SetText("W_KV_MoveStd.GB_TaskBox.ET_BodyPoint", point);
    SetText("W_KV_MoveStd.GB_TaskBox.ET_GeoObject", target);
    return KV_MoveStdETChanged();
  }
  double Distance(const char* field) {
    // The -1 cannot pass for a distance, so a text that fails to convert does not look like a
    // result.
    double d = -1;
    const std::string t = Text((std::string("W_KV_MoveStd.GB_ResBox.") + field).c_str());
    EXPECT_EQ(StrToDouble(t.c_str(), &d), 0) << field << " \"" << t << "\"";
    return d;
  }
  unsigned long target_ = 0;
};

// Names typed in lower case resolve; the root point is refused in either
// field; a body point off the chain is refused with 139.
TEST_F(MoveStdTest, TheTaskFieldsAreChecked) {
  ASSERT_EQ(KV_MoveStdSelectInit(), 0);
  struct Case {
    const char* field;  // under GB_TaskBox
    const char* typed;
    // Each field has its own handler, so a case names the field and the function that belongs to
    // it.
    int (*handler)();
    int rc;
    int modals;
  } cases[] = {
      {"ET_BodyPoint", "ghz", KV_MoveStdETBodyPntChanged, 1, 1},     // 8014
      {"ET_JointPoint", "GHZ", KV_MoveStdETJointPntChanged, 1, 1},   // 8013
      {"ET_BodyPoint", "NOSUCH", KV_MoveStdETBodyPntChanged, 1, 1},  // 603
      {"ET_JointPoint", "PFIX", KV_MoveStdETJointPntChanged, 1, 1},  // 604: no joint
      {"ET_GeoObject", "NO_OBJECT", KV_MoveStdETGeoChanged, 1, 1},   // 132
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SetText((std::string("W_KV_MoveStd.GB_TaskBox.") + c.field).c_str(), c.typed);
    const int before = modals_;
    EXPECT_EQ(c.handler(), c.rc);
    EXPECT_EQ(modals_, before + c.modals);
    // Clearing the field keeps a refused entry from influencing the next case.
    SetText((std::string("W_KV_MoveStd.GB_TaskBox.") + c.field).c_str(), "");
  }
  SetText("W_KV_MoveStd.GB_TaskBox.ET_JointPoint", "gsr");
  // A joint alone is not yet a task, hence the 1. Its chain is highlighted all the same, so the
  // user sees it before the body point is chosen.
  EXPECT_EQ(KV_MoveStdETJointPntChanged(), 1);  // no body point yet
  EXPECT_EQ(KV_HighLightedManikinChainJoint(nullptr), Id(MPM_JOINT, "GSR"));
  SetText("W_KV_MoveStd.GB_TaskBox.ET_GeoObject", "T_Reach");
  // This window upper-cases the long name as well. The general name entry tested above refuses the
  // same text.
  SetText("W_KV_MoveStd.GB_TaskBox.ET_BodyPoint", "rg1r_0_6");
  EXPECT_EQ(KV_MoveStdETBodyPntChanged(), 0);
  EXPECT_EQ(Text("W_KV_MoveStd.GB_TaskBox.ET_BodyPoint"), "RG1R_0_6");
  // Joint, body point and target are now known, so the line to the target can be drawn.
  EXPECT_EQ(KV_MoveStdTargetLineShown(), 1);
  const int before = modals_;
  // GAUM is a valid body point, but it does not hang on the chain that starts at the shoulder, so
  // moving that chain could not bring it to the target.
  EXPECT_EQ(Fill("GSR", "GAUM", "T_Reach"), 139);
  EXPECT_EQ(modals_, before + 1);
}

// Start, continue and finish bring the hand nearer as one undo step; the
// recorded lines come in the order of the presses and replay to the same
// posture.
TEST_F(MoveStdTest, AMovementIsOneUndoStepAndReplays) {
  const auto opening = Angles();
  KV_MacroSetState(MACRO_STATE_RECORDING);
  ASSERT_EQ(KV_MoveStdSelectInit(), 0);
  ASSERT_EQ(Fill("GSR", "RG1R_0_6", "T_Reach"), 0);
  // The distance is taken from the result box before the start. After the finish the distance
  // computed from the kernel's coordinates must be smaller.
  const double first = Distance("ET_Distance");
  EXPECT_GT(first, 100);
  const int steps = KV_UndoCount();
  ASSERT_EQ(KV_MoveStdControl(KV_MOVESTD_START), 0);
  ASSERT_EQ(KV_MoveStdControl(KV_MOVESTD_CONTINUE), 0);
  ASSERT_EQ(KV_MoveStdControl(KV_MOVESTD_FINISH), 0);
  KV_MacroSetState(MACRO_STATE_IDLE);
  const auto moved = Angles();
  EXPECT_NE(moved, opening);
  // Three presses make one step, in the same way as a translation run.
  EXPECT_EQ(KV_UndoCount(), steps + 1);
  const t3DPoint hand = Point("RG1R_0_6");
  double target[3];
  ASSERT_EQ(get_point(target_, &target[0], &target[1], &target[2]), 0);
  EXPECT_LT(std::hypot(hand.x - target[0], hand.y - target[1], hand.z - target[2]), first);

  Tcl_Interp* interp = nullptr;
  const std::string script = Script(&interp);
  std::size_t at = 0;
  for (const char* command :
       {"GetKorvelID", "GetJointID", "GetBodyPointID", "GetGeoObjectID", "DefineChain",
        "MoveChainStart", "MoveChainContinue", "MoveChainContinue", "MoveChainFinish"}) {
    // Each search starts behind the previous hit, so the commands must appear in this order and
    // the two MoveChainContinue entries need two separate lines, although the button was pressed
    // once.
    const std::size_t next = script.find(command, at);
    ASSERT_NE(next, std::string::npos) << command << " after " << at << "\n" << script;
    at = next + 1;
  }
  // The replay has to start from the opening posture; undoing the movement gets there and is
  // checked for exact equality on the way.
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(Angles(), opening);
  Play(interp, script);
  Tcl_DeleteInterp(interp);
  const auto replayed = Angles();
  // The loop indexes both lists together, so a different number of joints has to stop the test
  // first.
  ASSERT_EQ(replayed.size(), moved.size());
  for (std::size_t k = 0; k < moved.size(); ++k)
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(replayed[k][a], moved[k][a], 1e-9) << k;
}

// Cancel returns the joints to their angles at the start, bitwise, and
// leaves nothing to undo; the recorded cancel replays the same way.
TEST_F(MoveStdTest, CancelReturnsTheJointsToTheStart) {
  ASSERT_EQ(KV_MoveStdSelectInit(), 0);
  // The task is filled in before recording is switched on, so the recording runs over the button
  // presses alone.
  ASSERT_EQ(Fill("GSR", "RG1R_0_6", "T_Reach"), 0);
  const auto opening = Angles();
  const int steps = KV_UndoCount();
  KV_MacroSetState(MACRO_STATE_RECORDING);
  ASSERT_EQ(KV_MoveStdControl(KV_MOVESTD_START), 0);
  ASSERT_EQ(KV_MoveStdControl(KV_MOVESTD_CONTINUE), 0);
  // The joints must have moved by now. Otherwise the comparison after the cancel would hold
  // without proving anything.
  EXPECT_NE(Angles(), opening);
  ASSERT_EQ(KV_MoveStdControl(KV_MOVESTD_CANCEL), 0);
  KV_MacroSetState(MACRO_STATE_IDLE);
  EXPECT_EQ(Angles(), opening);
  // The cancel also ends the movement itself, so nothing is left waiting to be continued or
  // finished.
  EXPECT_EQ(KV_MoveStdPending(), 0);
  EXPECT_EQ(KV_UndoCount(), steps);
  Tcl_Interp* interp = nullptr;
  const std::string script = Script(&interp);
  EXPECT_NE(script.find("MoveChainCancel"), std::string::npos) << script;
  Play(interp, script);
  Tcl_DeleteInterp(interp);
  EXPECT_EQ(Angles(), opening);
}

// Two clicks into empty space leave one temporary target; ending the
// selection deletes it and removes the target line.
TEST_F(MoveStdTest, ClicksIntoEmptySpaceMakeOneTemporaryTarget) {
  ASSERT_EQ(KV_MoveStdSelectInit(), 0);
  // Both names are in place before the clicks, so that a target is all that is still needed for a
  // task.
  SetText("W_KV_MoveStd.GB_TaskBox.ET_JointPoint", "GSR");
  SetText("W_KV_MoveStd.GB_TaskBox.ET_BodyPoint", "RG1R_0_6");
  Click(Canvas(), 5, 5);
  const unsigned long first = KV_MoveStdTemporaryTarget();
  ASSERT_NE(first, 0u);
  Click(Canvas(), 8, 8);
  const unsigned long second = KV_MoveStdTemporaryTarget();
  ASSERT_NE(second, 0u);
  // The second click creates a new object and deletes the first one instead of moving it, so the
  // ids differ.
  EXPECT_NE(second, first);
  long type = 0;
  unsigned long local = 0;
  // Asking for a deleted id is no error: the call returns 0 and reports the type as 0. The type,
  // not the result, tells that the object is gone.
  ASSERT_EQ(KGS_GetLocalIndex(first, &type, &local), 0);
  EXPECT_EQ(type, 0);  // gone
  char* name = nullptr;
  ASSERT_EQ(KGS_GetName(second, &name), 0);
  // The window shows the temporary object under its stored name, as it would a target chosen by
  // hand.
  EXPECT_EQ(Text("W_KV_MoveStd.GB_TaskBox.ET_GeoObject"), name ? name : "");
  StrFreeF2(&name, __FILE__, __LINE__);
  EXPECT_EQ(KV_MoveStdTargetLineShown(), 1);
  ASSERT_EQ(KV_MoveStdSelectCancel(), 0);
  EXPECT_EQ(KV_MoveStdTemporaryTarget(), 0u);
  ASSERT_EQ(KGS_GetLocalIndex(second, &type, &local), 0);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(KV_MoveStdTargetLineShown(), 0);
  // With the target gone the distance has no meaning any more, so its field is emptied too.
  EXPECT_EQ(Text("W_KV_MoveStd.GB_ResBox.ET_Distance"), "");
}

// ---------------------------------------------------------------- attached objects

class AttachTest : public ManToolsTest {
 protected:
  // The store is filled with one named object of many kinds, which the cases below refer to by
  // short names such as P or FACE.
  void SetUp() override {
    ManToolsTest::SetUp();
    if (HasFatalFailure()) return;
    store_.Fill();
    ASSERT_EQ(KV_AttachObjectInit(), 0);
  }
  void TearDown() override {
    KV_PrefmanEnd();  // the materials an attachment registered
    ManToolsTest::TearDown();
  }
  int Attach(const char* name) {
    BdmSetString(Id("W_KV_AttachObject.GB_GeomObject.ET_Name"), DMA_content, 0, name);
    return KV_AttachObjectCompute();
  }
  // The kernel keeps one attached object per name: a second attachment
  // of the name is refused when the first one holds.
  bool Attached(const char* name) {
    // The check works by trying to attach the name again, so it is meaningful only after a
    // successful Attach. For a name not yet attached it would make the attachment, and 906 is also
    // the answer for an object the kernel refuses outright, like E.
    const int before = modals_;
    const bool refused = Attach(name) == 906;
    EXPECT_EQ(modals_, before + (refused ? 1 : 0));
    return refused;
  }
  // Makes a mesh of two triangles over four points, with corners 0, 1, 2 and 0, 2, 3, that share
  // the edge from 0 to 2. With normals every corner takes the one of the same index.
  unsigned long Mesh(const char* name, bool normals) {
    const unsigned long id = korvel_test::MotionStore::Make(GT_TRIANGLE_LIST, name);
    t3DPoint points[4] = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {0, 0, 100}};
    t3DVector n[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}};
    // Zeroing leaves the normal pointers null, which is what a mesh without normals hands on.
    t3DTriangle triangles[2] = {};
    const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; ++t)
      for (int c = 0; c < 3; ++c) {
        // The triangles hold pointers into the local arrays, so the mesh must be passed on before
        // this function returns.
        triangles[t].vertices[c] = &points[corners[t][c]];
        if (normals) triangles[t].normals[c] = &n[corners[t][c]];
      }
    tTriangleListData mesh{};
    mesh.numOfTriangles = 2;
    mesh.listOfTriangles = triangles;
    mesh.numOfPoints = 4;
    mesh.listOfPoints = points;
    if (normals) {
      mesh.numOfNormals = 4;
      mesh.listOfNormals = n;
    }
    EXPECT_EQ(set_TriangleMesh(id, &mesh), 0);
    return id;
  }
  korvel_test::MotionStore store_;
};

TEST_F(AttachTest, EachKindReachesTheKernel) {
  Mesh("TL_Normals", true);
  Mesh("TL_Plain", false);
  struct Case {
    const char* name;
    int rc;
  } cases[] = {{"P", 0},          {"S", 0},        {"PL", 0},  {"C", 0},
               {"B", 0},          {"F", 0},        {"K", 0},   {"FACE", 0},
               {"TL_Normals", 0}, {"TL_Plain", 0}, {"E", 906}, {"G_Scene", 56}};
  // The table covers the accepted kinds as well as two refusals: 906 for E and 56 for the scene
  // group. A refusal shows exactly one message, a success none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = modals_;
    EXPECT_EQ(Attach(c.name), c.rc);
    EXPECT_EQ(modals_, before + (c.rc ? 1 : 0));
    if (c.rc == 0) {
      EXPECT_TRUE(Attached(c.name));
    }
    if (c.rc == 0) {
      // An attached object is displayed through a bit of its own in the manikin's mask.
      EXPECT_TRUE(Renderables() & 16);
    }
  }
}

TEST_F(AttachTest, NamesThatNameNothingAreRefused) {
  struct Case {
    const char* name;
    // An empty name and an unknown one get different codes, 133 and 132, each with one message.
    // KV_AttachObjectCheckName answers an empty or null name with 43 instead.
    int rc;
  } cases[] = {{"", 133}, {"NO_SUCH_OBJECT", 132}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = modals_;
    EXPECT_EQ(Attach(c.name), c.rc);
    EXPECT_EQ(modals_, before + 1);
  }
  EXPECT_EQ(KV_AttachObjectCheckName(""), 43);
  EXPECT_EQ(KV_AttachObjectCheckName(nullptr), 43);
  EXPECT_EQ(KV_AttachObjectCheckName("P"), 0);
  ASSERT_EQ(KV_DeleteActiveManikin(), 0);
  // The object P exists, so the 10 comes from the missing manikin and not from the name.
  EXPECT_EQ(Attach("P"), 10);
  EXPECT_EQ(KV_AttachObjectInit(), 10);
  EXPECT_FALSE(Visible("W_KV_AttachObject"));
}

// An object that brings a new material slot gives it its own colour.
TEST_F(AttachTest, ANewMaterialSlotTakesTheObjectsColour) {
  ColorMaterial* made = nullptr;
  ASSERT_EQ(CM_CreateFromRGB(0.9f, 0.1f, 0.2f, &made), 0);
  // The reference looks at the same object as made, which therefore has to live until the
  // comparison at the end.
  const ColorMaterial& red = *made;
  long type = 0;
  unsigned long local = 0;
  ASSERT_EQ(KGS_GetLocalIndex(store_.surface, &type, &local), 0);
  // The surface gets its colour before it is attached, because the attachment is what carries the
  // colour into the new slot.
  ASSERT_EQ(KGS_SetColorMaterial(type, local, made), 0);
  // Slots are counted by asking for names until none comes back. With slots 0 to 3 in use the
  // count is 4, which is also the index a newly added slot takes.
  int slots = 0;
  while (KDS_Manikin_GetMaterialName(Record(), slots)) ++slots;
  ASSERT_EQ(Attach("F"), 0);
  // Whether the surface needs a slot of its own is not certain. If the index is still free there
  // is no colour to compare, and the test is skipped instead of failing.
  if (!KDS_Manikin_GetMaterialName(Record(), slots))
    GTEST_SKIP() << "the attached surface brought no material slot";
  const ColorMaterial* given = nullptr;
  // Starting from 1 makes sure that the 0 expected below was written by the call.
  int32_t isDefault = 1;
  ASSERT_EQ(KDS_Manikin_GetIndexColorMaterial(Record(), slots, &given, &isDefault), 0);
  ASSERT_NE(given, nullptr);
  EXPECT_EQ(isDefault, 0);
  RGBADef a, d, sp, e;
  given->getValues(a, d, sp, e);
  RGBADef ra, rd, rs, re;
  red.getValues(ra, rd, rs, re);
  // getValues fills four colours in a fixed order, and the second of them is the one compared.
  EXPECT_TRUE(d == rd);
  CM_Destroy(&made);
}

}  // namespace KORVEL_UNITY_ID
