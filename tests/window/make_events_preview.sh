#!/usr/bin/env bash
# Saves a sample recording with alarms through the shipped template, has
# LibreOffice print it, and keeps the top of its "Events" sheet's page as
# docs/events-sheet.png. Usage: make_events_preview.sh [build-dir]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build-test}"
cmake --build "$BUILD" --target save_sample_events -j2 >/dev/null

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
QT_QPA_PLATFORM=offscreen "$BUILD/tests/window/save_sample_events" "$ROOT/Assets/ExcelTemplate.xlsx" "$WORK/recording.xlsx"
soffice "-env:UserInstallation=file://$WORK/profile" --headless --norestore \
  --convert-to pdf --outdir "$WORK" "$WORK/recording.xlsx" >/dev/null 2>&1
# The last page is the Events sheet's; only the top of it holds anything.
pages="$(pdfinfo "$WORK/recording.pdf" | awk '/^Pages:/ { print $2 }')"
pdftoppm -png -r 110 -f "$pages" -l "$pages" -singlefile -x 50 -y 70 -W 820 -H 120 "$WORK/recording.pdf" "$WORK/page"
cp "$WORK/page.png" "$ROOT/docs/events-sheet.png"
echo "wrote $ROOT/docs/events-sheet.png"
