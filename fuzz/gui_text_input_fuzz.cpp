// Feeds arbitrary texts into the GUI's text entries and runs their readers:
// the coordinate fields (KV_GetPointFromETs), the point entry in both styles
// (KV_PointSelectETModified, KV_PointSelectGetPoint) and the direction
// entry in both styles (KV_DirSelectETModified, KV_DirSelectGetVector,
// KV_DirSelectInvert), the component fields of the colour and material
// window (ColorMaterialGui::editTextModified) and the number readers of the
// dialog wrapper (BaseGui::getIntValue, BaseGui::getDoubleValue), and the
// value cells of the parametrical posture's two tables
// (KV_PPTableFieldModified, then the parameter sets read from the tables)
// with its torso angle reader (KV_PPReadTorsoAngle), and the cells of the
// angle analysis (columns 1 to 4) and the distance analysis (columns 1 to
// 3), the name fields of the manikin tools (the translation's body point,
// the standard chain's joint, body point and target, an element name entry,
// the name of an object to attach) on a manikin of the kernel, and the torso
// posture's typed fields (the lumbar curvature and torso angle fields, the
// torso target, the clutch pedal's values), and the geometry windows' typed
// entries (the label's three offsets and its object name, the individual
// name window's object name, the names window's old name, a name typed into
// the selection information table, and from a second byte of 0xC0 on the
// slice distance and plane name of the motion silhouette, the names
// picked for the collision check, the collision detection and the
// intersection, the movie settings' magnification, duration and file
// name, and the in-between animation's frames and name cells, time
// settings and frame-number entry; from 0xF0 on the cells of the trajectory
// editor's support point table (time, point, tangent and the three axes,
// then the row's direction consistency); from 0xB8 to 0xBF the animation
// simulator's restriction and set cells; from 0xB0 to 0xB7 the manikin's
// points and joints: a skin point's name typed into column 1 of the skin
// points table or its individual name into column 2, the fixation
// coordinates, the joint name of the symmetry window and the multi track
// chain's two tolerance fields, after which the kernel's skin points and
// posture must be consistent; from 0xCC to 0xCF a point name of the
// trajectories from a motion and a key-frame row's name, factor and
// parameter in the motion phase editor; from 0xE8 to 0xEF the visual field's limits
// posture must be consistent; from 0xD0 to 0xD7 the autonomous manikin's
// start time, speed factor and topology numbers, factors and sizes; from
// 0xE8 to 0xEF the visual field's limits
// and acuity, the force analysis's fields and the contour plot's
// distance).  The first byte chooses the entry
// (modulo the number of entries below 0xD8, a torso posture field from 0xD8
// to 0xDF, a manikin tool's name from 0xE0 to 0xE6, the geometry windows at
// 0xE7 with the second byte choosing among them (from 0xF0 a support point
// cell, its column and row), an analysis cell from 0xE8
// to 0xEF, a parametrical posture cell from 0xF0 on), the rest is the
// text: up to three fields separated by new lines for the three-field
// styles, the whole text for the one-field style.  Every reader answers with
// a code it documents (or a GuiError) and stores nothing that is not a
// finite number.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "korvel_source_dir.h"

#include "app/analysis/angleana.h"
#include "app/analysis/clutchpedal.h"
#include "app/analysis/contourplot.h"
#include "app/analysis/distana.h"
#include "app/analysis/fixation.h"
#include "app/analysis/forceana.h"
#include "app/analysis/lumbarcur.h"
#include "app/analysis/makesym.h"
#include "app/analysis/multitrackchain.h"
#include "app/analysis/skinpts.h"
#include "app/analysis/visfield.h"
#include "app/autonomy/autonomfunc.h"
#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/core/macroplay.h"
#include "app/geometry/attachobj.h"
#include "app/geometry/colcheck.h"
#include "app/geometry/coldetect.h"
#include "app/geometry/geolabel.h"
#include "app/geometry/geonames.h"
#include "app/geometry/interobj.h"
#include "app/geometry/mannamesel.h"
#include "app/geometry/motionsil.h"
#include "app/geometry/movestd.h"
#include "app/geometry/selinfo.h"
#include "app/geometry/topoindname.h"
#include "app/geometry/translateman.h"
#include "app/motion/animsim.h"
#include "app/motion/genmovie.h"
#include "app/motion/inbetween.h"
#include "app/motion/motionphaseeditor.h"
#include "app/motion/motionphaseeditor_window.h"
#include "app/motion/traject.h"
#include "app/motion/trajectsfrommotion.h"
#include "app/posture/parametricalposture.h"
#include "app/toolkit/BaseGui.h"
#include "app/toolkit/ColorMaterialGui.h"
#include "app/toolkit/coordentry.h"
#include "app/toolkit/kvcolmat.h"
#include "app/toolkit/kvdirselect.h"
#include "app/toolkit/kvpointselect.h"
#include "app/toolkit/playclock.h"
#include "app/toolkit/selectutil.h"
#include "base/ColorMaterial.h"
#include "base/cm_interface.h"
#include "base/memory.h"
#include "base/str.h"
#include "fuzz/fuzz_floor.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "misc/motion/inbetween.h"
#include "misc/tools/kv_utils.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"

namespace {

struct Entries {
  DM_ID point = 0, pointSingle = 0, dir = 0, dirSingle = 0;
  DM_ID colourFields[7] = {};  // the three colour and four surface components
};

int g_errors = 0;
bool g_badValue = false;
void Check(const double* v) {
  if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) g_badValue = true;
}
void Point(const double* p, void*) { Check(p); }
void Direction(const double* v, void*) { Check(v); }
void Error(int number, void*) {
  if (number != 43 && number != 199 && number != 200 && number != 201) std::abort();
  ++g_errors;
}

