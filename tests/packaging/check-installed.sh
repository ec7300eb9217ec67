#!/usr/bin/env bash
# Runs the installed client out of a scratch root ROOT (a DESTDIR install or an unpacked
# .deb, prefix /usr): the version, a decode of a fresh fixture and the service's help,
# the bash completion against every command the help lists, the desktop files through
# their validators.   check-installed.sh ROOT
set -euo pipefail
root=$1
bin=$root/usr/bin
share=$root/usr/share
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export MORVANEQR_HOME=$work/home
unset MORVANEQR_RESOURCES

# The programs run from the scratch root and find their resources beside it.
grep -q '2\.16\.2' <<<"$("$bin/morvaneqr" version)" || fail "morvaneqr version"
qrencode -o "$work/code.png" 'http://www.example.com/installed'
out=$("$bin/morvaneqr" --json decode "$work/code.png")
grep -q '"text": "http://www.example.com/installed"' <<<"$out" || fail "decode: $out"
grep -q -- '--ruleset' <<<"$("$bin/morvaneqr-service" --help)" || fail "morvaneqr-service --help"
grep -q 'serve' <<<"$("$bin/morvaneqr-partner" --help-all)" || fail "morvaneqr-partner --help-all"
[ -f "$share/morvaneqr/settings.plist" ] || fail "resources under share/morvaneqr"
for d in copyright README.md user-guide.md operator-guide.md design-notes.md; do
    [ -f "$share/doc/morvaneqr/$d" ] || fail "no $d in share/doc/morvaneqr"
done

# Every command the help lists, and every command of each, is completed.
completion=$share/bash-completion/completions/morvaneqr
[ -f "$completion" ] || fail "no completion at $completion"
commands() { "$@" --help | awk '/^(SUBCOMMANDS|Subcommands):/{on=1; next} on && /^  [a-z]/{print $1} on && /^$/{on=0}'; }
# shellcheck disable=SC1090
set +e # completion functions are written for an interactive shell
source "$completion"
complete_words() { # the completions offered after the words given
    COMP_WORDS=(morvaneqr "$@" '')
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _morvaneqr
    printf '%s\n' "${COMPREPLY[@]}"
}
listed=$(commands "$bin/morvaneqr")
[ "$(wc -w <<<"$listed")" -gt 20 ] || fail "the help lists too few commands: $listed"
offered=$(complete_words)
for c in $listed; do
    grep -qx -- "$c" <<<"$offered" || fail "completion lacks the command $c"
    for s in $(commands "$bin/morvaneqr" "$c"); do
        # Here-strings, not pipes: grep -q ends early, and under pipefail the writer's
        # broken pipe would count as a miss.
        grep -qx -- "$s" <<<"$(complete_words "$c")" || fail "completion lacks $c $s"
    done
    for o in $("$bin/morvaneqr" "$c" --help | grep -oE '^  +(-[a-z], )?--[a-z-]+' | grep -oE -- '--[a-z-]+'); do
        COMP_WORDS=(morvaneqr "$c" --); COMP_CWORD=2; COMPREPLY=(); _morvaneqr
        grep -qx -- "$o" <<<"$(printf '%s\n' "${COMPREPLY[@]}")" || fail "completion lacks $c $o"
    done
done

# Man pages, the desktop entry, its icon and metainfo, and the units are in place and valid.
for m in morvaneqr morvaneqr-service morvaneqr-partner; do
    [ -f "$share/man/man1/$m.1.gz" ] || fail "no man page for $m"
done
grep -q 'open\\-url' <<<"$(zcat "$share/man/man1/morvaneqr.1.gz")" || fail "the man page lacks the commands"
desktop-file-validate "$share/applications/com.morvane.MorvaneQR.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$share/metainfo/com.morvane.MorvaneQR.metainfo.xml" >/dev/null ||
    fail "appstreamcli validate"
[ -f "$share/icons/hicolor/scalable/apps/com.morvane.MorvaneQR.svg" ] || fail "no icon"
for u in morvaneqr-service morvaneqr-partner; do
    unit=$root/usr/lib/systemd/system/$u.service
    [ -f "$unit" ] || unit=$root/lib/systemd/system/$u.service
    for k in DynamicUser=yes ProtectSystem=strict NoNewPrivileges=yes StateDirectory=; do
        grep -q "^$k" "$unit" || fail "$u.service lacks $k"
    done
done
echo "the installed tree runs"
