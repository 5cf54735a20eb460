#!/usr/bin/env bash
# quelvar.sh install and uninstall in a home of their own: install stages a build and adds a desktop entry,
# the icon in its sizes and a `quelvar` command; the command starts the staged program; uninstall takes away
# exactly what install added, and a second uninstall finds nothing to do.
#   install_test.sh QUELVAR_SH BUILD_DIR CONTENT_DIR
set -euo pipefail

script=$1 build=$2 content=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

export HOME="$work/home"
# A blank in the data folder's path: the desktop entry and the command must quote it.
export XDG_DATA_HOME="$work/data home"
unset XDG_BIN_HOME
stage="$XDG_DATA_HOME/quelvar"
mkdir -p "$HOME" "$XDG_DATA_HOME/applications" "$stage"
echo "[Desktop Entry]" >"$XDG_DATA_HOME/applications/someone-else.desktop"
# The resource library that carries the icon, staged already for a build that makes no data set of its own
# (a build that makes one stages it again).
have_icon=0
for dll in "$build/content/Quelvar.dll" "$content/Quelvar.dll"; do
  if [ -f "$dll" ]; then
    cp "$dll" "$stage/"
    have_icon=1
    break
  fi
done

# Everything outside the staged game, which stays (it holds the player's files).
snapshot() {
  find "$work" -path "$stage" -prune -o -print | sort
}
before=$(snapshot)

out=$(bash "$script" install --from "$build" 2>&1) || fail "install exited with $?: $out"
# A second install replaces the first.
out=$(bash "$script" install --from "$build" 2>&1) || fail "install again exited with $?: $out"

entry="$XDG_DATA_HOME/applications/quelvar.desktop"
if [ -f "$entry" ]; then
  grep -qx 'Exec="'"$stage"'/quelvar"' "$entry" || fail "Exec of the staged program: $(grep Exec "$entry")"
  grep -qx 'Icon=quelvar' "$entry" || fail "Icon line"
  grep -qx 'Categories=Game;' "$entry" || fail "Categories line"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "desktop-file-validate"
  else
    echo "desktop-file-validate is not installed: the entry's syntax is not checked"
  fi
else
  fail "no desktop entry"
fi

# A PNG's width and height from its header.
png_size() {
  local bytes
  bytes=$(od -An -tu1 -j16 -N8 "$1" | tr -s ' ' | sed 's/^ //')
  set -- $bytes
  echo "$((($1 << 24) | ($2 << 16) | ($3 << 8) | $4))x$((($5 << 24) | ($6 << 16) | ($7 << 8) | $8))"
}
if [ "$have_icon" = 1 ]; then
  sizes=0
  for png in "$XDG_DATA_HOME"/icons/hicolor/*/apps/quelvar.png; do
    [ -f "$png" ] || continue
    sizes=$((sizes + 1))
    folder=$(basename "$(dirname "$(dirname "$png")")")
    [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "$png is no PNG file"
    [ "$(png_size "$png")" = "$folder" ] || fail "$png is $(png_size "$png"), not $folder"
  done
  [ "$sizes" -ge 2 ] || fail "the icon in several sizes (found $sizes)"
else
  echo "no Quelvar.dll in $build/content or $content: the icon is not checked"
fi

command="$HOME/.local/bin/quelvar"
[ -x "$command" ] || fail "no quelvar command in ~/.local/bin"
# Started by name from the PATH, the command runs the staged program: it lists the playback devices as the
# built program does, and exits 0.
expected=$("$build/source/quelvar" /audio list 2>/dev/null)
listed=$(PATH="$HOME/.local/bin:$PATH" quelvar /audio list 2>/dev/null) || fail "quelvar /audio list exited with $?"
[ "$listed" = "$expected" ] || fail "quelvar /audio list printed '$listed', the built program '$expected'"

out=$(bash "$script" uninstall 2>&1) || fail "uninstall exited with $?: $out"
grep -qF "$entry" <<<"$out" || fail "uninstall does not say that it removed the desktop entry: $out"
after=$(snapshot)
[ "$before" = "$after" ] || fail "uninstall left or removed other files: $(diff <(echo "$before") <(echo "$after"))"
[ -x "$stage/quelvar" ] || fail "the staged game went with the uninstall"
out=$(bash "$script" uninstall 2>&1) || fail "a second uninstall exited with $?"
grep -q "Nothing to remove" <<<"$out" || fail "a second uninstall says: $out"

echo "install and uninstall: $((failures == 0 ? 1 : 0)) passed, $((failures > 0 ? 1 : 0)) failed"
[ "$failures" -eq 0 ]
