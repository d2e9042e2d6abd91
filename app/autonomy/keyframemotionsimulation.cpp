// The key-frame motion simulation: its parameter file, the key postures and
// the window's list callbacks.
#include "app/autonomy/keyframemotionsimulation.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/analysis/kvautoresult.h"
#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/manstate.h"
#include "app/motion/animsim.h"
#include "app/posture/posturevalues.h"
#include "app/scene/scene_xml.h"
#include "base/fname.h"
#include "base/matfunc.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "graphic/kdsmanikin.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Keeps a list of named key postures in step with the window's table and reads the simulation's
// parameters from an XML file. The callbacks work on one shared KeyFrameMotionSimulation, created
// on first use: they check the active manikin where they need one, change the list, then repeat
// the change in the table. Posture index i stands in table row i + 2, below the title row, and
// every callback relies on this match. At program start a static object hands some of the
// callbacks to the automatic analysis and the animation.
constexpr const char* kWin = "W_KV_KeyFramMotionSim";
constexpr const char* kTable = "W_KV_KeyFramMotionSim.GB_KeyFramePostures.TF_KeyFramePostures";
constexpr const char* kModule = "KFMS";

std::unique_ptr<KeyFrameMotionSimulation> g_object;

long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

// The buffer is expanded in place, so both the text and its expansion have to fit into 256
// characters including the end; a longer text is cut.
std::string Expand(const std::string& text) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
  FlnEvaluatePath(buffer, sizeof buffer);
  return buffer;
}

// Only a regular file counts; a folder of the same name does not.
bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int Message(long number, const char* parameter = nullptr) {
  if (parameter)
    KV_MessageModule(kWin, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING,
                     parameter, MSG_PAR_END);
  else
    KV_MessageModule(kWin, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}

DM_ID Table() { return KV_FindObject(kTable); }
// Counts the title row too: three postures give 4. 0 means there is no table.
int Rows() {
  const DM_ID t = Table();
  return t ? static_cast<int>(BdmGetInteger(t, DMA_rowcount, 0)) : 0;
}
std::string Cell(int row, int column) {
  const DM_ID t = Table();
  const char* s = t ? BdmGetStringIdxEx(t, DMA_content, static_cast<DM_UInt>(row),
                                        static_cast<DM_UInt>(column), 0)
                    : nullptr;
  return s ? s : "";
}
void SetCell(int row, const std::string& text) {
  // Set without triggering the table's rules, so a name written by the program is not handled like
  // an entry by the user.
  if (const DM_ID t = Table()) KV_SetStringIdxNoRule(t, DMA_content, row, 1, text.c_str());
}
void ButtonsRule() {
  DM_CallRule(KV_GetDialogID(), "UpdateKeyFramePosturesButtons", 0, nullptr, nullptr);
}

// Attribute helpers of the parameter reader: a missing required one throws.
double Double(const XMLIO_Node* node, const char* name) {
  if (!XMLIO_attributeExists(node, name)) throw 1;
  return XMLIO_getDoubleAttribute(node, name);
}
int Int(const XMLIO_Node* node, const char* name) {
  if (!XMLIO_attributeExists(node, name)) throw 1;
  return XMLIO_getIntAttribute(node, name);
}
// A missing section throws like a missing attribute does, and the catch in readParametersFrom
// turns both into a result of false.
SceneXmlNode Child(const XMLIO_Node* node, const char* name) {
  if (XMLIO_getNrNodes(node, name) < 1) throw 1;
  SceneXmlNode child(XMLIO_getNode(node, name));
  if (!child) throw 1;
  return child;
}

}  // namespace

// ---- parameters ----------------------------------------------------------

std::string KeyFrameMotionSimulation::findParameterFile(const std::string& file,
                                                        const std::string& folder) {
  // A file in the local folder takes precedence over the installed one, and its use is printed so
  // that differing parameters can be traced.
  const std::string local = Expand("%LOCAL_DIR%/" + file);
  if (FileExists(local)) {
    std::printf("Using local KFMS-Parameter file\n\n%s\n\n", local.c_str());
    std::fflush(stdout);
    return local;
  }
  // Returned without a check whether it exists; readParametersFrom finds that out when it opens
  // the file.
  return Expand("%KORVEL_RT%/" + folder + "/" + file);
}

bool KeyFrameMotionSimulation::readParameters() {
  return readParametersFrom(findParameterFile("KFMSParameter.xml", "keyframemotionsimulation"));
}

