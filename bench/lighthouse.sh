#!/usr/bin/env bash
# Lighthouse's scores (performance, accessibility, best practices, SEO) of the games
# page and the play page, for a phone and a desktop, as a real zelvorn-server serves
# them (a fresh SQLite database, --web-root the built site, a free port of 127.0.0.1).
# Not part of ./test.sh: Lighthouse comes from the npm registry. Install it once in a
# scratch folder outside the repository:
#   mkdir -p /tmp/lh && (cd /tmp/lh && npm i -E lighthouse@12.2.3)
# Usage: bench/lighthouse.sh LIGHTHOUSE_FOLDER [NATIVE_BUILD_DIR [WEB_BUILD_DIR [REPORT_DIR]]]
#   defaults: build, build-web and build-web/lighthouse beside this script's folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
lh="${1:?the folder where lighthouse was installed with npm}/node_modules/.bin/lighthouse"
native="${2:-$root/build}"
web="${3:-$root/build-web}"
out="${4:-$web/lighthouse}"
[ -x "$lh" ] || { echo "no $lh: npm i -E lighthouse@12.2.3 there first" >&2; exit 1; }
export CHROME_PATH="${CHROME_PATH:-/usr/bin/chromium}"

work="$(mktemp -d)"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
"$native/server/zelvorn-server" --listen 127.0.0.1:0 --database "$work/scores.db" --web-root "$web/site" \
  2>"$work/server.log" &
server_pid=$!
for _ in $(seq 100); do
  port="$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\).*|\1|p' "$work/server.log" | head -1)"
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "${port:-}" ] || { cat "$work/server.log" >&2; echo "zelvorn-server did not start" >&2; exit 1; }
base="http://127.0.0.1:$port"

sandbox=""
[ "$(id -u)" -eq 0 ] && sandbox="--no-sandbox"
mkdir -p "$out"
printf '%-8s %-8s %12s %14s %15s %5s\n' page form performance accessibility best-practices SEO
for page in games play; do
  case $page in
    games) url="$base/cgi-bin/screen.pl/games.shtml?r=p&c=b" ;;
    play) url="$base/play/" ;;
  esac
  for form in mobile desktop; do
    preset=()
    [ "$form" = desktop ] && preset=(--preset=desktop)
    flags="--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
    flags+=" --disable-component-update --disable-sync --user-data-dir=$work/profile-$page-$form $sandbox"
    "$lh" "$url" "${preset[@]}" --quiet --output=json --output=html --output-path="$out/$page-$form" \
      --chrome-flags="$flags" >/dev/null
    python3 - "$out/$page-$form.report.json" "$page" "$form" <<'EOF'
import json, sys
r = json.load(open(sys.argv[1]))
score = lambda k: "n/a" if r["categories"][k]["score"] is None else round(100 * r["categories"][k]["score"])
print(f"{sys.argv[2]:<8} {sys.argv[3]:<8} {score('performance'):>12} {score('accessibility'):>14} "
      f"{score('best-practices'):>15} {score('seo'):>5}")
EOF
  done
done
echo "reports in $out"
