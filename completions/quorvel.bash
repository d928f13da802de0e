# SPDX-License-Identifier: MIT
# bash completion for quorvel: its options, each shown with what it does. Installed as
# share/bash-completion/completions/quorvel, where bash-completion loads it on first use.
#
# bash shows candidates as they are, so while more than one option fits, each carries its
# meaning after two blanks; the one that fits alone is completed as the option itself.

_quorvel() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    if ((COMP_CWORD > 0)); then
        prev=${COMP_WORDS[COMP_CWORD - 1]}
    fi
    COMPREPLY=()
    # -p, -s and -u take the next word as their value, whatever it is: nothing to offer.
    case ${prev,,} in
    -p* | -s* | -u*) return 0 ;;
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
    if ((${#COMPREPLY[@]} == 1)); then
        COMPREPLY=("${COMPREPLY[0]%%  *}")
    fi
    return 0
}
complete -F _quorvel quorvel
