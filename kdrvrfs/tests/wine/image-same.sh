#!/usr/bin/env bash
# Builds one small project twice, with rfstool (Linux) and with rfswinhost.exe
# and kdrvrfs.dll under wine (Windows paths, CRLF project file), and checks
# that the two images are byte-identical apart from their creation times.
#   image-same.sh WINE_RUN [--64] PREFIX WINDIR RFSTOOL RFS_IMAGE_SAME
# Exit 77 when this machine cannot run the Windows build.
set -euo pipefail
wine_run=$1
shift
flag=()
if [ "$1" = --64 ]; then
  flag=(--64)
  shift
fi
prefix=$1 windir=$2 rfstool=$3 same=$4

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export TZ=UTC  # both builds turn modification times into local time
mkdir -p "$tmp/src/sub" "$tmp/lin" "$tmp/win"
printf 'hello, disk\n' >"$tmp/src/readme.txt"
head -c 30001 /dev/urandom >"$tmp/src/sub/level1.bin"
head -c 8 /dev/urandom >"$tmp/src/sub/tiny.dat"
head -c 20000 /dev/urandom >"$tmp/src/big.bin"
# A time past January 2038, which a 32-bit time_t cannot hold.
find "$tmp/src" -type f -exec touch -d '2040-02-03 04:05:06' {} +

winpath() { printf 'Z:%s' "$1" | tr / '\\'; }

# project OUTDIR DIR0 SEP: the same project with host paths of one kind.
project() {
  local out=$1 dir0=$2 sep=$3
  cat <<PRJ
[DirFile]
Name=$out${sep}img.dir
[DatFile_00]
Name=$out${sep}d0.dat
LbaTop=0
LbaSiz=2
[DatFile_01]
Name=$out${sep}d1.dat
LbaTop=300
LbaSiz=4
[InitVolume]
Name=SAMEVOL
Protect=ON
Type=3
BC=2
DC=1
[FileCode]
CCode=01
GCode=ABCD
CC=2
[PATH]
DIR0=$dir0
[File]
"/docs",,h,,,
"/docs/readme.txt",\$(DIR0)"readme.txt",r,02,WXYZ,5
"/data/level1.bin",\$(DIR0)"sub${sep}level1.bin",,,,
"/data/deep/tiny.dat",\$(DIR0)"sub${sep}tiny.dat",e,,,
"/big.bin",\$(DIR0)"big.bin",,,,
PRJ
}
project "$tmp/lin" "$tmp/src/" / >"$tmp/lin.prj"
project "$(winpath "$tmp/win")" "$(winpath "$tmp/src/")" '\' | sed 's/$/\r/' >"$tmp/win.prj"

"$rfstool" build "$tmp/lin.prj" >"$tmp/lin.out"
status=0
(cd "$windir" && bash "$wine_run" "${flag[@]}" "$prefix" -- ./rfswinhost.exe build "$(winpath "$tmp/win.prj")") \
  >"$tmp/win.out" 2>&1 || status=$?
[ $status -eq 77 ] && { cat "$tmp/win.out" >&2; exit 77; }
cat "$tmp/win.out"
grep -qx 'RESULT 0' <(tr -d '\r' <"$tmp/win.out") || { echo "the Windows build failed"; exit 1; }

"$same" "$tmp/lin/img.dir" "$tmp/win/img.dir"
for f in d0.dat d1.dat; do
  cmp "$tmp/lin/$f" "$tmp/win/$f"
done
echo "images identical"
