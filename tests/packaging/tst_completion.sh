#!/usr/bin/env bash
# The bash completion of programator-cli, driven the way bash drives it: COMP_WORDS split as
# the shell splits them ('=' is a word of its own), COMP_CWORD on the last word.
# Usage: tst_completion.sh <completion file>
set -uo pipefail

source "$1"

fixture="$(mktemp -d)"
trap 'rm -rf "$fixture"' EXIT
touch "$fixture/ttyFAKE0" "$fixture/profile.json" "$fixture/vars.txt"

# Prints the offered completions of a command line (a trailing blank starts an empty word),
# sorted, one line. '=' and ':' are words of their own, as bash's COMP_WORDBREAKS has them.
Complete() {
    local line="$1" word
    COMP_WORDS=()
    for word in $line; do
        while [[ "$word" =~ ^([^=:]*)([=:])(.*)$ ]]; do
            [[ -n "${BASH_REMATCH[1]}" ]] && COMP_WORDS+=("${BASH_REMATCH[1]}")
            COMP_WORDS+=("${BASH_REMATCH[2]}")
            word="${BASH_REMATCH[3]}"
        done
        [[ -n "$word" ]] && COMP_WORDS+=("$word")
    done
    if [[ "$line" == *" " || "$line" == *"=" || "$line" == *":" ]]; then
        COMP_WORDS+=("")
    fi
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _programator_cli
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

passed=0
failed=0
Check() {
    local name="$1" line="$2" expected="$3" got
    got="$(Complete "$line")"
    if [[ "$got" == "$expected" ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $name"
        echo "    line:     '$line'"
        echo "    expected: '$expected'"
        echo "    got:      '$got'"
    fi
}

f="$fixture"
#     name                                line                                         expected
Check "commands"                          "programator-cli "                           "diff history ports read restore station-job verify write"
Check "command prefix"                    "programator-cli ve"                         "verify"
Check "option prefix"                     "programator-cli write --no"                 "--no-verify"
Check "options before the command"        "programator-cli --js"                       "--json"
Check "block names"                       "programator-cli read --block "              "encoder master slave"
Check "block prefix"                      "programator-cli read --block s"             "slave"
Check "block after ="                     "programator-cli read --block=m"             "master"
Check "device path typed"                 "programator-cli --port $f/tty"              "$f/ttyFAKE0"
Check "device path after ="               "programator-cli read --port=$f/tty"         "$f/ttyFAKE0"
Check "port value is not the command"     "programator-cli --port $f/ttyFAKE0 "        "diff history ports read restore station-job verify write"
Check "port= value is not the command"    "programator-cli --port=$f/ttyFAKE0 rea"     "read"
Check "profile for write"                 "programator-cli write $f/pro"               "$f/profile.json"
Check "profile for diff after options"    "programator-cli --port $f/ttyFAKE0 diff $f/p" "$f/profile.json"
Check "file option"                       "programator-cli write --vars $f/v"          "$f/vars.txt"
Check "output file"                       "programator-cli read -o $f/v"               "$f/vars.txt"
Check "read takes no profile"             "programator-cli read $f/p"                  ""
Check "ports takes no profile"            "programator-cli ports "                     ""
Check "write takes one profile"           "programator-cli write $f/profile.json $f/p" ""
Check "diff takes a second profile"       "programator-cli diff $f/profile.json $f/p"  "$f/profile.json"
Check "diff takes no third profile"       "programator-cli diff $f/a $f/b $f/p"        ""
Check "block value is not a profile"      "programator-cli verify -b slave $f/p"       "$f/profile.json"

# Short and long spellings take their values alike; a value is never taken for the command.
Check "short port"                        "programator-cli read -p $f/tty"             "$f/ttyFAKE0"
Check "short port value is not a command" "programator-cli -p $f/ttyFAKE0 rea"         "read"
Check "short block"                       "programator-cli read -b m"                  "master"
Check "long output"                       "programator-cli read --output $f/v"         "$f/vars.txt"
Check "long output after ="               "programator-cli read --output=$f/p"         "$f/profile.json"
Check "output value is not a profile"     "programator-cli read --output $f/vars.txt $f/p" ""
Check "port list file"                    "programator-cli read --ports-from $f/v"     "$f/vars.txt"
Check "watched glob"                      "programator-cli write --watch $f/tty"       "$f/ttyFAKE0"
Check "report file"                       "programator-cli verify --report=$f/v"       "$f/vars.txt"

# Each command is offered the options it accepts and no option it refuses.
Check "read's options"                    "programator-cli read --"                    "--block --help --history --include-secrets --json --output --port --ports-from --report --trace --version --watch"
Check "write's options"                   "programator-cli --port $f/ttyFAKE0 write --" "--block --dry-run --force --help --history --json --label --no-verify --port --ports-from --printer --report --trace --unit --vars --version --watch"
Check "verify's options"                  "programator-cli verify --"                  "--block --help --history --json --port --ports-from --report --trace --version --watch"
Check "restore's options"                 "programator-cli restore --"                 "--block --dry-run --force --from --help --history --include-secrets --json --no-verify --port --ports-from --report --trace --version --watch"
Check "history's options"                 "programator-cli history --"                 "--after --csv --device-code --help --history --json --last --outcome --phone --port --since --sync --unit --until --version"
Check "outcomes"                          "programator-cli history --outcome v"        "verified"
Check "history store file"                "programator-cli write --history $f/v"       "$f/vars.txt"
Check "record id is not the command"      "programator-cli --from abc r"               "read restore"
Check "phone is typed, not completed"     "programator-cli history --phone "           ""
Check "unit is typed, not completed"      "programator-cli history --unit "            ""
Check "outcome of a printed label"        "programator-cli history --outcome p"        "printed"

# Labels: the template is a file, the printer and the unit are typed; neither value is taken
# for a profile or the command.
Check "label template"                    "programator-cli write --label $f/pro"       "$f/profile.json"
Check "label template after ="            "programator-cli write --label=$f/pro"       "$f/profile.json"
Check "printer is typed"                  "programator-cli write --printer "           ""
Check "printer after its colon is typed"  "programator-cli write --printer file:$f/p"  ""
Check "socket printer is not a profile"   "programator-cli write --printer socket://127.0.0.1:9100 $f/p" "$f/profile.json"
Check "time with colons is not a command" "programator-cli --since 2026-12-01T10:00 hi" "history"
Check "printer value is not a profile"    "programator-cli write --printer file:$f/out $f/p" "$f/profile.json"
Check "unit value is not a profile"       "programator-cli write --unit A-0001 $f/p"   "$f/profile.json"
Check "label value is not a profile"      "programator-cli write --label $f/vars.txt $f/profile.json $f/p" ""
Check "unit value is not the command"     "programator-cli --unit A-0001 wr"           "write"
Check "station-job's file"                "programator-cli station-job --init $f/v"    "$f/vars.txt"
Check "station-job takes no profile"      "programator-cli station-job $f/p"           ""
Check "ports' options"                    "programator-cli ports --"                   "--help --json --version"
Check "diff's options"                    "programator-cli diff $f/profile.json --"    "--help --json --version"
Check "station-job's options"             "programator-cli station-job --"             "--help --init --json --version"
Check "no write option for read"          "programator-cli read --dr"                  ""
Check "no label for verify"               "programator-cli verify --la"                 ""
Check "no unit for read"                  "programator-cli read --un"                  ""
Check "no port for diff"                  "programator-cli diff --p"                   ""
Check "any option before the command"     "programator-cli --dr"                       "--dry-run"

# With nothing typed after --port, the serial devices that exist are offered, and only those.
got="$(Complete "programator-cli --port ")"
expected=""
for device in /dev/ttyS* /dev/ttyUSB* /dev/ttyACM* /dev/serial/by-id/*; do
    [[ -e "$device" ]] && expected+="$device"$'\n'
done
expected="$(printf '%s' "$expected" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//')"
if [[ "$got" == "$expected" ]]; then
    passed=$((passed + 1))
else
    failed=$((failed + 1))
    echo "FAIL: existing serial devices: expected '$expected', got '$got'"
fi

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
