/*
 * Fills a row of the card's file list from one entry and ranks rows against each other. The three
 * columns show name, size and attributes as text, while the comparison reads the stored fields, so
 * the locale's digit grouping cannot upset the order by size. setAttributes changes field and
 * column together, which keeps sorting and display in step.
 */
#include "disk/diskentryitem.h"

#include <QHeaderView>
#include <QLocale>
#include <QTreeWidget>

DiskEntryItem::DiskEntryItem(const QByteArray& cameraName, bool directory, qint64 size, const QString& attributes)
    : QTreeWidgetItem(UserType),
      m_cameraName(cameraName),
      m_name(QString::fromLatin1(cameraName)),
      m_directory(directory),
      m_size(directory ? 0 : size)
{
    setText(0, m_name);
    setText(1, directory ? QString() : QLocale().toString(size));
    setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    setAttributes(attributes);
}

void DiskEntryItem::setAttributes(const QString& attributes)
{
    m_attributes = attributes;
    setText(2, attributes);
}

bool DiskEntryItem::operator<(const QTreeWidgetItem& other) const
{
    const auto* entry = dynamic_cast<const DiskEntryItem*>(&other);
    if (!entry)
        return QTreeWidgetItem::operator<(other);
    // The view turns the order round when sorting downwards; what must stay on top is
    // turned round with it.
    const QTreeWidget* view = treeWidget();
    // Without a view the order counts as ascending and, below, the column as 0.
    const bool descending = view && view->header()->sortIndicatorOrder() == Qt::DescendingOrder;
    // Sorted downwards, ".." against "A" gives false and "A" against ".." true, so the reversed
    // view still starts with "..".
    const auto first = [descending](bool mine, bool theirs) { return descending ? theirs && !mine : mine && !theirs; };
    const bool parent = m_name == QLatin1String(".."), otherParent = entry->m_name == QLatin1String("..");
    if (parent != otherParent)
        return first(parent, otherParent);
    if (m_directory != entry->m_directory)
        return first(m_directory, entry->m_directory);
    const int column = view ? view->sortColumn() : 0;
    // Equal sizes fall through to the names, as two folders do, both holding 0.
    if (column == 1 && m_size != entry->m_size)
        return m_size < entry->m_size;
    if (column == 2) {
        const int byAttributes = m_attributes.compare(entry->m_attributes, Qt::CaseInsensitive);
        if (byAttributes != 0)
            return byAttributes < 0;
    }
    return m_name.compare(entry->m_name, Qt::CaseInsensitive) < 0;
}
