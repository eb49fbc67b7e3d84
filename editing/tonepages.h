#pragma once

#include "previewpage.h"

/// The pages that show the picture's histogram: equalisation, curves and levels.
namespace stillmark::editing
{
PreviewPage *makeEqualizePage(PreviewPage::Translate translate);
PreviewPage *makeColorCurvePage(PreviewPage::Translate translate);
PreviewPage *makeLevelsPage(PreviewPage::Translate translate);
}
