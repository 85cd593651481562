/*
 * Builds the text of a bash script that completes the client's command line. One pass over the
 * operation table gathers commands, library operation names, second words, options and option
 * values, mostly keyed by the command as typed. Three of these maps become case arms inside small
 * shell functions, and the plain lists go into the main shell function. At completion time that
 * function steps over the client's own options, works out a key from the words typed and asks the
 * small functions for it. The keys built here and in the script therefore have to agree in form.
 */
#include "completion.h"

#include "imagefile.h"
#include "operations.h"

#include <QMap>
#include <QStringList>

namespace {
// The command a row stands for as typed: "mkdir", "stream mean", or an operation's name.
QString keyOf(const Operation& operation)
{
    // Overloaded operations give the same key, so their options are gathered under one entry and
    // the lists are checked for repeats.
    return QString::fromLatin1(operation.name);
}

QString quoted(const QString& text)
{
    // Nothing is escaped. A double quote, "$", backquote or backslash in the text would change the
    // shell code around it, so the table's words have to do without them.
    return u'"' + text + u'"';
}

QString valuesOf(const Parameter& parameter)
{
    // An empty result means there are no fixed words to offer, as for a number; the option then
    // gets no arm among the values.
    if (parameter.kind == ArgumentKind::Choice) {
        QStringList words;
        for (const Choice& choice : parameter.choices)
            words.append(QString::fromLatin1(choice.word));
        return words.join(u' ');
    }
    if (parameter.kind == ArgumentKind::ImageFormat)
        return imageFormats().join(u' ');
    return {};
}

// case arms: `"KEY") echo "WORDS" ;;`
QString arms(const QMap<QString, QStringList>& words)
{
    QString text;
    // QMap goes through its keys in sorted order, so the arms do not depend on the order of the
    // table. The key "stream" with the one word "mean" gives the arm "stream") echo "mean" ;; and
    // a key with an empty list gives none, so the shell function prints nothing for it.
    for (auto it = words.cbegin(); it != words.cend(); ++it) {
        if (!it.value().isEmpty())
            text += QStringLiteral("        %1) echo %2 ;;\n").arg(quoted(it.key()), quoted(it.value().join(u' ')));
    }
    return text;
}
} // namespace

