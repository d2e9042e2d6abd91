# A seated reach study, run with no screen:
#
#   scripts/run-job examples/seated_reach.tcl /tmp/korvel-job
#
# A medium man of the USA typology sits with his hip point and feet held
# where they are; his right hand reaches for a point in front of him, the
# posture that does it is computed, and his neck and head are turned and
# bent so that he looks at his hand.  The
# job then saves the task, the posture and the body dimensions as data sets,
# writes the automatic analysis as CSV and as HTML, exports the manikin's
# model data and draws a picture of the scene.
#
# Every built-in command answers its result code as text ("0" is success).
# `check` ends the job with an error naming the command when it fails, so
# the program ends with exit code 1 and the stderr log says why.
#
# Everything the job writes goes to the directory $env(TEMP), which
# run-job points at its output directory; the data sets go to the private
# data-set directories of the options.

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
# A man (20561) without shoes (Foot 20601), medium body height (20383),
# medium waist (20402) and torso (20422), age group "18-70" (21041) of the
# USA (21404) in the year 2012.  The car driver's pre-adjustment posture of
# the installation (a file named by its path) seats him, and he is placed
# with his H-point at the origin (ApplMode 20163, absolute).  The options
# give a new manikin the car driver's posture model.
set posture [file join $env(KORVEL_ROOT) runtime data posture_models auto.pap]
check "creating the manikin" [CreateManikinFromTypology SeatedReach 0 20601 20561 $posture 20322 \
    20163 0 0 0 0 20383 20402 20422 21041 0 2012 21404 Korvel]
set man $Korvel

# --- The task ----------------------------------------------------------------
# The hip point and both feet (heel and ball) stay where they are.
check "fixing the hip point" [FixHPoint $man]
foreach point {FUR_3_6 FUL_3_6 FBR_0_9 FBL_0_9} {
  check "fixing $point" [FixManPoint $man $point]
}
# The right hand's grasp point is held at a point ahead of and above the
# hip point (millimetres, x forward, y left, z up), within the arm's reach.
check "fixing the right hand" [DefineFixationRestriction RG1R_0_6 {400.0, -250.0, 350.0}]

# --- The posture -------------------------------------------------------------
# CalculatePosture Korvel ForceBased SelfCollision OptimiseComfort PrePosition
check "computing the posture" [CalculatePosture $man 0 0 1 0]

# The neck and head turned and bent towards the hand (degrees): the
# cervicothoracic (GHB), mid-cervical (GHH) and head-neck (GKH) joints, x
# turning (negative to the right), y bending sideways (positive to the
# right), z bending forwards, each within its joint's range (the head-neck
# joint's side bend, skull to C2, to 6.5 to each side).  Together the neck
# turns 25 degrees to the right, bends 15 to the right and 36 forwards,
# within the published cervical ranges (AAOS 1965: rotation 60, lateral
# bending 45, flexion 45), and the line of sight from the eyes' midpoint
# (GAUM) through the fixation point (PFIX) passes within a few degrees of
# the hand's point over the trunk, which sits upright: nothing in the task
# holds it from behind.
foreach {joint x y z} {GHB -5.0 5.0 12.0 GHH -5.0 5.0 12.0 GKH -15.0 5.0 12.0} {
  check "finding the joint $joint" [GetJointID $man $joint 0]
  check "moving the joint $joint" [MoveJoint $man $Korvel $x $y $z]
}
check "finding the head-neck joint" [GetJointID $man GKH 0]
set head $Korvel
check "reading the head's angles" [GetJointAngles $man $head 0 0 0]
puts [format "Head-neck joint: %.3f %.3f %.3f" $AngleX $AngleY $AngleZ]

# --- The data sets -----------------------------------------------------------
# Saved by name into the private data-set directories of the options (run-job
# points them into its output directory): the task as SeatedReach.tsk, the
# posture as SeatedReach.pos, the body dimensions as SeatedReach.bodydims.
check "saving the task" [SaveRestrictionsSetNew SeatedReach]
check "saving the posture" [SavePostureSetNew SeatedReach]
check "saving the body dimensions" [SaveBodyDimensionsSetNew SeatedReach]

# --- The automatic analysis --------------------------------------------------
# One run (manikin 1, task 1) with the report header, the body dimensions,
# the task's restrictions, the coordinates of every skeleton point, every
# joint's angles and the comfort values; written once as CSV (the format
# "Excel") and once as HTML, as $out/seated_reach_<part>.csv and .html.
foreach format {Excel HTML} {
  check "clearing the analysis" [AutoAnalysisClear]
  check "choosing $format" [AutoAnalysisSetTxtOutputFormat $format]
  check "naming the reports" [AutoAnalysisSetFilename [file join $out seated_reach] -2]
  check "naming the manikin" [AutoAnalysisSetFilename SeatedReach 20002]
  check "naming the task" [AutoAnalysisSetFilename SeatedReach 20004]
  check "the header" [AutoAnalysisUseHeader]
  check "the body dimensions" [AutoAnalysisUseBodyDimensions]
  check "the restrictions" [AutoAnalysisUseRestrictions]
  check "the coordinates" [AutoAnalysisUseAllBP COORDINATES_SKELETONPOINT]
  check "the joint angles" [AutoAnalysisUseAllBP JOINTANGLES]
  check "the comfort" [AutoAnalysisUseComfort]
  check "analysing the posture" [AutoAnalysisRunAll 1 1]
  check "writing the $format reports" [AutoAnalysisGenResults]
}
# The analysis keeps its results until the next clear: release them.
check "releasing the analysis" [AutoAnalysisClear]

# --- Model data and picture --------------------------------------------------
# The manikin's model data (every section) as seated_reach.exp, and the
# scene as a PNG picture: with no workspace open (a batch run opens none) it
# is drawn offscreen at 1024 x 768 pixels with the default 3D view.
check "exporting the model data" [ExportExp [file join $out seated_reach.exp]]
check "drawing the picture" [DumpWorkspaces [file join $out seated_reach.png]]

puts "Seated reach: done"
