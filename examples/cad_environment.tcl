# A CAD environment around a seated manikin, run with no screen:
#
#   scripts/run-job examples/cad_environment.tcl /tmp/korvel-cad
#
# A medium man of the USA typology sits with his H-point at the origin.
# A cockpit (examples/data/cockpit.igs: a steering wheel RIM and a gear
# LEVER, see examples/data/README.md) is imported, a reference point is
# created, the wheel is moved closer and higher and the lever swung about
# the vertical axis through the H-point; the lever is then tied to the
# right hand by the connection file examples/data/cockpit.con.  The job
# saves the environment as the geometry data set CadEnvironment and draws a
# picture of the scene.
#
# Every built-in command answers its result code as text ("0" is success).
# `check` ends the job with an error naming the command when it fails.

proc check {what result} {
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
# A man (20561) without shoes (Foot 20601), medium body height (20383),
# medium waist (20402) and torso (20422), age group "18-70" (21041) of the
# USA (21404) in the year 2012, seated in the car driver's pre-adjustment
# posture with his H-point at the origin (ApplMode 20163, absolute).
set posture [file join $env(KORVEL_ROOT) runtime data posture_models auto.pap]
check "creating the manikin" [CreateManikinFromTypology Driver 0 20601 20561 $posture 20322 \
    20163 0 0 0 0 20383 20402 20422 21041 0 2012 21404 Korvel]

# --- The cockpit -------------------------------------------------------------
# Each named solid of the file arrives as a group of its faces.
check "importing the cockpit" [ImportIGES [file join $data cockpit.igs]]

# A reference point at the rim's centre as the file has it (millimetres,
# x forward, y left, z up).
check "creating the point" [CreatePoint 520.0 0.0 480.0 WHEEL_CENTRE GlobalIndex LocalIndex]

# The wheel 40 mm towards the driver and 30 mm up; the lever swung by
# 8 degrees about the vertical axis through the origin.
check "moving the wheel" [TranslateGeometry RIM -40.0 0.0 30.0]
check "swinging the lever" [RotateGeometry Z LEVER 8.0]

# --- The connection ----------------------------------------------------------
# The lever follows the right wrist joint GHAR along x (the file's one
# translational DOF block).
check "loading the connections" [OpenGeoConnDataSet [file join $data cockpit.con]]

# --- Data set and picture ----------------------------------------------------
# The environment saved by name into the private geometry data-set
# directory of the options (run-job points it into its output directory) as
# CadEnvironment.SAT, and the scene drawn offscreen at 1024 x 768 pixels
# with the default 3D view.
check "saving the geometry" [SaveGeometryArchiveSetNew CadEnvironment]
check "drawing the picture" [DumpWorkspaces [file join $out cad_environment.png]]

puts "CAD environment: done"
