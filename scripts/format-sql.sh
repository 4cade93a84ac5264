#!/usr/bin/env bash
# Formats the repository's SQL with pg_format and the settings in .pg_format.
#   format-sql.sh [PATH...]           rewrites the .sql files under the paths (the whole tree by default)
#   format-sql.sh --check [PATH...]   fails, showing the differences, when one of them is not formatted
# Paths are the repository's (the script runs from its root); files git ignores are left alone.
# Two things never reach pg_format and are kept byte for byte: dollar-quoted bodies (routines, DO
# blocks), which it would reflow, changing what the server stores as a routine's source; and
# CREATE OPERATOR statements, whose operator names it uses as regular expressions (a name with "|"
# turns every file into garbage); and lines of psql's meta-commands, some of which it does not know
# (\getenv loses its backslash and joins the next line). Comments pass through it unchanged.
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
if [ "${1:-}" = --check ]; then
  check=true
  shift
fi
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- "$@" | grep '\.sql$' || true)

# Replaces each $$...$$ body by a numbered token and each CREATE OPERATOR statement by a numbered
# comment, skipping quoted texts and comments (where "$$" is no quote), and writes what it took to
# the folder given, one file each.
set_aside='
  my ($dir) = @ARGV; @ARGV = ();
  local $/; my $text = <STDIN>; my $n = 0;
  my $keep = sub { open my $f, ">", "$dir/$n" or die; print $f $_[0]; close $f; $n++ };
  $text =~ s{(\x27(?:[^\x27]|\x27\x27)*\x27|--[^\n]*|/\*.*?\*/)|\$\$(.*?)\$\$|(\bCREATE\s+OPERATOR\b[^;]*;|^\\[^\n]*)}{
    defined $1 ? $1 : defined $2 ? "\$\$kravo_body_" . $keep->($2) . "\$\$" : "-- kravo_statement_" . $keep->($3)
  }gsme;
  print $text;'
# Puts back what was set aside, dropping what pg_format wrote around a token, and fails when a token
# did not come back.
put_back='
  my ($dir) = @ARGV; @ARGV = ();
  local $/; my $text = <STDIN>;
  my $kept = sub { open my $f, "<", "$dir/$_[0]" or die; my $t = <$f>; close $f; defined $t ? $t : "" };
  my $back = ($text =~ s{\$\$\s*kravo_body_(\d+)\s*\$\$}{"\$\$" . $kept->($1) . "\$\$"}ge)
           + ($text =~ s{^[ \t]*-- kravo_statement_(\d+)[ \t]*$}{$kept->($1)}gme);
  my @taken = glob "$dir/*";
  die "format-sql: pg_format lost " . (@taken - $back) . " of the bodies and statements set aside\n" if $back != @taken;
  print $text;'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
formatted() {
  rm -rf "$work/kept"
  mkdir "$work/kept"
  perl -e "$set_aside" "$work/kept" <"$1" |
    pg_format --no-rcfile --config .pg_format - |
    perl -e "$put_back" "$work/kept"
}

unformatted=0
for f in "${files[@]}"; do
  formatted "$f" >"$work/out"
  if cmp -s "$f" "$work/out"; then
    continue
  fi
  if $check; then
    diff -u "$f" "$work/out" | sed "1,2s|$work/out|$f (formatted)|" || true
    unformatted=$((unformatted + 1))
  else
    cp "$work/out" "$f"
    echo "format-sql: formatted $f"
  fi
done
if $check; then
  if ((unformatted)); then
    echo "format-sql: $unformatted SQL file(s) differ from pg_format's output (run scripts/format-sql.sh)" >&2
    exit 1
  fi
  echo "format-sql: every SQL file is formatted"
fi