QString bashCompletion()
{
    // The parser handles these three by name rather than through a verb's row, so they are put in
    // by hand.
    QStringList commands{QStringLiteral("call"), QStringLiteral("find"), QStringLiteral("help")};
    QStringList operationNames;
    QMap<QString, QStringList> kinds;   // "stream" -> its kinds
    QMap<QString, QStringList> options; // command -> its options
    QMap<QString, QStringList> values;  // "command --option" -> its values
    // These commands end in file name completion. When there are none, the script gets the word
    // __none__ instead, because a case arm needs a pattern.
    QStringList imageCommands;
    for (const Operation& operation : operations()) {
        const QString key = keyOf(operation);
        const QString first = key.section(u' ', 0, 0);
        // Library operations are offered after "call", so they add nothing to the commands. A verb
        // adds its first word, once for all verbs that share it.
        if (operation.group == Group::Library) {
            if (!operationNames.contains(key))
                operationNames.append(key);
        } else if (!commands.contains(first)) {
            commands.append(first);
        }
        // The test for a space comes first because kinds[first] creates an entry when it is looked
        // up; one-word commands get none. "stream mean" files "mean" under "stream".
        if (key.contains(u' ') && !kinds[first].contains(key.section(u' ', 1)))
            kinds[first].append(key.section(u' ', 1));
        // The reference stays good through the inner loop, as that loop adds nothing to this map.
        QStringList& own = options[key];
        for (const Parameter& parameter : operation.binding.parameters) {
            const bool image = parameter.kind == ArgumentKind::ImageFile || parameter.kind == ArgumentKind::ImageInput;
            if (image && !imageCommands.contains(key))
                imageCommands.append(key);
            if (!parameter.option)
                continue;
            const QString option = QStringLiteral("--") + QString::fromLatin1(parameter.name);
            if (!own.contains(option))
                own.append(option);
            const QString words = valuesOf(parameter);
            // The key has the form of "$key $prev", which the script asks for when the cursor is
            // behind the option. The words are already joined into one string, so the list has a
            // single entry.
            if (!words.isEmpty())
                values[key + u' ' + option] = {words};
        }
        // The parser accepts --help after a command without a parameter for it, so it is added
        // here; the check keeps a second form from adding it again.
        if (!own.contains(QStringLiteral("--help")))
            own.append(QStringLiteral("--help"));
    }

    QString script = QStringLiteral(
        "# bash completion for tarsic4, made from the client's own table of commands.\n"
        "\n"
        "_tarsic4_options() {\n"
        "    case \"$1\" in\n");
    // The script looks these up by "mkdir", "stream mean" or the bare operation name after "call",
    // the same forms that keyOf gives.
    script += arms(options);
    script += QStringLiteral(
        "    esac\n"
        "}\n"
        "\n"
        "_tarsic4_values() {\n"
        "    case \"$1\" in\n");
    script += arms(values);
    script += QStringLiteral(
        "    esac\n"
        "}\n"
        "\n"
        "_tarsic4_kinds() {\n"
        "    case \"$1\" in\n");
    script += arms(kinds);
    // This last piece alone goes through arg, so the arms added above are not searched for %1. For
    // "tarsic4 -q stream mean" the loop passes -q and stops with i at 2; "stream" has second
    // words, so the key becomes "stream mean". Values for the option before the cursor are tried
    // first, then options, then file names. The pattern -?* needs a character after the dash,
    // since "-" alone is no option. The client's own options are spelled out by hand and have to
    // be kept in step with takeGlobalOptions.
    script += QStringLiteral(
        "    esac\n"
        "}\n"
        "\n"
        "# Ports: paths, and the serial devices in /dev by name.\n"
        "_tarsic4_ports() {\n"
        "    local cur=\"$1\"\n"
        "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
        "    if [[ \"$cur\" != */* ]]; then\n"
        "        COMPREPLY+=($(compgen -W \"$(cd /dev 2>/dev/null && ls -d ttyUSB* ttyACM* ttyS* 2>/dev/null)\" -- \"$cur\"))\n"
        "    fi\n"
        "}\n"
        "\n"
        "_tarsic4() {\n"
        "    local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
        "    local commands=%1\n"
        "    local operations=%2\n"
        "    COMPREPLY=()\n"
        "    # The client's own options come before the command.\n"
        "    local i=1\n"
        "    while [ \"$i\" -lt \"$COMP_CWORD\" ]; do\n"
        "        case \"${COMP_WORDS[i]}\" in\n"
        "            -p|--port) i=$((i + 2)) ;;\n"
        "            --) i=$((i + 1)); break ;;\n"
        "            -*) i=$((i + 1)) ;;\n"
        "            *) break ;;\n"
        "        esac\n"
        "    done\n"
        "    if [ \"$i\" -ge \"$COMP_CWORD\" ]; then\n"
        "        case \"$prev\" in\n"
        "            -p|--port) _tarsic4_ports \"$cur\"; return ;;\n"
        "        esac\n"
        "        if [[ \"$cur\" == -* ]]; then\n"
        "            COMPREPLY=($(compgen -W \"-p --port -q --quiet --trace -h --help --version\" -- \"$cur\"))\n"
        "        else\n"
        "            COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\"))\n"
        "        fi\n"
        "        return\n"
        "    fi\n"
        "    local command=\"${COMP_WORDS[i]}\" key=\"${COMP_WORDS[i]}\" next=$((i + 1))\n"
        "    case \"$command\" in\n"
        "        find) _tarsic4_ports \"$cur\"; return ;;\n"
        "        help)\n"
        "            if [ \"$COMP_CWORD\" -eq \"$next\" ]; then\n"
        "                COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\"))\n"
        "            elif [ \"$COMP_CWORD\" -eq $((next + 1)) ]; then\n"
        "                case \"${COMP_WORDS[next]}\" in\n"
        "                    call) COMPREPLY=($(compgen -W \"$operations\" -- \"$cur\")) ;;\n"
        "                    *) COMPREPLY=($(compgen -W \"$(_tarsic4_kinds \"${COMP_WORDS[next]}\")\" -- \"$cur\")) ;;\n"
        "                esac\n"
        "            fi\n"
        "            return ;;\n"
        "        call)\n"
        "            if [ \"$COMP_CWORD\" -eq \"$next\" ]; then\n"
        "                COMPREPLY=($(compgen -W \"$operations\" -- \"$cur\"))\n"
        "                return\n"
        "            fi\n"
        "            key=\"${COMP_WORDS[next]}\" ;;\n"
        "        *)\n"
        "            local kinds=\"$(_tarsic4_kinds \"$command\")\"\n"
        "            if [ -n \"$kinds\" ]; then\n"
        "                if [ \"$COMP_CWORD\" -eq \"$next\" ]; then\n"
        "                    COMPREPLY=($(compgen -W \"$kinds\" -- \"$cur\"))\n"
        "                    return\n"
        "                fi\n"
        "                key=\"$command ${COMP_WORDS[next]}\"\n"
        "            fi ;;\n"
        "    esac\n"
        "    local words=\"$(_tarsic4_values \"$key $prev\")\"\n"
        "    if [ -n \"$words\" ]; then\n"
        "        COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
        "        return\n"
        "    fi\n"
        "    if [[ \"$cur\" == -?* ]]; then\n"
        "        COMPREPLY=($(compgen -W \"$(_tarsic4_options \"$key\")\" -- \"$cur\"))\n"
        "        return\n"
        "    fi\n"
        "    case \"$key\" in\n"
        "        %3) COMPREPLY=($(compgen -f -- \"$cur\")) ;;\n"
        "    esac\n"
        "}\n"
        "\n"
        "complete -o filenames -F _tarsic4 tarsic4\n")
                  .arg(quoted(commands.join(u' ')), quoted(operationNames.join(u' ')),
                       imageCommands.isEmpty() ? QStringLiteral("__none__") : imageCommands.join(u'|'));
    return script;
}
