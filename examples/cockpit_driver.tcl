# A driver in the example cockpit, run with no screen:
#
#   scripts/run-job examples/cockpit_driver.tcl /tmp/korvel-driver
#
# A very short woman of the USA typology in the car driver's pre-adjustment
# posture; the cockpit (examples/data/cockpit.igs, see examples/data/README.md)
# is built for the H-point at the origin, the seat reference point.  Her right
# hand's grasp point has its target on the rim's face.  Pre-positioning puts
# the manikin by its pre-adjustment point, the H-point, on the point the task
# holds it at: without the seat reference in the task it cannot, and the
# computation says so (result 408, the reason on standard error); computed
# without pre-positioning the manikin goes where the hand pulls it (exported
# as cockpit_free.exp); with the H-point fixed at the seat reference point
# the posture is computed with pre-positioning (cockpit_driver.exp).  A
# computed posture that meets the cockpit is reported on standard error.
#
# Every built-in command answers its result code as text ("0" is success).
# `check` ends the job with an error naming the command when it fails.

proc check {what result} {
  puts "RC $what = $result"
  if {$result ne "0"} {
    error "$what failed with result $result"
  }
}

set out $env(TEMP)
set data [file join $env(KORVEL_ROOT) examples data]

# --- The manikin -------------------------------------------------------------
# CreateManikinFromTypology Name Hand Foot Sex Posture DirType ApplMode
#   HPointX HPointY HPointZ Skin Height Corpulence Proportion AgeGroup
#   AgeInMonths Acceleration Nation Korvel
# A woman (20562) without shoes (Foot 20601), very short body height (20381),
# medium waist (20402) and torso (20422), age group "18-70" (21041) of the
# USA (21404) in the year 2012, seated in the car driver's pre-adjustment
# posture with her H-point at the origin (ApplMode 20163, absolute).
set posture [file join $env(KORVEL_ROOT) runtime data posture_models auto.pap]
check "creating the manikin" [CreateManikinFromTypology Driver 0 20601 20562 $posture 20322 \
    20163 0 0 0 0 20381 20402 20422 21041 0 2012 21404 Korvel]
set man $Korvel

# --- The cockpit and the task -------------------------------------------------
check "importing the cockpit" [ImportIGES [file join $data cockpit.igs]]
check "the hand on the rim" [DefineTargetRestriction RG1R_0_6 RIM(0)]

# CalculatePosture Korvel FaceBound SelfColl OptComfort PrePosition
# Without the seat reference: the H-point has no place to go (408).
puts "RC without the seat reference = [CalculatePosture $man 0 0 1 1]"
# Without pre-positioning nothing holds the H-point either: the hand reaches
# the rim, and where the posture meets the cockpit standard error says so.
puts "RC without pre-positioning = [CalculatePosture $man 0 0 1 0]"
check "exporting the free posture" [ExportExp [file join $out cockpit_free.exp]]
# The H-point held at the seat reference point, the origin of the cockpit.
check "fixing the H-point" [DefineFixationRestriction PHPT {0.0, 0.0, 0.0}]
check "computing the posture" [CalculatePosture $man 0 0 1 1]

# --- Model data ---------------------------------------------------------------
# The model data (skeleton and skin points) of each computed posture.
check "exporting the model data" [ExportExp [file join $out cockpit_driver.exp]]

puts "Cockpit driver: done"