// The program's dialog once, with one entry of each kind made from its
// models below the main window.
const Entries* SetUp() {
  static Entries entries;
  static bool ready = [] {
    if (!DM_Initialize(nullptr, nullptr, 0)) return false;
    const std::string path = std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog/korvel.dlg";
    const DM_ID dialog = DM_LoadDialog(path.c_str(), 0);
    if (!dialog) return false;
    const DM_ID parent = DM_DialogPathToID(dialog, 0, "W_KV_GeoParentSel");
    auto make = [&](const char* model) {
      const DM_ID m = DM_DialogPathToID(dialog, 0, model);
      return m ? DM_CreateObject(m, parent, 0) : 0;
    };
    entries.point = make("M_PointSelect");
    entries.pointSingle = make("M_PointSelectCoords");
    entries.dir = make("M_DirSelect");
    entries.dirSingle = make("M_DirSelectCoords");
    if (!entries.point || !entries.pointSingle || !entries.dir || !entries.dirSingle) return false;
    // The colour window, opened on a grey for a button of the manikin
    // preferences.
    for (int k = 0; k < 7; ++k) {
      const std::string field = std::string("W_KV_ColorMaterial.") +
                                (k < 3 ? "GB_ColorMode.ET_Component" : "GB_Surface.ET_Component") +
                                std::to_string(k < 3 ? k + 1 : k - 2);
      entries.colourFields[k] = DM_DialogPathToID(dialog, 0, field.c_str());
      if (!entries.colourFields[k]) return false;
    }
    const DM_ID caller =
        DM_DialogPathToID(dialog, 0, "W_KV_PreferencesManikin.GB_OptionsWire.PB_SkeletonColor");
    BdmSetBoolean(DM_DialogPathToID(dialog, 0, "W_KV_PreferencesManikin"), DMA_visible, 0, 1);
    static ColorMaterial* grey = nullptr;
    if (!caller || CM_CreateFromRGB(0.5f, 0.5f, 0.5f, &grey) != 0 ||
        KV_ColMat_Init(grey, caller, nullptr, nullptr) != 0)
      return false;
    // The parametrical posture's tables, filled without a manikin (its
    // module finds them through the program's dialog).
    if (KV_InitEventHandling() != 0) return false;
    KV_PPResetState();
    KV_PPFillPointTable(-1, true, true);
    KV_PPFillElementTable(-1, true, true);
    // The manikin tools' fields act on the kernel's active manikin.
    long manikin = 0;
    tManDefinition definition{GENDER_MAN, MODEL_M0597};
    tManCreationParams typology{};
    typology.mode = MDT_TYPOLOGY;
    typology.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
    typology.typologyCorpulence = TC_MEDIUM_WAIST;
    typology.typologyProportion = TP_MEDIUM_TORSO;
    typology.ageGroup = AGE_ALL;
    typology.nation = NATION_USA;
    typology.accelerationYear = 2012;
    if (KVS_Init() != KVSERR_OK || KGS_Init() != 0 ||
        KVS_CreateManikin("Fuzz", &definition, &typology, &manikin) != KVSERR_OK ||
        KVS_SetActiveManikin(manikin) != KVSERR_OK ||
        KV_ManikinNameSelectInit(DM_DialogPathToID(dialog, 0, "W_KV_AttachObject.GB_GeomObject"),
                                 nullptr, nullptr, 0, 11775) != 0)
      return false;
    // A store point the geometry windows' names may find, with the label
    // window open.
    unsigned long local = 0, point = 0;
    long changed = 0;
    char* made = nullptr;
    if (KGS_Create(GT_POINT, 0, "FUZZ_POINT", &changed, &local, &point, &made) != 0 ||
        set_point(point, 1, 2, 3) != 0)
      return false;
    StrFreeF2(&made, __FILE__, __LINE__);
    BdmSetBoolean(DM_DialogPathToID(dialog, 0, "W_KV_GeometryLabel"), DMA_visible, 0, 1);
    return KV_PointSelectInit(entries.point, Point, Point, Error, nullptr, nullptr, 0) == 0 &&
           KV_PointSelectInit(entries.pointSingle, Point, Point, Error, nullptr, nullptr, 0) == 0 &&
           KV_DirSelectInit(entries.dir, 1, Direction, Error, nullptr, nullptr) == 0 &&
           KV_DirSelectInit(entries.dirSingle, 0, Direction, Error, nullptr, nullptr) == 0;
  }();
  return ready ? &entries : nullptr;
}

void Fill(DM_ID entry, const char* const fields[3], const std::string& text) {
  std::size_t at = 0;
  for (int k = 0; k < 3; ++k) {
    std::string part;
    if (at <= text.size()) {
      const std::size_t end = text.find('\n', at);
      part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
      at = end == std::string::npos ? text.size() + 1 : end + 1;
    }
    BdmSetString(DM_PathToID(entry, fields[k]), DMA_content, 0, part.c_str());
  }
}

const char* const kPointFields[3] = {"ET_x", "ET_y", "ET_z"};
const char* const kDirFields[3] = {"GB_SepCoords.ET_u", "GB_SepCoords.ET_v", "GB_SepCoords.ET_w"};

}  // namespace

// A text typed into a cell of the support point table (two support points
// and the empty row), the cell's edit and the row's direction consistency:
// documented codes only, and every time and axis cell afterwards empty or a
// finite number or vector.
void SupportPointCell(uint8_t selector, const std::string& typed) {
  const DM_ID table = KV_FindObject("W_KV_TrajectoryEditor.GB_GroupSuppPts.TF_PointsOfSupport");
  if (!table) std::abort();
  BdmSetInteger(table, DMA_rowcount, 0, 4);
  static const char* const kRows[2][6] = {{"0.000", "P1", "", "1, 0, 0", "", ""},
                                          {"1.000", "P2", "", "", "0, 1, 0", "0, 0, 1"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 6; ++c)
      BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(r + 2), static_cast<DM_UInt>(c + 1),
                      r < 2 ? kRows[r][c] : "");
  const int column = (selector - 0xF0) % 6 + 1, row = (selector - 0xF0) / 6 % 3 + 2;
  const char* before =
      BdmGetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(column));
  const std::string previous = before ? before : "";
  BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(column),
                  typed.c_str());
  const int rc = KV_SupportPointsModified(row, column, previous.c_str());
  if (rc != 0 && rc != 1 && rc != 87 && rc != 303) std::abort();
  const int rows = BdmGetInteger(table, DMA_rowcount, 0);
  for (int r = 2; r < rows; ++r) {
    const int check = KV_CheckDirectionConsistency(r, 4 + (selector % 3));
    if (check != 0 && check != 303) std::abort();
  }
  for (int r = 2; r <= rows; ++r) {
    const char* t = BdmGetStringIdx(table, DMA_content, static_cast<DM_UInt>(r), 1);
    if (t && *t && r != row) {
      char* end = nullptr;
      const double value = std::strtod(t, &end);
      if (!std::isfinite(value)) std::abort();
    }
    for (int c = 4; c <= 6; ++c) {
      const char* a =
          BdmGetStringIdx(table, DMA_content, static_cast<DM_UInt>(r), static_cast<DM_UInt>(c));
      if (!a || !*a) continue;
      t3DVector v{};
      // A written axis is a unit vector of finite components.
      if (StringToVector(a, &v) == 0 &&
          (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)))
        std::abort();
    }
  }
}

