# SPDX-License-Identifier: MIT
# fish completion for quorvel: its options with what each does. Installed in
# share/fish/vendor_completions.d, where fish loads it on first use.
#
# The program takes no file names; -p, -s and -u take the next word as their value, and -s
# offers the lengths the program keeps.
complete -c quorvel -f
complete -c quorvel -o c -d 'clipboard mode: copy the password, print asterisks'
complete -c quorvel -o e -d 'easy mode: clock seed from the milliseconds only'
complete -c quorvel -o j -d 'option list and settings in Japanese'
complete -c quorvel -o l -d 'layout mode: leave out characters on layout-specific keys'
complete -c quorvel -o m -d 'show the usage line and the settings, make no password'
complete -c quorvel -o o -d 'accepted; changes nothing'
complete -c quorvel -o p -x -d 'pass phrase (the next word)'
complete -c quorvel -o s -x -d 'password length, 6 to 32 (the next word)' \
    -a '(printf "%s\tcharacters\n" (seq 6 32))'
complete -c quorvel -o u -x -d 'allowed characters (the next word)'
complete -c quorvel -o v -d 'verbose: print the seed too'
