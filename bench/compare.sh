#!/usr/bin/env bash
# Times pavlen and unpavlen against the tools people use for the same job
# (perl with fixed-size records, fold, dd conv=unblock, tr) and against a
# plain dd copy of the same bytes, checks that every command's output is what
# the table says it is, and prints the table in markdown on standard output.
#
#   bench/compare.sh [build folder]          default: build
#
# RUNS (default 15) and WARMUP (default 2) set hyperfine's runs per command;
# BENCH_DIR is where the scratch folder goes (default $TMPDIR or /tmp; about
# 1.3 GB are used at most). Every run writes a new output file: the previous
# one is removed before it, outside the timing.
set -euo pipefail

build=${1:-build}
pavlen=$(realpath "$build/cutter/pavlen")
unpavlen=$(realpath "$build/restorer/unpavlen")
runs=${RUNS:-15}
warmup=${WARMUP:-2}
data_bytes=90000000

# hyperfine and GNU time (for the peak memory) come from Debian packages.
missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=$([ "$(id -u)" -eq 0 ] || echo sudo)
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

scratch=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/pavlen-bench-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
export LC_ALL=C

note() { echo "$*" >&2; }
fail() { echo "check failed: $*" >&2; exit 1; }

note "generating the data in $scratch"
# The last head ends the pipes early: a broken pipe is expected there.
(
  set +o pipefail
  # Random bytes without CR, LF and Ctrl-Z: 253 byte values.
  head -c 100000000 /dev/urandom | tr -d '\r\n\032' | head -c $data_bytes > plain.bin
  # Random bytes from 200 values, 2 of them turned into LF: 1 % LF, no CR or Ctrl-Z.
  head -c 125000000 /dev/urandom | tr -d '\000-\067' | tr '\070\071' '\n\n' |
    head -c $data_bytes > lf.bin
)
[ "$(stat -c %s plain.bin)" -eq $data_bytes ] && [ "$(stat -c %s lf.bin)" -eq $data_bytes ] ||
  fail "the generated data are short"
lf_share=$(tr -cd '\n' < lf.bin | wc -c)

# Perl with fixed-size records: each record and CR LF; the second one also
# writes every LF inside the data as CR LF, as pavlen does.
cat > cut.pl <<'EOF'
binmode STDIN; binmode STDOUT; $/ = \(0 + shift);
print $_, "\r\n" while <STDIN>;
EOF
cat > cut_lf.pl <<'EOF'
binmode STDIN; binmode STDOUT; $/ = \(0 + shift);
while (<STDIN>) { s/\n/\r\n/g; print $_, "\r\n" }
EOF
# Records of N + 2 bytes, each without its last two, the CR LF.
cat > join.pl <<'EOF'
binmode STDIN; binmode STDOUT; $/ = \(2 + shift);
print substr($_, 0, -2) while <STDIN>;
EOF

# One group of commands timed together: name|command pairs after the
# group's title and its output files.
rows=()
time_group() {
  local title=$1 outputs=$2
  shift 2
  local arguments=()
  for entry in "$@"; do arguments+=(-n "${entry%%|*}" "${entry#*|}"); done
  note "timing: $title"
  hyperfine --style basic --warmup "$warmup" --runs "$runs" --prepare "rm -f $outputs" \
    --export-json "group.json" "${arguments[@]}" >&2
  perl -MJSON::PP -e '
    my ($title, $file) = @ARGV;
    local $/; open my $in, "<", $file or die; my $results = decode_json(<$in>)->{results};
    my $ours = $results->[0]{median};
    for my $r (@$results) {
      printf "%s\t%s\t%.3f\t%.2f\n", $title, $r->{command}, $r->{median}, $r->{median} / $ours;
    }' "$title" group.json >> rows.tsv
  rm -f $outputs group.json
}

# The cutter's output for record size N, checked against each peer's claim.
check_cut() {
  local n=$1
  "$pavlen" plain.bin ours.txt "$n" > /dev/null
  local chars=$data_bytes records=$(( (data_bytes + n - 1) / n ))
  [ "$(stat -c %s ours.txt)" -eq $(( chars + 2 * records )) ] || fail "pavlen N=$n size"
  perl cut.pl "$n" < plain.bin > other.txt
  cmp -s ours.txt other.txt || fail "perl N=$n is not pavlen's output"
  fold -b -w "$n" plain.bin > other.txt
  tr -d '\r' < ours.txt | head -c -1 | cmp -s - other.txt ||
    fail "fold N=$n is not pavlen's output with LF line ends and no last one"
  dd if=plain.bin of=other.txt cbs="$n" conv=unblock ibs=64k obs=64k status=none
  tr -d '\r' < ours.txt | perl -0777 -pe 's/ +\n/\n/g' | cmp -s - other.txt ||
    fail "dd conv=unblock N=$n is not pavlen's output with LF line ends and no trailing blanks"
  rm -f ours.txt other.txt
}

dd_copy='dd bs=64k|dd if=plain.bin of=copy.out bs=64k status=none'
dd if=plain.bin of=copy.out bs=64k status=none
cmp -s plain.bin copy.out || fail "dd bs=64k is not a copy"

