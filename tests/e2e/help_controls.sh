# The help screen's block of controls on the real game, at 1000 x 800 and in
# full screen (F11; the test display is 1280 x 1024): every line of the block
# lies inside the window, and none of them on the eleven help lines.
source "$(dirname "$0")/lib/driver.bash" "$@"

# The rows (from the top) that hold what F1 added, as "first last" pairs of
# each run of rows (a gap of one or two rows, as under the top of a slash,
# does not end a run, and a sliver of a row or two just under a run, the
# tail of a descender, belongs to it): the difference of the pictures with
# and without the help screen, right of x = 150 (the fireworks move at the
# left edge) and above the frame-rate lines at the bottom.
# text_runs <help> <plain> <width> <height>
text_runs() {
  convert "$1" "$2" -compose difference -composite -crop "$(($3 - 150))x$(($4 - 60))+150+0" +repage \
    -colorspace Gray -threshold 20% -scale "1x$(($4 - 60))!" -depth 8 txt:- |
    awk -F'[,:() ]+' 'BEGIN { start = -1; n = 0 }
      NR > 1 && $4 > 0 { if (start < 0) start = $2; else if ($2 > last + 3) { s[n] = start; e[n++] = last; start = $2 }; last = $2 }
      END {
        if (start >= 0) { s[n] = start; e[n++] = last }
        m = 0
        for (i = 0; i < n; i++) {
          if (m > 0 && e[i] - s[i] <= 2 && s[i] - E[m - 1] <= 5) E[m - 1] = e[i]
          else { S[m] = s[i]; E[m++] = e[i] }
        }
        for (i = 0; i < m; i++) print S[i], E[i]
      }'
}

# The columns (from the left) of the whole window that hold text in rows
# [top, bottom]: "first last".  text_columns <help> <plain> <width> <top> <bottom>
text_columns() {
  convert "$1" "$2" -compose difference -composite -crop "$3x$(($5 - $4 + 1))+0+$4" +repage \
    -colorspace Gray -threshold 20% -scale "$3x1!" -depth 8 txt:- |
    awk -F'[,:() ]+' 'NR > 1 && $4 > 0 && $1 >= 150 { if (first == "") first = $1; last = $1 } END { print first, last }'
}

# The block is the six rows of text above the eleven lines (two columns of
# five, and the look and auto-walk keys on a sixth row); the eleven follow,
# each whole, none touching the block.  check_help <w> <h> <name>
check_help() {
  local w=$1 h=$2 name=$3 runs block eleven first last
  press F1; settle
  screenshot "$WORK/${name}_help.png"
  press F1; settle
  screenshot "$WORK/${name}_plain.png"
  runs=$(text_runs "$WORK/${name}_help.png" "$WORK/${name}_plain.png" "$w" "$h")
  echo "   rows of text at $w x $h: $(echo "$runs" | tr '\n' ' ')"
  [ "$(echo "$runs" | wc -l)" -eq 17 ] ||
    fail "$name: expected 6 rows of controls and the 11 help lines, got: $(echo "$runs" | tr '\n' ' ')"
  block=$(echo "$runs" | head -n 6)
  eleven=$(echo "$runs" | tail -n 11)
  # Inside the window: the first row does not touch the top edge...
  [ "$(echo "$block" | head -n 1 | cut -d' ' -f1)" -gt 0 ] || fail "$name: the block is cut at the top"
  # ...nor its columns the right edge, and it starts where the help lines do.
  read -r first last <<< "$(text_columns "$WORK/${name}_help.png" "$WORK/${name}_plain.png" "$w" \
    "$(echo "$block" | head -n 1 | cut -d' ' -f1)" "$(echo "$block" | tail -n 1 | cut -d' ' -f2)")"
  echo "   the block spans columns $first to $last"
  [ "$last" -lt $((w - 1)) ] || fail "$name: the block reaches the right edge ($last)"
  [ "$first" -ge $((w / 6)) ] && [ "$first" -le $((w / 6 + 3)) ] || fail "$name: the block starts at $first"
  # Covers none of the eleven: its last row ends above the first help line.
  [ "$(echo "$block" | tail -n 1 | cut -d' ' -f2)" -lt "$(echo "$eleven" | head -n 1 | cut -d' ' -f1)" ] ||
    fail "$name: the block reaches into the help lines"
  # The eleven are where they were: baselines 50 pixels apart, the first at h / 1.4 from the bottom.
  local top_of_help=$(( h - h * 10 / 14 - 37 ))
  awk -v got="$(echo "$eleven" | head -n 1 | cut -d' ' -f1)" -v want="$top_of_help" \
    'BEGIN { exit !(got >= want - 3 && got <= want + 3) }' || fail "$name: the help lines moved (top $top_of_help expected)"
}

start_game
settle

echo "-- F1 at 1000 x 800"
check_help 1000 800 default

echo "-- F1 in full screen"
press F11
wait_for_geometry 1280x1024+0+0
wait_for_line "framebuffer size 1280*1024"
settle
check_help 1280 1024 full

press Escape
expect_exit 0
echo "PASS"
