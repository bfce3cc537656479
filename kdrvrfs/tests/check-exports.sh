#!/usr/bin/env bash
# Compares a library's export table with the complete list of exports.
#   check-exports.sh dll kdrvrfs.dll exports.txt   (names exactly as listed)
#   check-exports.sh so libkdrvrfs.so exports.txt  (stdcall decorations removed)
# For the DLL it also checks that it imports only KERNEL32.dll and msvcrt.dll.
set -euo pipefail
kind=$1 lib=$2 expected=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

case "$kind" in
  dll)
    i686-w64-mingw32-objdump -p "$lib" >"$tmp/dump"
    # Lines of the name table look like "	[   4] _Romfs_Format@4".
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' "$tmp/dump" |
      sed -n 's/^[[:space:]]*\[ *[0-9]*\] \(.*\)$/\1/p' | sort >"$tmp/actual"
    sort "$expected" >"$tmp/want"
    ;;
  so)
    nm -D --defined-only "$lib" | awk '{print $NF}' | sed 's/@.*//' | sort -u >"$tmp/actual"
    sed 's/^_\(Romfs_[A-Za-z]*\)@[0-9]*$/\1/' "$expected" | sort >"$tmp/want"
    ;;
  *)
    echo "usage: check-exports.sh dll|so LIBRARY EXPORTS" >&2
    exit 2
    ;;
esac

status=0
if ! diff -u "$tmp/want" "$tmp/actual" >"$tmp/diff"; then
  echo "export table of $lib differs from $expected (- missing, + stray):"
  sed -n '3,$p' "$tmp/diff" | grep '^[-+]'
  status=1
else
  echo "$(wc -l <"$tmp/actual") exports, as listed"
fi

if [ "$kind" = dll ]; then
  # KERNEL32 and the system's C run-time only: no run-time library of the
  # compiler, nothing else of Windows.
  allowed='^(kernel32|msvcrt)\.dll$'
  grep 'DLL Name:' "$tmp/dump" | awk '{print tolower($3)}' | sort -u >"$tmp/imports"
  echo "imports: $(tr '\n' ' ' <"$tmp/imports")"
  if grep -Ev "$allowed" "$tmp/imports" >"$tmp/bad"; then
    echo "imports DLLs other than KERNEL32 and msvcrt: $(tr '\n' ' ' <"$tmp/bad")"
    status=1
  fi
fi
if [ "$kind" = dll ]; then
  # Calling conventions as compiled: every return of a stdcall export Name@N
  # pops its N bytes of arguments ("ret $0xN"), every return of a cdecl export
  # is a plain "ret". Each export's code runs from its symbol to the next one.
  i686-w64-mingw32-objdump -d --no-show-raw-insn "$lib" |
    awk '/^[0-9a-f]+ <.*>:$/ { fn = substr($2, 2, length($2) - 3); next }
         /\tret/ && fn != "" { sub(/.*\tret[ \t]*/, ""); print fn "\t" ($0 == "" ? "plain" : $0) }' \
    | sort -u >"$tmp/rets"
  bad=0
  while read -r name; do
    # COFF symbols: a cdecl function X is "_X"; a stdcall one is named as exported.
    case "$name" in
      *@*) sym=$name want="\$0x$(printf '%x' "${name##*@}")" ;;
      *) sym=_$name want=plain ;;
    esac
    got=$(awk -F'\t' -v n="$sym" '$1 == n { print $2 }' "$tmp/rets" | sort -u | tr '\n' ' ')
    ok=1
    if [ "$want" = plain ]; then
      # A cdecl export may end in a tail call and have no ret of its own.
      [ -z "$got" ] || [ "$got" = "plain " ] || ok=0
    else
      [ "$got" = "$want " ] || ok=0
    fi
    if [ $ok = 0 ]; then
      echo "export $name returns with: ${got:-no ret found} (want $want)"
      bad=1
    fi
  done <"$tmp/want"
  if [ $bad = 0 ]; then
    echo "calling conventions: stdcall exports pop their arguments, cdecl exports do not"
  else
    status=1
  fi
fi
exit $status
