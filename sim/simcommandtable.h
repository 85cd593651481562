#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>

#include <functional>
#include <optional>

namespace sim {

class Reply;

// The words after the command name.
using Args = QList<QByteArray>;

using Handler = std::function<void(const Args& args, Reply& reply)>;

// Command name -> handler. Each part of the camera (link, scene, card) adds its own commands.
class CommandTable
{
public:
    using Apply = std::function<bool(const QList<int>& values)>;

    void add(const QByteArray& name, Handler handler);
    // A command of exactly `count` integers within min ... max that answers with the prompt;
    // apply may still refuse the values. Anything else is rejected.
    void addSetting(const QByteArray& name, qsizetype count, qint64 min, qint64 max, Apply apply);
    // A command without arguments that answers with one number.
    void addQuery(const QByteArray& name, std::function<qint64()> read);
    const Handler* find(const QByteArray& name) const;

private:
    QHash<QByteArray, Handler> m_handlers;
};

// Splits a command line into words at blanks; a word in double quotes may hold blanks.
// False when a quote is not closed or a closing quote is not followed by a blank.
bool splitWords(QByteArrayView line, QList<QByteArray>* words);

// A signed decimal integer, nothing else.
std::optional<qint64> toInteger(const QByteArray& word);
// "0" or "1".
std::optional<bool> toFlag(const QByteArray& word);
// Exactly `count` integers, each within min ... max.
std::optional<QList<int>> toIntegers(const Args& args, qsizetype count, qint64 min, qint64 max);
// Exactly one flag.
std::optional<bool> toFlag(const Args& args);

} // namespace sim
