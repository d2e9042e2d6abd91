# Sourced by scripts/run-job and scripts/korvel: the environment of the
# program in this repository's installation (runtime/ and its korvel.ini),
# with the user's files in a directory of the caller's choice.
#
#   korvel_installation ROOT DIR BUILD
#
# ROOT is the repository; DIR (an absolute path) gets the program's home
# (DIR/home) and the private data-set directories (DIR/data/...); BUILD is
# the build directory whose bin/ holds the installation's helper programs
# (the CAD converters, the video encoder, the modules).  Nothing of
# the caller's own Korvel settings is kept.  The caller sets TEMP (where the
# program's logs go).
korvel_installation() {
  local root=$1 dir=$2 build=$3
  mkdir -p -- "$dir/home" "$dir/data/man" "$dir/data/geometry" "$dir/data/tasks" \
    "$dir/data/refpoints"

  unset KORVEL_RT KORVEL_RT_PROFILE KORVEL_DIALOG KORVELNG_INI_FILE LOCAL_DIR \
    KORVEL_BRANCH_SOLUTION KORVEL_PID || true
  export KORVEL_ROOT=$root
  export KORVEL_INI_FILE=$root/runtime/korvel.ini
  export KORVEL_BIN=$build/bin
  export HOME=$dir/home
  # The private data-set directories (body dimensions, postures and other
  # manikin data; geometry; tasks and restrictions; reference points).
  export MSSPDATP=$dir/data/man ARCHIVP=$dir/data/geometry RESTRIP=$dir/data/tasks \
    RFDATENP=$dir/data/refpoints
  # Data sets are saved enciphered with the installation's cipher settings
  # (runtime/README.md).  A caller without them gets settings of the
  # directory's own: random, kept in home/.korvel-model-cipher (readable only
  # by the user) and used again by later runs with the same directory, so
  # that its data sets can be read back.
  if [ -z "${KORVEL_MODEL_KEY:-}" ] || [ -z "${KORVEL_MODEL_IV:-}" ]; then
    local cipher=$dir/home/.korvel-model-cipher
    if [ ! -f "$cipher" ]; then
      (
        umask 077
        printf '%s\n%s\n' "$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')" \
          "$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')" > "$cipher"
      )
    fi
    { read -r KORVEL_MODEL_KEY && read -r KORVEL_MODEL_IV; } < "$cipher" || {
      echo "$(basename "$0"): unreadable cipher settings $cipher" >&2
      exit 2
    }
  fi
  export KORVEL_MODEL_KEY KORVEL_MODEL_IV
}
