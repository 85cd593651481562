#include "commandline.h"

#include <QHash>

#include <algorithm>

namespace {
Request usageError(const QString& problem, QList<const Operation*> candidates = {})
{
    Request request;
    request.action = Request::UsageError;
    request.problem = problem;
    request.candidates = std::move(candidates);
    return request;
}

QString argumentCount(int count)
{
    return count == 1 ? QStringLiteral("1 argument") : QStringLiteral("%1 arguments").arg(count);
}

qsizetype positionalCount(const Operation& operation)
{
    return std::count_if(operation.binding.parameters.cbegin(), operation.binding.parameters.cend(),
                         [](const Parameter& parameter) { return !parameter.option; });
}

// The second words of the verbs whose first word is `first`.
QStringList secondWords(const QString& first)
{
    QStringList kinds;
    for (const Operation& operation : operations()) {
        const QStringList parts = QString::fromLatin1(operation.name).split(u' ');
        if (operation.group == Group::Verb && parts.size() == 2 && parts[0] == first && !kinds.contains(parts[1]))
            kinds.append(parts[1]);
    }
    return kinds;
}

const Parameter* findOption(const QList<const Operation*>& candidates, const QString& name)
{
    for (const Operation* candidate : candidates) {
        for (const Parameter& parameter : candidate->binding.parameters) {
            if (parameter.option && name == QLatin1String(parameter.name))
                return &parameter;
        }
    }
    return nullptr;
}

// Splits the words after the command into positional arguments and the values of options.
// The first "--" ends the options, for every command. Only commands that have options look
// for them, so that any other argument may start with "--".
bool sortWords(const QStringList& words, const QList<const Operation*>& candidates, QStringList* given,
               QHash<QString, QString>* options, QString* problem)
{
    const QString command = QString::fromLatin1(candidates.first()->name);
    bool looking = std::any_of(candidates.cbegin(), candidates.cend(), [](const Operation* operation) {
        return std::any_of(operation->binding.parameters.cbegin(), operation->binding.parameters.cend(),
                           [](const Parameter& parameter) { return parameter.option; });
    });
    bool ended = false;
    for (int i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        if (!ended && word == QLatin1String("--")) {
            ended = true;
            looking = false;
            continue;
        }
        if (!looking || !word.startsWith(QLatin1String("--"))) {
            given->append(word);
            continue;
        }
        const qsizetype equals = word.indexOf(u'=');
        const QString name = word.mid(2, equals < 0 ? -1 : equals - 2);
        const Parameter* parameter = findOption(candidates, name);
        if (!parameter) {
            *problem = QStringLiteral("%1 has no option '--%2'").arg(command, name);
            return false;
        }
        QString value;
        if (parameter->kind == ArgumentKind::Flag) {
            if (equals >= 0) {
                *problem = QStringLiteral("%1: --%2 takes no value").arg(command, name);
                return false;
            }
        } else if (equals >= 0) {
            value = word.mid(equals + 1);
        } else if (i + 1 < words.size()) {
            value = words[++i];
        } else {
            *problem = QStringLiteral("%1: --%2 needs a value").arg(command, name);
            return false;
        }
        options->insert(name, value);
    }
    return true;
}
} // namespace

Request parseCommandLine(const QStringList& words)
{
    Request request;
    int next = 0;
    // Options come before the command; what follows it belongs to the operation, so that
    // negative numbers pass as arguments.
    while (next < words.size() && words[next].startsWith(u'-')) {
        const QString option = words[next++];
        if (option == QLatin1String("--")) {
            break;
        } else if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
            request.action = Request::Help;
            return request;
        } else if (option == QLatin1String("--version")) {
            request.action = Request::Version;
            return request;
        } else if (option == QLatin1String("--trace")) {
            request.trace = true;
        } else if (option == QLatin1String("--quiet")) {
            request.quiet = true;
        } else if (option == QLatin1String("--port")) {
            if (next >= words.size() || words[next].isEmpty())
                return usageError(QStringLiteral("--port needs a path"));
            request.port = words[next++];
        } else if (option.startsWith(QLatin1String("--port="))) {
            request.port = option.mid(int(qstrlen("--port=")));
            if (request.port.isEmpty())
                return usageError(QStringLiteral("--port needs a path"));
        } else {
            return usageError(QStringLiteral("unknown option '%1'").arg(option));
        }
    }
    if (next >= words.size())
        return usageError(QStringLiteral("no command given"));

    const QString command = words[next++];
    if (command == QLatin1String("find")) {
        request.action = Request::Find;
        request.ports = words.mid(next);
        if (request.ports.isEmpty() && !request.port.isEmpty())
            request.ports.append(request.port);
        return request;
    }
    QList<const Operation*> candidates;
    if (command == QLatin1String("call")) {
        if (next >= words.size())
            return usageError(QStringLiteral("call needs an operation"));
        const QString name = words[next++];
        candidates = findOperations(Group::Library, name);
        if (candidates.isEmpty())
            return usageError(QStringLiteral("unknown operation '%1'").arg(name));
    } else {
        candidates = findOperations(Group::Verb, command);
        if (candidates.isEmpty()) {
            // A verb of two words, such as "stream mean".
            const QStringList kinds = secondWords(command);
            if (kinds.isEmpty())
                return usageError(QStringLiteral("unknown command '%1'").arg(command));
            if (next < words.size())
                candidates = findOperations(Group::Verb, command + u' ' + words[next]);
            if (candidates.isEmpty())
                return usageError(QStringLiteral("%1 needs one of: %2").arg(command, kinds.join(QLatin1String(", "))));
            ++next;
        }
    }

    QStringList given;
    QHash<QString, QString> options;
    if (!sortWords(words.mid(next), candidates, &given, &options, &request.problem))
        return usageError(request.problem, candidates);

    const Operation* chosen = nullptr;
    for (const Operation* candidate : candidates) {
        if (positionalCount(*candidate) == given.size())
            chosen = candidate;
    }
    if (!chosen) {
        const QString name = QString::fromLatin1(candidates.first()->name);
        if (candidates.size() == 1) {
            return usageError(QStringLiteral("%1 takes %2, not %3")
                                  .arg(name, argumentCount(int(positionalCount(*candidates.first()))))
                                  .arg(given.size()),
                              candidates);
        }
        return usageError(QStringLiteral("no form of %1 takes %2").arg(name, argumentCount(int(given.size()))),
                          candidates);
    }

    int positional = 0;
    for (const Parameter& parameter : chosen->binding.parameters) {
        Argument argument = fallbackArgument(parameter);
        const QString name = QString::fromLatin1(parameter.name);
        if (!parameter.option || options.contains(name)) {
            const QString word = parameter.option ? options.value(name) : given[positional++];
            QString problem;
            if (!parseArgument(parameter, word, &argument, &problem))
                return usageError(QStringLiteral("%1: %2").arg(QString::fromLatin1(chosen->name), problem), {chosen});
        }
        request.arguments.append(argument);
    }
    request.action = Request::Run;
    request.operation = chosen;
    return request;
}
