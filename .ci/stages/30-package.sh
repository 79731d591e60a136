#!/usr/bin/env bash
# Packaging: the manual pages lint clean, render without a warning and quote
# the programs' own messages; the Debian package builds, holds every
# installed file, and the programs unpacked from it cut the sample and join
# it back exactly.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD

missing=()
command -v mandoc >/dev/null || missing+=(mandoc)
command -v man >/dev/null || missing+=(man-db)
command -v dpkg-shlibdeps >/dev/null || missing+=(dpkg-dev)
command -v file >/dev/null || missing+=(file)  # CPack's dependency scan needs it
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

english_pages=(docs/pavlen.1 docs/unpavlen.1)
japanese_pages=(docs/ja/pavlen.1 docs/ja/unpavlen.1)

echo "-- mandoc -T lint"
mandoc -T lint "${english_pages[@]}"
# mandoc's line-length style note counts each Japanese character as its
# 8-byte escape, so the Japanese pages are held to warnings and above.
mandoc -T lint -W warning "${japanese_pages[@]}"

echo "-- man -l"
for page in "${english_pages[@]}" "${japanese_pages[@]}"; do
  LC_ALL=C.UTF-8 MANWIDTH=80 MAN_DISABLE_SECCOMP=1 man -l "$page" \
    >"$scratch/page.txt" 2>"$scratch/page.err" || fail "man -l $page failed"
  [ ! -s "$scratch/page.err" ] || { cat "$scratch/page.err" >&2; fail "man -l $page warns"; }
  grep -q -E 'EXIT STATUS|終了ステータス' "$scratch/page.txt" || fail "$page renders empty"
done

echo "-- package"
build=build-package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPAVLEN_TESTS=OFF >/dev/null
cmake --build "$build" >"$scratch/build.log" || { cat "$scratch/build.log"; fail "the build failed"; }
(cd "$build" && rm -f ./*.deb && cpack -G DEB >/dev/null)
deb=$(echo "$build"/pavlen_*.deb)
[ -f "$deb" ] || fail "cpack made no .deb"
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "Depends lacks libc6: $(dpkg-deb -f "$deb" Depends)"
root=$scratch/root
dpkg-deb -x "$deb" "$root"
for file in usr/bin/pavlen usr/bin/unpavlen \
    usr/share/man/man1/pavlen.1 usr/share/man/man1/unpavlen.1 \
    usr/share/man/ja/man1/pavlen.1 usr/share/man/ja/man1/unpavlen.1 \
    usr/share/doc/pavlen/README.md usr/share/doc/pavlen/cut-file-format.md; do
  [ -f "$root/$file" ] || fail "the package lacks $file"
done

# The pages quote the programs' texts word for word: each fixed text that a
# short dialogue and a refused batch run print must appear in both pages of
# its program. Texts with a number in them are left out.
sample=$repo/samples/records.dat
# A refused input name, then an attempt that reaches every later prompt.
dialogue_answers() {
  case $1 in
    pavlen) printf 'no-such-file\n\n%s\nout.tmp\n3\nno\n' "$sample" ;;
    unpavlen) printf 'no-such-file\n\n%s\nout.tmp\n0\n\n' "$sample" ;;
  esac
}
checked=0
for program in pavlen unpavlen; do
  texts=$(cd "$scratch" && dialogue_answers "$program" | "$root/usr/bin/$program" || true)
  texts+=$'\n'$(cd "$scratch" && "$root/usr/bin/$program" no-such-file out.tmp 1 || true)
  while IFS= read -r line; do
    line=${line%$'\r'}
    line=${line% }  # a prompt ends in " = "; the pages leave out the last blank
    case $line in '' | *=[0-9]* | *' '[0-9]*件* | 'レコード・サイズ '[0-9-]*) continue ;; esac
    for page in "docs/$program.1" "docs/ja/$program.1"; do
      grep -q -F -- "$line" "$page" || fail "$page does not quote \"$line\""
    done
    checked=$((checked + 1))
  done < <(printf '%s\n' "$texts" | iconv -f CP932 -t UTF-8 | sed 's/ = /&\n/g')
done
[ "$checked" -ge 16 ] || fail "only $checked texts were compared with the pages"
echo "$checked program texts found in the pages"

echo "-- unpacked pavlen on samples/records.dat"
cd "$scratch"
pavlen=$(realpath "$root/usr/bin/pavlen")
status=0
"$pavlen" "$repo/samples/records.dat" records.cut 80 >out.bin 2>err.bin || status=$?
[ "$status" -eq 0 ] || fail "pavlen exited with $status"
[ ! -s err.bin ] || fail "pavlen wrote to standard error: $(cat err.bin)"
# Each 80-byte record on a line of its own, ended by CR LF.
{ fold -b -w 80 "$repo/samples/records.dat"; echo; } | LC_ALL=C sed 's/$/\r/' >expected.cut
cmp expected.cut records.cut || fail "the cut file differs from the expected one"
printf '%s\n' \
  "入力ファイル・サイズ=480 バイトを　レコード・サイズ=80 バイトで　" \
  "カットしたらレコード件数は 6件になります。" \
  "" \
  "出力ファイル・サイズは 492 バイトになりました。" \
  "$pavlen バッチ型処理完了です。" | iconv -f UTF-8 -t CP932 | sed 's/$/\r/' >expected.out
cmp expected.out out.bin || fail "the console report differs from the expected one"

status=0
"$root/usr/bin/unpavlen" records.cut records.back 80 >/dev/null 2>err.bin || status=$?
[ "$status" -eq 0 ] || fail "unpavlen exited with $status"
cmp "$repo/samples/records.dat" records.back || fail "the round trip changed the sample"
echo "package: pages, package and unpacked programs check out"
