#!/bin/sh
# Builds WORDS.DAT: 1000 distinct, common four-letter words in upper case,
# one 4-byte record each, no separators. The words come from SCOWL (Debian
# package "scowl", /usr/share/dict/scowl; see README for its licence): every
# four-letter word of sizes 10 and 20, the most common, and the rest spread
# evenly over size 35, less the words in exclude.txt.
# Usage: make-words.sh [OUTPUT]   (default: WORDS.DAT beside this script)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/WORDS.DAT}
scowl=${SCOWL_DIR:-/usr/share/dict/scowl}
want=1000
LC_ALL=C
export LC_ALL

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
grep -v '^#' "$here/exclude.txt" | tr ' ' '\n' | grep . | sort -u >"$tmp/exclude"
four() { grep -h '^[a-z][a-z][a-z][a-z]$' "$@" | sort -u | comm -23 - "$tmp/exclude"; }

four "$scowl/english-words.10" "$scowl/english-words.20" >"$tmp/common"
four "$scowl/english-words.35" | comm -23 - "$tmp/common" >"$tmp/more"
have=$(wc -l <"$tmp/common")
need=$((want - have))
total=$(wc -l <"$tmp/more")
if [ "$need" -lt 0 ] || [ "$total" -lt "$need" ]; then
  echo "make-words.sh: cannot make $want words from $have + $total" >&2
  exit 1
fi
# Line floor(i * total / need) + 1 for i = 0 .. need-1: evenly spread.
awk -v need="$need" -v total="$total" \
  'BEGIN { for (i = 0; i < need; i++) pick[int(i * total / need) + 1] = 1 } pick[NR]' \
  "$tmp/more" >"$tmp/picked"
sort "$tmp/common" "$tmp/picked" | tr 'a-z' 'A-Z' | tr -d '\n' >"$out"
size=$(wc -c <"$out")
[ "$size" -eq $((want * 4)) ] || { echo "make-words.sh: $out has $size bytes" >&2; exit 1; }