// A typed entry of the autonomous manikin's windows: the start time, the
// speed factor, and the topology edit window's numbers, offset factors and
// step size.  Afterwards each holds a valid value or its fallback: a start
// time that reads back as its own milliseconds, a speed within the scroll
// bar's range that agrees with it, an entry cleared or holding a positive
// number (a whole one for the numbers).
void AutonomEntry(uint8_t selector, const std::string& typed) {
  static const char* const kPaths[8] = {
      "W_AutonomEdit.GB_Time.ET_UserDef",
      "W_Autonom.GB_Control.ET_SpeedFactor",
      "W_AutonomTopologyEdit.GB_StairsData.GB_Number.ET_Number",
      "W_AutonomTopologyEdit.GB_LadderData.GB_Number.ET_Number",
      "W_AutonomTopologyEdit.GB_StairsData.GB_OffsetFactor.ET_Factor",
      "W_AutonomTopologyEdit.GB_LadderData.GB_OffsetFactor.ET_Factor",
      "W_AutonomTopologyEdit.GB_StepRungData.GB_Size.ET_Width",
      "W_AutonomTopologyEdit.GB_StepRungData.GB_Size.ET_Depth"};
  const int pick = (selector - 0xD0) % 8;
  const DM_ID entry = KV_FindObject(kPaths[pick]);
  if (!entry) std::abort();
  BdmSetString(entry, DMA_content, 0, typed.c_str());
  const char* held = nullptr;
  auto text = [&] {
    held = BdmGetString(entry, DMA_content, 0);
    return std::string(held ? held : "");
  };
  BaseGui gui;
  int rc = 0;
  switch (pick) {
    case 0: {
      if (KV_AutonomStartTimeModified() != 0) std::abort();
      tClockTime t;
      if (!AutonomGui::parseStartTime(text(), &t)) std::abort();
      const int ms = t.hours * 3600000 + t.minutes * 60000 + t.milliseconds;
      if (ms != BdmGetInteger(entry, DMA_userdata, 0) || ms < 0 || ms >= 86400000) std::abort();
      if (AutonomGui::formatTime(t) != text()) std::abort();
      fuzz_floor::Reached();
      return;
    }
    case 1: {
      if (KV_AutonomSpeedModified() != 0) std::abort();
      const double v = gui.getDoubleValue(text());
      const DM_ID bar = KV_FindObject("W_Autonom.GB_Control.SB_SpeedFactor");
      if (!std::isfinite(v) || v < gui.getSbMinValue(bar) / 100.0 - 1e-9 ||
          v > gui.getSbMaxValue(bar) / 100.0 + 1e-9)
        std::abort();
      if (std::abs(gui.getSbCurValue(bar) - v * 100) > 1.0) std::abort();
      fuzz_floor::Reached();
      return;
    }
    case 2:
    case 3:
      rc = KV_AutonomTopologyNumberModif(entry);
      if (rc != 0 && rc != (pick == 2 ? 633 : 634)) std::abort();
      break;
    case 4:
    case 5:
      rc = KV_AutonomTopologyOffsetFactMod(entry);
      if (rc != 0 && rc != 632) std::abort();
      break;
    default:
      rc = KV_AutonomTopologyStepSizeModif(entry);
      if (rc != 0 && rc != 630) std::abort();
      break;
  }
  const std::string left = text();
  if (rc != 0) {
    if (!left.empty()) std::abort();
    return;
  }
  const double v = pick <= 3 ? gui.getIntValue(left) : gui.getDoubleValue(left);
  if (!(v > 0) || !std::isfinite(v)) std::abort();
  fuzz_floor::Reached();
}

// A typed entry of the manikin's point and joint windows: documented codes
// only; afterwards every listed skin point has the state its row shows, the
// fixation point and every joint angle are finite numbers.
void ManikinPointsEntry(uint8_t selector, const std::string& typed) {
  long man = 0;
  if (KVS_GetActiveManikin(&man) != KVSERR_OK) std::abort();
  const DM_ID table = KV_FindObject("W_KV_SkinPoints.TF_HautPunkte");
  if (!table) std::abort();
  int rc = 0;
  switch ((selector - 0xB0) % 6) {
    case 0:
    case 1: {
      KV_UpdateSkinPointsTF();
      int rows = BdmGetInteger(table, DMA_rowcount, 0);
      const int column = (selector - 0xB0) % 6 + 1;
      // Column 2 of a data row when there is one, else of the entry row.
      const int row = column == 2 && rows > 2 ? 2 : rows;
      const char* held = BdmGetStringIdx(table, DMA_content, static_cast<DM_UInt>(row),
                                         static_cast<DM_UInt>(column));
      const std::string previous = held ? held : "";
      BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(column),
                      typed.c_str());
      rc = KV_SkinPointsModifiedEntry(row, column, previous.c_str());
      if (rc != 0 && rc != 10 && rc != 23 && rc != 36 && rc != 88 && rc != 90 && rc != 91 &&
          rc != 92 && rc != 93)
        std::abort();
      rows = BdmGetInteger(table, DMA_rowcount, 0);
      for (int r = 2; r < rows; ++r) {
        const char* name = BdmGetStringIdx(table, DMA_content, static_cast<DM_UInt>(r), 1);
        long state = 0, kind = 0;
        char* individual = nullptr;
        if (!name || !*name) continue;
        if (KVS_GetSkinPointState(man, name, &state, &kind, &individual) != KVSERR_OK)
          std::abort();
        StrFreeF2(&individual, __FILE__, __LINE__);
        if (state != BdmGetIntegerIdx(table, DMA_userdata, static_cast<DM_UInt>(r), 3))
          std::abort();
      }
      break;
    }
    case 2: {
      const char* const fields[3] = {"ET_X", "ET_Y", "ET_Z"};
      const DM_ID group = KV_FindObject("W_KV_FixationPoint.GB_FixPoint");
      if (!group) std::abort();
      Fill(group, fields, typed);
      rc = KV_FixationPointModified();
      if (rc != 0 && rc != 1) std::abort();
      double p[3];
      if (KV_GetFixationPointPos(p) != 0) std::abort();
      Check(p);
      break;
    }
    case 3:
      rc = KV_MakeSymmetricalSetJoint(typed.c_str());
      if (rc != 0 && rc != 8 && rc != 261) std::abort();
      break;
    default: {
      const DM_ID field = KV_FindObject((selector - 0xB0) % 6 == 4
                                            ? "W_KV_MultiTrackChain.ET_EpsPos"
                                            : "W_KV_MultiTrackChain.ET_EpsOri");
      long joint = 0, point = 0;
      if (!field || KVS_MapName2Id(man, MPM_JOINT, "GSR", &joint) != KVSERR_OK ||
          KVS_MapName2Id(man, MPM_BODYPOINT, "GHAR", &point) != KVSERR_OK)
        std::abort();
      BdmSetString(field, DMA_content, 0, typed.c_str());
      rc = KV_MultiTrackChainDefineChain(man, joint, &point, 1);
      if (rc != 0 && rc != 23) std::abort();
      KVS_EndDragLinkChain(man, AS_END);
      break;
    }
  }
  tJointAngleList list{};
  if (KVS_GetJointAngleList(man, &list) != KVSERR_OK) std::abort();
  for (int i = 0; i < list.count; ++i) Check(list.angles[i]);
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_JOINTS);
  if (rc == 0) fuzz_floor::Reached();
}

