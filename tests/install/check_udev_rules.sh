#!/usr/bin/env bash
# Strict syntax check of udev rules files, for systems whose udevadm has no
# "verify" (systemd before 253): every rule is a comma-separated list of
# KEY{attribute}OP"value" with a key udev knows, an operator that key takes,
# an attribute exactly where the key needs one, a double-quoted value, and at
# least one key that does something. Prints file:line for each fault.
#   check_udev_rules.sh <rules file>...
set -uo pipefail

match_keys=" ACTION DEVPATH KERNEL KERNELS SUBSYSTEM SUBSYSTEMS DRIVER DRIVERS ATTRS TAGS TEST RESULT CONST "
assign_keys=" OWNER GROUP MODE SECLABEL RUN LABEL GOTO OPTIONS "
match_or_assign_keys=" NAME SYMLINK ENV ATTR SYSCTL TAG "
# udev runs these whatever the operator, and uses their outcome later on.
run_keys=" PROGRAM IMPORT "
keys_with_attribute=" ENV ATTR ATTRS SYSCTL CONST SECLABEL IMPORT "
keys_with_optional_attribute=" TEST RUN "
token_pattern='^[[:space:]]*([A-Z]+)(\{([^}]*)\})?[[:space:]]*(==|!=|\+=|-=|:=|=)[[:space:]]*"(([^"\\]|\\.)*)"[[:space:]]*(,(.*))?$'

# fault <file> <line number> <what is wrong>
fault() { echo "$1:$2: $3" >&2; clean=false; }
clean=true

# check_rule <file> <line number> <rule text>
check_rule() {
    local file="$1" line="$2" rest="$3" key attribute operator effects=0
    while [[ -n "$rest" ]]; do
        if ! [[ "$rest" =~ $token_pattern ]]; then
            fault "$file" "$line" "not KEY{attribute}OP\"value\": $rest"
            return
        fi
        key="${BASH_REMATCH[1]}" attribute="${BASH_REMATCH[2]}" operator="${BASH_REMATCH[4]}"
        rest="${BASH_REMATCH[8]}"
        if [[ -n "${BASH_REMATCH[7]}" && -z "${rest//[[:space:]]/}" ]]; then
            fault "$file" "$line" "comma after the last key"
        fi
        if [[ "$match_keys$assign_keys$match_or_assign_keys$run_keys" != *" $key "* ]]; then
            fault "$file" "$line" "unknown key $key"
        elif [[ "$keys_with_attribute" == *" $key "* && -z "$attribute" ]]; then
            fault "$file" "$line" "$key needs an {attribute}"
        elif [[ -n "$attribute" && "$keys_with_attribute$keys_with_optional_attribute" != *" $key "* ]]; then
            fault "$file" "$line" "$key takes no {attribute}"
        elif [[ "$run_keys" == *" $key "* ]]; then
            [[ "$operator" == "-=" ]] && fault "$file" "$line" "$key cannot take $operator"
            effects=$((effects + 1))
        elif [[ "$operator" == "==" || "$operator" == "!=" ]]; then
            [[ "$assign_keys" == *" $key "* ]] && fault "$file" "$line" "$key cannot be matched with $operator"
        elif [[ "$match_keys" == *" $key "* ]]; then
            fault "$file" "$line" "$key cannot be assigned with $operator"
        else
            effects=$((effects + 1))
        fi
    done
    [[ $effects -gt 0 ]] || fault "$file" "$line" "the rule does nothing"
}

for file in "$@"; do
    number=0 rule="" rule_start=0
    while IFS= read -r text || [[ -n "$text" ]]; do
        number=$((number + 1))
        [[ -z "$rule" ]] && rule_start=$number
        if [[ "$text" == *\\ ]]; then
            rule+="${text%\\}"
            continue
        fi
        rule+="$text"
        if [[ -n "${rule//[[:space:]]/}" && ! "$rule" =~ ^[[:space:]]*# ]]; then
            check_rule "$file" "$rule_start" "$rule"
        fi
        rule=""
    done <"$file"
    [[ -z "$rule" ]] || fault "$file" "$number" "the file ends in a line continuation"
done
$clean
