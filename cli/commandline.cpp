/*
 * Turns the words after the program's name into one Request: run an operation, probe ports, show
 * help or the version, or report a usage error. parseCommandLine moves an index over the words,
 * first past the client's own options, then past the command, which resolveCommand maps to the
 * candidate operations of that name. sortWords splits the rest into positional words and option
 * values; the number of positional words picks one candidate, whose parameter list says how each
 * word is parsed. Requests point at rows of the operation table, so that table has to outlive
 * them.
 */
#include "commandline.h"

#include <QHash>

#include <algorithm>

namespace {
Request usageError(const QString& problem, QList<const Operation*> candidates = {})
{
    // Starts from a fresh Request, so a port, --trace or --quiet taken before the error is not
    // carried over.
    Request request;
    request.action = Request::UsageError;
    request.problem = problem;
    request.candidates = std::move(candidates);
    return request;
}

QString argumentCount(int count)
{
    // Zero takes the plural as well: "0 arguments".
    return count == 1 ? QStringLiteral("1 argument") : QStringLiteral("%1 arguments").arg(count);
}

qsizetype positionalCount(const Operation& operation)
{
    // Options may be left out, so they play no part when a form is matched to the number of words
    // given.
    return std::count_if(operation.binding.parameters.cbegin(), operation.binding.parameters.cend(),
                         [](const Parameter& parameter) { return !parameter.option; });
}

// The verbs of two words whose first word is `first`, e.g. every "stream ..." verb.
QList<const Operation*> verbsStartingWith(const QString& first)
{
    // Keeps the addresses of rows, which needs operations() to hand out a list that lives on, not
    // a temporary copy.
    QList<const Operation*> found;
    for (const Operation& operation : operations()) {
        // A one-word verb gives a single part and is left out; resolveCommand has already tried
        // for an exact match before it asks here.
        const QStringList parts = QString::fromLatin1(operation.name).split(u' ');
        if (operation.group == Group::Verb && parts.size() == 2 && parts[0] == first)
            found.append(&operation);
    }
    return found;
}

QStringList secondWords(const QList<const Operation*>& verbs)
{
    QStringList kinds;
    for (const Operation* operation : verbs) {
        const QString kind = QString::fromLatin1(operation->name).section(u' ', 1);
        // Overloaded verbs appear once for each form, so a second word already listed is skipped.
        if (!kinds.contains(kind))
            kinds.append(kind);
    }
    return kinds;
}

bool isHelpWord(const QString& word)
{
    // Just the whole word counts: "--help=x" and "-hq" ask for nothing here. Before the command,
    // takeGlobalOptions reads -h itself, where letters may be joined.
    return word == QLatin1String("--help") || word == QLatin1String("-h");
}

// Whether the words ask for help before "--" ends the options.
bool asksForHelp(const QStringList& words)
{
    // Looks at the words alone, not at their role: "--help" counts even where it would be the
    // value of an option.
    for (const QString& word : words) {
        if (word == QLatin1String("--"))
            return false;
        if (isHelpWord(word))
            return true;
    }
    return false;
}

Request commandHelp(const QString& topic, QList<const Operation*> candidates = {})
{
    Request request;
    request.action = Request::CommandHelp;
    request.topic = topic;
    request.candidates = std::move(candidates);
    return request;
}

const Parameter* findOption(const QList<const Operation*>& candidates, const QString& name)
{
    // Searches every form, since the form is not chosen until the positional words are counted.
    // The first match decides whether sortWords reads a value.
    for (const Operation* candidate : candidates) {
        for (const Parameter& parameter : candidate->binding.parameters) {
            if (parameter.option && name == QLatin1String(parameter.name))
                return &parameter;
        }
    }
    return nullptr;
}

// Splits the words after the command into positional arguments and the values of options,
// each option's in the order given. The first "--" ends the options.
bool sortWords(const QStringList& words, const QString& command, const QList<const Operation*>& candidates,
               QStringList* given, QHash<QString, QStringList>* options, QString* problem)
{
    bool ended = false;
    for (int i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        // After the first "--", words such as "-x" or a second "--" are positional.
        if (!ended && word == QLatin1String("--")) {
            ended = true;
            continue;
        }
        if (ended || !isOptionWord(word)) {
            given->append(word);
            continue;
        }
        const qsizetype equals = word.indexOf(u'=');
        const Parameter* parameter = nullptr;
        // A length of -1 means "to the end". In "--size=640" the "=" is at 6, so the name is the 4
        // letters from 2, "size".
        const QString name = word.mid(2, equals < 0 ? -1 : equals - 2);
        // Operations have long options only; a word with a single dash keeps the null parameter
        // and is refused below.
        if (word.startsWith(QLatin1String("--")))
            parameter = findOption(candidates, name);
        if (!parameter) {
            *problem = QStringLiteral("%1 has no option '%2'").arg(command, word.left(equals < 0 ? -1 : equals));
            return false;
        }
        QString value;
        // A flag leaves the next word alone. It still gets an empty entry in the options, which is
        // how parseCommandLine sees that it was given.
        if (parameter->kind == ArgumentKind::Flag) {
            if (equals >= 0) {
                *problem = QStringLiteral("%1: --%2 takes no value").arg(command, name);
                return false;
            }
        } else if (equals >= 0) {
            // The first "=" splits, so the value may hold more of them. "--name=" gives an empty
            // value and does not reach for the next word.
            value = word.mid(equals + 1);
        } else if (i + 1 < words.size()) {
            // The next word is the value whatever it looks like, "-5" and "--" included. Moving i
            // keeps it from being read again as a word of its own.
            value = words[++i];
        } else {
            *problem = QStringLiteral("%1: --%2 needs a value").arg(command, name);
            return false;
        }
        (*options)[name].append(value);
    }
    return true;
}

// The options before the command. False with a usage error in `request` when one is wrong.
bool takeGlobalOptions(const QStringList& words, int* next, Request* request)
{
    // A lone "-" ends the loop and becomes the command word. Unlike isOptionWord this lets digits
    // in, so "-5" before the command is refused as an unknown option.
    while (*next < words.size() && words[*next].startsWith(u'-') && words[*next] != QLatin1String("-")) {
        const QString option = words[(*next)++];
        // The "--" is used up, so the next word is the command even if it starts with "-".
        if (option == QLatin1String("--"))
            return true;
        if (option.startsWith(QLatin1String("--"))) {
            const qsizetype equals = option.indexOf(u'=');
            const QString name = option.left(equals);
            if (name == QLatin1String("--port")) {
                if (equals >= 0)
                    request->port = option.mid(equals + 1);
                else if (*next < words.size())
                    request->port = words[(*next)++];
                if (request->port.isEmpty()) {
                    *request = usageError(QStringLiteral("--port needs a port"));
                    return false;
                }
                continue;
            }
            // Has to come before the comparisons below, which look at the whole word: "--quiet=1"
            // would otherwise be reported as an unknown option.
            if (equals >= 0 && (name == QLatin1String("--help") || name == QLatin1String("--version")
                                || name == QLatin1String("--trace") || name == QLatin1String("--quiet"))) {
                *request = usageError(QStringLiteral("%1 takes no value").arg(name));
                return false;
            }
            if (option == QLatin1String("--help")) {
                // The loop goes on, so a wrong option after --help is still an error, and the
                // later of --help and --version wins.
                request->action = Request::Help;
            } else if (option == QLatin1String("--version")) {
                request->action = Request::Version;
            } else if (option == QLatin1String("--trace")) {
                request->trace = true;
            } else if (option == QLatin1String("--quiet")) {
                request->quiet = true;
            } else {
                *request = usageError(QStringLiteral("unknown option '%1'").arg(name));
                return false;
            }
            continue;
        }
        // Short options, which may share a word: -qp PORT, -pPORT.
        for (qsizetype i = 1; i < option.size(); ++i) {
            const QChar letter = option[i];
            if (letter == u'h') {
                request->action = Request::Help;
            } else if (letter == u'q') {
                request->quiet = true;
            } else if (letter == u'p') {
                // The rest of the word is the port: "-qpX" sets quiet, then takes "X". When
                // nothing is left, as in "-qp X", the next word is used.
                request->port = option.mid(i + 1);
                if (request->port.isEmpty() && *next < words.size())
                    request->port = words[(*next)++];
                if (request->port.isEmpty()) {
                    *request = usageError(QStringLiteral("-p needs a port"));
                    return false;
                }
                // The remaining letters were the port and must not be read as options.
                break;
            } else {
                *request = usageError(QStringLiteral("unknown option '-%1'").arg(letter));
                return false;
            }
        }
    }
    return true;
}

// Finds what the words from `next` on name: find, call OPERATION, a verb or a verb of two
// words. Sets `candidates` and `command` (the name as typed), or returns a usage error or a
// request for help in `request`.
bool resolveCommand(const QStringList& words, int* next, QString* command, QList<const Operation*>* candidates,
                    Request* request)
{
    *command = words[(*next)++];
    // Both leave the candidates empty. parseCommandLine relies on that to tell them from a library
    // operation of the same name reached through "call".
    if (*command == QLatin1String("find") || *command == QLatin1String("help"))
        return true;
    if (*command == QLatin1String("call")) {
        // Help is looked for before the name, so "call --help" explains call itself instead of
        // failing as an unknown operation.
        if (*next >= words.size() || isHelpWord(words[*next])) {
            *request = *next < words.size() ? commandHelp(*command) : usageError(QStringLiteral("call needs an operation"));
            return false;
        }
        const QString name = words[(*next)++];
        *candidates = findOperations(Group::Library, name);
        if (candidates->isEmpty()) {
            *request = usageError(QStringLiteral("unknown operation '%1'").arg(name));
            return false;
        }
        *command = name;
        return true;
    }
    *candidates = findOperations(Group::Verb, *command);
    // A one-word verb wins over two-word verbs that begin with it, and the next word stays an
    // argument.
    if (!candidates->isEmpty())
        return true;
    // A verb of two words, such as "stream mean".
    const QList<const Operation*> verbs = verbsStartingWith(*command);
    if (verbs.isEmpty()) {
        *request = usageError(QStringLiteral("unknown command '%1'").arg(*command));
        return false;
    }
    // Has to precede the lookup of the second word, which would take "--help" for a wrong kind.
    if (*next < words.size() && isHelpWord(words[*next])) {
        *request = commandHelp(*command, verbs);
        return false;
    }
    // The candidates are still empty here, so a missing second word and an unknown one end in the
    // same message. The index moves past the second word only after a match.
    if (*next < words.size())
        *candidates = findOperations(Group::Verb, *command + u' ' + words[*next]);
    if (candidates->isEmpty()) {
        *request = usageError(
            QStringLiteral("%1 needs one of: %2").arg(*command, secondWords(verbs).join(QLatin1String(", "))));
        return false;
    }
    *command += u' ' + words[(*next)++];
    return true;
}

// "help COMMAND...": the help that the words would give with --help after them.
Request helpOn(const QStringList& words)
{
    // The caller answers a bare "help", so there is a first word. This also ends the recursion:
    // "help help" is parsed as "help --help", which comes back here with "--help" first.
    if (isHelpWord(words.first()))
        return commandHelp(QStringLiteral("help"));
    if (words.first().startsWith(u'-'))
        return usageError(QStringLiteral("help takes a command, not '%1'").arg(words.first()));
    // The added "--help" would stand behind the "--", where asksForHelp does not look, and the
    // command would be parsed to run.
    if (words.contains(QStringLiteral("--")))
        return usageError(QStringLiteral("help takes a command, not its arguments"));
    // Never runs anything: "help rm -- x" is no way to remove x.
    const Request request = parseCommandLine(words + QStringList{QStringLiteral("--help")});
    // Lets just help and errors through, so the words after "help" cannot come back as a Run or
    // Find.
    if (request.action != Request::CommandHelp && request.action != Request::UsageError)
        return usageError(QStringLiteral("help takes a command, not its arguments"));
    return request;
}
} // namespace

