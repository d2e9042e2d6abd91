// The belt analysis on the standard Man: the polyline is the kernel's
// route point by point, in a group BELT01, BELT02 ...; contact points by the
// route's kind; the fields' names reduced and upper-cased, a field naming
// no point refused; picks alternate between the fields; the recorded lines
// replay to the same belt.
#include "app/analysis/beltana.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tcl.h>

#include "app/core/appcntxt.h"
#include "app/shell/macrocmd.h"
#include "app/shell/macrorec.h"
#include "app/tests/geoenv_fixture.h"
#include "app/toolkit/select.h"
#include "geom/groupobjects.h"
#include "ngkernel/flat_interface/kvs_func_belt.h"

namespace beltana_test {

// Runs the belt analysis through direct calls and through its dialog, and checks the outcome by
// reading the store back. Each belt drawn leaves a BELTnn group behind: Belts finds the groups by
// name, Members lists what one holds, and TypesOf turns the members into object types. The tests
// that read a polyline take member 0 of the group, so the polyline has to stay the first member.
// The two fixed end points are shared, and TearDown ends a running pick and drops a recording so
// that neither reaches the next test.
class BeltTest : public GeoEnvTest {
 protected:
  void TearDown() override {
    KV_CancelCollectBeltEnds();
    KV_MacroRecordDiscard();
    GeoEnvTest::TearDown();
  }
  DM_ID F(const char* name) { return Id((std::string("W_KV_BeltAnalysis.") + name).c_str()); }
  std::string Text(const char* name) { return BdmGetStringEx(F(name), DMA_content, 0, 0); }
  static std::vector<std::string> Members(const char* group) {
    std::vector<std::string> out;
    const unsigned long id = IdOf(group);
    // Zeroed because the fetch is skipped for an unknown group; the release below then gets an
    // empty list and the result is an empty vector.
    tIDList ids{};
    if (id && KGSU_GetObjectsOfGroup(id, -1L, &ids) == 0)
      for (int k = 0; k < ids.count; ++k)
        out.push_back(NameOf(static_cast<unsigned long>(ids.ids[k])));
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&ids), 30009);
    return out;
  }
  // The belt groups in the store, by number (the counter is the process's).
  static std::vector<std::string> Belts() {
    std::vector<std::string> out;
    // Probing by name tolerates gaps and returns ascending numbers, so back() is the newest belt.
    // Numbers from 100 upwards are not looked for.
    for (int k = 1; k < 100; ++k) {
      char name[16];
      std::snprintf(name, sizeof name, "BELT%02d", k);
      if (IdOf(name)) out.push_back(name);
    }
    return out;
  }
  static std::vector<long> TypesOf(const std::vector<std::string>& names) {
    std::vector<long> out;
    for (const std::string& n : names) out.push_back(TypeOf(IdOf(n)));
    return out;
  }
  const t3DPoint lock_{-50, -260, 880}, target_{-150, 230, 1500};
};

