#!/usr/bin/env bash
# rfstool on a copy of the sample project: console lines, converted messages,
# the failure line with the error's name and text, exit statuses, tree, free.
#   rfstool-test.sh RFSTOOL SAMPLE_DIR
set -uo pipefail
tool=$1 sample=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$sample"/. "$tmp/"
cd "$tmp"
fails=0
# expect WHAT WANT_STATUS WANT_STDOUT WANT_STDERR -- COMMAND...
expect() {
  local what=$1 status=$2 out=$3 err=$4
  shift 5
  "$@" >out.txt 2>err.txt
  local got=$?
  if [ $got -ne "$status" ] || [ "$(cat out.txt)" != "$out" ] || [ "$(cat err.txt)" != "$err" ]; then
    echo "FAIL: $what (status $got, want $status)"
    diff <(printf '%s\n' "$out") out.txt
    diff <(printf '%s\n' "$err") err.txt
    fails=$((fails + 1))
  fi
}

expect "build" 0 "Project File = sample.prj
FILE /readme.txt <- src/readme.txt
 DIR /stage
FILE /stage/stage1.map <- src/stage/stage1.map
FILE /stage/stage2.map <- src/stage/stage2.map
FILE /sound/title.seq <- src/sound/title.seq" "" -- "$tool" build sample.prj

printf 'STAGE 1, longer now\n' >src/stage/stage1.map
expect "update by source" 0 "Project File = sample.prj
UPDATE /stage/stage1.map <- src/stage/stage1.map" "" -- "$tool" update sample.prj src/stage/stage1.map
expect "update-fs, letter case ignored" 0 "Project File = sample.prj
UPDATE /stage/stage2.map <- src/stage/stage2.map" "" -- "$tool" update-fs sample.prj /STAGE/STAGE2.MAP
expect "update of a source not in the project" 1 "Project File = sample.prj" \
  "rfstool: none.bin がプロジェクトファイルにありません
rfstool: update failed: RFS_ERR_NOT_FOUND (-113): ファイル/ディレクトリが見つかならない" \
  -- "$tool" update sample.prj none.bin
expect "chmod" 0 "" "" -- "$tool" chmod sample.prj /readme.txt 0xFFFF 0x1000
expect "chmod of a missing path" 1 "" "rfstool: chmod failed: RFS_ERR_NOT_FOUND (-113): ファイル/ディレクトリが見つかならない" \
  -- "$tool" chmod sample.prj /none 0xFFFF 0
expect "tree" 0 "      size   lba offset  t attributes     cc game cpy  name
         -     -      -  d -------------  01 SMPL   0  /
        66     0      0  f r------------  01 SMPL   1    readme.txt
         -     -      -  d -h-----------  01 SMPL   0    stage/
        20     0    136  f -------------  01 SMPL   1      stage1.map
        28     0     72  f -------------  01 SMPL   1      stage2.map
         -     -      -  d -------------  01 SMPL   0    sound/
        32     0    104  f r------------  01 SMPL   3      title.seq" "" -- "$tool" tree sample.prj
"$tool" free sample.prj >out.txt 2>err.txt || { echo "FAIL: free"; fails=$((fails + 1)); }
if ! grep -qx ' DatFile_00      0   267   268    5284960        160    5284800' out.txt ||
   ! grep -qx ' Attributes : wv------' out.txt; then
  echo "FAIL: free report"; cat out.txt; fails=$((fails + 1))
fi
printf '[DirFile]\nName=image/sample.dir\n[DatFile_00]\nName=image/sample.dir\nLbaTop=0\nLbaSiz=1\n[InitVolume]\nType=0\nBC=1\n' >bad.prj
expect "format refused" 1 "" "rfstool: image/sample.dir がディレクトリエントリファイルとデータファイルに重複して指定されています
rfstool: format failed: RFS_ERR_PROJECT (-118): プロジェクトファイルが不正です" -- "$tool" format bad.prj
"$tool" -v format sample.prj >out.txt 2>err.txt && grep -qx 'top=1417 end=1417 siz=1' err.txt ||
  { echo "FAIL: -v shows debug lines"; fails=$((fails + 1)); }
expect "unknown command" 2 "" "rfstool: unknown command: fly
$("$tool" --help)" -- "$tool" fly
"$tool" --version | grep -q 'kdrvrfs.dll Software Version 0.03a (評価版)' || { echo "FAIL: --version"; fails=$((fails + 1)); }
[ $fails -eq 0 ] && echo "rfstool: all checks passed"
exit $((fails > 0))