bool isOptionWord(const QString& word)
{
    // The size test guards word[1] for an empty word and for "-". One digit is enough: "-5" and
    // "-5x" are arguments, but "-.5" is an option.
    return word.size() > 1 && word[0] == u'-' && !word[1].isDigit();
}

Request parseCommandLine(const QStringList& words)
{
    Request request;
    int next = 0;
    // Options come before the command; what follows it belongs to the command.
    if (!takeGlobalOptions(words, &next, &request))
        return request;
    // The action starts as UsageError, so these two values come only from an option. The command
    // is not looked at: "--help mkdir" gives the general help.
    if (request.action == Request::Help || request.action == Request::Version)
        return request;
    // resolveCommand reads the word at the index without a check of its own.
    if (next >= words.size())
        return usageError(QStringLiteral("no command given"));

    QString command;
    QList<const Operation*> candidates;
    Request resolved;
    if (!resolveCommand(words, &next, &command, &candidates, &resolved))
        return resolved;
    const QStringList rest = words.mid(next);
    if (command == QLatin1String("help") && candidates.isEmpty()) {
        if (rest.isEmpty()) {
            request.action = Request::Help;
            return request;
        }
        return helpOn(rest);
    }
    // Comes before options are matched and arguments counted, so help needs neither to be right.
    if (asksForHelp(rest)) {
        // resolveCommand dropped the word "call" from the command; the topic gets it back.
        const bool called = !candidates.isEmpty() && candidates.first()->group == Group::Library;
        return commandHelp(called ? QStringLiteral("call ") + command : command, candidates);
    }
    if (command == QLatin1String("find") && candidates.isEmpty()) {
        QStringList ports;
        QHash<QString, QStringList> none;
        // With no candidates each option word is refused, so what comes back is plain ports.
        if (!sortWords(rest, command, {}, &ports, &none, &request.problem))
            return usageError(request.problem);
        request.action = Request::Find;
        request.ports = ports;
        // Ports named after find win over --port; with neither, the list stays empty.
        if (request.ports.isEmpty() && !request.port.isEmpty())
            request.ports.append(request.port);
        return request;
    }

    QStringList given;
    QHash<QString, QStringList> options;
    if (!sortWords(rest, command, candidates, &given, &options, &request.problem))
        return usageError(request.problem, candidates);

    const Operation* chosen = nullptr;
    // Forms are told apart by the number of positional words, not by their types. If two have the
    // same count, the later one is used.
    for (const Operation* candidate : candidates) {
        if (positionalCount(*candidate) == given.size())
            chosen = candidate;
    }
    if (!chosen) {
        if (candidates.size() == 1) {
            return usageError(QStringLiteral("%1 takes %2, not %3")
                                  .arg(command, argumentCount(int(positionalCount(*candidates.first()))))
                                  .arg(given.size()),
                              candidates);
        }
        return usageError(QStringLiteral("no form of %1 takes %2").arg(command, argumentCount(int(given.size()))),
                          candidates);
    }

    int positional = 0;
    // Builds one argument for each parameter, in their order, because the binding reads them by
    // index. The positional index stays in range, since the chosen form takes exactly as many
    // words as were given.
    for (const Parameter& parameter : chosen->binding.parameters) {
        Argument argument = fallbackArgument(parameter);
        const QString name = QString::fromLatin1(parameter.name);
        if (parameter.repeated) {
            // When the option was not given, the list is empty and the count 0.
            for (const QString& word : options.value(name)) {
                Argument one;
                QString problem;
                if (!parseArgument(parameter, word, &one, &problem))
                    return usageError(QStringLiteral("%1: %2").arg(command, problem), {chosen});
                argument.values.append(one.text);
            }
            argument.number = argument.values.size();
        } else if (!parameter.option || options.contains(name)) {
            // An option given more than once: the last one counts.
            const QString word = parameter.option ? options.value(name).constLast() : given[positional++];
            QString problem;
            if (!parseArgument(parameter, word, &argument, &problem))
                return usageError(QStringLiteral("%1: %2").arg(command, problem), {chosen});
        }
        request.arguments.append(argument);
    }
    if (chosen->binding.check) {
        // Runs last, as it judges the arguments together and gets the full list with fallbacks
        // filled in.
        const QString problem = chosen->binding.check(request.arguments);
        if (!problem.isEmpty())
            return usageError(QStringLiteral("%1: %2").arg(command, problem), {chosen});
    }
    request.action = Request::Run;
    request.operation = chosen;
    return request;
}
