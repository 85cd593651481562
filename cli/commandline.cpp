#include "commandline.h"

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
        if (candidates.isEmpty())
            return usageError(QStringLiteral("unknown command '%1'").arg(command));
    }

    const QStringList given = words.mid(next);
    const Operation* chosen = nullptr;
    for (const Operation* candidate : candidates) {
        if (candidate->binding.parameters.size() == given.size())
            chosen = candidate;
    }
    if (!chosen) {
        const QString name = QString::fromLatin1(candidates.first()->name);
        if (candidates.size() == 1) {
            return usageError(QStringLiteral("%1 takes %2, not %3")
                                  .arg(name, argumentCount(int(candidates.first()->binding.parameters.size())))
                                  .arg(given.size()),
                              candidates);
        }
        return usageError(QStringLiteral("no form of %1 takes %2").arg(name, argumentCount(int(given.size()))),
                          candidates);
    }

    for (int i = 0; i < given.size(); ++i) {
        Argument argument;
        QString problem;
        if (!parseArgument(chosen->binding.parameters[i], given[i], &argument, &problem))
            return usageError(QStringLiteral("%1: %2").arg(QString::fromLatin1(chosen->name), problem), {chosen});
        request.arguments.append(argument);
    }
    request.action = Request::Run;
    request.operation = chosen;
    return request;
}
