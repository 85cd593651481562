/*
 * Keeps a list of named colour tunings and carries it to and from JSON files. The trimmed name is
 * the key: save() and importFile() replace a tuning of the same name in its place and append the
 * others, while fromJson() replaces the whole list. Both ways of reading go through parse(), which
 * builds a list of its own; m_tunings is assigned only once all of it has been accepted, so a bad
 * file changes nothing. Each change of the list is followed by changed().
 */
#include "colour/tunings.h"

#include "common/filereader.h"
#include "common/filewriter.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

// toJson() writes these two and parse() insists on both, so raising Version makes files written
// before unreadable unless parse() learns to take them.
const QString Format = QStringLiteral("tarsic4-tunings");
constexpr int Version = 1;
// Larger files are no tunings; reading them whole would only waste memory.
constexpr qint64 MaximumFileSize = 1 << 20;

QJsonArray pair(int a, int b)
{
    return QJsonArray{a, b};
}

// A whole number from 0 to 255, or nothing.
std::optional<int> byteValue(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // Checked before the conversion, which would cut off fractions: 12 and 12.0 pass, while 12.5,
    // -1 and 256 do not.
    if (d != std::floor(d) || d < 0 || d > 255)
        return std::nullopt;
    return int(d);
}

// An array of `count` values from 0 to 255.
std::optional<QList<int>> bytes(const QJsonValue& value, int count)
{
    // The count must match exactly: [10, 20, 30] is refused where two values are wanted.
    if (!value.isArray() || value.toArray().size() != count)
        return std::nullopt;
    QList<int> out;
    for (const QJsonValue& v : value.toArray()) {
        const std::optional<int> b = byteValue(v);
        if (!b)
            return std::nullopt;
        out.append(*b);
    }
    return out;
}

} // namespace

QStringList TuningStore::names() const
{
    QStringList out;
    for (const Tuning& t : m_tunings)
        out.append(t.name);
    return out;
}

// Returns a copy, so changing it does not change the store. The name must match exactly, in case
// and without surrounding spaces, as save() has trimmed the stored one.
std::optional<Tuning> TuningStore::find(const QString& name) const
{
    for (const Tuning& t : m_tunings) {
        if (t.name == name)
            return t;
    }
    return std::nullopt;
}

// Refuses a name that is empty or only spaces. Trims as parse() does, so that a tuning written to
// a file comes back under the same name.
bool TuningStore::save(const Tuning& tuning)
{
    if (tuning.name.trimmed().isEmpty())
        return false;
    Tuning kept = tuning;
    kept.name = tuning.name.trimmed();
    for (Tuning& t : m_tunings) {
        if (t.name == kept.name) {
            t = kept;
            Q_EMIT changed();
            return true;
        }
    }
    m_tunings.append(kept);
    Q_EMIT changed();
    return true;
}

bool TuningStore::remove(const QString& name)
{
    for (int i = 0; i < m_tunings.size(); ++i) {
        if (m_tunings[i].name == name) {
            // Returns at once after the removal: names are unique in the list, and the loop's
            // index would no longer fit.
            m_tunings.removeAt(i);
            Q_EMIT changed();
            return true;
        }
    }
    return false;
}