TEST_F(BeltTest, ThePolylineIsTheKernelsRouteAndBeltsAreNumbered) {
  tSeatbelt expected{};
  ASSERT_EQ(KVS_CalcBeltRoutingForMan(man_, &lock_, &target_, &expected), KVSERR_OK);
  ASSERT_GE(expected.count, 2);
  const int undo = KV_UndoCount();
  ASSERT_EQ(KV_DefineBelt(man_, &lock_, &target_), 0);
  // The polyline, its points and the group form one undo entry; the single KV_Undo(1) at the end
  // depends on that.
  EXPECT_EQ(KV_UndoCount(), undo + 1);
  ASSERT_EQ(Belts().size(), 1u);
  const std::string first = Belts()[0];
  const std::vector<std::string> members = Members(first.c_str());
  ASSERT_FALSE(members.empty());
  ScopedGeoObject line;
  ASSERT_EQ(KGS_GetData(GT_POLYLINE, IdOf(members[0]), &line.r), 0);
  // Equal counts are asserted, not just expected, because the loop indexes both point arrays up to
  // expected.count.
  ASSERT_EQ(line.r.data.polyline.numOfPoints, expected.count);
  for (long k = 0; k < expected.count; ++k) {
    EXPECT_NEAR(line.r.data.polyline.points[k].x, expected.points[k].x, 1e-9) << k;
    EXPECT_NEAR(line.r.data.polyline.points[k].y, expected.points[k].y, 1e-9) << k;
    EXPECT_NEAR(line.r.data.polyline.points[k].z, expected.points[k].z, 1e-9) << k;
  }
  EXPECT_EQ(Text("ET_BeltLength"), [&] {
    char t[40];
    StrFromDoubleDP(t, sizeof t, expected.length, 1);
    return std::string(t);
  }());
  // The route's points belong to this test, and they are freed only after the last comparison that
  // reads expected.
  MemFreeF2(reinterpret_cast<void**>(&expected.points), __FILE__, __LINE__);
  ASSERT_EQ(KV_DefineBelt(man_, &lock_, &target_), 0);
  ASSERT_EQ(Belts().size(), 2u);
  const std::string second = Belts()[1];
  // Skipping the four letters of "BELT" leaves the number, so "BELT07" gives 7. Only the
  // difference of 1 is checked, since the first number depends on the belts drawn earlier in the
  // process.
  EXPECT_EQ(std::stoi(second.substr(4)), std::stoi(first.substr(4)) + 1);
  EXPECT_EQ(Members(second.c_str()).size(), members.size());
  // Undo takes the second belt with its group away.
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(Belts(), std::vector<std::string>{first});
}

TEST_F(BeltTest, ContactPointsFollowTheRoutesKind) {
  t3DPoint route[3] = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
  const struct {
    long state;
    std::vector<long> types;
  } cases[] = {{ST_NONE, {GT_POLYLINE}},
               {ST_IDENTICAL, {GT_POLYLINE, GT_POINT}},
               {ST_DIFFERENT, {GT_POLYLINE, GT_POINT, GT_POINT}}};
  std::size_t n = 0;
  for (const auto& c : cases) {
    // The belt borrows the local route array, so nothing is freed here. The two contact points
    // differ in each case, x = 10 and x = 12, so whether 0, 1 or 2 points are drawn follows from
    // the state alone.
    const tSeatbelt belt{c.state, 3, route, {10, 0, 0}, {12, 0, 0}, 20.0};
    ASSERT_EQ(KV_DrawBelt(&belt), 0);
    // Belts of earlier passes stay in the store, so the count runs 1, 2, 3.
    ASSERT_EQ(Belts().size(), ++n);
    EXPECT_EQ(TypesOf(Members(Belts().back().c_str())), c.types) << c.state;
  }
  const tSeatbelt empty{ST_NONE, 0, nullptr, {}, {}, 0.0};
  EXPECT_EQ(KV_DrawBelt(&empty), 2);
  EXPECT_EQ(KV_DrawBelt(nullptr), 3);
}

TEST_F(BeltTest, FieldsAreReducedAndMustNamePoints) {
  PressBox(1);
  MakePoint("P1", 10);
  // The lock names a real point once blanks and case are dealt with, so the refusal can come only
  // from the target, which names a segment. The reduced name is written back even though no belt
  // is computed.
  BdmSetString(F("ET_BeltLock"), DMA_content, 0, "  p1 ");
  BdmSetString(F("ET_BeltTarget"), DMA_content, 0, NameOf(segment_).c_str());
  EXPECT_EQ(KV_ComputeBelt(), 1);
  EXPECT_EQ(Text("ET_BeltLock"), "P1");
  EXPECT_TRUE(BdmGetBoolean(F("ET_BeltTarget"), DMA_focus, 0));
  ASSERT_FALSE(shown_.lines.empty());
  EXPECT_EQ(shown_.lines[0], KV_GetStringFromISA("TX_KV_ERR_31"));
  EXPECT_TRUE(Belts().empty());
}

