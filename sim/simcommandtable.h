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
    void add(const QByteArray& name, Handler handler);
    const Handler* find(const QByteArray& name) const;

private:
    QHash<QByteArray, Handler> m_handlers;
};

// Splits a command line into words at blanks; a word in double quotes may hold blanks.
// False when a quote is not closed or a closing quote is not followed by a blank.
bool splitWords(QByteArrayView line, QList<QByteArray>* words);

// A signed decimal integer, nothing else.
std::optional<qint64> toInteger(const QByteArray& word);

} // namespace sim