bool KeyFrameMotionSimulation::readParametersFrom(const std::string& path) {
  // Tried before anything is cleared: a file that cannot be opened leaves end effectors and
  // parameters as they were.
  if (std::FILE* f = std::fopen(path.c_str(), "rb"))
    std::fclose(f);
  else
    return false;
  endEffectors.clear();
  bool complete = false;
  try {
    SceneXmlNode top(XMLIO_openFile(path.c_str(), 1));
    if (!top) throw 1;
    SceneXmlNode list = Child(top.get(), "EndEffectors");
    SceneXmlNodes items(list.get(), "EndEffector");
    for (int k = 0; k < items.count; ++k) {
      const XMLIO_Node* e = items.items[k];
      auto text = [&](const char* name) {
        if (!XMLIO_attributeExists(e, name)) return std::string();
        const char* s = XMLIO_getStringAttribute(e, name);
        return std::string(s ? s : "");
      };
      const std::string type = text("Type"), timeDef = text("TimeDef");
      // Type as a number: "Hand" 0, "Foot" 1, everything else 2, including a missing attribute,
      // which text() returns as empty.
      const int kind = type == "Hand" ? 0 : type == "Foot" ? 1 : 2;
      const double start = XMLIO_attributeExists(e, "StartTime") ? Double(e, "StartTime") : 0;
      const double duration = XMLIO_attributeExists(e, "Duration") ? Double(e, "Duration") : 0;
      // "Abs" gives 1, "Rel" 2; a missing or other text gives 0.
      const int definition = timeDef == "Abs" ? 1 : timeDef == "Rel" ? 2 : 0;
      const bool parabolic =
          XMLIO_attributeExists(e, "ParabolicTrajectory") && Int(e, "ParabolicTrajectory") != 0;
      // Inactive entries are dropped before the name is required, so an entry switched off may
      // lack its name without failing the whole file.
      if (XMLIO_attributeExists(e, "Active") && Int(e, "Active") == 0) continue;
      if (!XMLIO_attributeExists(e, "Name")) throw 1;
      const char* name = XMLIO_getStringAttribute(e, "Name");
      endEffectors.insert(
          KFMSEndEffector(name ? name : "", kind, parabolic, definition, start, duration));
    }
    // The values go straight into the object's parameters. If a later attribute is missing, those
    // read before it are already new and the rest keep their old values: without "My2", My1 is
    // replaced but the trajectory values are not.
    KFMSParameters& p = parameters;
    SceneXmlNode finger = Child(top.get(), "FingerMotionSequence");
    p.startOpeningHandTimeOffset = Double(finger.get(), "StartOpeningHandTimeOffset");
    p.openingHandDuration = Double(finger.get(), "OpeningHandDuration");
    p.endClosingHandTimeOffset = Double(finger.get(), "EndClosingHandTimeOffset");
    p.closingHandDuration = Double(finger.get(), "ClosingHandDuration");
    SceneXmlNode boundary = Child(top.get(), "BoundaryPostureSimulation");
    p.my1 = Double(boundary.get(), "My1");
    p.my2 = Double(boundary.get(), "My2");
    SceneXmlNode trajectory = Child(top.get(), "EndEffectorTrajectory");
    p.minDistanceCriteria = Double(trajectory.get(), "MinDistanceCriteria");
    p.securityDistanceFoot = Double(trajectory.get(), "SecurityDistanceFoot");
    p.handOffset = Double(trajectory.get(), "HandOffset");
    p.handAwayAngle = Double(trajectory.get(), "HandAwayAngle");
    p.handApproxAngle = Double(trajectory.get(), "HandApproxAngle");
    SceneXmlNode foot = Child(top.get(), "TrajectoryTimeFoot");
    p.footQuickMotionTimeA = Double(foot.get(), "FootQuickMotionTimeA");
    p.footQuickMotionTimeB = Double(foot.get(), "FootQuickMotionTimeB");
    p.footMotionSlowSlowdown = Double(foot.get(), "FootMotionSlowSlowdown");
    p.footMotionNormalSlowdown = Double(foot.get(), "FootMotionNormalSlowdown");
    SceneXmlNode hand = Child(top.get(), "TrajectoryTimeHand");
    p.handQuickMotionTimeA = Double(hand.get(), "HandQuickMotionTimeA");
    p.handQuickMotionTimeB = Double(hand.get(), "HandQuickMotionTimeB");
    p.handMotionSlowSlowdown = Double(hand.get(), "HandMotionSlowSlowdown");
    p.handMotionNormalSlowdown = Double(hand.get(), "HandMotionNormalSlowdown");
    SceneXmlNode debug = Child(top.get(), "Debug");
    p.deleteAnimSimRestrictions = Int(debug.get(), "DeleteAnimSimRestrictions") != 0;
    // Reached only when every required section and attribute was there.
    complete = true;
  } catch (...) {
    complete = false;
  }
  // The node holders live inside the try block, so they are gone before the file is closed, after
  // success and after an exception alike.
  XMLIO_closeFile(path.c_str());
  return complete;
}

