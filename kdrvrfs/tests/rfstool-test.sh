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
# A directory chain 20,000 levels deep (a damaged image: written into the
# directory entry file by hand), printed with a small stack. Each entry: flags
# 0xA000, pdir = index - 1, codes, lba = its own index, name "d". With BC=53
# every block is 18360 bytes: entries 0..380 follow the header in the last
# block, then 382 per block from the block before it down.
printf '[DirFile]\nName=image/deep.dir\n[DatFile_00]\nName=image/deep.dat\nLbaTop=0\nLbaSiz=10\n[InitVolume]\nType=0\nBC=53\n[FileCode]\nCCode=01\nGCode=SMPL\n' >deep.prj
"$tool" format deep.prj && perl -e '
  open(my $f, "+<", $ARGV[0]) or die; binmode $f;
  for my $i (1 .. $ARGV[1]) {
    my $k = $i - 381;
    my $pos = $i < 381 ? 52 * 18360 + ($i + 1) * 48 : (51 - int($k / 382)) * 18360 + ($k % 382) * 48;
    seek($f, $pos, 0);
    print $f pack("nnA2A4nNa20a5Cna4", 0xA000, $i - 1, "01", "SMPL", $i, 0, "d", "", 0, 0, "");
  }
  close $f or die' image/deep.dir 20000 || { echo "FAIL: deep image"; fails=$((fails + 1)); }
(ulimit -s 1024; "$tool" tree deep.prj >out.txt 2>err.txt)
got=$?
if [ $got -ne 0 ] || [ "$(wc -l <out.txt)" -ne 20002 ] ||
   [ "$(tail -n 1 out.txt | awk '{print $NF, $(NF-1)}')" != "d/ (20000)" ]; then
  echo "FAIL: tree of a deep chain (status $got)"; tail -n 2 out.txt; head -c 300 err.txt
  fails=$((fails + 1))
fi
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