// A text typed into the animation simulator: a cell of the restriction
// table's row (body point, individual name, trajectory, tolerance; from
// 0xB8 to 0xBD) or a restriction set's time cell (0xBE, 0xBF), against one
// directions-only trajectory of the store.  Documented codes only; the
// tolerance cell shows a finite number not below 0, the sets stay in
// strictly increasing finite times.
// Second bytes 0xCC to 0xCF: a point name typed into the table of
// trajectories from a motion (0xCC), then a key-frame row's name, factor
// and parameter description in the motion phase editor (0xCD to 0xCF).
// The table keeps valid types and no name twice; the editor's stored
// definition matches its row and keeps a factor in [0, 1] or -1.
void MotionTypedCell(uint8_t selector, const std::string& typed) {
  long man = 0;
  if (KVS_GetActiveManikin(&man) != KVSERR_OK) std::abort();
  KV_MacroSetState(MACRO_STATE_RUNNING);
  int rc = 0;
  if (selector == 0xCC) {
    const DM_ID t = KV_FindObject("W_KV_TrajectsFromMotion.TF_SelectInfo");
    if (!t) std::abort();
    if (BdmGetInteger(t, DMA_rowcount, 0) < 2 || BdmGetInteger(t, DMA_rowcount, 0) > 12)
      BdmSetInteger(t, DMA_rowcount, 0, 2);
    const int row = BdmGetInteger(t, DMA_rowcount, 0);
    BdmSetStringIdx(t, DMA_content, static_cast<DM_UInt>(row), 1, typed.c_str());
    rc = KV_TrajectsFromMotionModified(row, 1, "");
    if (rc != 0 && rc != 3 && rc != 10 && rc != 23 && rc != 600 && rc != 601 && rc != 603)
      std::abort();
    const int rows = BdmGetInteger(t, DMA_rowcount, 0);
    for (int r = 2; r < rows; ++r) {
      const int type = BdmGetIntegerIdx(t, DMA_userdata, static_cast<DM_UInt>(r), 2);
      if ((type < 0 || type > 4) && type != 15) std::abort();
      const std::string name = BdmGetStringIdx(t, DMA_content, static_cast<DM_UInt>(r), 1);
      for (int q = 2; q < r; ++q)
        if (name == BdmGetStringIdx(t, DMA_content, static_cast<DM_UInt>(q), 1)) std::abort();
    }
  } else {
    // One Explicit definition in row 2 of the editor's table.
    const DM_ID t = KV_FindObject("W_KV_MotionPhaseEditor.GB_KeyFrames.TF_KeyFrames");
    if (!t) std::abort();
    MPK_Reset();
    MPK_SetManikin(man);
    MotionPhaseKeyFrame d;
    d.id = 1;
    d.name = "A";
    d.factor = 0.5;
    d.startFrame = "START";
    d.endFrame = "END";
    MPK_Insert(d);
    BdmSetInteger(t, DMA_rowcount, 0, 2);
    const char* cells[8] = {"1", "A", "Explicit", "0.500", "START", "END", "", "-1"};
    for (int c = 0; c < 8; ++c)
      BdmSetStringIdx(t, DMA_content, 2, static_cast<DM_UInt>(c + 1), cells[c]);
    BdmSetIntegerIdx(t, DMA_userdata, 2, 1, 1);
    BdmSetIntegerIdx(t, DMA_userdata, 2, 3, MPK_EXPLICIT);
    const int column = selector == 0xCD ? 2 : selector == 0xCE ? 4 : 7;
    BdmSetStringIdx(t, DMA_content, 2, static_cast<DM_UInt>(column), typed.c_str());
    rc = KV_MotPhaseEditKFParamChgd(2, column);
    if (rc != 0 && rc != 1) std::abort();
    const MotionPhaseKeyFrame* stored = MPK_FindId(1);
    if (MPK_List().size() != 1 || !stored) std::abort();
    if (stored->factor != -1 && !(stored->factor >= 0 && stored->factor <= 1)) std::abort();
    if (stored->keyFrameNumber != -1 && stored->keyFrameNumber < 1) std::abort();
    std::string shown = BdmGetStringIdx(t, DMA_content, 2, 2);
    while (!shown.empty() && (shown.back() == ' ' || shown.back() == '\t')) shown.pop_back();
    if (stored->name != shown) std::abort();
    if (stored->parameter.name.size() > MPP_NAME_MAX) std::abort();
    MPK_Reset();
  }
  KV_MacroSetState(MACRO_STATE_IDLE);
  if (rc == 0) fuzz_floor::Reached();
}