// ---- key postures ----------------------------------------------------------

bool KeyFrameMotionSimulation::captureManikinPosture(long manikin, KFMSPostureValues* values) {
  if (KV_CapturePostureValues(manikin, values)) return true;
  std::printf("*** KVS-Error in KVS_GetJointAngleList()\n");
  return false;
}

void KeyFrameMotionSimulation::applyPosture(long manikin, const KFMSPostureValues& values) {
  KV_ApplyPostureValues(manikin, values);
}

std::string KeyFrameMotionSimulation::makeUniquePostureName() {
  std::string name;
  // The counter moves on with every try, so a name the user has already given by hand is passed
  // over: if "Posture 07" exists, the next one is "Posture 08". Two digits are a minimum; 100
  // gives "Posture 100".
  do {
    char text[32];
    std::snprintf(text, sizeof text, "Posture %02d", nameCounter_++);
    name = text;
  } while (postureExists(name));
  return name;
}

std::string KeyFrameMotionSimulation::postureName(int index) const {
  // An index out of range gives a readable placeholder, so callers can write the result to a cell
  // unchecked.
  return index >= 0 && index < postureCount() ? postures[static_cast<size_t>(index)].name
                                              : "[invalid]";
}

bool KeyFrameMotionSimulation::postureExists(const std::string& name) const {
  for (const KFMSPosture& p : postures)
    if (p.name == name) return true;
  return false;
}

bool KeyFrameMotionSimulation::appendPosture(long manikin) {
  KFMSPosture p;
  // Captured before a name is made, so a failure uses up no number and leaves the list unchanged.
  if (!captureManikinPosture(manikin, &p.values)) return false;
  p.name = makeUniquePostureName();
  postures.push_back(std::move(p));
  return true;
}

bool KeyFrameMotionSimulation::insertPosture(long manikin, int index) {
  // The index has to be that of an existing posture, which then moves one place down. An index
  // equal to the count is refused; adding at the end is appendPosture's task.
  if (index < 0 || index >= postureCount()) return false;
  KFMSPosture p;
  if (!captureManikinPosture(manikin, &p.values)) return false;
  p.name = makeUniquePostureName();
  postures.insert(postures.begin() + index, std::move(p));
  return true;
}

bool KeyFrameMotionSimulation::replacePosture(long manikin, int index) {
  if (index < 0 || index >= postureCount()) return false;
  KFMSPostureValues v;
  if (!captureManikinPosture(manikin, &v)) return false;
  // Only the joint values change; name and place in the list stay, so the table needs no update.
  postures[static_cast<size_t>(index)].values = std::move(v);
  return true;
}

bool KeyFrameMotionSimulation::renamePosture(int index, const std::string& name) {
  // The search for duplicates includes the posture itself, so renaming it to its present name is
  // refused as well.
  if (index < 0 || index >= postureCount() || postureExists(name)) return false;
  postures[static_cast<size_t>(index)].name = name;
  return true;
}

bool KeyFrameMotionSimulation::swapPostures(int a, int b) {
  if (a < 0 || b < 0 || a >= postureCount() || b >= postureCount()) return false;
  std::swap(postures[static_cast<size_t>(a)], postures[static_cast<size_t>(b)]);
  return true;
}

bool KeyFrameMotionSimulation::movePostureByName(int index, const std::string& name) {
  if (index < 0 || index >= postureCount()) return false;
  // Looks only behind `index`, because the places before it are already settled when
  // KV_KFMSSortPostures works from top to bottom. If the posture is already in its place nothing
  // is found and nothing moves.
  for (int k = index + 1; k < postureCount(); ++k)
    if (postures[static_cast<size_t>(k)].name == name) return swapPostures(index, k);
  return false;
}

bool KeyFrameMotionSimulation::showPosture(long manikin, int index) {
  if (index < 0 || index >= postureCount()) return false;
  applyPosture(manikin, postures[static_cast<size_t>(index)].values);
  return true;
}

