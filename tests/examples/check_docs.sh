#!/usr/bin/env bash
# The documentation as a reader meets it: the request-flow picture rendered by
# the build, the committed copies that the README and the guide show equal to
# that rendering, and every relative link of both pages leading to a file.
set -euo pipefail
src=$1 rendered=$2
failures=0
fail() { echo "$1"; failures=$((failures + 1)); }

for picture in request-flow.svg request-flow.png; do
  [ -s "$rendered/$picture" ] || { fail "the build did not render $picture"; continue; }
  cmp -s "$rendered/$picture" "$src/docs/$picture" ||
    fail "docs/$picture is older than request-flow.dot: build the target docs_pictures_update"
done
[ "$(head -c 8 "$rendered/request-flow.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "request-flow.png is no PNG"
grep -q '<svg' "$rendered/request-flow.svg" || fail "request-flow.svg is no SVG"

grep -q '](docs/request-flow.png)' "$src/README.md" || fail "the README does not show the picture"
grep -q '](request-flow.png)' "$src/docs/guide.md" || fail "the guide does not show the picture"

# Relative links: ](target) and ](target#anchor), not URLs or bare anchors.
for page in README.md docs/guide.md; do
  dir=$(dirname "$src/$page")
  while IFS= read -r target; do
    path=${target%%#*}
    [ -e "$dir/$path" ] || fail "$page links to $target, which does not exist"
  done < <(grep -o '](\([^)#:]*\)\(#[^)]*\)\?)' "$src/$page" | sed 's/^](//; s/)$//' | grep -v '^#' || true)
done

# In-page anchors of the guide: every #section link names a heading.
anchors=$(grep '^#' "$src/docs/guide.md" | sed 's/^#* //' | tr 'A-Z' 'a-z' |
          sed 's/[^a-z0-9 -]//g; s/ /-/g')
while IFS= read -r anchor; do
  grep -qx -- "$anchor" <<<"$anchors" || fail "the guide links to #$anchor, which is no heading"
done < <(grep -o '](#[^)]*)' "$src/docs/guide.md" | sed 's/^](#//; s/)$//' | sort -u)

[ "$failures" = 0 ] || exit 1
echo "docs: the picture is fresh and every link leads somewhere"
