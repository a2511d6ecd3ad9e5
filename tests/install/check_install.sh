#!/usr/bin/env bash
# Installs a build into a staging folder under /usr, as the Debian package
# does, and checks what a desktop user gets: which files land where, the
# desktop entry, the metainfo, the udev rule, the manual page and the Debian
# documents, and that a program in the installed bin/ finds the installed
# template through resource_path and saves a workbook from it.
#   check_install.sh <build folder> <caldrix-resource-check program> <version>
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$1"
resource_check="$2"
version="$3"
app_id=org.caldrix.Caldrix
icon_sizes=(48 64 128 256)
rule_name=70-caldrix-sensor.rules

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
stage="$scratch/stage"
usr="$stage/usr"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$scratch/install.log" ||
    { cat "$scratch/install.log" >&2; exit 1; }

echo "== installed files"
expected=(
    usr/bin/caldrix
    usr/share/caldrix/Assets/ExcelTemplate.xlsx
    "usr/share/applications/$app_id.desktop"
    "usr/share/metainfo/$app_id.metainfo.xml"
    "usr/lib/udev/rules.d/$rule_name"
    usr/share/man/man1/caldrix.1.gz
    usr/share/doc/caldrix/copyright
    usr/share/doc/caldrix/changelog.Debian.gz
    usr/share/doc/caldrix/README.md.gz
    usr/share/lintian/overrides/caldrix
)
for size in "${icon_sizes[@]}"; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$stage" && find . -type f -printf '%P\n' | sort) ||
    fail "the installed files are not the expected ones (< expected, > installed)"
[[ -x "$usr/bin/caldrix" ]] || fail "bin/caldrix is not executable"
cmp -s "$root/Assets/ExcelTemplate.xlsx" "$usr/share/caldrix/Assets/ExcelTemplate.xlsx" ||
    fail "the installed template differs from Assets/ExcelTemplate.xlsx"

echo "== theme icons"
for size in "${icon_sizes[@]}"; do
    icon="$usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    [[ -f "$icon" ]] || continue
    # shellcheck disable=SC2207 # od prints only numbers
    header=($(od -An -tu1 -N24 "$icon"))
    # PNG signature, then the IHDR chunk with width and height as 32-bit big-endian numbers.
    [[ "${header[*]:0:8}" == "137 80 78 71 13 10 26 10" ]] || { fail "$icon is not a PNG"; continue; }
    width=$(( (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19] ))
    height=$(( (header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23] ))
    [[ "$width x $height" == "$size x $size" ]] || fail "$icon is $width x $height, not $size x $size"
done

echo "== desktop entry"
desktop="$usr/share/applications/$app_id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
for line in "Name=Caldrix" "Exec=caldrix" "Icon=$app_id" "Terminal=false" "Type=Application"; do
    grep -qx "$line" "$desktop" || fail "$desktop lacks $line"
done
grep -q '^Comment=.' "$desktop" || fail "$desktop has no Comment"
grep -q '^Categories=.' "$desktop" || fail "$desktop has no Categories"

echo "== metainfo"
appstreamcli validate --no-net "$usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "appstreamcli rejects the metainfo"
# The tree check also ties the metainfo to the desktop entry and the icons.
appstreamcli validate-tree --no-net "$stage" || fail "appstreamcli rejects the installed tree"

echo "== compressed documents"
for compressed in usr/share/man/man1/caldrix.1.gz usr/share/doc/caldrix/{changelog.Debian.gz,README.md.gz}; do
    [[ -f "$stage/$compressed" ]] || continue
    gzip -t "$stage/$compressed" || { fail "$compressed is not gzip data"; continue; }
    # shellcheck disable=SC2207 # od prints only numbers
    header=($(od -An -tu1 -N8 "$stage/$compressed"))
    # A reproducible gzip (gzip -n) stores no file name (flag bit 3) and no time.
    (( (header[3] & 8) == 0 )) || fail "$compressed stores a file name"
    [[ "${header[*]:4:4}" == "0 0 0 0" ]] || fail "$compressed stores a time"
done

echo "== manual page"
man_page="$usr/share/man/man1/caldrix.1.gz"
# As lintian checks it: any message from groff is a fault.
warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$man_page" 2>&1 >/dev/null)"
[[ -z "$warnings" ]] || fail "man reports on caldrix.1: $warnings"
rendered="$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$man_page" 2>/dev/null | col -b)"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES "SENSOR ACCESS"; do
    grep -qx "$section" <<<"$rendered" || fail "caldrix.1 has no section $section"
done
grep -q '^ *caldrix - ' <<<"$rendered" || fail "caldrix.1 has no whatis line \"caldrix - ...\""
# shellcheck disable=SC2088 # the page names these paths with a literal tilde
for text in '-h, --help' '-v, --version' /usr/share/caldrix/Assets/ExcelTemplate.xlsx \
    '<desktop folder>/Temp-Recording--' '~/.config/user-dirs.dirs' '~/.local/share/caldrix/recordings/' "/usr/lib/udev/rules.d/$rule_name" \
    "Caldrix $version"; do
    grep -qF -- "$text" <<<"$rendered" || fail "caldrix.1 does not mention $text"
done

echo "== Debian documents and release history"
changelog_top="$(gzip -dc "$usr/share/doc/caldrix/changelog.Debian.gz" | head -n 1)"
[[ "$changelog_top" =~ ^caldrix\ \($version-[^\)-]+\)\ [a-z-]+\;\ urgency= ]] ||
    fail "changelog.Debian.gz does not start with an entry for $version: $changelog_top"
