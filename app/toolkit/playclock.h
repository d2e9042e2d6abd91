// The playback clock of the autonomous-manikin dialogs: real milliseconds
// scaled by an integer factor and a speed, started, paused, resumed and set
// to a time; and the dialogs' controller that holds it.
//
// The playback clock `PlaybackClock` of the autonomous-manikin dialogs (start,
// pause, resume, set time and speed; real milliseconds of `MilliSecTime` or a
// time source handed in, scaled by a factor and a speed) and their controller
// `AutonomGui` holding it.
#ifndef KORVEL_APP_TOOLKIT_PLAYCLOCK_H
#define KORVEL_APP_TOOLKIT_PLAYCLOCK_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/stopwatch.h"

// A clock time: days, hours, minutes, milliseconds.
struct tClockTime {
  int days = 0;
  int hours = 0;
  int minutes = 0;
  int milliseconds = 0;
};

class PlaybackClock {
 public:
  // Milliseconds of real time; a test hands in its own clock, the default
  // reads the clock's MilliSecTime.
  using tTimeSource = std::function<std::int32_t()>;

  PlaybackClock() = default;
  explicit PlaybackClock(tTimeSource source) : source_(std::move(source)) {}
  // Replaces the time source (null: the millisecond timer again).
  void setTimeSource(tTimeSource source) { source_ = std::move(source); }

  // Back to the new state (the millisecond timer a fresh one; a handed-in
  // source is kept).
  void reset();
  void start(int factor, double speed);
  void resume();
  void pause();
  void setSpeed(double speed);
  void setElapsed(const tClockTime& time);
  // Scaled milliseconds since the start tick.
  int elapsedSinceStart() const;
  // Accumulated time plus, while running, the scaled time since the start
  // tick; all zero when never started.
  tClockTime getElapsed() const;

  bool started() const { return started_; }
  bool running() const { return running_; }
  int factor() const { return factor_; }
  double speed() const { return speed_; }

  // A time in milliseconds split into days, hours, minutes, milliseconds.
  static tClockTime split(int milliseconds);

 private:
  int now() const { return source_ ? source_() : timer_.now(); }

  bool started_ = false;
  bool running_ = false;
  int startTick_ = 0;
  int accumulated_ = 0;
  int factor_ = 1;
  double speed_ = 1.0;
  MilliSecTime timer_;
  tTimeSource source_;
};

// The controller of the autonomous-manikin dialogs: the playback with its
// clock, the behaviour list and edit windows, the topology windows.  One
// instance per process (getInstance); what the user edits lives in the
// dialog objects, which the controller names by the indices of
// getObjectPath.  Its operations report failures by throwing AutonomError
// (a core result other than 3), ProcessError (1 index out of range, 2
// missing argument, 5 bad value or state) or GuiKorvelError (a message
// already shown); the callbacks of app/autonomy/autonomfunc.h catch them.
// The modules: AutonomGuiPlay (playback, windows, start and end),
// AutonomGuiBehaviour and AutonomGuiTopology in app/autonomy/.
class AutonomGui {
 public:
  AutonomGui() = default;
  explicit AutonomGui(PlaybackClock::tTimeSource source) : clock_(std::move(source)) {}

  static AutonomGui& getInstance();
  // The path of dialog object 0 ... 98; ProcessError 1 above.
  static std::string getObjectPath(int index);
  // The object of an index with a full path; the child of an index below
  // the object of another.
  unsigned long id(int index) const;
  unsigned long child(unsigned long parent, int index) const;

  void resetClock() { clock_.reset(); }
  // Takes the kernel's active manikin; true when there is one.
  bool getActiveManikin();
  PlaybackClock& clock() { return clock_; }
  long activeManikin() const { return manikin_; }

  // ---- start, end, playback and windows
  // `showWindow` false: the system and the manikin only, for the topology
  // objects' window, which opens by itself.
  void init(bool showWindow = true);
  void initAutonomous(bool withManikin, long manikin, bool keepSystem);
  void deInitAutonomous();
  void reset();
  void deInit();
  void close();
  bool initialised() const { return initialised_; }
  void control(int type, bool pressButton);
  void timerTick();
  void speedScrolled();
  void speedModified();
  void showMainWindow(bool show);
  void showEditWindow(bool show);
  void showTopologyWindow(bool show);
  void setControlSensitive(bool sensitive);
  void deleteAllBehaviours();
  // The start time in milliseconds of the next behaviour (0: none).
  int nextStartTime();
  static void onAutonomCallback(int mode);
  static int onManikinChanged();
  static int onClearAll();

  // ---- behaviours
  void refreshBehaviourList();
  void updateEditButtons();
  void createInit();
  void createReInit();
  void editInit(int behaviour);
  void editClose();
  void createBehaviour();
  void applyBehaviour(int behaviour);
  void deleteSelectedBehaviours();
  void startTimeModified();
  void editPointInit(int row);
  void editPointClose();
  void walkPointEntered(const double* point);
  void deleteSelectedWalkPoints();
  void updateWalkButtons();
  void loadBehaviours();
  void saveBehaviours();
  // The confirmed file of the load and save windows.
  void loadBehaviourFile(const std::string& path);
  void saveBehaviourFile(const std::string& path);
  int firstActiveRow(unsigned long table);
  void onlyOneActiveRow(unsigned long table);
  void changeRows(unsigned long table, int a, int b);
  // A start time text (":" or blanks between up to four numbers) as a
  // time; false when it does not parse.
  static bool parseStartTime(const std::string& text, tClockTime* time);
  // HH:MM:SS:mmm.
  static std::string formatTime(const tClockTime& time);
  // The dialog's number for a behaviour of the core and back (0: none).
  int behaviourId(void* handle);
  void* behaviourHandle(int id) const;

  // ---- topology objects
  void refreshTopologyList();
  void updateTopologyButtons();
  void topologyCreateInit();
  void topologyCreateReInit();
  void topologyEditInit(const char* name);
  void topologyEditClose();
  void createTopology();
  void applyTopology();
  void deleteSelectedTopologies();
  void clearTopologyData();
  void stepSizeModified(unsigned long entry);
  void offsetFactorModified(unsigned long entry);
  void numberModified(unsigned long entry);
  void loadTopologies();
  void saveTopologies();
  void loadTopologyFile(const std::string& path);
  void saveTopologyFile(const std::string& path);
  void removeAllTopologies();
  // Forgets the selections it set up in the edit windows' objects, so that
  // a dialog loaded anew is set up again (tests).
  void forgetDialog() {
    editSelectionsReady_ = pointSelectionReady_ = topologySelectionsReady_ = false;
  }

 private:
  void setupEditSelections();
  void setupTopologySelections();
  void commitTopology(bool create);
  void hideBehaviourGroup();
  void hideTopologyGroup();
  void showTopologyGroupEmpty();

  PlaybackClock clock_;
  long manikin_ = 0;
  bool initialised_ = false;
  bool updateRegistered_ = false;
  bool clearAllRegistered_ = false;
  bool editSelectionsReady_ = false;
  bool pointSelectionReady_ = false;
  bool topologySelectionsReady_ = false;
  int baseRow_ = 0;
  int pickCount_ = 0;
  std::vector<void*> handles_;
};

#endif  // KORVEL_APP_TOOLKIT_PLAYCLOCK_H
