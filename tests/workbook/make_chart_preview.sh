#!/usr/bin/env bash
# Saves a recording of 400 rows through the shipped template, has LibreOffice
# print it, and keeps the first page as docs/chart-preview.png: a look at the
# chart a user sees on opening a saved workbook. Usage: make_chart_preview.sh [build-dir]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build-workbook}"
cmake --build "$BUILD" --target save_sample_workbook -j2 >/dev/null

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
"$BUILD/tests/workbook/save_sample_workbook" "$ROOT/Assets/ExcelTemplate.xlsx" "$WORK/recording.xlsx" 400
soffice "-env:UserInstallation=file://$WORK/profile" --headless --norestore \
  --convert-to pdf --outdir "$WORK" "$WORK/recording.xlsx" >/dev/null 2>&1
pdftoppm -png -r 90 -f 1 -l 1 -singlefile "$WORK/recording.pdf" "$WORK/page"
cp "$WORK/page.png" "$ROOT/docs/chart-preview.png"
echo "wrote $ROOT/docs/chart-preview.png"
