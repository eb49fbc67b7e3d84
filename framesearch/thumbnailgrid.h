#pragma once

#include <list>
#include <unordered_map>
#include <vector>

#include <QAbstractScrollArea>
#include <QImage>

#include "framestore.h"

/// Thumbnails of full-size pictures in rows on a light ground, each with a soft shadow and no
/// text. The mouse scrolls and selects one at a time; the keyboard does nothing. The full-size
/// pictures live in a FrameStore; only the thumbnails in view are kept ready.
class ThumbnailGrid : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit ThumbnailGrid(QWidget *parent = nullptr);

    void clear();
    /// Keeps a full-size copy of `image` as the new last picture; returns its index.
    int appendImage(const QImage &image);
    int count() const { return m_store.count(); }
    /// The full-size picture at `index`, exactly as appended; null when there is none.
    QImage image(int index) const { return m_store.image(index); }

    /// The selected picture, -1 when none.
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    /// Selects the last picture and scrolls it into view.
    void selectLast();

    int thumbWidth() const { return m_thumbSize.width(); }
    int thumbHeight() const { return m_thumbSize.height(); }
    void setThumbWidth(int width);
    void setThumbHeight(int height);

    /// The text shown when the mouse rests on the picture at `index`.
    void setToolTipText(int index, const QString &text);
    QString toolTipText(int index) const;

    /// The picture that carries the mark (a star at its corner), -1 when none.
    int markedIndex() const { return m_marked; }
    void setMarkedIndex(int index);

    /// Where the picture at `index` is drawn, in viewport coordinates.
    QRect thumbnailRect(int index) const;
    /// The picture under a viewport point, -1 when none.
    int indexAt(const QPoint &point) const;

    const FrameStore &store() const { return m_store; }

signals:
    void selectionChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int columns() const;
    QRect cellRect(int index) const;
    void updateScrollBars();
    void thumbSizeChanged();
    const QImage &thumbnail(int index);
    /// The shadow under a picture of `size`, drawn once per size.
    const QImage &shadowFor(const QSize &size);

    FrameStore m_store;
    QSize m_thumbSize { 300, 300 };
    int m_selected = -1;
    int m_marked = -1;
    std::vector<QString> m_toolTips;
    /// Thumbnails at the present size, the most recently drawn first; bounded in bytes.
    std::list<std::pair<int, QImage>> m_cache;
    std::unordered_map<int, std::list<std::pair<int, QImage>>::iterator> m_cached;
    size_t m_cacheBytes = 0;
    QImage m_shadow;
    QSize m_shadowSize;
};
