# Sourced by run.sh and test.sh. Started through sudo, the scripts install as
# root but build and run as the user who called sudo: a build/ owned by root
# would break that user's next build, and the shop's database, data source
# and settings belong in the user's home, not root's.
as_user=()
if ((EUID == 0)) && [[ -n ${SUDO_USER:-} && $SUDO_USER != root ]]; then
  as_user=(sudo -u "$SUDO_USER" -H
           --preserve-env=DISPLAY,WAYLAND_DISPLAY,XAUTHORITY,XDG_RUNTIME_DIR,QT_QPA_PLATFORM,CMAKE_BUILD_TYPE,CMAKE_BUILD_PARALLEL_LEVEL,CTEST_PARALLEL_LEVEL,TMPDIR)
fi

# Refuses a build folder that the building user could not write.
check_build_folder() {
  local user=${SUDO_USER:-$(id -un)}
  ((${#as_user[@]} == 0)) && user=$(id -un)
  if [[ -e build ]] && ! "${as_user[@]}" test -w build; then
    echo "$1: build/ belongs to $(stat -c %U build), so $user cannot build there." >&2
    echo "$1: remove it (sudo rm -rf build) and run this again." >&2
    exit 1
  fi
}
