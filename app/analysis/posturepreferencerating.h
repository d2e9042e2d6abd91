// The posture preference rating: how far the active manikin's posture lies
// from a preferred one (the posture model's probability function, the
// posture of a weightless body read from "%KORVEL_RT%/palomir/0g.pos", or a
// posture the user stored), per degree of freedom of 24 joints, per joint,
// per body region and for the whole body, absolute or against a stored
// reference posture; and its CSV export.  GUI thread only.
//
// Settings are the item numbers of the windows' option menus: preferences
// mode 1 posture model, 2 0g posture, 3 user-defined posture; rating mode
// 1 absolute, 2 relative; assessment method 0 none, 1 maximum, 2 mean.
// Ratings are fractions (0 at the preferred angle, 1 at the joint limit).
//
// The posture preference rating (main window: Analysis): ratings of 24 joints
// against the posture model, the 0g posture (`runtime/palomir/0g.pos`, read
// once through a temporary manikin) or a stored posture, per region and for
// the body, absolute or against a reference; the windows
// "W_KV_PosturePreferenceRating" and "W_KV_PPRConfiguration" (table, charts,
// colour resources "PPR_Color_…", manikin colours) and the CSV export (the
// German title in Windows-1252, written beside and renamed).
#ifndef KORVEL_APP_ANALYSIS_POSTUREPREFERENCERATING_H
#define KORVEL_APP_ANALYSIS_POSTUREPREFERENCERATING_H

#include <map>
#include <string>
#include <vector>

#include "platform/dialog/dm.h"

// One posture: joint angles under "<generic joint>-x|y|z" (degrees), the
// line of vision length under "LFIX" and the body point "GHZ" under
// "Translation-x|y|z".
using PostureSnapshot = std::map<std::string, double>;

struct JointRating {
  double dofValue[3] = {0, 0, 0};
  bool dofRated[3] = {false, false, false};
  double total = 0;
  std::string name;  // the joint's individual display name
};

using JointRatings = std::map<std::string, JointRating>;  // by generic name
using RegionRatings = std::map<std::string, double>;

class PosturePreferenceRating {
 public:
  // Thrown by value by the rating operations.
  enum ErrorCode {
    ERR_METHOD_OR_DATA = 0,
    ERR_NO_MANIKIN = 1,
    ERR_NO_USER_POSTURE = 2,
    ERR_NO_REFERENCE = 3,
  };

  // Reads the 0g posture through a temporary manikin; the manikin active
  // before is active again afterwards.  Throws ERR_METHOD_OR_DATA.
  PosturePreferenceRating();

  bool storePosture(PostureSnapshot& snapshot) const;
  bool applyPosture(const PostureSnapshot& snapshot) const;

  std::vector<std::string> getRegionJoints(const std::string& region, int mode) const;
  std::vector<std::string> getAllRegionJoints(int mode) const;
  const std::vector<std::string>& regions() const { return bodyRegions; }

  JointRatings computeJointRatings(int method, int mode) const;
  JointRatings computeRatings(int method, int mode, int ratingMode) const;
  static void recomputeTotals(JointRatings& ratings, int method);
  RegionRatings computeRegionRatings(const JointRatings& jointRatings, int method, int mode,
                                     int ratingMode) const;
  double computeBodyRating(const RegionRatings& regionRatings, int method, int mode,
                           int ratingMode) const;

  bool setReferencePosture(int mode);
  void updateReference(int jointsMethod, int regionsMethod, int bodyMethod, int mode);
  bool referenceDefined() const { return !referencePosture.empty(); }
  void showPreferencePosture(int mode) const;
  bool exportCsv(const std::string& path, int jointsMethod, int regionsMethod, int bodyMethod,
                 int mode, int ratingMode) const;

  static std::string methodText(int method);
  static std::string modeText(int mode);
  static double aggregate(const std::vector<double>& values, int method);
  static double deviationRating(double angle, double preferred, double lower, double upper);
  // "-" when not valid; else the value (in percent) without decimals, 0
  // below a magnitude of 0.5, with "%" when asked; "[n/a]" when it does
  // not fit 20 characters.
  static std::string formatPercent(double value, bool valid, bool percent);

  PostureSnapshot userPreferencePosture;
  PostureSnapshot zeroGravityPosture;
  PostureSnapshot referencePosture;
  JointRatings referenceJointRatings;
  RegionRatings referenceRegionRatings;
  double referenceBodyRating = 0;

 private:
  std::vector<std::string> bodyRegions;
  std::map<std::string, std::vector<std::string>> regionJoints;
};

// ---- The two windows "W_KV_PosturePreferenceRating" and
// "W_KV_PPRConfiguration".

// The windows' settings (item numbers of the option menus).
struct PprSettings {
  int ratingMode = 1, jointsMethod = 1, regionsMethod = 1, bodyMethod = 1, preferencesMode = 1;
  bool colourByRanges = false;
  int acceptableLimit = 0, nonAcceptableLimit = 0;
};

PprSettings pprReadSettings();
// Recomputes and shows everything; coloursOnly leaves the bar charts.
void pprRefresh(bool coloursOnly);
void pprShowBarChart(DM_ID group, bool absolute, double percent);
void pprResetBarChart(DM_ID group, bool blank);
void pprColourRamp(double percent, double rgb[3]);
void pprSetColourResource(DM_ID resource, double percent);
// The class value of a percentage (0, 50 or 100) for the two limits.
int pprClassValue(double percent, int acceptable, int nonAcceptable);
void pprFillJointsTable(const JointRatings& ratings);
// The rating object (null until the window opened once); for tests the
// object can be dropped again.
PosturePreferenceRating* pprObject();
void pprResetState();

extern "C" {
int KV_PPRInit();
int KV_PPRClose();
int KV_PPRSetReferencePosture();
int KV_PPRShowReferencePosture();
int KV_PPRSetPreferencePosture();
int KV_PPRShowPreferencePosture();
int KV_PPRPreferencesModeChanged(int flag);
int KV_PPRAssessmentMethodChanged();
int KV_PPRRatingModeChanged();
int KV_PPRColorModeChanged();
int KV_PPRManikinVisModeChanged();
int KV_PPRSortByBodyRegions();
int KV_PPRExport();
// The export's file step (the file selector's callback).
int KV_PPRExportFileChosen(const char* path);
}  // extern "C"

#endif  // KORVEL_APP_ANALYSIS_POSTUREPREFERENCERATING_H
