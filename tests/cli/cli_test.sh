#!/usr/bin/env bash
# quorix-cli end to end: exit codes, messages naming the input, and the round trip of the samples.
set -u
cli=$1
samples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() { # check NAME EXPECTED_RC ACTUAL_RC [PATTERN FILE]
  if [ "$2" != "$3" ]; then echo "FAIL $1: exit $3, expected $2"; failures=$((failures + 1)); return; fi
  if [ $# -ge 5 ] && ! grep -q -- "$4" "$5"; then
    echo "FAIL $1: output lacks '$4':"; cat "$5"; failures=$((failures + 1))
  fi
}

"$cli" scan "$samples" > "$work/out" 2>&1; check "scan samples" 0 $? "files: 3, strings: 505, errors: 0" "$work/out"
"$cli" scan "$samples" --list > "$work/list" 2>&1; check "scan --list" 0 $?
[ "$(grep -c $'\t' "$work/list")" = 505 ] || { echo "FAIL --list: expected 505 lines"; failures=$((failures + 1)); }
cp -r "$samples" "$work/in"
"$cli" pack "$work/in" --quiet > "$work/out" 2>&1; check "pack" 0 $?
diff -r "$work/in" "$work/in_new" > /dev/null || { echo "FAIL pack: output differs from the samples"; failures=$((failures + 1)); }

printf 'not a string' > "$work/in/zz.dat"
"$cli" scan "$work/in" --set MaxFileSize=8200 > "$work/out" 2>&1
check "size limit" 1 $? "#FileSizeLimit# $work/in/level2.assets" "$work/out"
"$cli" scan "$work/in" --set MaxFileSize=8200 --quiet > "$work/out" 2>&1
grep -q "#FileSizeLimit#" "$work/out" && { echo "FAIL --quiet printed per-file messages"; failures=$((failures + 1)); }

"$cli" scan "$work/missing" > "$work/out" 2>&1; check "missing folder" 2 $? "$work/missing" "$work/out"
"$cli" scan "$samples" --set NoSuchKey=1 > "$work/out" 2>&1; check "unknown key" 2 $? "NoSuchKey" "$work/out"
"$cli" scan "$samples" --set StrAlign=5000 > "$work/out" 2>&1; check "out of range" 2 $? "StrAlign=5000" "$work/out"
"$cli" scan "$samples" --chars 0041-zz > "$work/out" 2>&1; check "bad chars" 2 $? "0041-zz" "$work/out"
"$cli" scan "$samples" --chars 0030-0039 > "$work/out" 2>&1
check "nothing found" 1 $? "Text meeting specified conditions not found." "$work/out"
before=$(ls -R "$work/in" | md5sum)
"$cli" pack "$work/in" --out "$work/in" > "$work/out" 2>&1; check "output holds source" 2 $? "holds the source file" "$work/out"
[ "$(ls -R "$work/in" | md5sum)" = "$before" ] || { echo "FAIL a refused pack wrote files"; failures=$((failures + 1)); }

# A new user: an empty configuration folder, Unicode data seeded from the shipped files.
mkdir "$work/cfg"
"$cli" scan "$samples" --config "$work/cfg/quorix.cfg" --chars "Basic Latin" > "$work/out" 2>&1
check "fresh configuration" 0 $? "files: 3, strings: 505, errors: 0" "$work/out"
[ -s "$work/cfg/ucd.xml" ] || { echo "FAIL the Unicode data cache was not written"; failures=$((failures + 1)); }
"$cli" scan "$samples" --config "$work/cfg/quorix.cfg" --chars "printable:Cyrillic" > "$work/out" 2>&1
check "no Latin allowed" 1 $? "Text meeting specified conditions not found." "$work/out"
"$cli" scan "$samples" --config "$work/nowhere/q.cfg" > "$work/out" 2>&1; check "config folder missing" 2 $? "nowhere" "$work/out"
printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<Config><Presets><Preset Name="Digits" MinStrSize="2"><Chars Start="0030" Stop="0039"/></Preset></Presets></Config>' > "$work/cfg/quorix.cfg"
"$cli" scan "$samples" --config "$work/cfg/quorix.cfg" --preset digits > "$work/out" 2>&1
check "preset characters" 1 $? "Text meeting specified conditions not found." "$work/out"
"$cli" scan "$samples" --config "$work/cfg/quorix.cfg" --preset none > "$work/out" 2>&1; check "unknown preset" 2 $? "none" "$work/out"
printf '<Config><Presets>' > "$work/cfg/bad.cfg"
"$cli" scan "$samples" --config "$work/cfg/bad.cfg" > "$work/out" 2>&1; check "malformed configuration" 2 $? "bad.cfg\", line" "$work/out"

# The listing keeps one text per line: line breaks, tabs and backslashes inside a text are escaped,
# also as its last character.
mkdir "$work/esc"
printf '\x04\x00\x00\x00a\\b\n\x05\x00\x00\x00x\ty\r\n\x00\x00\x00' > "$work/esc/t.dat"
"$cli" scan "$work/esc" --list --quiet --chars 0009,000A,000D,0020-007E > "$work/out" 2>&1; check "scan --list escapes" 0 $?
printf 't.dat\t0\ta\\\\b\\n\nt.dat\t1\tx\\ty\\r\\n\nfiles: 1, strings: 2, errors: 0\n' > "$work/expected"
cmp -s "$work/out" "$work/expected" || { echo "FAIL --list escapes:"; cat "$work/out"; failures=$((failures + 1)); }

# A filter file that is a FIFO or a device is refused at once, not read for ever.
mkfifo "$work/fifo.xml"
timeout 20 "$cli" scan "$samples" --filter-file "$work/fifo.xml" > "$work/out" 2>&1
check "filter file FIFO" 2 $? "is not a regular file" "$work/out"
timeout 20 "$cli" scan "$samples" --filter-file /dev/zero > "$work/out" 2>&1
check "filter file device" 2 $? "/dev/zero\" is not a regular file" "$work/out"

echo "$failures failure(s)"
[ "$failures" = 0 ]