void AnimSimCell(uint8_t selector, const std::string& typed) {
  static bool ready = [] {
    auto* t = static_cast<tTrajectory*>(MemAlloc0F2(sizeof(tTrajectory), __FILE__, __LINE__));
    t->name = StrNewF2("FUZZ_T", __FILE__, __LINE__);
    t->geomName = StrNewF2("BRCFUZZ_T", __FILE__, __LINE__);
    t->type = 2;
    t->numSupportPoints = 2;
    t->suppPtList =
        static_cast<tSupportPoint*>(MemAlloc0F2(2 * sizeof(tSupportPoint), __FILE__, __LINE__));
    for (int i = 0; i < 2; ++i) {
      t->suppPtList[i].time = i;
      t->suppPtList[i].tangent[0] = t->suppPtList[i].normal[1] = t->suppPtList[i].binormal[2] = 1;
      t->suppPtList[i].specifiedDirections = 7;
    }
    return KV_TrajAdminGenerateTrajectoryID(t) == 0 && KV_TrajAdminInsertTrajectory(t) == 0;
  }();
  if (!ready) std::abort();
  const int k = selector - 0xB8;
  if (k < 6) {
    const DM_ID table = KV_FindObject("W_KV_AnimationSimulator.GB_Restrictions.TF_Animation");
    if (!table) std::abort();
    KV_DeleteAllAnimationRestrictions();
    long man = 0;
    KVS_GetActiveManikin(&man);
    if (KV_InsertAnimRestriction(man, "RG1R_0_6", "FUZZ_T", -1, 1.5, 4, RESTR_ACTIVE) != 0)
      std::abort();
    static const int kColumns[6] = {1, 2, 3, 5, 3, 5};
    const int row = k < 4 ? 2 : 3, column = kColumns[k];
    const char* before = BdmGetStringIdx(table, DMA_content, static_cast<DM_UInt>(row),
                                         static_cast<DM_UInt>(column));
    const std::string previous = before ? before : "";
    BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(column),
                    typed.c_str());
    const int rc = KV_AnimResTfModified(row, column, previous.c_str());
    if (rc != 0 && rc != 1 && rc != 10 && rc != 43 && rc != 46 && rc != 135 && rc != 24)
      std::abort();
    const int rows = BdmGetInteger(table, DMA_rowcount, 0);
    for (int r = 2; r < rows; ++r) {
      const char* t = BdmGetStringIdx(table, DMA_content, static_cast<DM_UInt>(r), 5);
      char* end = nullptr;
      const double v = std::strtod(t ? t : "", &end);
      if (!t || !*t || *end || !std::isfinite(v) || v < 0) std::abort();
    }
    tAnimRestrictList list{};
    int active = 0;
    if (KV_AnimSimGetRestrictions(&list, &active) != 0 || list.count != rows - 2) std::abort();
    Destroy_tAnimRestrictList_Cont(&list);
    return;
  }
  if (KV_AnimResSetCount() < 2) {
    KV_AnimResSetClear();
    if (KV_AnimResSetAppend() != 0 || KV_AnimResSetAppend() != 0) std::abort();
  }
  const DM_ID sets = KV_FindObject("W_KV_AnimRestrictionSets.GB_ResSets.TF_AnimRestrSets");
  if (!sets) std::abort();
  const int row = k == 6 ? 2 : 3;
  const char* before = BdmGetStringIdx(sets, DMA_content, static_cast<DM_UInt>(row), 2);
  const std::string previous = before ? before : "";
  BdmSetStringIdx(sets, DMA_content, static_cast<DM_UInt>(row), 2, typed.c_str());
  const int rc = KV_AnimResSetTFModified(row, previous.c_str());
  if (rc != 0) std::abort();
  double last = -HUGE_VAL;
  for (const tAnimResSet* set = KV_AnimResSetFirst(); set; set = set->next) {
    if (!std::isfinite(set->time) || !(set->time > last)) std::abort();
    last = set->time;
  }
  // Far times are brought back so that the next input starts near 1.
  if (last > 1e6) KV_AnimResSetClear();
}

