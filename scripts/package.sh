#!/usr/bin/env bash
# Builds the Debian package build/rukna_<version>_<arch>.deb (cpack -G DEB) from the
# normal build folder and checks it with desktop-file-validate, appstreamcli and
# lintian; non-zero when a validator reports an error.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh dpkg-dev desktop-file-utils appstream lintian
bash scripts/build.sh
rm -f build/rukna_*.deb
(cd build && cpack -G DEB >/dev/null)
deb=$(ls build/rukna_*.deb)

contents=$(mktemp -d)
trap 'rm -rf "$contents"' EXIT
dpkg-deb -x "$deb" "$contents"
echo "== desktop-file-validate"
desktop-file-validate "$contents"/usr/share/applications/*.desktop
echo "== appstreamcli validate"
appstreamcli validate --no-net "$contents"/usr/share/metainfo/*.metainfo.xml
echo "== lintian"
lintian --fail-on error "$deb"
echo "== $deb ($(du -k "$deb" | cut -f1) KiB)"
dpkg-deb -f "$deb" Depends Recommends Suggests
