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
  local root=$1 dir=$2 build=$3 folder why
  # A folder that cannot be made (no inodes left, a read-only file system)
  # stops the caller before the program starts, as a wrong call does.
  for folder in home data data/man data/geometry data/tasks data/refpoints; do
    why=$(mkdir -p -- "$dir/$folder" 2>&1) || {
      local started=program
      [ "$(basename "$0")" != run-job ] || started=job
      echo "$(basename "$0"): the $started did not start: the folder $dir/$folder cannot be" \
        "made (${why##*: })" >&2
      exit 2
    }
  done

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
  # (runtime/README.md).  A caller without them gets the settings of this
  # installation's build: random, made once and kept in
  # BUILD/korvel-model-cipher (readable only by the user), so that every job
  # and every interactive session of the installation, whatever directory
  # holds its files, reads the data sets the others wrote.
  if [ -z "${KORVEL_MODEL_KEY:-}" ] || [ -z "${KORVEL_MODEL_IV:-}" ]; then
    local cipher=$build/korvel-model-cipher legacy=$dir/home/.korvel-model-cipher
    if [ ! -f "$cipher" ]; then
      # Written aside and linked into place: of two first runs at once, one
      # makes the file and both read the same whole pair.
      local made
      made=$(umask 077 && mktemp -- "$build/.korvel-model-cipher.XXXXXX") || {
        echo "$(basename "$0"): cannot write cipher settings in $build" \
          "(set KORVEL_MODEL_KEY and KORVEL_MODEL_IV)" >&2
        exit 2
      }
      # A directory that kept settings of its own (as earlier runs did, in
      # home/.korvel-model-cipher) gives the installation its pair, so that
      # its data sets stay readable.
      # A pair not written whole (a full disk) is removed, never linked.
      if ! if [ -f "$legacy" ]; then
        cat -- "$legacy" > "$made"
      else
        printf '%s\n%s\n' "$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')" \
          "$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')" > "$made"
      fi 2>/dev/null || [ "$(wc -l < "$made")" -ne 2 ]; then
        rm -f -- "$made"
        echo "$(basename "$0"): cannot write cipher settings $cipher: the disk is full or" \
          "the folder cannot be written (set KORVEL_MODEL_KEY and KORVEL_MODEL_IV)" >&2
        exit 2
      fi
      ln -- "$made" "$cipher" 2>/dev/null || true
      rm -f -- "$made"
    fi
    if [ -f "$legacy" ] && ! cmp -s -- "$legacy" "$cipher"; then
      echo "$(basename "$0"): data sets saved in $dir before with its own cipher settings" \
        "open with KORVEL_MODEL_KEY and KORVEL_MODEL_IV set from the lines of $legacy" >&2
    fi
    { read -r KORVEL_MODEL_KEY && read -r KORVEL_MODEL_IV; } < "$cipher" || {
      echo "$(basename "$0"): unreadable cipher settings $cipher" >&2
      exit 2
    }
  fi
  export KORVEL_MODEL_KEY KORVEL_MODEL_IV
}