TEST_F(BeltTest, PicksAlternateBetweenLockAndTarget) {
  ASSERT_EQ(KV_InitSelectBelt(), 0);
  EXPECT_FALSE(BdmGetBoolean(F("PB_Pick"), DMA_sensitive, 0));
  tAppCntxt* c = nullptr;
  KV_AppCntxtGet(&c);
  // The mode's work callback is taken from the context and called directly, which stands in for
  // picks in the graphics window.
  auto* s = c ? static_cast<tSelectState*>(c->modeData) : nullptr;
  ASSERT_TRUE(s && s->work);
  const unsigned long ids[3] = {point_, groupPoint_, point_};
  const char* fields[3] = {"ET_BeltLock", "ET_BeltTarget", "ET_BeltLock"};
  for (int k = 0; k < 3; ++k) {
    KDS_InputElem e{};
    e.kind = KDS_INPUT_ENVIRON;
    e.payload.environ.storeId = static_cast<int32_t>(ids[k]);
    KDS_InputList list{1, &e};
    // The third pick returns to the lock field with the same point as the first. Emptying the
    // field shows that this pick wrote the name, not the first one.
    if (k == 2) BdmSetString(F("ET_BeltLock"), DMA_content, 0, "");
    ASSERT_EQ(s->work(&list), 0);
    EXPECT_EQ(Text(fields[k]), NameOf(ids[k])) << k;
  }
  EXPECT_EQ(s->work(nullptr), 3);
  ASSERT_EQ(KV_CancelCollectBeltEnds(), 0);
  EXPECT_TRUE(BdmGetBoolean(F("PB_Pick"), DMA_sensitive, 0));
}

TEST_F(BeltTest, TheRecordedLinesReplayTheSameBelt) {
  ASSERT_EQ(KV_MacroControlRecording(0), 0);
  ASSERT_EQ(KV_DefineBelt(man_, &lock_, &target_), 0);
  // The text is copied before recording stops, so the replay does not rely on the recorder's
  // buffer. The null check is needed because a std::string must not be built from a null pointer.
  const std::string script = KV_MacroRecordPending() ? KV_MacroRecordPending() : "";
  KV_MacroControlRecording(3);
  EXPECT_NE(script.find("GetKorvelID"), std::string::npos) << script;
  EXPECT_NE(script.find("ComputeBelt"), std::string::npos) << script;
  // A new interpreter holding just the built-ins shows that the script needs no state from the
  // recording session.
  Tcl_Interp* interp = Tcl_CreateInterp();
  ASSERT_EQ(KV_MacroInstallBuiltins(interp), 0);
  EXPECT_EQ(Tcl_Eval(interp, script.c_str()), TCL_OK) << Tcl_GetStringResult(interp);
  EXPECT_EQ(std::string(Tcl_GetStringResult(interp)), "0");
  Tcl_DeleteInterp(interp);
  // The recorded call drew one belt and the replay added another, so index 0 is the original and
  // index 1 the replayed one.
  ASSERT_EQ(Belts().size(), 2u);
  ScopedGeoObject a, b;
  ASSERT_EQ(KGS_GetData(GT_POLYLINE, IdOf(Members(Belts()[0].c_str())[0]), &a.r), 0);
  ASSERT_EQ(KGS_GetData(GT_POLYLINE, IdOf(Members(Belts()[1].c_str())[0]), &b.r), 0);
  ASSERT_EQ(a.r.data.polyline.numOfPoints, b.r.data.polyline.numOfPoints);
  for (int k = 0; k < a.r.data.polyline.numOfPoints; ++k)
    EXPECT_NEAR(a.r.data.polyline.points[k].y, b.r.data.polyline.points[k].y, 1e-3) << k;
}

}  // namespace beltana_test
