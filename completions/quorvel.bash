# SPDX-License-Identifier: MIT
# bash completion for quorvel: its options, and the lengths -s takes. Installed as
# share/bash-completion/completions/quorvel, where bash-completion loads it on first use.
#
# bash shows candidates as they are and inserts them as they are. So candidates carry their
# meaning (after two blanks) only when bash is about to list them and more than one fits: a
# second Tab (COMP_TYPE '?'), or a first one under show-all-if-ambiguous ('!') or
# show-all-if-unmodified ('@'). Wherever a candidate may be inserted, Tab, menu-complete ('%')
# and insert-completions ('*') among them, it is the option alone, as bash-completion's own
# completions do.

_quorvel() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    if ((COMP_CWORD > 0)); then
        prev=${COMP_WORDS[COMP_CWORD - 1]}
    fi
    COMPREPLY=()
    # -p, -s and -u take the next word as their value, whatever it is: a phrase and a set of
    # characters cannot be guessed, a length is one of those the program keeps.
    case ${prev,,} in
    -s*)
        # In their order, not as text sorts them (10 before 6).
        compopt -o nosort 2>/dev/null || true
        local length
        for ((length = 6; length <= 32; length++)); do
            [[ $length == "$cur"* ]] && COMPREPLY+=("$length")
        done
        return 0
        ;;
    -p* | -u*) return 0 ;;
    esac
    # A word that is not an option is the seed, a number.
    [[ $cur == -* ]] || return 0

    local options=(
        '-c  clipboard mode: copy the password, print asterisks'
        '-e  easy mode: clock seed from the milliseconds only'
        '-j  option list and settings in Japanese'
        '-l  layout mode: leave out characters on layout-specific keys'
        '-m  show the usage line and the settings, make no password'
        '-o  accepted; changes nothing'
        '-p  pass phrase (the next word)'
        '-s  password length, 6 to 32 (the next word)'
        '-u  allowed characters (the next word)'
        '-v  verbose: print the seed too'
    )
    local option
    for option in "${options[@]}"; do
        # Only the letter after the - counts, in either case.
        [[ ${option%%  *} == "${cur,,}"* ]] && COMPREPLY+=("$option")
    done
    case ${COMP_TYPE-} in
    63 | 33 | 64) ((${#COMPREPLY[@]} > 1)) && return 0 ;;
    esac
    COMPREPLY=("${COMPREPLY[@]%%  *}")
    return 0
}
complete -F _quorvel quorvel
