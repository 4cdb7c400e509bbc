#!/usr/bin/env bash
# The bash completion of texorel-cli, run as bash runs it: COMP_LINE, COMP_POINT, COMP_WORDS and
# COMP_CWORD set for a line typed up to its end, the completion function called, COMPREPLY
# compared. Usage: completion_test.sh TEXOREL-CLI COMPLETION-FILE
set -uo pipefail
cli=$1
source "$2" || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# complete LINE WORDBREAKS: COMPREPLY for the line, one entry a line, sorted.
complete_line() {
    COMP_LINE=$1
    COMP_POINT=${#1}
    COMP_WORDBREAKS=$2
    # The words as bash splits them at blanks and at the word-break characters it is given.
    local split=$1
    [[ $2 == *:* ]] && split=${split//::/ :: }
    read -ra COMP_WORDS <<< "$split"
    [[ $1 == *" " ]] && COMP_WORDS+=("")
    COMP_WORDS[0]=$cli
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _texorel_cli
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {
    local name=$1 line=$2 breaks=$3 wanted=$4 got
    got=$(complete_line "$line" "$breaks")
    if [[ $got == "$wanted" ]]; then
        echo "PASS $name"
    else
        echo "FAIL $name: for '$line' wanted [$wanted], got [$got]"
        failures=$((failures + 1))
    fi
}

"$cli" create "$work/t.mmp" >/dev/null || exit 1
printf 'BM' > "$work/not.bmp"
# Two images with a common beginning and one with a blank in its name, packed from BMP files of
# one pixel named after them.
python3 "$(dirname "$0")/../support/make_bmp.py" 1 1 "$work/wall.bmp" "$work/wallpaper.bmp" \
    "$work/red roof.bmp" || exit 1
"$cli" add "$work/t.mmp" "$work/wall.bmp" "$work/wallpaper.bmp" "$work/red roof.bmp" \
    --bits 24 >/dev/null || exit 1

commands=$("$cli" --help | sed -n '/^Commands/,/^$/s/^  \([a-z-]*\) .*/\1/p')
expect "every command" "texorel-cli " " " "$(printf '%s\n' $commands --help --version | sort)"
expect "a command by its beginning" "texorel-cli re" " " "rename"
expect "the options of a command" "texorel-cli rename t.mmp a b --" " " "--help
--replace"
expect "options of another command" "texorel-cli add t.mmp x --b" " " "--bits"
expect "the values of an option" "texorel-cli add t.mmp x --bits " " " "24
32
8"
expect "the values of another option" "texorel-cli extract x -o $work/d --frames p" " " "page"
mkdir "$work/dir"
expect "a folder for -o" "texorel-cli extract x -o $work/di" " " "$work/dir"
expect "image names where : breaks words" "texorel-cli info $work/t.mmp::wa" " :" "wall
wallpaper"
expect "image names where it does not" "texorel-cli info $work/t.mmp::wallp" " " \
    "$work/t.mmp::wallpaper"
expect "a name with a blank, quoted" "texorel-cli info $work/t.mmp::red" " :" 'red\ roof'
expect "every image after ::" "texorel-cli info $work/t.mmp::" " :" 'red\ roof
wall
wallpaper'
expect "a file that is no container" "texorel-cli info $work/not.bmp::" " :" ""
expect "a missing file" "texorel-cli info $work/none.mmp::" " :" ""

[[ $failures -eq 0 ]]
