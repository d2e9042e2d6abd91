# A standing reach study, run with no screen and the standing posture model:
#
#   scripts/run-job -c examples/standing_reach.rc examples/standing_reach.tcl /tmp/korvel-standing
#
# No command of a job chooses the posture model: a new manikin takes the one
# the configuration files choose (section STARTUP_OPTIONS, key
# POSTURE_MODEL), and the installation's is the car driver ("auto").  The
# user configuration examples/standing_reach.rc chooses the standing model
# ("steh"); run-job -c makes it the job's korvelng.rc, which the program
# reads at start-up, before the job runs.  The report header names the
# posture model the manikin had ("Posture model;Standing;").
#
# A medium woman of the USA typology stands with both feet on the floor; her
# right hand reaches forward at the height of her right shoulder joint, and
# the posture that does it is computed.  A manikin that comes to stand (the
# standing model chosen for him) keeps his centre of gravity over his feet:
# his task holds the balance over both feet from the start (the report's
# "Balance" section).  The job writes the coordinates of the skeleton points
# and the joint angles of the upright posture and of the reach as CSV
# reports, the model data of both (standing_reach_upright.exp,
# standing_reach.exp: skeleton, skin, centres of gravity and masses), and
# draws a picture of the scene.
#
# Every built-in command answers its result code as text ("0" is success).
# `check` ends the job with an error naming the command when it fails.

proc check {what result} {
  if {$result ne "0"} {
    error "$what failed with result $result"
  }
}

set out $env(TEMP)

# --- The manikin -------------------------------------------------------------
# CreateManikinFromTypology Name Hand Foot Sex Posture DirType ApplMode
#   HPointX HPointY HPointZ Skin Height Corpulence Proportion AgeGroup
#   AgeInMonths Acceleration Nation Korvel
# A woman (20562) without shoes (Foot 20601), medium body height (20383),
# medium waist (20402) and torso (20422), age group "18-70" (21041) of the
# USA (21404) in the year 2012, in the standing pre-adjustment posture of
# the installation (upright, arms hanging).  Her H-point goes 844 mm above
# the origin (ApplMode 20163, absolute): standing, her toe tips are 843.9 mm
# below it, so her soles are on the floor z = 0.
set posture [file join $env(KORVEL_ROOT) runtime data posture_models steh.pap]
check "creating the manikin" [CreateManikinFromTypology StandingReach 0 20601 20562 $posture \
    20322 20163 0 0 844 0 20383 20402 20422 21041 0 2012 21404 Korvel]
set man $Korvel

# Coordinates of every skeleton point and every joint's angles of the
# current posture as CSV (the format "Excel"), as $out/<stem>_coords.csv
# and $out/<stem>_joints.csv; the header and the task as well.
proc report {stem} {
  global out
  check "clearing the analysis" [AutoAnalysisClear]
  check "choosing CSV" [AutoAnalysisSetTxtOutputFormat Excel]
  check "naming the reports" [AutoAnalysisSetFilename [file join $out $stem] -2]
  check "naming the manikin" [AutoAnalysisSetFilename StandingReach 20002]
  check "naming the task" [AutoAnalysisSetFilename StandingReach 20004]
  check "the header" [AutoAnalysisUseHeader]
  check "the restrictions" [AutoAnalysisUseRestrictions]
  check "the coordinates" [AutoAnalysisUseAllBP COORDINATES_SKELETONPOINT]
  check "the joint angles" [AutoAnalysisUseAllBP JOINTANGLES]
  check "analysing the posture" [AutoAnalysisRunAll 1 1]
  check "writing the $stem reports" [AutoAnalysisGenResults]
  check "releasing the analysis" [AutoAnalysisClear]
}
report standing_reach_upright
check "exporting the upright model data" [ExportExp [file join $out standing_reach_upright.exp]]

# --- The task ----------------------------------------------------------------
# Both feet (heel and ball) stay where they are.
foreach point {FUR_3_6 FUL_3_6 FBR_0_9 FBL_0_9} {
  check "fixing $point" [FixManPoint $man $point]
}
# Standing upright, her right shoulder joint is 1271 mm above the floor and
# 182 mm to the right of her middle; the right hand's grasp point is held
# 500 mm in front of her hip centre at that height (millimetres, x forward,
# y left, z up), within the reach of her arm.
check "fixing the right hand" [DefineFixationRestriction RG1R_0_6 {500.0, -182.0, 1271.0}]

# --- The posture -------------------------------------------------------------
# CalculatePosture Korvel ForceBased SelfCollision OptimiseComfort PrePosition:
# the posture that fulfils the task and that the standing model rates best.
# It starts pre-positioned: a manikin of the standing model takes his right
# heel (FUR_3_6) as the pre-adjustment point, and the task holds it where she
# stands.  (Without examples/standing_reach.rc the manikin is a car driver,
# whose pre-adjustment point, the H-point, nothing holds here: the job stops
# at this step and standard error says why.)
check "computing the posture" [CalculatePosture $man 0 0 1 1]
report standing_reach
check "exporting the model data" [ExportExp [file join $out standing_reach.exp]]

check "drawing the picture" [DumpWorkspaces [file join $out standing_reach.png]]

puts "Standing reach: done"
