// The selection kernel: finds among the candidate rows of the motion
// database's objective table the one that meets every selection criterion
// and fits the task best by its similarity level, writes the "1.) Motion
// Selection" section of the simulation report and loads the chosen motion.
// Process-wide progress state: one selection at a time.
#ifndef KORVEL_DBBMOTSIM_MOTIONSELECTIONKERN_H
#define KORVEL_DBBMOTSIM_MOTIONSELECTIONKERN_H

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dbbmotsim/CsvTable.h"
#include "dbbmotsim/LoadKMRFile.h"
#include "dbbmotsim/MotionSelectionExtraction.h"
#include "dbbmotsim/MovementTrajectories.h"

namespace NSAnimCore {
using tSelectionResult = std::map<std::string, std::string>;
}

// The callback also reports the loading of the chosen motion file.
void AC_SetMotionSelectionProgressCallback(tACProgressCallback callback);
// The selection reports 0 to selectionShare, the loading of the motion
// file selectionShare to selectionShare + loadingShare.
void AC_SetMotionSelectionProgressRange(int selectionShare, int loadingShare);

// The whole selection of one simulation part: criteria, candidates and the
// chosen motion written to the report, the motion loaded into the manikin's
// in-betweening (its trajectories recorded for the regular motion only).
NSAnimCore::tReferenceMotion AC_SelectReferenceMotion(
    long manikin, const NSAnimCore::MotionSelectionExtraction& extraction, bool neutral,
    std::ostream& report);

// The selection itself; "ERROR CODE" is "success" or tells what failed.  A
// progress callback asking to abort throws BaseException 55.  Candidates
// whose level is not a number never win and are listed first.
NSAnimCore::tSelectionResult AC_CreateReferenceMotionSelection(
    const NSAnimCore::MotionSelectionParameters* parameters, bool neutral, std::ostream& report);

// Whether the row's cell meets the criterion (always for an ignored
// criterion of the neutral motion).
bool AC_MatchSelectionParameter(const NSAnimCore::CsvTable& table, int row,
                                const NSAnimCore::SelectionParameter& parameter, bool neutral);

// (column, target column) of the first link from table to toTable; both
// empty when there is none.
std::pair<std::string, std::string> AC_FindDatabaseLink(
    const std::vector<NSAnimCore::DatabaseLinkParameter>& links, const std::string& table,
    const std::string& toTable);

const NSAnimCore::CsvTable* AC_FindCsvTable(
    const std::string& name, const std::map<std::string, NSAnimCore::CsvTable>& tables);

#endif  // KORVEL_DBBMOTSIM_MOTIONSELECTIONKERN_H