// Writes the tunings in list order. parse() takes back only whole numbers from 0 to 255, with no
// minimum above its maximum, so tunings have to keep to that to be read again.
QByteArray TuningStore::toJson() const
{
    QJsonArray list;
    for (const Tuning& t : m_tunings) {
        const ColourBounds::Bounds& b = t.bounds;
        list.append(QJsonObject{
            {QStringLiteral("name"), t.name},
            {QStringLiteral("red"), pair(b.redMin, b.redMax)},
            {QStringLiteral("green"), pair(b.greenMin, b.greenMax)},
            {QStringLiteral("blue"), pair(b.blueMin, b.blueMax)},
            {QStringLiteral("ranges"), QJsonArray{t.ranges[0], t.ranges[1], t.ranges[2]}},
            {QStringLiteral("noiseFilter"), t.noiseFilter},
        });
    }
    const QJsonObject root{{QStringLiteral("format"), Format},
                           {QStringLiteral("version"), Version},
                           {QStringLiteral("tunings"), list}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Stops at the first fault and gives no partial list. The reason goes to `error`, which may be
// null, worded as part of a sentence because importFile() sets it into its own message.
std::optional<QList<Tuning>> TuningStore::parse(const QByteArray& json, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(tr("it is not JSON (%1 at character %2)").arg(parseError.errorString()).arg(parseError.offset));
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value(QStringLiteral("format")).toString() != Format)
        return fail(tr("it is no file of colour tunings (\"format\" is not \"%1\")").arg(Format));
    // A version that is missing or not a whole number becomes -1 and is refused like an unknown
    // one.
    if (root.value(QStringLiteral("version")).toInt(-1) != Version)
        return fail(tr("it is of a version this program does not know (only version %1)").arg(Version));
    if (!root.value(QStringLiteral("tunings")).isArray())
        return fail(tr("it has no list of \"tunings\""));

    QList<Tuning> out;
    QStringList seen;
    const QJsonArray list = root.value(QStringLiteral("tunings")).toArray();
    for (int i = 0; i < list.size(); ++i) {
        const QString where = tr("tuning %1").arg(i + 1);
        if (!list[i].isObject())
            return fail(tr("%1 is not an object").arg(where));
        const QJsonObject o = list[i].toObject();
        Tuning t;
        // A missing name, or one that is not a string, becomes empty here and is reported as no
        // name.
        t.name = o.value(QStringLiteral("name")).toString().trimmed();
        if (t.name.isEmpty())
            return fail(tr("%1 has no name").arg(where));
        // Compared after trimming, so "Ball" and " Ball " count as the same. Let through, the
        // second would silently replace the first when importFile() merges.
        if (seen.contains(t.name))
            return fail(tr("the name \"%1\" is there twice").arg(t.name));
        seen.append(t.name);
        const QString named = tr("%1 (\"%2\")").arg(where, t.name);
        // Pointers into `t`, so that one loop can check and fill all six bounds; the rows must
        // stay in the order of `channels`.
        int* bounds[3][2] = {{&t.bounds.redMin, &t.bounds.redMax},
                             {&t.bounds.greenMin, &t.bounds.greenMax},
                             {&t.bounds.blueMin, &t.bounds.blueMax}};
        const QString channels[3] = {QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue")};
        for (int c = 0; c < 3; ++c) {
            // A channel that is missing is no array and fails here too. Equal ends such as [40,
            // 40] are allowed.
            const std::optional<QList<int>> span = bytes(o.value(channels[c]), 2);
            if (!span || span->at(0) > span->at(1))
                return fail(tr("%1: \"%2\" must be a minimum and a maximum from 0 to 255, the minimum not above "
                               "the maximum")
                                .arg(named, channels[c]));
            *bounds[c][0] = span->at(0);
            *bounds[c][1] = span->at(1);
        }
        const std::optional<QList<int>> ranges = bytes(o.value(QStringLiteral("ranges")), 3);
        if (!ranges)
            return fail(tr("%1: \"ranges\" must be three numbers from 0 to 255 (red, green, blue)").arg(named));
        t.ranges = {ranges->at(0), ranges->at(1), ranges->at(2)};
        const std::optional<int> noise = byteValue(o.value(QStringLiteral("noiseFilter")));
        if (!noise)
            return fail(tr("%1: \"noiseFilter\" must be a number from 0 to 255").arg(named));
        t.noiseFilter = *noise;
        out.append(t);
    }
    return out;
}

bool TuningStore::fromJson(const QByteArray& json, QString* error)
{
    const std::optional<QList<Tuning>> read = parse(json, error);
    if (!read)
        return false;
    // A valid file with an empty list empties the store.
    m_tunings = *read;
    Q_EMIT changed();
    return true;
}

bool TuningStore::importFile(const QString& path, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = tr("Could not import tunings from %1: %2. Nothing was changed.")
                         .arg(QDir::toNativeSeparators(path), why);
        return false;
    };
    // The size limit is passed to the reader, so a file that is too large comes back as a problem,
    // not as data.
    const FileContents file = FileReader::read(path, MaximumFileSize);
    if (!file.ok())
        return fail(file.problem);
    QString why;
    const std::optional<QList<Tuning>> read = parse(file.data, &why);
    if (!read)
        return fail(why);
    // Merges in a copy and assigns it once, with one changed() for the whole file. A store of A
    // and B with a file of B and C ends as A, the file's B, and C.
    QList<Tuning> merged = m_tunings;
    for (const Tuning& t : *read) {
        auto same = std::find_if(merged.begin(), merged.end(), [&](const Tuning& m) { return m.name == t.name; });
        if (same != merged.end())
            *same = t;
        else
            merged.append(t);
    }
    m_tunings = merged;
    Q_EMIT changed();
    return true;
}

bool TuningStore::exportFile(const QString& path, QString* error) const
{
    // An empty text from save() means success; otherwise it is the reason for the message.
    const QString why = WholeFile::save(path, toJson());
    if (why.isEmpty())
        return true;
    if (error)
        *error = tr("Could not export the tunings to %1: %2.").arg(QDir::toNativeSeparators(path), why);
    return false;
}
