# bash completion for veltrix-ctl
_veltrix_ctl()
{
    local cur prev words cword
    _init_completion 2>/dev/null || {
        cur=${COMP_WORDS[COMP_CWORD]}
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
    }
    local commands="status get set eq preset monitor auto"
    local settings="mic-mute mic-volume headphone-mute headphone-volume sidetone stereo stereo-value echo echo-level echo-loop-ratio echo-delay voice voice-ratio"
    local switches="mic-mute headphone-mute sidetone stereo echo voice"
    local options="--json --help --version --simulate"

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    # The first word that is no option is the command.
    local i command="" at=0
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} == --simulate ]]; then
            ((i++))
            continue
        fi
        if [[ ${words[i]} != -* ]]; then
            command=${words[i]}
            at=$i
            break
        fi
    done
    if [[ ${words[cword - 1]} == --simulate ]]; then
        COMPREPLY=($(compgen -W "K8 Kn" -- "$cur"))
        return
    fi
    local n=$((cword - at))
    case $command in
    "")
        COMPREPLY=($(compgen -W "$commands" -- "$cur")) ;;
    get)
        [[ $n == 1 ]] && COMPREPLY=($(compgen -W "$settings online model current-preset" -- "$cur")) ;;
    set)
        if [[ $n == 1 ]]; then
            COMPREPLY=($(compgen -W "$settings" -- "$cur"))
        elif [[ $n == 2 && " $switches " == *" ${words[cword - 1]} "* ]]; then
            COMPREPLY=($(compgen -W "on off" -- "$cur"))
        fi ;;
    eq)
        if [[ $n == 1 ]]; then
            COMPREPLY=($(compgen -W "set import export" -- "$cur"))
        elif [[ $n -ge 3 ]]; then
            COMPREPLY=($(compgen -W "enabled=on enabled=off type= freq= gain= q=" -- "$cur"))
            compopt -o nospace 2>/dev/null
        fi ;;
    preset)
        [[ $n == 1 ]] && COMPREPLY=($(compgen -W "list use save" -- "$cur")) ;;
    auto)
        if [[ $n == 1 ]]; then
            COMPREPLY=($(compgen -W "list add remove on off" -- "$cur"))
        elif [[ ${words[at + 1]} == add ]]; then
            if [[ ${words[cword - 1]} == --trigger ]]; then
                COMPREPLY=($(compgen -W "running front gamemode" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "--program --preset --trigger" -- "$cur"))
            fi
        fi ;;
    esac
}
complete -F _veltrix_ctl veltrix-ctl
