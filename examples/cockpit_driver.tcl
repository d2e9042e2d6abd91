# Drivers in the example cockpit, run with no screen:
#
#   scripts/run-job examples/cockpit_driver.tcl /tmp/korvel-driver
#
# The cockpit (examples/data/cockpit.igs, see examples/data/README.md) is
# built for the H-point at the origin, the seat reference point: a steering
# wheel, a floor H30 below the H-point and an accelerator pedal where a car
# package puts them.  A driver's task: each hand's grasp point on the rim
# on its own side, where drivers hold a wheel (the rim's grip regions
# RIM(2), right, from 2 o'clock down to where a hand clears the spoke at 3,
# and RIM(3), left, from 10 down to where it clears the spoke at 9), both
# heels on the floor, the right ball of the foot on the pedal, the H-point
# held on the seat track.
#
# First a very short woman of the USA typology in the car driver's
# pre-adjustment posture.  Pre-positioning puts the manikin by its
# pre-adjustment point, the H-point, on the point the task holds it at:
# without the seat reference in the task it cannot, and the computation says
# so (result 408, the reason on standard error); computed without
# pre-positioning the manikin goes where hands and feet pull it (exported as
# cockpit_free.exp); with the H-point fixed at the seat reference point the
# posture is computed with pre-positioning (cockpit_driver.exp, and a
# picture).  A computed posture that meets the cockpit is reported on
# standard error.
#
# Then the same task for both sexes and all five body heights, each driver
# with the H-point at the seat position drivers of that stature choose (see
# seatTrack below), each in a study of its own: driver_<W|M><height code>.exp (model data) and
# driver_<W|M><height code>_*.csv (the automatic analysis: the header with
# the task's verdict, the restrictions).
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
set posture [file join $env(KORVEL_ROOT) runtime data posture_models auto.pap]

# CreateManikinFromTypology Name Hand Foot Sex Posture DirType ApplMode
#   HPointX HPointY HPointZ Skin Height Corpulence Proportion AgeGroup
#   AgeInMonths Acceleration Nation Korvel
# Sex 20562 a woman, 20561 a man, without shoes (Foot 20601); body height
# 20381 very short ... 20385 very tall; medium waist (20402) and torso
# (20422), age group "18-70" (21041) of the USA (21404) in the year 2012,
# seated in the car driver's pre-adjustment posture with the H-point at the
# origin (ApplMode 20163, absolute).  The new manikin is the active one.
proc createDriver {sex height} {
  global posture Korvel
  check "creating the manikin" [CreateManikinFromTypology Driver 0 20601 $sex $posture 20322 \
      20163 0 0 0 0 $height 20402 20422 21041 0 2012 21404 Korvel]
  return $Korvel
}

# The driver's hands and feet; the H-point comes apart.  Each hand holds
# the rim by the palm's skin over the knuckles (HAR_2_13, HAL_2_13): the
# computed posture closes the hand round the rim from there, the palm on
# the rim's surface and each finger bent until it touches.  A point at the
# fingers' base (RG1R_0_6) lies some 10 mm inside the palm's outer skin, so
# a hand held there passes into the rim.
proc driverTask {} {
  check "the right hand on the rim" [DefineTargetRestriction HAR_2_13 RIM(2)]
  check "the left hand on the rim" [DefineTargetRestriction HAL_2_13 RIM(3)]
  check "the right heel on the floor" [DefineTargetRestriction FUR_3_6 FLOOR]
  check "the left heel on the floor" [DefineTargetRestriction FUL_3_6 FLOOR]
  check "the right ball of the foot on the pedal" [DefineTargetRestriction FBR_0_9 PEDAL]
}
proc seatReference {} {
  check "fixing the H-point" [DefineFixationRestriction PHPT {0.0, 0.0, 0.0}]
}

