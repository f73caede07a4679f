#!/usr/bin/env bash
# The documentation as a reader meets it: the request-flow picture rendered by
# the build, the committed copies that the README and the guide show equal to
# that rendering, and every relative link of both pages leading to a file.
set -euo pipefail
src=$1 rendered=$2
source "$(dirname "$0")/../support/checks.sh"

for picture in request-flow.svg request-flow.png; do
  [ -s "$rendered/$picture" ] && pass || { fail "the build did not render $picture"; continue; }
  cmp -s "$rendered/$picture" "$src/docs/$picture" && pass ||
    fail "docs/$picture is older than request-flow.dot: build the target docs_pictures_update"
done
[ "$(head -c 8 "$rendered/request-flow.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] && pass ||
  fail "request-flow.png is no PNG"
grep -q '<svg' "$rendered/request-flow.svg" && pass || fail "request-flow.svg is no SVG"

grep -q '](docs/request-flow.png)' "$src/README.md" && pass || fail "the README does not show the picture"
grep -q '](request-flow.png)' "$src/docs/guide.md" && pass || fail "the guide does not show the picture"

# The anchors of a page: its headings as the usual Markdown renderers make
# them (lower case, punctuation dropped, blanks as dashes), outside code blocks.
anchors() {
  awk '/^```/{code = !code; next} !code && /^#/' "$1" | sed 's/^#* //' | tr '[:upper:]' '[:lower:]' |
    sed 's/[^a-z0-9 -]//g; s/ /-/g'
}

# Relative links, ](target) or ](target#anchor) or ](#anchor): the file must
# exist, and the anchor must name a heading of the page it points into.
for page in README.md docs/guide.md; do
  dir=$(dirname "$src/$page")
  while IFS= read -r target; do
    path=${target%%#*}
    [ -z "$path" ] || [ -e "$dir/$path" ] && pass || { fail "$page links to $target, which does not exist"; continue; }
    [[ $target == *#* ]] || continue
    into=$src/$page
    [ -z "$path" ] || into=$dir/$path
    anchors "$into" | grep -qx -- "${target#*#}" && pass || fail "$page links to $target, which names no heading"
  done < <(grep -o '](\([^)#:]*\)\(#[^)]*\)\?)' "$src/$page" | sed 's/^](//; s/)$//' | sort -u || true)
done

echo "docs: the picture is fresh and every link leads somewhere"
verdict
