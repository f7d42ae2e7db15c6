#!/usr/bin/env bash
# Keeps a manual page in step with its program's --help: every option, environment variable,
# subcommand and script command that the help text names must appear in the page, and the
# page must render without a warning and carry the program's version.
# Usage: help_in_man_page.sh PROGRAM PAGE VERSION
set -euo pipefail
program=$1
page=$2
version=$3
name=$(basename "$program")

help=$("$program" --help)
# The page's words as a reader sees them: no escaped hyphens, no font changes.
text=$(sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\f(..//g' "$page")

names=$(
  {
    # options: a word that starts with one or two hyphens after a blank or a bracket
    grep -oE '(^|[][ (,|])--?[A-Za-z][A-Za-z0-9-]*' <<<"$help" | sed -E 's/^[][ (,|]//'
    # environment variables
    grep -oE '\b[A-Z][A-Z0-9]*_[A-Z0-9_]*[A-Z0-9]\b' <<<"$help" || true
    # subcommands in the usage lines: "  PROGRAM WORD ..."
    sed -nE "s/^ +$name ([a-z][a-z-]*).*/\1/p" <<<"$help"
    # script commands: "  word ARGUMENT" or "  click left|..."
    sed -nE 's/^  ([a-z]+) +([A-Z]|[a-z]+\|).*/\1/p' <<<"$help"
  } | sort -u
)

if [ -z "$names" ]; then
  echo "$name --help names nothing to look for"
  exit 1
fi

missing=0
for n in $names; do
  if ! grep -qwF -e "$n" <<<"$text"; then
    echo "$page: $name --help names \"$n\", the manual page does not"
    missing=1
  fi
done

if ! grep -qE "^\.TH .*\"Kelvor $version\"" "$page"; then
  echo "$page: the title line does not name Kelvor $version"
  missing=1
fi

if command -v man >/dev/null; then
  warnings=$(man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null || true)
  if [ -n "$warnings" ]; then
    echo "$page: warnings when rendered:"
    echo "$warnings"
    missing=1
  fi
fi
echo "$name: $(wc -w <<<"$names") names of --help checked against $page"
exit $missing
