#pragma once

#include <QByteArray>
#include <QTreeWidgetItem>

// A row of the card's file list: the entry as the card listed it, and its display. Whatever
// the window does with an entry takes it from here, never from what the row shows. It sorts
// as a file manager does: ".." on top and folders before files whichever way the list is
// sorted, names without regard to case, sizes by their number.
class DiskEntryItem : public QTreeWidgetItem
{
public:
    // `cameraName` is the name as the camera sent it, which commands about the entry send back.
    DiskEntryItem(const QByteArray& cameraName, bool directory, qint64 size, const QString& attributes);

    // The row's entry, or nullptr for none.
    static DiskEntryItem* of(QTreeWidgetItem* item) { return dynamic_cast<DiskEntryItem*>(item); }
    static const DiskEntryItem* of(const QTreeWidgetItem* item) { return dynamic_cast<const DiskEntryItem*>(item); }

    const QByteArray& cameraName() const { return m_cameraName; }
    // The name as shown.
    QString name() const { return m_name; }
    bool isDirectory() const { return m_directory; }
    // In bytes; 0 for a folder.
    qint64 size() const { return m_size; }
    // The card's letters: R, H, S, V, D, A or "_" for each.
    QString attributes() const { return m_attributes; }
    bool hasAttribute(char letter) const { return m_attributes.contains(QLatin1Char(letter)); }
    void setAttributes(const QString& attributes);

    bool operator<(const QTreeWidgetItem& other) const override;

private:
    QByteArray m_cameraName;
    QString m_name;
    bool m_directory;
    qint64 m_size;
    QString m_attributes;
};
