#!/usr/bin/env bash
# Installs the package that scripts/package.sh made, as a user would, starts the
# installed program, renders its main window offscreen, and checks that every
# shared object it loads (and the SQL drivers, the desktop's platform plugin and the
# Arabic font it uses) comes from a package it depends on; then removes it.
# Non-zero when any step fails, so that a missing run-time dependency fails CI.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(ls build/rukna_*.deb)
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
apt_get() { DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=300 -y -q "$@"; }
work=$(mktemp -d)
cleanup() { apt_get remove rukna >/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
apt_get install --no-install-recommends "./$deb" >"$work/apt.log" || { cat "$work/apt.log"; exit 1; }

echo "== /usr/bin/rukna --version"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/rukna --version

echo "== main window rendered offscreen by the installed program"
HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" RUKNA_CONFIG= \
  QT_QPA_PLATFORM=offscreen LD_DEBUG=files \
  /usr/bin/rukna --screenshot "$work/window.png" 2>"$work/loaded.log"
[ "$(head -c 8 "$work/window.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  { echo "no picture of the main window"; exit 1; }
echo "$work/window.png: $(stat -c %s "$work/window.png") bytes"

echo "== every file the program needs comes from a dependency"
plugins=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/qt6/plugins
needed=("$plugins"/sqldrivers/libq{sqlite,sqlpsql,sqlodbc}.so "$plugins/platforms/libqxcb.so")
needed+=($(sed -n 's/.*calling init: //p' "$work/loaded.log"))
needed+=($(ldd "${needed[@]:0:4}" | sed -n 's/.*=> \(\/[^ ]*\).*/\1/p'))
needed+=("$(fc-match -f '%{file}' 'Noto Sans Arabic')")
apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
  --no-breaks --no-replaces --no-enhances rukna |
  sed -n 's/^ *\(Pre\)\{0,1\}Depends: <\{0,1\}\([^>:]*\).*/\2/p; s/^\([^ ].*\)$/\1/p' |
  sort -u >"$work/closure"
# One dpkg query for all files: the /usr-merged and resolved names of each too.
printf '%s\n' "${needed[@]}" | sort -u >"$work/needed"
while read -r file; do
  printf '%s\n' "$file" "${file#/usr}" "/usr$file" "$(readlink -f "$file")"
done <"$work/needed" | sort -u >"$work/names"
xargs dpkg -S <"$work/names" 2>/dev/null | sed 's/^\([^:]*\)[^ ]* \(.*\)$/\2 \1/' >"$work/owners" || true
missing=0
while read -r file; do
  owner=""
  for candidate in "$file" "${file#/usr}" "/usr$file" "$(readlink -f "$file")"; do
    owner=$(awk -v f="$candidate" '$1 == f { print $2; exit }' "$work/owners")
    [ -n "$owner" ] && break
  done
  if [ -z "$owner" ]; then
    echo "no package owns $file"; missing=1
  elif ! grep -qx "$owner" "$work/closure"; then
    echo "$file comes from $owner, which rukna does not depend on"; missing=1
  fi
done <"$work/needed"
[ "$missing" -eq 0 ] && echo "$(wc -l <"$work/needed") files, all from dependencies of rukna"
exit "$missing"
