#!/usr/bin/env bash
# Prints, for each folder, the other folders it includes headers from (with the count of #include
# lines), and fails when two folders include each other. A folder is a top folder, or a second-level
# one under platform/ and tests/, whose parts are layers of their own.
set -euo pipefail
cd "$(dirname "$0")/.."

folder_of='
function folder(path,   parts) {
  split(path, parts, "/")
  if ((parts[1] == "platform" || parts[1] == "tests") && parts[3] != "") return parts[1] "/" parts[2]
  return parts[1]
}'

files=$(git ls-files -- '*.cpp' '*.h')
edges=$(grep -H -o -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' $files |
  awk -F'"' -v known="$files" "$folder_of"'
  BEGIN { n = split(known, list, "\n"); for (i = 1; i <= n; i++) exists[list[i]] = 1 }
  {
    split($1, head, ":"); header = $2
    if (!(header in exists)) next
    from = folder(head[1]); to = folder(header)
    if (from != to) print from, to
  }' | sort | uniq -c)

awk '{ printf "%-20s -> %-20s %5d\n", $2, $3, $1 }' <<<"$edges"

two_way=$(awk '{ seen[$2 " " $3] = 1 } END { for (e in seen) { split(e, p, " "); if ((p[2] " " p[1]) in seen && p[1] < p[2]) print p[1] " <-> " p[2] } }' <<<"$edges" | sort)
if [ -n "$two_way" ]; then
  echo "check-include-graph: folders that include each other:" >&2
  echo "$two_way" >&2
  exit 1
fi
echo "check-include-graph: no two folders include each other"