bool KeyFrameMotionSimulation::removePosture(int index) {
  if (index < 0 || index >= postureCount()) return false;
  postures.erase(postures.begin() + index);
  return true;
}

KeyFrameMotionSimulation& KV_KFMSObject() {
  // Created on first use. The reference holds until KV_KFMSResetModule destroys the object, so it
  // should be fetched anew in each callback.
  if (!g_object) g_object = std::make_unique<KeyFrameMotionSimulation>();
  return *g_object;
}

void KV_KFMSResetModule() { g_object.reset(); }

// ---- callbacks ---------------------------------------------------------------

extern "C" {

int KV_KFMSGetBoundaryPosturesMys(double* first, double* second) {
  KeyFrameMotionSimulation& s = KV_KFMSObject();
  // The file is read on every call, so a changed file takes effect without a restart. When reading
  // fails, the values the object holds at that point are passed on.
  s.readParameters();
  if (first) *first = s.parameters.my1;
  if (second) *second = s.parameters.my2;
  return 0;
}

int KV_KFMSInit(void) { return ActiveManikin() ? 0 : Message(10); }

int KV_KFMSAppendPosture(void) {
  const long manikin = ActiveManikin();
  if (!manikin) return Message(10);
  KeyFrameMotionSimulation& s = KV_KFMSObject();
  // The count before appending is the index the new posture gets; with two rows of offset, the
  // first posture lands in row 2.
  const int index = s.postureCount();
  s.appendPosture(manikin);
  if (const DM_ID t = Table()) {
    const int row = index + 2;
    BdmSetInteger(t, DMA_rowcount, 0, row);
    SetCell(row, s.postureName(index));
    // Scrolls the table to the new row, which may lie below the visible part.
    BdmSetInteger(t, DMA_topitem, 0, row);
  }
  ButtonsRule();
  return 0;
}

int KV_KFMSInsertPosture(int index) {
  const long manikin = ActiveManikin();
  if (!manikin) return Message(10);
  KeyFrameMotionSimulation& s = KV_KFMSObject();
  // An index outside the list changes neither the list nor the table.
  if (s.insertPosture(manikin, index)) {
    if (const DM_ID t = Table()) {
      KV_InsertTFRow(t, index + 2);
      SetCell(index + 2, s.postureName(index));
    }
  }
  ButtonsRule();
  return 0;
}

int KV_KFMSReplacePosture(int index) {
  const long manikin = ActiveManikin();
  if (!manikin) return Message(10);
  KV_KFMSObject().replacePosture(manikin, index);
  return 0;
}

int KV_KFMSRenamePosture(int index, const char* name) {
  KeyFrameMotionSimulation& s = KV_KFMSObject();
  const std::string wanted = name ? name : "";
  int result = 0;
  if (wanted.empty())
    result = Message(38);
  else if (!s.renamePosture(index, wanted))
    result = Message(1658, wanted.c_str());
  // After a refusal the cell may still show the rejected entry, so the stored name is written
  // back. Without this, a later sort would look for a name the list does not have.
  if (result && index >= 0 && index < s.postureCount()) SetCell(index + 2, s.postureName(index));
  return result;
}

int KV_KFMSPostureUp(int index) {
  KeyFrameMotionSimulation& s = KV_KFMSObject();
  // The first posture has nothing above it. The refusal returns 23 without showing a message.
  if (index < 1 || index >= s.postureCount()) return 23;
  s.swapPostures(index, index - 1);
  if (const DM_ID t = Table()) KV_ExchangeTFRows(t, index + 2, index + 1);
  ButtonsRule();
  return 0;
}

int KV_KFMSPostureDown(int index) {
  KeyFrameMotionSimulation& s = KV_KFMSObject();
  // The row below, index + 3, has to exist in the table too. With 4 postures and 5 rows, index 2
  // swaps rows 4 and 5, while index 3 is refused. Without a table Rows() is 0 and nothing moves.
  if (index < 0 || index >= s.postureCount() - 1 || index + 3 > Rows()) return 23;
  s.swapPostures(index, index + 1);
  if (const DM_ID t = Table()) KV_ExchangeTFRows(t, index + 2, index + 3);
  ButtonsRule();
  return 0;
}

int KV_KFMSSortPostures(void) {
  KeyFrameMotionSimulation& s = KV_KFMSObject();
  const int rows = Rows();
  // The table's order is the model and the list follows it by swaps. With the list A, B, C and the
  // rows B, C, A, row 2 gives B, A, C and row 3 gives B, C, A. This relies on the names being
  // unique.
  for (int r = 2; r <= rows; ++r) s.movePostureByName(r - 2, Cell(r, 1));
  return 0;
}

int KV_KFMSDeletePostures(void) {
  KeyFrameMotionSimulation& s = KV_KFMSObject();
  const DM_ID t = Table();
  // From the bottom up, because deleting a row moves up those below it; the rows still to be
  // checked keep their numbers and their match to the postures.
  for (int r = Rows(); t && r >= 2; --r) {
    if (!BdmGetBooleanIdx(t, DMA_active, static_cast<DM_UInt>(r), 1)) continue;
    // The row goes only when its posture did, so that list and table stay the same length.
    if (s.removePosture(r - 2)) KV_DeleteTFRow(t, r);
  }
  ButtonsRule();
  return 0;
}

int KV_KFMSDeleteAllPostures(void) {
  KeyFrameMotionSimulation& s = KV_KFMSObject();
  const DM_ID t = Table();
  for (int r = Rows(); t && r >= 2; --r)
    if (s.removePosture(r - 2)) KV_DeleteTFRow(t, r);
  // Postures without rows (no table) go as well.
  s.removeAllPostures();
  if (t) KV_DeleteAllTFRows(t);
  ButtonsRule();
  return 0;
}

int KV_KFMSShowPosture(int index) {
  KV_SetGUIWaitCursor(1);
  const long manikin = ActiveManikin();
  if (!manikin) {
    KV_SetGUIWaitCursor(0);
    return Message(10);
  }
  // Posture and position are saved before the new posture is applied, as the undo needs the state
  // from before. If the allocation fails, the posture is still shown, only without an undo.
  auto* state = static_cast<tKvManState*>(MemAllocF2(sizeof(tKvManState), __FILE__, __LINE__));
  if (state) {
    *state = tKvManState{};
    KV_SaveManState(state, KV_MS_POSTURE | KV_MS_POSITION);
  }
  // For the failing path only: frees what the state holds, then the state itself.
  auto drop = [&] {
    if (!state) return;
    KV_FreeManState(state);
    MemFreeF2(reinterpret_cast<void**>(&state), __FILE__, __LINE__);
  };
  if (!KV_KFMSObject().showPosture(manikin, index)) {
    drop();
    KV_SetGUIWaitCursor(0);
    return Message(23, "KeyFrameMotionSimulation::showPosture()");
  }
  int graph = 0;
  // The manikin's display record is refreshed only when it has a graph and a record; otherwise the
  // step is left out.
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph) == 0)
    if (KDS_Manikin record = KV_DisplayManikinRecord(graph)) KDS_Manikin_Update(record);
  // The state is handed over to the undo here, so it is neither used nor freed afterwards.
  if (state) KV_UseManStateForUndo(state, "TX_KV_ShowPosture");
  KV_SetGUIWaitCursor(0);
  UpdateExistingWorkspaces(4);
  KV_UpdateAnalysis(1);
  return 0;
}

