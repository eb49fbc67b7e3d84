/*
 * Declares one maker function for each colour page. Each takes the translation function and gives
 * back the page as a PreviewPage pointer, so a caller needs none of the concrete page classes.
 */
#pragma once

#include "previewpage.h"

/// The colour pages whose controls are plain numbers and choices.
namespace stillmark::editing
{
PreviewPage *makeContrastPage(PreviewPage::Translate translate);
PreviewPage *makeHsvPage(PreviewPage::Translate translate);
PreviewPage *makeHslPage(PreviewPage::Translate translate);
PreviewPage *makeRgbPage(PreviewPage::Translate translate);
PreviewPage *makeGammaPage(PreviewPage::Translate translate);
PreviewPage *makeSharpenPage(PreviewPage::Translate translate);
PreviewPage *makeAutoEnhancePage(PreviewPage::Translate translate);
PreviewPage *makeOtherColorPage(PreviewPage::Translate translate);
}
