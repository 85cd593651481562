/*
 * Keeps the command handlers by name and turns the words of a line into checked values for them.
 * splitWords() separates a line into words, find() looks up a handler, and the handler rejects bad
 * arguments before it runs the caller's function. Handlers made by addSetting() and addQuery()
 * share this pattern, so camera code need not parse simple arguments itself.
 */
#include "simcommandtable.h"

#include "simreply.h"

namespace sim {

void CommandTable::add(const QByteArray& name, Handler handler)
{
    m_handlers.insert(name, std::move(handler));
}

// All words share one range. Finer rules belong in apply, which returns false to reject and should
// do so before changing anything.
void CommandTable::addSetting(const QByteArray& name, qsizetype count, qint64 min, qint64 max, Apply apply)
{
    add(name, [count, min, max, apply = std::move(apply)](const Args& args, Reply& reply) {
        const std::optional<QList<int>> values = toIntegers(args, count, min, max);
        if (!values || !apply(*values)) {
            reply.nck();
            return;
        }
        reply.done();
    });
}

void CommandTable::addQuery(const QByteArray& name, std::function<qint64()> read)
{
    add(name, [read = std::move(read)](const Args& args, Reply& reply) {
        if (!args.isEmpty()) {
            reply.nck();
            return;
        }
        // Reached only without arguments, so a rejected query has no side effects from read.
        reply.value(read());
    });
}

// The pointer leads into the table, so it should not be kept across a later add(); an unknown name
// gives null.
const Handler* CommandTable::find(const QByteArray& name) const
{
    auto it = m_handlers.constFind(name);
    return it == m_handlers.constEnd() ? nullptr : &it.value();
}

// Splits at blanks and tabs, with quotes keeping blanks together: MV "a b" c gives MV, a b and c.
// A missing closing quote, or text directly after one, returns false and leaves the words found so
// far. A quote inside an unquoted word is an ordinary character.
bool splitWords(QByteArrayView line, QList<QByteArray>* words)
{
    words->clear();
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        if (blank(line[i])) {
            ++i;
            continue;
        }
        QByteArray word;
        if (line[i] == '"') {
            const qsizetype close = line.indexOf('"', i + 1);
            if (close < 0)
                return false;
            word = line.sliced(i + 1, close - i - 1).toByteArray();
            i = close + 1;
            if (i < n && !blank(line[i]))
                return false;
        } else {
            const qsizetype start = i;
            while (i < n && !blank(line[i]))
                ++i;
            word = line.sliced(start, i - start).toByteArray();
        }
        words->append(word);
    }
    return true;
}

std::optional<qint64> toInteger(const QByteArray& word)
{
    qsizetype i = (word.startsWith('-') || word.startsWith('+')) ? 1 : 0;
    if (i == word.size())
        return std::nullopt;
    // Checked by hand because toLongLong() ignores surrounding whitespace, which a quoted word can
    // contain.
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = word.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<bool> toFlag(const QByteArray& word)
{
    if (word == "0")
        return false;
    if (word == "1")
        return true;
    return std::nullopt;
}

std::optional<QList<int>> toIntegers(const Args& args, qsizetype count, qint64 min, qint64 max)
{
    if (args.size() != count)
        return std::nullopt;
    QList<int> values;
    values.reserve(count);
    for (const QByteArray& word : args) {
        const std::optional<qint64> v = toInteger(word);
        if (!v || *v < min || *v > max)
            return std::nullopt;
        // The cast keeps the value only while the caller's min and max fit an int.
        values.append(int(*v));
    }
    return values;
}

std::optional<bool> toFlag(const Args& args)
{
    return args.size() == 1 ? toFlag(args[0]) : std::nullopt;
}

} // namespace sim
