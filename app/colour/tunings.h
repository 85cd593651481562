#pragma once

// Saved colour tunings: named sets of the six colour bounds with the Track Window ranges and
// the noise filter setting. Kept in the program's settings and shared as a small JSON file:
//
//   {"format": "tarsic4-tunings", "version": 1,
//    "tunings": [{"name": "Red ball", "red": [192, 255], "green": [0, 63], "blue": [0, 63],
//                 "ranges": [30, 30, 30], "noiseFilter": 2}]}
//
// Reading is all or nothing: a file with any fault changes nothing and says what is wrong.

#include "colour/colourbounds.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <optional>

struct Tuning
{
    QString name;
    ColourBounds::Bounds bounds;
    std::array<int, 3> ranges{30, 30, 30}; // red, green, blue range of Track Window
    int noiseFilter = 0;

    friend bool operator==(const Tuning& a, const Tuning& b)
    {
        return a.name == b.name && a.bounds == b.bounds && a.ranges == b.ranges && a.noiseFilter == b.noiseFilter;
    }
};

class TuningStore : public QObject
{
    Q_OBJECT

public:
    explicit TuningStore(QObject* parent = nullptr) : QObject(parent) {}

    // In the order they were first saved.
    const QList<Tuning>& tunings() const { return m_tunings; }
    QStringList names() const;
    std::optional<Tuning> find(const QString& name) const;

    // A tuning of the same name is replaced in its place. False for an empty name.
    bool save(const Tuning& tuning);
    bool remove(const QString& name);

    QByteArray toJson() const;
    // Replaces every tuning with those of the text; on a fault nothing changes.
    bool fromJson(const QByteArray& json, QString* error);
    // Adds the file's tunings, replacing those of the same names; on a fault nothing changes.
    // The error names the file and what is wrong with it.
    bool importFile(const QString& path, QString* error);
    bool exportFile(const QString& path, QString* error) const;

Q_SIGNALS:
    void changed();

private:
    static std::optional<QList<Tuning>> parse(const QByteArray& json, QString* error);
    QList<Tuning> m_tunings;
};
