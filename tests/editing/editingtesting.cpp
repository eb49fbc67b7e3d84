/*
 * Supplies what the editing tests and the screenshot program share: a picture painted from fixed
 * coordinates, and helpers that work a preview page without the mouse. A page is identified by its
 * object name, which picks an entry in a table of changes; that entry then finds the page's
 * controls by their own object names and sets them. Callers first select a page, then change its
 * setting, then wait for the result, because the change is what makes the earlier result out of
 * date. Renaming a page or a control therefore means changing the names here as well.
 */
#include "editingtesting.h"

#include <functional>
#include <map>

#include <QComboBox>
#include <QLinearGradient>
#include <QPainter>

#include "formpreviews.h"
#include "pagecontrols.h"
#include "previewpage.h"
#include "toneviews.h"
#include "windowtesting.h"

namespace stillmark::test
{

QImage editingPicture()
{
    // QImage leaves its pixels uninitialised here. The two fills below cover rows 0 to 359 and 360
    // to 575, so no pixel keeps a random value that would upset exact comparisons.
    QImage picture(720, 576, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, 360);
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(1, QColor(230, 190, 140));
    painter.fillRect(0, 0, 720, 360, sky);
    painter.fillRect(0, 360, 720, 216, QColor(60, 110, 50));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(250, 220, 60));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(540, 130), 70, 70);
    painter.setBrush(QColor(150, 40, 40));
    painter.drawRect(120, 250, 200, 180);
    painter.setBrush(QColor(90, 60, 40));
    painter.drawPolygon(QPolygon({ QPoint(100, 250), QPoint(220, 170), QPoint(340, 250) }));
    // Two staggered rows of squares, with odd ones one square lower: i = 0 is black at (400, 420),
    // i = 1 is white at (424, 444).
    for (int i = 0; i < 12; ++i)
        painter.fillRect(400 + i * 24, 420 + (i % 2) * 24, 24, 24, i % 2 ? Qt::white : Qt::black);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(44);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 500, 720, 70), Qt::AlignCenter, QStringLiteral("Stillmark"));
    return picture;
}

namespace
{
void setValue(PreviewPage *page, const char *name, double value)
{
    // The "Edit" prefix is added here, so "Contrast" finds the control named EditContrast. The
    // page must own such a control, since the pointer is used unchecked.
    page->findChild<ValueControl *>(QStringLiteral("Edit") + QString::fromLatin1(name))->setValue(value);
}
void choose(PreviewPage *page, const char *name, int index)
{
    // Takes the full object name, without a prefix. Qt signals currentIndexChanged just when the
    // index differs from the current one, so pass an index other than the default.
    page->findChild<QComboBox *>(QString::fromLatin1(name))->setCurrentIndex(index);
}
}

void changeSetting(PreviewPage *page)
{
    // Built on the first call and kept for later ones. A page added to the preview window needs an
    // entry here.
    static const std::map<QString, std::function<void(PreviewPage *)>> changes {
        { "peContrast",
            [](PreviewPage *p) {
                setValue(p, "Contrast", 60);
                setValue(p, "Brightness", 10);
            } },
        { "peHSV", [](PreviewPage *p) { setValue(p, "Hue", 120); } },
        { "peHSL", [](PreviewPage *p) { setValue(p, "Saturation", -80); } },
        { "peRGB",
            [](PreviewPage *p) {
                setValue(p, "Red", 80);
                setValue(p, "Blue", -60);
            } },
        { "peEqualize",
            [](PreviewPage *p) {
                setValue(p, "Low", 30);
                setValue(p, "High", 220);
            } },
        { "peFFT", [](PreviewPage *p) { setValue(p, "InnerRadius", 8); } },
        { "peGamma", [](PreviewPage *p) { setValue(p, "Red", 2.2); } },
        { "peSharpen",
            [](PreviewPage *p) {
                setValue(p, "Amount", 300);
                setValue(p, "Radius", 2);
            } },
        { "peAutoEnhance", [](PreviewPage *p) { setValue(p, "Saturation", 60); } },
        { "peColorCurve",
            [](PreviewPage *p) {
                auto *editor = p->findChild<CurveEditor *>(QStringLiteral("CurveEditor1"));
                // The end points stay on the diagonal while input 96 rises to 170, which lifts the
                // midtones. The signal follows once the new points are in place, so its listeners
                // read the finished curve.
                editor->setPoints({ { 0, 0 }, { 96, 170 }, { 255, 255 } });
                emit editor->pointsChanged();
            } },
        { "peLevels",
            [](PreviewPage *p) {
                setValue(p, "InputBlack", 40);
                setValue(p, "InputWhite", 200);
            } },
        { "peOtherColor", [](PreviewPage *p) { choose(p, "ComboEffect", 1); } },
        { "peUserFilt", [](PreviewPage *p) { choose(p, "ComboPreset", 3); } },
        { "peBumpMap", [](PreviewPage *p) { setValue(p, "Depth", 8); } },
        { "peLens", [](PreviewPage *p) { setValue(p, "Strength", 70); } },
        { "peMorph",
            [](PreviewPage *p) {
                choose(p, "ComboOperation", 1);
                setValue(p, "KernelSize", 7);
            } },
        { "peRotate", [](PreviewPage *p) { setValue(p, "Angle", 30); } },
        { "peResize",
            [](PreviewPage *p) {
                // The unit comes first, so that 50 is entered with that unit already in force.
                choose(p, "ComboUnits", 1);
                setValue(p, "NewWidth", 50);
            } },
        { "peSoftShadow",
            [](PreviewPage *p) {
                setValue(p, "Radius", 12);
                setValue(p, "OffsetX", 15);
            } },
        { "peCrop", [](PreviewPage *p) { p->sourceDragged(QRect(100, 80, 400, 300), true); } },
        { "peOtherEffects", [](PreviewPage *p) { choose(p, "ComboEffect", 4); } },
    };
    // at() throws std::out_of_range for a name without an entry, so an unlisted page fails the
    // test instead of passing unchanged.
    changes.at(page->objectName())(page);
}

bool waitForResult(TFormPreviews &previews, int timeoutMs)
{
    // This relies on isComputing() being true from the moment a control changes; with a gap there,
    // the wait could end on the earlier result.
    return waitUntil([&] { return !previews.isComputing(); }, timeoutMs);
}

}
