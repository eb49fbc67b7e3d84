#include "undostore.h"

void UndoStore::push(const QImage &picture)
{
    if (picture.width() < 2 || picture.height() < 2)
        return;
    if (m_copies.size() == Limit)
        m_copies.pop_front();
    // QImage shares its pixels until one side writes, so the copy costs nothing until then.
    m_copies.push_back(picture);
}

bool UndoStore::undo(QImage &picture)
{
    if (m_copies.empty())
        return false;
    picture = m_copies.back();
    m_copies.pop_back();
    return true;
}