metainfo="$usr/share/metainfo/$app_id.metainfo.xml"
newest_release="$(grep -m1 -o '<release [^>]*>' "$metainfo")"
[[ "$newest_release" =~ version=\"$version\".*date=\"[0-9]{4}-[0-9]{2}-[0-9]{2}\" ]] ||
    fail "the newest release in the metainfo is not $version with a date: $newest_release"
# Both histories date the release alike.
changelog_date="$(gzip -dc "$usr/share/doc/caldrix/changelog.Debian.gz" | sed -n '0,/^ -- .*>  /s/^ -- .*>  //p')"
release_date="$(sed -E 's/.*date="([^"]*)".*/\1/' <<<"$newest_release")"
[[ "$(date -u -d "$changelog_date" +%F 2>/dev/null)" == "$release_date" ]] ||
    fail "changelog.Debian.gz dates the release \"$changelog_date\", the metainfo $release_date"
grep -qx '  <project_license>MIT</project_license>' "$metainfo" || fail "the metainfo does not give the MIT licence"
copyright="$usr/share/doc/caldrix/copyright"
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright is not in the machine-readable format"
# Every licence that a Files paragraph names has a paragraph of its own.
while read -r license; do
    grep -qx "License: $license" <(sed -n '/^Files:/,/^$/!p' "$copyright") ||
        fail "copyright names the licence $license but does not give its text"
done < <(sed -n '/^Files:/,/^$/s/^License: *//p' "$copyright" | sort -u)
# The MIT paragraph holds the licence text of LICENSE, as DEP-5 folds it.
sed -n '/^Permission is hereby granted/,$p' "$root/LICENSE" >"$scratch/license.txt"
sed -n '/^License: MIT$/,/^$/{/^License:/d;/^$/d;s/^ //;s/^\.$//;p}' "$copyright" >"$scratch/copyright-mit.txt"
diff "$scratch/license.txt" "$scratch/copyright-mit.txt" >&2 ||
    fail "the MIT text in copyright differs from LICENSE (< LICENSE, > copyright)"

echo "== udev rule"
rule="$usr/lib/udev/rules.d/$rule_name"
# uaccess is applied by 73-seat-late.rules, so the tag must be set before it.
[[ "$rule_name" < "73-seat-late.rules" ]] || fail "$rule_name does not sort before 73-seat-late.rules"
for part in 'SUBSYSTEM=="tty"' 'ATTRS{idVendor}=="0483"' 'ATTRS{idProduct}=="5740"' \
    'TAG+="uaccess"' 'ENV{ID_MM_DEVICE_IGNORE}="1"'; do
    grep -v '^[[:space:]]*#' "$rule" | grep -F "$part" >/dev/null || fail "$rule lacks $part"
done
if udevadm verify --help >/dev/null 2>&1; then
    udevadm verify --resolve-names=never "$rule" || fail "udevadm verify rejects $rule"
fi
"$here/check_udev_rules.sh" "$rule" || fail "$rule does not parse"
# The syntax check has to catch each of these faults.
bad_rules=(
    'SUBSYSTEM="tty", TAG+="uaccess"'
    'SUBSYSTEM=="tty", TAG+="uaccess'
    'SUBSYSTEM=="tty", TAGS+="uaccess"'
    'SUBSYSTEM=="tty", TAGG+="uaccess"'
    'ATTRS=="0483", TAG+="uaccess"'
    'SUBSYSTEM{tty}=="tty", TAG+="uaccess"'
    'SUBSYSTEM=="tty", ATTRS{idVendor}=="0483"'
    'SUBSYSTEM=="tty", TAG+="uaccess",'
    'SUBSYSTEM=="tty" TAG+="uaccess"'
    'SUBSYSTEM=="tty", \'
)
for bad_rule in "${bad_rules[@]}"; do
    printf '%s\n' "$bad_rule" >"$scratch/bad.rules"
    if "$here/check_udev_rules.sh" "$scratch/bad.rules" 2>/dev/null; then
        fail "the udev rule check accepts: $bad_rule"
    fi
done

echo "== template lookup and a save from the installed program"
cp "$resource_check" "$usr/bin/caldrix-resource-check"
# An empty working folder: a path left relative would not find the template.
mkdir "$scratch/elsewhere"
saved="$scratch/saved.xlsx"
marker=CALDRIX-INSTALL-CHECK-B1
if found="$(cd "$scratch/elsewhere" && "$usr/bin/caldrix-resource-check" "$marker" "$saved")"; then
    [[ "$(realpath -m "$found")" == "$(realpath "$usr/share/caldrix/Assets/ExcelTemplate.xlsx")" ]] ||
        fail "resource_path gave $found, not the installed template"
    if [[ ! -f "$saved" ]]; then
        fail "no workbook was saved"
    elif unzip -tq "$saved" >/dev/null; then
        unzip -p "$saved" 'xl/*' | grep -F "$marker" >/dev/null || fail "the saved workbook does not hold the text set in B1"
    else
        fail "the saved workbook is not a zip archive"
    fi
else
    fail "caldrix-resource-check failed (it found: $found)"
fi

if [[ $failures -ne 0 ]]; then
    echo "$failures install checks failed" >&2
    exit 1
fi
echo "install checks passed"
