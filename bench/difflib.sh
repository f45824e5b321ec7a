# shellcheck shell=bash disable=SC2154
# Shared by bench/diffcheck and src/run/jobscheck, sourced by both: the
# configuration with every check on, generated lists, runs in a fresh program
# directory and the comparable form of what they leave. The caller defines
# die MESSAGE, and sets gen, seed and date (genlist) and cfg (runside).

# Extra arguments given before each list, and a directory whose HoldDown.dat
# and LastRun.dat every program directory of runside starts with; none by
# default.
runargs=()
history=
# HoldDown.dat, HoldDown.bak and LastRun.dat in the comparable form as hex
# dumps (readable differences), or, when 0, as they are (quicker on large
# lists).
hexdumps=1

# The configuration of bench/run (bench/composeconfig) and on top of it
# every [checks] key the shipped file leaves commented out (a comment that is
# one lower-case word), so that no check is left out: WORK/Zorvane.all.cfg,
# from WORK/shipped.all.cfg.
allchecksconfig() {
  local root=$1 work=$2
  awk '
    function header(line,   l) {
      l = tolower(line); sub(/^[ \t\r\v\f]+/, "", l)
      if (substr(l, 1, 1) != "[") return ""
      return index(l, "[checks]") == 1 ? "checks" : "other"
    }
    { h = header($0); if (h != "") section = h }
    section == "checks" && /^;[ \t]*[a-z]+[ \t]*\r?$/ { sub(/^;[ \t]*/, ""); print; next }
    { print }
  ' "$root/config/Zorvane.cfg" >"$work/shipped.all.cfg"
  "$root/bench/composeconfig" "$work/shipped.all.cfg" "$root/bench/rules.txt" >"$work/Zorvane.all.cfg"
}

# Writes a list with the generator and names it nodelist.DDD after the day
# number of its identification line; prints the name.
genlist() {
  local dir=$1; shift
  mkdir -p "$dir"
  "$gen" --seed "$seed" --date "$date" "$@" "$dir/nodelist.tmp"
  local day
  day=$(head -n 1 "$dir/nodelist.tmp" | sed -n 's/.*Day number \([0-9]*\).*/\1/p')
  [[ -n $day ]] || die "no day number in the generated list"
  mv "$dir/nodelist.tmp" "$dir/nodelist.$day"
  echo "$dir/nodelist.$day"
}

# Runs BINARY on each LIST in turn in one fresh program directory. All sides
# run at the same paths, since paths appear in the console, log and reports;
# the working directory is an empty one of its own, so a file written there
# instead of the program directory shows up too. Leaves DIR/SIDE.raw.
runside() {
  local dir=$1 side=$2 bin=$3; shift 3
  local prog=$dir/prog cwd=$dir/cwd raw=$dir/$side.raw
  rm -rf "$prog" "$cwd" "$raw"
  mkdir -p "$prog" "$cwd" "$raw"
  cp "$bin" "$prog/zorvane"
  cp "$cfg" "$prog/Zorvane.cfg"
  local f
  if [[ -n $history ]]; then
    for f in HoldDown.dat LastRun.dat; do
      if [[ -f $history/$f ]]; then cp "$history/$f" "$prog/$f"; fi
    done
  fi
  local i=0 list status
  for list in "$@"; do
    i=$((i + 1))
    status=0
    # A list given as |PATH is read from standard input (-), through a real
    # pipe (cat), as a list piped from another program is.
    if [[ $list == '|'* ]]; then
      # shellcheck disable=SC2002
      (cd "$cwd" && cat "${list#|}" | "$prog/zorvane" "${runargs[@]}" -) >"$raw/console.$i" 2>&1 || status=$?
    else
      (cd "$cwd" && "$prog/zorvane" "${runargs[@]}" "$list") >"$raw/console.$i" 2>&1 || status=$?
    fi
    echo "$status" >"$raw/exit.$i"
  done
  mv "$prog" "$raw/prog"
  mv "$cwd" "$raw/cwd"
}

# The comparable form of DIR/SIDE.raw in DIR/SIDE: the binary left out,
# report dates and log stamps masked, the binary lasting files as full hex
# dumps with hexdumps (the same bytes give the same dump, and a difference is
# readable).
normalise() {
  local raw=$1.raw norm=$1
  rm -rf "$norm"
  mkdir -p "$norm"
  cp "$raw"/console.* "$raw"/exit.* "$norm/"
  # The files as they are (empty directories, such as the results/ of a
  # fatal run, count as well), then masked in place, one sed for all reports.
  cp -r "$raw/prog" "$raw/cwd" "$norm/"
  rm -f "$norm/prog/zorvane"
  if [[ -d $norm/prog/results ]]; then
    find "$norm/prog/results" -type f -exec sed -i 's/^\(Date\/Time:\)[^\r]*/\1 (masked)/' {} +
  fi
  if [[ -f $norm/prog/ZORVN.log ]]; then
    sed -i 's/[0-9]\{2\}\.[0-9]\{2\}\.[0-9]\{4\} [0-9]\{2\}:[0-9]\{2\}:[0-9]\{2\}/DD.MM.YYYY HH:MM:SS/g' "$norm/prog/ZORVN.log"
  fi
  local f
  if ((hexdumps)); then
    for f in HoldDown.dat HoldDown.bak LastRun.dat; do
      if [[ -f $raw/prog/$f ]]; then od -A d -v -t x1z -w16 "$raw/prog/$f" >"$norm/prog/$f"; fi
    done
  fi
}
