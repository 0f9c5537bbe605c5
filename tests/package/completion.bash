#!/usr/bin/env bash
# Drives the bash completion of vornish5 the way bash does (COMP_WORDS,
# COMP_CWORD) and compares the candidates it offers.
#   completion.bash <installed completion file> <vornish5>
completion_file=$1
vornish=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A resource tree named with --srcdir, one in the user's data folder and one
# in a system data folder; "zz-" keeps them apart from installed ones.
mkdir -p "$work/res/customization" "$work/home/orbel5/quarnel/customization" \
    "$work/sys/orbel5/quarnel/customization" "$work/docs" "$work/fakehome/res/customization"
# alpha.xsl and beta.xsl can be run; the parts they include or import
# cannot, wherever the href stands and however it is quoted.
cat >"$work/res/customization/alpha.xsl" <<'XSL'
<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform" version="1.0">
  <xsl:import href="http://example.org/base/chunk.xsl"/><xsl:include href="part-one.xsl"/>
</xsl:stylesheet>
XSL
cat >"$work/res/customization/beta.xsl" <<'XSL'
<xsl:stylesheet xmlns:xsl="http://www.w3.org/1999/XSL/Transform" version="1.0">
  <xsl:import
      href = 'part-two.xsl'/>
</xsl:stylesheet>
XSL
touch "$work/res/customization/part-one.xsl" "$work/res/customization/part-two.xsl" \
    "$work/res/customization/catalog.xml" "$work/res/customization/chunk.xsl" \
    "$work/home/orbel5/quarnel/customization/zz-user.xsl" \
    "$work/sys/orbel5/quarnel/customization/zz-system.xsl" \
    "$work/fakehome/res/customization/tilde.xsl" \
    "$work/docs/book.docbook"
export XDG_DATA_HOME=$work/home XDG_DATA_DIRS=$work/sys

# shellcheck source=/dev/null
source "$completion_file"

passed=0
failed=0

# expect NAME EXPECTED WORD... : the last word is the one being completed,
# or the word at CWORD when that is set; EXPECTED lists the candidates, one
# a line, in sorted order.
expect() {
    local name=$1 expected=$2
    shift 2
    COMP_WORDS=(vornish5 "$@")
    COMP_CWORD=${CWORD:-$((${#COMP_WORDS[@]} - 1))}
    COMPREPLY=()
    _vornish5
    local actual
    actual=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | LC_ALL=C sort)
    if [[ $actual == "$expected" ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        printf 'FAIL %s\n  expected: %s\n  actual:   %s\n' "$name" "${expected//$'\n'/ }" "${actual//$'\n'/ }"
    fi
}

lines() { printf '%s\n' "$@" | LC_ALL=C sort; }

# Every option of the program's own help, and nothing else.
help_options=$("$vornish" --help | grep -oE '(^|[ ,])--?[a-z][a-z-]*' | tr -d ' ,' | LC_ALL=C sort -u)
expect "options match --help" "$help_options" -
expect "long options by prefix" "$(lines --srcdir --stdout --stringparam --stylesheet)" --s
expect "a flag takes no value: the document follows" "$work/docs/book.docbook" --xinclude "$work/docs/bo"

# A stylesheet named by a URL is not the local file of that name.
expect "stylesheets of --srcdir only, runnable ones only" \
    "$(lines customization/alpha.xsl customization/beta.xsl customization/chunk.xsl)" \
    --srcdir "$work/res" --stylesheet ""
expect "an included part is not offered by its prefix" "" --srcdir "$work/res" --stylesheet customization/part
# The resource tree beside the program: its chunking and one-page
# stylesheets, none of the parts they are made of.
installed_tree=$(dirname "$vornish")/../share/orbel5/quarnel
if [[ -d $installed_tree/customization ]]; then
    expect "the product's stylesheets" "$(lines customization/tamsel-chunk.xsl customization/tamsel-page.xsl)" \
        --srcdir "$installed_tree" --stylesheet ""
else
    echo "skipped: no resource tree at $installed_tree"
fi
expect "srcdir and stylesheet written with =" "customization/alpha.xsl" \
    --srcdir = "$work/res" --stylesheet = customization/a
CWORD=2 expect "srcdir after the stylesheet" "customization/beta.xsl" \
    --stylesheet customization/b --srcdir "$work/res"
HOME=$work/fakehome expect "srcdir with a tilde" "customization/tilde.xsl" \
    --srcdir "~/res" --stylesheet customization/t
expect "user and system data folders" "$(lines customization/zz-system.xsl customization/zz-user.xsl)" \
    --stylesheet customization/zz-
expect "one word with = kept whole" "--stylesheet=customization/zz-user.xsl" \
    --stylesheet=customization/zz-u

expect "srcdir takes folders" "$work/res" --srcdir "$work/re"
expect "output-dir takes folders" "$work/docs" --output-dir "$work/d"
expect "-d takes folders" "$work/docs" -d "$work/do"
expect "output-dir written with =" "--output-dir=$work/docs" "--output-dir=$work/do"
expect "the document is a file" "$work/docs/book.docbook" --check "$work/docs/bo"
expect "output is a file" "$work/docs/book.docbook" -o "$work/docs/b"
expect "parameters have no candidates" "" --param ""
expect "string parameters have no candidates" "" --stringparam ""

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