int KV_KFMSActiveIndex(void) {
  // The first selected row decides when several are selected. -1 stands for no selection or no
  // table, and the functions taking an index refuse it.
  const DM_ID t = Table();
  for (int r = 2; t && r <= Rows(); ++r)
    if (BdmGetBooleanIdx(t, DMA_active, static_cast<DM_UInt>(r), 1)) return r - 2;
  return -1;
}

}  // extern "C"

namespace {
// The automatic analysis's results and the animation's computation reach
// the key-frame motion simulation through these.
struct InstallKeyFrameHooks {
  // Runs during static initialisation, before main when linked into the program, so the hooks are
  // set without an explicit call. It only stores function addresses; the simulation object itself
  // is not created yet.
  InstallKeyFrameHooks() {
    // Zeroed first, so a hook not assigned below is null.
    KV_AutoResultKeyFrameHooks hooks{};
    hooks.deleteAllPostures = KV_KFMSDeleteAllPostures;
    hooks.init = KV_KFMSInit;
    hooks.appendPosture = KV_KFMSAppendPosture;
    KV_AutoResultSetKeyFrameHooks(&hooks);
    KV_AnimSimSetBoundaryShares(KV_KFMSGetBoundaryPosturesMys);
  }
} g_installKeyFrameHooks;
}  // namespace
