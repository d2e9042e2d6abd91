# A manikin from a landmark measurement, run with no screen:
#
#   scripts/run-job examples/landmark_manikin.tcl /tmp/korvel-landmarks
#
# The measurement examples/data/landmark_subject.csv (a synthetic female
# subject, see examples/data/README.md) gives the anatomical landmarks and
# skin markers of a standing person.  CreateLandmarksBasedManikin builds a
# manikin of the subject's sex from them: an initial manikin with the
# subject's body measures, its skeleton scaled to the landmarks and its
# posture computed so that its joints reach the measured joint centres.
# The job writes the creation's protocol, the report header of the new
# manikin (which names its gender) and a picture of it.
#
# Every built-in command answers its result code as text ("0" is success).
# `check` ends the job with an error naming the command when it fails.

proc check {what result} {
  if {$result ne "0"} {
    error "$what failed with result $result"
  }
}

set out $env(TEMP)
set subject [file join $env(KORVEL_ROOT) examples data landmark_subject.csv]

# --- The manikin -------------------------------------------------------------
# CreateLandmarksBasedManikin SubjectFile ProtocolFile Flexibility
#   SimulationType RefPoints PelvisFlag FootFlag ThoraxFlag Display1 Display2
#   Display3
# Flexibility 0; the posture computed on the joint centres (1); no reference
# points (0); the pelvis as the user's landmarks give it (0), the feet from
# their landmarks (0) and no thorax correction (3).  The last three
# (display flags) are not used.
check "creating the manikin" [CreateLandmarksBasedManikin $subject \
    [file join $out landmark_manikin_protocol.txt] 0 1 0 0 0 3 1 1 1]

# --- Report and picture ------------------------------------------------------
# The report header of the new manikin (manikin 1, task 1) as CSV, as
# $out/landmark_manikin_header.csv; then the scene drawn offscreen at
# 1024 x 768 pixels with the default 3D view.
check "clearing the analysis" [AutoAnalysisClear]
check "choosing CSV" [AutoAnalysisSetTxtOutputFormat Excel]
check "naming the reports" [AutoAnalysisSetFilename [file join $out landmark_manikin] -2]
check "naming the manikin" [AutoAnalysisSetFilename Subject 20002]
check "naming the task" [AutoAnalysisSetFilename Subject 20004]
check "the header" [AutoAnalysisUseHeader]
check "analysing the posture" [AutoAnalysisRunAll 1 1]
check "writing the report" [AutoAnalysisGenResults]
check "releasing the analysis" [AutoAnalysisClear]
check "drawing the picture" [DumpWorkspaces [file join $out landmark_manikin.png]]

puts "Landmark manikin: done"
