# Sourced: the environment every Wine run of ours shares, for the 32-bit
# prefix given as $1. Quiet, and without the installers Wine would offer.
use_wine_prefix() {
  export WINEPREFIX=$1 WINEARCH=win32
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
}
