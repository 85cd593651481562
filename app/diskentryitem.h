#pragma once

#include <QTreeWidgetItem>

// A row of the card's file list. It sorts as a file manager does: ".." on top and folders
// before files whichever way the list is sorted, names without regard to case, sizes by
// their number.
class DiskEntryItem : public QTreeWidgetItem
{
public:
    DiskEntryItem(const QString& name, bool directory, qint64 size, const QString& attributes);

    bool operator<(const QTreeWidgetItem& other) const override;

private:
    bool m_directory;
    qint64 m_size;
};
