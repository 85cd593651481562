/*
 * Makes the temporary folder when a path in it is first asked for, and keeps it for the later
 * calls.
 */
#include "localcopies.h"

#include <QDir>
#include <QTemporaryDir>

LocalCopies::LocalCopies() = default;
LocalCopies::~LocalCopies() = default;

QString LocalCopies::pathOf(const QString& name)
{
    if (!m_dir) {
        auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1String("/tarsic4gui-XXXXXX"));
        // A folder that could not be made is not kept, so the next call tries again.
        if (!dir->isValid())
            return QString();
        m_dir = std::move(dir);
    }
    return m_dir->filePath(name);
}

QString LocalCopies::folder() const
{
    return m_dir ? m_dir->path() : QString();
}
