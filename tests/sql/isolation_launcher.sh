#!/usr/bin/env bash
# Runs the isolation tester as pg_isolation_regress asks (the tester's path and connection as
# arguments, the two-session file on standard input) and drops the line it opens its output with,
# which only counts the file's sessions.
set -euo pipefail
"$@" | sed '1{/^Parsed test .* with [0-9]* sessions$/d}'
