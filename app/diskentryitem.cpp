/*
 * Shows one entry of the card's file list as name, size and attributes, and ranks it against other
 * rows. Names and attributes are compared by the column texts, sizes by the stored number, because
 * the text shown is formatted for the locale.
 */
#include "diskentryitem.h"

#include <QHeaderView>
#include <QLocale>
#include <QTreeWidget>

DiskEntryItem::DiskEntryItem(const QString& name, bool directory, qint64 size, const QString& attributes)
    : QTreeWidgetItem(UserType),
      m_directory(directory),
      m_size(size)
{
    setText(0, name);
    setText(1, directory ? QString() : QLocale().toString(size));
    setText(2, attributes);
    setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
}

bool DiskEntryItem::operator<(const QTreeWidgetItem& other) const
{
    const auto* entry = dynamic_cast<const DiskEntryItem*>(&other);
    if (!entry)
        return QTreeWidgetItem::operator<(other);
    // The view turns the order round when sorting downwards; what must stay on top is
    // turned round with it.
    const QTreeWidget* view = treeWidget();
    const bool descending = view && view->header()->sortIndicatorOrder() == Qt::DescendingOrder;
    // Sorted downwards, ".." against "A" gives false and "A" against ".." true, so the reversed
    // view still starts with "..".
    const auto first = [descending](bool mine, bool theirs) { return descending ? theirs && !mine : mine && !theirs; };
    const bool parent = text(0) == QLatin1String(".."), otherParent = entry->text(0) == QLatin1String("..");
    if (parent != otherParent)
        return first(parent, otherParent);
    if (m_directory != entry->m_directory)
        return first(m_directory, entry->m_directory);
    const int column = view ? view->sortColumn() : 0;
    // Equal sizes go on to the names. A folder is compared by the size it was given, although its
    // column is blank.
    if (column == 1 && m_size != entry->m_size)
        return m_size < entry->m_size;
    // Attributes that differ only in case count as equal, and the name decides.
    if (column == 2) {
        const int byAttributes = text(2).compare(entry->text(2), Qt::CaseInsensitive);
        if (byAttributes != 0)
            return byAttributes < 0;
    }
    return text(0).compare(entry->text(0), Qt::CaseInsensitive) < 0;
}
