#pragma once

#include "previewpage.h"

/// The effect pages that change the picture's size.
namespace stillmark::editing
{
PreviewPage *makeRotatePage(PreviewPage::Translate translate);
PreviewPage *makeResizePage(PreviewPage::Translate translate);
PreviewPage *makeSoftShadowPage(PreviewPage::Translate translate);
/// The rectangle is typed or dragged on the source pane.
PreviewPage *makeCropPage(PreviewPage::Translate translate);
}
