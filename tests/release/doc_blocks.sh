# shellcheck shell=bash
# Sourced: reads code blocks out of the project's documents, for checks that
# compile or run what a document shows.

# Prints the first fenced block after the first line of file $1 that
# contains the text $2.
doc_block() {
  awk -v marker="$2" '
    !found && index($0, marker) { found = 1; next }
    found && !inside && /^```/ { inside = 1; next }
    inside && /^```/ { exit }
    inside { print }
  ' "$1"
}
