#pragma once

#include <deque>

#include <QImage>

/// The Editing dialog's undo: whole-picture copies in memory, newest last, at most six.
/// A seventh push first drops the oldest; a picture narrower or lower than 2 pixels is not
/// kept. There is no redo. UI thread only.
class UndoStore
{
public:
    static constexpr int Limit = 6;

    void push(const QImage &picture);
    /// Puts the newest copy into `picture` and drops it; false (and `picture` untouched) when
    /// there is none.
    bool undo(QImage &picture);
    int size() const { return static_cast<int>(m_copies.size()); }

private:
    std::deque<QImage> m_copies;
};