for n in 80 1 9999; do
  check_cut "$n"
  time_group "cut, N = $n" "cut.out perl.out fold.out unblock.out copy.out" \
    "pavlen|$pavlen plain.bin cut.out $n > /dev/null" \
    "perl \$/ = \\$n|perl cut.pl $n < plain.bin > perl.out" \
    "fold -b -w $n|fold -b -w $n plain.bin > fold.out" \
    "dd cbs=$n conv=unblock|dd if=plain.bin of=unblock.out cbs=$n conv=unblock ibs=64k obs=64k status=none" \
    "$dd_copy"
done

# Data with LF: fold and dd conv=unblock treat LF as a line end, so only
# perl (with LF written as CR LF) does the same job.
"$pavlen" lf.bin ours.txt 80 > /dev/null
perl cut_lf.pl 80 < lf.bin > other.txt
cmp -s ours.txt other.txt || fail "perl on 1 % LF is not pavlen's output"
rm -f ours.txt other.txt
time_group "cut 1 % LF, N = 80" "cut.out perl.out copy.out" \
  "pavlen|$pavlen lf.bin cut.out 80 > /dev/null" \
  "perl \$/ = \\80, LF as CR LF|perl cut_lf.pl 80 < lf.bin > perl.out" \
  "dd bs=64k|dd if=lf.bin of=copy.out bs=64k status=none"

"$pavlen" plain.bin cut80.txt 80 > /dev/null
for command in "$unpavlen cut80.txt other.txt 80 > /dev/null" \
               "tr -d '\\r\\n' < cut80.txt > other.txt" \
               "perl join.pl 80 < cut80.txt > other.txt"; do
  sh -c "$command"
  cmp -s plain.bin other.txt || fail "$command does not give the data back"
done
rm -f other.txt
time_group "join, N = 80" "join.out tr.out perl.out" \
  "unpavlen|$unpavlen cut80.txt join.out 80 > /dev/null" \
  "tr -d '\\r\\n'|tr -d '\\r\\n' < cut80.txt > tr.out" \
  "perl \$/ = \\82|perl join.pl 80 < cut80.txt > perl.out"

# Peak memory of the cutter, small and large input: the median of 5 runs,
# as the pages of the shared libraries counted vary by some 100 KiB.
head -c 1000000 plain.bin > small.bin
peak_kib() {
  for run in 1 2 3 4 5; do
    /usr/bin/time -v -o time.txt "$pavlen" "$1" mem.out 80 > /dev/null
    sed -n 's/.*Maximum resident set size (kbytes): //p' time.txt
  done | sort -n | sed -n 3p
}
small_kib=$(peak_kib small.bin)
large_kib=$(peak_kib plain.bin)
rm -f mem.out time.txt

# The report.
median() { T=$1 C=$2 awk -F'\t' '$1 == ENVIRON["T"] && $2 == ENVIRON["C"] { print $3 }' rows.tsv; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v v="$1" -v op="$2" -v t="$3" \
  'BEGIN { ok = op == ">=" ? v >= t : v <= t; print ok ? "met" : "NOT MET" }'; }

echo "Measured $(date -u +%Y-%m-%d) on $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)" \
  "($(nproc) CPUs), Linux $(uname -r), $(df -T . | awk 'NR == 2 { print $2 }'), median of $runs runs."
echo "Inputs: $data_bytes random bytes without CR, LF and Ctrl-Z; the same size with" \
  "$lf_share LF bytes among them. Time relative to pavlen's (unpavlen's) in the same group."
echo
echo "| job | command | median | relative time |"
echo "|---|---|---:|---:|"
awk -F'\t' '{ printf "| %s | `%s` | %.3f s | %.2f |\n", $1, $2, $3, $4 }' rows.tsv
echo
echo "Peak memory of pavlen (N = 80, median of 5 runs): $small_kib KiB on 1,000,000 bytes, $large_kib KiB on $data_bytes bytes."
echo
fastest=$(awk -F'\t' '$1 == "cut, N = 80" && $2 !~ /^(pavlen|dd bs)/ { print $3 }' rows.tsv | sort -g | head -1)
cut80=$(median "cut, N = 80" pavlen)
r1=$(ratio "$fastest" "$cut80")
r2=$(ratio "$cut80" "$(median "cut, N = 80" "dd bs=64k")")
r3=$(ratio "$(median "join, N = 80" "tr -d '\\r\\n'")" "$(median "join, N = 80" unpavlen)")
r4=$(ratio "$(median "cut, N = 1" "dd cbs=1 conv=unblock")" "$(median "cut, N = 1" pavlen)")
spread=$(awk -v a="$small_kib" -v b="$large_kib" 'BEGIN { d = (b - a) / a * 100; printf "%.1f", d < 0 ? -d : d }')
echo "| target | measured | |"
echo "|---|---:|---|"
echo "| pavlen N = 80: at least 2.0 times faster than the fastest other tool | $r1 | $(verdict "$r1" ">=" 2.0) |"
echo "| pavlen N = 80: within 2.0 times of dd bs=64k | $r2 | $(verdict "$r2" "<=" 2.0) |"
echo "| unpavlen N = 80: at least 2.0 times faster than tr -d | $r3 | $(verdict "$r3" ">=" 2.0) |"
echo "| pavlen N = 1: at least 1.5 times faster than dd cbs=1 conv=unblock | $r4 | $(verdict "$r4" ">=" 1.5) |"
echo "| peak memory: 1 MB and 90 MB inputs within 5 % | $spread % | $(verdict "$spread" "<=" 5) |"
echo "| peak memory below 4 MiB | $large_kib KiB | $(verdict "$large_kib" "<=" 4096) |"
