# bash completion of texorel-cli: its commands, the options of each command (both read from the
# program's own --help, so they are those of the installed version), the values of options that
# name their choices there, and after FILE.mmp:: the names of the images of that file.

# The commands the program lists in its --help.
_texorel_cli_commands() {
    "$1" --help 2>/dev/null | awk '/^Commands/ { on = 1; next } on && /^  / { print $1; next } on { exit }'
}

# The options of a command, from its --help ("-h, --help" gives both).
_texorel_cli_options() {
    "$1" "$2" --help 2>/dev/null | awk '/^Options:/ { on = 1; next }
        on && /^  -/ { sub(/^  /, ""); n = split($0, f, /[ ,]+/);
                       for (i = 1; i <= n && f[i] ~ /^-/; i++) print f[i] }'
}

# The name of an option's value in a command's help ("8|24|32" for --bits); empty for an option
# without one.
_texorel_cli_value() {
    "$1" "$2" --help 2>/dev/null | awk -v option="$3" '/^Options:/ { on = 1; next }
        on && $1 == option && $2 !~ /^-/ { print $2; exit }'
}

_texorel_cli() {
    local program=${COMP_WORDS[0]}
    # The program as typed (a build's path too); texorel-cli on the PATH otherwise.
    [[ -x $program && ! -d $program ]] || program=texorel-cli
    # The words up to the cursor, split at blanks only: bash also breaks words at ":", which
    # would part FILE.mmp from the image name after its "::".
    local before=${COMP_LINE:0:COMP_POINT} token=
    [[ $before =~ [^[:space:]]*$ ]] && token=${BASH_REMATCH[0]}
    local -a words
    read -ra words <<< "${before:0:${#before}-${#token}}"
    # The command comes first; the word before the cursor's may ask for an option's value.
    local command= previous=
    [[ ${#words[@]} -gt 1 && ${words[1]} != -* ]] && command=${words[1]}
    [[ ${#words[@]} -gt 0 ]] && previous=${words[${#words[@]}-1]}

    COMPREPLY=()
    if [[ $token == *::* ]]; then
        local file=${token%%::*} prefix=${token#*::} name
        file=${file/#\~/$HOME}
        [[ -f $file ]] || return 0
        while IFS= read -r name; do
            [[ $name == "$prefix"* ]] || continue
            # Where ":" breaks words, bash replaces only the text after the last ":".
            if [[ $COMP_WORDBREAKS == *:* ]]; then
                COMPREPLY+=("$(printf '%q' "$name")")
            else
                COMPREPLY+=("$(printf '%q' "${token%%::*}::$name")")
            fi
        done < <("$program" list -- "$file" 2>/dev/null | cut -f1)
        compopt +o default 2>/dev/null
        return 0
    fi
    # The value of an option: one of the choices its help names ("--bits 8|24|32"), or a folder
    # for a value named DIR.
    if [[ -n $command && $previous == -* ]]; then
        local value
        value=$(_texorel_cli_value "$program" "$command" "$previous")
        if [[ $value == *"|"* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "${value//|/ }" -- "$token")
            return 0
        elif [[ $value == DIR ]]; then
            mapfile -t COMPREPLY < <(compgen -d -- "$token")
            return 0
        fi
    fi
    if [[ -z $command ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$(_texorel_cli_commands "$program") --help --version" -- "$token")
    elif [[ $token == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$(_texorel_cli_options "$program" "$command")" -- "$token")
    fi
    # Anything else is a path: bash's own completion of file names (complete -o default).
}

complete -o default -F _texorel_cli texorel-cli
