#pragma once

#include <QImage>

class PreviewPage;
class TFormPreviews;

namespace stillmark::test
{

/// A 720 x 576 picture with gradients, flat areas, sharp edges and text, so every operation
/// shows.
QImage editingPicture();

/// Moves one or two controls of the page (found by its name) away from their defaults, the
/// way a user would try it out.
void changeSetting(PreviewPage *page);

/// Pumps events until the preview window has its result for the controls as they are.
bool waitForResult(TFormPreviews &previews, int timeoutMs = 10000);

}
