#pragma once

#include <optional>
#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

/// One time label as the strip shows it: its text and the rectangle its opaque ground fills.
struct RulerLabel
{
    int seconds = 0;
    QString text;
    QRect rect;
};

/**
 * The timeline ruler under the main window's toolbar: a grey scale with major and minor ticks,
 * time labels, and a triangle marking the playback position.
 *
 * The ruler draws into its own backing image the size of the strip, so a widget can show the
 * last drawing whenever it repaints. Geometry follows the main window's outer width W (frame
 * included), which is wider than the strip: parts beyond the strip are clipped. The marker is
 * drawn in not-xor mode pixel by pixel, so drawing it twice at one place restores the strip
 * exactly; MoveMarker relies on that. GUI thread only.
 */
class TimelineRuler
{
public:
    static constexpr int StripHeight = 72;
    /// Least room between two drawn labels.
    static constexpr int LabelGap = 6;

    TimelineRuler();

    /// Background of the strip and fill of the marker; takes effect at the next DrawRuler.
    void setWindowColour(const QColor &colour);
    /// Font of the labels; takes effect at the next DrawRuler.
    void setFont(const QFont &font);

    /**
     * Draws the whole ruler anew for a title of titleSeconds, marker included, into a backing
     * image of stripSize. A titleSeconds of 0 is raised to 1 first.
     */
    void DrawRuler(int windowWidth, QSize stripSize, int &titleSeconds, int positionSeconds);

    /**
     * Draws the last drawing anew in the current colour and font, with the marker where it
     * stands now (or without it, when it was removed). Does nothing before the first drawing.
     */
    void redraw();

    /// Removes the marker and, unless titleSeconds is 0, draws it at the place of positionSeconds.
    void MoveMarker(int windowWidth, int titleSeconds, int positionSeconds);

    /// Seconds between two labels for a title of titleSeconds at the last drawing's slot count.
    int RulerLabelStep(int titleSeconds) const;

    /**
     * The position a mouse release at (x, y) seeks to, or std::nullopt when the point lies
     * outside the scale's click band (bounds included: x from RulerMargin - 5 to
     * W - RulerMargin + 5, y from RulerBaseline - 2 x MarkerSize to RulerBaseline + 4 x MarkerSize).
     */
    std::optional<int> positionAtClick(int x, int y, int windowWidth, int titleSeconds) const;

    /**
     * The labels a drawing for a title of titleSeconds (0 counts as 1) under a window of
     * windowWidth shows on a strip of stripWidth pixels, left to right, as drawn with font.
     * The first and the last label on the strip are always among them; when the last would
     * come too close to the one before it, that earlier one is left out instead, and when the
     * strip has room for only one of the two, the last (the title's length) is shown.
     */
    static std::vector<RulerLabel> labels(int windowWidth, int stripWidth, int titleSeconds, const QFont &font);

    const QImage &image() const;
    int rulerMargin() const;
    int markerSize() const;
    int rulerBaseline() const;
    float labelSlots() const;
    int markerX() const;
    bool markerShown() const;

private:
    void drawStrip(QSize stripSize);
    void drawScale(int scaleLength, int labelStep, float majorStep, float minorStep);
    void drawMarker(int tipX);

    QImage m_image;
    QColor m_windowColour;
    QColor m_markerFill;
    QFont m_font;
    int m_rulerMargin = 35;
    int m_markerSize = 4;
    int m_rulerBaseline = 40;
    float m_labelSlots = 0.0f;
    int m_markerX = 0;
    bool m_markerShown = false;
    // What the last drawing was made for, so it can be drawn again in another look.
    int m_windowWidth = 0;
    int m_titleSeconds = 1;
};