# The stature (KPH, mm) of a manikin of the typology: the row of the USA
# "18-70" measure table that CreateManikinFromTypology builds the driver
# from, body-height class 1 to 5 with the medium waist and torso (row
# "<class>22").  Those statures are ANSUR II's 5th, 25th, 50th, 75th and
# 95th percentiles (runtime/data/anthropometry/README.md).
proc typologyStature {sex height} {
  global env
  set gender [expr {$sex == 20561 ? "Man" : "Woman"}]
  set path [file join $env(KORVEL_ROOT) runtime data anthropometry typology USA \
      ${gender}18-70.typology]
  set in [open $path]
  set table [read $in]
  close $in
  set code "[expr {$height - 20380}]22"
  if {![regexp "<MType Code=\"$code\">\\s*<MMeasure Name=\"KPH\" Value=\"(\[0-9.\]+)\"" \
          $table -> stature]} {
    error "no stature of row $code in $path"
  }
  return $stature
}

# The H-point on the seat track, which runs level along x through the seat
# reference point.  The UMTRI H-point equation of the IIHS ATD positioning
# procedure (2022) puts a driver of stature S at
#   HPtX = -15.0 + 0.433 S + 0.41 W - 0.24 H30   (mm behind the pedal
# reference point, a level track; no other term of the driver's own).  The
# cockpit fixes W and H30 and puts the seat reference at the 95th-percentile
# man's H-point (S = 1870 mm), the rearmost driving position, so a driver
# of stature S sits 0.433 (1870 - S) mm ahead of it, and no taller driver
# sits behind it.
proc seatTrack {stature} {
  set x [expr {max(0.0, 0.433 * (1870.0 - $stature))}]
  check "fixing the H-point on the seat track" \
      [DefineFixationRestriction PHPT [format "%.3f, 0.0, 0.0" $x]]
  return $x
}

# --- The cockpit and the very short woman ------------------------------------
set man [createDriver 20562 20381]
check "importing the cockpit" [ImportIGES [file join $data cockpit.igs]]
driverTask

# CalculatePosture Korvel FaceBound SelfColl OptComfort PrePosition
# Without the seat reference: the H-point has no place to go (408).
puts "RC without the seat reference = [CalculatePosture $man 0 0 1 1]"
# Without pre-positioning nothing holds the H-point either: hands and feet
# reach their targets, and where the posture meets the cockpit standard
# error says so.
puts "RC without pre-positioning = [CalculatePosture $man 0 0 1 0]"
check "exporting the free posture" [ExportExp [file join $out cockpit_free.exp]]
# The H-point held at the seat reference point, the origin of the cockpit.
seatReference
check "computing the posture" [CalculatePosture $man 0 0 1 1]
# The model data (skeleton and skin points) of the computed posture.
check "exporting the model data" [ExportExp [file join $out cockpit_driver.exp]]
check "drawing the picture" [DumpWorkspaces [file join $out cockpit_driver.png]]
check "removing the manikin" [DeleteManikin]

# --- Ten drivers --------------------------------------------------------------
foreach {sex letter} {20562 W 20561 M} {
  foreach height {20381 20382 20383 20384 20385} {
    set name driver_$letter$height
    set man [createDriver $sex $height]
    driverTask
    set stature [typologyStature $sex $height]
    puts "$name: stature $stature mm, H-point x [seatTrack $stature] mm"
    check "computing the posture of $name" [CalculatePosture $man 0 0 1 1]
    check "exporting the model data of $name" [ExportExp [file join $out $name.exp]]
    # The verdict as the automatic analysis reports it.
    check "clearing the analysis" [AutoAnalysisClear]
    check "choosing CSV" [AutoAnalysisSetTxtOutputFormat Excel]
    check "naming the reports" [AutoAnalysisSetFilename [file join $out $name] -2]
    check "naming the manikin" [AutoAnalysisSetFilename $name 20002]
    check "naming the task" [AutoAnalysisSetFilename Driver 20004]
    check "the header" [AutoAnalysisUseHeader]
    check "the restrictions" [AutoAnalysisUseRestrictions]
    check "analysing the posture" [AutoAnalysisRunAll 1 1]
    check "writing the reports" [AutoAnalysisGenResults]
    check "releasing the analysis" [AutoAnalysisClear]
    check "removing the manikin" [DeleteManikin]
  }
}

puts "Cockpit driver: done"