// A text typed into a field of the geometry-from-analyses windows: the
// visual field's limits (rows 0, 2 and 7) and minimum acuity, the force
// analysis's age, strain time and frequency checks, the contour plot's z
// distance for a plane.  Documented codes only; every limit afterwards
// unset (360) or a finite value, the field of a plane a number.
void AnalysisGeoField(int pick, const std::string& typed) {
  static const bool ready = KV_VisualFieldInit() == 0;
  if (!ready) std::abort();
  static const char* const kFields[8] = {
      "W_KV_VisualField.GB_AcuteVisField.ET_FlareAngle",
      "W_KV_VisualField.GB_OptBinoVisField.GB_Horizontal.ET_Max",
      "W_KV_VisualField.GB_MaxBinoVisField.GB_Vertical.ET_Min",
      "W_KV_VisualField.GB_AcuteVisField.GB_MinVisus.ET_Visus",
      "W_KV_ForceAnalysis.GB_Characteristic.ET_Age",
      "W_KV_ForceAnalysis.GB_JobKindStat.ET_JobStrainTime",
      "W_KV_ForceAnalysis.GB_JobKindDyn.ET_JobFrequency",
      "W_KV_ManikinContourPlot.GB_ContourPlot.GB_Plane.ET_zDistance",
  };
  const DM_ID field = KV_FindObject(kFields[pick]);
  if (!field) std::abort();
  BdmSetString(field, DMA_content, 0, typed.c_str());
  int rc = 0;
  if (pick < 4) {
    rc = KV_VisualFieldETChanged(field, typed.c_str());
    if (rc != 0 && rc != 1 && rc != 10072) std::abort();
    for (int row = 0; row < 9; ++row)
      if (!std::isfinite(KV_VisualFieldRowValue(row))) std::abort();
  } else if (pick < 7) {
    rc = pick == 4 ? KV_ForceAnaValidateAge()
                   : pick == 5 ? KV_ForceAnaValidateJobStrTime() : KV_ForceAnaValidateJobFrequency();
    if (rc != 0 && rc != 1) std::abort();
  } else {
    rc = KV_WspContourPlotCreatePlane(0);
    if (rc != 0 && rc != 54) std::abort();
    double v = 0;
    if (StrToDouble(BdmGetStringEx(field, DMA_content, 0, 0), &v) != 0 || !std::isfinite(v))
      std::abort();
  }
  if (rc == 0) fuzz_floor::Reached();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Entries* e = SetUp();
  if (!e || size < 1) return 0;
  // The text as a C caller hands it over: up to an embedded NUL.
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  text = text.c_str();
  g_badValue = false;
  double v[3] = {0, 0, 0};
  // Bytes from 0xF0 on choose the parametrical posture's cells, 0xE8 to
  // 0xEF the analysis tables' cells, 0xE0 to 0xE7 the manikin tools' names,
  // 0xD8 to 0xDF the torso posture fields; below, the entry modulo 7.
  // 0xE7 (once a second name of the first tool's field) the geometry
  // windows, the second byte choosing the entry.
  switch (data[0] >= 0xF0   ? 7
          : data[0] >= 0xE8 ? 8
          : data[0] == 0xE7 ? 11
          : data[0] >= 0xE0 ? 9
          : data[0] >= 0xD8 ? 10
                            : data[0] % 7) {
    case 0: {
      Fill(e->point, kPointFields, text);
      t3DPoint p{7, 7, 7};
      const int rc = KV_GetPointFromETs(e->point, &p);
      if (rc != 0 && rc != 43) std::abort();
      const double q[3] = {p.x, p.y, p.z};
      Check(q);
      if (rc == 0) fuzz_floor::Reached();
      break;
    }
    case 1: {
      Fill(e->point, kPointFields, text);
      if (KV_PointSelectETModified(e->point) != 0) std::abort();
      const int rc = KV_PointSelectGetPoint(e->point, v);
      if (rc != 0 && rc != 1) std::abort();
      if (rc == 0) fuzz_floor::Reached(), Check(v);
      break;
    }
    case 2:
      BdmSetString(DM_PathToID(e->pointSingle, "ET_Coords"), DMA_content, 0, text.c_str());
      if (KV_PointSelectETModified(e->pointSingle) != 0) std::abort();
      if (KV_PointSelectGetPoint(e->pointSingle, v) == 0) fuzz_floor::Reached(), Check(v);
      break;
    case 3:
    case 4: {
      const bool single = data[0] % 7 == 4;
      const DM_ID entry = single ? e->dirSingle : e->dir;
      if (single)
        BdmSetString(DM_PathToID(entry, "ET_Direction"), DMA_content, 0, text.c_str());
      else
        Fill(entry, kDirFields, text);
      const int rc = KV_DirSelectETModified(entry);
      if (rc != 0 && rc != 199 && rc != 200 && rc != 201) std::abort();
      const int read = KV_DirSelectGetVector(entry, v);
      if (read != 0 && read != 1) std::abort();
      if (read == 0) fuzz_floor::Reached(), Check(v);
      if (KV_DirSelectInvert(entry) != 0) std::abort();
      const auto* r = static_cast<const tDirSelectRecord*>(KV_SelectUtilGetRecord(entry));
      if (!r) std::abort();
      Check(r->dir);
      Check(r->start);
      break;
    }
    case 5: {
      // Any text a colour component field holds: refused values leave the
      // edited material finite.
      const DM_ID field = e->colourFields[(data[0] / 7) % 7];
      BdmSetString(field, DMA_content, 0, text.c_str());
      if (KV_ColMat_EditTextModified(field) != 0) std::abort();
      tFullMaterial full{};
      ColorMaterialGui::getInstance().getMaterial().getValues(full);
      for (const float* c : {full.ambient, full.diffuse, full.specular, full.emission})
        for (int k = 0; k < 4; ++k)
          if (!std::isfinite(c[k])) std::abort();
      for (int c = ColorMaterialGui::RED; c <= ColorMaterialGui::AMBIENT; ++c)
        if (!std::isfinite(ColorMaterialGui::getInstance().getValue(c))) std::abort();
      break;
    }
    case 6: {
      const BaseGui gui;
      try {
        (void)gui.getIntValue(text);
        fuzz_floor::Reached();
      } catch (const GuiError& error) {
        if (error.getErrorNumber() != 4) std::abort();
      }
      try {
        if (!std::isfinite(gui.getDoubleValue(text))) std::abort();
        fuzz_floor::Reached();
      } catch (const GuiError& error) {
        if (error.getErrorNumber() != 5) std::abort();
      }
      break;
    }
    case 7: {
      // A value cell of either table: refused (the old text back) or
      // rewritten with its decimals; never a NaN in a parameter set.
      const int pick = data[0] - 0xF0;  // 0 .. 15
      const bool points = pick % 2 == 0;
      const DM_ID table =
          KV_FindObject(points ? "W_KV_ParametricalPosture.GB_Parameter.TF_BodyPoints"
                               : "W_KV_ParametricalPosture.GB_Parameter.TF_BodyElements");
      if (!table) std::abort();
      const DM_UInt row = 2 + static_cast<DM_UInt>(pick / 2) % 6;
      const DM_UInt column = 2 + static_cast<DM_UInt>(pick / 6) % 3;
      const char* before = BdmGetStringIdx(table, DMA_content, row, column);
      const std::string old = before ? before : "";
      BdmSetStringIdx(table, DMA_content, row, column, text.c_str());
      if (KV_PPTableFieldModified(table, static_cast<int>(row), static_cast<int>(column),
                                  old.c_str()) != 0)
        std::abort();
      const char* after = BdmGetStringIdx(table, DMA_content, row, column);
      if (!after) std::abort();
      if (after != old) fuzz_floor::Reached();
      for (const auto& [name, t] : KV_PPReadPointParameters())
        if (!std::isfinite(t.x) || !std::isfinite(t.y) || !std::isfinite(t.z)) std::abort();
      for (const auto& [name, d] : KV_PPReadElementParameters())
        for (const t3DVector* a : {&d.tangent, &d.normal, &d.binormal})
          if (!std::isfinite(a->x) || !std::isfinite(a->y) || !std::isfinite(a->z)) std::abort();
      double angle = 0;
      if (KV_PPReadTorsoAngle(text.c_str(), &angle) &&
          (!std::isfinite(angle) || angle < -60.0 || angle > 60.0))
        std::abort();
      break;
    }
    case 8: {
      // A cell of the first data set or pair (the input row when there is
      // none): taken, or refused with the table as it was.
      const int pick = data[0] - 0xE8;  // 0 .. 7
      if (pick < 4) {
        const DM_ID table = KV_FindObject("W_KV_AngleAna.TF_AngleAna");
        if (!table) std::abort();
        const int count = KV_AngleAnaCount();
        BdmSetStringIdx(table, DMA_content, 2, static_cast<DM_UInt>(pick + 1), text.c_str());
        const int rc = KV_AngleAnaTFChanged(2, pick + 1);
        if (rc != 0 && rc != 1) std::abort();
        if (rc == 1 && pick < 3 && KV_AngleAnaCount() != count) std::abort();
        if (rc == 0) fuzz_floor::Reached();
        if (KV_AngleAnaCount() > 1) std::abort();
        const double a = KV_AngleAnaAngle(1);
        if (KV_AngleAnaCount() == 1 && !(a == 999 || (a >= 0 && a <= 180))) std::abort();
      } else {
        const DM_ID table = KV_FindObject("W_KV_Distance.TF_Distance");
        if (!table) std::abort();
        const int column = 1 + (pick - 4) % 3;
        BdmSetStringIdx(table, DMA_content, 2, static_cast<DM_UInt>(column), text.c_str());
        if (KV_DistAnaModifiedEntry(2, column) != 0) std::abort();
        fuzz_floor::Reached();
        if (BdmGetInteger(table, DMA_rowcount, 0) < 2) std::abort();
        KV_DistAnaClearTable();
      }
      break;
    }
    case 9: {
      // A name typed into a manikin tool: a documented code, and neither the
      // manikin's place nor its posture changes (messages pass as while a
      // macro plays).
      long manikin = 0;
      if (KVS_GetActiveManikin(&manikin) != KVSERR_OK) std::abort();
      long ghz = 0;
      t3DPoint before{}, after{};
      if (KVS_MapName2Id(manikin, MPM_BODYPOINT, "GHZ", &ghz) != KVSERR_OK ||
          KVS_GetBodyPointCoords(manikin, ghz, &before) != KVSERR_OK)
        std::abort();
      KV_MacroSetState(MACRO_STATE_RUNNING);
      const int pick = (data[0] - 0xE0) % 6;
      static const char* const kFields[6] = {"W_KV_TranslateManikin.GB_Absolute.ET_PointName",
                                             "W_KV_MoveStd.GB_TaskBox.ET_JointPoint",
                                             "W_KV_MoveStd.GB_TaskBox.ET_BodyPoint",
                                             "W_KV_MoveStd.GB_TaskBox.ET_GeoObject",
                                             "W_KV_AttachObject.GB_GeomObject.ET_Name",
                                             "W_KV_AttachObject.GB_GeomObject.ET_Name"};
      const DM_ID field = KV_FindObject(kFields[pick]);
      if (!field) std::abort();
      BdmSetString(field, DMA_content, 0, text.c_str());
      int rc = 0;
      switch (pick) {
        case 0:
          rc = KV_TranslatePointSelETModified();
          if (rc != 0 && rc != 38) std::abort();
          // A refused name stays as typed.
          if (rc == 38 && text != BdmGetStringEx(field, DMA_content, 0, 0)) std::abort();
          break;
        case 1:
          rc = KV_MoveStdETJointPntChanged();
          if (rc != 0 && rc != 1 && rc != 139 && rc != 56 && rc != 76) std::abort();
          break;
        case 2:
          rc = KV_MoveStdETBodyPntChanged();
          if (rc != 0 && rc != 1 && rc != 139 && rc != 56 && rc != 76) std::abort();
          break;
        case 3:
          rc = KV_MoveStdETGeoChanged();
          if (rc != 0 && rc != 1 && rc != 139 && rc != 56 && rc != 76) std::abort();
          break;
        case 4:
          rc = KV_ManikinNameSelectETModified(BdmGetObject(field, DMA_parent, 0));
          if (rc != 0 && rc != 23 && rc != 262) std::abort();
          break;
        default:
          rc = KV_AttachObjectCompute();
          // No display: nothing is attached.
          if (rc != 133 && rc != 132 && rc != 56 && rc != 906 && rc != 1) std::abort();
          break;
      }
      if (rc == 0) fuzz_floor::Reached();
      KV_MacroSetState(MACRO_STATE_IDLE);
      if (KVS_GetBodyPointCoords(manikin, ghz, &after) != KVSERR_OK || after.x != before.x ||
          after.y != before.y || after.z != before.z)
        std::abort();
      break;
    }
    case 10: {
      // A torso posture field: its reader takes only finite numbers, and
      // the callback answers with one of its codes (on the kernel's
      // manikin).
      double value = 0;
      if (KV_LumbarReadNumber(text.c_str(), &value)) {
        if (!std::isfinite(value)) std::abort();
        fuzz_floor::Reached();
      }
      static const char* const kFields[] = {
          "W_KV_SetLumbarCurvature.ET_EingabeTL",
          "W_KV_SetLumbarCurvature.ET_EingabeTorsoWinkel",
          "W_KV_SetTorsoAngle.ET_TorsoAngle",
          "W_KV_Restriction.GB_TorsoPosture.GB_TorsoAngle.GB_TorsoAngleValues.ET_FixTorsoAngle",
          "W_KV_ClutchPedalDiscomfort.GB_Parameter.GB_Heel.ET_Value",
          "W_KV_ClutchPedalDiscomfort.GB_Parameter.GB_StartKeyFrameNumber.ET_Value",
          "W_KV_ClutchPedalDiscomfort.GB_Parameter.GB_ScaleFactor.ET_Value",
          "W_KV_SetLumbarCurvature.ET_EingabeTL",
      };
      const int pick = data[0] - 0xD8;  // 0 .. 7
      const DM_ID field = KV_FindObject(kFields[pick]);
      if (!field) std::abort();
      BdmSetString(field, DMA_content, 0, text.c_str());
      int rc = 0;
      switch (pick) {
        case 0:
        case 1:
        case 7:
          rc = KV_LumbarCurvatureETChanged(pick == 1 ? 2 : 1);
          if (rc != 0 && rc != 1) std::abort();
          break;
        case 2:
          rc = KV_TorsoAngleEdit();
          if (rc != 0 && rc != 10 && rc != 43 && rc != 536) std::abort();
          break;
        case 3:
          rc = KV_FixTorsoAngleModified();
          if (rc != 0 && rc != 1 && rc != 10 && rc != 23) std::abort();
          break;
        default:
          rc = KV_CPDAStart();
          if (rc != 0 && rc != 10 && rc != 23 && (rc < 10140 || rc > 10143)) std::abort();
          break;
      }
      break;
    }
    case 11: {
      // A geometry window's typed entry: a documented code, the label's
      // offset taken only as a finite number, and the store's point as it
      // was (names typed into these windows only show objects).
      if (size < 2) break;
      const std::string typed = text.substr(text.empty() ? 0 : 1);
      if (data[1] >= 0xF0) {
        SupportPointCell(data[1], typed);
        break;
      }
      // Second bytes from 0xB8 to 0xBF: the animation simulator's cells.
      if (data[1] >= 0xB8 && data[1] < 0xC0) {
        AnimSimCell(data[1], typed);
        fuzz_floor::Reached();
        break;
      }
      // From 0xD0 to 0xD7: the autonomous manikin's entries.
      if (data[1] >= 0xD0 && data[1] < 0xD8) {
        KV_MacroSetState(MACRO_STATE_RUNNING);
        try {
          AutonomEntry(data[1], typed);
        } catch (const BaseError&) {
          std::abort();
        }
        KV_MacroSetState(MACRO_STATE_IDLE);
        break;
      }
      // From 0xB0 to 0xB7: the manikin's point and joint windows.
      if (data[1] >= 0xB0 && data[1] < 0xB8) {
        ManikinPointsEntry(data[1], typed);
        break;
      }
      // From 0xE8 to 0xEF: the geometry-from-analyses windows' fields.
      if (data[1] >= 0xE8) {
        KV_MacroSetState(MACRO_STATE_RUNNING);
        AnalysisGeoField(data[1] - 0xE8, typed);
        KV_MacroSetState(MACRO_STATE_IDLE);
        break;
      }
      // From 0xCC to 0xCF: the motion windows' typed cells.
      if (data[1] >= 0xCC && data[1] < 0xD0) {
        MotionTypedCell(data[1], typed);
        break;
      }
      // Second bytes from 0xC0 on choose the collision, intersection and
      // silhouette windows' entries.
      const int pick = data[1] >= 0xC0 ? 7 + (data[1] - 0xC0) % 12 : data[1] % 7;
      KV_MacroSetState(MACRO_STATE_RUNNING);
      int rc = 0;
      if (pick < 3) {
        static const char* const kAxes[3] = {"W_KV_GeometryLabel.GB_Label.ET_X",
                                             "W_KV_GeometryLabel.GB_Label.ET_Y",
                                             "W_KV_GeometryLabel.GB_Label.ET_Z"};
        const DM_ID field = KV_FindObject(kAxes[pick]);
        if (!field) std::abort();
        BdmSetString(field, DMA_content, 0, typed.c_str());
        rc = KV_GeomLabelLabelPosModified(pick);
        if (rc != 0 && rc != 43) std::abort();
        // Taken: the whole text (blanks around it aside) is a finite number.
        if (rc == 0) {
          const char* start = typed.c_str();
          char* end = nullptr;
          errno = 0;
          const double value = std::strtod(start, &end);
          while (end && (*end == ' ' || *end == '\t')) ++end;
          if (end == start || *end || !std::isfinite(value)) std::abort();
        }
      } else if (pick == 3) {
        rc = KV_GeomLabelGeomObjectModified(typed.c_str());
        if (rc != 0 && rc != 38 && rc != 324 && rc != 1) std::abort();
      } else if (pick == 4) {
        rc = KV_IndividualNameShow(typed.c_str());
        if (rc != 0 && rc != 132 && rc != 23 && rc != 1) std::abort();
      } else if (pick == 5) {
        std::string name = typed;
        rc = KV_InsertGeoNameInfo(&name[0]);
        if (rc != 0 && rc != 132 && rc != 23 && rc != 1) std::abort();
      } else if (pick == 7) {
        // The slice distance: taken only as a finite number of at least 1.
        double d = 0;
        rc = KV_MotionSilhouetteReadDistance(typed.c_str(), &d);
        if (rc != 0 && rc != 1) std::abort();
        if (rc == 0 && (!std::isfinite(d) || d < 1)) std::abort();
      } else if (pick == 8) {
        // A name picked for the collision check: listed, then taken out.
        rc = KV_CheckCollisionsToggleName(typed.c_str());
        if (rc != 0 && rc != 23 && rc != 1) std::abort();
        if (rc == 0 && KV_CheckCollisionsToggleName(typed.c_str()) != 0) std::abort();
        if (KV_CheckCollisionsCount() != 0) std::abort();
      } else if (pick == 9) {
        rc = KV_InterObjCheckName(typed.c_str());
        if (rc != 0 && rc != 132 && rc != 907 && rc != 909) std::abort();
      } else if (pick == 10) {
        rc = KV_ColDetToggleGeometry(typed.c_str());
        if (rc != 0 && rc != 23) std::abort();
        if (rc == 0 && KV_ColDetToggleGeometry(typed.c_str()) != 0) std::abort();
      } else if (pick == 11) {
        // The silhouette's plane name: no plane of that name, or no motion.
        const DM_ID plane = KV_FindObject("W_KV_MotionSilhouette.GB_IntersectionPlane.ET_Name");
        if (!plane || KV_MotionSilhouetteInit() != 0) std::abort();
        BdmSetString(plane, DMA_content, 0, typed.c_str());
        rc = KV_MotionSilhouetteSingle();
        if (rc != 10060 && rc != 10052) std::abort();
      } else if (pick == 12) {
        // The movie magnification: taken only as a finite number of at least 1.
        rc = KV_GenMovieSetMagnification(typed.c_str());
        if (rc != 0 && rc != 508) std::abort();
        const double m = KV_GenMovieGetMagnification();
        if (!std::isfinite(m) || m < 1) std::abort();
      } else if (pick == 13) {
        // The movie duration: taken only as a finite positive number.
        rc = KV_GenMovieSetMovieDuration(typed.c_str());
        if (rc != 0 && rc != 508) std::abort();
        const double d = KV_GenMovieGetMovieDuration();
        if (!std::isfinite(d) || d <= 0) std::abort();
      } else if (pick == 14) {
        // A movie file name: only checked, nothing written.
        rc = KV_GenMovieFileSet(typed.c_str());
        if (rc != 0 && rc != 14 && rc != 280 && rc != 359 && rc != 407 && rc != 510) std::abort();
      } else if (pick >= 15 && pick <= 18) {
        // The in-between animation on one key frame of the manikin: the
        // frames and name cells, the time settings, the frame-number entry.
        const DM_ID table =
            KV_FindObject("W_KV_AnimationInBetween.GB_PostureTable.TF_PostureTable");
        long man = 0;
        if (!table || KVS_GetActiveManikin(&man) != KVSERR_OK) std::abort();
        if (BdmGetInteger(table, DMA_rowcount, 0) < 2 && KV_InBetweenGrabPosture(2) != 0)
          std::abort();
        if (pick == 15 || pick == 16) {
          const int column = pick == 15 ? 2 : 5;
          BdmSetStringIdx(table, DMA_content, 2, static_cast<DM_UInt>(column), typed.c_str());
          rc = KV_InBetweenPostTableMod(2, column, pick == 15 ? "0" : "-");
          if (rc != 0 && rc != 184) std::abort();
          long gap = -1;
          if (TW_GetNumFramesForKeyFrame(man, 1, &gap) != 0 || gap < 0) std::abort();
        } else if (pick == 17) {
          const DM_ID rate =
              KV_FindObject("W_KV_AnimationInBetween.GB_PostureTable.GB_TimeSettings.ET_FrameRate");
          if (!rate) std::abort();
          BdmSetString(rate, DMA_content, 0, typed.c_str());
          rc = KV_InBetweenTimeSettingsChanged();
          if (rc != 0 && rc != 904) std::abort();
          double start = 0, fps = 0;
          long context = 0;
          if (TW_GetTimeInformation(man, &start, &fps, &context) != 0 || !std::isfinite(start) ||
              !std::isfinite(fps) || !(fps > 0))
            std::abort();
        } else {
          const DM_ID frame = KV_FindObject("W_KV_AnimationInBetween.GB_Control.ET_FrameNumber");
          if (!frame) std::abort();
          BdmSetString(frame, DMA_content, 0, typed.c_str());
          rc = KV_ControlInBetween(KV_IB_GOTO_FRAME);
          if (rc != 0) std::abort();
          KV_HandleNextInBetweenFrame();
          if (KV_InBetweenGetCurrentFrame() < 1 ||
              KV_InBetweenGetCurrentFrame() > KV_InBetweenGetLastFrame())
            std::abort();
          KV_ControlInBetween(KV_IB_STOP);
        }
      } else {
        const DM_ID table = KV_FindObject("W_KV_SelectInfo.TF_SelectInfoList");
        if (!table) std::abort();
        BdmSetInteger(table, DMA_rowcount, 0, 2);
        const int column = 1 + data[1] / 7 % 10;
        BdmSetStringIdx(table, DMA_content, 2, static_cast<DM_UInt>(column), typed.c_str());
        rc = KV_SelectInfoModified(2, column, "");
        if (rc < 0) std::abort();
        BdmSetInteger(table, DMA_rowcount, 0, 2);
      }
      if (rc == 0) fuzz_floor::Reached();
      KV_MacroSetState(MACRO_STATE_IDLE);
      unsigned long local = 0, point = 0;
      long type = 0, notFound = 1;
      double x = 0, y = 0, z = 0;
      if (KGS_GetTypeAndIdsByName("FUZZ_POINT", &local, &type, &point, &notFound) != 0 ||
          notFound || type != GT_POINT || get_point(point, &x, &y, &z) != 0 || x != 1 || y != 2 ||
          z != 3)
        std::abort();
      break;
    }
  }
  if (g_badValue) std::abort();
  return 0;
}
